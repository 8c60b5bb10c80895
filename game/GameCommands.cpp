// CQORGame: the 3D buttons of the board, the levers and the scroll buttons (OnButton), starting and
// stopping a run, switching between editor and game mode, scrolling the element bar, and the index of
// a wall background by its name.
#include "game/Game.h"

#include <cmath>
#include <cstring>

#include "app/QORApp.h"
#include "game/FlipCounter.h"
#include "scene/level/Level.h"
#include "scene/objects/M3DObject.h"
#include "scene/objects/MO.h"
#include "scene/physics/ConnectorList.h"
#include "scene/physics/PhysicsWorld.h"

namespace {

const float kHalfPi = 1.5707964f;
const float kStopGravity = -9.81f;
const float kBoardTurn = 7.5f;
const float kLeverTurn = 10.0f;
const float kBarTop = 2.2f;
const float kScrollStep = 0.5f;
const float kEntryPitch = 0.9f;
const float kBarWindow = 1.4f;
const float kScrollSpeed = 5.0f;
// The element bit of the parts that take a target.
const BYTE kTakesTarget = 0x08;
const float kPushIn = 0.05f;
const int kKeyPageUp = 0xC9, kKeyPageDown = 0xD1;
const uint32_t kYesNo = 6;
const int32_t kPendingExitEditor = 9;
const int32_t kPendingClear = 11;
const int32_t kPendingChoose = 5;
const int32_t kLevelDoneDialogID = 10;

// The position in this table is the index BackgroundIndex returns, so reordering or inserting
// names changes what an index stands for.
const char* const kBackgrounds[] = {
    "tmo_background_bricks",  "tmo_background_concrete", "tmo_background_paper",  "tmo_background_wall_paper",
    "tmo_background_metal",   "tmo_background_schist",   "tmo_background_cork",   "tmo_background_pool",
    "tmo_background_dungeon", "tmo_background_ingrain",  "tmo_background_marble", "tmo_background_moon",
    "tmo_background_space",   "tmo_background_metal3",
};

bool Is(const MO* mo, const char* name) { return std::strcmp(mo->NAME, name) == 0; }

}  // namespace

// A null or unknown name gives 0, which is also the index of the first background, so callers
// cannot tell the two apart.
int32_t CQORGame::BackgroundIndex(const char* name)
{
    for (int32_t i = 0; name && i < static_cast<int32_t>(sizeof kBackgrounds / sizeof kBackgrounds[0]); ++i)
        if (std::strcmp(name, kBackgrounds[i]) == 0)
            return i;
    return 0;
}

// Returns the first child of the start/stop switch, the part StartStopSimulation turns, or null
// when there is no scene root, no switch or no child.
MO* CQORGame::StartStopLever() const
{
    MO* lever = m_pGameRoot ? m_pGameRoot->FindByName("mo_switch_start_stop", 0) : nullptr;
    return lever ? lever->GetChild(0) : nullptr;
}

void CQORGame::OnButton()
{
    const CGameInput& in = m_FrameInput;
    // Both scroll buttons are sent back to their rest position on each call. A scroll further down
    // pushes its button in again, so it stays in only while scrolling goes on.
    for (MO* scroll : {m_pScrollUp, m_pScrollDown})
        if (scroll)
            scroll->m_vPosRelTarget = scroll->m_vGameA;
    if (!in.focus)
        return;
    // The page keys scroll on each call while held; a mouse click on a scroll button gets past the
    // latch below only once.
    if (in.keys[kKeyPageDown])
        ScrollElementBar(m_pScrollDown);
    if (in.keys[kKeyPageUp])
        ScrollElementBar(m_pScrollUp);
    // An element under the cursor or a connection being laid takes the click before the board
    // buttons do.
    if (!in.buttons[0] || m_pHoveredElement || !m_pHoveredMO || m_pConnection)
        return;
    // The cursor may be over a part of a button, so the owner marked with BKS 5 is looked up, with
    // the hovered object itself as fallback.
    MO* button = m_pHoveredMO->FindByBks(5);
    if (!button)
        button = m_pHoveredMO;
    // m_abButtonDown[0] is a latch: it is set on the first press, so a held mouse button does not
    // run the same action again on later calls.
    if (button->BKS != 5 || m_abButtonDown[0])
        return;
    m_pHeldElement = nullptr;
    m_abButtonDown[0] = 1;
    if (m_bGameMode)
        RunGameButton(button);
    else
        RunEditorButton(button);
    // These switches and the context buttons work in both modes, so they are tested after the
    // handler for the current mode. A context button whose VALN is 0 does nothing.
    if (Is(button, "mo_switch_start_stop"))
        StartStopSimulation();
    else if (Is(button, "mo_switch_editor_game"))
        SwitchEditorGame();
    else if (std::strstr(button->NAME, "mo_button_context_") && button->VALN != 0)
        RunContextButton(button);
    ScrollElementBar(button);
}

