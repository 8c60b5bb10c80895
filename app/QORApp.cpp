// CQORApp: construction, destruction, the run loop, Init and Exit, and the start-up steps.
#include "app/QORApp.h"

#include <cstdarg>
#include <cstdio>
#include <cstring>

#include "app/SkinDraw.h"
#include "engine/frame/Proto.h"
#include "engine/render/Camera.h"
#include "game/Game.h"
#include "scene/objects/M3DOManager.h"

namespace {

const char* const kGfxGUIPath = "scripts/gfx/gui.vsc";
const char* const kGfxGamePath = "scripts/gfx/gfx.vsc";
const char* const kShaderPath = "scripts/shaders/shaders.shd";

}  // namespace

// The clocks are set before the game logic is made: its constructor reads the game time.
CQORApp::CQORApp()
    : m_nCDStartVolume(0), m_nCDTrack(1), m_dMainTime(0.0), m_dStepTime(0.0), m_dGameTime(0.0), m_pM3DOManager(nullptr),
      m_pGame(nullptr), m_nCursorX(0), m_nCursorY(0), m_pCamera(nullptr), m_pMenuFont(nullptr),
      m_pMenuFontTexture(nullptr), m_pMousePointer(nullptr), TextureQuality(0), TextureFilter(0), Shadows(0),
      SoftwareCursor(0), SoundFX(0), SoundFXVol(0), Speech(0), SpeechVol(0), Music(0), MusicGameVol(0), MusicCDVol(0),
      MusicCDOrder(0), CommentFrequency(0), Professor(0),
      ToolTips(0), LabNameGame{}, LabNameEditor{}, IEPath{}, UserName{}, m_bPaused(0), m_szLoaderKey{},
      m_bConfigRead(false), m_bLabsRead(false), m_bStartedUp(false), m_bGameFailed(false)
{
    m_pM3DOManager = new M3DOManager(&m_GfxGame, &m_ShaderLoader, GetRenderer(), GetLog(), &m_dStepTime, &m_dMainTime);
    m_pGame = new CQORGame(this);
    GetGUIClasses(nullptr);
}

// The game logic goes before the scene graph: its level, connectors, cloths and bodies point into it.
CQORApp::~CQORApp()
{
    CSkinDraw::ForgetApplication();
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

void CQORApp::Log(int level, const char* format, ...)
{
    va_list args;
    va_start(args, format);
    GetLog()->LogV(level, format, args);
    va_end(args);
}

int CQORApp::Run(HINSTANCE instance, const char* scriptKey, const char* commandLine)
{
    m_hInstance = instance;
    m_pCmdLine = commandLine;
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
    m_bStartedUp = StartUp();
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

bool CQORApp::StartUp()
{
    Log(1, "Game::Init -------- Start");
    if (FAILED(GetInitResult())) {
        Log(4, "\tNo renderer");
        return false;
    }
    if (FAILED(ReadConfig()) || FAILED(ReadLabs()))
        return false;
    Log(1, "\tInit Gfx");
    if (!InitGameGfx()) {
        Log(4, "\tFAILED");
        return false;
    }
    Log(1, "\tOK");
    m_pGame->InitEffects();
    Log(1, "Game::Init -------- End\n");
    m_pGame->Init();
    m_bGameFailed = !m_pGame->IsInitialised();
    return !m_bGameFailed;
}

bool CQORApp::InitGameGfx()
{
    Nolt3D* renderer = GetRenderer();
    m_GfxGUI.Init(renderer);
    if (FAILED(m_GfxGUI.LoadScript(kGfxGUIPath, nullptr)))
        return false;
    m_GfxGame.Init(renderer);
    if (FAILED(m_GfxGame.LoadScript(kGfxGamePath, nullptr)))
        return false;
    m_ShaderLoader.SetRenderer(renderer);
    m_ShaderLoader.SetLog(GetLog());
    if (FAILED(m_ShaderLoader.Load(kShaderPath, &m_GfxGame)))
        return false;
    m_pCamera =
        new CCamera(10.0f, 10.0f, -100.0f, 0.0f, 0.0f, 0.0f, 1.0f, 0.1f, 1000.0f, 40.0f, 0.5235988f, 1.3333334f, 0);
    m_pCamera->SetPosition(D3DXVECTOR3(0.0f, 0.0f, -12.8f));
    m_pCamera->SetTarget(D3DXVECTOR3(0.0f, 0.0f, 0.0f));
    renderer->SetCamera(m_pCamera);
    m_pMenuFont = m_GfxGUI.FindByName("FONT_MENU_FONT");
    m_pMenuFontTexture = m_GfxGUI.FindByName("FONT_MENU_TEXTURE");
    m_pMousePointer = m_GfxGUI.FindByName("MOUSE_POINTER_TEXTURE");
    return true;
}
