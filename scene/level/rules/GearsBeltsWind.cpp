// CQORLevel: rotation through gears and drive belts, and the wind makers, bellows, blowers and flags.
#include "scene/level/Level.h"
#include "scene/level/rules/ElementKinds.h"

void CQORLevel::PropagateGearSpeed(MO*, CTag*) {}
void CQORLevel::PropagateBelt(CTag*) {}

namespace elementrules {

void BellowsPuff(CQORLevel&, MO*) {}
void WindMaker(CQORLevel&, MO*) {}
void BlowerPower(CQORLevel&, MO*) {}
void FlagWind(CQORLevel&, MO*) {}
void BlowerFan(CQORLevel&, MO*) {}
void WindmillSpinDown(CQORLevel&, MO*) {}

}  // namespace elementrules
