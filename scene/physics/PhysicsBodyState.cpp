// CPhysicsBody: pose, velocity and force access, the world joint and the state quantisation.
#include "scene/physics/PhysicsBody.h"

#include <cmath>

namespace {

// Moves pose, velocity, force and mass between D3DX values and the ODE body, and manages the world
// joint. Without geoms the getters leave their output untouched or report zero, and the motion
// setters do nothing. Those setters also skip static bodies, whose geoms are placed in the world
// without a link to the body and would not follow it. GetJointBody may change the body it hands
// out, since it pins a joinable static one first.
constexpr dReal kWorldJointStop = 0.01;

}  // namespace

void CPhysicsBody::GetPosition(D3DXVECTOR3* out) const
{
    // The output keeps its old value here, so a caller must initialise it.
    if (m_nGeomCount == 0)
        return;
    const dReal* p = dBodyGetPosition(m_Body);
    *out = D3DXVECTOR3(static_cast<float>(p[0]), static_cast<float>(p[1]), static_cast<float>(p[2]));
}

void CPhysicsBody::GetLinearVel(D3DXVECTOR3* out) const
{
    if (m_nGeomCount == 0)
        return;
    const dReal* v = dBodyGetLinearVel(m_Body);
    *out = D3DXVECTOR3(static_cast<float>(v[0]), static_cast<float>(v[1]), static_cast<float>(v[2]));
}

void CPhysicsBody::GetRotation(D3DXMATRIX* out) const
{
    if (m_nGeomCount == 0)
        return;
    const dReal* r = dBodyGetRotation(m_Body);
    D3DXMatrixIdentity(out);
    // ODE's matrix has rows of four values and turns column vectors; swapping the indices
    // transposes it for D3DX row vectors.
    for (int row = 0; row < 3; ++row)
        for (int column = 0; column < 3; ++column)
            out->m[row][column] = static_cast<float>(r[column * 4 + row]);
}

float CPhysicsBody::GetAngleZ() const
{
    if (m_nGeomCount == 0)
        return 0.0f;
    D3DXMATRIX rotation;
    GetRotation(&rotation);
    // The Y axis turned by the rotation, flattened into the plane.
    const float x = rotation.m[1][0], y = rotation.m[1][1];
    const float length = std::sqrt(x * x + y * y);
    if (!(length > 0.0f))
        return 0.0f;
    // Rounding can push the ratio just past 1, where acos gives NaN. A quarter turn about +Z sends
    // Y to (-1, 0): c is 0 and x is not positive, so the result is +pi/2.
    float c = y / length;
    c = c > 1.0f ? 1.0f : (c < -1.0f ? -1.0f : c);
    const float angle = std::acos(c);
    return x > 0.0f ? -angle : angle;
}

void CPhysicsBody::SetPosition(const D3DXVECTOR3& position)
{
    if (m_bStatic || m_nGeomCount == 0)
        return;
    dBodySetPosition(m_Body, position.x, position.y, 0);
}

void CPhysicsBody::SetLinearVel(const D3DXVECTOR3& velocity)
{
    if (m_bStatic || m_nGeomCount == 0)
        return;
    dBodySetLinearVel(m_Body, velocity.x, velocity.y, velocity.z);
}

void CPhysicsBody::AddForce(const D3DXVECTOR3& force)
{
    if (m_bStatic || m_nGeomCount == 0)
        return;
    dBodyAddForce(m_Body, force.x, force.y, 0);
}

void CPhysicsBody::AddForceAtPos(const D3DXVECTOR3& force, const D3DXVECTOR3& point)
{
    if (m_bStatic || m_nGeomCount == 0)
        return;
    // Force and point both lie in the plane, so the torque is about Z only: (0, 10) applied 2 to
    // the right of the centre gives 20.
    dBodyAddForceAtPos(m_Body, force.x, force.y, 0, point.x, point.y, 0);
}

void CPhysicsBody::GetMass(dMass* out) const
{
    if (m_nGeomCount == 0) {
        dMassSetZero(out);
        return;
    }
    dBodyGetMass(m_Body, out);
}

