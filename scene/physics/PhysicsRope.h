// CPhysicsRope: a chain of small point-like ODE bodies joined by ball joints in a joint group of its own,
// hanging between two connection points; its curve is rebuilt through a spline for drawing. The debug
// view is defined in PhysicsRender.cpp.
#pragma once

#include <d3dx8math.h>
#include <ode/ode.h>

#include <cstdint>

#include "engine/render/SplinePath.h"

class CPhysicsBody;
class CVec3Array;
class Nolt3D;

class CPhysicsRope {
public:
    static constexpr dReal kSegmentDensity = 0.25;
    static constexpr dReal kSegmentSide = 0.25;
    static constexpr dReal kSegmentDepth = 0.1;
    // Curve points drawn per piece between two keys.
    static constexpr uint32_t kPointsPerSegment = 8;

    CPhysicsRope();
    // Destroys the joint group (with every rope joint), then the segment bodies.
    ~CPhysicsRope();
    CPhysicsRope(const CPhysicsRope&) = delete;
    CPhysicsRope& operator=(const CPhysicsRope&) = delete;

    // n inner joints: n + 1 segments and n + 2 ball joints. A null end is tied to the static environment
    // at its point. Called once on a fresh rope.
    void Build(dWorldID world, const D3DXVECTOR3& start, const D3DXVECTOR3& end, CPhysicsBody* a, CPhysicsBody* b,
               uint32_t n);
    // Refills out with the curve through the ends (when given) and every segment, at height z.
    void UpdatePath(CVec3Array* out, const D3DXVECTOR3& start, const D3DXVECTOR3& end, float z);
    // Drawing; nothing without a device.
    void DrawSegments(Nolt3D* renderer, float z);

    uint32_t GetSegmentCount() const { return m_nSegmentCount; }
    // Start joint, end joint, then the inner joints; segment count + 1 of them.
    uint32_t GetJointCount() const { return m_pJoints ? m_nSegmentCount + 1 : 0; }
    dBodyID GetSegment(uint32_t index) const { return index < m_nSegmentCount ? m_pSegments[index] : nullptr; }
    dJointID GetJoint(uint32_t index) const { return index < GetJointCount() ? m_pJoints[index] : nullptr; }
    dJointGroupID GetJointGroup() const { return m_JointGroup; }
    const D3DXVECTOR3& GetStartPoint() const { return m_vStart; }
    const D3DXVECTOR3& GetEndPoint() const { return m_vEnd; }
    CPhysicsBody* GetEndA() const { return m_pEndA; }
    CPhysicsBody* GetEndB() const { return m_pEndB; }

private:
    void Destroy();

    dBodyID* m_pSegments;
    dJointID* m_pJoints;
    dJointGroupID m_JointGroup;
    uint32_t m_nSegmentCount;
    D3DXVECTOR3 m_vStart;
    D3DXVECTOR3 m_vEnd;
    CPhysicsBody* m_pEndA;
    CPhysicsBody* m_pEndB;
    CSplinePath m_Path;
};
