// The game's commands on the small game tree: the 3D buttons by name in editor and game mode, once per
// press; a run started and stopped from the board's lever leaves the level as it was; the bar's scroll
// limits and the background names.
#include <cmath>
#include <vector>

#include "app/QORApp.h"
#include "game/GameBoard.h"

namespace {

using game_board::EditorBoardTest;

class GameCommandsTest : public EditorBoardTest {
protected:
    // A button (BKS 5) below the game root.
    MO* Button(const char* name)
    {
        MO* b = Part(game->m_pGameRoot, name);
        b->BKS = 5;
        return b;
    }
    // A frame with the left button down over the MO.
    void Click(MO* hovered, BYTE release = 1)
    {
        game->m_pHoveredMO = hovered;
        CGameInput in;
        in.focus = 1;
        in.buttons[0] = 1;
        game->UpdateFrame(0.02, in);
        if (release)
            game->UpdateFrame(0.02, CGameInput());
    }
};

struct ButtonCase {
    const char* name;
    BYTE gameMode;
    int32_t pending;  // the pending action the press leaves
    BYTE running;
    BYTE gameModeAfter;
};

TEST_F(GameCommandsTest, ButtonsActByNameAndMode)
{
    const ButtonCase cases[] = {
        {"mo_button_clear", 0, 11, 0, 0},      {"mo_button_exit", 0, 9, 0, 0},
        {"mo_button_rename", 0, 0, 0, 0},      {"mo_button_clear", 1, 0, 0, 1},
        {"mo_button_exit_game", 1, 9, 0, 1},   {"mo_switch_start_stop", 0, 0, 1, 0},
        {"mo_switch_start_stop", 1, 0, 1, 1},  {"mo_switch_editor_game", 0, 0, 0, 1},
        {"mo_switch_editor_game", 1, 0, 0, 0}, {"mo_button_reset", 0, 0, 0, 0},
    };
    for (const ButtonCase& c : cases) {
        SCOPED_TRACE(std::string(c.name) + (c.gameMode ? " in game mode" : " in editor mode"));
        game->m_bGameMode = c.gameMode;
        game->m_nPendingAction = 0;
        Click(Button(c.name));
        EXPECT_EQ(game->m_nPendingAction, c.pending);
        EXPECT_EQ(level->m_bRunning, c.running);
        EXPECT_EQ(game->m_bGameMode, c.gameModeAfter);
        if (level->m_bRunning)
            game->StartStopSimulation();
    }
}

TEST_F(GameCommandsTest, APressActsOnceAndAHoveredElementTakesTheClick)
{
    MO* lever = Button("mo_switch_start_stop");
    Click(lever, 0);
    Click(lever, 0);  // still held: no second command
    EXPECT_EQ(level->m_bRunning, 1);
    game->UpdateFrame(0.02, CGameInput());
    Click(lever);
    EXPECT_EQ(level->m_bRunning, 0);

    game->m_pHoveredElement = Element("tmo_crate", 1, 0);
    Click(lever);
    EXPECT_EQ(level->m_bRunning, 0);
}

TEST_F(GameCommandsTest, ARunFromTheLeverLeavesTheLevelAsItWas)
{
    MO* crate = Element("tmo_crate", 1, 0, 1.0f, 2.0f);
    const int placed = level->m_pElementsRoot->GetChildCount();
    MO* lever = Button("mo_switch_start_stop");
    MO* handle = Part(lever, "handle");
    App().m_dMainTime = 5.0;
    Click(lever);
    ASSERT_EQ(level->m_bRunning, 1);
    EXPECT_FLOAT_EQ(handle->ROT.z, -1.5707964f);
    EXPECT_EQ(App().m_dMainTime, 0.0);
    MO* running = level->m_pElementsRoot->GetChild(0);
    running->POS = D3DXVECTOR3(-3.0f, -1.0f, 0);  // the run moved it

    Click(lever);
    EXPECT_EQ(level->m_bRunning, 0);
    EXPECT_FLOAT_EQ(handle->ROT.z, 0.0f);
    ASSERT_EQ(level->m_pElementsRoot->GetChildCount(), placed);
    EXPECT_EQ(level->m_pElementsRoot->GetChild(0)->POS, D3DXVECTOR3(1.0f, 2.0f, 0));

    Click(lever);  // and a restart runs again from there
    EXPECT_EQ(level->m_bRunning, 1);
    Click(lever);
    EXPECT_EQ(level->m_pElementsRoot->GetChild(0)->POS, D3DXVECTOR3(1.0f, 2.0f, 0));
    (void)crate;
}

TEST_F(GameCommandsTest, TheBarScrollsWithinItsEntries)
{
    MO* bar = level->m_pBarRoot;
    MO* down = game->m_pScrollDown;
    MO* up = game->m_pScrollUp;
    ASSERT_TRUE(bar && down && up);
    Part(bar, "one");
    bar->POS.y = bar->POSREL.y = bar->m_vPosRelTarget.y = 2.2f;
    game->ScrollElementBar(down);
    EXPECT_FLOAT_EQ(bar->m_vPosRelTarget.y, 2.2f);  // one entry never moves
    EXPECT_FLOAT_EQ(down->m_vPosRelTarget.z, down->m_vGameA.z + 0.05f);

    for (int i = 0; i < 9; ++i)
        Part(bar, "more");
    bar->POS.y = 0.0f;
    game->ScrollElementBar(down);
    EXPECT_FLOAT_EQ(bar->m_vPosRelTarget.y, 2.7f);
    bar->POSREL.y = 2.4f;
    game->ScrollElementBar(up);
    EXPECT_FLOAT_EQ(bar->m_vPosRelTarget.y, 2.2f);  // never above the top

    level->m_bRunning = 1;
    bar->m_vPosRelTarget.y = 9.0f;
    game->ScrollElementBar(down);
    EXPECT_FLOAT_EQ(bar->m_vPosRelTarget.y, 9.0f);
    level->m_bRunning = 0;
}

TEST_F(GameCommandsTest, BackgroundsAreNumberedByTheirExactNames)
{
    const std::pair<const char*, int32_t> cases[] = {
        {"tmo_background_bricks", 0}, {"tmo_background_metal", 4},  {"tmo_background_metal3", 13},
        {"tmo_background_moon", 11},  {"tmo_background_metal2", 0}, {"", 0},
    };
    for (const auto& c : cases)
        EXPECT_EQ(CQORGame::BackgroundIndex(c.first), c.second) << c.first;
    EXPECT_EQ(CQORGame::BackgroundIndex(nullptr), 0);
}

}  // namespace
