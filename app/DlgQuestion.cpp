// CDlgQuestion: placement, buttons, drawing and closing of the question boxes.
#include "app/DlgQuestion.h"

#include <new>

#include "app/BtnMessageBox.h"
#include "app/DeferredDestroy.h"
#include "app/QORApp.h"
#include "app/SkinDraw.h"
#include "engine/render/BitmapFont.h"
#include "engine/render/GfxResource.h"
#include "engine/render/Nolt3D.h"
#include "engine/render/TextureHandle.h"
#include "game/Game.h"

namespace {

// Sizes a box around its wrapped question, gives it up to three buttons and answers its owner when
// one closes it. Place must run before MakeButtons, which reads the flags and the design rectangle
// it stores; Attach then adds the box to the owner and scales it. Render draws the text over the
// skin, and Close hands the box over for deletion before it notifies the owner.
struct ButtonKind {
    uint32_t flag;
    const char* key;
};

// The order here is the order on screen from left to right. Cancel stands last, so it is the one
// dropped when the other three are asked for.
const ButtonKind kButtons[] = {{CDlgQuestion::kYes, "Yes"},
                               {CDlgQuestion::kNo, "No"},
                               {CDlgQuestion::kOK, "OK"},
                               {CDlgQuestion::kCancel, "Cancel"}};

CSkinBinding s_Binding;

// Left edges of one, two or three buttons relative to the box's centre.
float ButtonLeft(int count, int index)
{
    // Offsets for buttons 120 units wide with gaps of 20. Three of them cover -200 to -80, -60 to
    // 60 and 80 to 200, which keeps the row centred.
    static const float kOne[] = {-60.0f};
    static const float kTwo[] = {-130.0f, 10.0f};
    static const float kThree[] = {-200.0f, -60.0f, 80.0f};
    if (count <= 1)
        return kOne[0];
    // The index must be below the count, or it reads past the table.
    return count == 2 ? kTwo[index] : kThree[index];
}

int CountButtons(uint32_t flags)
{
    int count = 0;
    for (const ButtonKind& kind : kButtons) {
        // The limit of three matches the one in MakeButtons; with all four flags set the result is
        // 3, the longest row ButtonLeft has offsets for.
        if ((flags & kind.flag) && count < 3)
            ++count;
    }
    return count;
}

}  // namespace

// The text block may be null when memory runs out, so each use tests it; the box then shows no
// text.
CDlgQuestion::CDlgQuestion() : m_dwFlags(0), m_pTextBlock(new (std::nothrow) CTextBlock)
{
    m_pGame = nullptr;
    ModifyStyle(0, kStyleModal);
}

CDlgQuestion::~CDlgQuestion()
{
    delete m_pTextBlock;
    // Children are deleted here, so whatever is added to the box must come from new and must not
    // be deleted elsewhere.
    for (POSITION pos = m_Children.GetHeadPosition(); pos;)
        delete m_Children.GetNext(pos);
}

// The text area grows to the lines the text really breaks into, so that no word of a question is lost.
bool CDlgQuestion::Place(const char* text, const char* caption, CNoltWnd* owner, uint32_t flags, CQORApp* app,
                         float extra)
{
    // The members are stored before the device check, so they are set even when Place returns
    // false.
    m_pParent = owner;
    m_Question = text;
    m_Text = caption ? caption : "";
    m_dwFlags = flags;
    if (!app || !app->GetRenderer()->GetDevice())
        return false;
    Nolt3D* renderer = app->GetRenderer();
    CBitmapFont* font = app->GetMenuFont() ? app->GetMenuFont()->GetFont() : nullptr;
    CGUIScale scale;
    app->GetGUIScale(&scale);
    const uint32_t length = m_Question.GetLength();
    const float width = font ? renderer->GetTextWidth(text, length, font, kTextScale, 0.0f) : 0.0f;
    const float line = font ? static_cast<float>(font->GetCell(0).height) * kTextScale : 0.0f;
    // First guess from the unwrapped width. With a line height of 20 and a width of 1000 it gives
    // 24 + 2.5 * 24 = 84.
    float area = line * 1.2f;
    if (width > kTextWidth)
        area += (width / kTextWidth) * line * 1.2f;
    // Words break early and can need more lines than the width suggests. In the example 4 lines
    // need 4 * 24 = 96, which replaces 84; 3 lines need 72 and the guess stays.
    const int32_t needed = CTextBlock::LinesNeeded(renderer, text, font, kTextScale, 0.0f, kTextWidth);
    if (static_cast<float>(needed) * line * 1.2f > area)
        area = static_cast<float>(needed) * line * 1.2f;
    if (m_pTextBlock)
        m_pTextBlock->Layout(renderer, text, font, kTextScale, kTextScale, 0.0f, 0.0f, kTextWidth, area);
    const float height = area + extra;
    // Centres the box on the base resolution: at a base width of 800 it runs from 400 - 230 = 170
    // to 630.
    const int32_t left = static_cast<int32_t>(scale.fResBaseX * 0.5f - kBoxWidth * 0.5f);
    const int32_t top = static_cast<int32_t>(scale.fResBaseY * 0.5f - height * 0.5f);
    const int32_t right = static_cast<int32_t>(scale.fResBaseX * 0.5f + kBoxWidth * 0.5f);
    const int32_t bottom = static_cast<int32_t>(scale.fResBaseY * 0.5f + height * 0.5f);
    SetDesignRect(left, top, right, bottom);
    SetScreenRect(left, top, right, bottom);
    return true;
}

