// A player plays the game lab from the start screen's "new game" note: the first three experiments in
// turn, with the solutions their sources store, each part dragged from the level's bar onto the board (a
// part to be flipped is flipped with its context menu's button, then let go with a click on the empty
// board) and the run started with the board's lever; the level-done dialog shows and its "next" button
// goes on. The player leaves the lab game at the fourth through the board's exit button, quits, starts
// the program again and continues at the fourth.
#include <algorithm>
#include <filesystem>
#include <string>
#include <vector>

#include "ExperimentSource.h"
#include "PlayerSession.h"
#include "app/DlgLevelDone.h"
#include "app/DlgMemoBox.h"
#include "game/Game.h"
#include "scene/level/Level.h"
#include "scene/objects/MO.h"

namespace sessions {
namespace {

const char* const kGameLab = "nolt";
// The experiments the session solves before it leaves.
const size_t kSolvedBeforeLeaving = 3;
// A point of the board that no experiment the session plays covers.
const D3DXVECTOR2 kEmptyBoard(0.0f, 1.5f);
// Frames a run may take beyond its time allowance before the session gives up on it.
const int kRunSlack = 500;

CNoltWnd* Memo(WatchedApp& app) { return &app.m_DlgMemoBox; }
CNoltWnd* LevelDone(WatchedApp& app) { return &app.m_DlgLevelDone; }
CNoltWnd* Question(WatchedApp& app) { return app.m_Desktop.GetChildByID(app.m_Desktop.m_nQuestionBoxID); }
// The Yes button of a question box: its child ID is the button's flag.
const int32_t kYes = 2;

// The experiments of the game lab's sources in the lab's order.
std::vector<labsource::Experiment> ShippedExperiments()
{
    std::vector<std::string> files;
    for (const auto& entry : std::filesystem::directory_iterator(std::string(NOLT_LAB_SOURCES) + "/" + kGameLab))
        if (entry.path().extension() == ".txt")
            files.push_back(entry.path().string());
    std::sort(files.begin(), files.end());
    std::vector<labsource::Experiment> experiments;
    for (const std::string& file : files) {
        labsource::Experiment experiment;
        std::string error;
        EXPECT_TRUE(labsource::LoadExperiment(file, experiment, error)) << error;
        experiments.push_back(experiment);
    }
    return experiments;
}

// The level's bar entry of the template.
Target BarEntry(const std::string& templateName)
{
    return [templateName](WatchedApp& app, POINT* at) {
        MO* bar = app.m_pGame->m_pLevel->m_pBarRoot;
        return PlayerSession::PointOf(app, bar ? bar->FindByName(templateName.c_str(), 0) : nullptr, at);
    };
}

// A point of the board, where the game's cursor plane (z = 0) lies.
Target Board(float x, float y)
{
    return [x, y](WatchedApp& app, POINT* at) {
        *at = PlayerSession::Project(app, D3DXVECTOR3(x, y, 0.0f));
        return true;
    };
}

// A button of the context menu.
Target ContextButton(const char* name)
{
    return [name](WatchedApp& app, POINT* at) {
        MO* menu = app.m_pGame->m_pContextMenu;
        return menu && menu->m_bVisible && PlayerSession::PointOf(app, menu->FindByName(name, 0), at);
    };
}

// Whether a part of the template lies on the board mirrored.
bool HoldsFlipped(MO* elements, const std::string& templateName)
{
    for (int i = 0; elements && i < elements->GetChildCount(); ++i) {
        MO* e = elements->GetChild(i);
        if (templateName == e->NAME && e->SCAL.x < 0.0f)
            return true;
    }
    return false;
}

class LabGameSession : public PlayerSession {
protected:
    // Places the solution's parts; statements the session cannot play yet fail it.
    void PlaySolution(const labsource::Experiment& experiment)
    {
        for (const labsource::Action& action : experiment.solution) {
            if (action.kind != labsource::Action::kPlace || action.turn != 0) {
                ADD_FAILURE() << labsource::Where(experiment, action.line, "a statement the session does not play");
                continue;
            }
            Drag(BarEntry(action.templateName), Board(action.x, action.y));
            // The part rides on the cursor until a click puts it down.
            Click(Board(action.x, action.y));
            if (action.flip) {
                // The cursor rests on the part: its context menu opens.
                Wait(30);
                Click(ContextButton("mo_button_context_flip"));
                // The flipped part stays selected until a click on the empty board lets it go.
                Click(Board(kEmptyBoard.x, kEmptyBoard.y));
            }
            Check([&experiment, action](WatchedApp& app) {
                EXPECT_EQ(app.m_pGame->m_pSelection->GetChildCount(), 0)
                    << labsource::Where(experiment, action.line, "the part was not put down");
                if (action.flip) {
                    EXPECT_TRUE(HoldsFlipped(app.m_pGame->m_pLevel->m_pElementsRoot, action.templateName))
                        << labsource::Where(experiment, action.line, "the part was not put down flipped");
                }
            });
        }
    }
    // From the experiment's instructions to the level-done dialog's next button.
    void Solve(const labsource::Experiment& experiment, int32_t level, std::vector<std::string>* solved)
    {
        WaitForExperiment(experiment, level);
        PlaySolution(experiment);
        Shot("lab_game_" + std::to_string(level + 1) + "_placed");
        Click(SceneObject("mo_switch_start_stop"));
        WaitFor(
            "the level-done dialog of " + experiment.name,
            [](WatchedApp& app) { return app.m_DlgLevelDone.IsVisible(); }, experiment.timeAllowance * 50 + kRunSlack);
        Wait(30);
        Check([solved, &experiment](WatchedApp& app) {
            if (app.m_DlgLevelDone.IsVisible() && app.m_pGame->m_pLevel->m_bSolved)
                solved->push_back(experiment.name);
        });
        Shot("lab_game_" + std::to_string(level + 1) + "_done");
        Click(Child(LevelDone, CDlgLevelDone::kNextID));
    }
    // Waits for the experiment and closes the instructions it opens with.
    void WaitForExperiment(const labsource::Experiment& experiment, int32_t level)
    {
        WaitFor("experiment " + experiment.name, [level](WatchedApp& app) {
            return !app.m_pGame->m_bStartScreen && app.m_pGame->m_nLevelID == level && app.m_DlgMemoBox.IsVisible();
        });
        Wait(30);
        Click(Child(Memo, CDlgMemoBox::kCloseID));
        Wait(30);
    }
};

TEST_F(LabGameSession, TheFirstThreeAreSolvedAndTheGameContinuesAtTheFourthAfterARestart)
{
    const std::vector<labsource::Experiment> experiments = ShippedExperiments();
    ASSERT_GT(experiments.size(), kSolvedBeforeLeaving);
    std::vector<std::string> solved;
    WaitForStartScreen();
    Click(SceneObject("mo_startscreen_note_new_game"));
    for (size_t i = 0; i < kSolvedBeforeLeaving; ++i)
        Solve(experiments[i], static_cast<int32_t>(i), &solved);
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
