// CDlgSkinWood: the wooden frame, the caption plate and its text, then the children.
#include "app/DlgSkinWood.h"

#include "app/SkinDraw.h"

// Draws a dialog's wooden look from a few textures, working in design units. Render binds the
// skin, looks the textures up when the binding is fresh, then paints background, edges and
// corners, caption and finally the children, each over the one before. The binding and the texture
// pointers are statics shared by all dialogs of this skin.
NOLT_IMPLEMENT_CLASS(CDlgSkinWood, CNoltDlg);

namespace {

struct FrameResources {
    CGfxResource* background = nullptr;
    CGfxResource* top = nullptr;
    CGfxResource* bottom = nullptr;
    CGfxResource* left = nullptr;
    CGfxResource* right = nullptr;
    CGfxResource* topLeft = nullptr;
    CGfxResource* topRight = nullptr;
    CGfxResource* caption = nullptr;
    CGfxResource* captionMiddle = nullptr;
};

CSkinBinding s_Binding;
FrameResources s_Frame;

// Each row holds the address of a field of s_Frame, and LookUp fills the frame through these
// addresses.
const CSkinResourceName kFrameNames[] = {
    {"TEXTURE_GUI_TOP_BKGND", &s_Frame.background, false},         {"TEXTURE_GUI_BORDER_TOP", &s_Frame.top, false},
    {"TEXTURE_GUI_BORDER_BOTTOM", &s_Frame.bottom, false},         {"TEXTURE_GUI_BORDER_LEFT", &s_Frame.left, false},
    {"TEXTURE_GUI_BORDER_RIGHT", &s_Frame.right, false},           {"TEXTURE_GUI_TOP_LEFT", &s_Frame.topLeft, false},
    {"TEXTURE_GUI_TOP_RIGHT", &s_Frame.topRight, false},           {"TEXTURE_GUI_CAPTION", &s_Frame.caption, false},
    {"TEXTURE_GUI_CAPTION_MIDDLE", &s_Frame.captionMiddle, false},
};

void DrawEdgesAndCorners(const CSkinDraw& draw, float l, float t, float r, float b)
{
    const float w = r - l;
    const float h = b - t;
    // The horizontal edges repeat along u and are clamped across v, so the opposite rim of the
    // texture does not bleed in; the vertical edges swap the two.
    draw.Address(D3DTADDRESS_WRAP, D3DTADDRESS_CLAMP);
    draw.Texture(s_Frame.top);
    // Starts after the 44-unit corner and stops before the 40-unit one, hence w - 84. The texture
    // repeats every 64 units: a width of 460 gives 376 / 64 = 5.875 repeats.
    draw.Quad(l + 44, t, w - 84, 32, CSkinDraw::kWhite, 0, 0, (w - 84) / 64, 1);
    draw.Texture(s_Frame.bottom);
    draw.Quad(l + 40, b - 32, w - 80, 32, CSkinDraw::kWhite, 0, 0, (w - 80) / 64, 1);
    draw.Address(D3DTADDRESS_CLAMP, D3DTADDRESS_WRAP);
    draw.Texture(s_Frame.left);
    draw.Quad(l, t + 44, 32, h - 84, CSkinDraw::kWhite, 0, 0, 1, (h - 84) / 64);
    draw.Texture(s_Frame.right);
    draw.Quad(r - 32, t + 40, 32, h - 80, CSkinDraw::kWhite, 0, 0, 1, (h - 80) / 64);
    draw.Address(D3DTADDRESS_CLAMP, D3DTADDRESS_CLAMP);
    draw.Texture(s_Frame.topLeft);
    // 0.6875 is 44 / 64, which keeps the corner at the same scale as the edges.
    draw.Quad(l, t, 44, 44, CSkinDraw::kWhite, 0, 0, 0.6875f, 0.6875f);
    // The bottom corners reuse the far parts of the top textures: 0.375 to 1 is the last 40 of 64
    // units. This one comes from the top-left texture, the bottom-left one from the top-right
    // texture.
    draw.Quad(r - 40, b - 40, 40, 40, CSkinDraw::kWhite, 0.375f, 0.375f, 1, 1);
    draw.Texture(s_Frame.topRight);
    draw.Quad(r - 40, t, 40, 40, CSkinDraw::kWhite, 0.375f, 0, 1, 0.625f);
    draw.Quad(l, b - 40, 40, 40, CSkinDraw::kWhite, 0, 0.375f, 0.625f, 1);
}

// The plate sits 4 units right of the centre; its middle repeats its texture 3.125 times whatever its
// width.
void DrawCaption(const CSkinDraw& draw, const char* caption, float l, float t, float w)
{
    // Measured at 0.6, the scale the text is drawn with below; the two must change together or the
    // plate no longer fits.
    const float plate = draw.TextWidth(caption, 0.6f) + 32.0f;
    const float x = l + (w - plate) * 0.5f + 4.0f;
    draw.Texture(s_Frame.caption);
    // The end pieces are 4 and 12 units wide and the middle takes plate - 16, so the three meet
    // without a gap. A text 100 units wide gives a plate of 132 and a middle of 116.
    draw.Quad(x, t, 4, 32, CSkinDraw::kWhite, 0, 0, 0.125f, 1);
    draw.Quad(x + plate - 12, t, 12, 32, CSkinDraw::kWhite, 0.625f, 0, 1, 1);
    draw.Address(D3DTADDRESS_WRAP, D3DTADDRESS_CLAMP);
    draw.Texture(s_Frame.captionMiddle);
    draw.Quad(x + 4, t, plate - 16, 32, CSkinDraw::kWhite, 0, 0, 3.125f, 1);
    draw.BlendDarken();
    draw.Texture(draw.MenuFontTexture());
    draw.Text(caption, x + 12, t, CSkinDraw::kCaptionColour, 0.6f, 0.6f);
}

}  // namespace

CDlgSkinWood::CDlgSkinWood() { m_pGame = nullptr; }

HRESULT CDlgSkinWood::Render(CNoltGame* owner)
{
    bool fresh = false;
    if (!CSkinDraw::Bind(owner, &s_Binding, &fresh))
        return E_FAIL;
    // Other frames reuse the pointers already in s_Frame.
    if (fresh)
        CSkinDraw::LookUp(s_Binding.pApp, kFrameNames);
    const CSkinDraw draw(s_Binding);
    const float l = static_cast<float>(m_rcDesign.left);
    const float t = static_cast<float>(m_rcDesign.top);
    const float r = static_cast<float>(m_rcDesign.right);
    const float b = static_cast<float>(m_rcDesign.bottom);
    draw.Texture(s_Frame.background);
    // The background is inset by 8 and its rim disappears under the 32-unit edges. It repeats
    // every 256 units, so a width of 460 gives 444 / 256, about 1.73 repeats.
    draw.Quad(l + 8, t + 8, r - l - 16, b - t - 16, CSkinDraw::kWhite, 0, 0, (r - l - 16) / 256, (b - t - 16) / 256);
    draw.BlendAlpha();
    DrawEdgesAndCorners(draw, l, t, r, b);
    DrawCaption(draw, draw.Translate(m_Text.GetBuffer()), l, t, r - l);
    draw.End();
    // The caption leaves v clamped. The background quad sets no address mode of its own and needs
    // both directions wrapping at the next draw.
    draw.Address(D3DTADDRESS_WRAP, D3DTADDRESS_WRAP);
    return FAILED(CNoltWnd::Render(owner)) ? E_FAIL : 0;
}
