// The renderer's immediate drawing: screen quads and sprites, billboards, wire shapes and grid meshes,
// through the shared buffers (DrawGeometry builds the vertices, DrawShared checks, locks and draws).
#include "engine/render/Nolt3D.h"

#include "engine/render/Camera.h"
#include "engine/render/DrawGeometry.h"
#include "engine/render/SharedBuffer.h"

namespace {

// Draws the vertices written as one primitive run of the type.
auto Primitives(IDirect3DDevice8* device, D3DPRIMITIVETYPE type)
{
    // The closure receives the number of vertices actually written and turns it into a primitive
    // count. 24 vertices of a line list make 12 lines, and 4 vertices of a triangle strip make 2
    // triangles. The strip counts are unsigned subtractions, so a strip must have at least two
    // vertices written.
    return [device, type](uint32_t written) {
        const uint32_t count = type == D3DPT_TRIANGLELIST ? written / 3
                               : type == D3DPT_LINELIST   ? written / 2
                               : type == D3DPT_LINESTRIP  ? written - 1
                                                          : written - 2;
        return device->DrawPrimitive(type, 0, count);
    };
}

}  // namespace

HRESULT Nolt3D::DrawQuad2D(const D3DXVECTOR3& position, float width, float height, D3DCOLOR colour, float uLeft,
                           float vTop, float uRight, float vBottom)
{
    return DrawShared<VertexPRC2T1>(
        m_pDevice, SharedPRC2T1(), 4,
        [&](VertexPRC2T1* v) { return BuildQuad2D(v, position, width, height, colour, uLeft, vTop, uRight, vBottom); },
        Primitives(m_pDevice, D3DPT_TRIANGLESTRIP));
}

HRESULT Nolt3D::DrawRotatedQuad2D(const D3DXVECTOR3& centre, float width, float height, D3DCOLOR colour, float angle)
{
    return DrawShared<VertexPRC2T1>(
        m_pDevice, SharedPRC2T1(), 4,
        [&](VertexPRC2T1* v) { return BuildRotatedQuad2D(v, centre, width, height, colour, angle); },
        Primitives(m_pDevice, D3DPT_TRIANGLESTRIP));
}

HRESULT Nolt3D::DrawBillboard(const D3DXVECTOR3& position, float halfWidth, float halfHeight, D3DCOLOR colour,
                              CCamera* camera)
{
    D3DXMATRIX saved, facing;
    // BuildBillboard gets no position, so the quad is placed and turned through the world
    // transform alone. The caller's transform is read first so that it can be put back.
    m_pDevice->GetTransform(D3DTS_WORLD, &saved);
    CameraFacingMatrix(&facing, *camera, position);
    HRESULT hr = DrawShared<VertexPCT2>(
        m_pDevice, SharedPCT2(), 4, [&](VertexPCT2* v) { return BuildBillboard(v, halfWidth, halfHeight, colour); },
        [&](uint32_t written) {
            m_pDevice->SetTransform(D3DTS_WORLD, &facing);
            return Primitives(m_pDevice, D3DPT_TRIANGLESTRIP)(written);
        });
    // Runs whether or not the draw succeeded. The draw's result waits in hr, so a failure still
    // reaches the caller.
    m_pDevice->SetTransform(D3DTS_WORLD, &saved);
    return hr;
}

HRESULT Nolt3D::DrawWireBox(const D3DXVECTOR3& centre, const D3DXVECTOR3& halfExtents, const D3DXVECTOR3& axis0,
                            const D3DXVECTOR3& axis1, const D3DXVECTOR3& axis2, D3DCOLOR colour)
{
    const D3DXVECTOR3 axes[3] = {axis0, axis1, axis2};
    // A box has 12 edges and a line list shares no vertices, hence 24.
    return DrawShared<VertexPCT2>(
        m_pDevice, SharedPCT2(), 24, [&](VertexPCT2* v) { return BuildWireBox(v, centre, halfExtents, axes, colour); },
        [&](uint32_t written) {
            // Stage 0 must be empty for the lines to show their plain vertex colour. The texture
            // is not put back, so the next textured draw has to set its own.
            m_pDevice->SetTexture(0, nullptr);
            return Primitives(m_pDevice, D3DPT_LINELIST)(written);
        });
}

HRESULT Nolt3D::DrawWireSphere(const D3DXVECTOR3& centre, float radius, D3DCOLOR colour, uint32_t segments)
{
    // Three circles of segments + 1 vertices each, the extra one closing the loop. With 16
    // segments that is 51 vertices, and the strips start at 0, 17 and 34. The 64-bit sum cannot
    // wrap for a huge segment count.
    return DrawShared<VertexPCT2>(
        m_pDevice, SharedPCT2(), 3ull * segments + 3,
        [&](VertexPCT2* v) { return BuildWireSphere(v, centre, radius, colour, segments); },
        [&](uint32_t) {
            m_pDevice->SetTexture(0, nullptr);
            // Each circle is a strip of its own, since a single strip would join them with stray
            // lines. The result returned is that of the last strip.
            m_pDevice->DrawPrimitive(D3DPT_LINESTRIP, 0, segments);
            m_pDevice->DrawPrimitive(D3DPT_LINESTRIP, segments + 1, segments);
            return m_pDevice->DrawPrimitive(D3DPT_LINESTRIP, 2 * segments + 2, segments);
        });
}

HRESULT Nolt3D::DrawGridMesh(const void* points, uint32_t stride, uint32_t nx, uint32_t ny, int32_t smoothNormals,
                             int32_t backSide)
{
    // Two triangles per cell take 6 vertices: a 3 x 3 grid has 4 cells and needs 24. The test
    // keeps nx - 1 and ny - 1 from wrapping at zero, and the widening keeps the product from
    // overflowing.
    const uint64_t cells = nx >= 2 && ny >= 2 ? uint64_t{nx - 1} * (ny - 1) : 0;
    return DrawShared<VertexPNT1>(
        m_pDevice, SharedPNT1(), 6 * cells,
        [&](VertexPNT1* v) { return BuildGridMesh(v, points, stride, nx, ny, smoothNormals, backSide); },
        Primitives(m_pDevice, D3DPT_TRIANGLELIST));
}
