// The debug views of the physics layer: body geometry, rope segments and cone outlines. Each does
// nothing without a renderer device.
#include <d3d8.h>

#include <cmath>

#include "engine/render/Nolt3D.h"
#include "engine/render/SharedBuffer.h"
#include "engine/render/Vertices.h"
#include "scene/physics/EffectCone.h"
#include "scene/physics/PhysicsBody.h"
#include "scene/physics/PhysicsRope.h"
#include "scene/physics/PhysicsWorld.h"

namespace {

// Draws the physics state as wire shapes, billboards and a line strip, reading poses straight from
// ODE and changing nothing in the simulation. The world's view switches lighting off and hands the
// renderer to each body, which draws its own geoms. Ropes and cones are drawn by separate calls of
// their own. ODE's doubles are narrowed to float on the way.
constexpr D3DCOLOR kGeomColour = 0xFF7F7FFF;
constexpr D3DCOLOR kSegmentColour = 0xFFFFFFFF;
constexpr uint32_t kSphereSegments = 16;
constexpr float kSegmentHalfSize = 0.05f;
constexpr D3DCOLOR kOutlineColour = 0xFFFFFFFF;

bool HasDevice(Nolt3D* renderer) { return renderer && renderer->GetDevice(); }

D3DXVECTOR3 Vec(const dReal* v)
{
    return D3DXVECTOR3(static_cast<float>(v[0]), static_cast<float>(v[1]), static_cast<float>(v[2]));
}

// Column c of ODE's row-major 3x4 rotation: the rotated axis c.
D3DXVECTOR3 Axis(const dReal* r, int c)
{
    // The fourth entry of each row is padding, so axis 1 is read from elements 1, 5 and 9.
    return D3DXVECTOR3(static_cast<float>(r[c]), static_cast<float>(r[4 + c]), static_cast<float>(r[8 + c]));
}

}  // namespace

void CPhysicsBody::RenderDebug(Nolt3D* renderer)
{
    if (!HasDevice(renderer))
        return;
    // Each geom where it collides: offset geoms report their world pose, static ones hold it.
    for (uint32_t i = 0; i < m_nGeomCount; ++i) {
        dGeomID geom = m_pGeoms[i];
        const D3DXVECTOR3 centre = Vec(dGeomGetPosition(geom));
        const dReal* r = dGeomGetRotation(geom);
        // Spheres and boxes are the only classes drawn; a geom of another class is skipped
        // silently.
        if (dGeomGetClass(geom) == dSphereClass) {
            renderer->DrawWireSphere(centre, static_cast<float>(dGeomSphereGetRadius(geom)), kGeomColour,
                                     kSphereSegments);
        } else if (dGeomGetClass(geom) == dBoxClass) {
            dVector3 sides;
            dGeomBoxGetLengths(geom, sides);
            // ODE returns full side lengths, so sides of 2, 4 and 6 become half extents of 1, 2
            // and 3.
            const D3DXVECTOR3 half = Vec(sides) * 0.5f;
            renderer->DrawWireBox(centre, half, Axis(r, 0), Axis(r, 1), Axis(r, 2), kGeomColour);
        }
    }
}

void CPhysicsWorld::RenderDebug(Nolt3D* renderer)
{
    if (!HasDevice(renderer))
        return;
    IDirect3DDevice8* device = renderer->GetDevice();
    device->SetRenderState(D3DRS_LIGHTING, FALSE);
    for (auto* item : m_Bodies)
        item->RenderDebug(renderer);
    // Lighting is switched on whatever it was before, so the previous state is not kept.
    device->SetRenderState(D3DRS_LIGHTING, TRUE);
}

void CPhysicsRope::DrawSegments(Nolt3D* renderer, float z)
{
    if (!HasDevice(renderer))
        return;
    for (uint32_t i = 0; i < m_nSegmentCount; ++i) {
        const dReal* p = dBodyGetPosition(m_pSegments[i]);
        // The caller's z replaces the simulated one, which puts all the segments in one plane.
        const D3DXVECTOR3 at(static_cast<float>(p[0]), static_cast<float>(p[1]), z);
        renderer->DrawBillboard(at, kSegmentHalfSize, kSegmentHalfSize, kSegmentColour, renderer->GetCamera());
    }
}

void CEffectCone::RenderOutline(Nolt3D* renderer)
{
    if (!HasDevice(renderer))
        return;
    // With rotation 0 and a half angle of 30 degrees, given in radians, the rims point to about
    // (0.87, 0.5) and (0.87, -0.5).
    const D3DXVECTOR3 rim1(std::cos(m_fRotation + m_fHalfAngle), std::sin(m_fRotation + m_fHalfAngle), 0.0f);
    const D3DXVECTOR3 rim2(std::cos(m_fRotation - m_fHalfAngle), std::sin(m_fRotation - m_fHalfAngle), 0.0f);
    // The strip runs out along one rim, across the far end, back along the other rim and through
    // the anchor. The first point is repeated because a line strip does not close itself, so 6
    // points make 5 lines.
    const D3DXVECTOR3 points[6] = {
        m_vApex + rim1 * m_fNear, m_vApex + rim1 * m_fFar, m_vApex + rim2 * m_fFar, m_vApex + rim2 * m_fNear, m_vAnchor,
        m_vApex + rim1 * m_fNear};
    IDirect3DDevice8* device = renderer->GetDevice();
    DrawShared<VertexPCT2>(
        device, renderer->SharedPCT2(), 6,
        [&](VertexPCT2* v) {
            for (int i = 0; i < 6; ++i)
                v[i] = VertexPCT2{points[i].x, points[i].y, points[i].z, kOutlineColour, 0, 0, 0, 0};
            return 6u;
        },
        [&](uint32_t) { return device->DrawPrimitive(D3DPT_LINESTRIP, 0, 5); });
}
