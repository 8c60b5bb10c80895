#include "scene/physics/PhysicsBody.h"

float QuantizeValue(float x) { return x; }

CPhysicsBody::CPhysicsBody()
    : m_pModel(nullptr), m_pOwner(nullptr), m_bStatic(0), m_World(nullptr), m_Space(nullptr), m_fDensity(1.0f),
      m_Body(nullptr), m_pGeoms(nullptr), m_nGeomCount(0), m_fBounce(0), m_fFriction(0), m_fLinearDamping(0),
      m_fAngularDamping(0), m_fSurfaceSpeed(0), m_nCategory(0), m_pWorld(nullptr), m_nForceFieldMask(0),
      m_WorldJoint(nullptr), m_bJoinableWhileStatic(0), m_bPinned(0), m_LastW(1), m_LastZ(0)
{
    D3DXMatrixIdentity(&m_Matrix);
}
CPhysicsBody::~CPhysicsBody() {}
void CPhysicsBody::Init(const CModel*, MO*, int32_t, const D3DXMATRIX*, dWorldID, dSpaceID, int32_t) {}
void CPhysicsBody::Build() {}
void CPhysicsBody::Rebuild(int32_t, const D3DXMATRIX*) {}
void CPhysicsBody::SetDensity(float) {}
void CPhysicsBody::DestroyGeoms() {}
void CPhysicsBody::DestroyBody() {}
void CPhysicsBody::ConstrainToPlane(float) {}
void CPhysicsBody::GetPosition(D3DXVECTOR3*) const {}
void CPhysicsBody::GetLinearVel(D3DXVECTOR3*) const {}
void CPhysicsBody::GetRotation(D3DXMATRIX*) const {}
float CPhysicsBody::GetAngleZ() const { return 0; }
void CPhysicsBody::SetPosition(const D3DXVECTOR3&) {}
void CPhysicsBody::SetLinearVel(const D3DXVECTOR3&) {}
void CPhysicsBody::AddForce(const D3DXVECTOR3&) {}
void CPhysicsBody::AddForceAtPos(const D3DXVECTOR3&, const D3DXVECTOR3&) {}
void CPhysicsBody::GetMass(dMass*) const {}
void CPhysicsBody::EnableGeoms(int32_t) {}
void CPhysicsBody::SetWorldJoint(int32_t, const D3DXVECTOR3*) {}
dBodyID CPhysicsBody::GetJointBody() { return nullptr; }
void CPhysicsBody::RenderDebug(Nolt3D*) {}
void CPhysicsBody::QuantizeState() {}
