/*
 * Ties the window, the renderer and the display settings together. Init3D reads the settings,
 * sizes the window, creates the renderer on it and then derives the GUI scale; ChangeDisplayMode
 * repeats the sizing and scaling around a renderer reset. Each successful base update is followed
 * by a device check, where m_bDeviceObjects remembers whether the derived class currently holds
 * its device objects, so that it is told only about changes. Shutdown writes the settings back,
 * but only once m_bStarted shows that Init3D got to its end.
 */
#include "engine/frame/Nolt3DGame.h"

#include <d3d8/window.h>

#include <algorithm>

namespace {

const char* const k3DInitPath = "scripts/config/3dinit.vsc";

int32_t Setting(CValueScript& script, const char* key, float defaultValue)
{
    // The cast cuts towards zero, so an on/off setting of 0.5 counts as off.
    return static_cast<int32_t>(script.GetFloat(key, defaultValue));
}

// A vertex count from the settings; a negative value means no buffer.
uint32_t Count(CValueScript& script, const char* key, float defaultValue)
{
    // Clamped while still signed: -1 cast directly would become a count of 4294967295.
    return static_cast<uint32_t>(std::max(0, Setting(script, key, defaultValue)));
}

}  // namespace

// E_FAIL stands until the virtual Init has run, so GetInitResult cannot report success too early.
CNolt3DGame::CNolt3DGame() : m_bDeviceObjects(0), m_hrInit(E_FAIL), m_bStarted(false) {}

CNolt3DGame::~CNolt3DGame() { m_Renderer.ReleaseDeviceObjects(); }

HRESULT CNolt3DGame::Render()
{
    m_RootWnd.Render(this);
    return 0;
}

HRESULT CNolt3DGame::Update(double elapsed)
{
    // When the base update fails, the device check is skipped and RunFrame ends the application.
    if (FAILED(CNoltGame::Update(elapsed)))
        return E_FAIL;
    WatchDevice();
    return 0;
}

void CNolt3DGame::WatchDevice()
{
    // State 0 means the device cannot be used now, -1 that it was just reset; other values need
    // nothing beyond restoring objects that were invalidated. The flag limits
    // InvalidateDeviceObjects to the first frame of a loss, however long it lasts.
    const int state = m_Renderer.CheckDevice();
    if (state == 0) {
        if (m_bDeviceObjects) {
            InvalidateDeviceObjects();
            m_bDeviceObjects = 0;
        }
        return;
    }
    if (!m_bDeviceObjects) {
        RestoreDeviceObjects();
        m_bDeviceObjects = 1;
    }
    // Comes after the restore, so a derived class already has its device objects back when
    // OnDeviceReset runs.
    if (state == -1)
        OnDeviceReset();
}

HRESULT CNolt3DGame::Init(int iconResourceId)
{
    // Must come before the base start-up, because that creates the window.
    D3D8PrepareWindowSurface();
    return CNoltGame::Init(iconResourceId);
}

void CNolt3DGame::Init() { m_hrInit = Init3D(); }

void CNolt3DGame::Exit()
{
    // A failed save still ends the application through the base class's Quit.
    if (FAILED(Shutdown()))
        CNoltGame::Quit(0);
}

void CNolt3DGame::SizeWindow(int32_t width, int32_t height, bool fullScreen)
{
    const DWORD style = fullScreen ? (WS_POPUP | WS_VISIBLE) : (WS_CAPTION | WS_SYSMENU | WS_VISIBLE);
    SetWindowLongA(m_hWnd, GWL_STYLE, static_cast<LONG>(style));
    // The settings give the client area. AdjustWindowRect adds caption and borders for the chosen
    // style, so the drawing area keeps the full width and height; the position is left alone.
    RECT rect = {0, 0, width, height};
    AdjustWindowRect(&rect, style, FALSE);
    SetWindowPos(m_hWnd, nullptr, 0, 0, rect.right - rect.left, rect.bottom - rect.top, SWP_NOMOVE | SWP_NOZORDER);
}

void CNolt3DGame::ApplyGUIScale()
{
    // The back buffer's size, not the requested one: a fallback mode may differ from the settings.
    const D3DPRESENT_PARAMETERS* pp = m_Renderer.GetPresentParams();
    // A back buffer of 1280 x 960 over a base of 640 x 480 gives a scale of 2 on both axes. The
    // base resolution comes from the system settings, so CNoltGame::Init has to run first.
    SetGUIScale(static_cast<float>(pp->BackBufferWidth) / m_fResBaseX,
                static_cast<float>(pp->BackBufferHeight) / m_fResBaseY);
    m_RootWnd.SetScale(m_fGUIScaleX, m_fGUIScaleY);
}

