// The frame update and the scene step on the small game tree: keyboard commands act once per press with
// a latch for each key, the wheel's steps, and the camera zoom's states with the eye's depth.
#include <initializer_list>
#include <utility>
#include <vector>

#include "app/QORApp.h"
#include "game/FlipCounter.h"
#include "game/GameBoard.h"
#include "game/HoverHint.h"
#include "scene/objects/M3DOMTagTypeList.h"
#include "scene/physics/ConnectorList.h"

namespace {

using game_board::EditorBoardTest;

// Feeds hand-built input to UpdateFrame one frame at a time and reads the result from the game,
// the level and the application settings; the wheel and camera tests call WheelSteps and
// StepCamera directly. Latches carry over from frame to frame, so a key counts as pressed again
// only after a frame without it. Rests are timed by setting App().m_dGameTime by hand before a
// frame. Objects under the cursor are put into the hover pointers directly.
const int kKeyF9 = 0x43, kKeyX = 0x2D, kKeyS = 0x1F;

class GameUpdateTest : public EditorBoardTest {
protected:
    // One frame with the desktop focused, these keys and the left button as given.
    void Frame(std::initializer_list<int> keys, BYTE left = 0)
    {
        // The input is built anew for each frame, so a key that is not listed counts as released.
        CGameInput in;
        in.focus = 1;
        for (int key : keys)
            in.keys[key] = 1;
        in.buttons[0] = left;
        game->UpdateFrame(0.02, in);
    }
};

struct LatchCase {
    const char* what;
    // One entry is one frame: X, nothing, X is a press, a release and a second press, while X, X,
    // X is a single long press.
    std::vector<std::pair<std::vector<int>, BYTE>> frames;  // keys held and the left button, per frame
    BYTE zoom;                                              // X toggles the zoom
    int32_t shadows;                                        // F9 toggles the setting
    BYTE running;                                           // S starts and stops the run
};

TEST_F(GameUpdateTest, EveryKeyActsOncePerPressWhateverElseIsHeld)
{
    // In "X pressed twice" the zoom goes 0, 1, 1, 0. In "F9 joins a held X" the setting goes 0, 1,
    // 1: the held X must not block F9, and a toggle in each frame would have brought it back to 0.
    const LatchCase cases[] = {
        {"X held for three frames", {{{kKeyX}, 0}, {{kKeyX}, 0}, {{kKeyX}, 0}}, 1, 0, 0},
        {"X pressed twice", {{{kKeyX}, 0}, {{}, 0}, {{kKeyX}, 0}}, 0, 0, 0},
        {"X and F9 held together", {{{kKeyX, kKeyF9}, 0}, {{kKeyX, kKeyF9}, 0}, {{kKeyX, kKeyF9}, 0}}, 1, 1, 0},
        {"F9 joins a held X", {{{kKeyX}, 0}, {{kKeyX, kKeyF9}, 0}, {{kKeyX, kKeyF9}, 0}}, 1, 1, 0},
        {"S with the left button, then alone", {{{kKeyS}, 1}, {{kKeyS}, 0}, {{kKeyS}, 0}}, 0, 0, 1},
        {"S started and stopped", {{{kKeyS}, 0}, {{}, 0}, {{kKeyS}, 0}}, 0, 0, 0},
    };
    for (const LatchCase& c : cases) {
        SCOPED_TRACE(c.what);
        // The expected values are absolute, so both toggles start each row at 0; the run is put
        // back at the end of the row.
        game->m_bZoomToggle = 0;
        App().Shadows = 0;
        for (const auto& frame : c.frames) {
            CGameInput in;
            in.focus = 1;
            for (int key : frame.first)
                in.keys[key] = 1;
            in.buttons[0] = frame.second;
            game->UpdateFrame(0.02, in);
        }
        EXPECT_EQ(game->m_bZoomToggle, c.zoom);
        EXPECT_EQ(App().Shadows, c.shadows);
        EXPECT_EQ(level->m_bRunning, c.running);
        // Rows can end with keys still down. This empty frame releases the latches, or the first
        // press of the next row would be taken for a held key.
        Frame({});
        // StartStopSimulation switches either way, so it is called only when a run is on;
        // otherwise it would start one for the next row.
        if (level->m_bRunning)
            game->StartStopSimulation();
    }
}

TEST_F(GameUpdateTest, ThePartCounterShowsInTheEditorButNotOverTheStartScreen)
{
    ASSERT_NE(game->m_pElementCounter, nullptr);
    for (BYTE startScreen : {1, 0}) {
        SCOPED_TRACE(startScreen ? "start screen" : "editor");
        game->m_bGameMode = 0;
        game->m_bStartScreen = startScreen;
        // Hidden before each frame, so that a shown counter can only come from the frame just run.
        game->m_pElementCounter->SetShown(0);
        Frame({});
        EXPECT_EQ(game->m_pElementCounter->IsShown(), startScreen ? 0 : 1);
    }
    game->m_bStartScreen = 0;
}

// The board's half turn ends at a face in the frame after it passes it, outside the start screen only.
TEST_F(GameUpdateTest, TheFrameEndsTheButtonBoardsTurnAtItsFace)
{
    MO* board = game->m_pButtonBoard;
    ASSERT_NE(board, nullptr);
    MO* gameFace = board->FindByName("mo_buttons_mode_game", 0);
    // The turn is judged by this face, so one is added when the board has none of that name.
    if (!gameFace) {
        gameFace = world->CreateMO("mo_buttons_mode_game");
        board->AddChild(gameFace);
    }
    for (BYTE startScreen : {1, 0}) {
        SCOPED_TRACE(startScreen ? "start screen" : "editor");
        game->m_bStartScreen = startScreen;
        gameFace->SetVisible(1);
        board->m_vAngularVelocity.x = -7.5f;
        // Just past the face at angle 0, in the direction of the turn. In the editor the frame
        // stops the turn and sets the angle to exactly 0. On the start screen it stays at -0.01,
        // so the frame does not add -7.5 x 0.02 itself.
        board->ROT.x = -0.01f;
        Frame({});
        EXPECT_EQ(board->m_vAngularVelocity.x, startScreen ? -7.5f : 0.0f);
        EXPECT_EQ(board->ROT.x, startScreen ? -0.01f : 0.0f);
        EXPECT_EQ(gameFace->m_bVisible, startScreen);
    }
}

TEST_F(GameUpdateTest, KeysDoNothingWhileADialogHasTheFocus)
{
    // The focus is left unset, which is the difference that matters from a frame made by Frame().
    CGameInput in;
    in.keys[kKeyX] = 1;
    game->UpdateFrame(0.02, in);
    EXPECT_EQ(game->m_bZoomToggle, 0);
}

TEST_F(GameUpdateTest, TheDeveloperCombinationMarksEveryExperimentPassedOnce)
{
    game->m_bStartScreen = 1;
    game->m_pLab->AddExperiment("one");
    game->m_pLab->AddExperiment("two");
    Frame({CQORGame::kCheatKeys[0], CQORGame::kCheatKeys[1], CQORGame::kCheatKeys[2]});
    EXPECT_EQ(game->m_pLab->GetExperiment(0)->GetFlag(), 1);
    EXPECT_EQ(game->m_pLab->GetExperiment(1)->GetFlag(), 1);
    // The flags are cleared while the combination counts as held. No frame releases the keys in
    // between, so the second frame must leave the flags at 0.
    game->m_pLab->SetAllUnlocked(0);
    Frame({CQORGame::kCheatKeys[0], CQORGame::kCheatKeys[1], CQORGame::kCheatKeys[2]});
    EXPECT_EQ(game->m_pLab->GetExperiment(0)->GetFlag(), 0);
}

TEST_F(GameUpdateTest, AWheelEventTakesOneStepPerWholeNotch)
{
    // A step is a whole 120 and the rest is dropped: 100 and -119 give 0. The count has no
    // direction, so -360 gives 3.
    const std::pair<int32_t, int32_t> cases[] = {{120, 1}, {240, 2}, {100, 0}, {-119, 0}, {-360, 3}, {0, 0}};
    for (const auto& c : cases)
        EXPECT_EQ(CQORGame::WheelSteps(c.first), c.second) << c.first;
}

TEST_F(GameUpdateTest, TheZoomGoesToTheClampedCursorAndBackToRest)
{
    const float kRest = -12.8f;
    MO* lookAt = game->m_pCameraLookAt;
    ASSERT_NE(lookAt, nullptr);
    lookAt->POS = D3DXVECTOR3(0, 0, 0);
    // Beyond the limits on both axes: x is cut from 5 to 2.5 and y from -3 to -1.9.
    CursorAt(5.0f, -3.0f);

    game->StepCamera(true, false);
    EXPECT_EQ(game->m_nCameraState, 0);  // not while a dialog has the focus
    game->StepCamera(true, true);
    EXPECT_EQ(game->m_nCameraState, 1);
    EXPECT_EQ(lookAt->m_vPosTarget, D3DXVECTOR3(2.5f, -1.9f, 0.0f));
    // The speed is set so that the way takes a quarter of a second, whatever its length.
    EXPECT_FLOAT_EQ(lookAt->VELOCITY, lookAt->VALF / 0.25f);
    EXPECT_FLOAT_EQ(game->m_fEyeZ, kRest);  // the whole way is still to go

    // StepCamera only sets the target and the speed, so the test plays the arrival itself, with
    // both the position and the flag.
    lookAt->POS = lookAt->m_vPosTarget;
    lookAt->m_bArrived = 1;
    game->StepCamera(true, true);
    EXPECT_EQ(game->m_nCameraState, 1);
    // The depth follows the way travelled: -12.8 at rest and -5.8 at the cursor. State 1 stays on
    // after the arrival for as long as the zoom is wanted.
    EXPECT_FLOAT_EQ(game->m_fEyeZ, 7.0f + kRest);

    game->StepCamera(false, true);
    // State 2 is the way back. The depth is still -5.8 here, as none of that way has been covered,
    // and state 0 returns only with the arrival.
    EXPECT_EQ(game->m_nCameraState, 2);
    EXPECT_EQ(lookAt->m_vPosTarget, D3DXVECTOR3(0, 0, 0));
    EXPECT_FLOAT_EQ(game->m_fEyeZ, 7.0f + kRest);

    lookAt->POS = D3DXVECTOR3(0, 0, 0);
    lookAt->m_bArrived = 1;
    game->StepCamera(false, true);
    EXPECT_EQ(game->m_nCameraState, 0);
    EXPECT_FLOAT_EQ(game->m_fEyeZ, kRest);
}

TEST_F(GameUpdateTest, AZoomAtTheCentreStillTakesAQuarterSecond)
{
    MO* lookAt = game->m_pCameraLookAt;
    lookAt->POS = D3DXVECTOR3(0, 0, 0);
    CursorAt(0, 0);
    game->StepCamera(true, true);
    // The way has no length here, which would give a speed of 0. A length of 0.1 stands in, and
    // 0.1 / 0.25 s is 0.4.
    EXPECT_FLOAT_EQ(lookAt->VALF, 0.1f);
    EXPECT_FLOAT_EQ(lookAt->VELOCITY, 0.4f);
}

TEST_F(GameUpdateTest, TheContextMenuOpensOnceTheCursorHasRested)
{
    MO* crate = Element("tmo_crate", 1, 0);
    CursorAt(0.5f, 0.5f);
    game->m_pHoveredElement = crate;
    // The rest counts from here: 0.1 s at 1.1 is too short, 0.2 s at 1.2 is enough.
    game->m_dLastCursorMoveTime = 1.0;
    App().m_dGameTime = 1.1;
    Frame({});
    EXPECT_EQ(game->m_pContextMenu->m_bVisible, 0);
    App().m_dGameTime = 1.2;
    Frame({});
    EXPECT_EQ(game->m_pContextMenu->m_bVisible, 1);
    EXPECT_EQ(game->m_pContextElement, crate);

    // Hidden so that the next frame decides afresh; the crate is still hovered and the cursor
    // still rests, only the mode differs.
    game->m_pContextMenu->SetVisible(0);
    game->m_bGameMode = 1;  // a locked element of the experiment has no menu for the player
    Frame({});
    EXPECT_EQ(game->m_pContextElement, nullptr);
}

// The hint is fed with the hovered element's name, or a hovered connector's kind, and shows after a rest
// of a second without a button held; with tool tips off it is not fed at all.
TEST_F(GameUpdateTest, TheHoverHintNamesTheHoveredElementOrConnectorAfterARest)
{
    MO* crate = Element("tmo_crate", 1, 0);
    App().ToolTips = 1;
    game->m_pHoveredElement = crate;
    // The first frame starts the rest at 1.0, and at 2.1 it has lasted 1.1 s, more than the second
    // needed.
    App().m_dGameTime = 1.0;
    Frame({});
    App().m_dGameTime = 2.1;
    Frame({});
    ASSERT_NE(game->m_pHoverHint->GetText(), nullptr);
    EXPECT_STREQ(game->m_pHoverHint->GetText(), "Crate");
    App().m_dGameTime = 3.2;
    Frame({}, 1);
    EXPECT_EQ(game->m_pHoverHint->GetText(), nullptr) << "a held button restarts the rest";

    M3DOMTagType beltType{"Belt", CConnector::kBelt, 0};
    CConnector belt;
    belt.m_pTagType = &beltType;
    game->m_pHoveredElement = nullptr;
    game->m_pHoveredConnector = &belt;
    Frame({});
    // 1.1 s after the frames at 3.2, where the button restarted the rest and the connector
    // replaced the crate.
    App().m_dGameTime = 4.3;
    Frame({});
    EXPECT_STREQ(game->m_pHoverHint->GetText() ? game->m_pHoverHint->GetText() : "", "Belt");
    // The connector is a local of this test, so the game must not keep a pointer to it past the
    // end.
    game->m_pHoveredConnector = nullptr;

    App().ToolTips = 0;
    game->m_pHoveredElement = crate;
    // Had the crate been fed, the change of key would have removed the old text.
    App().m_dGameTime = 10.0;
    Frame({});
    EXPECT_STREQ(game->m_pHoverHint->GetText() ? game->m_pHoverHint->GetText() : "", "Belt") << "not fed";
}

TEST_F(GameUpdateTest, DeleteOverTheBarTakesOneUnitOfTheHoveredEntryPerPress)
{
    const int kKeyDelete = 0xD3;
    MO* entry = Element("tmo_crate", 1, 0, 4.0f, 0.0f, level->m_pBarRoot);
    entry->COUNT = 2;
    CursorAt(4.0f, 0.0f);
    game->m_pHoveredElement = entry;
    // Two frames of one press take one unit, 2 to 1.
    Frame({kKeyDelete});
    Frame({kKeyDelete});
    EXPECT_EQ(entry->COUNT, 1);
    // The release arms the key again. The next press takes the last unit, and the entry leaves the
    // bar with it.
    Frame({});
    game->m_pHoveredElement = entry;
    Frame({kKeyDelete});
    EXPECT_EQ(level->m_pBarRoot->GetChildCount(), 0);
    EXPECT_EQ(level->m_bModified, 1);
}

}  // namespace
