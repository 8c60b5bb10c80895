#include "scene/physics/PhysicsWorld.h"

CPhysicsWorld::CPhysicsWorld(CProto* log)
    : m_World(nullptr), m_Space(nullptr), m_ContactGroup(nullptr), m_JointGroup(nullptr), m_Bodies(8),
      m_bHasDynamicBodies(0), m_pContactCallback(nullptr), m_ForceFields(4), m_fGravity(kDefaultGravity), m_pLog(log)
{}
CPhysicsWorld::~CPhysicsWorld() {}
void CPhysicsWorld::Step(double) {}
CPhysicsBody* CPhysicsWorld::AddBody(const CModel*, MO*, int32_t, const D3DXMATRIX*, int32_t, uint32_t)
{
    return nullptr;
}
void CPhysicsWorld::RemoveBody(CPhysicsBody*) {}
void CPhysicsWorld::Clear() {}
void CPhysicsWorld::UpdateDynamicFlag() {}
void CPhysicsWorld::AddForceField(CEffectCone*, float, uint32_t) {}
void CPhysicsWorld::SetForceFieldStrength(CEffectCone*, float) {}
void CPhysicsWorld::ApplyForceField(CForceField*) {}
void CPhysicsWorld::AddExplosionForce(const D3DXVECTOR3&, float, float) {}
void CPhysicsWorld::SetGravity(float g) { m_fGravity = g; }
int32_t CPhysicsWorld::InvokeContactCallback(CPhysicsContact* contact)
{
    return m_pContactCallback ? m_pContactCallback(contact) : 0;
}
void CPhysicsWorld::RenderDebug(Nolt3D*) {}
dJointID CPhysicsWorld::AddHinge(CPhysicsBody*, CPhysicsBody*, const D3DXVECTOR3&, float, int32_t, float, float)
{
    return nullptr;
}
void CPhysicsWorld::SetHingeMotor(dJointID, float, float) {}
void CPhysicsWorld::NearCallback(void*, dGeomID, dGeomID) {}
void CPhysicsWorld::Collide(dGeomID, dGeomID) {}
void CPhysicsWorld::DeleteForceFields() {}
