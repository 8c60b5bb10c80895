// CQORLevel: the physics bodies, joints and forces of the placed elements for a run.
#include "scene/level/Level.h"

// No element kind has bodies of its own yet: a run moves nothing but the ropes the game builds.
void CQORLevel::CreateElementPhysics() {}
