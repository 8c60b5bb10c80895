// D3DX8 maths: vectors, matrices, quaternions, planes, colours and the matrix stack.
#pragma once

#include "d3d8/mathtypes.h"
