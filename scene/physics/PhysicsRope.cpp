// CPhysicsRope: build, teardown and the drawn curve.
#include "scene/physics/PhysicsRope.h"

#include <cmath>

#include "engine/core/Vec3Array.h"
#include "scene/physics/PhysicsBody.h"

// Builds a chain of equal pieces along a straight line and later reads the body positions back as
// spline keys for the drawn curve. Until Build has run, the arrays are null and the count is zero,
// so Destroy and UpdatePath have no segments to walk. The rope owns its segment bodies, arrays and
// joint group, and only borrows the two end bodies.
CPhysicsRope::CPhysicsRope()
    : m_pSegments(nullptr), m_pJoints(nullptr), m_JointGroup(nullptr), m_nSegmentCount(0), m_vStart(0, 0, 0),
      m_vEnd(0, 0, 0), m_pEndA(nullptr), m_pEndB(nullptr)
{}

CPhysicsRope::~CPhysicsRope() { Destroy(); }

// The group owns the ball joints, so m_pJoints needs only its array freed. Resetting everything to
// null or zero lets a second call do nothing.
void CPhysicsRope::Destroy()
{
    if (m_JointGroup)
        dJointGroupDestroy(m_JointGroup);
    m_JointGroup = nullptr;
    for (uint32_t i = 0; i < m_nSegmentCount; ++i)
        dBodyDestroy(m_pSegments[i]);
    delete[] m_pSegments;
    delete[] m_pJoints;
    m_pSegments = nullptr;
    m_pJoints = nullptr;
    m_nSegmentCount = 0;
}

void CPhysicsRope::Build(dWorldID world, const D3DXVECTOR3& start, const D3DXVECTOR3& end, CPhysicsBody* a,
                         CPhysicsBody* b, uint32_t n)
{
    Destroy();
    if (!world)
        return;
    m_pEndA = a;
    m_pEndB = b;
    m_vStart = start;
    m_vEnd = end;
    dBodyID bodyA = a ? a->GetJointBody() : nullptr;
    dBodyID bodyB = b ? b->GetJointBody() : nullptr;

    // With n = 3 and a length of 8, m is 4 and piece is 2: centres lie at 1, 3, 5 and 7 along the
    // line, inner joints at 2, 4 and 6.
    const uint32_t m = n + 1;
    const D3DXVECTOR3 d = end - start;
    const float length = D3DXVec3Length(&d);
    const float piece = length / static_cast<float>(m);
    // Coinciding ends give a zero direction instead of a division by zero, and all segments start
    // at the same point.
    const D3DXVECTOR3 u = length > 0.0f ? d / length : D3DXVECTOR3(0, 0, 0);
    m_pSegments = new dBodyID[m];
    m_pJoints = new dJointID[m + 1];
    m_nSegmentCount = m;
    for (uint32_t i = 0; i < m; ++i) {
        const D3DXVECTOR3 centre = start + u * (piece / 2 + static_cast<float>(i) * piece);
        m_pSegments[i] = dBodyCreate(world);
        dBodySetPosition(m_pSegments[i], centre.x, centre.y, centre.z);
        dMass mass;
        dMassSetBox(&mass, kSegmentDensity, kSegmentSide, kSegmentSide, kSegmentDepth);
        dBodySetMass(m_pSegments[i], &mass);
    }
    m_JointGroup = dJointGroupCreate(0);
    auto ball = [&](dBodyID first, dBodyID second, const D3DXVECTOR3& anchor) {
        dJointID joint = dJointCreateBall(world, m_JointGroup);
        dJointAttach(joint, first, second);
        dJointSetBallAnchor(joint, anchor.x, anchor.y, anchor.z);
        return joint;
    };
    // The segments must already be in place, since ODE stores a ball anchor relative to the
    // bodies' current poses.
    m_pJoints[0] = ball(bodyA, m_pSegments[0], start);
    m_pJoints[1] = ball(m_pSegments[m - 1], bodyB, end);
    for (uint32_t k = 1; k <= n; ++k)
        m_pJoints[k + 1] = ball(m_pSegments[k - 1], m_pSegments[k], start + u * (static_cast<float>(k) * piece));
}

void CPhysicsRope::UpdatePath(CVec3Array* out, const D3DXVECTOR3& start, const D3DXVECTOR3& end, float z)
{
    while (m_Path.GetKeyCount() > 0)
        m_Path.RemoveKey(m_Path.GetKeyCount() - 1);
    const D3DXVECTOR3 none(0, 0, 0);
    // An end without a body adds no key, so the curve then starts at the first segment's centre.
    if (m_pEndA)
        m_Path.AddKey(D3DXVECTOR3(start.x, start.y, z), none, none);
    for (uint32_t i = 0; i < m_nSegmentCount; ++i) {
        const dReal* p = dBodyGetPosition(m_pSegments[i]);
        m_Path.AddKey(D3DXVECTOR3(static_cast<float>(p[0]), static_cast<float>(p[1]), z), none, none);
    }
    if (m_pEndB)
        m_Path.AddKey(D3DXVECTOR3(end.x, end.y, z), none, none);
    m_Path.ComputeTangents();
    m_Path.SamplePoints(out, kPointsPerSegment);
}
