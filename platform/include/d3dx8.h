// Our own D3DX8 utility interface: vector, matrix, quaternion and plane maths with the matrix stack
// (d3dx8math.h), and texture creation from image files (d3dx8tex.h).
#pragma once

#include "d3dx8math.h"
#include "d3dx8tex.h"
