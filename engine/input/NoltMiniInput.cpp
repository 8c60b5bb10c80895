/*
 * Reads keyboard and mouse through DirectInput and turns each poll into a queue of events plus a
 * snapshot of key, button and cursor state. Init loads the library and opens both devices; Update
 * then runs once per poll, first dropping the previous events and state, so events must be
 * consumed between two calls. Devices are let go while the window is inactive and acquired again
 * when it returns. Auto-repeat, double clicks and characters are not device events but are derived
 * here from the raw presses and the time passed to Update.
 */
#include "engine/input/NoltMiniInput.h"

#include "engine/core/SafeRelease.h"

#include <cstring>

#include "engine/frame/Proto.h"

// Shared by all instances. It records what the last acquire or poll showed, and Update corrects it
// when a poll finds a device lost.
bool NoltMiniInput::s_bAcquired = false;

namespace {

// The index is the step number OpenDevice passes to its fail helper, so the order here and in
// kMouseTexts must follow its steps.
const char* const kKeyboardTexts[5] = {"Get keyboard device status failed", "Create keyboard device failed",
                                       "Set keyboard data format failed", "Set keyboard cooperative level failed",
                                       "Set keyboard buffer size failed"};
const char* const kMouseTexts[5] = {"Get mouse device status failed", "Create mouse device failed",
                                    "Set mouse data format failed", "Set mouse cooperative level failed",
                                    "Set mouse buffer size failed"};

void ReleaseDevice(IDirectInputDevice8A*& device)
{
    if (!device)
        return;
    device->Unacquire();
    SafeRelease(device);
}

}  // namespace

// The double-click and repeat times are in the unit of the time given to Update. A repeat key of
// -1 means that no key is repeating.
NoltMiniInput::NoltMiniInput()
    : m_pLog(nullptr), m_hWnd(nullptr), m_hModule(nullptr), m_pDI(nullptr), m_pKeyboard(nullptr), m_pMouse(nullptr),
      m_MouseState(), m_Events(1), m_LastButtonDown(), m_dDoubleClickTime(0.33), m_nRepeatKey(-1), m_dLastKeyTime(0.0),
      m_nRepeatCount(0), m_dRepeatInterval(0.033), m_dRepeatDelay(0.5)
{
    std::memset(m_KeyStates, 0, sizeof m_KeyStates);
}

NoltMiniInput::~NoltMiniInput()
{
    Shutdown();
    m_Events.RemoveAll();
}

// Returns 0 in every case so that Init can log, clean up and report failure in one return
// statement. A null message releases silently.
int NoltMiniInput::Release(const char* message, HRESULT result)
{
    if (message)
        NoltLog(m_pLog, LogLevel::kFatal, "DirectX 9 input device: %s (%08X).", message, static_cast<unsigned>(result));
    // The log pointer is dropped only after the message above has used it.
    m_pLog = nullptr;
    // Devices go first, then the interface that created them, and the library last, because their
    // code lives in it.
    ReleaseDevice(m_pMouse);
    ReleaseDevice(m_pKeyboard);
    SafeRelease(m_pDI);
    if (m_hModule)
        FreeLibrary(m_hModule);
    m_hModule = nullptr;
    s_bAcquired = false;
    return 0;
}

