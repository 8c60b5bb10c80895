// CQORApp: the start-up behind the loading screen: settings, graphics, sound effects, display modes, the
// dialogs and the desktop, the game logic, the CD and the sound settings.
#include <sys/stat.h>

#include <cmath>
#include <cstdint>

#include "app/QORApp.h"
#include "engine/render/Camera.h"
#include "game/Game.h"
#include "scene/objects/M3DOMScripter.h"
#include "scene/objects/M3DOManager.h"

namespace {

// Takes the program from its first window to the start screen. GameInit runs the steps in order,
// as later ones build on earlier ones: loading pictures, settings, graphics and shaders, dialogs,
// the desktop that holds them, then the game. LoadGfxScript serves the three graphics handlers,
// and the kDialogs table drives both LoadDialogs and CreateDesktop. A failing step returns its
// error to GameInit, which stops, except that the game may run without sound effects.
const char* const kGfxLoadingPath = "scripts/gfx/loading.vsc";
const char* const kGfxGUIPath = "scripts/gfx/gui.vsc";
const char* const kGfxGamePath = "scripts/gfx/gfx.vsc";
const char* const kShaderPath = "scripts/shaders/shaders.shd";
const char* const kSoundFXPath = "scripts/sound/soundfx.vsc";
const double kFourToThree = 1.3333;
const double kAspectTolerance = 0.01;
// Must be at least the highest desktopId in kDialogs: CreateDesktop counts up to it, and a row
// with a higher id would never join the desktop.
const int32_t kLastDialogId = 10;
const uint32_t kMemoLineHeight = 20;

// A folder, or a path that stat cannot read, counts as missing.
bool FileExists(const char* path)
{
    struct stat info;
    return stat(path, &info) == 0 && S_ISREG(info.st_mode);
}

}  // namespace

// The rows stand in loading order; the last number is the id under the desktop, which
// CreateDesktop goes by. The table is static, so each row reaches its dialog through a function
// that takes the app. No row has id 4.
const CQORApp::DialogRow CQORApp::kDialogs[] = {
    {[](CQORApp& app) -> CNoltDlg& { return app.m_DlgOptionMenu; }, &CDlgOptionMenu::GetThisClass,
     "scripts/gui/optionmenu.vsc", "OptionMenu", 1},
    {[](CQORApp& app) -> CNoltDlg& { return app.m_DlgCreditsMenu; }, &CDlgCreditsMenu::GetThisClass,
     "scripts/gui/creditsmenu.vsc", "Credits", 3},
    {[](CQORApp& app) -> CNoltDlg& { return app.m_DlgChooseLevel; }, &CDlgChooseLevel::GetThisClass,
     "scripts/gui/chooselevel.vsc", "ChooseLevel", 5},
    {[](CQORApp& app) -> CNoltDlg& { return app.m_DlgLabChoose; }, &CDlgLabChoose::GetThisClass,
     "scripts/gui/labchoose.vsc", "LabChoose", 6},
    {[](CQORApp& app) -> CNoltDlg& { return app.m_DlgFileOpen; }, &CDlgFileOpen::GetThisClass,
     "scripts/gui/fileopen.vsc", "FileOpen", 9},
    {[](CQORApp& app) -> CNoltDlg& { return app.m_DlgMemoBox; }, &CDlgMemoBox::GetThisClass, "scripts/gui/memobox.vsc",
     "Memobox", 7},
    {[](CQORApp& app) -> CNoltDlg& { return app.m_DlgLevelProperty; }, &CDlgLevelProperty::GetThisClass,
     "scripts/gui/levelproperty.vsc", "LevelProperty", 8},
    {[](CQORApp& app) -> CNoltDlg& { return app.m_DlgLevelDone; }, &CDlgLevelDone::GetThisClass,
     "scripts/gui/leveldone.vsc", "LevelDone", 10},
    {[](CQORApp& app) -> CNoltDlg& { return app.m_DlgStartLevel; }, &CDlgStartLevel::GetThisClass,
     "scripts/gui/startlevel.vsc", "StartLevel", 2},
};

