// CWndDesktop: focus on mouse motion, the file dialog's choice and the answers of the game's questions.
#include "app/WndDesktop.h"

#include <cstdio>
#include <cstring>

#include "app/DeferredDestroy.h"
#include "app/FileChoice.h"
#include "app/QORApp.h"
#include "engine/gui/NoltListBox.h"
#include "engine/input/NoltMiniInput.h"
#include "engine/script/Lab.h"
#include "engine/script/MemoryChunk.h"
#include "game/Game.h"
#include "scene/level/Level.h"

NOLT_IMPLEMENT_CLASS(CWndDesktop, CNoltWnd);

namespace {

const int32_t kYes = 2;
const int32_t kNo = 4;
const int32_t kCancel = 16;
const int32_t kInputModeOverwrite = 1;

}  // namespace

CWndDesktop::CWndDesktop() : m_nQuestionBoxID(0), m_nInputBoxID(0) {}

// Boxes that closed themselves are deleted with the desktop at the latest.
CWndDesktop::~CWndDesktop() { CDeferredDestroy::Flush(); }

// Runs after the frame's input routing: the boxes that closed themselves inside their buttons' handlers
// are deleted here, where no handler of theirs is running any more.
HRESULT CWndDesktop::Update(double dt)
{
    CDeferredDestroy::Flush();
    return CNoltWnd::Update(dt);
}

void CWndDesktop::OnMouse(CInputEvent* event)
{
    const bool motion = event->type == CInputEvent::kMotionX || event->type == CInputEvent::kMotionY;
    if (motion && !HasFocus())
        SetFocusWindow(this);
}

CQORApp* CWndDesktop::App() const { return dynamic_cast<CQORApp*>(m_pGame); }

void CWndDesktop::OnNotify(int32_t id, int32_t code)
{
    CQORApp* app = App();
    if (!app || !app->m_pGame)
        return;
    const uint32_t bits = static_cast<uint32_t>(code);
    if (!(bits & kAnswerBit) && id == kFileDialogID)
        OnFileChosen(app);
    if (id != m_nQuestionBoxID)
        return;
    switch (static_cast<int32_t>(bits & ~kAnswerBit)) {
        case kYes:
            OnYes(app);
            break;
        case kNo:
            OnNo(app);
            break;
        case kCancel:
            app->m_pGame->m_nOpenDialog = 0;
            break;
        default:
            break;
    }
}

// The export writes the experiment selected in the experiment dialog's list; the import reads the file
// into the editor's lab. Either way the next file dialog opens in the folder shown now.
void CWndDesktop::OnFileChosen(CQORApp* app)
{
    CFileChoice* choice = dynamic_cast<CFileChoice*>(GetChildByID(kFileDialogID));
    if (!choice)
        return;
    CQORGame* game = app->m_pGame;
    const char* path = choice->GetChosenPath();
    if (!game->m_bFileDialogImport) {
        CNoltWnd* dialog = GetChildByID(kExperimentDialogID);
        CNoltListBox* list = dialog ? dynamic_cast<CNoltListBox*>(dialog->GetChildByID(kExperimentListID)) : nullptr;
        CMemoryChunk* experiment =
            list ? reinterpret_cast<CMemoryChunk*>(list->GetItemData(list->GetSelectedItem())) : nullptr;
        game->ExportExperiment(experiment, path, app->GetLoaderKey());
    } else {
        // The file as it is named on disk, so that an extension in other letter case still opens.
        game->ImportExperiment(choice->GetChosenFile(), app->GetLoaderKey());
    }
    const char* folder = choice->GetShownFolder();
    if (std::strlen(folder) >= sizeof app->IEPath)
        app->GetLog()->Log(2, "CWndDesktop - the folder %s is cut to %zu characters", folder, sizeof app->IEPath - 1);
    std::snprintf(app->IEPath, sizeof app->IEPath, "%s", folder);
}

void CWndDesktop::OnYes(CQORApp* app)
{
    CQORGame* game = app->m_pGame;
    if (game->m_bLabGame) {
        game->ShowStartScreen();
        return;
    }
    if (game->m_nInputMode == kInputModeOverwrite)
        CarryOutOverwrite(app);
    game->OnQuestionAnswer(1);
}

void CWndDesktop::OnNo(CQORApp* app)
{
    CQORGame* game = app->m_pGame;
    game->m_nOpenDialog = 0;
    if (game->m_bLabGame)
        return;
    if (game->m_nInputMode == kInputModeOverwrite)
        game->m_nInputMode = 0;
    else
        game->OnQuestionAnswer(0);
}

// The level takes the name of the experiment it overwrites and that experiment's place in the lab order;
// then the input box that asked is closed as by its Cancel button.
void CWndDesktop::CarryOutOverwrite(CQORApp* app)
{
    CQORGame* game = app->m_pGame;
    CLab* lab = game->m_pLab;
    CQORLevel* level = game->m_pLevel;
    CMemoryChunk* namesake = lab ? lab->GetOverwriteEntry() : nullptr;
    if (namesake && level) {
        std::snprintf(level->m_szName, sizeof level->m_szName, "%s", namesake->GetName());
        CMemoryChunk* current = lab->GetCurrentExperiment();
        if (!current)
            current = lab->AddExperiment(level->m_szName);
        lab->ReplaceExperiment(namesake, current);
        level->SaveCurrent();
        CNoltWnd* dialog = GetChildByID(kExperimentDialogID);
        CNoltListBox* list = dialog ? dynamic_cast<CNoltListBox*>(dialog->GetChildByID(kExperimentListID)) : nullptr;
        if (list)
            game->FillExperimentList(list);
    }
    if (CNoltWnd* inputBox = m_nInputBoxID ? GetChildByID(m_nInputBoxID) : nullptr)
        inputBox->OnNotify(kCancel, inputBox->GetID());
    game->m_nInputMode = 0;
}
