// Our own Direct3D 8 interface over OpenGL 2.1.
#pragma once

#include "win32/types.h"
#include "d3d8/mathtypes.h"
