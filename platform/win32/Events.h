// The layer's one reader of SDL events. Window events become window messages; keys, buttons, motion and
// the wheel update the keyboard and mouse state and reach every DirectInput device that listens.
#pragma once

#include <SDL.h>
#include <windows.h>

namespace win32 {

// Starts SDL's video and event subsystems on first use; false when SDL cannot start.
bool EnsureSdlVideo();

// Reads every pending SDL event; does nothing when called while an event is being handled.
void PumpEvents();

// Receivers of keyboard and mouse transitions (the DirectInput devices).
class InputSink {
public:
    virtual ~InputSink() = default;
    virtual void OnKey(BYTE dik, bool down, DWORD time) = 0;
    virtual void OnMouse(DWORD offset, DWORD data, DWORD time) = 0;
    virtual void OnWindowDeactivated(HWND window) = 0;
};
void AddInputSink(InputSink* sink);
void RemoveInputSink(InputSink* sink);

// Keyboard state by DirectInput key code (0x80 = down), mouse buttons 0..3 (0x80 = down) and the cursor.
const BYTE* KeyStates();
const BYTE* VirtualKeyStates();
BYTE MouseButtonState(int button);
POINT CursorClientPosition();
HWND CursorWindow();

// Scan code tables (ScanCodes.cpp): SDL's physical key to the DirectInput key code and back; 0 when none.
BYTE DikFromScancode(SDL_Scancode scancode);
SDL_Scancode ScancodeFromDik(BYTE dik);
// The virtual key of a DirectInput key code in a layout, extended keys included (Keyboard.cpp).
UINT VirtualKeyFromDik(BYTE dik, HKL layout);
// Whether Right Alt is AltGr (Ctrl + Alt) in the layout.
bool LayoutHasAltGr(HKL layout);
// Takes the desktop's current layout again, after a switch of the key map.
void ReloadKeyboardLayout();

// Window records (Window.cpp) as the event reader needs them.
HWND WindowFromSdlId(Uint32 id);
Uint32 SdlIdOfWindow(HWND window);
void SetActiveWindowRecord(HWND window);
void NoteWindowMoved(HWND window, int x, int y);
void NoteWindowResized(HWND window, int width, int height);
void ForEachWindow(void (*visit)(HWND window));
// Queues WM_MOUSEMOVE for the window; a move still waiting takes the new position instead, so at most one
// move waits. It is taken after the posted messages and the quit message.
void PostMouseMove(HWND window, LPARAM position);

}  // namespace win32
