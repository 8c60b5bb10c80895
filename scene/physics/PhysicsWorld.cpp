// CPhysicsWorld: lifetime, the step, the body list, force fields and the explosion push.
#include "scene/physics/PhysicsWorld.h"

#include "engine/frame/Proto.h"

#include <cmath>
#include <vector>

#include "scene/objects/MO.h"
#include "scene/physics/EffectCone.h"
#include "scene/physics/PhysicsBody.h"
#include "scene/physics/PhysicsOde.h"

// Owns one ODE world with its space and joint groups, and drives it through Step, which runs
// Simulate inside the guard. Two failures stop the stepping: m_bFault, when a body's state is
// found bad but the ODE objects remain usable, and m_bBroken, when ODE abandoned a call and they
// do not. Clear ends both at the next run start. The world deletes the bodies and force-field
// records still in its lists, but not the cones or the log.
CPhysicsWorld::CPhysicsWorld(CProto* log)
    : m_World(nullptr), m_Space(nullptr), m_ContactGroup(nullptr), m_JointGroup(nullptr), m_Bodies(8),
      m_bHasDynamicBodies(0), m_pContactCallback(nullptr), m_ForceFields(4), m_fGravity(kDefaultGravity), m_pLog(log),
      m_bStarted(0), m_bFault(0), m_bBroken(0)
{
    m_bStarted = physics::OdeStart(log) ? 1 : 0;
    if (m_bStarted)
        CreateODE();
}

// Also replaces a broken world, so gravity comes from m_fGravity and a value set earlier carries
// over.
void CPhysicsWorld::CreateODE()
{
    m_World = dWorldCreate();
    dWorldSetERP(m_World, kERP);
    dWorldSetCFM(m_World, kCFM);
    m_Space = dHashSpaceCreate(nullptr);
    m_ContactGroup = dJointGroupCreate(0);
    m_JointGroup = dJointGroupCreate(0);
    dWorldSetGravity(m_World, 0, m_fGravity, 0);
    dRandSetSeed(kRandomSeed);
}

CPhysicsWorld::~CPhysicsWorld()
{
    if (m_bBroken) {
        AbandonODE(false);
    } else if (m_bStarted) {
        dJointGroupDestroy(m_ContactGroup);
        dJointGroupDestroy(m_JointGroup);
        // Bodies first: each destroys its own geoms, which the space would destroy too.
        DeleteBodies();
        dSpaceDestroy(m_Space);
        dWorldDestroy(m_World);
    }
    // ODE is stopped only after this world's objects are destroyed or set aside, because the last
    // stop may close the library.
    if (m_bStarted)
        physics::OdeStop(m_pLog);
    DeleteForceFields();
}

// Abandon comes before the deletion so that the bodies' destructors leave the damaged ODE objects
// alone, and KeepAside takes the handles before they are cleared.
void CPhysicsWorld::AbandonODE(bool renew)
{
    for (auto* item : m_Bodies)
        item->Abandon();
    DeleteBodies();
    physics::KeepAside(m_World, m_Space, m_ContactGroup, m_JointGroup);
    m_World = nullptr;
    m_Space = nullptr;
    m_ContactGroup = m_JointGroup = nullptr;
    m_bBroken = 0;
    if (renew)
        CreateODE();
}

void CPhysicsWorld::Step(double dt)
{
    if (dt == 0 || !m_bStarted || m_bFault || m_bBroken)
        return;
    // A fatal ODE report jumps out of Simulate and skips the rest of the step, so the world is
    // marked broken and not stepped again.
    if (!physics::OdeGuardedCall([&] { Simulate(static_cast<float>(dt)); })) {
        m_bBroken = 1;
        physics::PhysicsLog(LogLevel::kError, "physics: the simulation rests until the next run start");
    }
}

