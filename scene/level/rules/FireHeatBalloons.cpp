// CQORLevel: fire, heat, explosions and balloons.
#include "scene/level/Level.h"

// Nothing catches fire yet.
void CQORLevel::SpreadFire(MO*, const D3DXVECTOR3&, float) {}
