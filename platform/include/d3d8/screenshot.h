// An addition of our Direct3D layer, not part of the Direct3D interface: the pixels of a device's back
// buffer, read before Present, and written as a PNG picture, so that the program can show what it drew.
#pragma once

#include <d3d8.h>

#include <cstdint>
#include <vector>

// The back buffer as 0xAARRGGBB pixels, top row first; empty (and 0 x 0) without a device.
std::vector<uint32_t> D3D8ReadBackBuffer(IDirect3DDevice8* device, int* width, int* height);
// Writes the back buffer as an RGB PNG file; false when there is no device or the file cannot be written.
bool D3D8SaveBackBuffer(IDirect3DDevice8* device, const char* path);