void CQORGame::RunEditorButton(MO* button)
{
    const bool idle = !m_pLevel->m_bRunning;
    // Tabs are tested before the idle check, so the bar can be changed during a run. The tab's
    // position among its parent's children is the index of the bar to show.
    if (std::strstr(button->NAME, "mo_tab")) {
        MO* parent = button->GetParent();
        SelectBarTab(parent ? parent->GetChildIndex(button) : 0);
    } else if (!idle) {
        return;
    } else if (Is(button, "mo_button_clear") && !m_bLabGame) {
        // The pending action is stored before the question is asked, so that it is known when the
        // answer arrives.
        m_nPendingAction = kPendingClear;
        AskQuestion("clearing_q", "clearing_experiement_q");
    } else if (Is(button, "mo_button_load")) {
        DoPendingAction(kPendingChoose);
    } else if (Is(button, "mo_button_save")) {
        // The carry is cancelled and the selection handed back to the level before the save dialog
        // opens, so that elements in hand are not left out of the saved level.
        EndCurrentInteraction();
        ReleaseSelection();
        m_pLevel->AddSelectionToLevel();
        AskSaveAs(0);
    } else if (Is(button, "mo_button_options")) {
        OpenOptionsDialog();
    } else if (Is(button, "mo_button_level_properties")) {
        EndCurrentInteraction();
        OpenLevelProperties();
        // The level counts as modified as soon as its properties are opened, whether or not a
        // value changes there.
        m_pLevel->m_bModified = 1;
    } else if (Is(button, "mo_button_exit")) {
        AskExit();
    }
}

void CQORGame::RunGameButton(MO* button)
{
    if (m_pLevel->m_bRunning)
        return;
    if (Is(button, "mo_button_reset")) {
        // Restore brings back the whole snapshot, so the time left is carried around it: a player
        // with 42 seconds left still has 42 after a reset.
        const double timer = m_pLevel->m_dTimeLeft;
        m_pLevel->Restore(m_pLevel->m_pEditorSnapshot);
        m_pLevel->RebuildAfterEdit();
        m_pLevel->m_dTimeLeft = timer;
        // EnterGameMode takes the snapshot before it locks the elements and hides the goal zones,
        // so both have to be done again after each restore.
        m_pLevel->LockPlacedElements();
        m_pLevel->HideGoalZones();
        ShowMessage(Text("experiment_reset"), 0);
    } else if (Is(button, "mo_button_options")) {
        OpenOptionsDialog();
    } else if (Is(button, "mo_button_instructions")) {
        OpenInstructions();
    } else if (Is(button, "mo_button_exit_game")) {
        AskExit();
    }
}

// Leaving a lab game asks only whether to; leaving the editor (or a test of its experiment in game
// mode) goes on with the pending action once the answer comes.
void CQORGame::AskExit()
{
    if (m_bLabGame) {
        AskQuestion("exit_q", "want_to_exit_q");
        return;
    }
    m_nPendingAction = kPendingExitEditor;
    AskQuestion("exit_q", "want_to_leave_your_lab_q");
}

