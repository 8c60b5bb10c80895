// A player plays the game lab from the start screen's "new game" note: the first three experiments in
// turn, with the solutions their sources store, each part dragged from the level's bar onto the board (a
// part to be flipped is flipped with its context menu's button, then let go with a click on the empty
// board) and the run started with the board's lever; the level-done dialog shows and its "next" button
// goes on. The player leaves the lab game at the fourth through the board's exit button, quits, starts
// the program again and continues at the fourth.
#include <string>
#include <vector>

#include "SolutionPlayer.h"
#include "game/Game.h"

namespace sessions {
namespace {

const char* const kGameLab = "nolt";
// The experiments the session solves before it leaves.
const size_t kSolvedBeforeLeaving = 3;

CNoltWnd* Question(WatchedApp& app) { return app.m_Desktop.GetChildByID(app.m_Desktop.m_nQuestionBoxID); }
// The Yes button of a question box: its child ID is the button's flag.
const int32_t kYes = 2;

using LabGameSession = SolutionPlayer;

TEST_F(LabGameSession, TheFirstThreeAreSolvedAndTheGameContinuesAtTheFourthAfterARestart)
{
    const std::vector<labsource::Experiment> experiments = ShippedExperiments(kGameLab);
    ASSERT_GT(experiments.size(), kSolvedBeforeLeaving);
    std::vector<std::string> solved;
    WaitForStartScreen();
    Click(SceneObject("mo_startscreen_note_new_game"));
    for (size_t i = 0; i < kSolvedBeforeLeaving; ++i)
        Solve(experiments[i], static_cast<int32_t>(i), &solved, "lab_game_", i == 0);
    const labsource::Experiment& next = experiments[kSolvedBeforeLeaving];
    const int32_t nextLevel = static_cast<int32_t>(kSolvedBeforeLeaving);
    WaitForExperiment(next, nextLevel);
    Click(SceneObject("mo_button_exit_game"));
    Click(Child(Question, kYes));
    Quit();
    EXPECT_EQ(Play(), 0);
    std::vector<std::string> names;
    for (size_t i = 0; i < kSolvedBeforeLeaving; ++i)
        names.push_back(experiments[i].name);
    EXPECT_EQ(solved, names);

    // The program started again goes on at the fourth.
    WaitForStartScreen();
    Click(SceneObject("mo_startscreen_note_continue"));
    WaitForExperiment(next, nextLevel);
    Shot("lab_game_continued");
    Check([](WatchedApp& app) { EXPECT_TRUE(app.m_pGame->m_bLabGame); });
    Click(SceneObject("mo_button_exit_game"));
    Click(Child(Question, kYes));
    Quit();
    EXPECT_EQ(Play(), 0);
}

}  // namespace
}  // namespace sessions