// The steps of one device; texts[0..4] name the step that failed (everything is released then).
// S_FALSE: the device is not attached.
HRESULT NoltMiniInput::OpenDevice(const GUID& guid, const DIDATAFORMAT& format, IDirectInputDevice8A** device,
                                  const char* const texts[5])
{
    const auto fail = [this, texts](int step, HRESULT hr) {
        // Releases everything opened so far, including a device opened by an earlier call.
        Release(texts[step], hr);
        return E_FAIL;
    };
    HRESULT hr = m_pDI->GetDeviceStatus(guid);
    if (FAILED(hr))
        return fail(0, hr);
    // GetDeviceStatus reports a missing device with a success code. The pointer stays null, and
    // the polling code skips a null device, so Init succeeds without it.
    if (hr != DI_OK)
        return S_FALSE;
    if (FAILED(hr = m_pDI->CreateDevice(guid, device, nullptr)))
        return fail(1, hr);
    if (FAILED(hr = (*device)->SetDataFormat(&format)))
        return fail(2, hr);
    // Foreground access means that the system takes the device away when the window loses the
    // foreground, which is why polls have to expect a lost device.
    if (FAILED(hr = (*device)->SetCooperativeLevel(m_hWnd, DISCL_NONEXCLUSIVE | DISCL_FOREGROUND)))
        return fail(3, hr);
    // Buffered reads with GetDeviceData need a buffer size, and it has to be set before Acquire,
    // since it cannot be changed on an acquired device. The result of Acquire is not checked: a
    // poll that finds the device not acquired leads to another attempt.
    DIPROPDWORD size = {{sizeof(DIPROPDWORD), sizeof(DIPROPHEADER), 0, DIPH_DEVICE}, kBufferSize};
    if (FAILED(hr = (*device)->SetProperty(DIPROP_BUFFERSIZE, &size.diph)))
        return fail(4, hr);
    (*device)->Acquire();
    return S_OK;
}

int NoltMiniInput::Init(HINSTANCE instance, HWND window, CProto* log, int)
{
    // Calling Init again starts over from a released state.
    Release(nullptr, 0);
    m_pLog = log;
    m_hWnd = window;
    m_hModule = LoadLibraryA("dinput8.dll");
    if (!m_hModule)
        return Release("DirectX 8 is not installed", E_FAIL);
    typedef HRESULT(WINAPI * CreateFunction)(HINSTANCE, DWORD, REFIID, LPVOID*, LPUNKNOWN);
    CreateFunction create =
        reinterpret_cast<CreateFunction>(reinterpret_cast<void (*)()>(GetProcAddress(m_hModule, "DirectInput8Create")));
    if (!create)
        return Release("Function DirectInput8Create not found", E_FAIL);
    HRESULT hr = create(instance, 0x0800, IID_IDirectInput8A, reinterpret_cast<LPVOID*>(&m_pDI), nullptr);
    if (FAILED(hr))
        return Release("DirectInput8Create failed", hr);
    // A missing device passes this test, as S_FALSE is not a failure. After a real failure
    // OpenDevice has already logged and released.
    if (FAILED(OpenDevice(GUID_SysKeyboard, c_dfDIKeyboard, &m_pKeyboard, kKeyboardTexts)))
        return 0;
    if (FAILED(OpenDevice(GUID_SysMouse, c_dfDIMouse, &m_pMouse, kMouseTexts)))
        return 0;
    s_bAcquired = true;
    return 1;
}

POINT* NoltMiniInput::GetMousePos(POINT* point) const
{
    point->x = m_MouseState.x;
    point->y = m_MouseState.y;
    return point;
}

// The layout is asked for at every translation, so that a layout the user switches to while the program
// runs takes effect.
int NoltMiniInput::TranslateKey(int key, WORD* character)
{
    const HKL layout = GetKeyboardLayout(0);
    static BYTE keyState[256];
    // This is the keyboard state as of the messages the calling thread has taken from its queue,
    // so the shift state comes from there and not from m_KeyStates.
    if (!GetKeyboardState(keyState))
        return 0;
    const UINT virtualKey = MapVirtualKeyExA(static_cast<UINT>(key), MAPVK_VSC_TO_VK, layout);
    return ToAsciiEx(virtualKey, static_cast<UINT>(key), keyState, character, 0, layout);
}

void NoltMiniInput::Push(uint32_t type, int32_t code) { m_Events.AddTail(CInputEvent{type, code}); }

