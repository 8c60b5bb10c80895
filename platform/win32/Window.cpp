// Window classes, windows over SDL windows, the thread's message queue and the cursor.
#include <cctype>
#include <deque>
#include <map>
#include <string>

#include "win32/Events.h"
#include "win32/SdlWindow.h"
#include "win32/cp1252.h"

namespace {

// Keeps each window as a heap record whose address doubles as its HWND; functions given a handle
// look it up in one shared map, so an unknown handle is refused without being dereferenced. Posted
// messages wait in a queue, with the quit request and the merged mouse move held beside it as
// flags. PeekMessageA pumps SDL events and then picks from these three, and DispatchMessageA and
// SendMessageA call the window procedure directly. The shared state has no lock, so its callers
// must stay on one thread.
struct Window {
    SDL_Window* sdl = nullptr;
    WNDPROC proc = nullptr;
    std::string className;
    // Stored without WS_VISIBLE: the visible field holds that bit, and the style queries merge it
    // back in.
    DWORD style = 0;
    DWORD exStyle = 0;
    LONG_PTR userData = 0;
    // Serves as both window and client area, in screen coordinates; there is no separate frame
    // size.
    RECT rect = {0, 0, 0, 0};
    bool visible = false;
};

struct State {
    std::map<std::string, WNDCLASSA> classes;  // by lower-case name
    std::map<HWND, Window*> windows;
    std::deque<MSG> queue;
    MSG mouseMove = {};  // the one merged WM_MOUSEMOVE, when mouseMovePending
    bool mouseMovePending = false;
    bool quitPosted = false;
    int quitCode = 0;
    HWND active = nullptr;
    // The cursor shows while this is 0 or more and a cursor is set.
    int cursorCount = 0;
    HCURSOR cursor = LoadCursorA(nullptr, IDC_ARROW);
};

// The first call builds the state, and that runs LoadCursorA. LoadCursorA must therefore not use
// S() itself, because re-entering the initialization of a local static is undefined.
State& S()
{
    static State state;
    return state;
}

Window* Find(HWND handle)
{
    auto it = S().windows.find(handle);
    return it == S().windows.end() ? nullptr : it->second;
}

std::string Lower(const char* text)
{
    std::string out = text ? text : "";
    // The cast to unsigned char is needed because std::tolower is undefined for negative values
    // other than EOF, and a cp1252 letter such as 0xE9 is negative where char is signed.
    for (char& c : out)
        c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return out;
}

void ApplyStyle(Window& window)
{
    // Of all the style bits only WS_CAPTION has an effect on the SDL window.
    if (window.sdl)
        SDL_SetWindowBordered(window.sdl, (window.style & WS_CAPTION) ? SDL_TRUE : SDL_FALSE);
}

void ApplyCursorVisibility()
{
    // Before SDL video is up there is nothing to show or hide; the callers have already recorded
    // the new count or cursor in the state.
    if (SDL_WasInit(SDL_INIT_VIDEO))
        SDL_ShowCursor(S().cursorCount >= 0 && S().cursor ? SDL_ENABLE : SDL_DISABLE);
}

}  // namespace

