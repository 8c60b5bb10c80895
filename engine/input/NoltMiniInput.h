// Classes: NoltMiniInput, CInputEvent.
// Keyboard and mouse through DirectInput 8, loaded at run time. Each poll turns the buffered device
// entries into a queue of input events (key auto-repeat, characters and double clicks are made here from
// the clock time handed in) and takes a snapshot of the key and button states and the cursor position.
#pragma once

#include <dinput.h>
#include <windows.h>

#include <cstdint>

#include "engine/core/PointerList.h"

class CProto;

// One input event. Key codes are DirectInput key codes; characters are Windows-1252 in the low byte.
struct CInputEvent {
    enum Type : uint32_t {
        kKeyDown = 0,
        kKeyUp = 1,
        kCharacter = 2,
        kButtonDown = 3,
        kButtonUp = 4,
        kDoubleClick = 5,
        kMotionX = 6,
        kMotionY = 7,
        kWheel = 8,
    };
    uint32_t type;
    int32_t code;
};

typedef CPointerListT<CInputEvent> CInputEventQueue;

class NoltMiniInput {
public:
    NoltMiniInput();
    ~NoltMiniInput();
    NoltMiniInput(const NoltMiniInput&) = delete;
    NoltMiniInput& operator=(const NoltMiniInput&) = delete;

    // Loads DirectInput and opens the keyboard and the mouse for the window; 1 on success, 0 on failure
    // (logged). The exclusive flag changes nothing here.
    int Init(HINSTANCE instance, HWND window, CProto* log, int exclusive);
    // Logs the message with the code when one is given, then releases the devices, DirectInput and the
    // module and forgets the log; returns 0.
    int Release(const char* message, HRESULT result);
    void Shutdown() { Release(nullptr, 0); }

    // One poll with the current clock time in seconds.
    void Update(double time);

    const CInputEventQueue& GetEvents() const { return m_Events; }
    signed char GetKeyState(int key) const { return static_cast<signed char>(m_KeyStates[key & 0xFF]); }
    BYTE GetMouseButton(int button) const { return button >= 0 && button < 4 ? m_MouseState.buttons[button] : 0; }
    POINT* GetMousePos(POINT* point) const;

    // The character the key makes in the current keyboard layout with the system's shift state; the
    // count ToAsciiEx reports (non-zero: a character).
    static int TranslateKey(int key, WORD* character);

    // Whether the devices are acquired (shared by every instance).
    static bool IsAcquired() { return s_bAcquired; }

    static constexpr int kBufferSize = 8;

private:
    struct MouseState {
        int32_t x;
        int32_t y;
        int32_t wheel;
        BYTE buttons[4];
    };

    HRESULT OpenDevice(const GUID& guid, const DIDATAFORMAT& format, IDirectInputDevice8A** device,
                       const char* const texts[5]);
    void Push(uint32_t type, int32_t code);
    void PushKeyDown(int key);
    // false when the device reports that it is not acquired (nothing is read or logged then).
    bool PollKeyboard(double time);
    void AutoRepeat(double time);
    bool PollMouse(double time);
    static bool NotAcquired(HRESULT hr);
    bool Acquire();
    void Unacquire();

    CProto* m_pLog;
    HWND m_hWnd;
    HMODULE m_hModule;
    IDirectInput8A* m_pDI;
    IDirectInputDevice8A* m_pKeyboard;
    IDirectInputDevice8A* m_pMouse;
    BYTE m_KeyStates[256];
    MouseState m_MouseState;
    CInputEventQueue m_Events;
    double m_LastButtonDown[4];
    double m_dDoubleClickTime;
    int32_t m_nRepeatKey;
    double m_dLastKeyTime;
    int32_t m_nRepeatCount;
    double m_dRepeatInterval;
    double m_dRepeatDelay;

    static bool s_bAcquired;
};
