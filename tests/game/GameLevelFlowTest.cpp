// The level flow on the small game tree with a fixture lab: the pending actions by code, modified flag
// and answer; leaving a test of an editor experiment restores the editor's state before anything is
// asked or saved; a lab game's next experiment and its end; where continue starts.
#include <vector>

#include "app/QORApp.h"
#include "engine/script/MemoryChunk.h"
#include "game/GameBoard.h"

namespace {

using game_board::EditorBoardTest;

class GameLevelFlowTest : public EditorBoardTest {
protected:
    // Experiments of the lab, each a stream of the (empty) level, unlocked as given.
    void Experiments(const std::vector<uint8_t>& unlocked)
    {
        int i = 0;
        for (uint8_t flag : unlocked) {
            const std::string name = "experiment" + std::to_string(i++);
            CMemoryChunk* e = game->m_pLab->AddExperiment(name.c_str());
            level->SaveToStream(e);
            e->SetFlag(flag);
        }
    }
    MO* Note(const char* name) { return Part(game->m_pMenuRoot, name); }
};

struct PendingCase {
    int32_t code;
    BYTE modified;
    int32_t answer;    // -1: no question is answered
    BYTE waits;        // DoPendingAction waits for a question
    BYTE startScreen;  // the start screen is shown afterwards
    int32_t pendingAfter;
};

TEST_F(GameLevelFlowTest, PendingActionsByCodeModifiedAndAnswer)
{
    const PendingCase cases[] = {
        {3, 0, -1, 0, 1, 0}, {3, 1, -1, 1, 0, 3}, {3, 1, 1, 1, 1, 0},    {3, 1, 0, 1, 1, 0},  {2, 0, -1, 0, 0, 2},
        {2, 1, 0, 1, 0, 2},  {5, 1, 0, 1, 0, 5},  {11, 0, -1, 0, 0, 11}, {6, 1, -1, 1, 0, 6},
    };
    for (const PendingCase& c : cases) {
        SCOPED_TRACE(testing::Message() << "code " << c.code << " modified " << int(c.modified) << " answer "
                                        << c.answer);
        game->m_bStartScreen = 0;
        game->m_bLabGame = 0;
        game->m_nPendingAction = c.code;
        level->m_bModified = c.modified;
        EXPECT_EQ(game->DoPendingAction(c.code), c.waits != 0);
        EXPECT_EQ(game->m_abButtonDown[2], 1);  // the press that caused it does nothing more
        if (c.answer >= 0)
            game->OnQuestionAnswer(c.answer);
        EXPECT_EQ(game->m_bStartScreen, c.startScreen);
        EXPECT_EQ(game->m_nPendingAction, c.pendingAfter);
    }
}

TEST_F(GameLevelFlowTest, AnswersClearTheLevelOnlyOnYesAndNeverInALabGame)
{
    Element("tmo_crate", 1, 0);
    game->m_nPendingAction = 11;
    game->OnQuestionAnswer(0);
    EXPECT_EQ(level->m_pElementsRoot->GetChildCount(), 1);
    game->m_bLabGame = 1;
    game->OnQuestionAnswer(1);
    EXPECT_EQ(level->m_pElementsRoot->GetChildCount(), 1);
    game->m_bLabGame = 0;
    game->OnQuestionAnswer(1);
    EXPECT_EQ(level->m_bModified, 1);
    EXPECT_EQ(level->m_pElementsRoot ? level->m_pElementsRoot->GetChildCount() : 0, 0);

    level->m_bModified = 0;
    game->m_nPendingAction = 9;  // leaving the editor, nothing unsaved
    game->OnQuestionAnswer(1);
    EXPECT_EQ(game->m_bStartScreen, 1);
}

TEST_F(GameLevelFlowTest, LeavingATestRestoresTheEditorStateBeforeAnythingIsAsked)
{
    Element("tmo_crate", 1, 0);
    level->m_bModified = 0;
    game->SwitchEditorGame();
    ASSERT_EQ(game->m_bGameMode, 1);
    Element("tmo_ball", 13, 0);  // the player's test adds a part
    level->m_bModified = 1;
    ASSERT_EQ(level->m_pElementsRoot->GetChildCount(), 2);

    game->m_nPendingAction = 9;
    game->OnQuestionAnswer(1);
    EXPECT_EQ(game->m_bGameMode, 0);
    EXPECT_EQ(game->m_bStartScreen, 1);  // the editor's experiment was saved: nothing to ask
}

TEST_F(GameLevelFlowTest, AnEditedExperimentIsOfferedForSavingInItsEditorState)
{
    Element("tmo_crate", 1, 0);
    level->m_bModified = 1;
    game->SwitchEditorGame();
    Element("tmo_ball", 13, 0);
    game->m_nPendingAction = 9;
    game->OnQuestionAnswer(1);
    EXPECT_EQ(game->m_nPendingAction, CQORGame::kPendingLeaveTest);
    EXPECT_EQ(game->m_bGameMode, 0);
    ASSERT_NE(level->m_pElementsRoot, nullptr);
    EXPECT_EQ(level->m_pElementsRoot->GetChildCount(), 1);
}

TEST_F(GameLevelFlowTest, TheNextExperimentAfterTheLastIsTheStartScreen)
{
    Experiments({1, 1});
    game->StartGameAtLevel(1);
    EXPECT_EQ(game->m_bLabGame, 1);
    EXPECT_EQ(game->m_bGameMode, 1);
    EXPECT_EQ(game->m_bStartScreen, 0);
    EXPECT_EQ(game->m_nLevelID, 1);
    game->InitNextLevel();
    EXPECT_EQ(game->m_bStartScreen, 1);
    EXPECT_EQ(game->m_nLevelID, 2);  // not wrapped
    EXPECT_EQ(game->m_bLabGame, 0);
}

TEST_F(GameLevelFlowTest, ANewGameGoesFromTheFirstExperimentToTheNext)
{
    Experiments({0, 0, 0});
    game->m_bStartScreen = 1;
    game->OnStartScreenNote(Note("mo_startscreen_note_new_game"));
    EXPECT_EQ(game->m_bNewGame, 1);
    EXPECT_EQ(game->m_nLevelID, 0);
    game->NextLevel();
    EXPECT_EQ(game->m_nLevelID, 1);
    EXPECT_EQ(game->m_bStartScreen, 0);
}

TEST_F(GameLevelFlowTest, ContinueStartsAfterTheLeadingUnlockedRun)
{
    struct Case {
        std::vector<uint8_t> unlocked;
        int32_t start;
    };
    const Case cases[] = {{{0, 1, 1}, 0}, {{1, 1, 1}, 0}, {{1, 1, 0}, 1}, {{1, 0, 0}, 0}};
    for (const Case& c : cases) {
        game->m_pLab->Clear();
        Experiments(c.unlocked);
        game->m_bStartScreen = 1;
        game->OnStartScreenNote(Note("mo_startscreen_note_continue"));
        EXPECT_EQ(game->m_nLevelID, c.start);
        EXPECT_EQ(game->m_bNewGame, 0);
        EXPECT_EQ(game->m_bStartScreen, 0);
    }
}

TEST_F(GameLevelFlowTest, NewGameAndContinueNeedExperiments)
{
    game->m_pLab->Clear();
    game->m_bStartScreen = 1;
    game->OnStartScreenNote(Note("mo_startscreen_note_new_game"));
    game->OnStartScreenNote(Note("mo_startscreen_note_continue"));
    EXPECT_EQ(game->m_bStartScreen, 1);
    EXPECT_EQ(game->m_bLabGame, 0);
}

}  // namespace
