// D3DX8 texture creation from image files (BMP, TGA, PNG, JPG and DDS).
#pragma once

#include <d3d8.h>

#define D3DXERR_INVALIDDATA MAKE_HRESULT(1, 0x876, 2905)

// Loads the image, rounds its size up to powers of two, builds the full mip chain and creates a managed
// texture in the file's format (A8R8G8B8 with alpha, X8R8G8B8 without; DDS keeps its own format).
HRESULT WINAPI D3DXCreateTextureFromFileA(IDirect3DDevice8* device, LPCSTR srcFile, IDirect3DTexture8** texture);