void CPhysicsWorld::Simulate(float dt)
{
    // Poses are checked before the hash space files the geoms by them, speeds and forces (which the
    // contact callback may have set) before the solver integrates them.
    if (!BodiesFinite(false))
        return Rest();
    for (auto* item : m_ForceFields)
        ApplyForceField(item);
    // Contact joints last for one step: the group is emptied after the solver, and also on the way
    // to Rest.
    dSpaceCollide(m_Space, this, &CPhysicsWorld::NearCallback);
    if (!BodiesFinite(true)) {
        dJointGroupEmpty(m_ContactGroup);
        return Rest();
    }
    dWorldSetQuickStepNumIterations(m_World, kQuickStepIterations);
    dWorldQuickStep(m_World, dt);
    dJointGroupEmpty(m_ContactGroup);
    for (auto* item : m_Bodies)
        item->ConstrainToPlane(dt);
}

void CPhysicsWorld::Rest()
{
    m_bFault = 1;
    physics::PhysicsLog(LogLevel::kError, "physics: the simulation rests until the next run start");
}

bool CPhysicsWorld::BodiesFinite(bool motion) const
{
    // A NaN or an infinity anywhere makes the sum non-finite (finite values that overflow the sum are
    // broken state as well).
    auto sum = [](const dReal* v, int n) {
        dReal total = 0;
        for (int i = 0; i < n; ++i)
            total += v[i];
        return total;
    };
    for (const CPhysicsBody* body : m_Bodies) {
        dBodyID b = body->GetBody();
        if (body->IsStatic() || body->GetGeomCount() == 0)
            continue;
        // Opposite infinities add up to NaN, so they cannot cancel out and hide.
        dReal total = sum(dBodyGetPosition(b), 3) + sum(dBodyGetQuaternion(b), 4);
        if (motion)
            total += sum(dBodyGetLinearVel(b), 3) + sum(dBodyGetAngularVel(b), 3) + sum(dBodyGetForce(b), 3) +
                     sum(dBodyGetTorque(b), 3);
        // Only x and y are held to the bound; z is covered by the finite test alone.
        const dReal* p = dBodyGetPosition(b);
        if (!std::isfinite(total) || std::fabs(p[0]) > kWorldBound || std::fabs(p[1]) > kWorldBound) {
            const MO* owner = body->GetOwner();
            physics::PhysicsLog(LogLevel::kError, "physics: %s has left the world or has a non-finite speed or force",
                                owner ? owner->NAME : "a part");
            return false;
        }
    }
    return true;
}

CPhysicsBody* CPhysicsWorld::AddBody(const CModel* model, MO* owner, int32_t staticFlag, const D3DXMATRIX* matrix,
                                     int32_t category, uint32_t forceFieldMask)
{
    if (!m_bStarted)
        return nullptr;
    CPhysicsBody* body = new CPhysicsBody();
    body->Init(model, owner, staticFlag, matrix, m_World, m_Space, category);
    if (body->GetGeomCount() == 0) {
        // Build has logged why; a body without a valid mass is never simulated.
        delete body;
        return nullptr;
    }
    body->SetWorld(this);
    body->SetForceFieldMask(forceFieldMask);
    m_Bodies.AddTail(body);
    if (!staticFlag)
        m_bHasDynamicBodies = 1;
    return body;
}

// A body that is not in the list is left untouched. m_bHasDynamicBodies may stay set after the
// last dynamic body goes, until UpdateDynamicFlag recounts.
void CPhysicsWorld::RemoveBody(CPhysicsBody* body)
{
    POSITION pos = m_Bodies.Find(body);
    if (!pos)
        return;
    body->DestroyGeoms();
    body->DestroyBody();
    body->SetWorld(nullptr);
    m_Bodies.RemoveAt(pos);
}

void CPhysicsWorld::DeleteBodies()
{
    for (auto* item : m_Bodies)
        delete item;
    m_Bodies.RemoveAll();
}

// Gravity and the contact callback carry over into the next run.
void CPhysicsWorld::Clear()
{
    // The damaged objects are swapped first, so the groups emptied below are the fresh ones and
    // DeleteBodies finds an empty list.
    if (m_bBroken)
        AbandonODE(true);
    DeleteBodies();
    m_bHasDynamicBodies = 0;
    DeleteForceFields();
    if (!m_bStarted)
        return;
    // The hinges of the last run go with their bodies; left in the group they would pile up run after run.
    dJointGroupEmpty(m_JointGroup);
    dJointGroupEmpty(m_ContactGroup);
    dRandSetSeed(kRandomSeed);
    m_bFault = 0;
}