CNoltDlg& CQORApp::Dialog(const DialogRow& row) { return row.dialog(*this); }

// Must run after InitGfx, which looks up m_pMenuFont; the font is null here when the GUI script
// lacks it.
void CQORApp::ConfigureMemo(CDlgMemoBox& dialog)
{
    dialog.SetMemoFont(m_pMenuFont);
    dialog.SetMemoRenderer(GetRenderer());
    dialog.SetMemoLineHeight(kMemoLineHeight);
    dialog.SetMemoFontScale(0.5f, 0.5f, 0.0f);
}

// A step that fails ends the start-up at once; nothing after it runs and nothing is saved at exit.
HRESULT CQORApp::GameInit()
{
    Log(1, "Game::Init -------- Start");
    if (FAILED(GetInitResult())) {
        Log(4, "\tNo renderer");
        return E_FAIL;
    }
    if (FAILED(LoadLoadingGfx()))
        return E_FAIL;
    DrawLoadingScreen();
    // The settings come before the graphics, because InitGfx calls RestoreRenderStates, which
    // reads TextureQuality and TextureFilter.
    HRESULT result = ReadConfig();
    if (FAILED(result))
        return result;
    result = ReadLabs();
    if (FAILED(result))
        return result;
    Log(1, "\tInit Gfx");
    if (FAILED(InitGfx())) {
        Log(4, "\tFAILED");
        return E_FAIL;
    }
    Log(1, "\tOK");
    Log(1, "\tInit Sound");
    if (FAILED(InitSoundFX()))
        Log(4, "\tFAILED, the game goes on without sound effects");
    else
        Log(1, "\tOK");
    BuildDisplayModeList();
    if (FAILED(LoadDialogs()))
        return E_FAIL;
    CreateDesktop();
    CGUIScale scale;
    GetGUIScale(&scale);
    m_RootWnd.SetScale(scale.fScaleX, scale.fScaleY);
    Log(1, "\tOK\n");
    Log(1, "Game::Init -------- End\n");
    M3DOMScripter* scripter = m_pM3DOManager->GetScripter();
    // Set for the length of Init alone, so that later work of the scripter no longer calls
    // LoadingProgress.
    scripter->SetProgressCallback(&CQORApp::LoadingProgress, this);
    m_pGame->Init();
    scripter->SetProgressCallback(nullptr, nullptr);
    m_bGameFailed = !m_pGame->IsInitialised();
    if (m_bGameFailed)
        return E_FAIL;
    // The program opens on the start screen.
    m_pGame->ShowStartScreen();
    m_pGame->m_dNextMenuClipTime = m_dGameTime;
    m_CDAudio.SetNotifyWindow(GetWindow());
    // Read before the sound settings are applied, since SaveConfig sets the CD back to this
    // volume.
    m_nCDStartVolume = m_CDAudio.GetVolume();
    m_DlgOptionMenu.ApplySoundSettings();
    // The pointers are nulled together with the handler's Clear, so that none is left to a loading
    // picture that is gone.
    m_GfxLoading.Clear();
    for (CGfxResource*& picture : m_apLoadingPictures)
        picture = nullptr;
    // The start-up's own time does not reach the first simulation step.
    SkipFrameTime();
    return 0;
}

// A graphics script the game tree lacks is logged by name and gives no resources; the drawing code then
// leaves out what it would have drawn with them.
HRESULT CQORApp::LoadGfxScript(CGfxHandler& handler, const char* initText, const char* loadText, const char* path)
{
    Log(1, "%s", initText);
    handler.Init(GetRenderer());
    Log(1, "\t\tOK");
    Log(1, "%s", loadText);
    // A missing script still counts as success, with the handler already initialised; a script
    // that is there but does not load returns E_FAIL and ends the start-up.
    if (!FileExists(path)) {
        Log(3, "\t\t%s is missing", path);
        return 0;
    }
    if (FAILED(handler.LoadScript(path, nullptr))) {
        Log(3, "\t\tFAILED");
        return E_FAIL;
    }
    Log(1, "\t\tOK");
    return 0;
}

