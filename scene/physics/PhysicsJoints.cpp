// CPhysicsWorld: the hinges about Z in the world's hinge group.
#include "scene/physics/PhysicsBody.h"

#include "engine/frame/Proto.h"
#include "scene/physics/PhysicsOde.h"
#include "scene/physics/PhysicsWorld.h"

// Creates hinges in the world's joint group, so Clear and the destructor release them and the
// returned handle is only borrowed. A null body ties that side to the static environment. The
// joint is attached before its anchor and axis are set, because ODE stores both relative to the
// attached bodies. Until SetHingeMotor gives a speed, maxForce acts as a brake.
dJointID CPhysicsWorld::AddHinge(CPhysicsBody* a, CPhysicsBody* b, const D3DXVECTOR3& anchor, float maxForce,
                                 int32_t limited, float lowStop, float highStop)
{
    if (!m_bStarted)
        return nullptr;
    dJointID joint = dJointCreateHinge(m_World, m_JointGroup);
    dBodyID first = a ? a->GetJointBody() : nullptr, second = b ? b->GetJointBody() : nullptr;
    if (first && first == second) {
        // ODE refuses a joint between a body and itself; the hinge then holds nothing.
        physics::PhysicsLog(LogLevel::kError, "physics: a hinge joins a body to itself and is left unattached");
        first = second = nullptr;
    }
    dJointAttach(joint, first, second);
    dJointSetHingeAnchor(joint, anchor.x, anchor.y, anchor.z);
    dJointSetHingeAxis(joint, 0, 0, 1);
    dJointSetHingeParam(joint, dParamFMax, maxForce);
    // Stops are angles in radians from the pose the bodies had when the axis was set.
    if (limited) {
        dJointSetHingeParam(joint, dParamLoStop, lowStop);
        dJointSetHingeParam(joint, dParamHiStop, highStop);
    }
    return joint;
}

void CPhysicsWorld::SetHingeMotor(dJointID joint, float maxForce, float velocity)
{
    if (!joint)
        return;
    dJointSetHingeParam(joint, dParamFMax, maxForce);
    dJointSetHingeParam(joint, dParamVel, velocity);
}