namespace win32 {

SDL_Window* GetSdlWindow(HWND handle)
{
    Window* window = Find(handle);
    return window ? window->sdl : nullptr;
}

HWND WindowFromSdlId(Uint32 id)
{
    for (auto& entry : S().windows) {
        if (entry.second->sdl && SDL_GetWindowID(entry.second->sdl) == id)
            return entry.first;
    }
    return nullptr;
}

Uint32 SdlIdOfWindow(HWND handle)
{
    // SDL gives no window the id 0, so 0 can stand for an unknown handle.
    Window* window = Find(handle);
    return window && window->sdl ? SDL_GetWindowID(window->sdl) : 0;
}

void SetActiveWindowRecord(HWND handle) { S().active = Find(handle) ? handle : nullptr; }

// Shifts the recorded rectangle and keeps its size: {10, 10, 650, 490} moved to (100, 50) becomes
// {100, 50, 740, 530}.
void NoteWindowMoved(HWND handle, int x, int y)
{
    if (Window* window = Find(handle)) {
        const LONG width = window->rect.right - window->rect.left;
        const LONG height = window->rect.bottom - window->rect.top;
        window->rect = {x, y, x + width, y + height};
    }
}

void NoteWindowResized(HWND handle, int width, int height)
{
    if (Window* window = Find(handle)) {
        window->rect.right = window->rect.left + width;
        window->rect.bottom = window->rect.top + height;
    }
}

// A newer position overwrites the pending one, so a burst of movement reaches the program as a
// single message with the last position.
void PostMouseMove(HWND handle, LPARAM position)
{
    if (!Find(handle))
        return;
    S().mouseMove = MSG{handle, WM_MOUSEMOVE, 0, position, SDL_GetTicks(), {0, 0}};
    S().mouseMovePending = true;
}

void ForEachWindow(void (*visit)(HWND window))
{
    // Walks a copy because visit may destroy a window, which erases its map entry and would
    // invalidate the iterator. A window destroyed by an earlier visit is still passed on, and
    // lookups of its handle then fail.
    std::map<HWND, Window*> copy = S().windows;
    for (auto& entry : copy)
        visit(entry.first);
}

}  // namespace win32

ATOM WINAPI RegisterClassA(const WNDCLASSA* wndClass)
{
    if (!wndClass || !wndClass->lpszClassName || !wndClass->lpfnWndProc)
        return 0;
    const std::string name = Lower(wndClass->lpszClassName);
    // A name that differs only in case counts as a duplicate; the first registration stays in
    // force.
    if (S().classes.count(name))
        return 0;
    S().classes[name] = *wndClass;
    return static_cast<ATOM>(S().classes.size());
}

BOOL WINAPI UnregisterClassA(LPCSTR className, HINSTANCE) { return S().classes.erase(Lower(className)) ? TRUE : FALSE; }

HWND WINAPI CreateWindowExA(DWORD exStyle, LPCSTR className, LPCSTR windowName, DWORD style, int x, int y, int width,
                            int height, HWND, HMENU, HINSTANCE, LPVOID)
{
    auto cls = S().classes.find(Lower(className));
    if (cls == S().classes.end() || width <= 0 || height <= 0 || !win32::EnsureSdlVideo())
        return nullptr;
    const std::string title = win32::Utf8FromCp1252(windowName);
    // The SDL window starts hidden even when WS_VISIBLE is asked for, so that ShowWindow below can
    // do the showing and activation after WM_CREATE.
    const Uint32 flags = SDL_WINDOW_HIDDEN | ((style & WS_CAPTION) ? 0 : SDL_WINDOW_BORDERLESS);
    SDL_Window* sdl = SDL_CreateWindow(title.c_str(), x, y, width, height, flags | SDL_WINDOW_OPENGL);
    // Where no OpenGL window can be made, a plain one with the same title, place and size is tried
    // before giving up.
    if (!sdl)
        sdl = SDL_CreateWindow(title.c_str(), x, y, width, height, flags);
    if (!sdl)
        return nullptr;
    Window* window = new Window;
    window->sdl = sdl;
    // The window keeps its own copy of the procedure, so unregistering the class later does not
    // affect it.
    window->proc = cls->second.lpfnWndProc;
    window->className = cls->first;
    window->style = style & ~WS_VISIBLE;
    window->exStyle = exStyle;
    window->rect = {x, y, x + width, y + height};
    HWND handle = reinterpret_cast<HWND>(window);
    S().windows[handle] = window;
    // The record must be in the map by now: the procedure may already call functions with this
    // handle while it handles WM_CREATE.
    window->proc(handle, WM_CREATE, 0, 0);
    if (style & WS_VISIBLE)
        ShowWindow(handle, SW_SHOW);
    return handle;
}