// The arguments are string table keys, not texts. The ID of the box is kept on the desktop so that
// its answer can be matched to this question.
void CQORGame::AskQuestion(const char* captionKey, const char* textKey)
{
    if (!m_pApp)
        return;
    CWndDesktop* desktop = m_pApp->GetDesktop();
    desktop->m_nQuestionBoxID = m_pApp->ShowMessageBox(Text(textKey), Text(captionKey), desktop, kYesNo);
}

static float PlaneDistance(const D3DXVECTOR3& a, const D3DXVECTOR3& b)
{
    return std::sqrt((a.x - b.x) * (a.x - b.x) + (a.y - b.y) * (a.y - b.y));
}

// Runs in three steps: drop a menu the cursor has left, hide it while something else is going on,
// then open one over a hovered element or connector.
void CQORGame::UpdateContextMenu(const CGameInput& in, double t)
{
    MO* menu = m_pContextMenu;
    if (!menu || !m_pCursor)
        return;
    // Both conditions must hold: the cursor is farther from the menu than VALF + 0.3, and it no
    // longer hovers over the thing the menu belongs to. With VALF 0.5 the cursor may stray 0.8
    // before the menu closes.
    if (menu->m_bVisible && (m_pContextElement || m_pContextConnector) &&
        PlaneDistance(m_pCursor->POS, menu->POS) > menu->VALF + 0.3f &&
        (m_pHoveredElement != m_pContextElement || m_pHoveredConnector != m_pContextConnector)) {
        menu->SetVisible(0);
        m_pContextElement = nullptr;
        m_pContextConnector = nullptr;
    }
    // A press on a context button must not hide the menu here, while a press anywhere else does.
    const bool onContextButton = m_pHoveredMO && std::strstr(m_pHoveredMO->NAME, "mo_button_context_");
    const bool fromBar = m_pDragOrigin && (m_pDragOrigin == m_pElementBars || m_pDragOrigin == m_pLevel->m_pBarRoot);
    // This branch only hides the menu; the context element and connector stay set.
    if (m_bStartScreen || (in.buttons[0] && !onContextButton) || m_pConnection || !in.focus || fromBar || m_nLinkMode) {
        menu->SetVisible(0);
        return;
    }
    // The cursor has to rest for more than 0.15 seconds first, so that sweeping over the board
    // does not open menus.
    if (!menu->m_bVisible && (m_pHoveredElement || m_pHoveredConnector) && t - m_dLastCursorMoveTime > 0.15)
        OpenContextMenu();
    // In game mode the player may act only on unlocked elements and on connectors taken from the
    // bar. Clearing the context keeps RunContextButton from picking up or removing the others.
    if (m_bGameMode && m_pContextElement && !m_pContextElement->UNLOCKED)
        m_pContextElement = nullptr;
    if (m_bGameMode && m_pContextConnector && !m_pContextConnector->m_bTakenFromBar)
        m_pContextConnector = nullptr;
}

// A connector whose end is locked opens no menu; a hovered element's counts come from the level and from
// its bar entry (none when the bar lacks the entry).
void CQORGame::OpenContextMenu()
{
    // A hovered connector wins over a hovered element. Only one of the two context pointers is
    // set, which RunContextButton relies on to choose what to delete.
    if (CConnector* c = m_pHoveredConnector) {
        if ((c->m_pTagA && c->m_pTagA->lockedMark) || (c->m_pTagB && c->m_pTagB->lockedMark))
            return;
        m_pContextElement = nullptr;
        m_pContextConnector = c;
    } else {
        m_pContextElement = m_pHoveredElement;
        m_nHoverCountUsed = static_cast<int32_t>(m_pLevel->CountElements(m_pHoveredElement->NAME, 0));
        MO* entry = m_pElementBars ? m_pElementBars->FindByName(m_pHoveredElement->NAME, 0) : nullptr;
        m_nHoverCountMax = entry ? entry->COUNT : 0;
    }
    ShowContextMenu(m_pCursor->POS, m_pContextElement, m_pContextConnector);
}

