// CBoxBorder: the box and its sixteen-unit border pieces.
#include "app/BoxBorder.h"

#include "app/SkinDraw.h"

// Looks up the three border textures when the skin binding is fresh and draws a framed box with
// them. Bind must have succeeded before Draw, which uses the pointers as they stand. Draw places
// the dark backing by the screen rectangle and the frame by the design rectangle.
void CBoxBorder::LookUp(CQORApp* app)
{
    corners = CSkinDraw::Gui(app, "TEXTURE_GUI_BOX_BORDER_CORNERS");
    horizontal = CSkinDraw::Gui(app, "TEXTURE_GUI_BOX_BORDER_H");
    vertical = CSkinDraw::Gui(app, "TEXTURE_GUI_BOX_BORDER_V");
}

// Later calls keep the textures found at the fresh binding; a failed one leaves them untouched.
bool CBoxBorder::Bind(CNoltGame* owner, CSkinBinding* binding)
{
    bool fresh = false;
    if (!CSkinDraw::Bind(owner, binding, &fresh))
        return false;
    if (fresh)
        LookUp(binding->pApp);
    return true;
}

void CBoxBorder::Draw(const CSkinDraw& draw, const RECT& screen, const RECT& design) const
{
    IDirect3DDevice8* device = draw.Device();
    draw.BlendAlpha();
    device->SetTextureStageState(0, D3DTSS_ALPHAARG1, D3DTA_DIFFUSE);
    device->SetTexture(0, nullptr);
    // A scale of 0 is taken as 1, to keep the divisions valid. Quad takes design units: screen
    // edges 128 and 640 at scale 1.28 become 100 and 500, and the backing starts at 98 and is 404
    // wide.
    const float sx = draw.ScaleX() != 0.0f ? draw.ScaleX() : 1.0f;
    const float sy = draw.ScaleY() != 0.0f ? draw.ScaleY() : 1.0f;
    draw.Quad(screen.left / sx - 2.0f, screen.top / sy - 2.0f, (screen.right - screen.left) / sx + 4.0f,
              (screen.bottom - screen.top) / sy + 4.0f, CSkinDraw::kBackingColour, 0, 0, 1, 1);
    device->SetTextureStageState(0, D3DTSS_ALPHAARG1, D3DTA_TEXTURE);
    const float l = static_cast<float>(design.left);
    const float t = static_cast<float>(design.top);
    const float r = static_cast<float>(design.right);
    const float b = static_cast<float>(design.bottom);
    const float w = r - l;
    const float h = b - t;
    const D3DCOLOR white = CSkinDraw::kWhite;
    draw.Texture(corners);
    draw.Quad(l - 3, t - 23, 16, 16, white, 0, 0, 0.5f, 0.5f);
    draw.Quad(r - 13, t - 23, 16, 16, white, 0.5f, 0, 1, 0.5f);
    draw.Quad(l - 3, b + 7, 16, 16, white, 0, 0.5f, 0.5f, 1);
    draw.Quad(r - 13, b + 7, 16, 16, white, 0.5f, 0.5f, 1, 1);
    draw.Texture(horizontal);
    // Fills the gap between the corners, from l + 13 to r - 13. With w = 232 the strip is 206 wide
    // and its u ends at 200 / 32 = 6.25.
    draw.Quad(l + 13, t - 23, w - 26, 16, white, 0, 0, (w - 32) / 32, 0.5f);
    draw.Quad(l + 13, b + 7, w - 26, 16, white, 0, 0.5f, (w - 32) / 32, 1);
    draw.Texture(vertical);
    draw.Quad(l - 3, t - 7, 16, h + 14, white, 0, 0, 0.5f, (h - 32) / 32);
    draw.Quad(r - 13, t - 7, 16, h + 14, white, 0.5f, 0, 1, (h - 32) / 32);
    draw.End();
}
