// The SDL event reader: window events to messages, keyboard and mouse events to the input state and the
// listening DirectInput devices. Test injections push SDL events, so they take the same road.
#include <algorithm>
#include <cstring>
#include <vector>

#include <dinput.h>

#include "testing/InputTesting.h"
#include "testing/Win32Testing.h"
#include "win32/Events.h"

namespace win32 {
namespace {

struct InputState {
    BYTE keys[256] = {};
    BYTE virtualKeys[256] = {};
    BYTE buttons[4] = {};
    POINT cursor = {0, 0};
    HWND cursorWindow = nullptr;
    std::vector<InputSink*> sinks;
};

InputState& In()
{
    static InputState state;
    return state;
}

void SetVirtualKey(UINT vk, bool down)
{
    if (vk == 0 || vk > 255)
        return;
    BYTE& state = In().virtualKeys[vk];
    if (down && !(state & 0x80))
        state ^= 1;  // the toggle bit flips on every press
    state = static_cast<BYTE>(down ? (state | 0x80) : (state & ~0x80));
}

void UpdateVirtualKeys(BYTE dik, bool down)
{
    SetVirtualKey(VirtualKeyFromDik(dik, GetKeyboardLayout(0)), down);
    const BYTE* keys = In().keys;
    auto both = [&](BYTE a, BYTE b, UINT vk, UINT left, UINT right) {
        if (dik != a && dik != b)
            return;
        SetVirtualKey(left, (keys[a] & 0x80) != 0);
        SetVirtualKey(right, (keys[b] & 0x80) != 0);
        SetVirtualKey(vk, ((keys[a] | keys[b]) & 0x80) != 0);
    };
    both(DIK_LSHIFT, DIK_RSHIFT, VK_SHIFT, VK_LSHIFT, VK_RSHIFT);
    both(DIK_LCONTROL, DIK_RCONTROL, VK_CONTROL, VK_LCONTROL, VK_RCONTROL);
    both(DIK_LMENU, DIK_RMENU, VK_MENU, VK_LMENU, VK_RMENU);
    // On a layout with AltGr, Right Alt holds the left Ctrl down with it, as the system does: Ctrl + Alt is
    // the shift state of the AltGr characters.
    if (dik == DIK_RMENU || dik == DIK_LCONTROL || dik == DIK_RCONTROL) {
        const bool altGr = LayoutHasAltGr(GetKeyboardLayout(0)) && (keys[DIK_RMENU] & 0x80);
        SetVirtualKey(VK_LCONTROL, (keys[DIK_LCONTROL] & 0x80) || altGr);
        SetVirtualKey(VK_CONTROL, ((keys[DIK_LCONTROL] | keys[DIK_RCONTROL]) & 0x80) || altGr);
    }
}

void OnKeyEvent(const SDL_KeyboardEvent& key)
{
    if (key.repeat)
        return;
    const BYTE dik = DikFromScancode(key.keysym.scancode);
    if (!dik)
        return;
    const bool down = key.type == SDL_KEYDOWN;
    In().keys[dik] = down ? 0x80 : 0;
    UpdateVirtualKeys(dik, down);
    for (InputSink* sink : In().sinks)
        sink->OnKey(dik, down, key.timestamp);
    HWND window = WindowFromSdlId(key.windowID);
    if (!window)
        window = GetActiveWindow();
    const LPARAM lParam = static_cast<LPARAM>((static_cast<DWORD>(dik & 0x7F) << 16) | ((dik & 0x80) ? 1u << 24 : 0) |
                                              (down ? 1u : 0xC0000001u));
    PostMessageA(window, down ? WM_KEYDOWN : WM_KEYUP, VirtualKeyFromDik(dik, GetKeyboardLayout(0)), lParam);
}

void Feed(DWORD offset, DWORD data, DWORD time)
{
    for (InputSink* sink : In().sinks)
        sink->OnMouse(offset, data, time);
}

int ButtonIndex(Uint8 sdlButton)
{
    switch (sdlButton) {
        case SDL_BUTTON_LEFT:
            return 0;
        case SDL_BUTTON_RIGHT:
            return 1;
        case SDL_BUTTON_MIDDLE:
            return 2;
        case SDL_BUTTON_X1:
            return 3;
        default:
            return -1;
    }
}

void OnMotion(const SDL_MouseMotionEvent& motion)
{
    In().cursor = {motion.x, motion.y};
    In().cursorWindow = WindowFromSdlId(motion.windowID);
    if (motion.xrel)
        Feed(DIMOFS_X, static_cast<DWORD>(motion.xrel), motion.timestamp);
    if (motion.yrel)
        Feed(DIMOFS_Y, static_cast<DWORD>(motion.yrel), motion.timestamp);
    if (HWND window = In().cursorWindow) {
        // As in the system: the cursor question is sent at once, and moves merge into one queued message.
        SendMessageA(window, WM_SETCURSOR, reinterpret_cast<WPARAM>(window), MAKELONG(HTCLIENT, WM_MOUSEMOVE));
        PostMouseMove(window, MAKELONG(motion.x, motion.y));
    }
}

void OnButton(const SDL_MouseButtonEvent& button)
{
    const int index = ButtonIndex(button.button);
    if (index < 0)
        return;
    const bool down = button.type == SDL_MOUSEBUTTONDOWN;
    In().buttons[index] = down ? 0x80 : 0;
    In().cursor = {button.x, button.y};
    Feed(static_cast<DWORD>(DIMOFS_BUTTON0 + index), down ? 0x80 : 0, button.timestamp);
}

void OnWheel(const SDL_MouseWheelEvent& wheel)
{
    const int notches = wheel.direction == SDL_MOUSEWHEEL_FLIPPED ? -wheel.y : wheel.y;
    if (notches)
        Feed(DIMOFS_Z, static_cast<DWORD>(notches * WHEEL_DELTA), wheel.timestamp);
}

// A device lets go of the window by leaving the sink list: the walk goes over a copy, and a sink that an
// earlier one took out of the list is not called.
void DeactivateSinks(HWND window)
{
    const std::vector<InputSink*> sinks = In().sinks;
    for (InputSink* sink : sinks) {
        const auto& live = In().sinks;
        if (std::find(live.begin(), live.end(), sink) != live.end())
            sink->OnWindowDeactivated(window);
    }
}

void OnWindowEvent(const SDL_WindowEvent& event)
{
    HWND window = WindowFromSdlId(event.windowID);
    if (!window)
        return;
    switch (event.event) {
        case SDL_WINDOWEVENT_CLOSE:
            PostMessageA(window, WM_CLOSE, 0, 0);
            break;
        case SDL_WINDOWEVENT_FOCUS_GAINED:
            SetActiveWindowRecord(window);
            PostMessageA(window, WM_ACTIVATE, WA_ACTIVE, 0);
            break;
        case SDL_WINDOWEVENT_FOCUS_LOST:
            if (GetActiveWindow() == window)
                SetActiveWindowRecord(nullptr);
            DeactivateSinks(window);
            PostMessageA(window, WM_ACTIVATE, WA_INACTIVE, 0);
            break;
        case SDL_WINDOWEVENT_MOVED: {
            RECT rect;
            GetWindowRect(window, &rect);
            if (rect.left == event.data1 && rect.top == event.data2)
                break;  // our own SetWindowPos
            NoteWindowMoved(window, event.data1, event.data2);
            // SDL reports a finished move; the frame hears it as a whole size/move loop.
            PostMessageA(window, WM_ENTERSIZEMOVE, 0, 0);
            PostMessageA(window, WM_MOVE, 0, MAKELONG(event.data1, event.data2));
            PostMessageA(window, WM_EXITSIZEMOVE, 0, 0);
            break;
        }
        case SDL_WINDOWEVENT_SIZE_CHANGED:
            NoteWindowResized(window, event.data1, event.data2);
            PostMessageA(window, WM_SIZE, 0, MAKELONG(event.data1, event.data2));
            break;
        case SDL_WINDOWEVENT_ENTER:
            In().cursorWindow = window;
            break;
        default:
            break;
    }
}

void PostClose(HWND window) { PostMessageA(window, WM_CLOSE, 0, 0); }

void Handle(const SDL_Event& event)
{
    switch (event.type) {
        case SDL_WINDOWEVENT:
            OnWindowEvent(event.window);
            break;
        case SDL_KEYDOWN:
        case SDL_KEYUP:
            OnKeyEvent(event.key);
            break;
        case SDL_MOUSEMOTION:
            OnMotion(event.motion);
            break;
        case SDL_MOUSEBUTTONDOWN:
        case SDL_MOUSEBUTTONUP:
            OnButton(event.button);
            break;
        case SDL_MOUSEWHEEL:
            OnWheel(event.wheel);
            break;
        case SDL_QUIT:
            ForEachWindow(PostClose);
            break;
        case SDL_KEYMAPCHANGED:
            ReloadKeyboardLayout();
            break;
        default:
            break;
    }
}

void Push(SDL_Event& event)
{
    if (!EnsureSdlVideo())
        return;
    event.common.timestamp = SDL_GetTicks();
    SDL_PushEvent(&event);
}

Uint32 TargetWindowId()
{
    HWND active = GetActiveWindow();
    return active ? SdlIdOfWindow(active) : 0;
}

void PushWindowEvent(HWND window, Uint8 kind, int data1 = 0, int data2 = 0)
{
    SDL_Event event = {};
    event.type = SDL_WINDOWEVENT;
    event.window.windowID = SdlIdOfWindow(window);
    event.window.event = kind;
    event.window.data1 = data1;
    event.window.data2 = data2;
    Push(event);
}

}  // namespace

bool EnsureSdlVideo()
{
    if (SDL_WasInit(SDL_INIT_VIDEO))
        return true;
    if (SDL_InitSubSystem(SDL_INIT_VIDEO | SDL_INIT_EVENTS | SDL_INIT_TIMER) != 0)
        return false;
    // The OpenGL library stays loaded for the life of the process (windows are OpenGL windows; loading
    // and unloading it with every window would lose the driver's own allocations). Drivers without
    // OpenGL refuse; their windows are plain.
    SDL_GL_LoadLibrary(nullptr);
    return true;
}

// Handling one event never reads the next: a handler (or a window procedure it calls) that asks for the
// active window or the key state sees the state as of its own event, and events take effect in order.
void PumpEvents()
{
    static bool handling = false;
    if (handling || !SDL_WasInit(SDL_INIT_EVENTS))
        return;
    handling = true;
    SDL_Event event;
    while (SDL_PollEvent(&event))
        Handle(event);
    handling = false;
}

void AddInputSink(InputSink* sink) { In().sinks.push_back(sink); }

void RemoveInputSink(InputSink* sink)
{
    auto& sinks = In().sinks;
    sinks.erase(std::remove(sinks.begin(), sinks.end(), sink), sinks.end());
}

const BYTE* KeyStates() { return In().keys; }
const BYTE* VirtualKeyStates() { return In().virtualKeys; }
BYTE MouseButtonState(int button) { return button >= 0 && button < 4 ? In().buttons[button] : 0; }
POINT CursorClientPosition() { return In().cursor; }
HWND CursorWindow() { return In().cursorWindow ? In().cursorWindow : GetActiveWindow(); }

}  // namespace win32