// The actions work on the selection, so the old one is released first and the context element is
// then picked up in its place. A connector is never picked up; only the delete button deals with
// it.
void CQORGame::RunContextButton(MO* button)
{
    ReleaseSelection();
    m_pLevel->AddSelectionToLevel();
    if (m_pSelection)
        m_pSelection->m_vGameA = m_pSelection->POSREL;
    m_bDummyFromBar = 0;
    m_nWallEnd = 0;
    m_pLevel->m_bModified = 1;
    if (m_pContextElement && m_pSelection && m_pCursor) {
        PickUp(m_pContextElement);
        m_pSelection->UpdateChildren();
        // The offset from the cursor keeps the element where it is: selection at x 3.0 and cursor
        // at 2.5 give 0.5. A copy goes into m_vGameA.
        m_pSelection->POSREL = m_pSelection->POS - m_pCursor->POS;
        m_pSelection->m_vGameA = m_pSelection->POSREL;
    }
    const bool idle = !m_pLevel->m_bRunning;
    if (Is(button, "mo_button_context_delete")) {
        // A connector may be deleted during a run, an element only when the level is idle. In game
        // mode the removed belts, cables and ropes go back to the bar, which is then rebuilt to
        // show them.
        if (m_pContextConnector) {
            const CLevelLinkCounts counts = m_pLevel->RemoveConnector(m_pContextConnector);
            if (m_bGameMode) {
                m_pLevel->ReturnConnectorsToBar(counts.belts, counts.cables, counts.ropes);
                m_pLevel->RebuildBar();
            }
            m_pContextConnector = nullptr;
        } else if (idle) {
            DeleteSelected();
        }
        if (m_pContextMenu)
            m_pContextMenu->SetVisible(0);
    } else if (Is(button, "mo_button_context_flip")) {
        // The 23 compared characters are exactly the prefix "mo_button_context_turn_". The suffix
        // "cc" passes 1 and any other passes 0.
        ApplyToSelection(2, 1);
    } else if (std::strncmp(button->NAME, "mo_button_context_turn_", 23) == 0) {
        ApplyToSelection(1, Is(button, "mo_button_context_turn_cc") ? 1 : 0);
    } else if (Is(button, "mo_button_context_goal")) {
        ApplyToSelection(5, 0);
    } else if (Is(button, "mo_button_context_target")) {
        ChooseTargetFor();
    } else if (Is(button, "mo_button_context_on_off")) {
        ApplyToSelection(3, 1);
    } else if (Is(button, "mo_button_context_lock") && idle) {
        ApplyToSelection(4, 0);
    }
}

// Clears the old target of each selected element that can take one and puts that element into
// m_nLinkMode; with several, the last one stays there. While m_nLinkMode is set, UpdateContextMenu
// keeps the menu hidden.
void CQORGame::ChooseTargetFor()
{
    if (!m_pSelection || m_bGameMode || m_pLevel->m_bRunning)
        return;
    for (MO* selected : m_pSelection->GetChildren()) {
        if (!(selected->VALB & kTakesTarget))
            continue;
        selected->m_pLinkedMO = nullptr;
        selected->CONNECTED_TO = -1;
        selected->UNLOCKED = 0;
        m_nLinkMode = selected;
    }
}