void CDlgQuestion::MakeButtons(CQORApp* app, bool translate)
{
    // Counted before any button is made, because the offsets depend on how many there will be.
    const int count = CountButtons(m_dwFlags);
    const float centre =
        static_cast<float>(m_rcDesign.left) + static_cast<float>(m_rcDesign.right - m_rcDesign.left) * 0.5f;
    const int32_t top = m_rcDesign.bottom - 60;
    int made = 0;
    for (const ButtonKind& kind : kButtons) {
        if (!(m_dwFlags & kind.flag) || made >= 3)
            continue;
        CBtnMessageBox* button = new (std::nothrow) CBtnMessageBox;
        if (!button)
            return;
        button->SetGame(app);
        button->SetText(translate && app->m_pGame ? app->m_pGame->Text(kind.key) : kind.key);
        // In a box from 170 to 630 the centre is 400, so two buttons start at 270 and 410.
        const int32_t left = static_cast<int32_t>(centre + ButtonLeft(count, made));
        button->SetScreenRect(left, top, left + 120, top + 30);
        button->SetDesignRect(left, top, left + 120, top + 30);
        button->OnCreate();
        // The flag serves as window ID, so the ID passed to Close tells which answer was chosen.
        AddChild(button, static_cast<int32_t>(kind.flag));
        ++made;
    }
}

void CDlgQuestion::Attach(CNoltWnd* owner, CQORApp* app)
{
    // Neither owner nor app is tested for null here; the caller must supply both.
    owner->AddChild(this);
    CGUIScale scale;
    app->GetGUIScale(&scale);
    SetScale(scale.fScaleX, scale.fScaleY);
}

void CDlgQuestion::Close(int32_t childID)
{
    // Parent and ID are read before Destroy unlinks the box. The owner is told last, so it can
    // open another box from its handler.
    CNoltWnd* owner = m_pParent;
    const int32_t boxID = m_nID;
    CDeferredDestroy::Destroy(this);
    // The high bit sets an answer apart from ordinary notification codes: Yes arrives as
    // 0x80000002, which is negative as an int32_t. The owner must mask the bit off to get the
    // button flag.
    if (owner)
        owner->OnNotify(boxID, static_cast<int32_t>(static_cast<uint32_t>(childID) | kAnswerBit));
}

HRESULT CDlgQuestion::Render(CNoltGame* owner)
{
    CDlgSkinWood::Render(owner);
    bool fresh = false;
    if (!CSkinDraw::Bind(owner, &s_Binding, &fresh))
        return E_FAIL;
    const CSkinDraw draw(s_Binding);
    CGfxResource* fontTexture = draw.MenuFontTexture();
    CTextureHandle* handle = fontTexture ? fontTexture->GetTexture() : nullptr;
    draw.BlendDarken();
    draw.Texture(fontTexture);
    // Needs the loaded font texture as well as the text block, since Draw is given the texture's
    // size.
    if (m_pTextBlock && handle) {
        // The inset of 30 leaves equal margins, as the box is 460 units wide and the text 400.
        m_pTextBlock->Draw(owner, static_cast<float>(m_rcDesign.left + 30) * draw.ScaleX(),
                           static_cast<float>(m_rcDesign.top + 30) * draw.ScaleY(), 0.0f, handle->GetWidth(),
                           handle->GetHeight(), CSkinDraw::kDepth, CSkinDraw::kLabelColour, kTextScale * draw.ScaleX(),
                           kTextScale * draw.ScaleY());
    }
    draw.End();
    return FAILED(CNoltWnd::Render(owner)) ? E_FAIL : 0;
}
