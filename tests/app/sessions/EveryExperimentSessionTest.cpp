// A player plays every experiment of the game lab through, in the lab's order, with the solution its
// source stores, by mouse alone: parts dragged from the level's bar, belts, ropes and cables laid from
// point to point, fuzes laid point by point, the run started with the board's lever. Each experiment must
// end in the level-done dialog with the experiment solved; a picture of that dialog goes into the build.
//
// The lab is played in shards that run side by side. A shard that starts within the lab plays as a
// returning player does: before the program starts, the game lab's file in the game tree marks the
// experiments up to the shard's first one as reached (as the game marks them when a player solves the one
// before), and the start screen's "continue" note opens the shard's first experiment. The first shard
// starts with the "new game" note. From there each shard goes on through the level-done dialog's next
// button.
#include <algorithm>
#include <string>
#include <vector>

#include "NoltKeys.h"
#include "SolutionPlayer.h"
#include "engine/script/Lab.h"

namespace sessions {
namespace {

const char* const kGameLab = "nolt";
const char* const kLabFolder = "data/labs/";
const char* const kLabExtension = ".kvl";
// Shards of the lab: each plays a run of experiments in a program of its own.
const int kShards = 7;
// Frames a player spends on an experiment besides its run: its instructions, laying the solution, the
// level-done dialog.
const int kFramesAroundARun = 1500;

class EveryExperimentSession : public SolutionPlayer, public ::testing::WithParamInterface<int> {
protected:
    // Marks the experiments up to the index as reached in the game lab's file, the rest not; the file's
    // experiments must be the sources' in their order.
    void ReachUpTo(const std::vector<labsource::Experiment>& experiments, size_t index)
    {
        CLab lab;
        lab.SetDirectory(kLabFolder);
        lab.SetExtension(kLabExtension);
        CLabOwnerBlock owner{};
        ASSERT_GT(lab.Load(kGameLab, &owner, sizeof owner, NOLT_LOADER_KEY), 0u);
        ASSERT_EQ(static_cast<size_t>(lab.GetExperimentCount()), experiments.size());
        for (size_t i = 0; i < experiments.size(); ++i) {
            CMemoryChunk* experiment = lab.GetExperiment(static_cast<int32_t>(i));
            EXPECT_EQ(experiment->GetName(), experiments[i].name) << "the lab's experiment " << i + 1;
            experiment->SetFlag(i <= index ? 1 : 0);
        }
        ASSERT_GT(lab.Save(kGameLab, &owner, sizeof owner, NOLT_LOADER_KEY), 0u);
    }
};

TEST_P(EveryExperimentSession, EachExperimentOfTheShardIsSolvedThroughInput)
{
    const std::vector<labsource::Experiment> experiments = ShippedExperiments(kGameLab);
    ASSERT_FALSE(experiments.empty());
    const size_t perShard = (experiments.size() + kShards - 1) / kShards;
    const size_t first = static_cast<size_t>(GetParam()) * perShard;
    const size_t end = std::min(experiments.size(), first + perShard);
    if (first >= end)
        GTEST_SKIP() << "the lab has no experiments for this shard";
    // "continue" opens the experiment before the first one not reached: some must lie beyond.
    ASSERT_TRUE(first == 0 || first + 1 < experiments.size());
    ReachUpTo(experiments, first);
    if (HasFatalFailure())
        return;

    int frames = 0;
    for (size_t i = first; i < end; ++i)
        frames += kFramesAroundARun + RunFrames(experiments[i]);
    SetMaxFrames(frames);
    std::vector<std::string> solved;
    WaitForStartScreen();
    Click(SceneObject(first == 0 ? "mo_startscreen_note_new_game" : "mo_startscreen_note_continue"));
    for (size_t i = first; i < end; ++i)
        Solve(experiments[i], static_cast<int32_t>(i), &solved, "every_experiment_");
    Play();

    for (size_t i = first; i < end; ++i) {
        EXPECT_NE(std::find(solved.begin(), solved.end(), experiments[i].name), solved.end())
            << "experiment " << i + 1 << " '" << experiments[i].name << "' (" << experiments[i].file
            << ") was not solved";
    }
}

INSTANTIATE_TEST_SUITE_P(Lab, EveryExperimentSession, ::testing::Range(0, kShards));

}  // namespace
}  // namespace sessions
