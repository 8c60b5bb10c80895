// Classes: CFrustum, OrientedBox.
// A volume bounded by planes, with conservative containment tests for spheres and oriented boxes; and the
// oriented box record that models, geometry tests and physics bodies share.
#pragma once

#include "engine/core/PointerList.h"

#include <d3dx8math.h>

#include <cstdint>

// Fifteen floats: centre, half extents along the three box axes, the three axes. The layout of a collision
// box in the model file.
struct OrientedBox {
    D3DXVECTOR3 vCenter;
    float fHalfX, fHalfY, fHalfZ;
    D3DXVECTOR3 vAxis[3];
};
static_assert(sizeof(OrientedBox) == 15 * sizeof(float), "OrientedBox is fifteen packed floats");

// An ordered list of planes (a, b, c, d). A point p is inside a plane when a p.x + b p.y + c p.z + d is not
// negative. The tests do not normalise: whoever adds planes keeps their normals at unit length.
class CFrustum {
public:
    CFrustum();
    virtual ~CFrustum();
    CFrustum(const CFrustum&) = delete;
    CFrustum& operator=(const CFrustum&) = delete;

    void Clear();
    void AddPlane(const D3DXPLANE& plane);
    int32_t GetPlaneCount() const { return m_pPlanes->GetCount(); }
    // The plane at the index from the head (0 <= index < count).
    const D3DXPLANE& GetPlane(int32_t index) const { return m_pPlanes->GetAt(m_pPlanes->FindIndex(index)); }

    // 0 when the sphere lies wholly outside one plane (distance below -radius), else 1.
    int32_t TestSphere(const D3DXVECTOR3& centre, float radius) const;
    // 0 when all eight corners of the box lie below one plane, else 1.
    int32_t TestOrientedBox(const OrientedBox& box) const;

private:
    CPointerListT<D3DXPLANE>* m_pPlanes;
};
