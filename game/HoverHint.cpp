// CHoverHint: the timing of the hover hint and its layout and drawing.
#include "game/HoverHint.h"

#include <algorithm>
#include <cstring>

#include "engine/frame/NoltGame.h"
#include "engine/render/BlendStates.h"
#include "engine/render/Nolt3D.h"
#include "engine/script/StringTable.h"

namespace {

constexpr float kDesignWidth = 1024.0f;
constexpr float kDesignHeight = 768.0f;
constexpr float kLineHeight = 12.0f;
constexpr float kAnchorDrop = 48.0f;
constexpr float kLineSpacing = 28.0f;
constexpr D3DCOLOR kBackdrop = 0x80101010;
constexpr D3DCOLOR kTextColour = 0xFFFFFFFF;

}  // namespace

CHoverHint::CHoverHint(CStringTable* table)
    : m_dHoverStart(0.0), m_pText(nullptr), m_pStringTable(table), m_bAnchorPending(0), m_nAnchorX(0), m_nAnchorY(0)
{}

// Runs before Draw, which shows whatever text this call leaves behind. The text is cleared first,
// so a hint disappears on the very call in which its key changes. The cursor position is not used
// here.
bool CHoverHint::Update(const char* key, int32_t, int32_t, BYTE force, const double* now)
{
    m_pText = nullptr;
    // Long keys are compared in the same cut form they are kept in, so that they can show a hint too.
    std::string cut(key ? key : "");
    if (cut.size() > kMaxKey)
        cut.resize(kMaxKey);
    const double time = now ? *now : 0.0;
    // While force is set, every call restarts the wait. If the key last changed at 5.0 s, the hint
    // is due on the first call after 6.0 s.
    if (cut != m_Key || force) {
        m_dHoverStart = time;
        m_bAnchorPending = 1;
    }
    m_Key = cut;
    if (m_Key.empty() || !(time - m_dHoverStart > kRestTime) || !m_pStringTable)
        return false;
    m_pText = m_pStringTable->Lookup(m_Key.c_str());
    return m_pText != nullptr;
}

// The extra text is joined on directly, so it needs its own leading newline to start a new line. A
// line that is too long loses its tail instead of being wrapped.
std::vector<std::string> CHoverHint::SplitLines(const char* text, const char* extra)
{
    std::string full(text ? text : "");
    full += extra ? extra : "";
    if (full.size() > kMaxText)
        full.resize(kMaxText);
    std::vector<std::string> lines;
    size_t start = 0;
    // For "a\n\nb" start goes 0, 2, 3, 5: the empty piece at 2 is skipped, and 5 lies past the
    // size of 4 and ends the loop. Skipped pieces do not count towards kMaxLines.
    while (start <= full.size() && lines.size() < kMaxLines) {
        size_t end = full.find('\n', start);
        if (end == std::string::npos)
            end = full.size();
        if (end > start)
            lines.push_back(full.substr(start, std::min(end - start, kMaxLineLength)));
        start = end + 1;
    }
    return lines;
}

CHoverHint::Layout CHoverHint::Place(std::vector<std::string> lines, const std::vector<float>& widths, int32_t anchorX,
                                     int32_t anchorY, const CGUIScale& scale)
{
    Layout layout;
    for (float w : widths)
        layout.width = std::max(layout.width, w);
    layout.height = static_cast<float>(lines.size()) * kLineHeight * scale.fScaleY;
    layout.lines = std::move(lines);
    layout.x = static_cast<float>(anchorX);
    layout.y = static_cast<float>(anchorY) + kAnchorDrop * scale.fScaleY;
    // The block's right edge moves to the anchor. At scale 1, anchor 1000 and width 100 reach
    // 1100, beyond 1024, so x becomes 900.
    if (layout.x + layout.width > kDesignWidth * scale.fScaleX)
        layout.x -= layout.width;
    // One line at anchor 740 would start at 788 and end at 800, beyond 768, so it goes above the
    // cursor at 740 - 12 = 728.
    if (layout.y + layout.height > kDesignHeight * scale.fScaleY)
        layout.y = static_cast<float>(anchorY) - layout.height;
    return layout;
}