BOOL WINAPI DestroyWindow(HWND handle)
{
    Window* window = Find(handle);
    if (!window)
        return FALSE;
    // Both messages go out while the handle is still in the map, so the procedure can read its
    // user data and rectangle one last time.
    window->proc(handle, WM_DESTROY, 0, 0);
    window->proc(handle, WM_NCDESTROY, 0, 0);
    S().windows.erase(handle);
    if (S().active == handle)
        S().active = nullptr;
    // Queued messages for the window are dropped along with it. The handle is a heap address that
    // a later window may get again, and that window would otherwise receive them.
    for (auto it = S().queue.begin(); it != S().queue.end();) {
        it = it->hwnd == handle ? S().queue.erase(it) : it + 1;
    }
    if (S().mouseMove.hwnd == handle)
        S().mouseMovePending = false;
    SDL_DestroyWindow(window->sdl);
    delete window;
    return TRUE;
}

BOOL WINAPI IsWindow(HWND handle) { return Find(handle) ? TRUE : FALSE; }

// Every command except SW_HIDE counts as showing. The result is the visibility before the call,
// not success.
BOOL WINAPI ShowWindow(HWND handle, int command)
{
    Window* window = Find(handle);
    if (!window)
        return FALSE;
    const BOOL wasVisible = window->visible ? TRUE : FALSE;
    window->visible = command != SW_HIDE;
    if (window->visible) {
        SDL_ShowWindow(window->sdl);
        // WM_ACTIVATE is posted only when the active window changes, so showing the active window
        // again adds no message. It waits in the queue, while the active record changes at once.
        if (S().active != handle)
            PostMessageA(handle, WM_ACTIVATE, WA_ACTIVE, 0);
        S().active = handle;  // a shown top-level window becomes the active window
    } else {
        SDL_HideWindow(window->sdl);
        if (S().active == handle)
            S().active = nullptr;
    }
    return wasVisible;
}

BOOL WINAPI UpdateWindow(HWND handle) { return Find(handle) ? TRUE : FALSE; }

BOOL WINAPI SetWindowPos(HWND handle, HWND, int x, int y, int cx, int cy, UINT flags)
{
    Window* window = Find(handle);
    if (!window)
        return FALSE;
    // A size that is not positive is ignored without failing the call, and the move below still
    // takes place.
    if (!(flags & SWP_NOSIZE) && cx > 0 && cy > 0) {
        SDL_SetWindowSize(window->sdl, cx, cy);
        // Recorded here as well as sent to SDL, so that GetClientRect is right immediately after
        // this call.
        win32::NoteWindowResized(handle, cx, cy);
    }
    if (!(flags & SWP_NOMOVE)) {
        SDL_SetWindowPosition(window->sdl, x, y);
        win32::NoteWindowMoved(handle, x, y);
    }
    if (flags & SWP_SHOWWINDOW)
        ShowWindow(handle, SW_SHOW);
    return TRUE;
}

// The rectangle stays as it is because windows here have no frame of their own: a wanted client
// area of 640 by 480 is also the size to pass to CreateWindowExA.
BOOL WINAPI AdjustWindowRect(LPRECT rect, DWORD, BOOL) { return rect ? TRUE : FALSE; }

BOOL WINAPI GetClientRect(HWND handle, LPRECT rect)
{
    Window* window = Find(handle);
    if (!window || !rect)
        return FALSE;
    *rect = {0, 0, window->rect.right - window->rect.left, window->rect.bottom - window->rect.top};
    return TRUE;
}

BOOL WINAPI GetWindowRect(HWND handle, LPRECT rect)
{
    Window* window = Find(handle);
    if (!window || !rect)
        return FALSE;
    *rect = window->rect;
    return TRUE;
}

BOOL WINAPI SetWindowTextA(HWND handle, LPCSTR text)
{
    Window* window = Find(handle);
    if (!window)
        return FALSE;
    SDL_SetWindowTitle(window->sdl, win32::Utf8FromCp1252(text).c_str());
    return TRUE;
}

