// CQORGame: the certificate's three texts printed as ink on the certificate board, and the hover hint
// with the editor's element counts.
#include "game/Game.h"

#include <algorithm>
#include <cstring>

#include "app/QORApp.h"
#include "engine/core/Format.h"
#include "engine/render/Nolt3D.h"
#include "game/HoverHint.h"
#include "scene/objects/MO.h"

namespace {

constexpr size_t kCertificateMaxText = 4047;
constexpr size_t kCertificateMaxLines = 10;
constexpr size_t kCertificateMaxLine = 255;
constexpr D3DCOLOR kInk = 0xFFC0C0C0;
constexpr float kSmallScale = 0.005f;
constexpr float kStatusScale = 0.01f;
constexpr float kFirstLineY = 1.5f;
constexpr float kLineStep = 0.2f;
constexpr float kClosingY = -1.5f;
constexpr float kTextZ = 0.01f;
constexpr float kHintScale = 0.4f;

}  // namespace

// Null text counts as empty and gives an empty list. The text is cut to 4047 bytes first, then
// split at newlines into at most ten lines of at most 255 bytes. What lies beyond a limit is
// dropped, not wrapped.
std::vector<std::string> CQORGame::CertificateLines(const char* text)
{
    std::string all(text ? text : "");
    if (all.size() > kCertificateMaxText)
        all.resize(kCertificateMaxText);
    std::vector<std::string> lines;
    size_t start = 0;
    while (start < all.size() && lines.size() < kCertificateMaxLines) {
        size_t end = all.find('\n', start);
        if (end == std::string::npos)
            end = all.size();
        // Blank lines are skipped and do not count towards the ten, so "a\n\nb" gives just "a" and
        // "b".
        if (end > start)
            lines.push_back(all.substr(start, std::min(end - start, kCertificateMaxLine)));
        // Steps past the newline. After the last line, end equals the size, so start lands one
        // beyond it and the loop ends.
        start = end + 1;
    }
    return lines;
}

// Measures the heading first, then switches the device to ink blending, draws the three texts and
// restores the states that other drawing depends on. Returns before touching the device when the
// font or its texture is missing.
void CQORGame::RenderCertificate(const char* statusKey)
{
    uint32_t texWidth = 0, texHeight = 0;
    IDirect3DTexture8* texture = MenuFontTexture(&texWidth, &texHeight);
    CBitmapFont* font = MenuFont();
    if (!CanDraw() || !font || !texture) {
        Missing(4, "the menu font");
        return;
    }
    // A text the string table lacks is printed as its key, so that the gap shows and nothing reads null.
    const std::vector<std::string> heading = CertificateLines(Text("certificate_common_1"));
    const std::vector<std::string> statusLines = CertificateLines(Text(statusKey ? statusKey : ""));
    // Only the first non-blank line of the status text is printed, and the same goes for the
    // closing text. An empty text becomes an empty string, so the draw calls below need no extra
    // test.
    const std::string status = statusLines.empty() ? std::string() : statusLines[0];
    const std::vector<std::string> closingLines = CertificateLines(Text("certificate_common_2"));
    const std::string closing = closingLines.empty() ? std::string() : closingLines[0];
    Nolt3D* renderer = m_pApp->GetRenderer();
    auto width = [&](const std::string& s, float scale) {
        return renderer->GetTextWidth(s.c_str(), static_cast<uint32_t>(s.size()), font, scale, 0);
    };
    // The widest heading line sets one left edge for the whole heading: the block is centred while
    // its lines stay left-aligned.
    float widest = 0.0f;
    for (const std::string& line : heading)
        widest = std::max(widest, width(line, kSmallScale));
    IDirect3DDevice8* device = renderer->GetDevice();
    device->SetRenderState(D3DRS_LIGHTING, FALSE);
    // With the depth test off the ink shows whatever the depth buffer holds, and with depth writes
    // off it leaves no depth of its own behind.
    device->SetRenderState(D3DRS_ZENABLE, FALSE);
    device->SetRenderState(D3DRS_ZWRITEENABLE, FALSE);
    device->SetRenderState(D3DRS_ALPHABLENDENABLE, TRUE);
    // These factors multiply what is already on the target by one minus the source colour. A black
    // source leaves the board as it is, and a brighter one darkens it more.
    device->SetRenderState(D3DRS_SRCBLEND, D3DBLEND_ZERO);
    device->SetRenderState(D3DRS_DESTBLEND, D3DBLEND_INVSRCCOLOR);
    device->SetTexture(0, texture);
    // The font texture is white with the glyphs in its alpha: the ink darkens by that coverage alone.
    device->SetTextureStageState(0, D3DTSS_COLORARG1, D3DTA_TEXTURE | D3DTA_ALPHAREPLICATE);
    auto draw = [&](const std::string& s, float x, float y, float scale) {
        renderer->DrawText3D(D3DXVECTOR3(x, y, kTextZ), m_pApp->m_pCamera, s.c_str(), static_cast<uint32_t>(s.size()),
                             font, texWidth, texHeight, kInk, scale, scale, 0);
    };
    for (size_t i = 0; i < heading.size(); ++i)
        draw(heading[i], -widest / 2, kFirstLineY - kLineStep * static_cast<float>(i), kSmallScale);
    // Status and closing are single lines, so each is centred by its own width.
    draw(status, -width(status, kStatusScale) / 2, 0.0f, kStatusScale);
    draw(closing, -width(closing, kSmallScale) / 2, kClosingY, kSmallScale);
    device->SetTextureStageState(0, D3DTSS_COLORARG1, D3DTA_TEXTURE);
    device->SetTexture(0, nullptr);
    device->SetRenderState(D3DRS_ALPHABLENDENABLE, FALSE);
    device->SetRenderState(D3DRS_ZENABLE, TRUE);
    device->SetRenderState(D3DRS_ZWRITEENABLE, TRUE);
    device->SetRenderState(D3DRS_LIGHTING, TRUE);
}

// The hint shows only while the desktop itself holds the focus, no dialog or control.
void CQORGame::RenderHoverHint()
{
    if (!m_pApp || !m_pHoverHint || !m_pApp->ToolTips || (m_pCertificate && m_pCertificate->m_bVisible))
        return;
    if (!DesktopHasFocus())
        return;
    std::string extra;
    // The counts are appended only in the editor and with a context element. OpenContextMenu
    // filled them when the menu opened, and they are not recounted here. Two used of five gives
    // "(2/5)" on a line of its own.
    if (!m_bGameMode && m_pContextElement && std::strcmp(m_pContextElement->NAME, "mo_element_count") != 0)
        extra = FormatString("\n(%d/%d)", m_nHoverCountUsed, m_nHoverCountMax);
    CGUIScale scale;
    m_pApp->GetGUIScale(&scale);
    uint32_t texWidth = 0, texHeight = 0;
    IDirect3DTexture8* texture = MenuFontTexture(&texWidth, &texHeight);
    m_pHoverHint->Draw(m_pApp->m_nCursorX, m_pApp->m_nCursorY, extra.c_str(), scale, m_pApp->GetRenderer(),
                       m_pApp->m_pCamera, MenuFont(), texture, texWidth, texHeight, kHintScale, kHintScale);
}
