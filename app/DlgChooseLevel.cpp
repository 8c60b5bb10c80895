// CDlgChooseLevel: the experiment list's commands.
#include "app/DlgChooseLevel.h"

#include "app/DlgFileOpen.h"
#include "app/QORApp.h"
#include "engine/gui/NoltListBox.h"
#include "engine/script/Lab.h"
#include "engine/script/MemoryChunk.h"
#include "game/Game.h"
#include "scene/level/Level.h"

// Carries out the commands of the experiment list by passing them on to the game object. OnNotify
// turns a control's ID into one handler call, and the handlers take the chosen experiment from the
// list through Selected. Loading and leaving go through the game's pending actions and then hide
// the dialog. Deleting, importing and exporting only note on the game what is wanted and open
// another window, so they are not finished when the handler returns.
NOLT_IMPLEMENT_CLASS(CDlgChooseLevel, CDlgSkinWood);

CDlgChooseLevel::CDlgChooseLevel()
{
    ModifyStyle(0, kStyleDraggable | kStyleModal);
    Hide();
}

// Null when the child is absent or is not a list box, so callers have to test it.
CNoltListBox* CDlgChooseLevel::List() const { return dynamic_cast<CNoltListBox*>(GetChildByID(kListID)); }

CMemoryChunk* CDlgChooseLevel::Selected() const
{
    CNoltListBox* list = List();
    // The data of each list item is the experiment's pointer stored as an integer.
    return list ? reinterpret_cast<CMemoryChunk*>(list->GetItemData(list->GetSelectedItem())) : nullptr;
}

void CDlgChooseLevel::AskDelete(CQORApp* app, const char* text, const char* caption)
{
    CMemoryChunk* experiment = Selected();
    if (!experiment)
        return;
    // Nothing is deleted here. The experiment and the action are stored before the question
    // appears, and the box's ID is kept on the desktop so that the answer can be matched to it.
    app->m_pGame->m_pExperimentToDelete = experiment;
    app->m_pGame->m_nPendingAction = kPendingDelete;
    app->GetDesktop()->m_nQuestionBoxID = app->ShowMessageBox(text, caption, app->GetDesktop(), kYesNoCancel);
}

// The view keeps its place (one line further for a move down), also when the lab refuses the move.
void CDlgChooseLevel::Move(CQORApp* app, bool down)
{
    CNoltListBox* list = List();
    CMemoryChunk* experiment = Selected();
    if (!list || !experiment)
        return;
    // Read before FillExperimentList rebuilds the list. For the same reason the experiment is
    // found again by its pointer afterwards, as its position has changed.
    const uint32_t first = list->GetFirstVisible();
    app->m_pGame->m_pLab->MoveExperiment(experiment, down);
    app->m_pGame->FillExperimentList(list);
    list->SetSelectedItem(list->FindItemByData(nullptr, reinterpret_cast<intptr_t>(experiment)));
    app->m_pGame->SaveEditorLab();
    list->SetFirstVisible(down ? first + 1 : first);
    list->EnsureSelectionVisible();
}

void CDlgChooseLevel::OpenFileDialog(CQORApp* app, bool import)
{
    CDlgFileOpen* dialog = dynamic_cast<CDlgFileOpen*>(app->GetDesktop()->GetChildByID(CWndDesktop::kFileDialogID));
    CMemoryChunk* experiment = Selected();
    // An import needs no selection, but an export does; this test also protects the GetName call
    // below.
    if (!dialog || (!import && !experiment))
        return;
    CQORGame* game = app->m_pGame;
    // The file dialog reports its result later through its parent, so the direction has to be
    // remembered on the game.
    game->m_bFileDialogImport = import ? 1 : 0;
    // Given without a dot, because the file dialog compares it with the text after the dot.
    dialog->SetFilter("kve");
    dialog->Open(game->Text(import ? "Importing_experiment" : "Exporting_experiment"),
                 game->Text(import ? "Import" : "Export"), app->IEPath, import ? nullptr : experiment->GetName());
}

void CDlgChooseLevel::Load(CQORApp* app)
{
    CMemoryChunk* experiment = Selected();
    if (!experiment)
        return;
    CQORGame* game = app->m_pGame;
    // The experiment and its position in the lab are set before the load action is started.
    game->m_pPendingExperiment = experiment;
    game->m_nLevelID = game->m_pLab->IndexOf(experiment);
    game->DoPendingAction(kActionLoad);
    game->m_nOpenDialog = 0;
    Hide();
}

void CDlgChooseLevel::Leave(CQORApp* app, int32_t action)
{
    CQORGame* game = app->m_pGame;
    game->DoPendingAction(action);
    if (action == kActionNew) {
        // Read after the action has run, so the mark goes to the level that the action leaves in
        // place.
        if (game->m_pLevel)
            game->m_pLevel->m_bModified = 1;
        game->m_nElementCount = 0;
    } else {
        game->m_nOpenDialog = 0;
    }
    Hide();
}

void CDlgChooseLevel::Rename(CQORApp* app)
{
    CNoltListBox* list = List();
    if (list && list->GetSelectedItem() && Selected())
        app->m_pGame->AskRenameExperiment(&list->GetItem(list->GetSelectedItem()));
}

void CDlgChooseLevel::OnNotify(int32_t id, int32_t code)
{
    CQORApp* app = dynamic_cast<CQORApp*>(m_pGame);
    CNoltListBox* list = List();
    if (!app || !app->m_pGame || code < 0)
        return;
    // A double click becomes the load command here, so both ways share one path.
    if (id == kListID && code == kNotifyDoubleClick)
        id = kLoadID;
    if (id == kLoadID)
        Load(app);
    else if (id == kBackID || id == kNewID)
        Leave(app, id == kNewID ? kActionNew : kActionStartScreen);
    else if (id == kRenameID)
        Rename(app);
    else if (id == kListID && code == kNotifyDelete)
        AskDelete(app, "Willst du das Experiment l\xF6schen?", "Level l\xF6schen?");
    else if (id == kDeleteID)
        AskDelete(app, app->m_pGame->Text("want_to_delete_level_q"), app->m_pGame->Text("delete_experiement_q"));
    else if ((id == kUpID || id == kDownID) && list)
        list->Scroll(id == kDownID);
    else if (id == kMoveUpID || id == kMoveDownID)
        Move(app, id == kMoveDownID);
    else if (id == kImportID || id == kExportID)
        OpenFileDialog(app, id == kImportID);
}