// Returns the previous value; 0 can mean a previous 0, an unknown handle or an index that is not
// kept.
LONG_PTR WINAPI SetWindowLongPtrA(HWND handle, int index, LONG_PTR value)
{
    Window* window = Find(handle);
    if (!window)
        return 0;
    LONG_PTR old = 0;
    switch (index) {
        case GWLP_USERDATA:
            old = window->userData;
            window->userData = value;
            break;
        case GWL_STYLE:
            old = static_cast<LONG_PTR>(window->style | (window->visible ? WS_VISIBLE : 0));
            window->style = static_cast<DWORD>(value) & ~WS_VISIBLE;
            ApplyStyle(*window);
            // The bit can only show the window. A visible window given a style without WS_VISIBLE
            // stays visible, and GWL_STYLE goes on reporting the bit.
            if (static_cast<DWORD>(value) & WS_VISIBLE)
                ShowWindow(handle, SW_SHOW);
            break;
        case GWL_EXSTYLE:
            old = window->exStyle;
            window->exStyle = static_cast<DWORD>(value);
            break;
        default:
            break;
    }
    return old;
}

LONG_PTR WINAPI GetWindowLongPtrA(HWND handle, int index)
{
    Window* window = Find(handle);
    if (!window)
        return 0;
    switch (index) {
        case GWLP_USERDATA:
            return window->userData;
        case GWL_STYLE:
            return static_cast<LONG_PTR>(window->style | (window->visible ? WS_VISIBLE : 0));
        case GWL_EXSTYLE:
            return window->exStyle;
        default:
            return 0;
    }
}

LONG WINAPI SetWindowLongA(HWND handle, int index, LONG value)
{
    // Going through DWORD prevents sign extension where LONG_PTR has 64 bits: the style 0x80000000
    // is a negative LONG and would otherwise widen to 0xFFFFFFFF80000000.
    return static_cast<LONG>(SetWindowLongPtrA(handle, index, static_cast<LONG_PTR>(static_cast<DWORD>(value))));
}

LONG WINAPI GetWindowLongA(HWND handle, int index) { return static_cast<LONG>(GetWindowLongPtrA(handle, index)); }

HWND WINAPI GetActiveWindow()
{
    win32::PumpEvents();
    return S().active;
}

namespace {

// Two zeros mean no filter; otherwise both ends of the range are included.
bool InRange(UINT message, UINT filterMin, UINT filterMax)
{
    return (filterMin == 0 && filterMax == 0) || (message >= filterMin && message <= filterMax);
}

}  // namespace

// Posted messages first, then the quit message, then the merged mouse move: a moving mouse never holds
// back the quit.
BOOL WINAPI PeekMessageA(LPMSG msg, HWND handle, UINT filterMin, UINT filterMax, UINT removeMsg)
{
    if (!msg)
        return FALSE;
    win32::PumpEvents();
    const bool remove = (removeMsg & PM_REMOVE) != 0;
    for (auto it = S().queue.begin(); it != S().queue.end(); ++it) {
        if ((!handle || it->hwnd == handle) && InRange(it->message, filterMin, filterMax)) {
            *msg = *it;
            // Erasing invalidates the iterator, which is harmless only because the function
            // returns right after.
            if (remove)
                S().queue.erase(it);
            return TRUE;
        }
    }
    // The quit message belongs to no window, so a window filter does not hold it back, but a
    // message range without WM_QUIT does. It stays pending until a call with PM_REMOVE takes it.
    if (S().quitPosted && InRange(WM_QUIT, filterMin, filterMax)) {
        *msg = MSG{nullptr, WM_QUIT, static_cast<WPARAM>(S().quitCode), 0, SDL_GetTicks(), {0, 0}};
        if (remove)
            S().quitPosted = false;
        return TRUE;
    }
    if (S().mouseMovePending && (!handle || S().mouseMove.hwnd == handle) &&
        InRange(WM_MOUSEMOVE, filterMin, filterMax)) {
        *msg = S().mouseMove;
        if (remove)
            S().mouseMovePending = false;
        return TRUE;
    }
    return FALSE;
}

BOOL WINAPI TranslateMessage(const MSG* msg)
{
    if (!msg || msg->message != WM_KEYDOWN)
        return FALSE;
    BYTE state[256];
    WORD character = 0;
    GetKeyboardState(state);
    // Bits 16 to 23 of lParam carry the scan code: 0x001E0001 gives 0x1E.
    const UINT scan = (static_cast<UINT>(msg->lParam) >> 16) & 0xFF;
    // Exactly 1 means one finished character. Keys without a character and dead keys give other
    // results and post nothing, yet the function still returns TRUE for the key press.
    if (ToAsciiEx(static_cast<UINT>(msg->wParam), scan, state, &character, 0, GetKeyboardLayout(0)) == 1) {
        PostMessageA(msg->hwnd, WM_CHAR, character & 0xFF, msg->lParam);
    }
    return TRUE;
}

