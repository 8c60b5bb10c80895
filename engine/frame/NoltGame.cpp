/*
 * Runs the application's frame: it opens the log, creates the window, starts input, clock and
 * sound, and then turns each RunFrame call into one Update and one Render. Init follows a fixed
 * order, because the log name comes from the settings, and input and sound need the window handle.
 * Window messages reach the object through the pointer stored in the window's user data. The clock
 * state is shared by the whole process, while the scaling of its ticks belongs to the frame and is
 * set by InitTimer.
 */
#include "engine/frame/NoltGame.h"

namespace {

const char* const kSysInitPath = "scripts/config/sysinit.vsc";
const char* const kWindowClass = "WndClassName";
const DWORD kWindowStyle = WS_CAPTION | WS_SYSMENU;
const UINT kMciNotify = 0x03B9;  // MM_MCINOTIFY

// The clock's readings, shared by every caller of GetTime.
struct ClockState {
    // Set until the first reading, which has no earlier one to be subtracted from.
    bool first = true;
    // The ticks of the latest reading, already shifted and cut to 32 bits.
    uint32_t last = 0;
    double time = 0.0;
    int32_t repeats = 0;
    double previous = 0.0;
};

ClockState& Clock()
{
    static ClockState state;
    return state;
}

int Setting(CValueScript& script, const char* key, float defaultValue)
{
    return static_cast<int>(script.GetFloat(key, defaultValue));
}

}  // namespace

CNoltGame::CNoltGame()
    : m_hInstance(nullptr), m_pCmdLine(nullptr), m_nInputExclusive(1), m_dClockPeriod(0.0), m_nClockShift(0),
      m_dTotalTime(0.0), m_bAdvance(1), m_fResBaseX(640.0f), m_fResBaseY(480.0f), m_fGUIScaleX(1.0f),
      m_fGUIScaleY(1.0f), m_hWnd(nullptr), m_bRunning(0), m_nActive(0), m_bClassRegistered(false), m_bFirstFrame(true),
      m_dPrevTime(0.0)
{}

// The window and its class go with the frame; the window procedure no longer reaches the frame while the
// window is destroyed.
CNoltGame::~CNoltGame()
{
    // The user may have closed the window already, which leaves a handle that is no longer valid.
    if (m_hWnd && IsWindow(m_hWnd)) {
        SetWindowLongPtrA(m_hWnd, GWLP_USERDATA, 0);
        DestroyWindow(m_hWnd);
    }
    if (m_bClassRegistered)
        UnregisterClassA(kWindowClass, m_hInstance);
}

HRESULT CNoltGame::Render() { return 0; }

HRESULT CNoltGame::Update(double elapsed)
{
    m_Input.Update(GetTime());
    // Each event is taken by value, so ProcessInput works on a copy.
    for (CInputEvent event : m_Input.GetEvents())
        m_RootWnd.ProcessInput(&event);
    return FAILED(m_RootWnd.Update(elapsed)) ? E_FAIL : 0;
}

LRESULT CNoltGame::MsgProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam)
{
    return DefWindowProcA(window, message, wParam, lParam);
}

CGUIScale* CNoltGame::GetGUIScale(CGUIScale* scale) const
{
    *scale = CGUIScale{m_fResBaseX, m_fResBaseY, m_fGUIScaleX, m_fGUIScaleY};
    return scale;
}

void CNoltGame::SetGUIScale(float x, float y)
{
    m_fGUIScaleX = x;
    m_fGUIScaleY = y;
}

// The argument is ignored; the message loop always receives exit code 0 from here.
void CNoltGame::Quit(int) { PostQuitMessage(0); }

HRESULT CNoltGame::Init(int iconResourceId)
{
    // The result is only kept for now: the log file is named after the AppName setting, so a
    // failed load can be logged only once the log is open.
    const HRESULT loaded = m_SysSettings.Load(kSysInitPath, "System");
    // Tested before the first GetString, because reading a missing key adds it and the list would
    // no longer be empty.
    const bool sectionMissing = m_SysSettings.GetEntries().IsEmpty();
    CNoltString logName = m_SysSettings.GetString("AppName", "Game");
    logName += ".log";
    m_Log.Open(logName.GetBuffer());
    NoltLog(&m_Log, LogLevel::kProgress, "CNoltGame::Init - Start");
    NoltLog(&m_Log, LogLevel::kProgress, "\tLoading System-Init-Script .. ");
    if (FAILED(loaded)) {
        NoltLog(&m_Log, LogLevel::kError, "\tFAILED");
        return E_FAIL;
    }
    NoltLog(&m_Log, LogLevel::kProgress, "\tOK");
    m_fResBaseX = m_SysSettings.GetFloat("ResBaseX", 640.0f);
    m_fResBaseY = m_SysSettings.GetFloat("ResBaseY", 480.0f);
    SetGUIScale(1.0f, 1.0f);
    NoltLog(&m_Log, LogLevel::kProgress, "\tLoading System-Sound-Script .. ");
    NoltLog(&m_Log, LogLevel::kProgress, "\tOK");
    if (FAILED(CreateMainWindow(iconResourceId)))
        return E_FAIL;
    NoltLog(&m_Log, LogLevel::kProgress, "\tInit Input ..");
    m_nInputExclusive = Setting(m_SysSettings, "InputExclusive", 1.0f);
    if (!m_Input.Init(m_hInstance, m_hWnd, &m_Log, m_nInputExclusive))
        return E_FAIL;
    NoltLog(&m_Log, LogLevel::kProgress, "\tOK");
    // With exclusive input the system cursor is hidden; otherwise it is shown. ShowCursor changes
    // a counter, so repeated calls add up.
    ShowCursor(m_nInputExclusive == 0 ? TRUE : FALSE);
    InitTimer();
    InitSound();
    // A new settings file receives its keys with their defaults, so that it shows what can be set.
    if (sectionMissing)
        m_SysSettings.Save(kSysInitPath);
    NoltLog(&m_Log, LogLevel::kProgress, "CNoltGame::Init - End\n");
    CNoltWnd::SetFocus(nullptr);
    CNoltWnd::SetCapture(nullptr);
    return 0;
}

