// The frame's clock (counter frequency reduction and the counter rules) and one frame's order: elapsed
// time, Update, Render, SkipFrameTime, and the quit that a failing Update or Render posts.
#include <gtest/gtest.h>

#include "TestFiles.h"

#include <fstream>
#include <string>
#include <vector>

#include "TestSwitches.h"
#include "engine/frame/NoltGame.h"
#include "testing/Win32Testing.h"

namespace {

using platform::testing::SetCounterFrequency;
using platform::testing::SetCounterValue;

class ClockTest : public ::testing::Test {
protected:
    void SetUp() override { CNoltGame::ResetTimeState(); }
    void TearDown() override { CNoltGame::ResetTimeState(); }
    ScopedCounter m_Counter;  // the tests set it; the real counter afterwards
};

TEST_F(ClockTest, FrequencyIsHalvedUntilItFitsTwoMillionTicks)
{
    struct Case {
        LONGLONG frequency;
        uint32_t shift;
        double reduced;
    } cases[] = {
        {3579545, 1, 1789772}, {1193182, 0, 1193182},    {3000000000LL, 11, 1464843},  {2000000, 0, 2000000},
        {2000001, 1, 1000000}, {1000000000, 9, 1953125}, {0x1FFFFFFFFLL, 13, 1048575},
    };
    for (const Case& c : cases) {
        SetCounterFrequency(c.frequency);
        CNoltGame game;
        game.InitTimer();
        EXPECT_EQ(game.GetClockShift(), c.shift) << c.frequency;
        EXPECT_DOUBLE_EQ(game.GetClockPeriod(), 1.0 / c.reduced) << c.frequency;
    }
}

TEST_F(ClockTest, CounterRulesStandStillRunBackAndWrap)
{
    SetCounterFrequency(1000000);  // shift 0: one tick is one microsecond
    CNoltGame game;
    game.InitTimer();
    // Each reading and the ticks it adds to the time.
    struct Step {
        LONGLONG counter;
        double addedTicks;
    } steps[] = {
        {5000000, 0},                                 // the first reading is 0
        {5000000, 0},                                 // standing still
        {5500000, 500000},                            // forward
        {5499900, 0},                                 // ran back by 100 ticks: unchanged
        {5500900, 1000},                              // counts on from the lower value
        {0xFFFFFF9CLL, 0xFFFFFF9CLL - 5500900},       // near the top of the 32-bit ticks
        {0x100000000LL, 100},                         // the ticks wrapped to 0: 100 ticks further
        {0x130000000LL, 0x30000000},                  // forward
        {0x120000000LL, 0x100000000LL - 0x10000000},  // a jump back of 0x10000000 counts as running forward
    };
    double expected = 0.0;
    for (const Step& step : steps) {
        SetCounterValue(step.counter);
        expected += step.addedTicks / 1e6;
        EXPECT_NEAR(game.GetTime(), expected, 1e-6) << std::hex << step.counter;
    }
}

TEST_F(ClockTest, ReducedTicksAreTheShiftedCounter)
{
    SetCounterFrequency(4000000);  // shift 1
    CNoltGame game;
    game.InitTimer();
    SetCounterValue(1000);
    game.GetTime();
    SetCounterValue(1001);  // half a reduced tick: nothing yet
    EXPECT_EQ(game.GetTime(), 0.0);
    SetCounterValue(1000 + 4000000);
    EXPECT_NEAR(game.GetTime(), 1.0, 1e-9);
}

// A frame that records what it is given and can be told to fail.
class RecordingGame : public CNoltGame {
public:
    HRESULT Update(double elapsed) override
    {
        calls.push_back("Update");
        elapsedTimes.push_back(elapsed);
        return failUpdate ? E_FAIL : 0;
    }
    HRESULT Render() override
    {
        calls.push_back("Render");
        return failRender ? E_FAIL : 0;
    }
    std::vector<std::string> calls;
    std::vector<double> elapsedTimes;
    bool failUpdate = false;
    bool failRender = false;
};

int TakeQuitCode()
{
    MSG msg;
    int code = -1;
    while (PeekMessageA(&msg, nullptr, 0, 0, PM_REMOVE)) {
        if (msg.message == WM_QUIT)
            code = static_cast<int>(msg.wParam);
    }
    return code;
}

TEST_F(ClockTest, FramesMeasureElapsedTimeAndSkipFrameTimeLosesIt)
{
    SetCounterFrequency(1000000);
    RecordingGame game;
    game.InitTimer();
    const LONGLONG counters[] = {1000000, 1250000, 1500000, 2000000};
    SetCounterValue(counters[0]);
    game.RunFrame();  // the first frame takes the base time: 0
    SetCounterValue(counters[1]);
    game.RunFrame();
    game.SkipFrameTime();
    SetCounterValue(counters[2]);
    game.RunFrame();
    game.ResumeFrameTime();
    SetCounterValue(counters[3]);
    game.RunFrame();
    ASSERT_EQ(game.elapsedTimes.size(), 4u);
    EXPECT_DOUBLE_EQ(game.elapsedTimes[0], 0.0);
    EXPECT_NEAR(game.elapsedTimes[1], 0.25, 1e-9);
    EXPECT_DOUBLE_EQ(game.elapsedTimes[2], 0.0);
    EXPECT_NEAR(game.elapsedTimes[3], 0.5, 1e-9);
    EXPECT_NEAR(game.GetTotalTime(), 0.75, 1e-9);
    const std::vector<std::string> order = {"Update", "Render", "Update", "Render",
                                            "Update", "Render", "Update", "Render"};
    EXPECT_EQ(game.calls, order);
    EXPECT_EQ(TakeQuitCode(), -1);
}

TEST_F(ClockTest, AFailingUpdateOrRenderIsLoggedAndQuitsWithZero)
{
    struct Case {
        bool failUpdate, failRender;
        const char* line;
    } cases[] = {{true, false, "CNoltGame::Update .. FAILED"}, {false, true, "CNoltGame::Render .. FAILED"}};
    for (const Case& c : cases) {
        RecordingGame game;
        ASSERT_TRUE(game.GetLog()->Open("frame_failure.log"));
        game.failUpdate = c.failUpdate;
        game.failRender = c.failRender;
        game.RunFrame();
        EXPECT_EQ(game.calls, (std::vector<std::string>{"Update", "Render"}));  // Render runs after a failed Update
        EXPECT_EQ(TakeQuitCode(), 0);
        game.GetLog()->Close();
        EXPECT_NE(test_files::Read("frame_failure.log").find(c.line), std::string::npos) << c.line;
    }
}

}  // namespace
