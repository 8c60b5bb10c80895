// CQORLevel: the element rules that run after the physics half-steps.
#include "scene/level/Level.h"

// No element kind has an after-physics rule yet.
void CQORLevel::UpdateElementsAfterPhysics() {}
