// CQORLevel: the per-step element update, the per-frame effects update and the propagation marks.
#include "scene/level/Level.h"
#include "scene/level/rules/ElementKinds.h"

void CQORLevel::UpdateElements() {}
void CQORLevel::UpdateElementEffects() {}
void CQORLevel::SetMarks(BYTE, int32_t) {}

namespace elementrules {

void CatchBalls(CQORLevel&, MO*) {}
void TiltCandle(CQORLevel&, MO*) {}
void CatapultThrow(CQORLevel&, MO*) {}
void PushButtonSpring(CQORLevel&, MO*) {}
void CrossbowLaunch(CQORLevel&, MO*) {}
void PushButtonPress(CQORLevel&, MO*) {}
void SpringBounce(CQORLevel&, MO*) {}
void BalloonLift(CQORLevel&, MO*) {}
void ZeppelinLift(CQORLevel&, MO*) {}

}  // namespace elementrules
