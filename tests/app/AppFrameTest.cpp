// The application frame: the fixed steps a frame time gives, the pause key, and a frame that loses the
// device and the frames after its reset.
#include <dinput.h>

#include <algorithm>

#include "DeviceFixture.h"
#include "RealGameTree.h"
#include "app/StepAccumulator.h"
#include "game/Game.h"
#include "game/GameTree.h"

namespace {

using real_tree::RealGameTreeTest;
using real_tree::WatchedApp;

// Frame times one after another from an empty accumulator: the steps the last one runs and the time kept.
// The sum must exceed one step before any step runs (exactly 0.01 s waits); one long frame runs at most 25
// steps and drops the rest.
TEST(StepAccumulatorTest, FrameTimesGiveStepsUpToTheCapAndKeepTheRest)
{
    struct Row {
        std::vector<double> frames;
        int lastSteps;
        double rest;
    };
    const Row rows[] = {
        {{0.005}, 0, 0.005},      {{0.01}, 0, 0.01},          {{0.01, 0.01}, 2, 0.0}, {{0.025}, 2, 0.005},
        {{0.035}, 3, 0.005},      {{1.0}, 25, 0.0},           {{0.3}, 25, 0.0},       {{0.245}, 24, 0.005},
        {{1.0, 0.035}, 3, 0.005}, {{0.005, 0.006}, 1, 0.001},
    };
    for (const Row& row : rows) {
        CStepAccumulator steps;
        int last = -1;
        for (double frame : row.frames)
            last = steps.Add(frame);
        EXPECT_EQ(last, row.lastSteps) << row.frames.back();
        EXPECT_NEAR(steps.GetRest(), row.rest, 1e-9) << row.frames.back();
        EXPECT_LE(steps.GetRest(), CStepAccumulator::kStep + 1e-9);
    }
}

// Every frame is 0.02 s long, two steps.
TEST_F(RealGameTreeTest, ThePauseKeyStopsTheSimulationButNotTheDrawing)
{
    double gameTimeAtPause = -1.0;
    int framesAtPause = 0;
    App().m_OnFrame = [&](WatchedApp& app, int frame, double) {
        Advance(0.02);
        if (frame == 2) {
            // On the start screen the key does nothing.
            platform::testing::InjectKey(DIK_PAUSE, true);
            platform::testing::InjectKey(DIK_PAUSE, false);
        } else if (frame == 4) {
            EXPECT_EQ(app.m_bPaused, 0);
            app.m_pGame->m_bStartScreen = 0;
            platform::testing::InjectKey(DIK_PAUSE, true);
            platform::testing::InjectKey(DIK_PAUSE, false);
        } else if (frame == 6) {
            EXPECT_EQ(app.m_bPaused, 1);
            EXPECT_EQ(app.GetSoundFXHandler().GetVolume(), -10000);
            gameTimeAtPause = app.m_dGameTime;
            framesAtPause = app.GetFrameCount();
        } else if (frame == 12) {
            EXPECT_EQ(app.m_dGameTime, gameTimeAtPause);
            EXPECT_EQ(app.m_dStepTime, 0.0);
            EXPECT_EQ(app.GetFrameCount(), framesAtPause + 6);
            platform::testing::InjectKey(DIK_PAUSE, true);
            platform::testing::InjectKey(DIK_PAUSE, false);
        } else if (frame == 14) {
            EXPECT_EQ(app.m_bPaused, 0);
            EXPECT_EQ(app.GetSoundFXHandler().GetVolume(), app.SoundFXVol);
            EXPECT_GT(app.m_dGameTime, gameTimeAtPause);
            EXPECT_EQ(app.m_dStepTime, CStepAccumulator::kStep);
        }
    };
    ASSERT_EQ(Run("--frames 16"), 0);
    EXPECT_EQ(App().m_nUpdates, 16);
    EXPECT_GT(gameTimeAtPause, 0.0);
}

// The frame that finds the device lost marks its objects invalid and gives the next frame no time; once the
// device can be reset, the objects and the render states come back and the scene is drawn again.
TEST_F(RealGameTreeTest, ADeviceLostDuringAFrameIsResetAndDrawingResumes)
{
    const std::string shot = Path("after_reset.png");
    App().m_OnFrame = [&](WatchedApp& app, int frame, double elapsed) {
        Advance(0.5);
        if (frame == 2) {
            platform::testing::SetCooperativeLevel(D3DERR_DEVICELOST);
        } else if (frame == 3) {
            EXPECT_EQ(app.AreDeviceObjectsValid(), 0);
            EXPECT_EQ(elapsed, 0.0);
            platform::testing::SetCooperativeLevel(D3DERR_DEVICENOTRESET);
        } else if (frame == 4) {
            EXPECT_EQ(app.AreDeviceObjectsValid(), 1);
            EXPECT_EQ(app.m_nResets, 1);
        }
    };
    ASSERT_EQ(Run(("--frames 5 --screenshot " + shot).c_str()), 0);
    platform::testing::SetCooperativeLevel(S_OK);
    int width = 0, height = 0;
    const std::vector<uint32_t> pixels = ReadImage(shot, &width, &height);
    ASSERT_EQ(width, 1024);
    ASSERT_EQ(height, 768);
    // The brick wall of the start screen in the bottom left corner, red rather than blue.
    const uint32_t corner = pixels[static_cast<size_t>(700) * width + 40];
    EXPECT_GT(Channel(corner, 2), Channel(corner, 0) + 40) << std::hex << corner;
}

}  // namespace

