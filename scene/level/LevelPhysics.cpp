// CQORLevel: the physics bodies, joints and forces of the placed elements for a run.
#include "scene/level/Level.h"
#include "scene/level/rules/ElementKinds.h"

void CQORLevel::CreateElementPhysics() {}
void CQORLevel::CreatePartBodies(MO*, bool) {}
void CQORLevel::RemoveSubtreeBodies(MO*) {}
void* CQORLevel::FindWheelJoint(const MO*) const { return nullptr; }

namespace elementrules {

void PhysicsBodies(CQORLevel&, MO*) {}
void PhysicsMagnet(CQORLevel&, MO*) {}
void PhysicsPipe(CQORLevel&, MO*) {}
void PhysicsVoiceOff(CQORLevel&, MO*) {}
void PhysicsHingedArm(CQORLevel&, MO*) {}
void PhysicsScissors(CQORLevel&, MO*) {}
void PhysicsCrossbow(CQORLevel&, MO*) {}
void PhysicsWindField(CQORLevel&, MO*) {}
void PhysicsZeppelin(CQORLevel&, MO*) {}
void PhysicsCandle(CQORLevel&, MO*) {}
void PhysicsCannon(CQORLevel&, MO*) {}
void PhysicsRocket(CQORLevel&, MO*) {}
void PhysicsCatapult(CQORLevel&, MO*) {}
void PhysicsPushButton(CQORLevel&, MO*) {}
void PhysicsTrapDoor(CQORLevel&, MO*) {}
void PhysicsRobot(CQORLevel&, MO*) {}

}  // namespace elementrules
