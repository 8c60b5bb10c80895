// Every experiment of the shipped labs, played headless from the lab files the build made: with the
// solution of its source every goal is reached within the time allowance, and the solution stays within
// the game's placement limits; with the bar untouched no goal beyond the source's free goals is reached;
// stopping a run gives back the board exactly as it was before the start. One line per experiment tells
// its result. New labs and experiments under the sources folder are covered as they are added.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "LabRunner.h"
#include "LabSession.h"
#include "LabSessionFixture.h"
#include "engine/script/MemoryChunk.h"
#include "game/Game.h"
#include "scene/level/Level.h"
#include "scene/level/LevelHost.h"
#include "scene/objects/MO.h"

namespace {

using labkit::CLabRunner;
using labkit::RunResult;
using labsource::Experiment;

constexpr uint32_t kMostElements = 50;

struct Lab {
    std::string name;
    std::vector<Experiment> sources;
};

std::vector<Lab> ShippedLabs()
{
    std::vector<Lab> labs;
    std::vector<std::filesystem::path> folders;
    for (const auto& entry : std::filesystem::directory_iterator(NOLT_LAB_SOURCES))
        if (entry.is_directory())
            folders.push_back(entry.path());
    std::sort(folders.begin(), folders.end());
    for (const auto& folder : folders) {
        Lab lab{folder.filename().string(), {}};
        std::string error;
        EXPECT_TRUE(labkit::LoadSources(folder.string(), lab.sources, error)) << error;
        labs.push_back(lab);
    }
    return labs;
}

std::vector<uint8_t> Stream(CQORLevel* level)
{
    CMemoryChunk chunk(level->GetHost()->GetScrambler());
    EXPECT_GT(level->SaveToStream(&chunk), 0);
    return std::vector<uint8_t>(chunk.GetData(), chunk.GetData() + chunk.GetLength());
}

class ShippedLabsTest : public lab_fixture::LabSessionTest {
protected:
    // Loads each experiment of each shipped lab and hands it to the check with its source.
    template <typename Check>
    void ForEachExperiment(Check check)
    {
        const std::vector<Lab> labs = ShippedLabs();
        ASSERT_FALSE(labs.empty());
        for (const Lab& lab : labs) {
            CLabRunner runner(*s_pSession);
            std::string error;
            ASSERT_TRUE(runner.LoadLab(lab.name, error)) << error;
            ASSERT_EQ(runner.ExperimentCount(), static_cast<int>(lab.sources.size())) << lab.name;
            for (int i = 0; i < runner.ExperimentCount(); ++i) {
                const Experiment& source = lab.sources[static_cast<size_t>(i)];
                SCOPED_TRACE(lab.name + " / " + source.name);
                ASSERT_EQ(runner.ExperimentName(i), source.name);
                ASSERT_TRUE(runner.Load(i, source, error)) << error;
                check(runner, source, lab.name + " " + std::to_string(i + 1) + ". " + source.name);
                runner.Stop();
            }
        }
    }

    // The run from the start to the stop: its result, and whether the stop gave back the board exactly.
    static RunResult RunAndRestore(CLabRunner& runner, const Experiment& source)
    {
        CQORLevel* level = s_pSession->Level();
        const std::vector<uint8_t> before = Stream(level);
        std::string error;
        EXPECT_TRUE(runner.Start(error)) << error;
        const RunResult result = runner.Run(source.timeAllowance);
        runner.Stop();
        EXPECT_EQ(level->m_bRunning, 0);
        EXPECT_TRUE(Stream(level) == before) << "the stop does not restore the board exactly";
        return result;
    }

    // The limits a player meets: the game's limit of 50 parts besides arrows, and of each kind no more
    // than the bar holds (the bar's units are used up as the solution takes them).
    static void ExpectWithinLimits(const Experiment& source)
    {
        CQORLevel* level = s_pSession->Level();
        EXPECT_LE(level->CountElementsExceptArrows(), kMostElements);
        for (const labsource::BarEntry& entry : source.bar) {
            int used = 0;
            for (const labsource::Action& a : source.solution)
                used += a.kind == labsource::Action::kPlace && a.templateName == entry.templateName ? 1 : 0;
            EXPECT_LE(used, entry.count) << entry.templateName;
        }
    }
};

TEST_F(ShippedLabsTest, SolutionsReachEveryGoalInTime)
{
    ForEachExperiment([](CLabRunner& runner, const Experiment& source, const std::string& title) {
        std::string error;
        ASSERT_TRUE(runner.PlaceSolution(source, error)) << error;
        ExpectWithinLimits(source);
        const RunResult r = RunAndRestore(runner, source);
        std::printf("[solution] %-40s %s: goals %d/%d after %.2f of %d s, score %d\n", title.c_str(), r.stopped.c_str(),
                    r.goalsReached, r.goalsRequired, r.seconds, source.timeAllowance, r.score);
        EXPECT_TRUE(r.solved) << r.stopped << ", goals " << r.goalsReached << "/" << r.goalsRequired;
        EXPECT_GT(r.goalsRequired, 0);
        EXPECT_EQ(r.goalsReached, r.goalsRequired);
    });
}

TEST_F(ShippedLabsTest, UntouchedBarReachesNoGoalOfThePlayer)
{
    ForEachExperiment([](CLabRunner& runner, const Experiment& source, const std::string& title) {
        const RunResult r = RunAndRestore(runner, source);
        std::printf("[bar untouched] %-35s %s: goals %d/%d after %.2f s\n", title.c_str(), r.stopped.c_str(),
                    r.goalsReached, r.goalsRequired, r.seconds);
        EXPECT_FALSE(r.solved);
        EXPECT_LE(r.goalsReached, source.freeGoals);
    });
}

}  // namespace