HRESULT CNoltGame::CreateMainWindow(int iconResourceId)
{
    WNDCLASSA wc = {};
    wc.style = CS_HREDRAW | CS_VREDRAW;
    wc.lpfnWndProc = &CNoltGame::WndProc;
    wc.hInstance = m_hInstance;
    wc.hIcon = LoadIconA(m_hInstance, MAKEINTRESOURCEA(iconResourceId));
    wc.hCursor = LoadCursorA(nullptr, IDC_ARROW);
    wc.hbrBackground = static_cast<HBRUSH>(GetStockObject(BLACK_BRUSH));
    wc.lpszClassName = kWindowClass;
    if (!RegisterClassA(&wc)) {
        NoltLog(&m_Log, LogLevel::kError, "\tRegisterClass .. failed");
        return E_FAIL;
    }
    // Tells the destructor that the class is this frame's to unregister, even if creating the
    // window fails next.
    m_bClassRegistered = true;
    NoltLog(&m_Log, LogLevel::kProgress, "\tRegisterClass .. ok");
    const int x = Setting(m_SysSettings, "PosX", 0.0f);
    const int width = Setting(m_SysSettings, "Width", 640.0f);
    const int y = Setting(m_SysSettings, "PosY", 0.0f);
    const int height = Setting(m_SysSettings, "Height", 480.0f);
    RECT rect = {x, y, x + width, y + height};
    // Only the size of the adjusted rectangle is used below. PosX and PosY place the outer corner,
    // so at position 0, 0 the title bar stays on the screen.
    AdjustWindowRect(&rect, kWindowStyle, FALSE);
    m_hWnd = CreateWindowExA(WS_EX_APPWINDOW, kWindowClass, m_SysSettings.GetString("AppName", "Game").GetBuffer(),
                             kWindowStyle, x, y, rect.right - rect.left, rect.bottom - rect.top, nullptr, nullptr,
                             m_hInstance, nullptr);
    if (!m_hWnd) {
        NoltLog(&m_Log, LogLevel::kFatal, "\tWindow creation .. failed");
        return E_FAIL;
    }
    NoltLog(&m_Log, LogLevel::kProgress, "\tWindow creation .. ok");
    // Until this line WndProc finds no frame and passes messages to the default procedure, which
    // covers those sent during creation. It precedes ShowWindow so that the first activation
    // message reaches the frame.
    SetWindowLongPtrA(m_hWnd, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(this));
    ShowWindow(m_hWnd, SW_SHOW);
    UpdateWindow(m_hWnd);
    return 0;
}

// A sound device that cannot be started is no reason to stop: the manager stays uninitialised and every
// sound object is created silent.
HRESULT CNoltGame::InitSound()
{
    const int bits = Setting(m_SoundSettings, "BitsPerSample", 16.0f);
    const int rate = Setting(m_SoundSettings, "SamplesPerSecond", 22050.0f);
    const int channels = Setting(m_SoundSettings, "Channels", 2.0f);
    const int allow3D = Setting(m_SoundSettings, "3DPossible", 1.0f);
    if (!m_SoundManager.Init(allow3D, m_hWnd, 0, channels, rate, bits, &m_Log)) {
        NoltLog(&m_Log, LogLevel::kError,
                "\tInit Sound (%d bits, %d Hz, %d channels, 3D %d) .. failed, running without sound", bits, rate,
                channels, allow3D);
        return E_FAIL;
    }
    return 0;
}

