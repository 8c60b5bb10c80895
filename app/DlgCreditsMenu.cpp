// CDlgCreditsMenu: the static credit page over the wooden skin and the two buttons.
#include "app/DlgCreditsMenu.h"

#include "app/SkinDraw.h"
#include "engine/frame/NoltGame.h"

// Draws a fixed page of credits in three columns over the wooden dialog background. The texts come
// from constant tables; headings, title and closing line are string-table keys put through
// Translate, while the blocks of names are drawn as they stand. Render works out each position
// afresh from the design rectangle, and the dialog keeps no state of its own beyond being shown or
// hidden.
NOLT_IMPLEMENT_CLASS(CDlgCreditsMenu, CDlgSkinWood);

namespace {

// One section of a column: a heading (a string-table key) over a block of names.
struct CreditSection {
    // Null marks an empty place that fills up the table, and Render skips it.
    const char* heading;
    const char* names;
};

// Who made the game, then the libraries and the font it ships with their licences.
const CreditSection kColumns[3][3] = {
    {{"credits_game",
      "Code, models, textures,\nsounds, voices and labs:\nall our own, made with\nthe project's own tools"},
     {"credits_graphics", "OpenGL of the system\n(Mesa: MIT licence)"},
     {"credits_tests", "Everyone who played\nthe early labs"}},
    {{"credits_physics", "Open Dynamics Engine\n(c) 2001-2003 R. L. Smith\nBSD licence (3 clauses)"},
     {"credits_platform", "SDL 2\n(c) 1997-2023 S. Lantinga\nzlib licence"},
     {"credits_images", "stb (c) Sean Barrett\npublic domain or MIT"}},
    {{"credits_audio", "libogg and libvorbis\n(c) Xiph.Org Foundation\nBSD licence (3 clauses)"},
     {"credits_lettering", "DejaVu Sans\n(c) 2003 Bitstream, Inc.\nBitstream Vera licence;\ndrawn by FreeType (FTL)"},
     {nullptr, nullptr}},
};
const char* const kClosing[] = {"credits_thanks"};

CSkinBinding s_Binding;

int LineCount(const char* text)
{
    // Starts at 1 because the last line has no line break after it: "a\nb" gives 2, and an empty
    // text still counts as one line.
    int lines = 1;
    for (const char* c = text; *c; ++c)
        lines += *c == '\n';
    return lines;
}

void Centred(const CSkinDraw& draw, const char* text, const RECT& rect, float y, float scale)
{
    // Half of the free width goes to the left: a text 200 wide in a rectangle of 800 starts 300
    // from its left edge.
    const float width = static_cast<float>(rect.right - rect.left);
    draw.Text(text, rect.left + (width - draw.TextWidth(text, scale)) * 0.5f, y, CDlgCreditsMenu::kTextColour, scale,
              scale);
}

}  // namespace

CDlgCreditsMenu::CDlgCreditsMenu()
{
    ModifyStyle(0, kStyleDraggable | kStyleModal);
    Hide();
}

void CDlgCreditsMenu::Open()
{
    Show();
    FocusFirstChild();
}

void CDlgCreditsMenu::Close() { Hide(); }

HRESULT CDlgCreditsMenu::Render(CNoltGame* owner)
{
    bool fresh = false;
    if (!CSkinDraw::Bind(owner, &s_Binding, &fresh))
        return E_FAIL;
    // The background is drawn first, so that the text lies on top of it.
    if (FAILED(CDlgSkinWood::Render(owner)))
        return E_FAIL;
    const CSkinDraw draw(s_Binding);
    draw.Texture(draw.MenuFontTexture());
    draw.BlendDarken();
    const float l = static_cast<float>(m_rcDesign.left);
    const float t = static_cast<float>(m_rcDesign.top);
    Centred(draw, draw.Translate("credits_title"), m_rcDesign, t + 40, 0.8f);
    const float lefts[3] = {l + 30, l + 280, l + 530};
    for (int column = 0; column < 3; ++column) {
        float y = t + 80;
        for (const CreditSection& section : kColumns[column]) {
            if (!section.heading)
                continue;
            draw.Text(draw.Translate(section.heading), lefts[column], y, kTextColour, 0.6f, 0.6f);
            y += 30;
            draw.Text(section.names, lefts[column] + 10, y, kTextColour, 0.5f, 0.5f);
            // Moves on by 20 units a line and a gap of 20. The first section has four lines of
            // names, so the next heading stands at 80 + 30 + 80 + 20 = 210 below the top.
            y += 20.0f * LineCount(section.names) + 20;
        }
    }
    for (size_t i = 0; i < sizeof kClosing / sizeof kClosing[0]; ++i) {
        // The first closing line has its own place, and further ones would follow at 500, 520 and
        // so on. The subtraction is reached only for i of 1 or more, so it cannot wrap.
        const float y = i == 0 ? t + 470 : t + 500 + 20.0f * static_cast<float>(i - 1);
        Centred(draw, draw.Translate(kClosing[i]), m_rcDesign, y, i == 0 ? 0.5f : 0.6f);
    }
    draw.End();
    return 0;
}

void CDlgCreditsMenu::OnNotify(int32_t id, int32_t)
{
    if (!m_pGame)
        return;
    if (id == kQuitID) {
        // The page is hidden before the program is asked to end.
        Close();
        CNoltGame::Quit(0);
    } else if (id == kBackID) {
        Close();
    }
}