void CPhysicsBody::EnableGeoms(int32_t on)
{
    // The setting belongs to the current geoms; a rebuild creates new ones, which start enabled.
    for (uint32_t i = 0; i < m_nGeomCount; ++i) {
        if (on)
            dGeomEnable(m_pGeoms[i]);
        else
            dGeomDisable(m_pGeoms[i]);
    }
}

void CPhysicsBody::SetWorldJoint(int32_t on, const D3DXVECTOR3* anchor)
{
    // A new world joint replaces the old one, which would otherwise keep holding the body unseen.
    if (m_WorldJoint)
        dJointDestroy(m_WorldJoint);
    m_WorldJoint = nullptr;
    if (!on || !m_Body)
        return;
    if (anchor) {
        m_WorldJoint = dJointCreateHinge(m_World, nullptr);
        // Attaching comes first because the anchor and axis are stored relative to the attached
        // body. Angle zero is the pose at this moment, so the stops allow 0.01 radians either way
        // from it.
        dJointAttach(m_WorldJoint, m_Body, nullptr);
        dJointSetHingeAnchor(m_WorldJoint, anchor->x, anchor->y, anchor->z);
        dJointSetHingeAxis(m_WorldJoint, 0, 0, 1);
        dJointSetHingeParam(m_WorldJoint, dParamLoStop, -kWorldJointStop);
        dJointSetHingeParam(m_WorldJoint, dParamHiStop, kWorldJointStop);
    } else {
        m_WorldJoint = dJointCreateFixed(m_World, nullptr);
        dJointAttach(m_WorldJoint, m_Body, nullptr);
        // Records the present pose as the one to hold, so it must follow the attach.
        dJointSetFixed(m_WorldJoint);
    }
}

dBodyID CPhysicsBody::GetJointBody()
{
    if (!m_Body || m_nGeomCount == 0)
        return nullptr;
    if (!m_bStatic)
        return m_Body;
    if (!m_bJoinableWhileStatic)
        return nullptr;
    // Build makes the body dynamic again, so the pin is renewed at each request.
    Pin();
    return m_Body;
}

void CPhysicsBody::Pin()
{
    // ODE wakes a disabled body that a joint links to an enabled one and simulates it. A kinematic body
    // is moved by neither forces nor joints, so a joinable static body stays exactly where it is, and its
    // joints still hold when it is made dynamic later.
    if (!dBodyIsKinematic(m_Body))
        dBodySetKinematic(m_Body);
}

void CPhysicsBody::QuantizeState()
{
    if (m_nGeomCount == 0)
        return;
    auto quantize = [](const dReal* in, dReal* out, int n) {
        for (int i = 0; i < n; ++i)
            out[i] = QuantizeValue(static_cast<float>(in[i]));
    };
    // The getters return pointers into the body, so everything is copied out before anything is
    // written back. A value of 1.23456 becomes 1.2345. Force and torque are included because
    // ConstrainToPlane has already queued braking for the next step.
    dReal p[3], q[4], v[3], w[3], f[3], t[3];
    quantize(dBodyGetPosition(m_Body), p, 3);
    quantize(dBodyGetQuaternion(m_Body), q, 4);
    quantize(dBodyGetLinearVel(m_Body), v, 3);
    quantize(dBodyGetAngularVel(m_Body), w, 3);
    quantize(dBodyGetForce(m_Body), f, 3);
    quantize(dBodyGetTorque(m_Body), t, 3);
    dBodySetPosition(m_Body, p[0], p[1], p[2]);
    // ODE normalises the quaternion again, which can alter the truncated digits slightly.
    dBodySetQuaternion(m_Body, q);
    dBodySetLinearVel(m_Body, v[0], v[1], v[2]);
    dBodySetAngularVel(m_Body, w[0], w[1], w[2]);
    dBodySetForce(m_Body, f[0], f[1], f[2]);
    dBodySetTorque(m_Body, t[0], t[1], t[2]);
}
