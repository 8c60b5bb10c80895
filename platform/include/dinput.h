// Our DirectInput 8 interface: the system keyboard and mouse, buffered and as state snapshots, fed from
// SDL2 events. Only what the game calls is declared.
#pragma once

#include <cstddef>

#include "win32/types.h"

#ifndef DIRECTINPUT_VERSION
// The guard lets a source file define its own version before including this header; otherwise it
// gets 8.0, with the major number in the high byte.
#define DIRECTINPUT_VERSION 0x0800
#endif

// Results.
#define DI_OK S_OK
// DI_NOTATTACHED, DI_BUFFEROVERFLOW, DI_PROPNOEFFECT and DI_NOEFFECT are all S_FALSE, a success
// code. FAILED() does not catch them, and only the call that returned the value tells which one is
// meant.
#define DI_NOTATTACHED S_FALSE
#define DI_BUFFEROVERFLOW S_FALSE
#define DI_PROPNOEFFECT S_FALSE
#define DIERR_INVALIDPARAM E_INVALIDARG
#define DIERR_NOINTERFACE E_NOINTERFACE
// The cast matters where long has 64 bits: there the bare literal is a large positive number and
// would never equal a negative 32-bit HRESULT.
#define DIERR_OTHERAPPHASPRIO (static_cast<HRESULT>(0x80070005L))
#define DIERR_NOTACQUIRED (static_cast<HRESULT>(0x8007000CL))
#define DIERR_NOTINITIALIZED (static_cast<HRESULT>(0x80070015L))
#define DIERR_INPUTLOST (static_cast<HRESULT>(0x8007001EL))
#define DIERR_ACQUIRED (static_cast<HRESULT>(0x800700AAL))
#define DIERR_DEVICENOTREG (static_cast<HRESULT>(0x80040154L))
#define DIERR_OLDDIRECTINPUTVERSION (static_cast<HRESULT>(0x8007047EL))
#define DIERR_NOTBUFFERED (static_cast<HRESULT>(0x80040207L))
#define DI_NOEFFECT S_FALSE

// GetDeviceData flags.
#define DIGDD_PEEK 0x00000001

// Cooperative levels.
#define DISCL_EXCLUSIVE 0x00000001
// The cooperative levels are separate bits to be joined with OR, for example DISCL_NONEXCLUSIVE |
// DISCL_FOREGROUND = 0x06.
#define DISCL_NONEXCLUSIVE 0x00000002
#define DISCL_FOREGROUND 0x00000004
#define DISCL_BACKGROUND 0x00000008
#define DISCL_NOWINKEY 0x00000010

// Data format records.
struct DIOBJECTDATAFORMAT {
    const GUID* pguid;
    // Byte offset of the object's value in the state record that GetDeviceState fills.
    DWORD dwOfs;
    DWORD dwType;
    DWORD dwFlags;
};

#define DIDF_ABSAXIS 0x00000001
#define DIDF_RELAXIS 0x00000002

struct DIDATAFORMAT {
    DWORD dwSize;
    DWORD dwObjSize;
    DWORD dwFlags;
    // Size in bytes of the whole state record: 256 for the keyboard's one-byte keys,
    // sizeof(DIMOUSESTATE) for the mouse.
    DWORD dwDataSize;
    DWORD dwNumObjs;
    // Points at an array of dwNumObjs records; the format only refers to it, so the array must
    // outlive the format.
    const DIOBJECTDATAFORMAT* rgodf;
};
typedef const DIDATAFORMAT* LPCDIDATAFORMAT;

// The standard formats: 256 one-byte keys; relative X, Y and Z axes and four buttons.
extern const DIDATAFORMAT c_dfDIKeyboard;
extern const DIDATAFORMAT c_dfDIMouse;

// The axes hold motion, not a position, so a reader adds them up itself. With 4-byte LONGs the
// record takes 3 * 4 + 4 = 16 bytes.
struct DIMOUSESTATE {
    LONG lX;
    LONG lY;
    LONG lZ;
    BYTE rgbButtons[4];
};

// These offsets double as the dwOfs codes of buffered mouse entries, so reordering DIMOUSESTATE
// changes the codes too. With 4-byte LONGs they are 0, 4 and 8 for the axes and 12 to 15 for the
// buttons.
#define DIMOFS_X offsetof(DIMOUSESTATE, lX)
#define DIMOFS_Y offsetof(DIMOUSESTATE, lY)
#define DIMOFS_Z offsetof(DIMOUSESTATE, lZ)
#define DIMOFS_BUTTON0 (offsetof(DIMOUSESTATE, rgbButtons) + 0)
#define DIMOFS_BUTTON1 (offsetof(DIMOUSESTATE, rgbButtons) + 1)
#define DIMOFS_BUTTON2 (offsetof(DIMOUSESTATE, rgbButtons) + 2)
#define DIMOFS_BUTTON3 (offsetof(DIMOUSESTATE, rgbButtons) + 3)

// The wheel reports this much per notch.
#define WHEEL_DELTA 120

