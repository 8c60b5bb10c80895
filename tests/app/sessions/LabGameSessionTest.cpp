// A player plays the game lab from the start screen's "new game" note: every shipped experiment in turn,
// with the solution its source stores, each part dragged from the level's bar onto the board and the run
// started with the board's lever; the level-done dialog shows and its "next" button goes on. The session
// reports each experiment solved.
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
// Frames a run may take beyond its time allowance before the session gives up on it.
const int kRunSlack = 500;

CNoltWnd* Memo(WatchedApp& app) { return &app.m_DlgMemoBox; }
CNoltWnd* LevelDone(WatchedApp& app) { return &app.m_DlgLevelDone; }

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

class LabGameSession : public PlayerSession {
protected:
    // Places the solution's parts; statements the session cannot play yet fail it.
    void PlaySolution(const labsource::Experiment& experiment)
    {
        for (const labsource::Action& action : experiment.solution) {
            if (action.kind != labsource::Action::kPlace || action.turn != 0 || action.flip) {
                ADD_FAILURE() << labsource::Where(experiment, action.line, "a statement the session does not play");
                continue;
            }
            Drag(BarEntry(action.templateName), Board(action.x, action.y));
            // The part rides on the cursor until a click puts it down.
            Click(Board(action.x, action.y));
            Check([&experiment, action](WatchedApp& app) {
                EXPECT_EQ(app.m_pGame->m_pSelection->GetChildCount(), 0)
                    << labsource::Where(experiment, action.line, "the part was not put down");
            });
        }
    }
};

TEST_F(LabGameSession, EveryShippedExperimentIsSolvedWithItsStoredSolution)
{
    const std::vector<labsource::Experiment> experiments = ShippedExperiments();
    ASSERT_FALSE(experiments.empty());
    std::vector<std::string> solved;
    WaitForStartScreen();
    Click(SceneObject("mo_startscreen_note_new_game"));
    for (size_t i = 0; i < experiments.size(); ++i) {
        const labsource::Experiment& experiment = experiments[i];
        const int32_t level = static_cast<int32_t>(i);
        WaitFor("experiment " + experiment.name, [level](WatchedApp& app) {
            return !app.m_pGame->m_bStartScreen && app.m_pGame->m_nLevelID == level && app.m_DlgMemoBox.IsVisible();
        });
        Wait(30);
        Click(Child(Memo, CDlgMemoBox::kCloseID));
        Wait(30);
        PlaySolution(experiment);
        Shot("lab_game_" + std::to_string(i + 1) + "_placed");
        Click(SceneObject("mo_switch_start_stop"));
        WaitFor(
            "the level-done dialog of " + experiment.name,
            [](WatchedApp& app) { return app.m_DlgLevelDone.IsVisible(); }, experiment.timeAllowance * 50 + kRunSlack);
        Wait(30);
        Check([&solved, &experiment](WatchedApp& app) {
            if (app.m_DlgLevelDone.IsVisible() && app.m_pGame->m_pLevel->m_bSolved)
                solved.push_back(experiment.name);
        });
        Shot("lab_game_" + std::to_string(i + 1) + "_done");
        Click(Child(LevelDone, CDlgLevelDone::kNextID));
    }
    Quit();
    EXPECT_EQ(Play(), 0);
    std::vector<std::string> names;
    for (const labsource::Experiment& experiment : experiments)
        names.push_back(experiment.name);
    EXPECT_EQ(solved, names);
    for (const std::string& name : solved)
        std::printf("solved: %s\n", name.c_str());
}

}  // namespace
}  // namespace sessions