// Used for real presses and for auto-repeat alike, so a held letter repeats both events. The key
// event comes before its character.
void NoltMiniInput::PushKeyDown(int key)
{
    Push(CInputEvent::kKeyDown, key);
    WORD character = 0;
    if (TranslateKey(key, &character) != 0)
        Push(CInputEvent::kCharacter, character);
}

// If the keyboard succeeds and the mouse fails, the flag stays false and the next poll tries both
// again; acquiring a device that is already held is not an error.
bool NoltMiniInput::Acquire()
{
    if (m_pKeyboard && FAILED(m_pKeyboard->Acquire()))
        return false;
    if (m_pMouse && FAILED(m_pMouse->Acquire()))
        return false;
    s_bAcquired = true;
    return true;
}

void NoltMiniInput::Unacquire()
{
    if (m_pKeyboard)
        m_pKeyboard->Unacquire();
    if (m_pMouse)
        m_pMouse->Unacquire();
    s_bAcquired = false;
}

void NoltMiniInput::Update(double time)
{
    // Clearing comes before the early returns below, so an inactive window or a lost device leaves
    // no stale events or held keys.
    m_Events.RemoveAll();
    std::memset(m_KeyStates, 0, sizeof m_KeyStates);
    m_MouseState = MouseState();
    // GetActiveWindow looks only at the calling thread's windows, so Update has to run on the
    // thread that owns the window. It gives null while another program is active.
    if (GetActiveWindow() != m_hWnd) {
        if (s_bAcquired)
            Unacquire();
        return;
    }
    if (!s_bAcquired && !Acquire())
        return;
    // The system may have let the devices go since the last poll (the focus went and came back in
    // between): the flag is cleared then, and the next poll acquires them again.
    if (m_pKeyboard && !PollKeyboard(time)) {
        s_bAcquired = false;
        return;
    }
    // Has to follow PollKeyboard, which fills the key states it tests.
    if (m_pKeyboard)
        AutoRepeat(time);
    if (m_pMouse && !PollMouse(time))
        s_bAcquired = false;
}

bool NoltMiniInput::NotAcquired(HRESULT hr) { return hr == DIERR_NOTACQUIRED || hr == DIERR_INPUTLOST; }

bool NoltMiniInput::PollKeyboard(double time)
{
    DIDEVICEOBJECTDATA data[kBufferSize];
    DWORD count = kBufferSize;
    HRESULT hr = m_pKeyboard->GetDeviceData(sizeof(DIDEVICEOBJECTDATA), data, &count, 0);
    if (NotAcquired(hr))
        return false;
    if (FAILED(hr)) {
        NoltLog(m_pLog, LogLevel::kError, "NoltMiniInput: Get keyboard data failed (%08X).", static_cast<unsigned>(hr));
        // Nothing was read, but the poll goes on to the immediate state below.
        count = 0;
    }
    for (DWORD i = 0; i < count; ++i) {
        const int key = static_cast<int>(data[i].dwOfs);
        // The high bit is set for a press and clear for a release.
        if (!(data[i].dwData & 0x80)) {
            Push(CInputEvent::kKeyUp, key);
            continue;
        }
        // The latest press takes over the repeat. With one key held and a second pressed, only the
        // second repeats, and releasing it ends the repeat although the first is still down.
        m_nRepeatKey = key;
        m_dLastKeyTime = time;
        m_nRepeatCount = 0;
        PushKeyDown(key);
    }
    // Overflow is a success code, so the events that did fit were handled above. Reading with no
    // array and an unlimited count empties the buffer.
    if (hr == DI_BUFFEROVERFLOW) {
        NoltLog(m_pLog, LogLevel::kError, "NoltMiniInput: Keyboard buffer overflow.");
        DWORD all = INFINITE;
        m_pKeyboard->GetDeviceData(sizeof(DIDEVICEOBJECTDATA), nullptr, &all, 0);
    }
    hr = m_pKeyboard->GetDeviceState(sizeof m_KeyStates, m_KeyStates);
    if (FAILED(hr))
        NoltLog(m_pLog, LogLevel::kError, "NoltMiniInput: Get keyboard state failed (%08X).",
                static_cast<unsigned>(hr));
    return true;
}

