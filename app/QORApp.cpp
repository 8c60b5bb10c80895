// CQORApp: construction, destruction, the run loop, Init and Exit, and the run options.
#include "app/QORApp.h"

#include <algorithm>
#include <cstdarg>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "app/SkinDraw.h"
#include "engine/frame/Proto.h"
#include "engine/render/Camera.h"
#include "game/Game.h"
#include "scene/objects/M3DOManager.h"

namespace {

const char* const kFramesOption = "--frames";
const char* const kScreenshotOption = "--screenshot";
const char* const kLoadingShotOption = "--loading-screenshot";

// The words of a command line; a word in double quotes may hold blanks.
std::vector<std::string> Words(const char* line)
{
    std::vector<std::string> words;
    std::string word;
    bool quoted = false;
    bool any = false;
    for (const char* c = line ? line : ""; *c; ++c) {
        if (*c == '"') {
            quoted = !quoted;
            any = true;
        } else if (*c == ' ' && !quoted) {
            if (any)
                words.push_back(word);
            word.clear();
            any = false;
        } else {
            word += *c;
            any = true;
        }
    }
    if (any)
        words.push_back(word);
    return words;
}

}  // namespace

// The clocks are set before the game logic is made: its constructor reads the game time.
CQORApp::CQORApp()
    : m_pDisplayModes(nullptr), m_nCDStartVolume(0), m_nCDTrack(1), m_dMainTime(0.0), m_dStepTime(0.0),
      m_dGameTime(0.0), m_pM3DOManager(nullptr), m_pGame(nullptr), m_nCursorX(0), m_nCursorY(0), m_pCamera(nullptr),
      m_pMenuFont(nullptr), m_pMenuFontTexture(nullptr), m_pMousePointer(nullptr), TextureQuality(0), TextureFilter(0),
      Shadows(0), SoftwareCursor(0), SoundFX(0), SoundFXVol(0), Speech(0), SpeechVol(0), Music(0), MusicGameVol(0),
      MusicCDVol(0), MusicCDOrder(0), CommentFrequency(0), Professor(0),
      ToolTips(0), LabNameGame{}, LabNameEditor{}, IEPath{}, UserName{}, m_bPaused(0), m_apLoadingPictures{},
      m_bLoadingPicturesFound(false), m_fBigGearAngle(0.0f), m_fSmallGearAngle(0.0f), m_nQuitAfterFrames(0),
      m_nFrameCount(0), m_szLoaderKey{}, m_bConfigRead(false), m_bLabsRead(false), m_bStartedUp(false),
      m_bGameFailed(false)
{
    m_pM3DOManager = new M3DOManager(&m_GfxGame, &m_ShaderLoader, GetRenderer(), GetLog(), &m_dStepTime, &m_dMainTime);
    m_pGame = new CQORGame(this);
    GetGUIClasses(nullptr);
}

// The game logic goes before the scene graph: its level, connectors, cloths and bodies point into it. The
// dialogs and the desktop leave their parents as they are destroyed, before the root window.
CQORApp::~CQORApp()
{
    CSkinDraw::ForgetApplication();
    if (m_pDisplayModes) {
        for (POSITION pos = m_pDisplayModes->GetHeadPosition(); pos;)
            delete m_pDisplayModes->GetNext(pos);
        delete m_pDisplayModes;
        m_pDisplayModes = nullptr;
    }
    delete m_pCamera;
    m_pCamera = nullptr;
    delete m_pGame;
    m_pGame = nullptr;
    delete m_pM3DOManager;
    m_pM3DOManager = nullptr;
}

void CQORApp::SetLoaderKey(const char* key)
{
    std::snprintf(m_szLoaderKey, sizeof m_szLoaderKey, "%s", key ? key : "");
}

void CQORApp::SetScreenshotPath(const char* path) { m_ScreenshotPath = path ? path : ""; }

void CQORApp::Log(int level, const char* format, ...)
{
    va_list args;
    va_start(args, format);
    GetLog()->LogV(level, format, args);
    va_end(args);
}

// "--frames N" ends the run after N frames, "--screenshot FILE" writes the last frame as a PNG picture,
// "--loading-screenshot FILE" the first picture of the loading screen.
void CQORApp::ReadOptions(const char* commandLine)
{
    const std::vector<std::string> words = Words(commandLine);
    for (size_t i = 0; i + 1 < words.size(); ++i) {
        if (words[i] == kFramesOption)
            m_nQuitAfterFrames = std::max(0, std::atoi(words[++i].c_str()));
        else if (words[i] == kScreenshotOption)
            m_ScreenshotPath = words[++i].c_str();
        else if (words[i] == kLoadingShotOption)
            m_LoadingShotPath = words[++i].c_str();
    }
    if (m_ScreenshotPath.GetLength() > 0 && m_nQuitAfterFrames == 0)
        m_nQuitAfterFrames = 1;
}

int CQORApp::Run(HINSTANCE instance, const char* scriptKey, const char* commandLine)
{
    m_hInstance = instance;
    m_pCmdLine = commandLine;
    ReadOptions(commandLine);
    SetScriptKey(scriptKey);
    if (FAILED(CNolt3DGame::Init(kIconResource)))
        return static_cast<int>(E_FAIL);
    SetScriptLog(GetLog());
    Init();
    SetRunning(1);
    for (;;) {
        MSG msg;
        if (PeekMessageA(&msg, nullptr, 0, 0, PM_REMOVE)) {
            if (msg.message == WM_QUIT) {
                Exit();
                return FAILED(SaveConfig()) ? static_cast<int>(E_FAIL) : static_cast<int>(msg.wParam);
            }
            TranslateMessage(&msg);
            DispatchMessageA(&msg);
        }
        if (IsRunning())
            RunFrame();
    }
}

void CQORApp::Init()
{
    CNolt3DGame::Init();
    m_bStartedUp = SUCCEEDED(GameInit());
    // A game logic that could not load its element script has asked for its own exit code.
    if (!m_bStartedUp && !m_bGameFailed)
        Quit(0);
}

// A start-up that did not complete leaves the display settings as they are too.
void CQORApp::Exit()
{
    SaveConfig();
    if (m_bStartedUp)
        CNolt3DGame::Exit();
    else
        GetRenderer()->ReleaseDeviceObjects();
}
