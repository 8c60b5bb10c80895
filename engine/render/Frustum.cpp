/*
 * Tests bounding volumes against a list of planes that the caller builds, and stops at the first
 * plane with the whole volume on its outer side. A volume that is outside the region but not
 * wholly beyond any single plane still passes, so 1 means only that it may be visible. With no
 * planes in the list both tests return 1.
 */
#include "engine/render/Frustum.h"

CFrustum::CFrustum() : m_pPlanes(new CPointerListT<D3DXPLANE>(8)) {}

CFrustum::~CFrustum() { delete m_pPlanes; }

void CFrustum::Clear() { m_pPlanes->RemoveAll(); }

void CFrustum::AddPlane(const D3DXPLANE& plane) { m_pPlanes->AddTail(plane); }

int32_t CFrustum::TestSphere(const D3DXVECTOR3& centre, float radius) const
{
    for (const D3DXPLANE& plane : *m_pPlanes) {
        if (D3DXPlaneDotCoord(&plane, &centre) < -radius) {
            return 0;
        }
    }
    return 1;
}

int32_t CFrustum::TestOrientedBox(const OrientedBox& box) const
{
    const D3DXVECTOR3 e0 = box.vAxis[0] * (2.0f * box.fHalfX);
    const D3DXVECTOR3 e1 = box.vAxis[1] * (2.0f * box.fHalfY);
    const D3DXVECTOR3 e2 = box.vAxis[2] * (2.0f * box.fHalfZ);
    const D3DXVECTOR3 p0 =
        box.vCenter - box.vAxis[0] * box.fHalfX - box.vAxis[1] * box.fHalfY - box.vAxis[2] * box.fHalfZ;
    // p0 is the corner at minus all three half extents; the full edges e0, e1 and e2 lead from it
    // to the other seven.
    const D3DXVECTOR3 corners[8] = {p0,      p0 + e0,      p0 + e0 + e2,      p0 + e2,
                                    p0 + e1, p0 + e0 + e1, p0 + e0 + e1 + e2, p0 + e1 + e2};
    for (const D3DXPLANE& plane : *m_pPlanes) {
        bool anyInside = false;
        for (const D3DXVECTOR3& corner : corners) {
            if (D3DXPlaneDotCoord(&plane, &corner) >= 0.0f) {
                anyInside = true;
                break;
            }
        }
        if (!anyInside) {
            return 0;
        }
    }
    return 1;
}