// Sets no progress callback, unlike InitGfx: GameInit first draws the loading screen after this
// returns.
HRESULT CQORApp::LoadLoadingGfx()
{
    return LoadGfxScript(m_GfxLoading, "\t\tInit loading gfx handler", "\t\tLoading loading gfx script",
                         kGfxLoadingPath);
}

// The order counts: the shader loader is handed m_GfxGame, so that handler's script loads first,
// and the camera must exist before RestoreRenderStates, which skips a null one. A menu font or
// pointer picture that is not found is only logged, and DrawPauseBanner and DrawSoftwareCursor
// test for null.
HRESULT CQORApp::InitGfx()
{
    m_GfxGUI.SetProgressCallback(&CQORApp::LoadingProgress, this);
    if (FAILED(LoadGfxScript(m_GfxGUI, "\t\tInit GUI Gfx Handler", "\t\tLoading GUI Gfx Script", kGfxGUIPath)))
        return E_FAIL;
    m_GfxGame.SetProgressCallback(&CQORApp::LoadingProgress, this);
    if (FAILED(LoadGfxScript(m_GfxGame, "\t\tInit Gfx Gfx Handler", "\t\tLoading Gfx Gfx Script", kGfxGamePath)))
        return E_FAIL;
    Log(1, "\t\tInit Shader Handler");
    m_ShaderLoader.SetRenderer(GetRenderer());
    m_ShaderLoader.SetLog(GetLog());
    Log(1, "\t\tOK");
    Log(1, "\t\tLoading Shader Script");
    if (FAILED(m_ShaderLoader.Load(kShaderPath, &m_GfxGame))) {
        Log(3, "\t\tFAILED");
        return E_FAIL;
    }
    Log(1, "\t\tOK");
    CreateCamera();
    RestoreRenderStates();
    m_pMenuFont = m_GfxGUI.FindByName("FONT_MENU_FONT");
    m_pMenuFontTexture = m_GfxGUI.FindByName("FONT_MENU_TEXTURE");
    m_pMousePointer = m_GfxGUI.FindByName("MOUSE_POINTER_TEXTURE");
    for (const char* name : {"FONT_MENU_FONT", "FONT_MENU_TEXTURE", "MOUSE_POINTER_TEXTURE"})
        if (!m_GfxGUI.FindByName(name))
            Log(3, "\t\tGUI resource '%s' is missing", name);
    m_pGame->InitEffects();
    return 0;
}

// The app owns the camera: a second call deletes the old one, and the renderer is handed the new
// one before the method returns. The camera stands at z = -12.8 and looks at the origin, along
// positive z.
void CQORApp::CreateCamera()
{
    delete m_pCamera;
    m_pCamera =
        new CCamera(10.0f, 10.0f, -100.0f, 0.0f, 0.0f, 0.0f, 1.0f, 0.1f, 1000.0f, 40.0f, 0.5235988f, 1.3333334f, 0);
    m_pCamera->SetPosition(D3DXVECTOR3(0.0f, 0.0f, -12.8f));
    m_pCamera->SetTarget(D3DXVECTOR3(0.0f, 0.0f, 0.0f));
    GetRenderer()->SetCamera(m_pCamera);
}

