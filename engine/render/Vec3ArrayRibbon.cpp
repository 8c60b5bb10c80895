// The point array's camera-facing ribbon and its distance to a point in the play plane.
#include "engine/core/Vec3Array.h"

#include "engine/render/DrawGeometry.h"
#include "engine/render/Nolt3D.h"

#include <cfloat>

namespace {

// Squared distance in x and y to the nearest point of segment a-b; z is ignored. For (3,4) and a
// segment from (0,0) to (10,0), t is 30 of 100, the foot is (3,0) and the result 16. A segment of
// no length takes the first branch, so it never divides by zero.
float DistanceSq2D(float x, float y, const D3DVECTOR& a, const D3DVECTOR& b)
{
    const float dx = x - a.x, dy = y - a.y;
    const float ex = b.x - a.x, ey = b.y - a.y;
    const float t = dx * ex + dy * ey;
    const float lengthSq = ex * ex + ey * ey;
    float px = a.x, py = a.y;
    if (t >= lengthSq) {
        px = b.x;
        py = b.y;
    } else if (t > 0.0f) {
        px = a.x + ex * t / lengthSq;
        py = a.y + ey * t / lengthSq;
    }
    return (x - px) * (x - px) + (y - py) * (y - py);
}

}  // namespace

// Fewer than two points give FLT_MAX.
float CVec3Array::GetDistanceSq(float x, float y) const
{
    float best = FLT_MAX;
    const int32_t segments = m_nCount < 2 ? 0 : (IsClosed() ? m_nCount : m_nCount - 1);
    for (int32_t i = 0; i < segments; ++i) {
        // The modulo leads a closed line's last point back to its first.
        const float d = DistanceSq2D(x, y, m_pData[i], m_pData[(i + 1) % m_nCount]);
        if (d < best) {
            best = d;
        }
    }
    return best;
}

HRESULT CVec3Array::DrawRibbon(Nolt3D* renderer, const float* eye, float width, D3DCOLOR colour) const
{
    if (m_nCount < 2) {
        return D3DERR_INVALIDCALL;
    }
    // Two vertices a point, plus one more pair when closed: five closed points reserve 12, and a
    // strip of 12 makes 10 triangles.
    const uint32_t vertices = 2 * static_cast<uint32_t>(m_nCount) + (IsClosed() ? 2 : 0);
    IDirect3DDevice8* device = renderer->GetDevice();
    const D3DXVECTOR3 viewer(eye[0], eye[1], eye[2]);
    return DrawShared<VertexPCT2>(
        device, renderer->SharedPCT2(), vertices,
        [&](VertexPCT2* v) { return BuildRibbon(v, *this, viewer, width, colour); },
        [&](uint32_t written) { return device->DrawPrimitive(D3DPT_TRIANGLESTRIP, 0, written - 2); });
}
