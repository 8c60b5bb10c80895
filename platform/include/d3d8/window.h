// An addition of our Direct3D layer, not part of the Direct3D interface: windows get their OpenGL
// surface when they are created, so the program asks for the surface the device needs (24-bit depth,
// 8-bit stencil, double buffering) before it creates its window. False when SDL's video cannot start.
#pragma once

bool D3D8PrepareWindowSurface();