void NoltMiniInput::AutoRepeat(double time)
{
    if (m_nRepeatKey < 0)
        return;
    if (m_KeyStates[m_nRepeatKey] == 0) {
        m_nRepeatKey = -1;
        return;
    }
    // With the default times, a key pressed at 10.0 repeats at the first poll after 10.5 and then
    // whenever more than 0.033 has passed. A poll adds one repeat at most, so a long gap between
    // polls does not cause a burst.
    const double wait = m_nRepeatCount == 0 ? m_dRepeatDelay : m_dRepeatInterval;
    if (time - m_dLastKeyTime > wait) {
        PushKeyDown(m_nRepeatKey);
        m_dLastKeyTime = time;
        ++m_nRepeatCount;
    }
}

bool NoltMiniInput::PollMouse(double time)
{
    DIDEVICEOBJECTDATA data[kBufferSize];
    DWORD count = kBufferSize;
    HRESULT hr = m_pMouse->GetDeviceData(sizeof(DIDEVICEOBJECTDATA), data, &count, 0);
    if (NotAcquired(hr))
        return false;
    if (FAILED(hr)) {
        NoltLog(m_pLog, LogLevel::kError, "NoltMiniInput: Get mouse data failed (%08X).", static_cast<unsigned>(hr));
        count = 0;
    }
    for (DWORD i = 0; i < count; ++i) {
        const DWORD offset = data[i].dwOfs;
        // Motion is relative and may be negative, hence the signed value.
        const int32_t value = static_cast<int32_t>(data[i].dwData);
        if (offset == DIMOFS_X) {
            Push(CInputEvent::kMotionX, value);
        } else if (offset == DIMOFS_Y) {
            Push(CInputEvent::kMotionY, value);
        } else if (offset == DIMOFS_Z) {
            Push(CInputEvent::kWheel, value);
        } else if (offset >= DIMOFS_BUTTON0 && offset <= DIMOFS_BUTTON3) {
            const int button = static_cast<int>(offset - DIMOFS_BUTTON0);
            if (!(data[i].dwData & 0x80)) {
                Push(CInputEvent::kButtonUp, button);
                continue;
            }
            Push(CInputEvent::kButtonDown, button);
            // With the default limit, presses at 1.00 and 1.20 give a double click after the
            // second button-down event. A third at 1.40 gives another, as each press restarts the
            // measurement.
            if (time - m_LastButtonDown[button] < m_dDoubleClickTime)
                Push(CInputEvent::kDoubleClick, button);
            m_LastButtonDown[button] = time;
        }
    }
    if (hr == DI_BUFFEROVERFLOW) {
        NoltLog(m_pLog, LogLevel::kError, "NoltMiniInput: Mouse buffer overflow.");
        DWORD all = INFINITE;
        m_pMouse->GetDeviceData(sizeof(DIDEVICEOBJECTDATA), nullptr, &all, 0);
    }
    DIMOUSESTATE state;
    hr = m_pMouse->GetDeviceState(sizeof state, &state);
    if (FAILED(hr)) {
        NoltLog(m_pLog, LogLevel::kError, "NoltMiniInput: Get mouse state failed (%08X).", static_cast<unsigned>(hr));
    } else {
        m_MouseState.wheel = state.lZ;
        std::memcpy(m_MouseState.buttons, state.rgbButtons, sizeof m_MouseState.buttons);
    }
    // The position comes from the system cursor, not from summed motion, and is converted to
    // client pixels. It can be negative or beyond the window's size when the cursor is outside.
    POINT cursor = {0, 0};
    GetCursorPos(&cursor);
    ScreenToClient(m_hWnd, &cursor);
    m_MouseState.x = cursor.x;
    m_MouseState.y = cursor.y;
    return true;
}