namespace platform {
namespace testing {

// The control surface drives the backend's own event and key state.
using namespace win32;

void InjectWindowClose(HWND window) { PushWindowEvent(window, SDL_WINDOWEVENT_CLOSE); }

void InjectWindowFocus(HWND window, bool active)
{
    PushWindowEvent(window, active ? SDL_WINDOWEVENT_FOCUS_GAINED : SDL_WINDOWEVENT_FOCUS_LOST);
}

void InjectWindowMove(HWND window, int x, int y) { PushWindowEvent(window, SDL_WINDOWEVENT_MOVED, x, y); }

void InjectKey(BYTE dik, bool down)
{
    SDL_Event event = {};
    event.type = down ? SDL_KEYDOWN : SDL_KEYUP;
    event.key.windowID = TargetWindowId();
    event.key.state = down ? SDL_PRESSED : SDL_RELEASED;
    event.key.keysym.scancode = ScancodeFromDik(dik);
    Push(event);
}

void InjectMouseButton(int button, bool down)
{
    static const Uint8 kSdlButtons[4] = {SDL_BUTTON_LEFT, SDL_BUTTON_RIGHT, SDL_BUTTON_MIDDLE, SDL_BUTTON_X1};
    if (button < 0 || button > 3)
        return;
    SDL_Event event = {};
    event.type = down ? SDL_MOUSEBUTTONDOWN : SDL_MOUSEBUTTONUP;
    event.button.windowID = TargetWindowId();
    event.button.button = kSdlButtons[button];
    event.button.state = down ? SDL_PRESSED : SDL_RELEASED;
    event.button.clicks = 1;
    event.button.x = In().cursor.x;
    event.button.y = In().cursor.y;
    Push(event);
}

void InjectMouseMotion(int dx, int dy)
{
    PumpEvents();  // the cursor position of earlier injections
    SDL_Event event = {};
    event.type = SDL_MOUSEMOTION;
    event.motion.windowID = TargetWindowId();
    event.motion.x = In().cursor.x + dx;
    event.motion.y = In().cursor.y + dy;
    event.motion.xrel = dx;
    event.motion.yrel = dy;
    Push(event);
    PumpEvents();
}

void InjectMouseMoveTo(int x, int y)
{
    PumpEvents();
    InjectMouseMotion(x - In().cursor.x, y - In().cursor.y);
}

void InjectWheel(int notches)
{
    SDL_Event event = {};
    event.type = SDL_MOUSEWHEEL;
    event.wheel.windowID = TargetWindowId();
    event.wheel.y = notches;
    event.wheel.direction = SDL_MOUSEWHEEL_NORMAL;
    Push(event);
}

void ResetInputState()
{
    PumpEvents();
    InputState& state = In();
    std::memset(state.keys, 0, sizeof state.keys);
    std::memset(state.virtualKeys, 0, sizeof state.virtualKeys);
    std::memset(state.buttons, 0, sizeof state.buttons);
    state.cursor = {0, 0};
}

}  // namespace testing
}  // namespace platform
