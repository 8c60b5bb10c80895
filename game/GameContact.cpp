// CQORGame: the physics world's contact callback.
#include "game/Game.h"

// Every touching pair collides; the contact rules of the elements answer here once they exist.
int32_t CQORGame::OnContact(CPhysicsContact*) { return 1; }