// The listener keeps the sound layer's defaults: the settings the game would make are deferred and never
// committed.
HRESULT CQORApp::InitSoundFX()
{
    GetSoundManager()->Set3DMode(1);
    Log(1, "\t\tInit Sound FX Handler");
    if (FAILED(m_SoundFX.Init(GetSoundManager()))) {
        Log(3, "\t\tFAILED");
        return E_FAIL;
    }
    Log(1, "\t\tOK");
    Log(1, "\t\tInit Sound FX Script");
    if (FAILED(m_SoundFX.Load(kSoundFXPath))) {
        Log(3, "\t\tFAILED");
        return E_FAIL;
    }
    Log(1, "\t\tOK");
    return 0;
}

// Keeps each 4:3 size once, in the renderer's order, however often the size is listed. The list is
// made on the first call; a later call adds to it without duplicates.
void CQORApp::BuildDisplayModeList()
{
    if (!m_pDisplayModes)
        m_pDisplayModes = new CDisplayModeRecordList(1);
    CDisplayModeList* modes = GetRenderer()->GetDisplayModeList();
    for (POSITION pos = modes->GetHeadPosition(); pos;) {
        const D3DDISPLAYMODE& mode = modes->GetNext(pos);
        if (mode.Height == 0)
            continue;
        // 1024 x 768 gives 1.33333, within 0.01 of 1.3333, and is kept; 1280 x 1024 gives 1.25,
        // off by 0.083, and is skipped. The height was tested above, so this cannot divide by
        // zero.
        const double aspect = static_cast<double>(mode.Width) / static_cast<double>(mode.Height);
        if (!(std::fabs(aspect - kFourToThree) < kAspectTolerance))
            continue;
        bool known = false;
        for (POSITION at = m_pDisplayModes->GetHeadPosition(); at && !known;) {
            const CDisplayModeRecord* record = m_pDisplayModes->GetNext(at);
            known = record->nHeight == mode.Height && record->nWidth == mode.Width;
        }
        if (!known)
            m_pDisplayModes->AddTail(new CDisplayModeRecord{mode.Height, mode.Width});
    }
}

// A layout the game tree lacks ends the start-up as a broken one does, and no empty file is left in its
// place.
HRESULT CQORApp::LoadDialogs()
{
    Log(1, "\tInit GameGUI");
    for (const DialogRow& row : kDialogs) {
        CNoltDlg& dialog = Dialog(row);
        dialog.SetRuntimeClass(row.record());
        dialog.AttachGame(this);
        if (!FileExists(row.layout) || FAILED(dialog.LoadLayout(row.layout))) {
            Log(3, "\tFAILED (%s)", row.name);
            return E_FAIL;
        }
        // The cast holds because the address test lets through just these two dialogs. Another
        // dialog with a memo must be added to the test, or it gets no font, renderer or line
        // height here.
        if (&dialog == &m_DlgMemoBox || &dialog == &m_DlgLevelProperty)
            ConfigureMemo(static_cast<CDlgMemoBox&>(dialog));
    }
    m_DlgLevelProperty.SetEditable(true);
    return 0;
}

// Runs after LoadDialogs, as it puts the loaded dialogs under the desktop. The loop counts ids
// from 1 to 10 and searches the table for each, so rows that stand as 1, 3, 5 are attached as 1,
// 2, 3, and id 4 attaches nothing.
void CQORApp::CreateDesktop()
{
    m_Desktop.SetText("Desktop");
    m_Desktop.SetScreenRect(0, 0, kDesignWidth, kDesignHeight);
    m_Desktop.SetDesignRect(0, 0, kDesignWidth, kDesignHeight);
    m_Desktop.SetGame(this);
    m_Desktop.Show();
    m_RootWnd.AddChild(&m_Desktop, 0);
    CNoltWnd::SetFocus(&m_Desktop);
    m_RootWnd.SetGame(this);
    // In the order of their ids, so that the desktop's next child id, which its question boxes take, lies
    // above all of them.
    for (int32_t id = 1; id <= kLastDialogId; ++id)
        for (const DialogRow& row : kDialogs)
            if (row.desktopId == id)
                m_Desktop.AddChild(&Dialog(row), id);
}
