// CQORLevel: fire, heat, explosions and balloons, and the flames and glows that follow their elements.
#include "scene/level/Level.h"
#include "scene/level/rules/ElementKinds.h"

bool CQORLevel::IsInFrontOfFlame(const CTag*, const CTag*) { return false; }
void CQORLevel::IgniteElement(MO*) {}
void CQORLevel::SpreadFire(MO*, const D3DXVECTOR3&, float) {}
bool CQORLevel::ExplodeElement(MO*) { return false; }
void CQORLevel::BalloonPop(MO*) {}

namespace elementrules {

void FuzeSound(CQORLevel&, MO*) {}
void CandleFire(CQORLevel&, MO*) {}
void BlowtorchFire(CQORLevel&, MO*) {}
void FuseBurning(CQORLevel&, MO*) {}
void SpentExplosive(CQORLevel&, MO*) {}
void GasFlask(CQORLevel&, MO*) {}
void FuzeBurningStep(CQORLevel&, MO*) {}
void FlameFollowsPoint(CQORLevel&, MO*) {}
void RocketExhaustFrame(CQORLevel&, MO*) {}
void LampGlow(CQORLevel&, MO*) {}
void MarkerPulse(CQORLevel&, MO*) {}

}  // namespace elementrules
