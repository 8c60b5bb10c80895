// CPhysicsWorld: the game's ODE world, its hash space, the contact and hinge joint groups, the physics
// bodies and the cone-shaped force fields; it steps the simulation and asks the contact callback about
// every touching pair. Also CForceField (one push of a cone), CPhysicsContact (the record the contact
// callback reads) and CPhysicsContactCallback.
// Defined in PhysicsWorld.cpp (lifetime, step, bodies, force fields, explosion), PhysicsContacts.cpp (near
// callback), PhysicsJoints.cpp (hinges) and PhysicsRender.cpp (debug view).
#pragma once

#include <d3dx8math.h>
#include <ode/ode.h>

#include <cstdint>

#include "engine/core/PointerList.h"

class CEffectCone;
class CModel;
class CPhysicsBody;
class CProto;
class MO;
class Nolt3D;

struct CForceField {
    CEffectCone* pCone;  // not owned
    float fStrength;
    uint32_t nMask;
};

// Valid only during the contact callback.
struct CPhysicsContact {
    CPhysicsBody* pBody1;  // always a body attached to an ODE body
    CPhysicsBody* pBody2;  // static or dynamic
    D3DXVECTOR3 vNormal;   // of the first contact point, z 0
    D3DXVECTOR3 vPoint;    // mean x and y of the contact points, z 0
    D3DXVECTOR3 vVelocity2;
    D3DXVECTOR3 vVelocity1;
    float fNormalSpeed;   // body 1's velocity along the normal
    float fPointSpeedSq;  // squared speed of body 1's point at the mean contact point
    dMass mass1;
    dMass mass2;
};

// Nonzero makes the contact joints of the pair; zero lets the pair pass through each other in this step.
typedef int32_t (*CPhysicsContactCallback)(CPhysicsContact* contact);

class CPhysicsWorld {
public:
    // The world's error correction and the solver softness the content is tuned for.
    static constexpr dReal kERP = 0.2;
    static constexpr dReal kCFM = 1e-5;
    static constexpr int kQuickStepIterations = 20;
    static constexpr int kMaxContacts = 4;
    static constexpr float kDefaultGravity = -9.81f;
    // Seed of ODE's random generator at every run start (the solver shuffles its rows with it).
    static constexpr unsigned long kRandomSeed = 0;
    // The hash space numbers its cells with 32-bit integers: places farther out than this are refused,
    // and a body that gets there ends the run's simulation.
    static constexpr dReal kWorldBound = 1e6;

    // Starts ODE on first use (with its messages routed to the log) and makes the world.
    explicit CPhysicsWorld(CProto* log = nullptr);
    // Ropes built in this world must be gone before it (their joints and bodies live in its ODE world).
    ~CPhysicsWorld();
    CPhysicsWorld(const CPhysicsWorld&) = delete;
    CPhysicsWorld& operator=(const CPhysicsWorld&) = delete;

    void Step(double dt);
    // Null, with a log line, for a model whose shapes give no valid mass.
    CPhysicsBody* AddBody(const CModel* model, MO* owner, int32_t staticFlag, const D3DXMATRIX* matrix,
                          int32_t category, uint32_t forceFieldMask);
    // Destroys the body's geoms, world joint and ODE body and unlinks it; the caller deletes the object.
    void RemoveBody(CPhysicsBody* body);
    // The start of a run: deletes every body, every hinge (handles from AddHinge become invalid) and every
    // force-field record, and reseeds ODE's random generator so that the run repeats exactly.
    void Clear();
    void UpdateDynamicFlag();
    void AddForceField(CEffectCone* cone, float strength, uint32_t mask);
    void SetForceFieldStrength(CEffectCone* cone, float strength);
    // Deletes the records of a cone that is about to go (its element leaves the run).
    void RemoveForceFields(const CEffectCone* cone);
    void ApplyForceField(CForceField* field);
    void AddExplosionForce(const D3DXVECTOR3& centre, float strength, float radius);
    void SetGravity(float g);
    float GetGravity() const { return m_fGravity; }
    // The gravity value that cloths follow as it changes.
    const float* GetGravitySource() const { return &m_fGravity; }
    void SetContactCallback(CPhysicsContactCallback callback) { m_pContactCallback = callback; }
    int32_t InvokeContactCallback(CPhysicsContact* contact);
    // Drawing; nothing without a device.
    void RenderDebug(Nolt3D* renderer);

    // A hinge about Z between the joint bodies of A and B (null: the static environment).
    dJointID AddHinge(CPhysicsBody* a, CPhysicsBody* b, const D3DXVECTOR3& anchor, float maxForce, int32_t limited,
                      float lowStop, float highStop);
    void SetHingeMotor(dJointID joint, float maxForce, float velocity);

    static void NearCallback(void* data, dGeomID g1, dGeomID g2);

    dWorldID GetODEWorld() const { return m_World; }
    dSpaceID GetODESpace() const { return m_Space; }
    dJointGroupID GetContactGroup() const { return m_ContactGroup; }
    dJointGroupID GetJointGroup() const { return m_JointGroup; }
    CPointerListT<CPhysicsBody*>* GetBodies() { return &m_Bodies; }
    int32_t HasDynamicBodies() const { return m_bHasDynamicBodies; }
    CProto* GetLog() const { return m_pLog; }

private:
    void Collide(dGeomID g1, dGeomID g2);
    void FillContact(CPhysicsContact* contact, dGeomID g1, dGeomID g2, const dContact* points, int count) const;
    // False, with a log line, when a body has left the world or its pose (and with motion, its speeds and
    // forces) is no longer finite: ODE would fail on it.
    bool BodiesFinite(bool motion) const;
    void Rest();
    void Simulate(float dt);
    void DeleteBodies();
    void CreateODE();
    // After a step that ODE left halfway: the bodies forget their ODE objects, the ODE objects are kept
    // aside, and (unless the world is going) a fresh ODE world takes their place.
    void AbandonODE(bool renew);
    void DeleteForceFields();

    dWorldID m_World;
    dSpaceID m_Space;
    dJointGroupID m_ContactGroup;
    dJointGroupID m_JointGroup;
    CPointerListT<CPhysicsBody*> m_Bodies;
    int32_t m_bHasDynamicBodies;
    CPhysicsContactCallback m_pContactCallback;
    CPointerListT<CForceField*> m_ForceFields;
    float m_fGravity;
    CProto* m_pLog;
    // ODE started for this world; without it the world holds no ODE objects and does nothing.
    int32_t m_bStarted;
    // Set when a body's state was broken before a step: the simulation rests until the next Clear.
    int32_t m_bFault;
    // Set when ODE reported a fatal fault inside a step: its objects must not be used again.
    int32_t m_bBroken;
};
