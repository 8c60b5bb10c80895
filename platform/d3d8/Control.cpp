/*
 * Readies SDL for an OpenGL 2.1 compatibility context and turns window handles into SDL windows.
 * D3D8PrepareWindowSurface loads video and the GL library, then sets the attributes; SDL applies
 * those to windows created later, so it must run before the window is made. WindowFromHandle tries
 * the registered test windows first and then the win32 layer.
 */
#include "d3d8/Control.h"

#include <SDL.h>

#include "d3d8/window.h"
#include "win32/SdlWindow.h"

#include <mutex>
#include <set>
#include <string>

namespace d3d8 {

namespace {

std::set<SDL_Window*>& TestWindows()
{
    static std::set<SDL_Window*> windows;
    return windows;
}

}  // namespace

AdapterControl& Control()
{
    static AdapterControl control;
    return control;
}

void SetGLWindowAttributes()
{
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_PROFILE_MASK, SDL_GL_CONTEXT_PROFILE_COMPATIBILITY);
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_MAJOR_VERSION, 2);
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_MINOR_VERSION, 1);
    SDL_GL_SetAttribute(SDL_GL_DOUBLEBUFFER, 1);
    SDL_GL_SetAttribute(SDL_GL_RED_SIZE, 8);
    SDL_GL_SetAttribute(SDL_GL_GREEN_SIZE, 8);
    SDL_GL_SetAttribute(SDL_GL_BLUE_SIZE, 8);
    SDL_GL_SetAttribute(SDL_GL_ALPHA_SIZE, 8);
    SDL_GL_SetAttribute(SDL_GL_DEPTH_SIZE, 24);
    SDL_GL_SetAttribute(SDL_GL_STENCIL_SIZE, 8);
}

SDL_Window* WindowFromHandle(HWND window)
{
    SDL_Window* candidate = static_cast<SDL_Window*>(window);
    // The cast pointer is only compared here, so a handle of another kind does no harm.
    if (TestWindows().count(candidate))
        return candidate;
    return win32::GetSdlWindow(window);
}

void RegisterTestWindow(SDL_Window* window) { TestWindows().insert(window); }

void UnregisterTestWindow(SDL_Window* window) { TestWindows().erase(window); }

void LogOnce(const char* message)
{
    static std::mutex lock;
    static std::set<std::string> said;
    std::lock_guard<std::mutex> guard(lock);
    // insert().second is true only for a text not seen before.
    if (said.insert(message).second)
        SDL_Log("%s", message);
}

}  // namespace d3d8

bool D3D8PrepareWindowSurface()
{
    // Video and the GL library stay loaded for the rest of the process: the attributes are not reset, and
    // Mesa's driver keeps the allocations it holds reachable.
    static const bool started = SDL_InitSubSystem(SDL_INIT_VIDEO) == 0 && SDL_GL_LoadLibrary(nullptr) == 0;
    // A failed start is remembered and not retried; the attributes are set again on every
    // successful call.
    if (started)
        d3d8::SetGLWindowAttributes();
    return started;
}
