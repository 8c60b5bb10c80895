// CMemo: drawing, editing and caret keys.
#include "app/Memo.h"

#include <dinput.h>

#include <cmath>

#include "app/BoxBorder.h"
#include "app/SkinDraw.h"
#include "engine/render/GfxResource.h"
#include "engine/render/Nolt3D.h"
#include "engine/render/TextureHandle.h"

// Draws the lines that the base class has laid out and turns key-downs into changes of the text
// and the caret. Edit changes m_Text at the caret index and lays the text out again; OnKey then
// derives line and column from the index, moves up or down, scrolls, and computes the caret's
// pixels last. Each of these steps reads what the one before it has set.
NOLT_IMPLEMENT_CLASS(CMemo, CNoltMemoField);

namespace {

CSkinBinding s_Binding;
CBoxBorder s_Border;

}  // namespace

HRESULT CMemo::Render(CNoltGame* owner)
{
    if (!s_Border.Bind(owner, &s_Binding))
        return E_FAIL;
    const CSkinDraw draw(s_Binding);
    s_Border.Draw(draw, m_rcScreen, m_rcDesign);
    CGfxResource* texture = draw.MenuFontTexture();
    CTextureHandle* handle = texture ? texture->GetTexture() : nullptr;
    CBitmapFont* font = m_pFont ? m_pFont->GetFont() : nullptr;
    // Without a font, its texture or any line only the text is left out; the box and the caret are
    // still drawn.
    if (handle && font && m_nFirstVisible >= 0) {
        draw.BlendAlpha();
        draw.Texture(texture);
        for (uint32_t row = 0; row < m_nVisibleRows && m_nFirstVisible + row < m_Lines.size(); ++row) {
            const CMemoLine& line = m_Lines[m_nFirstVisible + row];
            const D3DXVECTOR3 at(static_cast<float>(m_rcScreen.left),
                                 static_cast<float>(m_rcScreen.top + row * m_nLineHeight), CSkinDraw::kDepth);
            s_Binding.pRenderer->DrawText2D(at, line.text.c_str(), static_cast<uint32_t>(line.text.size()), font,
                                            handle->GetWidth(), handle->GetHeight(), CSkinDraw::kWhite, m_fScaleX,
                                            m_fScaleY, m_fSpacing);
        }
    }
    draw.End();
    if (HasFocus() && std::fmod(owner->GetTotalTime(), 0.5) < 0.25) {
        const D3DXVECTOR3 at(m_rcScreen.left + m_fCaretX,
                             static_cast<float>(m_rcScreen.top + m_nCaretRow * m_nLineHeight + 2), CSkinDraw::kDepth);
        s_Binding.pRenderer->DrawQuad2D(at, 2.0f * draw.ScaleX(), static_cast<float>(m_nLineHeight), CSkinDraw::kWhite,
                                        0, 0, 1, 1);
    }
    return FAILED(CNoltWnd::Render(owner)) ? E_FAIL : 0;
}

void CMemo::Edit(const CInputEvent* event)
{
    if (event->code == DIK_RETURN) {
        m_Text.insert(m_nCaretIndex, 1, '\n');
        ++m_nCaretIndex;
    } else if (event->code == DIK_BACK) {
        // The index steps back first and then names the character to erase: with the caret at 3,
        // character 2 goes and the caret stands at 2.
        if (m_nCaretIndex > 0)
            m_Text.erase(--m_nCaretIndex, 1);
    } else if (event->code == DIK_DELETE) {
        if (m_nCaretIndex < m_Text.size())
            m_Text.erase(m_nCaretIndex, 1);
    } else {
        WORD character = 0;
        const char c = ScanCodeToAscii(event->code, &character) == 1 ? static_cast<char>(character & 0xFF) : 0;
        // Control characters (Tab, Escape) are not text.
        if (static_cast<unsigned char>(c) >= 0x20) {
            m_Text.insert(m_nCaretIndex, 1, c);
            ++m_nCaretIndex;
        }
    }
    // m_Lines holds copies of the text with start indices, which are out of date after a change.
    // The caret's line and column stay so until OnKey calls CaretFromIndex.
    Layout();
}

void CMemo::MoveVertically(bool down)
{
    // The caret's pixel position in the old line, so that the caret keeps its place across lines
    // with characters of different widths.
    const float x = m_nCaretLine < m_Lines.size() ? Width(m_Lines[m_nCaretLine].text, m_nCaretColumn) : 0.0f;
    const uint32_t from = m_nCaretLine;
    m_nCaretLine = down ? m_nCaretLine + 1 : m_nCaretLine - 1;
    if (m_nCaretLine >= m_Lines.size()) {
        m_nCaretLine = from;
        return;
    }
    const CMemoLine& line = m_Lines[m_nCaretLine];
    // The added blank allows a result one past the text, which is cut back: in a line of 5
    // characters, 6 becomes 5.
    m_nCaretColumn = NearestColumn(line.text + " ", x);
    if (m_nCaretColumn > line.text.size())
        m_nCaretColumn = static_cast<uint32_t>(line.text.size());
    m_nCaretIndex = line.start + m_nCaretColumn;
}

void CMemo::OnKey(CInputEvent* event)
{
    if (event->type != CInputEvent::kKeyDown)
        return;
    const bool arrow =
        event->code == DIK_LEFT || event->code == DIK_RIGHT || event->code == DIK_UP || event->code == DIK_DOWN;
    // std::string::insert throws for an index past the end, hence the range check.
    if (m_bEditable && !arrow && m_nCaretIndex <= m_Text.size())
        Edit(event);
    if (event->code == DIK_LEFT && m_nCaretIndex > 0)
        --m_nCaretIndex;
    else if (event->code == DIK_RIGHT && m_nCaretIndex < m_Text.size())
        ++m_nCaretIndex;
    // Needed before Up and Down, which start from the caret's line. MoveVertically sets line,
    // column and index together, so no second call follows.
    CaretFromIndex();
    if (event->code == DIK_UP && m_nCaretLine > 0) {
        MoveVertically(false);
    } else if (event->code == DIK_DOWN && m_nCaretLine < m_Lines.size()) {
        const size_t count = m_Lines.size();
        // Layout adds an empty last line to a text that does not end in a blank. Down may enter it
        // only after a real line break: "ab" gives the lines "ab" and "" and Down is refused,
        // while "ab\n" gives the same lines and Down is allowed.
        const bool refused = count >= 2 && m_nCaretLine + 2 == count && m_Lines.back().text.empty() &&
                             (m_Text.empty() || m_Text.back() != '\n');
        if (!refused)
            MoveVertically(true);
    }
    if (!m_Lines.empty() && m_nFirstVisible >= 0) {
        if (static_cast<int32_t>(m_nCaretLine) <= m_nFirstVisible)
            ScrollUp();
        else if (m_nCaretLine >= static_cast<uint32_t>(m_nFirstVisible) + m_nVisibleRows)
            ScrollDown();
    }
    // Comes after scrolling because the caret's row is counted from the first visible line.
    CaretGeometry();
}