namespace {

using game_tree::GameTreeTest;

bool Sent(const std::string& command)
{
    const std::vector<std::string> sent = platform::testing::MciCommands();
    return std::find(sent.begin(), sent.end(), command) != sent.end();
}

// A track that played to its end is followed by the next one, the first after the last; a shuffled order
// draws a track of the CD; a notification of another kind, or a machine without a CD, starts nothing.
TEST_F(GameTreeTest, TheCDGoesOnWithTheNextTrackWhenOneHasPlayedToItsEnd)
{
    ScopedWinMM winmm;
    platform::testing::SetMciReply("status cdaudio number of tracks", "12");
    CQORApp& app = App();
    app.m_nCDTrack = 12;
    app.OnMCINotify(2, 0);
    EXPECT_EQ(app.m_nCDTrack, 12);
    app.OnMCINotify(1, 0);
    EXPECT_EQ(app.m_nCDTrack, 1);
    EXPECT_TRUE(Sent("play cdaudio from 1 to 2 notify"));
    app.OnMCINotify(1, 0);
    EXPECT_EQ(app.m_nCDTrack, 2);
    app.MusicCDOrder = 1;
    for (int i = 0; i < 20; ++i) {
        app.OnMCINotify(1, 0);
        EXPECT_GE(app.m_nCDTrack, 1);
        EXPECT_LE(app.m_nCDTrack, 12);
    }
    platform::testing::ResetWinMM();
    app.MusicCDOrder = 0;
    app.m_nCDTrack = 5;
    app.OnMCINotify(1, 0);
    EXPECT_EQ(app.m_nCDTrack, 5);
    for (const std::string& command : platform::testing::MciCommands())
        EXPECT_NE(command.rfind("play", 0), 0u) << command;
}

}  // namespace

namespace {

using real_tree::RealGameTreeTest;
using real_tree::WatchedApp;

// With the software cursor the hook hides the system's cursor while the mouse is over the client area, the
// last column included and the column beyond it not; without it the hook gives the system's arrow.
TEST_F(RealGameTreeTest, TheSystemCursorIsHiddenOverTheWindowWhileTheGameDrawsItsOwn)
{
    std::vector<LRESULT> seen;
    App().m_OnFrame = [&](WatchedApp& app, int frame, double) {
        if (frame == 2) {
            app.SoftwareCursor = 1;
            platform::testing::InjectMouseMoveTo(1023, 5);
        } else if (frame == 3) {
            seen.push_back(app.OnSetCursor());
            EXPECT_FALSE(platform::testing::SystemCursorShown());
            platform::testing::InjectMouseMoveTo(1024, 5);
        } else if (frame == 4) {
            POINT cursor = {0, 0};
            app.GetInput()->GetMousePos(&cursor);
            EXPECT_EQ(cursor.x, 1024);
            seen.push_back(app.OnSetCursor());
            platform::testing::InjectMouseMoveTo(500, 5);
        } else if (frame == 5) {
            app.SoftwareCursor = 0;
            seen.push_back(app.OnSetCursor());
        }
    };
    ASSERT_EQ(Run("--frames 5"), 0);
    EXPECT_EQ(seen, (std::vector<LRESULT>{1, 0, 0}));
}

}  // namespace
