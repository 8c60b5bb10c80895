// The test control surface's view of the system window behind a window handle.
#include "testing/Win32Testing.h"
#include "win32/SdlWindow.h"

namespace platform {
namespace testing {

bool HasSystemWindow(HWND window) { return GetSdlWindow(window) != nullptr; }

bool SystemWindowSize(HWND window, int* width, int* height)
{
    SDL_Window* sdl = GetSdlWindow(window);
    if (!sdl)
        return false;
    SDL_GetWindowSize(sdl, width, height);
    return true;
}

std::string SystemWindowTitle(HWND window)
{
    SDL_Window* sdl = GetSdlWindow(window);
    return sdl ? SDL_GetWindowTitle(sdl) : "";
}

}  // namespace testing
}  // namespace platform
