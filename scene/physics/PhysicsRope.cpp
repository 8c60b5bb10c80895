#include "scene/physics/PhysicsRope.h"

CPhysicsRope::CPhysicsRope()
    : m_pSegments(nullptr), m_pJoints(nullptr), m_JointGroup(nullptr), m_nSegmentCount(0), m_vStart(0, 0, 0),
      m_vEnd(0, 0, 0), m_pEndA(nullptr), m_pEndB(nullptr)
{}
CPhysicsRope::~CPhysicsRope() {}
void CPhysicsRope::Build(dWorldID, const D3DXVECTOR3&, const D3DXVECTOR3&, CPhysicsBody*, CPhysicsBody*, uint32_t) {}
void CPhysicsRope::UpdatePath(CVec3Array*, const D3DXVECTOR3&, const D3DXVECTOR3&, float) {}
void CPhysicsRope::DrawSegments(Nolt3D*, float) {}
