// Goals and score: each goal counted once, and what solving an experiment gives: the result time, the
// score, the result voice, the best score, the next experiment unlocked and the lab saved.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>

#include "scene/level/LevelFixture.h"

namespace {

// Prepares an experiment with two goals and a lab for its result. The tests address the elements
// by placing order: Element(0) is the block with the event goal, Element(1) the block whose target
// is the zone. A non-zero barParts becomes the COUNT of a single bar entry.
class LevelGoalsTest : public leveltest::LevelTest {
public:
    // An event goal and a block with a goal zone as its target; a lab of three experiments.
    void SetUpGoals(int barParts)
    {
        Place("tmo_block", 0, 0)->GOAL = 1;
        MO* block = Place("tmo_block", 1, 0);
        block->m_pLinkedMO = Place("tmo_zone", 2, 0);
        if (barParts)
            BarEntry("tmo_block", barParts);
        // ResetGoals counts the goals among the elements already placed, so it has to follow the
        // placing. Here it finds 2.
        level.m_nGoalsRequired = level.ResetGoals();
        for (const char* name : {"first", "second", "third"})
            host.lab.AddExperiment(name);
    }
    bool Posted(const char* text) const
    {
        return std::find(host.messages.begin(), host.messages.end(), text) != host.messages.end();
    }
};

TEST_F(LevelGoalsTest, EachGoalCountsOnceAndTheLastSolves)
{
    SetUpGoals(0);
    ASSERT_EQ(level.m_nGoalsRequired, 2);
    // The second argument tells the kind of goal: 0 for an event, 1 for a target reached. The call
    // returns 1 only when it counts a goal that was still open.
    EXPECT_EQ(level.OnGoalReached(Element(1), 0), 0u) << "the block has no event goal";
    EXPECT_EQ(level.OnGoalReached(Element(1), 1), 1u);
    EXPECT_EQ(level.OnGoalReached(Element(1), 1), 0u);
    EXPECT_EQ(level.m_bSolved, 0);
    EXPECT_EQ(level.OnGoalReached(Element(0), 0), 1u);
    EXPECT_EQ(level.m_bSolved, 1);
    // A repeat after solving must not raise the count either, which stays at 2 below.
    EXPECT_EQ(level.OnGoalReached(Element(0), 0), 0u);
    EXPECT_EQ(level.m_nGoalsReached, 2);
}

TEST_F(LevelGoalsTest, SolvingScoresUnlocksAndSaves)
{
    struct Case {
        const char* name;
        BYTE inGame, solvedBefore;
        double timeLeft;
        int barParts, reference, current;
        int32_t gameLabResult;
        // Expected:
        int32_t allowance;
        uint32_t score;
        std::vector<int32_t> voices;
        int unlocked;  // index of the experiment unlocked, -1 for none
        int saves;
        const char* message;  // posted, or null
    };
    // In the first row 37.9 s are cut to 37 and the 3 parts give 3 * 50 = 150, so the score is
    // 1000 + 37 + 150 = 1187. An experiment solved before keeps the score at 1000 and neither
    // unlocks nor saves. An editor run also leaves the allowance alone.
    const Case cases[] = {
        {"37.9 s left, 3 parts in the bar", 1, 0, 37.9, 3, 100, 0, 100, 37, 1000 + 187, {3}, 1, 1, nullptr},
        {"90 of 100 s left", 1, 0, 90.0, 0, 100, 0, 100, 90, 1000 + 90, {0}, 1, 1, nullptr},
        {"30 of 100 s left", 1, 0, 30.0, 0, 100, 0, 100, 30, 1000 + 30, {3}, 1, 1, nullptr},
        {"no time used", 1, 0, 100.0, 0, 100, 0, 100, 100, 1000 + 100, {}, 1, 1, nullptr},
        {"the last experiment", 1, 0, 10.0, 0, 100, 2, 100, 10, 1000 + 10, {4}, -1, 1, nullptr},
        {"solved before", 1, 1, 10.0, 0, 100, 0, 100, 10, 1000, {}, -1, 0, nullptr},
        {"an editor run", 0, 0, 10.0, 0, 100, 0, 100, 55, 1000, {}, -1, 0, "task_solved"},
        {"the lab cannot be saved", 1, 0, 10.0, 0, 100, 0, 0, 10, 1000 + 10, {4}, 1, 1, "lab_not_saved"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        level.Clear();
        // SetUpGoals adds three experiments each time. Without clearing, indices 0 to 2 would
        // still mean those of the first case, with their flags already set.
        host.lab.Clear();
        host.messages.clear();
        host.voices.clear();
        host.levelDone.clear();
        host.gameLabSaves = 0;
        SetUpGoals(c.barParts);
        // The current experiment can be chosen only after SetUpGoals has filled the lab.
        host.lab.SetCurrentExperiment(host.lab.GetExperiment(c.current));
        // 1050 lies between the possible results: a score of 1090 replaces it, one of 1030 does
        // not.
        host.lab.SetBestScore(1050);
        host.runningScore = 1000;
        host.gameInProgress = c.inGame;
        host.gameLabResult = c.gameLabResult;
        level.m_bSolved = 0;
        level.m_nGoalsReached = 0;
        level.m_bSolvedBefore = c.solvedBefore;
        level.m_bStoredView = 1;
        level.m_dTimeLeft = c.timeLeft;
        // No case has 55 s left, so finding 55 afterwards proves that the allowance was not
        // overwritten.
        level.m_nTimeAllowance = 55;
        level.m_nReferenceTime = c.reference;
        // The first goal leaves the experiment unsolved. The scoring happens inside the second
        // call, so all inputs must be set before it.
        level.OnGoalReached(Element(0), 0);
        ASSERT_EQ(level.OnGoalReached(Element(1), 1), 1u);
        EXPECT_EQ(level.m_bSolved, 1);
        // A lab game ends up marked as solved whether or not it was before, while an editor run
        // leaves the mark at 0.
        EXPECT_EQ(level.m_bSolvedBefore, c.inGame);
        EXPECT_EQ(level.m_nBonus, 50 * c.barParts);
        EXPECT_EQ(level.m_nTimeAllowance, c.allowance);
        EXPECT_EQ(host.runningScore, c.score);
        EXPECT_EQ(host.lab.GetBestScore(), std::max<uint32_t>(1050, c.score));
        EXPECT_EQ(host.voices, c.voices);
        for (int i = 0; i < 3; ++i)
            EXPECT_EQ(host.lab.GetExperiment(i)->GetFlag(), i == c.unlocked ? 1 : 0) << i;
        EXPECT_EQ(host.gameLabSaves, c.saves);
        EXPECT_EQ(host.levelDone.size(), c.inGame ? 1u : 0u);
        if (c.inGame) {
            // rfind with position 0 is a test for the beginning of the string, so whatever follows
            // "level_done_" is left open.
            EXPECT_EQ(host.levelDone[0].rfind(c.solvedBefore ? "Own_solution|level_done_" : "Spoiler|level_done_", 0),
                      0u);
        }
        // A case with a message only needs it to be among those posted, but a case without one
        // allows none at all.
        if (c.message) {
            EXPECT_TRUE(Posted(c.message));
        } else {
            EXPECT_TRUE(host.messages.empty());
        }
    }
}

}  // namespace
