/*
 * Turns screen points into world space for picking, as a ray through one pixel or as six planes
 * round a rectangle. Both routes unproject through the same captured viewport, projection and
 * view, then combine the points with the camera's eye. The transforms and the camera must
 * therefore describe the same view.
 */
#include "engine/render/Picking.h"

#include "engine/core/VectorMath.h"

namespace {

D3DXVECTOR3 Unproject(const PickTransforms& transforms, float x, float y, float z)
{
    D3DXMATRIX world;
    // An identity world matrix makes the results world-space points.
    D3DXMatrixIdentity(&world);
    const D3DXVECTOR3 screen(x, y, z);
    D3DXVECTOR3 out(0.0f, 0.0f, 0.0f);
    D3DXVec3Unproject(&out, &screen, &transforms.viewport, &transforms.projection, &transforms.view, &world);
    return out;
}

// The plane with normal normalise(n) through the point.
D3DXPLANE PlaneThrough(const D3DXVECTOR3& n, const D3DXVECTOR3& point)
{
    D3DXVECTOR3 normal;
    D3DXVec3Normalize(&normal, &n);
    D3DXPLANE plane;
    return *D3DXPlaneFromPointNormal(&plane, &point, &normal);
}

}  // namespace

void ComputePickRay(const PickTransforms& transforms, const CCamera& camera, int x, int y, D3DXVECTOR3* origin,
                    D3DXVECTOR3* direction)
{
    const bool perspective = camera.m_nProjectionMode == 0;
    // In perspective any depth beyond the eye lies on the same line, so 0.5 serves. Otherwise
    // depth 0 puts the origin on the near plane.
    const D3DXVECTOR3 point =
        Unproject(transforms, static_cast<float>(x), static_cast<float>(y), perspective ? 0.5f : 0.0f);
    // The perspective direction is not normalised. In the other mode only the origin is written,
    // and the direction keeps the caller's value.
    if (perspective) {
        *origin = camera.m_vEye;
        *direction = point - camera.m_vEye;
    } else {
        *origin = point;
    }
}

void ComputeRectFrustum(const PickTransforms& transforms, const CCamera& camera, int left, int top, int right,
                        int bottom, CFrustum* frustum)
{
    // The corners run round the rectangle from the top left. Left must be less than right and top
    // less than bottom, since swapped edges turn normals around.
    const D3DXVECTOR3 a = Unproject(transforms, static_cast<float>(left), static_cast<float>(top), 0.0f);
    const D3DXVECTOR3 b = Unproject(transforms, static_cast<float>(right), static_cast<float>(top), 0.0f);
    const D3DXVECTOR3 c = Unproject(transforms, static_cast<float>(right), static_cast<float>(bottom), 0.0f);
    const D3DXVECTOR3 d = Unproject(transforms, static_cast<float>(left), static_cast<float>(bottom), 0.0f);
    const D3DXVECTOR3& eye = camera.m_vEye;
    const D3DXVECTOR3 va = a - eye, vb = b - eye, vc = c - eye, vd = d - eye;

    frustum->Clear();
    const D3DXPLANE nearPlane = PlaneThrough(vec3::Cross(d - a, b - a), a);
    frustum->AddPlane(nearPlane);
    // The near plane reversed and shifted: with near 1 and far 100 it lies 99 units along the near
    // normal, and points between the two are positive on both.
    frustum->AddPlane(
        D3DXPLANE(-nearPlane.a, -nearPlane.b, -nearPlane.c, (camera.m_fFar - camera.m_fNear) - nearPlane.d));
    // The sides contain the eye and two corners each, in the order top, bottom, left, right. The
    // operand order decides which way a normal faces.
    frustum->AddPlane(PlaneThrough(vec3::Cross(vb, va), a));
    frustum->AddPlane(PlaneThrough(vec3::Cross(vd, vc), c));
    frustum->AddPlane(PlaneThrough(vec3::Cross(va, vd), d));
    frustum->AddPlane(PlaneThrough(vec3::Cross(vc, vb), b));
}
