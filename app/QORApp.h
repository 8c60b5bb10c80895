// CQORApp: the one application object. It derives from the 3D frame, owns the graphics handlers, the
// shader loader, the sound-effect handler, the CD player, the two settings scripts and the settings
// fields, and on the heap the camera, the scene object manager and the game logic. Run starts the engine,
// runs the start-up, pumps messages with one frame per pass and returns the exit code.
//
// Index of the members, by the file that defines them:
//   QORApp.cpp         construction, destruction, Run, Init, Exit, the run options
//   AppStartUp.cpp     GameInit and its steps: InitGfx, InitSoundFX, BuildDisplayModeList, the dialogs and the
//                      desktop, the sound settings
//   LoadingScreen.cpp  DrawLoadingScreen, LoadingProgress and TextureOf
//   AppFrame.cpp       Update, StepFrame, the pause key, the cursor hook, the CD track advance
//   AppRender.cpp      Render, RestoreRenderStates
//   AppSettings.cpp    ReadConfig, ReadLabs, SaveConfig and the settings fields
//   AppDialogs.cpp     ShowMessageBox, ShowInputBox and the registry of the game's GUI classes
#pragma once

#include <windows.h>

#include <cstdint>

#include "app/DlgChooseLevel.h"
#include "app/DlgCreditsMenu.h"
#include "app/DlgFileOpen.h"
#include "app/DlgLabChoose.h"
#include "app/DlgLevelDone.h"
#include "app/DlgLevelProperty.h"
#include "app/DlgMemoBox.h"
#include "app/DlgOptionMenu.h"
#include "app/DlgStartLevel.h"
#include "app/StepAccumulator.h"
#include "app/WndDesktop.h"
#include "engine/core/PointerList.h"
#include "engine/frame/Nolt3DGame.h"
#include "engine/gui/NoltDlg.h"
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

// One display mode offered by the options dialog: height first, then width, in pixels.
struct CDisplayModeRecord {
    uint32_t nHeight;
    uint32_t nWidth;
};
typedef CPointerListT<CDisplayModeRecord*> CDisplayModeRecordList;

class CQORApp : public CNolt3DGame {
public:
    static constexpr int kIconResource = 102;
    static constexpr int kIEPathSize = 512;
    static constexpr int kUserNameSize = 64;
    static constexpr int kLabNameSize = 128;
    static constexpr int kLoaderKeySize = 20;
    static constexpr BYTE kPauseKey = 197;  // DirectInput code of the Pause key
    static constexpr int kDesignWidth = 1024;
    static constexpr int kDesignHeight = 768;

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
    void OnDeviceReset() override { RestoreRenderStates(); }

    // ---- AppStartUp.cpp ----
    // The application's start-up behind the loading screen: 0, E_FAIL, or the negative result of a
    // settings load.
    HRESULT GameInit();
    HRESULT InitGfx();
    // Sound-effect start-up: 0 or E_FAIL (the game then goes on without sound effects).
    HRESULT InitSoundFX();
    // The 4:3 modes of the adapter, each size once, in the order of first appearance.
    void BuildDisplayModeList();
    CDisplayModeRecordList* GetDisplayModes() const { return m_pDisplayModes; }

    // ---- LoadingScreen.cpp ----
    // Draws one frame of the loading screen, presents it and turns the gears one step.
    void DrawLoadingScreen();
    static void LoadingProgress(void* app);
    float GetBigGearAngle() const { return m_fBigGearAngle; }

    // ---- AppFrame.cpp ----
    HRESULT Update(double elapsed) override;
    // One fixed simulation step of the given length (0 while paused).
    HRESULT StepFrame(double step);
    LRESULT OnSetCursor() override;
    void OnMCINotify(WPARAM code, LPARAM device) override;
    const CStepAccumulator& GetStepAccumulator() const { return m_Steps; }

    // ---- AppRender.cpp ----
    HRESULT Render() override;
    // The game's camera, looking at the board from the front, made the renderer's.
    void CreateCamera();
    // The application's fixed device states: camera, light, material, texture detail and filters.
    void RestoreRenderStates();
    // The minification, magnification and mipmap filters of every texture stage by TextureFilter.
    void ApplyTextureFilters();

    // Command-line options of the run: quit after that many frames (0 runs on) and write the picture of the
    // last one to the screenshot path (empty for none).
    void SetQuitAfterFrames(int32_t frames) { m_nQuitAfterFrames = frames; }
    void SetScreenshotPath(const char* path);
    int32_t GetFrameCount() const { return m_nFrameCount; }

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

    CDisplayModeRecordList* m_pDisplayModes;
    CGfxHandler m_GfxGUI;
    // The desktop window, parent of the dialogs.
    CWndDesktop m_Desktop;
    // The nine dialogs that live for the whole run, each laid out by its layout script.
    CDlgOptionMenu m_DlgOptionMenu;
    CDlgCreditsMenu m_DlgCreditsMenu;
    CDlgMemoBox m_DlgMemoBox;
    CDlgLevelProperty m_DlgLevelProperty;
    CDlgLevelDone m_DlgLevelDone;
    CDlgFileOpen m_DlgFileOpen;
    CDlgStartLevel m_DlgStartLevel;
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
    CDlgChooseLevel m_DlgChooseLevel;
    CDlgLabChoose m_DlgLabChoose;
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
    // Writes the loading screen's back buffer once when the run was asked for it.
    void SaveLoadingShot();
    // A dialog with its class record, layout and desktop id, in the order of loading.
    struct DialogRow {
        CNoltDlg& (*dialog)(CQORApp& app);
        CNoltClass* (*record)();
        const char* layout;
        const char* name;
        int32_t desktopId;
    };
    static const DialogRow kDialogs[];
    CNoltDlg& Dialog(const DialogRow& row);
    // The memo field of the memo box and of the level properties: font, renderer and text metrics.
    void ConfigureMemo(CDlgMemoBox& dialog);

    // The Direct3D texture of a texture resource; null without one.
    static IDirect3DTexture8* TextureOf(CGfxResource* resource);
    HRESULT LoadLoadingGfx();
    HRESULT LoadGfxScript(CGfxHandler& handler, const char* initText, const char* loadText, const char* path);
    HRESULT LoadDialogs();
    void CreateDesktop();
    void HandlePauseKey();
    void DrawShadowDarkening(IDirect3DDevice8* device);
    void DrawPauseBanner(IDirect3DDevice8* device);
    void DrawSoftwareCursor(IDirect3DDevice8* device);
    // Counts the frame; at the frame the options name it writes the screenshot and posts the quit.
    void EndFrame();
    void ReadOptions(const char* commandLine);
    void Log(int level, const char* format, ...)
#if defined(__GNUC__)
        __attribute__((format(printf, 3, 4)))
#endif
        ;

    CStepAccumulator m_Steps;
    CGfxResource* m_apLoadingPictures[3];
    bool m_bLoadingPicturesFound;
    float m_fBigGearAngle;
    float m_fSmallGearAngle;
    int32_t m_nQuitAfterFrames;
    int32_t m_nFrameCount;
    CNoltString m_ScreenshotPath;
    CNoltString m_LoadingShotPath;  // written once, by the first loading screen drawn
    char m_szLoaderKey[kLoaderKeySize + 1];
    bool m_bConfigRead;
    bool m_bLabsRead;
    bool m_bStartedUp;
    bool m_bGameFailed;
};
