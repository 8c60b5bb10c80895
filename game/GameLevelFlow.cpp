// CQORGame: the level flow: the start screen and its notes, a lab game's experiments one after another,
// the rename and save-as boxes, and the editor's pending actions with the answers to their questions.
#include "game/Game.h"

#include <crtrand.h>

#include <cstring>
#include <ctime>

#include "app/QORApp.h"
#include "engine/gui/NoltListBox.h"
#include "engine/render/Camera.h"
#include "engine/render/ParticleEmitter.h"
#include "engine/script/Lab.h"
#include "engine/script/MemoryChunk.h"
#include "game/FlipCounter.h"
#include "scene/level/Level.h"
#include "scene/objects/M3DOMParticleList.h"
#include "scene/objects/M3DOMWorld.h"
#include "scene/objects/M3DOManager.h"
#include "scene/objects/M3DObject.h"
#include "scene/objects/MO.h"
#include "scene/physics/PhysicsWorld.h"

namespace {

// ShowStartScreen hands this to the physics world after emptying it.
const float kStartGravity = -9.81f;
const float kHalfPi = 1.5707964f;
// The sign picks the side in ShowBoardSide: positive for the game, negative for the editor.
// StartGameAtLevel also uses the value as the board's angular velocity.
const float kBoardTurn = 7.5f;
const uint32_t kNameLength = 24;
// Renaming offers no "No" answer, because there is no pending action to go on with; saving before
// another action does.
const uint32_t kYesCancel = 18;
const uint32_t kYesNoCancel = 22;
// Values of m_nInputMode. ShowStartScreen resets the mode to 0, the same value as kInputSave, so a
// mode of 0 alone does not prove that a save box is open.
const int32_t kInputSave = 0;
const int32_t kInputRename = 2;
const int32_t kExperimentDialogID = 5;
const int32_t kExperimentListID = 3;
// The characters of experiment names (Windows-1252: the umlauts are single bytes), the last a space.
const char kNameChars[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789\xC4\xE4\xD6\xF6\xDC\xFC ";

}  // namespace

const char* CQORGame::ExperimentNameChars() { return kNameChars; }

// The camera looks at the origin from wherever it is placed, so the eye's distance sets the
// framing: 6.8 units for the start screen, 12.8 for a level.
void CQORGame::SetCamera(const D3DXVECTOR3& eye)
{
    if (!m_pApp || !m_pApp->m_pCamera)
        return;
    m_pApp->m_pCamera->SetPosition(eye);
    m_pApp->m_pCamera->SetTarget(D3DXVECTOR3(0, 0, 0));
    m_pApp->m_pCamera->Apply(m_pApp->GetRenderer());
}

// Sounds stop, the frame clock forgets the time of this step and the world loses every body.
void CQORGame::LeaveScene()
{
    if (m_pApp) {
        m_pApp->m_SoundFX.StopAll();
        m_pApp->SkipFrameTime();
    }
    // The bodies go even without an application; only the sounds and the frame clock depend on it.
    m_pPhysicsWorld->Clear();
}

void CQORGame::ShowRoot(MO* root, BYTE shown)
{
    if (!root)
        return;
    root->SetVisible(shown);
    // A hidden root is frozen as well, so visibility and freezing stay opposite for both scene
    // roots.
    root->m_bFrozen = shown ? 0 : 1;
}

// Prepares one experiment of the loaded lab for play, up to the stopped state before the lever is
// thrown. The index must name an existing experiment: OnStartScreenNote checks for an empty lab
// and InitNextLevel checks the upper end before they get here.
void CQORGame::InitLevel(int32_t index)
{
    m_pLevel->LoadCurrent(m_pLab->GetExperiment(index));
    m_pLevel->RebuildAfterEdit();
    ShowBoardSide(kBoardTurn, "mo_buttons_mode_game");
    // The snapshot is taken before the elements are locked and the goal zones hidden, so it holds
    // the level as loaded and not as prepared for play. Moving it below those calls would change
    // what a later Restore brings back.
    m_pLevel->SaveToStream(m_pLevel->m_pEditorSnapshot);
    m_pLevel->RebuildBar();
    m_pLevel->LockPlacedElements();
    m_pLevel->HideGoalZones();
    m_dLastActivityTime = m_pApp ? m_pApp->m_dGameTime : 0.0;
    m_pLevel->m_bSolved = 0;
    // The seed counts whole seconds, so two levels started within the same second get the same
    // random sequence.
    crt_srand(static_cast<unsigned int>(std::time(nullptr)));
    if (!m_bSkipLevelIntro) {
        PlayLevelStartVoice();
        OpenInstructions();
    }
    // The skip request holds for one level only; the next call plays the voice and opens the
    // instructions again unless the flag is set anew.
    m_bSkipLevelIntro = 0;
    m_pLevel->m_bRunning = 0;
    // The lever's angle must agree with m_bRunning, which was just cleared.
    if (MO* lever = StartStopLever())
        lever->ROT.z = 0;
}

// Returns from a level or the editor to the menu. Visibility, lab, camera, counters and pending
// questions are all reset here, so callers need no cleanup of their own beyond saving what they
// want to keep.
void CQORGame::ShowStartScreen()
{
    LeaveScene();
    m_bStartScreen = 1;
    // The game and the editor share the one store in m_pLab, so the game's lab is read again here
    // to replace whatever the editor had loaded. If it is refused for its format the store is
    // empty, and the new-game and continue notes then do nothing.
    LoadLab();
    m_pLevel->Clear();
    m_bLabGame = 0;
    m_pLevel->m_bRunning = 0;
    ShowRoot(m_pMenuRoot, 1);
    ShowRoot(m_pGameRoot, 0);
    if (M3DOManager* manager = Manager())
        manager->GetSceneWorld()->Refresh(nullptr);
    if (MO* signs = m_pMenuRoot ? m_pMenuRoot->FindByName("tmo_startscreen_menu_main", 0) : nullptr)
        for (int i = 0; i < signs->GetChildCount(); ++i)
            if (signs->GetChild(i)->m_vGameA.y == 0)
                signs->GetChild(i)->m_vGameA = signs->GetChild(i)->POSREL;
    SelectBarTab(-1);
    SetCamera(D3DXVECTOR3(0, 0, -6.8f));
    LightStartScreen();
    if (m_pHighscoreCounter) {
        m_pHighscoreCounter->SetShown(1);
        m_pHighscoreCounter->Reset();
    }
    m_pPhysicsWorld->Clear();
    m_pPhysicsWorld->SetGravity(kStartGravity);
    m_abButtonDown[0] = m_abButtonDown[1] = 0;
    m_dNextMenuClipTime = m_pApp ? m_pApp->m_dGameTime : 0.0;
    if (m_pCertificate)
        m_pCertificate->SetVisible(0);
    // With no action pending, a late answer to a question reaches only the default branches of
    // AnswerYes and AnswerNo.
    m_nPendingAction = 0;
    m_nInputMode = 0;
}

// The steam jet of the distributor and the burner's flame (the start screen's missing parts are logged
// when the scene is looked up).
void CQORGame::LightStartScreen()
{
    if (!m_pMenuRoot)
        return;
    if (MO* steam = m_pMenuRoot->FindByName("mo_pipe_distributor_steam", 0))
        CreateSteamJet(steam, steam->POS, D3DXVECTOR3(-1, 0, 0), 2);
    MO* burner = m_pMenuRoot->FindByName("mo_startmenu_bt", 0);
    CTag* heat = burner ? burner->FindTagInSubtree(3, 0) : nullptr;
    if (!burner)
        return;
    // The burner is switched on even when no heat tag is found; only the flame depends on the tag.
    burner->VALN = 1;
    if (M3DOMParticleEntry* flame = heat ? CreateFlame(heat) : nullptr) {
        if (CParticleSystem* system = flame->System()) {
            system->SetEmitting(1);
            D3DXVECTOR3 at = system->GetPosition();
            // Only the depth is replaced; x and y stay where CreateFlame put the emitter.
            at.z = -0.2f;
            system->SetPosition(at);
        }
    }
}

// Dispatches a clicked note by its object name, so renaming a note in the scene breaks its action.
// New game and continue also need at least one experiment; with an empty lab they match no branch
// and nothing happens.
void CQORGame::OnStartScreenNote(MO* note)
{
    if (!note)
        return;
    const char* name = note->NAME;
    const int32_t count = m_pLab->GetExperimentCount();
    if (std::strcmp(name, "mo_startscreen_note_new_game") == 0 && count > 0) {
        m_bNewGame = 1;
        StartGameAtLevel(0);
    } else if (std::strcmp(name, "mo_startscreen_note_start_level") == 0) {
        OpenStartLevelDialog();
    } else if (std::strcmp(name, "mo_startscreen_note_continue") == 0 && count > 0) {
        m_bNewGame = 0;
        StartGameAtLevel(ContinueIndex());
    } else if (std::strcmp(name, "mo_startscreen_note_choose_lab") == 0) {
        OpenLabChoice();
    } else if (std::strcmp(name, "mo_startscreen_note_editor") == 0) {
        EnterEditor();
    } else if (std::strcmp(name, "mo_startscreen_note_options") == 0) {
        OpenOptionsDialog();
    } else if (std::strcmp(name, "mo_startscreen_note_quit") == 0) {
        OpenCreditsDialog();
    }
}

// The last unlocked experiment of the leading run of unlocked ones, else the first.
int32_t CQORGame::ContinueIndex() const
{
    const int32_t index = m_pLab->IndexOf(m_pLab->GetLastUnlocked());
    // IndexOf gives a negative number for an experiment that is not in the lab, and this becomes
    // 0. With experiments 0 to 3 unlocked and 4 locked the result is 3.
    return index > 0 ? index : 0;
}

void CQORGame::NextLevel() { InitNextLevel(); }

void CQORGame::InitNextLevel()
{
    m_pLevel->m_bSolvedBefore = 0;
    if (m_pCertificate)
        m_pCertificate->SetVisible(0);
    m_bSkipLevelIntro = 0;
    ++m_nLevelID;
    // The counter is raised first and then compared: in a lab of 10 experiments, leaving level 8
    // starts level 9, while leaving level 9 gives 10 and returns to the start screen.
    if (m_nLevelID >= m_pLab->GetExperimentCount())
        ShowStartScreen();
    else
        InitLevel(m_nLevelID);
}

// The scene of a level: the game root instead of the start screen's, the steam jet gone, no tab raised.
void CQORGame::EnterLevelScene(BYTE labGame, BYTE gameMode)
{
    LeaveScene();
    m_bLabGame = labGame;
    m_bGameMode = gameMode;
    m_bStartScreen = 0;
    ShowRoot(m_pMenuRoot, 0);
    ShowRoot(m_pGameRoot, 1);
    if (M3DOManager* manager = Manager())
        manager->GetSceneWorld()->Refresh(nullptr);
    if (m_pSwitchEditorGame)
        m_pSwitchEditorGame->SetVisible(gameMode && labGame ? 0 : 1);
    if (MO* steam = m_pMenuRoot ? m_pMenuRoot->FindByName("mo_pipe_distributor_steam", 0) : nullptr)
        steam->RemoveParticleSystems();
    // Empties the particle list for the whole scene, so effects of the new level must be created
    // after this call.
    ClearParticleList();
    SelectBarTab(-1);
    if (m_pContextMenu)
        m_pContextMenu->SetVisible(0);
    SetCamera(D3DXVECTOR3(0, 0, -12.8f));
}

void CQORGame::ResetLevelCounters()
{
    m_abButtonDown[0] = m_abButtonDown[1] = 0;
    for (CFlipCounter* counter : {m_pLevelTimeCounter, m_pBonusCounter, m_pScoreCounter})
        if (counter)
            counter->Reset();
    if (m_pCertificate)
        m_pCertificate->SetVisible(0);
    m_pLevel->m_bSolved = 0;
}

// Starts a lab game with a score of 0. The scene has to be entered before InitLevel, because
// LeaveScene inside EnterLevelScene empties the physics world and stops the sounds, which would
// undo the level and cut off its start voice.
void CQORGame::StartGameAtLevel(int32_t index)
{
    EnterLevelScene(1, 1);
    m_nScore = 0;
    m_pLevel->m_bSolvedBefore = 0;
    // InitNextLevel counts on from this number, so it must match the experiment that is loaded.
    m_nLevelID = index;
    InitLevel(index);
    if (m_pHighscoreCounter)
        m_pHighscoreCounter->SetShown(0);
    SetScoreBoardsTarget(0.0f);
    if (m_pScoreCounter)
        m_pScoreCounter->SetShown(1);
    if (m_pElementCounter)
        m_pElementCounter->SetShown(0);
    if (m_pBarsPlankBottom)
        m_pBarsPlankBottom->ROT.x = 0;
    if (m_pLevelBarPlank)
        m_pLevelBarPlank->ROT.y = 0;
    if (m_pButtonBoard) {
        // Set after InitLevel, so these values stand over whatever its ShowBoardSide call left on
        // the board.
        m_pButtonBoard->ROT.x = kHalfPi;
        m_pButtonBoard->m_vAngularVelocity.x = kBoardTurn;
    }
    ResetLevelCounters();
}

// The editor: the game furniture of editor mode over an empty level, and the experiment-choice dialog
// (through its pending action) for the first experiment to edit.
void CQORGame::EnterEditor()
{
    EnterLevelScene(0, 0);
    m_pLevel->Clear();
    // Replaces the game's lab in the shared store; ShowStartScreen loads the game's lab back.
    LoadEditorLab();
    ShowBoardSide(-kBoardTurn, "mo_buttons_mode_editor");
    if (m_pHighscoreCounter)
        m_pHighscoreCounter->SetShown(0);
    SetScoreBoardsTarget(-1.0f);
    if (m_pElementCounter)
        m_pElementCounter->SetShown(1);
    ResetLevelCounters();
    // Opens the experiment dialog directly, unless the level is still marked as modified, in which
    // case the save-as question comes first.
    DoPendingAction(5);
}

void CQORGame::AskRenameExperiment(CListBoxItem* entry)
{
    m_nPendingAction = 0;
    m_nInputMode = kInputRename;
    // The entry is kept as a pointer, so the list must not be refilled or emptied while the box is
    // open. A missing entry or text shows an empty name.
    m_pExperimentToRename = entry;
    const char* name = entry && entry->text.GetBuffer() ? entry->text.GetBuffer() : "";
    OpenNameBox("rename", "new_experiment_name_q", name, kYesCancel);
}

void CQORGame::AskSaveAs(int32_t code)
{
    // The code is kept because the action itself is put off: OnQuestionAnswer reads it once the
    // user has decided.
    m_nPendingAction = code;
    m_nInputMode = kInputSave;
    OpenNameBox("save_experiment_as", "want_to_save_experiment_as_q", m_pLevel->m_szName, kYesNoCancel);
}

void CQORGame::OpenNameBox(const char* captionKey, const char* textKey, const char* initial, uint32_t flags)
{
    if (!m_pApp)
        return;
    CWndDesktop* desktop = m_pApp->GetDesktop();
    // The typed name arrives in m_InputName, and the box's id is stored on the desktop. Both the
    // length limit and the permitted characters are enforced through this call's arguments.
    desktop->m_nInputBoxID = m_pApp->ShowInputBox(Text(captionKey), Text(textKey), &m_InputName, kNameLength, desktop,
                                                  flags, initial, kNameChars);
}

// Tags that still point at an entry of the particle list lose it before the list is emptied, so that no
// effect slot of the bars or of the start screen keeps a freed emitter.
static void ForgetEntries(MO* mo, M3DOMParticleList* list)
{
    for (int i = 0; i < mo->GetOCount(); ++i) {
        M3DObject* o = mo->GetO(i);
        for (int t = 0; t < o->GetTagCount(); ++t) {
            CTag* tag = o->GetTag(t);
            // Both slots are compared with each entry, so a slot that points at something outside
            // the list is left alone.
            for (int e = 0; e < list->GetCount(); ++e) {
                if (tag->firstSlot == list->GetAt(e))
                    tag->firstSlot = nullptr;
                if (tag->secondSlot == list->GetAt(e))
                    tag->secondSlot = nullptr;
            }
        }
    }
    for (int i = 0; i < mo->GetChildCount(); ++i)
        ForgetEntries(mo->GetChild(i), list);
}

void CQORGame::ClearParticleList()
{
    M3DOManager* manager = Manager();
    M3DOMParticleList* list = manager ? manager->GetParticleList() : nullptr;
    if (!list)
        return;
    // The tags must be visited while the entries still exist, since the comparison needs their
    // pointers; RemoveAll comes last.
    if (MO* root = manager->GetSceneWorld()->GetRoot())
        ForgetEntries(root, list);
    list->RemoveAll();
}

CNoltWnd* CQORGame::ExperimentDialog() const
{
    return m_pApp ? m_pApp->GetDesktop()->GetChildByID(kExperimentDialogID) : nullptr;
}

CNoltListBox* CQORGame::ExperimentList() const
{
    CNoltWnd* dialog = ExperimentDialog();
    // A child with the right id but of another class gives null, so callers have one check for
    // every failure.
    return dialog ? dynamic_cast<CNoltListBox*>(dialog->GetChildByID(kExperimentListID)) : nullptr;
}

void CQORGame::HideExperimentDialog()
{
    if (CNoltWnd* dialog = ExperimentDialog())
        dialog->Hide();
}

void CQORGame::OpenExperimentDialog()
{
    // Both flags are dropped without asking, so unsaved changes must be dealt with before this
    // call, as DoPendingAction and the answers do.
    m_pLevel->m_bNewAndUnsaved = 0;
    m_pLevel->m_bModified = 0;
    m_nOpenDialog = 1;
    m_pLevel->Clear();
    m_pLevel->m_szName[0] = '\0';
    CNoltWnd* dialog = ExperimentDialog();
    CNoltListBox* list = ExperimentList();
    if (dialog) {
        dialog->Show();
        CNoltWnd::SetFocusWindow(dialog);
    }
    if (list) {
        FillExperimentList(list);
        const int32_t current = m_pLab->IndexOf(m_pLab->GetCurrentExperiment());
        if (current >= 0) {
            // FillExperimentList stores each experiment's pointer as the item's data, which is
            // what makes this lookup work. The list therefore has to be filled first.
            list->SetSelectedItem(
                list->FindItemByData(nullptr, reinterpret_cast<intptr_t>(m_pLab->GetCurrentExperiment())));
            // One scroll step for each entry before the selected one: index 3 scrolls three times.
            for (int32_t i = 0; i < current; ++i)
                list->Scroll(true);
        }
    }
    // Must follow the selection above, which still needs the current experiment.
    m_pLab->SetCurrentExperiment(nullptr);
}

// Carries out an editor action, or puts it off when the level has unsaved changes. True means the
// save-as question was opened and the action waits for OnQuestionAnswer; false means nothing is
// left waiting, which includes codes the switch does not know.
bool CQORGame::DoPendingAction(int32_t code)
{
    if (m_pApp) {
        // Start and end of the selection rectangle fall together at the cursor, so no old
        // rectangle stays open across the action.
        m_nRectStartX = m_nReleaseX = m_pApp->m_nCursorX;
        m_nRectStartY = m_nReleaseY = m_pApp->m_nCursorY;
    }
    if (m_pCursor)
        m_vRectStart = m_vRectEnd = m_pCursor->POS;
    m_abButtonDown[0] = m_abButtonDown[1] = m_abButtonDown[2] = 1;
    // Must run before the modified flag is tested, because it puts back the flag the editor had
    // before the test.
    if (code == kPendingLeaveTest)
        RestoreEditorState();
    if (m_pLevel->m_bModified) {
        AskSaveAs(code);
        return true;
    }
    switch (code) {
        case 1:
            m_pLevel->LoadCurrent(m_pPendingExperiment);
            m_nOpenDialog = 0;
            break;
        case 2:
            EndCurrentInteraction();
            m_pLevel->NewExperiment();
            break;
        case 3:
        case kPendingLeaveTest:
            ShowStartScreen();
            break;
        case 5:
            OpenExperimentDialog();
            break;
        default:
            break;
    }
    return false;
}

// Leaving a test in game mode puts the experiment back as the editor had it, with the editor's own
// modified flag, before the save-as question can offer the test's state for saving.
void CQORGame::RestoreEditorState()
{
    if (!m_bGameMode)
        return;
    m_pLevel->Restore(m_pLevel->m_pEditorSnapshot);
    m_pLevel->m_bModified = m_bModifiedBeforeTest;
    // Clearing the mode also makes a second call harmless to later edits: it returns at once and
    // does not restore the old snapshot again.
    m_bGameMode = 0;
}

void CQORGame::OnQuestionAnswer(int32_t yes)
{
    // A lab game has no editor changes to save, so answers are ignored there.
    if (m_bLabGame)
        return;
    if (yes)
        AnswerYes();
    else
        AnswerNo();
}

// Saves the level and then does what DoPendingAction put off. Saving has to come first in each of
// these cases, since the following step replaces or clears the level.
void CQORGame::AnswerYes()
{
    switch (m_nPendingAction) {
        case 1:
            m_pLevel->SaveCurrent();
            m_nOpenDialog = 0;
            LoadExperiment(m_pPendingExperiment);
            HideExperimentDialog();
            break;
        case 2:
            m_pLevel->SaveCurrent();
            EndCurrentInteraction();
            m_pLevel->NewExperiment();
            break;
        case 3:
            m_pLevel->SaveCurrent();
            ShowStartScreen();
            break;
        case kPendingLeaveTest:
            // What gets saved is the editor's snapshot and not the outcome of the test run.
            m_pLevel->Restore(m_pLevel->m_pEditorSnapshot);
            m_pLevel->LockPlacedElements();
            m_pLevel->SaveCurrent();
            ShowStartScreen();
            break;
        case 5:
            m_pLevel->SaveCurrent();
            OpenExperimentDialog();
            break;
        case 7:
            DeleteChosenExperiment();
            break;
        case 9:
            // Leaving was only confirmed here; DoPendingAction may still open the save-as
            // question, with the new code as the pending action.
            DoPendingAction(m_bGameMode ? kPendingLeaveTest : 3);
            break;
        case 11:
            m_pLevel->m_bModified = 1;
            m_pLevel->Clear();
            break;
        default:
            m_nPendingAction = 0;
            break;
    }
}

// Goes on with the put-off action without saving. Codes not listed, such as 7 for deleting, 9 for
// leaving and 11 for clearing, simply do nothing.
void CQORGame::AnswerNo()
{
    switch (m_nPendingAction) {
        case 1:
            HideExperimentDialog();
            m_pLevel->LoadCurrent(m_pPendingExperiment);
            break;
        case 2:
            HideExperimentDialog();
            EndCurrentInteraction();
            m_pLevel->NewExperiment();
            break;
        case 3:
        case kPendingLeaveTest:
            HideExperimentDialog();
            ShowStartScreen();
            break;
        case 5:
            // A new experiment already has its place in the lab before it is first saved, so
            // declining removes it again. DeleteExperiment also writes the editor's lab and shows
            // its message.
            if (m_pLevel->m_bNewAndUnsaved) {
                DeleteExperiment(m_pLab->GetCurrentExperiment());
                if (CNoltListBox* list = ExperimentList())
                    FillExperimentList(list);
            }
            OpenExperimentDialog();
            break;
        default:
            break;
    }
}

void CQORGame::DeleteChosenExperiment()
{
    // Taken before the deletion, because the experiment can no longer be found afterwards.
    const int32_t index = m_pLab->IndexOf(m_pExperimentToDelete);
    DeleteExperiment(m_pExperimentToDelete);
    m_pExperimentToDelete = nullptr;
    CNoltListBox* list = ExperimentList();
    if (list) {
        FillExperimentList(list);
        if (m_pLab->GetExperimentCount() > 0) {
            // The selection moves to the entry before the deleted one: deleting index 3 selects 2.
            // Deleting index 0, or an experiment that was not found (a negative index), selects
            // the first.
            CMemoryChunk* before = m_pLab->GetExperiment(index > 0 ? index - 1 : 0);
            list->SetSelectedItem(list->FindItemByData(nullptr, reinterpret_cast<intptr_t>(before)));
            list->EnsureSelectionVisible();
        }
    }
    m_pLab->SetCurrentExperiment(nullptr);
}
