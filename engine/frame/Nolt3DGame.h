// The 3D frame: the engine frame with the renderer and the display settings of
// "scripts/config/3dinit.vsc". It sizes the window for the mode, creates the renderer, sets the GUI scale,
// watches the device every frame and tells the derived class when device objects must be released or
// rebuilt, switches the display mode on request and saves the display settings at exit.
#pragma once

#include <windows.h>

#include <cstdint>

#include "engine/frame/NoltGame.h"
#include "engine/render/Nolt3D.h"
#include "engine/script/ValueScript.h"

// The display settings the 3D frame runs with, as its settings script holds them.
struct CDisplaySettings {
    int32_t nWidth;
    int32_t nHeight;
    uint8_t nBitsPerPixel;
    BOOL bFullScreen;
    D3DMULTISAMPLE_TYPE nMultiSample;
    BOOL bVSync;
};

class CNolt3DGame : public CNoltGame {
public:
    CNolt3DGame();
    ~CNolt3DGame() override;

    HRESULT Render() override;
    HRESULT Update(double elapsed) override;
    // The frame's start-up (CNoltGame::Init), with the window's GL surface prepared for the device first.
    HRESULT Init(int iconResourceId);
    // The virtual start-up slot runs Init3D; its result is kept for GetInitResult.
    void Init() override;
    void Exit() override;

    virtual void RestoreDeviceObjects() {}
    virtual void InvalidateDeviceObjects() {}
    virtual void OnDeviceReset() {}
    virtual HRESULT ChangeDisplayMode(int32_t width, int32_t height, uint8_t bitsPerPixel, BOOL fullScreen,
                                      D3DMULTISAMPLE_TYPE multiSample, BOOL vsync);

    // The 3D start-up: settings, window size, renderer, GUI scale. E_FAIL when the renderer cannot be
    // created; the application then ends its start-up.
    HRESULT Init3D();
    HRESULT GetInitResult() const { return m_hrInit; }
    // Releases the renderer's device objects and saves the 3D settings (only after a complete start-up).
    HRESULT Shutdown();

    Nolt3D* GetRenderer() { return &m_Renderer; }
    CValueScript* Get3DSettings() { return &m_3DSettings; }
    // The current display settings, with the defaults of the start-up for keys the script lacks.
    CDisplaySettings GetDisplaySettings();
    int32_t AreDeviceObjectsValid() const { return m_bDeviceObjects; }

protected:
    // The device check of a frame: a lost device invalidates the device objects, a usable one after that
    // restores them, and a device that has just been reset is also reported by OnDeviceReset.
    void WatchDevice();

    CValueScript m_3DSettings;
    int32_t m_bDeviceObjects;
    Nolt3D m_Renderer;

private:
    void SizeWindow(int32_t width, int32_t height, bool fullScreen);
    // The GUI scale of the back buffer the device really has.
    void ApplyGUIScale();

    HRESULT m_hrInit;
    bool m_bStarted;
};