void CQORGame::StartStopSimulation()
{
    const double t = m_pApp ? m_pApp->m_dGameTime : 0.0;
    // Read before StartStop runs, because the call changes the running state the rest of this
    // method depends on.
    const bool starting = !m_pLevel->m_bRunning;
    if (m_bLabGame && m_pLevel->m_bSolvedBefore && !starting)
        ReopenLevelDone();
    MO* lever = StartStopLever();
    if (starting) {
        PlayRunStartVoice();
        if (m_bLabGame)
            m_dLastActivityTime = t;
        EndCurrentInteraction();
        if (lever)
            lever->ROT.z = -kHalfPi;
        if (m_pApp)
            m_pApp->m_dMainTime = 0;
        m_dLastActionTime = t;
        if (m_pElementCounter)
            m_pElementCounter->SetShown(0);
    } else {
        PlayRunStopVoice(m_pLevel->m_bSolvedBefore);
        if (m_bLabGame && !m_pLevel->m_bSolvedBefore)
            m_dLastActivityTime = t;
        if (lever)
            lever->ROT.z = 0;
        if (m_pApp)
            m_pApp->m_SoundFX.StopAll();
        // A run may have set another gravity from the level's gravity type in BuildPhysicsWorld,
        // so stopping puts the standard value back.
        m_pPhysicsWorld->SetGravity(kStopGravity);
    }
    // The selection goes back to the level before StartStop, so that carried elements take part in
    // the run.
    ReleaseSelection();
    m_pLevel->AddSelectionToLevel();
    // The time left survives both start and stop unless the level is solved, in which case the
    // value StartStop leaves is kept.
    const double timer = m_pLevel->m_dTimeLeft;
    m_pLevel->StartStop();
    if (!m_pLevel->m_bSolved)
        m_pLevel->m_dTimeLeft = timer;
    AfterStartStop();
}

// Solving a lab game and stopping it brings the starting layout back. The restore has to come
// before the locking, because it would otherwise put back elements that are not locked.
void CQORGame::AfterStartStop()
{
    const bool running = m_pLevel->m_bRunning;
    if (m_bGameMode && m_pLevel->m_bSolved && !running) {
        if (m_bLabGame)
            m_pLevel->Restore(m_pLevel->m_pEditorSnapshot);
        m_pLevel->m_bSolved = 0;
    }
    if (m_bGameMode && !running)
        m_pLevel->LockPlacedElements();
    if (!m_bGameMode && !running)
        m_pLevel->m_bSolved = 0;
    if (m_bGameMode)
        m_pLevel->HideGoalZones();
    DropContext();
}

// Clears both context pointers along with the menu, since a start, stop or mode switch can replace
// the objects they point to. The element count is refreshed for the same reason.
void CQORGame::DropContext()
{
    m_pContextElement = nullptr;
    m_pContextConnector = nullptr;
    if (m_pContextMenu)
        m_pContextMenu->SetVisible(0);
    m_nElementCount = static_cast<int32_t>(m_pLevel->CountElementsExceptArrows());
}

void CQORGame::SwitchEditorGame()
{
    if (m_pLevel->m_bRunning)
        return;
    EndCurrentInteraction();
    ReleaseSelection();
    m_pLevel->AddSelectionToLevel();
    // The mode flips only after the selection is back in the level, so that the snapshot
    // EnterGameMode takes includes it.
    m_bGameMode = m_bGameMode ? 0 : 1;
    MO* lever = m_pSwitchEditorGame ? m_pSwitchEditorGame->GetChild(0) : nullptr;
    if (m_bGameMode)
        EnterGameMode(lever);
    else
        EnterEditorMode(lever);
    DropContext();
}

// The sign of the turn decides which way the board rotates. Only the named button group is made
// visible; the other group is not hidden here.
void CQORGame::ShowBoardSide(float turn, const char* side)
{
    if (!m_pButtonBoard)
        return;
    m_pButtonBoard->m_vAngularVelocity.x = turn;
    if (MO* buttons = m_pButtonBoard->FindByName(side, 0))
        buttons->SetVisible(1);
}

void CQORGame::SetScoreBoardsTarget(float y)
{
    for (MO* board : {m_pScoreLevelBoard, m_pScoreBonusBoard})
        if (board)
            board->m_vPosRelTarget.y = y;
}