// Halves the counter frequency until it is at most 2000000 and counts the halvings, so that
// GetTime can shift the counter by as much. For 10000000 Hz the steps are 5000000, 2500000 and
// 1250000: the shift is 3 and a tick lasts 0.8 microseconds. It must run before GetTime, as the
// period is 0 until then and time would stand still.
void CNoltGame::InitTimer()
{
    LARGE_INTEGER frequency;
    QueryPerformanceFrequency(&frequency);
    uint64_t reduced = static_cast<uint64_t>(frequency.QuadPart);
    m_nClockShift = 0;
    while (reduced > 0xFFFFFFFFull || reduced > 2000000ull) {
        reduced >>= 1;
        ++m_nClockShift;
    }
    m_dClockPeriod = 1.0 / static_cast<double>(reduced);
}

// The next GetTime takes a new starting point and returns 0.
void CNoltGame::ResetTimeState() { Clock() = ClockState(); }

double CNoltGame::GetTime()
{
    ClockState& clock = Clock();
    LARGE_INTEGER counter;
    QueryPerformanceCounter(&counter);
    // Shifted as 64 bits and then cut to 32, so the tick value wraps; at 1250000 ticks a second
    // that happens about every 57 minutes.
    const uint32_t ticks = static_cast<uint32_t>(static_cast<uint64_t>(counter.QuadPart) >> m_nClockShift);
    if (clock.first) {
        clock.first = false;
        clock.last = ticks;
        return clock.time;
    }
    // A counter that stands still or steps back a little leaves the time unchanged, so time never
    // runs backwards. A larger step back is taken for the 32-bit wrap: from 0xFFFFFFF0 to 0x10 the
    // difference is 0xFFFFFFE0, which is over the limit, and the unsigned subtraction below yields
    // the correct 32 ticks.
    if (ticks <= clock.last && clock.last - ticks < 0x10000000u) {
        clock.last = ticks;
        return clock.time;
    }
    clock.time += static_cast<double>(static_cast<uint32_t>(ticks - clock.last)) * m_dClockPeriod;
    clock.last = ticks;
    if (clock.time == clock.previous) {
        if (++clock.repeats > 100000) {
            clock.time += 1.0;
            clock.repeats = 0;
        }
    } else {
        clock.repeats = 0;
    }
    clock.previous = clock.time;
    return clock.time;
}

void CNoltGame::RunFrame()
{
    if (m_bFirstFrame) {
        m_bFirstFrame = false;
        // Makes the first frame start now; otherwise its elapsed time would include everything
        // since the clock began.
        m_dPrevTime = GetTime();
    }
    const double now = GetTime();
    // While m_bAdvance is 0, frames still run but with no elapsed time. The previous time moves on
    // regardless, so resuming does not bring the whole pause as one large step.
    const double elapsed = m_bAdvance ? now - m_dPrevTime : 0.0;
    m_dTotalTime += elapsed;
    m_dPrevTime = now;
    if (FAILED(Update(elapsed))) {
        NoltLog(&m_Log, LogLevel::kFatal, "CNoltGame::Update .. FAILED");
        // Quit only posts a message, so this frame still renders before the message loop sees it.
        Quit(0);
    }
    if (FAILED(Render())) {
        NoltLog(&m_Log, LogLevel::kFatal, "CNoltGame::Render .. FAILED");
        Quit(0);
    }
}

LRESULT CALLBACK CNoltGame::WndProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam)
{
    CNoltGame* game = reinterpret_cast<CNoltGame*>(GetWindowLongPtrA(window, GWLP_USERDATA));
    if (!game)
        return DefWindowProcA(window, message, wParam, lParam);
    switch (message) {
        case WM_DESTROY:
            // Exit code 1 marks a window that was closed, as against the 0 of Quit. The destructor
            // clears the user data first, so its own DestroyWindow does not get here.
            PostQuitMessage(1);
            game->m_bRunning = 0;
            return 0;
        case WM_ACTIVATE:
            game->m_nActive = static_cast<int32_t>(wParam);
            break;
        case WM_SETCURSOR:
            // The hook's result is final; MsgProc does not see this message.
            return game->OnSetCursor();
        case WM_CHAR:
        case WM_SYSKEYUP:
        case WM_SYSCHAR:
            // Swallowed because the default procedure would open the window menu on a released Alt
            // key or beep at unknown Alt combinations. WM_SYSKEYDOWN is not caught, so Alt+F4
            // still works.
            return 0;
        // Menus and window dragging run a message loop of their own inside Windows, which holds up
        // the caller's loop; the two hooks mark its start and end.
        case WM_ENTERMENULOOP:
        case WM_ENTERSIZEMOVE:
            game->OnEnterSizeMove();
            break;
        case WM_EXITMENULOOP:
        case WM_EXITSIZEMOVE:
            game->OnExitSizeMove();
            break;
        case kMciNotify:
            game->OnMCINotify(wParam, lParam);
            break;
        default:
            break;
    }
    // Messages that only notify a hook above also arrive here, so a derived MsgProc sees them too.
    return game->MsgProc(window, message, wParam, lParam);
}
