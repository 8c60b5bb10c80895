// D3DX8 texture creation from image files.
#pragma once

#include <d3d8.h>
