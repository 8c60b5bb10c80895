// Classes: CNoltGame, CGUIScale.
// The engine frame: the base of the application object. It owns the window and its window procedure, the
// high-resolution clock, the input object, the sound manager, the system settings, the root GUI
// window and the log, and runs one frame at a time: elapsed time from the clock, the virtual Update, then
// the virtual Render.
#pragma once

#include <windows.h>

#include <cstdint>

#include "engine/frame/Proto.h"
#include "engine/gui/NoltWnd.h"
#include "engine/input/NoltMiniInput.h"
#include "engine/script/ValueScript.h"
#include "engine/sound/SoundManager.h"

// The design resolution and the factor from design units to window pixels.
struct CGUIScale {
    float fResBaseX;
    float fResBaseY;
    float fScaleX;
    float fScaleY;
};

class CNoltGame {
public:
    CNoltGame();
    virtual ~CNoltGame();
    CNoltGame(const CNoltGame&) = delete;
    CNoltGame& operator=(const CNoltGame&) = delete;

    virtual HRESULT Render();
    virtual HRESULT Update(double elapsed);
    virtual LRESULT MsgProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam);
    virtual void Init() {}
    virtual void Exit() {}
    virtual void OnEnterSizeMove() {}
    virtual void OnExitSizeMove() {}
    virtual LRESULT OnSetCursor() { return 0; }
    virtual void OnMCINotify(WPARAM, LPARAM) {}
    virtual bool IsDragEnabled() { return true; }
    virtual void SetCursorShape(int) {}

    // Start-up: settings, log, window class and window, input, clock and sound. E_FAIL when a step fails.
    HRESULT Init(int iconResourceId);
    // One frame: elapsed time, Update, Render.
    void RunFrame();
    static LRESULT CALLBACK WndProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam);

    void InitTimer();
    // Seconds since the first reading (the reading's state is shared by all callers).
    double GetTime();
    // Forgets the clock's readings: the next GetTime is a first reading again.
    static void ResetTimeState();
    HRESULT InitSound();
    // Posts the quit message with exit code 0.
    static void Quit(int code);

    void SkipFrameTime() { m_bAdvance = 0; }
    void ResumeFrameTime() { m_bAdvance = 1; }
    CGUIScale* GetGUIScale(CGUIScale* scale) const;
    void SetGUIScale(float x, float y);

    NoltMiniInput* GetInput() { return &m_Input; }
    // Its DirectSound device is null when sound could not be started.
    SoundManager* GetSoundManager() { return &m_SoundManager; }
    CNoltWnd* GetRootWnd() { return &m_RootWnd; }
    CProto* GetLog() { return &m_Log; }
    CValueScript* GetSystemSettings() { return &m_SysSettings; }
    HWND GetWindow() const { return m_hWnd; }
    double GetTotalTime() const { return m_dTotalTime; }
    int32_t IsRunning() const { return m_bRunning; }
    void SetRunning(int32_t running) { m_bRunning = running; }
    // The last WM_ACTIVATE state (0 inactive).
    int32_t GetActiveFlag() const { return m_nActive; }
    uint32_t GetClockShift() const { return m_nClockShift; }
    double GetClockPeriod() const { return m_dClockPeriod; }

    HINSTANCE m_hInstance;
    const char* m_pCmdLine;

protected:
    NoltMiniInput m_Input;
    int32_t m_nInputExclusive;
    CValueScript m_SysSettings;
    CValueScript m_SoundSettings;
    SoundManager m_SoundManager;  // uninitialised while the program runs without sound
    double m_dClockPeriod;
    uint32_t m_nClockShift;
    double m_dTotalTime;
    int32_t m_bAdvance;
    float m_fResBaseX;
    float m_fResBaseY;
    float m_fGUIScaleX;
    float m_fGUIScaleY;
    HWND m_hWnd;
    int32_t m_bRunning;
    int32_t m_nActive;
    CNoltWnd m_RootWnd;
    CProto m_Log;

private:
    HRESULT CreateMainWindow(int iconResourceId);

    bool m_bClassRegistered;
    bool m_bFirstFrame;
    double m_dPrevTime;
};