// One buffered entry: dwOfs is the key code or the mouse offset, the top bit of dwData means down for
// keys and buttons, for axes dwData is the signed relative motion.
struct DIDEVICEOBJECTDATA {
    // Meaningful only together with the device that was read: 12 is DIMOFS_BUTTON0 from the mouse
    // but DIK_MINUS from the keyboard.
    DWORD dwOfs;
    // Unsigned, so axis motion must be cast to a signed 32-bit type: one wheel notch backwards,
    // -120, arrives as 0xFFFFFF88.
    DWORD dwData;
    DWORD dwTimeStamp;
    DWORD dwSequence;
    UINT_PTR uAppData;
};
typedef DIDEVICEOBJECTDATA* LPDIDEVICEOBJECTDATA;

// Properties.
struct DIPROPHEADER {
    // Size of the whole property record, such as sizeof(DIPROPDWORD), whereas dwHeaderSize covers
    // this header alone.
    DWORD dwSize;
    DWORD dwHeaderSize;
    DWORD dwObj;
    DWORD dwHow;
};
typedef const DIPROPHEADER* LPCDIPROPHEADER;

struct DIPROPDWORD {
    // Must stay the first member: SetProperty takes a pointer to the header, and the value behind
    // it is reached from that same address.
    DIPROPHEADER diph;
    DWORD dwData;
};

#define DIPH_DEVICE 0
// Property identifiers are objects of the layer (a C++ reference cannot stand for a small number).
extern const GUID DIPROP_BUFFERSIZE;

// Device and interface identifiers.
extern const GUID GUID_SysKeyboard;
extern const GUID GUID_SysMouse;
extern const GUID IID_IDirectInput8A;
extern const GUID IID_IDirectInputDevice8A;

// Set the data format, cooperative level and buffer size first, then call Acquire, and only then
// read. After DIERR_INPUTLOST or DIERR_NOTACQUIRED, Acquire has to succeed again before reads do.
// Because only some methods are declared, the virtual table differs from the system's own
// interface, and the two cannot be mixed.
struct IDirectInputDevice8A : public IUnknown {
    virtual HRESULT SetProperty(REFGUID property, LPCDIPROPHEADER header) = 0;
    virtual HRESULT Acquire() = 0;
    virtual HRESULT Unacquire() = 0;
    virtual HRESULT GetDeviceState(DWORD size, LPVOID data) = 0;
    // On entry inOut holds the capacity of data in entries, not bytes; on return it holds the
    // number of entries delivered. objectDataSize is sizeof(DIDEVICEOBJECTDATA).
    virtual HRESULT GetDeviceData(DWORD objectDataSize, LPDIDEVICEOBJECTDATA data, LPDWORD inOut, DWORD flags) = 0;
    virtual HRESULT SetDataFormat(LPCDIDATAFORMAT format) = 0;
    virtual HRESULT SetCooperativeLevel(HWND window, DWORD flags) = 0;
};
typedef IDirectInputDevice8A IDirectInputDevice8;
typedef IDirectInputDevice8A* LPDIRECTINPUTDEVICE8A;
typedef IDirectInputDevice8A* LPDIRECTINPUTDEVICE8;

struct IDirectInput8A : public IUnknown {
    virtual HRESULT CreateDevice(REFGUID device, LPDIRECTINPUTDEVICE8A* out, LPUNKNOWN outer) = 0;
    // Compare the result with DI_OK: DI_NOTATTACHED passes SUCCEEDED().
    virtual HRESULT GetDeviceStatus(REFGUID device) = 0;
};
typedef IDirectInput8A IDirectInput8;
typedef IDirectInput8A* LPDIRECTINPUT8A;
typedef IDirectInput8A* LPDIRECTINPUT8;

HRESULT WINAPI DirectInput8Create(HINSTANCE instance, DWORD version, REFIID riid, LPVOID* out, LPUNKNOWN outer);

