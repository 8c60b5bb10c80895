// The renderer's bitmap-font text: on the screen, transformed on the screen, camera-facing in the scene,
// and the width of a text.
#include "engine/render/Nolt3D.h"

#include "engine/render/BitmapFont.h"
#include "engine/render/Camera.h"
#include "engine/render/DrawGeometry.h"

namespace {

TextLayout LayoutOf(const CBitmapFont* font, uint32_t textureWidth, uint32_t textureHeight, float scaleX, float scaleY,
                    float spacing)
{
    // The layout points at the font's first cell instead of copying it, so the font must outlive
    // the layout and must not be null.
    return TextLayout{&font->GetCell(0), textureWidth, textureHeight, scaleX, scaleY, spacing};
}

// Screen text, its vertices transformed by the matrix when there is one. The capacity check comes before
// the test for an empty text, so an empty text succeeds even without a buffer.
HRESULT DrawScreenText(IDirect3DDevice8* device, const SharedBuffer& shared, const D3DXVECTOR3& position,
                       const D3DXMATRIX* matrix, const char* text, uint32_t length, const TextLayout& layout,
                       D3DCOLOR colour)
{
    // Each character reserves two triangles, so 100 characters need room for 600 vertices. The
    // 64-bit product keeps a very large length from wrapping round and passing the check.
    if (shared.capacity < 6ull * length) {
        return D3DERR_INVALIDCALL;
    }
    if (length == 0) {
        return S_OK;
    }
    // The primitive count comes from the vertices reported as written, not from the six per
    // character that were reserved.
    return DrawShared<VertexPRC2T1>(
        device, shared, 6ull * length,
        [&](VertexPRC2T1* v) { return BuildText2D(v, position, text, length, layout, colour, matrix); },
        [&](uint32_t written) { return device->DrawPrimitive(D3DPT_TRIANGLELIST, 0, written / 3); });
}

}  // namespace

HRESULT Nolt3D::DrawText2D(const D3DXVECTOR3& position, const char* text, uint32_t length, CBitmapFont* font,
                           uint32_t textureWidth, uint32_t textureHeight, D3DCOLOR colour, float scaleX, float scaleY,
                           float spacing)
{
    // The null matrix leaves the vertices untransformed. The layout is built before the length is
    // tested, so even an empty text needs a valid font.
    return DrawScreenText(m_pDevice, SharedPRC2T1(), position, nullptr, text, length,
                          LayoutOf(font, textureWidth, textureHeight, scaleX, scaleY, spacing), colour);
}

HRESULT Nolt3D::DrawTextTransformed(const D3DXVECTOR3& position, const D3DXMATRIX& matrix, const char* text,
                                    uint32_t length, CBitmapFont* font, uint32_t textureWidth, uint32_t textureHeight,
                                    D3DCOLOR colour, float scaleX, float scaleY, float spacing)
{
    return DrawScreenText(m_pDevice, SharedPRC2T1(), position, &matrix, text, length,
                          LayoutOf(font, textureWidth, textureHeight, scaleX, scaleY, spacing), colour);
}

float Nolt3D::GetTextWidth(const char* text, uint32_t length, CBitmapFont* font, float scale, float spacing)
{
    // Needs no device, buffer or texture size, so a text can be measured before anything is drawn.
    return MeasureText(text, length, &font->GetCell(0), scale, spacing);
}

HRESULT Nolt3D::DrawText3D(const D3DXVECTOR3& position, CCamera* camera, const char* text, uint32_t length,
                           CBitmapFont* font, uint32_t textureWidth, uint32_t textureHeight, D3DCOLOR colour,
                           float scaleX, float scaleY, float spacing)
{
    // Taken once, so the capacity checked here belongs to the same buffer that is drawn from
    // below.
    const SharedBuffer shared = SharedPCT2();
    if (shared.capacity < 6ull * length) {
        return D3DERR_INVALIDCALL;
    }
    // Leaves before the font and the camera are touched, so for an empty text neither is
    // dereferenced.
    if (length == 0) {
        return S_OK;
    }
    const TextLayout layout = LayoutOf(font, textureWidth, textureHeight, scaleX, scaleY, spacing);
    D3DXMATRIX facing;
    // BuildText3D gets no position. The text is laid out in its own space and this matrix carries
    // it to its place in the scene.
    CameraFacingMatrix(&facing, *camera, position);
    return DrawShared<VertexPCT2>(
        m_pDevice, shared, 6ull * length, [&](VertexPCT2* v) { return BuildText3D(v, text, length, layout, colour); },
        [&](uint32_t written) {
            // The matrix stays on the device as the world transform after the call, whereas
            // DrawBillboard restores the previous one. Whatever is drawn next must set its own.
            m_pDevice->SetTransform(D3DTS_WORLD, &facing);
            return m_pDevice->DrawPrimitive(D3DPT_TRIANGLELIST, 0, written / 3);
        });
}
