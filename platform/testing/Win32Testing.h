// Test controls of the Win32 layer: the performance counter, the keyboard layout and injected window
// events. Injected events travel through SDL's event queue like real ones.
#pragma once

#include <windows.h>

#include <string>

namespace platform {
namespace testing {

// The counter reports this frequency and stands at the value last set until it is set again.
void SetCounterFrequency(LONGLONG ticksPerSecond);
void SetCounterValue(LONGLONG ticks);
// Back to the real steady clock.
void UseRealCounter();

// The two keyboard layouts of the layer and the choice of the current one.
HKL LayoutUS();
HKL LayoutGerman();
void SetKeyboardLayout(HKL layout);
// The user switches the desktop's keyboard layout: from now on the desktop reports this layout in place of
// SDL's key map, and SDL's key-map change event is queued.
void InjectKeymapChange(HKL desktopLayout);

// The window manager's actions on a window: the close button, activation and deactivation, a move.
void InjectWindowClose(HWND window);
void InjectWindowFocus(HWND window, bool active);
void InjectWindowMove(HWND window, int x, int y);

// What the system shows of a window: whether a live system window stands behind the handle, its client
// size in pixels (false for no live window) and its title as UTF-8 (empty for no live window).
bool HasSystemWindow(HWND window);
bool SystemWindowSize(HWND window, int* width, int* height);
std::string SystemWindowTitle(HWND window);
// Whether the system shows its mouse cursor.
bool SystemCursorShown();

}  // namespace testing
}  // namespace platform
