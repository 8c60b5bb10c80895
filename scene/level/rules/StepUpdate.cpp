// CQORLevel: the per-step element rules and the per-frame effects update.
#include "scene/level/Level.h"

// No element kind has a per-step rule yet.
void CQORLevel::UpdateElements() {}

// No element kind has a per-frame effect yet.
void CQORLevel::UpdateElementEffects() {}