void CHoverHint::Draw(int32_t cursorX, int32_t cursorY, const char* extra, const CGUIScale& scale, Nolt3D* renderer,
                      CCamera*, CBitmapFont* font, IDirect3DTexture8* texture, uint32_t textureWidth,
                      uint32_t textureHeight, float scaleX, float scaleY)
{
    if (!m_pText)
        return;
    // The position is taken on the first draw that has a text, after the rest time, and then kept,
    // so the box stays put while the mouse moves over the same object.
    if (m_bAnchorPending) {
        m_nAnchorX = cursorX;
        m_nAnchorY = cursorY;
        m_bAnchorPending = 0;
    }
    std::vector<std::string> lines = SplitLines(m_pText, extra);
    if (lines.empty() || !renderer || !renderer->GetDevice() || !font)
        return;
    // Measured before Place takes the lines over by move; from then on only layout.lines may be
    // read.
    std::vector<float> widths;
    for (const std::string& line : lines)
        widths.push_back(renderer->GetTextWidth(line.c_str(), static_cast<uint32_t>(line.size()), font, scaleX, 0) *
                         scale.fScaleX);
    const Layout layout = Place(std::move(lines), widths, m_nAnchorX, m_nAnchorY, scale);
    IDirect3DDevice8* device = renderer->GetDevice();
    device->SetRenderState(D3DRS_ZENABLE, FALSE);
    device->SetRenderState(D3DRS_ZWRITEENABLE, FALSE);
    SetAlphaBlendStates(device);
    device->SetTexture(0, nullptr);
    // Without a texture the backdrop's alpha comes from its colour, whatever alpha source the stage has.
    DWORD alphaOp = D3DTOP_SELECTARG1, alphaArg2 = D3DTA_DIFFUSE;
    // The stage's own alpha settings are saved here and put back after the quad, because the text
    // drawn next depends on them.
    device->GetTextureStageState(0, D3DTSS_ALPHAOP, &alphaOp);
    device->GetTextureStageState(0, D3DTSS_ALPHAARG2, &alphaArg2);
    device->SetTextureStageState(0, D3DTSS_ALPHAOP, D3DTOP_SELECTARG2);
    device->SetTextureStageState(0, D3DTSS_ALPHAARG2, D3DTA_DIFFUSE);
    // The box is 4 units wider than the text on the left and right and 2 units taller above and
    // below, scaled with the GUI.
    renderer->DrawQuad2D(D3DXVECTOR3(layout.x - 4 * scale.fScaleX, layout.y - 2 * scale.fScaleY, 0.5f),
                         layout.width + 8 * scale.fScaleX, layout.height + 4 * scale.fScaleY, kBackdrop, 0, 0, 1, 1);
    device->SetTextureStageState(0, D3DTSS_ALPHAOP, alphaOp);
    device->SetTextureStageState(0, D3DTSS_ALPHAARG2, alphaArg2);
    device->SetTexture(0, texture);
    for (size_t i = 0; i < layout.lines.size(); ++i) {
        const std::string& line = layout.lines[i];
        const float y = layout.y - 4 * scale.fScaleY + static_cast<float>(i) * kLineSpacing * scaleY * scale.fScaleY;
        renderer->DrawText2D(D3DXVECTOR3(layout.x, y, 0.5f), line.c_str(), static_cast<uint32_t>(line.size()), font,
                             textureWidth, textureHeight, kTextColour, scaleX * scale.fScaleX, scaleY * scale.fScaleY,
                             0);
    }
    // Depth testing and depth writing are switched back on and blending off for whatever is drawn
    // next.
    device->SetTexture(0, nullptr);
    device->SetRenderState(D3DRS_ALPHABLENDENABLE, FALSE);
    device->SetRenderState(D3DRS_ZENABLE, TRUE);
    device->SetRenderState(D3DRS_ZWRITEENABLE, TRUE);
}
