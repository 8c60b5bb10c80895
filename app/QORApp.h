// CQORApp: the one application object. It derives from the 3D frame, owns the graphics handlers, the
// shader loader, the sound-effect handler, the CD player, the two settings scripts and the settings
// fields, and on the heap the camera, the scene object manager and the game logic. Run starts the engine,
// runs the start-up, pumps messages with one frame per pass and returns the exit code.
//
// Index of the members, by the file that defines them:
//   QORApp.cpp         construction, destruction, Run, Init, Exit, the start-up steps
//   AppSettings.cpp    ReadConfig, ReadLabs, SaveConfig and the settings fields
//   AppDialogs.cpp     ShowMessageBox, ShowInputBox and the registry of the game's GUI classes
#pragma once

#include <windows.h>

#include <cstdint>

#include "app/WndDesktop.h"
#include "engine/frame/Nolt3DGame.h"
#include "engine/render/GfxResource.h"
#include "engine/render/ShaderScript.h"
#include "engine/script/ValueScript.h"
#include "engine/sound/CDAudio.h"
#include "engine/sound/SoundObject.h"

class CBitmapFont;
class CCamera;
class CNoltClass;
class CNoltString;
class CQORGame;
class M3DOManager;

class CQORApp : public CNolt3DGame {
public:
    static constexpr int kIconResource = 102;
    static constexpr int kIEPathSize = 512;
    static constexpr int kUserNameSize = 64;
    static constexpr int kLabNameSize = 128;
    static constexpr int kLoaderKeySize = 20;

    CQORApp();
    ~CQORApp() override;

    // Runs the program: engine start-up, application start-up, the message loop; the exit code.
    int Run(HINSTANCE instance, const char* scriptKey, const char* commandLine);
    // The key of element scripts, labs and exported experiments; kept for the game logic.
    void SetLoaderKey(const char* key);
    const char* GetLoaderKey() const { return m_szLoaderKey; }

    void Init() override;
    void Exit() override;
    void OnEnterSizeMove() override { SkipFrameTime(); }
    void InvalidateDeviceObjects() override { SkipFrameTime(); }

    // True once every start-up step succeeded; only then are the settings saved at exit.
    bool IsStartedUp() const { return m_bStartedUp; }
    CSoundFXHandler& GetSoundFXHandler() { return m_SoundFX; }
    CWndDesktop* GetDesktop() { return &m_Desktop; }
    CGfxHandler* GetGuiGfx() { return &m_GfxGUI; }
    CGfxHandler* GetGameGfx() { return &m_GfxGame; }
    // The menu font and its texture as the GUI graphics script holds them; null when it lacks them.
    CGfxResource* GetMenuFont() const { return m_pMenuFont; }
    CGfxResource* GetMenuFontTexture() const { return m_pMenuFontTexture; }

    // ---- AppDialogs.cpp ----
    // Opens a modal message box over the owner and returns its window ID at once (0 when nothing was
    // opened); the owner later receives OnNotify(ID, button flag | 0x80000000).
    int32_t ShowMessageBox(const char* text, const char* caption, CNoltWnd* owner, uint32_t flags);
    // Opens a modal input box for a name over the owner; the bound string follows what is typed.
    int32_t ShowInputBox(const char* caption, const char* text, CNoltString* bound, uint32_t maxLength, CNoltWnd* owner,
                         uint32_t flags, const char* initialText, const char* allowedChars);
    // The class records of the game's windows and controls, which dialog layouts name.
    static CNoltClass* const* GetGUIClasses(int* count);

    // ---- AppSettings.cpp ----
    // Reads section "Config" of the settings into the fields; the load's negative result is returned.
    HRESULT ReadConfig();
    HRESULT ReadLabs();
    // Writes the fields back: 0, or the negative result of the first save that failed. Nothing is
    // written for a script that was never read.
    HRESULT SaveConfig();

    CGfxHandler m_GfxGUI;
    CGfxHandler m_GfxGame;
    CGfxHandler m_GfxLoading;
    CShaderScriptLoader m_ShaderLoader;
    CSoundFXHandler m_SoundFX;
    CCDAudio m_CDAudio;
    DWORD m_nCDStartVolume;
    int32_t m_nCDTrack;
    double m_dMainTime;
    double m_dStepTime;
    double m_dGameTime;
    M3DOManager* m_pM3DOManager;
    CQORGame* m_pGame;
    int32_t m_nCursorX;
    int32_t m_nCursorY;
    CCamera* m_pCamera;
    CGfxResource* m_pMenuFont;
    CGfxResource* m_pMenuFontTexture;
    CGfxResource* m_pMousePointer;
    CWndDesktop m_Desktop;
    CValueScript m_ConfigScript;
    CValueScript m_LabsScript;
    uint32_t TextureQuality;
    uint32_t TextureFilter;
    int32_t Shadows;
    int32_t SoftwareCursor;
    int32_t SoundFX;
    int32_t SoundFXVol;
    int32_t Speech;
    int32_t SpeechVol;
    uint32_t Music;
    int32_t MusicGameVol;
    int32_t MusicCDVol;
    uint32_t MusicCDOrder;
    int32_t CommentFrequency;
    int32_t Professor;
    int32_t ToolTips;
    char LabNameGame[kLabNameSize];
    char LabNameEditor[kLabNameSize];
    char IEPath[kIEPathSize];
    char UserName[kUserNameSize];
    BYTE m_bPaused;

private:
    // The start-up steps this application has so far: settings, game graphics and shaders, the effects
    // and the game logic. False at the first step that fails.
    bool StartUp();
    bool InitGameGfx();
    void Log(int level, const char* format, ...)
#if defined(__GNUC__)
        __attribute__((format(printf, 3, 4)))
#endif
        ;

    char m_szLoaderKey[kLoaderKeySize + 1];
    bool m_bConfigRead;
    bool m_bLabsRead;
    bool m_bStartedUp;
    bool m_bGameFailed;
};
