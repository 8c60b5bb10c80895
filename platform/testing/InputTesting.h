// Test controls of the keyboard and mouse: injected key, button, motion and wheel events (through SDL's
// event queue, delivered to the window that is active) and devices reported as not attached.
#pragma once

#include <windows.h>

namespace platform {
namespace testing {

// A key by its DirectInput key code.
void InjectKey(BYTE dik, bool down);
// Mouse buttons 0 left, 1 right, 2 middle, 3 the first extra button.
void InjectMouseButton(int button, bool down);
// Relative motion; the cursor moves by the same amount in client pixels.
void InjectMouseMotion(int dx, int dy);
// Moves the cursor to a client position; the relative motion is the difference.
void InjectMouseMoveTo(int x, int y);
// Wheel notches, positive away from the user.
void InjectWheel(int notches);
// Forgets the keyboard, mouse and cursor state (no key or button down, cursor at (0, 0)).
void ResetInputState();

// The system keyboard or mouse (GUID_SysKeyboard, GUID_SysMouse) reported as attached or not.
void SetDeviceAttached(const GUID& device, bool attached);

}  // namespace testing
}  // namespace platform