void CPhysicsWorld::UpdateDynamicFlag()
{
    m_bHasDynamicBodies = 0;
    for (auto* item : m_Bodies)
        if (!item->IsStatic())
            m_bHasDynamicBodies = 1;
}

void CPhysicsWorld::AddForceField(CEffectCone* cone, float strength, uint32_t mask)
{
    m_ForceFields.AddTail(new CForceField{cone, strength, mask});
}

// Stops at the first record of the cone; if the cone was added twice, the later record keeps its
// strength.
void CPhysicsWorld::SetForceFieldStrength(CEffectCone* cone, float strength)
{
    for (CForceField* field : m_ForceFields) {
        if (field->pCone == cone) {
            field->fStrength = strength;
            return;
        }
    }
}

void CPhysicsWorld::RemoveForceFields(const CEffectCone* cone)
{
    // Matches are collected first, so the list is not changed while it is being walked.
    std::vector<CForceField*> gone;
    for (CForceField* field : m_ForceFields)
        if (field->pCone == cone)
            gone.push_back(field);
    for (CForceField* field : gone) {
        m_ForceFields.RemoveValue(field);
        delete field;
    }
}

void CPhysicsWorld::DeleteForceFields()
{
    for (auto* item : m_ForceFields)
        delete item;
    m_ForceFields.RemoveAll();
}

void CPhysicsWorld::ApplyForceField(CForceField* field)
{
    if (!field || !field->pCone)
        return;
    for (CPhysicsBody* body : m_Bodies) {
        if (body->IsStatic() || !body->TestForceFieldMask(field->nMask))
            continue;
        D3DXVECTOR3 position(0, 0, 0), direction;
        float intensity = 0.0f;
        body->GetPosition(&position);
        // The direction is read only when the cone answers true. Intensity 0.5, strength 4 and
        // power 3 scale it by 6.
        if (field->pCone->GetIntensity2D(position, &intensity, &direction))
            body->AddForce(direction * (intensity * field->fStrength * field->pCone->GetPower()));
    }
}

void CPhysicsWorld::AddExplosionForce(const D3DXVECTOR3& centre, float strength, float radius)
{
    if (m_Bodies.IsEmpty())
        return;
    // Recounted here because the flag can be stale after RemoveBody.
    UpdateDynamicFlag();
    if (!m_bHasDynamicBodies)
        return;
    for (CPhysicsBody* body : m_Bodies) {
        if (body->IsStatic())
            continue;
        D3DXVECTOR3 p(0, 0, 0);
        body->GetPosition(&p);
        const D3DXVECTOR3 d = p - centre;
        const float l = D3DXVec3Length(&d);
        // A body exactly at the centre has no direction to be pushed in, so its force is zero even
        // though f is 1.
        D3DXVECTOR3 direction(0, 0, 0);
        float f = 1.0f;
        if (l != 0.0f) {
            direction = d / l;
            // The push fades linearly: radius 10 and distance 2.5 give 0.75, so strength 100
            // becomes 75. Beyond the radius the value is negative and the clamp makes it 0.
            f = 1.0f - l / radius;
        }
        f = f < 0.0f ? 0.0f : (f > 1.0f ? 1.0f : f);
        body->AddForceAtPos(direction * (strength * f), D3DXVECTOR3(p.x, p.y, 0));
    }
}

// The value is stored even when ODE is not started, since GetGravitySource hands out its address.
void CPhysicsWorld::SetGravity(float g)
{
    m_fGravity = g;
    if (m_bStarted)
        dWorldSetGravity(m_World, 0, g, 0);
}

// With no callback set the answer is 0, which by the callback's rule lets the pair pass through
// each other.
int32_t CPhysicsWorld::InvokeContactCallback(CPhysicsContact* contact)
{
    return m_pContactCallback ? m_pContactCallback(contact) : 0;
}
