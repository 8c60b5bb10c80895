// CQORLevel: the element rules that run after the physics half-steps.
#include "scene/level/Level.h"
#include "scene/level/rules/ElementKinds.h"

void CQORLevel::UpdateElementsAfterPhysics() {}
void CQORLevel::CheckGoalZones(MO*, MO*) {}
bool CQORLevel::CutFuzes(const D3DXVECTOR3&, const D3DXVECTOR3&) { return false; }
bool CQORLevel::CutConnectors(const D3DXVECTOR3&, const D3DXVECTOR3&) { return false; }

namespace elementrules {

void LooseBodyAfterPhysics(CQORLevel&, MO*) {}
void CatapultArmSync(CQORLevel&, MO*) {}
void TrapDoor(CQORLevel&, MO*) {}
void RobotSync(CQORLevel&, MO*) {}
void ValveState(CQORLevel&, MO*) {}
void WhistleSound(CQORLevel&, MO*) {}
void ChildZeroSync(CQORLevel&, MO*) {}
void SpeedCandle(CQORLevel&, MO*) {}
void CannonBallFlight(CQORLevel&, MO*) {}
void RocketFlight(CQORLevel&, MO*) {}
void ZeppelinSync(CQORLevel&, MO*) {}
void ScissorsClose(CQORLevel&, MO*) {}
void CrossbowTrigger(CQORLevel&, MO*) {}

}  // namespace elementrules
