// CDlgLevelDone: the four ways on after a solved experiment.
#include "app/DlgLevelDone.h"

#include "app/QORApp.h"
#include "engine/script/Lab.h"
#include "game/Game.h"
#include "scene/level/Level.h"
#include "scene/objects/MO.h"

// Handles the choices after a solved experiment and the answer to the exit question, which arrive
// through the same OnNotify. Quitting takes two passes: AskExit opens the question and records its
// ID and the pending action, and a later OnNotify matches both before it leaves for the start
// screen. Running again and switching solutions act on the game's level directly and turn the
// start lever to match.
NOLT_IMPLEMENT_CLASS(CDlgLevelDone, CDlgSkinWood);

int32_t CDlgLevelDone::s_nQuestionID = 0;

namespace {

const char* const kStartStopSwitch = "mo_switch_start_stop";
// A quarter turn in radians, negative; SwitchSolutions uses 0 for the stopped lever.
const float kLeverRunning = -1.5707964f;
// Marks a code as a message box's answer: 0x80000002 is Yes once the bit is removed.
const uint32_t kAnswerBit = 0x80000000u;
const int32_t kYes = 2;
const int32_t kOK = 8;
// Yes (2) and No (4) together.
const uint32_t kExitFlags = 6;

}  // namespace

CDlgLevelDone::CDlgLevelDone() { ModifyStyle(0, kStyleDraggable | kStyleModal); }

void CDlgLevelDone::OnNotify(int32_t id, int32_t code)
{
    CQORApp* app = dynamic_cast<CQORApp*>(m_pGame);
    if (!app || !app->m_pGame)
        return;
    CQORGame* game = app->m_pGame;
    const uint32_t bits = static_cast<uint32_t>(code);
    // Without this test, an answer from a box whose ID is 1, 2, 3 or 5 would count as a press of
    // that button.
    if (!(bits & kAnswerBit)) {
        switch (id) {
            case kNextID:
                Hide();
                game->NextLevel();
                break;
            case kAgainID:
                RunAgain(app);
                break;
            case kQuitID:
                AskExit(app);
                break;
            case kSwitchID:
                SwitchSolutions(app);
                break;
            default:
                break;
        }
    }
    const int32_t answer = static_cast<int32_t>(bits & ~kAnswerBit);
    // The answer must come from the last question opened, and exit must still be the pending
    // action. No matches nothing here, so the dialog stays open.
    if (id == s_nQuestionID && (answer == kOK || answer == kYes) && game->m_nPendingAction == kPendingExit) {
        Hide();
        game->ShowStartScreen();
    }
}

// Turns the first child of the start switch about z; does nothing when the root, the switch or
// that child is absent.
void CDlgLevelDone::SetLever(CQORApp* app, float angle)
{
    MO* root = app->m_pGame->m_pGameRoot;
    MO* lever = root ? root->FindByName(kStartStopSwitch, 0) : nullptr;
    MO* arm = lever ? lever->GetChild(0) : nullptr;
    if (arm)
        arm->ROT.z = angle;
}

void CDlgLevelDone::RunAgain(CQORApp* app)
{
    CQORGame* game = app->m_pGame;
    game->m_bSkipLevelIntro = 1;
    if (CQORLevel* level = game->m_pLevel) {
        // StartStop toggles. A running level is stopped and started afresh, a stopped one is
        // started once, so both end up running.
        if (level->m_bRunning)
            level->StartStop();
        level->StartStop();
        level->m_bSolved = 0;
    }
    SetLever(app, kLeverRunning);
    app->m_dMainTime = 0.0;
    Hide();
}

void CDlgLevelDone::AskExit(CQORApp* app)
{
    CQORGame* game = app->m_pGame;
    game->m_nPendingAction = kPendingExit;
    // Passing this dialog as the owner brings the answer back to OnNotify. The desktop keeps the
    // same ID.
    s_nQuestionID = app->ShowMessageBox(game->Text("want_to_exit_q"), game->Text("exit_q"), this, kExitFlags);
    app->GetDesktop()->m_nQuestionBoxID = s_nQuestionID;
}

// The stored solution is the lab's experiment at the game's level index; the player's own is the snapshot
// the level kept when the run began. Either may be missing, and then the view stays as it is.
void CDlgLevelDone::SwitchSolutions(CQORApp* app)
{
    CQORGame* game = app->m_pGame;
    CQORLevel* level = game->m_pLevel;
    if (!level)
        return;
    // The run is stopped before the level's contents are replaced.
    if (level->m_bRunning)
        level->StartStop();
    SetLever(app, 0.0f);
    CNoltWnd* button = GetChildByID(kSwitchID);
    if (!level->m_bStoredView) {
        CMemoryChunk* stored = game->m_pLab ? game->m_pLab->GetExperiment(game->m_nLevelID) : nullptr;
        if (stored) {
            level->LoadCurrent(stored);
            // The button names the view it leads to, not the one shown: "Own_solution" while the
            // stored one is visible, "Spoiler" otherwise.
            if (button)
                button->SetText(game->Text("Own_solution"));
            level->m_bStoredView = 1;
        }
    } else if (level->m_pSolutionSnapshot) {
        level->Restore(level->m_pSolutionSnapshot);
        if (button)
            button->SetText(game->Text("Spoiler"));
        level->m_bStoredView = 0;
    }
    level->HideGoalZones();
}
