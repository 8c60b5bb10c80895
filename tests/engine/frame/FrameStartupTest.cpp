// Start-up of the frame in a scratch game tree: the window as sysinit.vsc says (a missing file is created
// with the defaults), the log named after AppName, the system cursor, and the program loop ending with 1
// when the window is closed and 0 after Quit.
#include <gtest/gtest.h>

#include "TestFiles.h"

#include <cstdlib>
#include <fstream>
#include <string>
#include <vector>

#include "engine/frame/NoltGame.h"
#include "testing/InputTesting.h"
#include "testing/Win32Testing.h"

namespace {

// The display count of the system cursor; other frames of the same process may have moved it.
int CursorCount()
{
    const int count = ShowCursor(TRUE) - 1;
    ShowCursor(FALSE);
    return count;
}

// Runs the test inside a new folder with scripts/config/ and leaves it afterwards.
class StartupTest : public ::testing::Test {
protected:
    void WriteSysInit(const std::string& body)
    {
        std::ofstream("scripts/config/sysinit.vsc", std::ios::binary)
            << "# NOLT Software Value Script\r\n\r\n[System]\r\n"
            << body << "\r\n";
    }
    test_files::WorkingFolder m_Tree{"scripts/config"};
};

// The program loop of the application: messages, then a frame per pass while running.
int RunLoop(CNoltGame& game, int maxFrames, void (*onFrame)(CNoltGame&, int))
{
    game.SetRunning(1);
    for (int frame = 0; frame < maxFrames; ++frame) {
        MSG msg;
        while (PeekMessageA(&msg, nullptr, 0, 0, PM_REMOVE)) {
            if (msg.message == WM_QUIT)
                return static_cast<int>(msg.wParam);
            TranslateMessage(&msg);
            DispatchMessageA(&msg);
        }
        if (game.IsRunning())
            game.RunFrame();
        onFrame(game, frame);
    }
    return -1;
}

TEST_F(StartupTest, MissingSysInitIsCreatedAndTheDefaultsApply)
{
    const int cursorCount = CursorCount();
    CNoltGame game;
    ASSERT_EQ(game.Init(102), 0);
    const std::string settings = test_files::Read("scripts/config/sysinit.vsc");
    for (const char* key : {"AppName", "ResBaseX", "ResBaseY", "PosX", "Width", "PosY", "Height", "InputExclusive"}) {
        EXPECT_NE(settings.find(key), std::string::npos) << key;
    }
    RECT rect;
    ASSERT_TRUE(GetWindowRect(game.GetWindow(), &rect));
    EXPECT_EQ(rect.left, 0);
    EXPECT_EQ(rect.top, 0);
    EXPECT_EQ(rect.right, 640);
    EXPECT_EQ(rect.bottom, 480);
    EXPECT_STREQ(platform::testing::SystemWindowTitle(game.GetWindow()).c_str(), "Game");
    CGUIScale scale;
    game.GetGUIScale(&scale);
    EXPECT_EQ(scale.fResBaseX, 640.0f);
    EXPECT_EQ(scale.fScaleX, 1.0f);
    EXPECT_EQ(CursorCount(), cursorCount - 1);  // InputExclusive 1 hid the cursor once
    EXPECT_NE(test_files::Read("Game.log").find("CNoltGame::Init - End"), std::string::npos);
}

// The game ships its system settings: the GUI is designed for 1024 x 768 and the window opens at that size.
TEST_F(StartupTest, ShippedSysInitSetsTheDesignResolution)
{
    const std::string shipped = test_files::Read(test_files::ContentPath("scripts/config/sysinit.vsc"));
    ASSERT_FALSE(shipped.empty());
    std::ofstream("scripts/config/sysinit.vsc", std::ios::binary) << shipped;
    CNoltGame game;
    ASSERT_EQ(game.Init(102), 0);
    CGUIScale scale;
    game.GetGUIScale(&scale);
    EXPECT_EQ(scale.fResBaseX, 1024.0f);
    EXPECT_EQ(scale.fResBaseY, 768.0f);
    RECT rect;
    ASSERT_TRUE(GetWindowRect(game.GetWindow(), &rect));
    EXPECT_EQ(rect.right - rect.left, 1024);
    EXPECT_EQ(rect.bottom - rect.top, 768);
    EXPECT_NE(test_files::Read("QOR.log").find("CNoltGame::Init - End"), std::string::npos);
    EXPECT_EQ(test_files::Read("scripts/config/sysinit.vsc"), shipped);  // read, never rewritten
}

TEST_F(StartupTest, WindowFollowsTheSettingsAndClosingEndsTheLoopWithOne)
{
    WriteSysInit("AppName = \"Lab\"\r\nPosX = 10\r\nPosY = 20\r\nWidth = 320.7\r\nHeight = 200\r\n"
                 "InputExclusive = 0\r\nResBaseX = 1024\r\nResBaseY = 768\r\n");
    const int cursorCount = CursorCount();
    CNoltGame game;
    ASSERT_EQ(game.Init(102), 0);
    RECT rect;
    GetWindowRect(game.GetWindow(), &rect);
    EXPECT_EQ(rect.left, 10);
    EXPECT_EQ(rect.top, 20);
    EXPECT_EQ(rect.right - rect.left, 320);
    EXPECT_EQ(rect.bottom - rect.top, 200);
    EXPECT_STREQ(platform::testing::SystemWindowTitle(game.GetWindow()).c_str(), "Lab");
    EXPECT_EQ(CursorCount(), cursorCount + 1);  // InputExclusive 0 showed the cursor once
    CGUIScale scale;
    game.GetGUIScale(&scale);
    EXPECT_EQ(scale.fResBaseX, 1024.0f);
    EXPECT_EQ(scale.fResBaseY, 768.0f);
    const HWND window = game.GetWindow();
    static HWND s_window;
    s_window = window;
    const int code = RunLoop(game, 10, [](CNoltGame&, int frame) {
        if (frame == 2)
            platform::testing::InjectWindowClose(s_window);
    });
    EXPECT_EQ(code, 1);
    EXPECT_EQ(game.GetActiveFlag(), WA_ACTIVE);
    EXPECT_FALSE(game.IsRunning());
    EXPECT_FALSE(IsWindow(window));
    EXPECT_NE(test_files::Read("Lab.log").find("Window creation .. ok"), std::string::npos);
}

TEST_F(StartupTest, QuitEndsTheLoopWithZeroWhateverTheCode)
{
    CNoltGame game;
    ASSERT_EQ(game.Init(102), 0);
    const int code = RunLoop(game, 10, [](CNoltGame&, int frame) {
        if (frame == 1)
            CNoltGame::Quit(5);
    });
    EXPECT_EQ(code, 0);
    EXPECT_TRUE(game.IsRunning());
}

TEST_F(StartupTest, AWindowMoveReachesTheSizeMoveHooks)
{
    struct MoveGame : CNoltGame {
        void OnEnterSizeMove() override { ++enter; }
        void OnExitSizeMove() override { ++exit; }
        int enter = 0, exit = 0;
    } game;
    ASSERT_EQ(game.Init(102), 0);
    static HWND s_window;
    s_window = game.GetWindow();
    RunLoop(game, 3, [](CNoltGame&, int frame) {
        if (frame == 0)
            platform::testing::InjectWindowMove(s_window, 40, 50);
    });
    EXPECT_EQ(game.enter, 1);
    EXPECT_EQ(game.exit, 1);
}

TEST_F(StartupTest, BaseUpdateRoutesTheInputThroughTheRootAndFailsWithIt)
{
    struct Target : CNoltWnd {
        void OnKey(CInputEvent* event) override { keys.push_back(event->type); }
        HRESULT Update(double) override { return fail ? E_FAIL : 0; }
        std::vector<uint32_t> keys;
        bool fail = false;
    } target;
    CNoltGame game;
    ASSERT_EQ(game.Init(102), 0);
    game.GetRootWnd()->SetGame(&game);
    game.GetRootWnd()->AddChild(&target);
    CNoltWnd::SetFocus(&target);
    platform::testing::InjectKey(DIK_K, true);
    platform::testing::InjectKey(DIK_K, false);
    EXPECT_EQ(game.Update(0.01), 0);
    EXPECT_EQ(target.keys, (std::vector<uint32_t>{0, 2, 1}));
    target.fail = true;
    EXPECT_EQ(game.Update(0.01), E_FAIL);
    CNoltWnd::SetFocus(nullptr);
}

}  // namespace
