// The SDL window behind a window handle, for the drawing layer that makes its OpenGL context on it.
// Windows are created with SDL_WINDOW_OPENGL where the video driver offers OpenGL.
#pragma once

#include <SDL.h>
#include <windows.h>

namespace win32 {

// Null for a handle that is no live window.
SDL_Window* GetSdlWindow(HWND window);

}  // namespace win32