LRESULT WINAPI DispatchMessageA(const MSG* msg)
{
    if (!msg)
        return 0;
    // A message without a window, such as WM_QUIT, finds no record and yields 0.
    Window* window = Find(msg->hwnd);
    return window ? window->proc(msg->hwnd, msg->message, msg->wParam, msg->lParam) : 0;
}

BOOL WINAPI PostMessageA(HWND handle, UINT message, WPARAM wParam, LPARAM lParam)
{
    // A null handle is accepted and queues a message for the thread itself; only a handle that is
    // set but unknown is refused.
    if (handle && !Find(handle))
        return FALSE;
    S().queue.push_back(MSG{handle, message, wParam, lParam, SDL_WasInit(SDL_INIT_TIMER) ? SDL_GetTicks() : 0, {0, 0}});
    return TRUE;
}

LRESULT WINAPI SendMessageA(HWND handle, UINT message, WPARAM wParam, LPARAM lParam)
{
    Window* window = Find(handle);
    return window ? window->proc(handle, message, wParam, lParam) : 0;
}

// Kept as a flag rather than queued, so repeated calls merge into one quit message with the last
// exit code.
void WINAPI PostQuitMessage(int exitCode)
{
    S().quitPosted = true;
    S().quitCode = exitCode;
}

LRESULT WINAPI DefWindowProcA(HWND handle, UINT message, WPARAM, LPARAM)
{
    // The window is gone when this returns, so a procedure that passes WM_CLOSE on must not use
    // the handle's record afterwards.
    if (message == WM_CLOSE)
        DestroyWindow(handle);
    return 0;
}

// The name pointer itself becomes the handle; nothing is loaded or needs freeing.
HICON WINAPI LoadIconA(HINSTANCE, LPCSTR name) { return reinterpret_cast<HICON>(const_cast<char*>(name)); }

HCURSOR WINAPI LoadCursorA(HINSTANCE, LPCSTR name) { return reinterpret_cast<HCURSOR>(const_cast<char*>(name)); }

// One is added because WHITE_BRUSH is 0 and would otherwise come out as a null handle.
HGDIOBJ WINAPI GetStockObject(int object) { return reinterpret_cast<HGDIOBJ>(static_cast<INT_PTR>(object + 1)); }

// Calls nest: from 0, two hides give -2, the first show gives -1 with the cursor still hidden, and
// the second gives 0 and shows it again.
int WINAPI ShowCursor(BOOL show)
{
    S().cursorCount += show ? 1 : -1;
    ApplyCursorVisibility();
    return S().cursorCount;
}

// A null cursor hides the pointer without touching the show count, so setting a cursor again is
// enough to undo it.
HCURSOR WINAPI SetCursor(HCURSOR cursor)
{
    const HCURSOR previous = S().cursor;
    S().cursor = cursor;
    ApplyCursorVisibility();
    return previous;
}

BOOL WINAPI GetCursorPos(LPPOINT point)
{
    if (!point)
        return FALSE;
    win32::PumpEvents();
    *point = win32::CursorClientPosition();
    ClientToScreen(win32::CursorWindow(), point);
    return TRUE;
}

// Subtracting the window's corner suffices because the client area starts there: with the window
// at (100, 50), screen point (130, 90) becomes (30, 40).
BOOL WINAPI ScreenToClient(HWND handle, LPPOINT point)
{
    Window* window = Find(handle);
    if (!window || !point)
        return FALSE;
    point->x -= window->rect.left;
    point->y -= window->rect.top;
    return TRUE;
}

BOOL WINAPI ClientToScreen(HWND handle, LPPOINT point)
{
    Window* window = Find(handle);
    if (!window || !point)
        return FALSE;
    point->x += window->rect.left;
    point->y += window->rect.top;
    return TRUE;
}
