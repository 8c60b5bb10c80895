// CLabSession: the application started headless inside a game tree.
#include "LabSession.h"

#include <unistd.h>

#include <climits>
#include <filesystem>

#include "app/QORApp.h"
#include "engine/frame/Proto.h"
#include "game/Game.h"
#include "scene/level/Level.h"
#include "scene/objects/M3DOMWorld.h"
#include "scene/objects/M3DOManager.h"
#include "testing/D3DTesting.h"

namespace labkit {

// Defined here and not in the header, where CQORApp is only declared: the unique_ptr needs the
// full type to destroy it.
CLabSession::CLabSession() = default;

CLabSession::~CLabSession() { Close(); }

// Closes an earlier session, then builds up in stages that lean on each other: folder, window,
// log, renderer, graphics, shaders, game. A failing stage returns at once and leaves what was
// already made to Close, which the destructor and the next Open both call.
bool CLabSession::Open(const std::string& gameTree, const std::string& logPath, const char* loaderKey,
                       std::string& error, int width, int height)
{
    Close();
    char here[PATH_MAX];
    if (!getcwd(here, sizeof here)) {
        error = "the working folder is unknown";
        return false;
    }
    m_Previous = here;
    // Made absolute before chdir, or a relative log path would land inside the game tree.
    const std::string log = std::filesystem::absolute(logPath).string();
    // The script is looked for first, so a folder without it is not entered.
    if (!std::filesystem::exists(std::filesystem::path(gameTree) / "scripts/elements/elements.fsc") ||
        chdir(gameTree.c_str()) != 0) {
        error = gameTree + ": no game tree (scripts/elements/elements.fsc is missing)";
        return false;
    }
    m_hWnd = platform::testing::CreateHiddenWindow(width, height);
    m_pApp = std::make_unique<CQORApp>();
    m_pApp->GetLog()->Open(log.c_str());
    if (!m_hWnd || m_pApp->GetRenderer()->Create(m_hWnd, width, height, 32, FALSE, D3DMULTISAMPLE_NONE, FALSE, 16384,
                                                 8192, 4096, nullptr, FALSE, FALSE) != S_OK) {
        error = "no renderer (run with SDL_VIDEODRIVER=offscreen where there is no display)";
        return false;
    }
    m_pApp->m_GfxGame.Init(m_pApp->GetRenderer());
    if (m_pApp->m_GfxGame.LoadScript("scripts/gfx/gfx.vsc", nullptr) != S_OK) {
        error = "scripts/gfx/gfx.vsc does not load (see " + log + ")";
        return false;
    }
    // The shader loader is handed the game graphics, so these have to be loaded by now.
    m_pApp->m_ShaderLoader.SetRenderer(m_pApp->GetRenderer());
    if (m_pApp->m_ShaderLoader.Load("scripts/shaders/shaders.shd", &m_pApp->m_GfxGame) != S_OK) {
        error = "scripts/shaders/shaders.shd does not load (see " + log + ")";
        return false;
    }
    m_pApp->CreateCamera();
    m_pApp->RestoreRenderStates();
    m_pApp->SetLoaderKey(loaderKey);
    m_pGame = m_pApp->m_pGame;
    m_pGame->InitEffects();
    m_pGame->Init();
    if (!m_pGame->IsInitialised()) {
        error = "the game does not start in " + gameTree + " (see " + log + ")";
        return false;
    }
    // Borrowed pointers, valid only while the application lives; they are set last, so after a
    // failed Open the level, manager and world stay null.
    m_pLevel = m_pGame->m_pLevel;
    m_pManager = m_pApp->m_pM3DOManager;
    m_pWorld = m_pManager->GetSceneWorld();
    // The same step that CLabRunner::Run passes to StepFrame.
    m_pApp->m_dStepTime = kStep;
    return true;
}

// Copes with a session that was never opened or got only partway, since it tests what exists. The
// order runs backwards: the level is stopped and cleared while the game still lives, device
// objects are released before the application goes, and the window goes last because the renderer
// was created on it.
void CLabSession::Close()
{
    if (m_pLevel && m_pLevel->m_bRunning)
        m_pLevel->StartStop();
    // The level keeps the heat cones of its candles until its elements are removed; its destructor does
    // not remove them.
    if (m_pLevel)
        m_pLevel->Clear();
    m_pGame = nullptr;
    m_pLevel = nullptr;
    m_pManager = nullptr;
    m_pWorld = nullptr;
    if (m_pApp) {
        m_pApp->m_GfxGame.Clear();
        m_pApp->GetRenderer()->ReleaseDeviceObjects();
    }
    m_pApp.reset();
    if (m_hWnd)
        platform::testing::DestroyHiddenWindow(m_hWnd);
    m_hWnd = nullptr;
    // An empty m_Previous means there is no folder to return to, so a second Close leaves the
    // working folder alone.
    if (!m_Previous.empty() && chdir(m_Previous.c_str()) != 0)
        m_Previous.clear();
    m_Previous.clear();
}

}  // namespace labkit
