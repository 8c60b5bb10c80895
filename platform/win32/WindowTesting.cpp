// The test control surface's view of the system window behind a window handle, and of the system cursor.
#include "testing/Win32Testing.h"
#include "win32/SdlWindow.h"

namespace platform {
namespace testing {

bool HasSystemWindow(HWND window) { return win32::GetSdlWindow(window) != nullptr; }

bool SystemWindowSize(HWND window, int* width, int* height)
{
    SDL_Window* sdl = win32::GetSdlWindow(window);
    if (!sdl)
        return false;
    SDL_GetWindowSize(sdl, width, height);
    return true;
}

std::string SystemWindowTitle(HWND window)
{
    SDL_Window* sdl = win32::GetSdlWindow(window);
    return sdl ? SDL_GetWindowTitle(sdl) : "";
}

bool SystemCursorShown() { return SDL_ShowCursor(SDL_QUERY) == SDL_ENABLE; }

}  // namespace testing
}  // namespace platform