// The order matters: the snapshot is saved while the level is still as the editor left it, and
// only then are the elements locked and the goal zones hidden. EnterEditorMode restores that
// snapshot.
void CQORGame::EnterGameMode(MO* lever)
{
    m_bModifiedBeforeTest = m_pLevel->m_bModified;
    ShowBoardSide(kBoardTurn, "mo_buttons_mode_game");
    m_pLevel->SaveToStream(m_pLevel->m_pEditorSnapshot);
    m_pLevel->RebuildAfterEdit();
    m_pLevel->m_dTimeLeft = static_cast<double>(m_pLevel->m_nTimeAllowance);
    m_pLevel->LockPlacedElements();
    m_pLevel->HideGoalZones();
    if (m_pSwitchEditorGame)
        m_pSwitchEditorGame->VALF = 1.0f;
    if (lever)
        lever->m_vAngularVelocity.y = -kLeverTurn;
    m_dLastActivityTime = m_pApp ? m_pApp->m_dGameTime : 0.0;
    m_pLevel->m_bSolved = 0;
    if (m_pLevel->ResetGoals() == 0)
        ShowMessage(Text("no_goal_defined"), 1);
    SetScoreBoardsTarget(0.0f);
    // Position and target are both set to the top, so the bar starts there instead of gliding from
    // where it was last scrolled to.
    if (MO* bar = m_pLevel->m_pBarRoot) {
        bar->POSREL.y = kBarTop;
        bar->m_vPosRelTarget.y = kBarTop;
    }
    if (m_pElementCounter)
        m_pElementCounter->SetShown(0);
}

// Restoring the snapshot undoes whatever was placed or moved in game mode.
void CQORGame::EnterEditorMode(MO* lever)
{
    ShowBoardSide(-kBoardTurn, "mo_buttons_mode_editor");
    m_pLevel->Restore(m_pLevel->m_pEditorSnapshot);
    if (m_pSwitchEditorGame)
        m_pSwitchEditorGame->VALF = 0.0f;
    if (lever)
        lever->m_vAngularVelocity.y = kLeverTurn;
    SetScoreBoardsTarget(-1.0f);
}

void CQORGame::ScrollElementBar(MO* button)
{
    MO* root = m_pLevel->m_pBarRoot;
    if (!button || !root || m_pLevel->m_bRunning || m_bStartScreen)
        return;
    if (button != m_pScrollDown && button != m_pScrollUp)
        return;
    const int n = root->GetChildCount();
    if (button == m_pScrollDown && n > 0) {
        // The distance still left to scroll down. Ten entries with the bar at 2.2 give 8.1 - 1.4 -
        // 2.2 = 4.5, so a full step of 0.5 is taken. With 0.3 left the step is 0.3, and four
        // entries give -0.9, so nothing moves.
        const float d = static_cast<float>(n - 1) * kEntryPitch - kBarWindow - root->POS.y;
        if (d > 0)
            root->m_vPosRelTarget.y = root->POSREL.y + (d < kScrollStep ? d : kScrollStep);
        root->VELOCITY = kScrollSpeed;
    } else if (button == m_pScrollUp && n > 0) {
        // Scrolling up stops at the top position: from 2.5 a step would give 2.0, which is raised
        // to 2.2.
        const float y = root->POSREL.y - kScrollStep;
        root->m_vPosRelTarget.y = y < kBarTop ? kBarTop : y;
        root->VELOCITY = kScrollSpeed;
    }
    // Measured from the rest position in m_vGameA, so repeated scrolling does not push the button
    // in deeper. OnButton resets it on its next call.
    button->m_vPosRelTarget.z = button->m_vGameA.z + kPushIn;
}

void CQORGame::ReopenLevelDone()
{
    CNoltWnd* dialog = m_pApp ? m_pApp->GetDesktop()->GetChildByID(kLevelDoneDialogID) : nullptr;
    if (!dialog)
        return;
    dialog->Show();
    dialog->FocusFirstChild();
}

// The current interaction ends as a cancelled carry. Seam to a part another file builds: the bar tabs of
// the boards.
void CQORGame::EndCurrentInteraction() { CancelCarry(); }

void CQORGame::SelectBarTab(int32_t index)
{
    m_nSelectedTab = index;
    SelectElementBar(index);
}
