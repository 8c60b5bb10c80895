// CPhysicsBody: one rigid ODE body made from the collision spheres and boxes of a scene object's model,
// held to the play plane z = 0; and QuantizeValue, the rounding the body's state quantisation uses.
// Defined in PhysicsBody.cpp (construction, build, plane constraint), PhysicsBodyState.cpp (pose, forces,
// world joint, quantisation) and PhysicsRender.cpp (debug view).
#pragma once

#include <d3dx8math.h>
#include <ode/ode.h>

#include <cstdint>

class CModel;
class CPhysicsWorld;
class MO;
class Nolt3D;

// 0 below 1.1920929e-05 in magnitude, else x x 10000 truncated toward zero, times 0.0001.
float QuantizeValue(float x);

class CPhysicsBody {
public:
    CPhysicsBody();
    // Destroys the geoms, the world joint and the ODE body.
    ~CPhysicsBody();
    CPhysicsBody(const CPhysicsBody&) = delete;
    CPhysicsBody& operator=(const CPhysicsBody&) = delete;

    // Stores the values, creates the ODE body and builds the geoms, mass and pose. A model whose shapes
    // give no valid mass (no shapes, zero, negative or non-finite sizes) leaves the body without geoms
    // and disabled; GetGeomCount then answers 0 and the log says why.
    void Init(const CModel* model, MO* owner, int32_t staticFlag, const D3DXMATRIX* matrix, dWorldID world,
              dSpaceID space, int32_t category);
    void Build();
    // Rebuilds the geoms as static or dynamic, from the matrix or (null) the stored one; body and joints stay.
    void Rebuild(int32_t staticFlag, const D3DXMATRIX* matrix);
    void SetDensity(float density);
    void DestroyGeoms();
    // Destroys the world joint and then the ODE body.
    void DestroyBody();
    // Forgets the geoms, the world joint and the ODE body without a call to ODE (whose state they belong
    // to is broken); the body is then inert.
    void Abandon();

    // After a step: back into z = 0, turned about Z only, braking forces for the next step.
    void ConstrainToPlane(float dt);

    void GetPosition(D3DXVECTOR3* out) const;
    void GetLinearVel(D3DXVECTOR3* out) const;
    // The rotation as a row-vector matrix without translation.
    void GetRotation(D3DXMATRIX* out) const;
    float GetAngleZ() const;
    void SetPosition(const D3DXVECTOR3& position);
    void SetLinearVel(const D3DXVECTOR3& velocity);
    void AddForce(const D3DXVECTOR3& force);
    void AddForceAtPos(const D3DXVECTOR3& force, const D3DXVECTOR3& point);
    void GetMass(dMass* out) const;
    void EnableGeoms(int32_t on);
    // On with an anchor: a hinge about Z to the static environment with stops of +-0.01; on without an
    // anchor: a fixed joint holding the current pose; off: the world joint is destroyed.
    void SetWorldJoint(int32_t on, const D3DXVECTOR3* anchor);
    // The ODE body joints attach to; null (the static environment) for a static body that is not
    // joinable and for a body without geoms. A joinable static body is pinned where it is.
    dBodyID GetJointBody();

    MO* GetOwner() const { return m_pOwner; }
    int32_t IsStatic() const { return m_bStatic; }
    float GetBounce() const { return m_fBounce; }
    float GetFriction() const { return m_fFriction; }
    float GetSurfaceSpeed() const { return m_fSurfaceSpeed; }
    void SetBounce(float bounce) { m_fBounce = bounce; }
    void SetFriction(float friction) { m_fFriction = friction; }
    void SetLinearDamping(float damping) { m_fLinearDamping = damping; }
    void SetAngularDamping(float damping) { m_fAngularDamping = damping; }
    void SetSurfaceSpeed(float speed) { m_fSurfaceSpeed = speed; }
    void SetJoinable(int32_t joinable) { m_bJoinableWhileStatic = joinable; }
    void SetWorld(CPhysicsWorld* world) { m_pWorld = world; }
    void SetForceFieldMask(uint32_t mask) { m_nForceFieldMask = mask; }
    uint32_t TestForceFieldMask(uint32_t mask) const { return m_nForceFieldMask & mask; }

    // Debug view of the collision geometry (drawing; nothing without a device).
    void RenderDebug(Nolt3D* renderer);
    void QuantizeState();

    // Read by the world, the ropes, the tests and the benchmark.
    dBodyID GetBody() const { return m_Body; }
    uint32_t GetGeomCount() const { return m_nGeomCount; }
    dGeomID GetGeom(uint32_t index) const { return index < m_nGeomCount ? m_pGeoms[index] : nullptr; }
    dJointID GetWorldJoint() const { return m_WorldJoint; }
    int32_t GetCategory() const { return m_nCategory; }
    float GetDensity() const { return m_fDensity; }

private:
    struct Layout;
    // The pose, the shapes and the summed mass from the model and the matrix; false when they give no
    // valid body, with the reason.
    bool Lay(Layout* layout, const char** why) const;
    void MakeGeoms(const Layout& layout);
    // Keeps a joinable static body in place whatever its joints do.
    void Pin();

    const CModel* m_pModel;
    MO* m_pOwner;
    int32_t m_bStatic;
    D3DXMATRIX m_Matrix;
    dWorldID m_World;
    dSpaceID m_Space;
    float m_fDensity;
    dBodyID m_Body;
    // The sphere and box geoms, spheres first, each placed at its offset from the body (dynamic) or at
    // its world pose (static).
    dGeomID* m_pGeoms;
    uint32_t m_nGeomCount;
    float m_fBounce;
    float m_fFriction;
    float m_fLinearDamping;
    float m_fAngularDamping;
    float m_fSurfaceSpeed;
    int32_t m_nCategory;
    CPhysicsWorld* m_pWorld;
    uint32_t m_nForceFieldMask;
    dJointID m_WorldJoint;
    int32_t m_bJoinableWhileStatic;
    // The last orientation about Z the plane constraint could compute (w, z of the quaternion).
    dReal m_LastW;
    dReal m_LastZ;
};