// Read in the order the settings file lists them: a key read for the first time is appended.
CDisplaySettings CNolt3DGame::GetDisplaySettings()
{
    CDisplaySettings display;
    display.nWidth = Setting(m_3DSettings, "Width", 640.0f);
    display.nHeight = Setting(m_3DSettings, "Height", 480.0f);
    display.bFullScreen = Setting(m_3DSettings, "Fullscreen", 0.0f) != 0 ? TRUE : FALSE;
    display.bVSync = Setting(m_3DSettings, "VSync", 0.0f) != 0 ? TRUE : FALSE;
    display.nMultiSample = static_cast<D3DMULTISAMPLE_TYPE>(Setting(m_3DSettings, "MultiSampleType", 0.0f));
    display.nBitsPerPixel = static_cast<uint8_t>(Setting(m_3DSettings, "BPP", 32.0f));
    return display;
}

HRESULT CNolt3DGame::Init3D()
{
    NoltLog(&m_Log, LogLevel::kProgress, "CNolt3DGame::Init - Start");
    NoltLog(&m_Log, LogLevel::kProgress, "\tLoading 3D-Init-Script .. ");
    if (FAILED(m_3DSettings.Load(k3DInitPath, "3DInit"))) {
        NoltLog(&m_Log, LogLevel::kError, "\tFAILED");
        return E_FAIL;
    }
    NoltLog(&m_Log, LogLevel::kProgress, "\tOK");
    const int32_t width = Setting(m_3DSettings, "Width", 640.0f);
    const int32_t height = Setting(m_3DSettings, "Height", 480.0f);
    const int32_t fullScreen = Setting(m_3DSettings, "Fullscreen", 0.0f);
    // The window gets its final client size before the renderer is created on it.
    SizeWindow(width, height, fullScreen != 0);
    const int32_t lockable = Setting(m_3DSettings, "LockableBackBuffer", 0.0f);
    const int32_t vertexShader = Setting(m_3DSettings, "VertexShader", 0.0f);
    const uint32_t prc2t1 = Count(m_3DSettings, "PRC2T1Count", 8192.0f);
    const uint32_t pct2 = Count(m_3DSettings, "PCT2Count", 2048.0f);
    const uint32_t pnt1 = Count(m_3DSettings, "PNT1Count", 8192.0f);
    // Width, Height and Fullscreen have been read above, so in a new file only VSync,
    // MultiSampleType and BPP are appended here, behind the vertex counts.
    const CDisplaySettings display = GetDisplaySettings();
    if (m_Renderer.Create(m_hWnd, display.nWidth, display.nHeight, display.nBitsPerPixel, display.bFullScreen,
                          display.nMultiSample, display.bVSync, pnt1, pct2, prc2t1, &m_Log, vertexShader != 0,
                          lockable != 0) != 0)
        return E_FAIL;
    ApplyGUIScale();
    // The device objects count as present from here on, so the first WatchDevice with a usable
    // device does not call RestoreDeviceObjects.
    m_bDeviceObjects = 1;
    m_bStarted = true;
    NoltLog(&m_Log, LogLevel::kProgress, "CNolt3DGame::Init - End\n");
    return 0;
}

HRESULT CNolt3DGame::ChangeDisplayMode(int32_t width, int32_t height, uint8_t bitsPerPixel, BOOL fullScreen,
                                       D3DMULTISAMPLE_TYPE multiSample, BOOL vsync)
{
    SizeWindow(width, height, fullScreen != FALSE);
    if (FAILED(m_Renderer.Reset(width, height, bitsPerPixel, fullScreen, multiSample, vsync)))
        return E_FAIL;
    // Written only after the reset succeeded, so a refused mode never gets into the file that
    // Shutdown saves.
    m_3DSettings.SetFloat("Width", static_cast<float>(width));
    m_3DSettings.SetFloat("Height", static_cast<float>(height));
    m_3DSettings.SetFloat("BPP", static_cast<float>(bitsPerPixel));
    m_3DSettings.SetFloat("Fullscreen", fullScreen ? 1.0f : 0.0f);
    m_3DSettings.SetFloat("MultiSampleType", static_cast<float>(multiSample));
    m_3DSettings.SetFloat("VSync", vsync ? 1.0f : 0.0f);
    ApplyGUIScale();
    // Called directly, without the invalidate and restore pair that WatchDevice uses for a lost
    // device.
    OnDeviceReset();
    return 0;
}

HRESULT CNolt3DGame::Shutdown()
{
    // Done even when the start-up failed, since the renderer may have been created in part.
    m_Renderer.ReleaseDeviceObjects();
    // A start-up that did not complete saves nothing.
    if (!m_bStarted)
        return 0;
    NoltLog(&m_Log, LogLevel::kProgress, "\tSaving 3D-Init-Script .. ");
    if (FAILED(m_3DSettings.Save(k3DInitPath))) {
        NoltLog(&m_Log, LogLevel::kError, "\tFAILED");
        return E_FAIL;
    }
    NoltLog(&m_Log, LogLevel::kProgress, "\tOK");
    return 0;
}