// DirectInput key codes (the keyboard's set-1 scan codes; extended keys carry 0x80).
#define DIK_ESCAPE 0x01
// Digits 1 to 9 have the code digit + 1, but 0 comes after 9 as 0x0B, so it needs its own case.
#define DIK_1 0x02
#define DIK_2 0x03
#define DIK_3 0x04
#define DIK_4 0x05
#define DIK_5 0x06
#define DIK_6 0x07
#define DIK_7 0x08
#define DIK_8 0x09
#define DIK_9 0x0A
#define DIK_0 0x0B
#define DIK_MINUS 0x0C
#define DIK_EQUALS 0x0D
#define DIK_BACK 0x0E
#define DIK_TAB 0x0F
// Letters are numbered along the keyboard rows, so codes cannot be computed from the alphabet:
// DIK_A + 1 is DIK_S.
#define DIK_Q 0x10
#define DIK_W 0x11
#define DIK_E 0x12
#define DIK_R 0x13
#define DIK_T 0x14
#define DIK_Y 0x15
#define DIK_U 0x16
#define DIK_I 0x17
#define DIK_O 0x18
#define DIK_P 0x19
#define DIK_LBRACKET 0x1A
#define DIK_RBRACKET 0x1B
#define DIK_RETURN 0x1C
#define DIK_LCONTROL 0x1D
#define DIK_A 0x1E
#define DIK_S 0x1F
#define DIK_D 0x20
#define DIK_F 0x21
#define DIK_G 0x22
#define DIK_H 0x23
#define DIK_J 0x24
#define DIK_K 0x25
#define DIK_L 0x26
#define DIK_SEMICOLON 0x27
#define DIK_APOSTROPHE 0x28
#define DIK_GRAVE 0x29
#define DIK_LSHIFT 0x2A
#define DIK_BACKSLASH 0x2B
#define DIK_Z 0x2C
#define DIK_X 0x2D
#define DIK_C 0x2E
#define DIK_V 0x2F
#define DIK_B 0x30
#define DIK_N 0x31
#define DIK_M 0x32
#define DIK_COMMA 0x33
#define DIK_PERIOD 0x34
#define DIK_SLASH 0x35
#define DIK_RSHIFT 0x36
#define DIK_MULTIPLY 0x37
#define DIK_LMENU 0x38
#define DIK_SPACE 0x39
#define DIK_CAPITAL 0x3A
#define DIK_F1 0x3B
#define DIK_F2 0x3C
#define DIK_F3 0x3D
#define DIK_F4 0x3E
#define DIK_F5 0x3F
#define DIK_F6 0x40
#define DIK_F7 0x41
#define DIK_F8 0x42
#define DIK_F9 0x43
#define DIK_F10 0x44
#define DIK_NUMLOCK 0x45
#define DIK_SCROLL 0x46
#define DIK_NUMPAD7 0x47
#define DIK_NUMPAD8 0x48
#define DIK_NUMPAD9 0x49
#define DIK_SUBTRACT 0x4A
#define DIK_NUMPAD4 0x4B
#define DIK_NUMPAD5 0x4C
#define DIK_NUMPAD6 0x4D
#define DIK_ADD 0x4E
#define DIK_NUMPAD1 0x4F
#define DIK_NUMPAD2 0x50
#define DIK_NUMPAD3 0x51
#define DIK_NUMPAD0 0x52
#define DIK_DECIMAL 0x53
#define DIK_OEM_102 0x56
#define DIK_F11 0x57
#define DIK_F12 0x58
#define DIK_F13 0x64
#define DIK_F14 0x65
#define DIK_F15 0x66
#define DIK_NUMPADEQUALS 0x8D
#define DIK_NEXTTRACK 0x99
// Extended twin of the main key: DIK_RETURN 0x1C | 0x80 = 0x9C. The right control and right menu
// keys relate to the left ones in the same way.
#define DIK_NUMPADENTER 0x9C
#define DIK_RCONTROL 0x9D
#define DIK_MUTE 0xA0
#define DIK_PLAYPAUSE 0xA2
#define DIK_MEDIASTOP 0xA4
#define DIK_VOLUMEDOWN 0xAE
#define DIK_VOLUMEUP 0xB0
#define DIK_NUMPADCOMMA 0xB3
#define DIK_DIVIDE 0xB5
#define DIK_SYSRQ 0xB7
#define DIK_RMENU 0xB8
#define DIK_PAUSE 0xC5
// The navigation keys are the numeric pad codes plus 0x80: DIK_NUMPAD7 0x47 gives DIK_HOME 0xC7,
// and DIK_DECIMAL 0x53 gives DIK_DELETE 0xD3.
#define DIK_HOME 0xC7
#define DIK_UP 0xC8
#define DIK_PRIOR 0xC9
#define DIK_LEFT 0xCB
#define DIK_RIGHT 0xCD
#define DIK_END 0xCF
#define DIK_DOWN 0xD0
#define DIK_NEXT 0xD1
#define DIK_INSERT 0xD2
#define DIK_DELETE 0xD3
#define DIK_LWIN 0xDB
#define DIK_RWIN 0xDC
#define DIK_APPS 0xDD
#define DIK_POWER 0xDE
#define DIK_SLEEP 0xDF
// From here on the names are aliases with the same values, so an alias and its original cannot
// both be case labels in one switch.
#define DIK_BACKSPACE DIK_BACK
#define DIK_NUMPADSTAR DIK_MULTIPLY
#define DIK_LALT DIK_LMENU
#define DIK_CAPSLOCK DIK_CAPITAL
#define DIK_NUMPADMINUS DIK_SUBTRACT
#define DIK_NUMPADPLUS DIK_ADD
#define DIK_NUMPADPERIOD DIK_DECIMAL
#define DIK_NUMPADSLASH DIK_DIVIDE
#define DIK_RALT DIK_RMENU
#define DIK_UPARROW DIK_UP
#define DIK_PGUP DIK_PRIOR
#define DIK_LEFTARROW DIK_LEFT
#define DIK_RIGHTARROW DIK_RIGHT
#define DIK_DOWNARROW DIK_DOWN
#define DIK_PGDN DIK_NEXT
