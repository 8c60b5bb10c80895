// The 3D frame in a scratch game tree: 3dinit.vsc read (and created with its defaults), the window sized,
// the renderer created, the GUI scale set, device loss and reset reported to the hooks, mode switches
// and the settings saved at exit; a renderer that cannot be created ends start-up and saves nothing.
#include "engine/frame/Nolt3DGame.h"

#include <gtest/gtest.h>

#include "TestFiles.h"
#include "TestSwitches.h"

#include <cstdlib>
#include <fstream>
#include <string>
#include <vector>

#include "testing/D3DTesting.h"

namespace {

// Records the device hooks in the order they are called.
class HookGame : public CNolt3DGame {
public:
    void RestoreDeviceObjects() override { calls += "R"; }
    void InvalidateDeviceObjects() override { calls += "I"; }
    void OnDeviceReset() override { calls += "D"; }
    std::string calls;
};

class Frame3DTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        setenv("LP_NUM_THREADS", "0", 0);  // Mesa draws on this thread alone, as under the test surface
    }
    void Write(const char* path, const std::string& section, const std::string& body)
    {
        std::ofstream(path, std::ios::binary) << "# NOLT Software Value Script\r\n\r\n[" << section << "]\r\n"
                                              << body << "\r\n";
    }
    ScopedD3DSwitches m_Switches;
    test_files::WorkingFolder m_Tree{"scripts/config"};
};

TEST_F(Frame3DTest, FirstRunCreatesTheSettingsInTheirOrderAndSavesThemAtExit)
{
    {
        HookGame game;
        ASSERT_EQ(game.Init(102), 0);
        ASSERT_EQ(game.Init3D(), 0);
        EXPECT_NE(game.GetRenderer()->GetDevice(), nullptr);
        EXPECT_EQ(game.AreDeviceObjectsValid(), 1);
        RECT client;
        GetClientRect(game.GetWindow(), &client);
        EXPECT_EQ(client.right, 640);
        EXPECT_EQ(client.bottom, 480);
        EXPECT_EQ(game.Shutdown(), 0);
        EXPECT_EQ(game.GetRenderer()->GetDevice(), nullptr);
    }
    const std::string settings = test_files::Read("scripts/config/3dinit.vsc");
    const char* keys[] = {"Width = 640.000000",      "Height = 480.000000",
                          "Fullscreen = 0.000000",   "LockableBackBuffer = 0.000000",
                          "VertexShader = 0.000000", "PRC2T1Count = 8192.000000",
                          "PCT2Count = 2048.000000", "PNT1Count = 8192.000000",
                          "VSync = 0.000000",        "MultiSampleType = 0.000000",
                          "BPP = 32.000000"};
    size_t at = 0;
    for (const char* key : keys) {
        const size_t found = settings.find(key, at);
        ASSERT_NE(found, std::string::npos) << key << " missing or out of order in\n" << settings;
        at = found;
    }
    const std::string log = test_files::Read("Game.log");
    size_t step = 0;
    for (const char* line :
         {"CNolt3DGame::Init - Start", "\tLoading 3D-Init-Script .. ", "\tOK", "creating Nolt3D object...",
          "CNolt3DGame::Init - End", "\tSaving 3D-Init-Script .. ", "\tOK"}) {
        step = log.find(line, step);
        ASSERT_NE(step, std::string::npos) << line << "\n" << log;
    }
}

TEST_F(Frame3DTest, WindowAndGuiScaleFollowTheMode)
{
    Write("scripts/config/3dinit.vsc", "3DInit", "Width = 1024\r\nHeight = 768\r\nPRC2T1Count = -5\r\n");
    HookGame game;
    ASSERT_EQ(game.Init(102), 0);
    ASSERT_EQ(game.Init3D(), 0);
    CGUIScale scale;
    game.GetGUIScale(&scale);
    EXPECT_FLOAT_EQ(scale.fScaleX, 1.6f);
    EXPECT_FLOAT_EQ(scale.fScaleY, 1.6f);
    EXPECT_EQ(game.GetRenderer()->m_nPRC2T1Count, 0u);  // a negative count makes no buffer
    EXPECT_EQ(static_cast<DWORD>(GetWindowLongA(game.GetWindow(), GWL_STYLE)) & WS_CAPTION,
              static_cast<DWORD>(WS_CAPTION));

    // A mode switch restyles and resizes, resets the device, rescales and writes the settings.
    ASSERT_EQ(game.ChangeDisplayMode(800, 600, 32, FALSE, D3DMULTISAMPLE_NONE, FALSE), 0);
    EXPECT_EQ(game.calls, "D");
    game.GetGUIScale(&scale);
    EXPECT_FLOAT_EQ(scale.fScaleX, 1.25f);
    EXPECT_EQ(game.GetRenderer()->GetPresentParams()->BackBufferWidth, 800u);
    // A failing switch leaves the settings as they were.
    platform::testing::FailNextReset(1);
    EXPECT_EQ(game.ChangeDisplayMode(640, 480, 16, FALSE, D3DMULTISAMPLE_NONE, FALSE), E_FAIL);
    EXPECT_EQ(game.Get3DSettings()->GetFloat("Width", 0), 800.0f);
    ASSERT_EQ(game.Shutdown(), 0);
    const std::string settings = test_files::Read("scripts/config/3dinit.vsc");
    EXPECT_NE(settings.find("Width = 800.000000"), std::string::npos) << settings;
    EXPECT_NE(settings.find("Height = 600.000000"), std::string::npos) << settings;
}

TEST_F(Frame3DTest, FullScreenSettingGivesThePopupStyle)
{
    Write("scripts/config/3dinit.vsc", "3DInit", "Fullscreen = 1\r\n");
    platform::testing::SetAdapterModes({{640, 480, 60, D3DFMT_X8R8G8B8}});
    HookGame game;
    ASSERT_EQ(game.Init(102), 0);
    ASSERT_EQ(game.Init3D(), 0);
    EXPECT_EQ(static_cast<DWORD>(GetWindowLongA(game.GetWindow(), GWL_STYLE)) & WS_POPUP, static_cast<DWORD>(WS_POPUP));
    EXPECT_FALSE(game.GetRenderer()->GetPresentParams()->Windowed);
}

TEST_F(Frame3DTest, DeviceLossReachesTheHooksOnce)
{
    HookGame game;
    ASSERT_EQ(game.Init(102), 0);
    ASSERT_EQ(game.Init3D(), 0);
    const struct {
        HRESULT level;
        const char* calls;  // after the frame
    } frames[] = {{S_OK, ""},
                  {D3DERR_DEVICELOST, "I"},
                  {D3DERR_DEVICELOST, "I"},
                  {D3DERR_DEVICELOST, "I"},
                  {D3DERR_DEVICENOTRESET, "IRD"},  // restored and reset in the same frame
                  {S_OK, "IRD"},
                  {D3DERR_DEVICELOST, "IRDI"},
                  {S_OK, "IRDIR"}};
    for (const auto& f : frames) {
        platform::testing::SetCooperativeLevel(f.level);
        EXPECT_EQ(game.Update(0.01), 0);
        EXPECT_EQ(game.calls, f.calls);
    }
}

TEST_F(Frame3DTest, RendererThatCannotBeCreatedEndsStartUpAndSavesNothing)
{
    platform::testing::FailNextCreateDevice(2);
    HookGame game;
    ASSERT_EQ(game.Init(102), 0);
    game.CNolt3DGame::Init();
    EXPECT_EQ(game.GetInitResult(), E_FAIL);
    EXPECT_EQ(game.GetRenderer()->GetDevice(), nullptr);
    EXPECT_EQ(game.Shutdown(), 0);
    // The settings file holds only what Load created: no keys were saved.
    EXPECT_EQ(test_files::Read("scripts/config/3dinit.vsc").find("Width"), std::string::npos);
    EXPECT_NE(test_files::Read("Game.log").find("  creating Direct3D device... FAILED"), std::string::npos);
}

TEST_F(Frame3DTest, ShippedSettingsHoldTheLargestParticlePoolsAndTexts)
{
    const std::string shipped = test_files::Read(test_files::ContentPath("scripts/config/3dinit.vsc"));
    ASSERT_FALSE(shipped.empty());
    std::ofstream("scripts/config/3dinit.vsc", std::ios::binary) << shipped;
    HookGame game;
    ASSERT_EQ(game.Init(102), 0);
    ASSERT_EQ(game.Init3D(), 0);
    // Particle pools of up to 2,500 particles at six vertices each; texts of up to 5,000 characters.
    EXPECT_GE(game.GetRenderer()->m_nPCT2Count, 2500u * 6);
    EXPECT_GE(game.GetRenderer()->m_nPRC2T1Count, 5000u * 6);
    EXPECT_EQ(game.GetRenderer()->GetPresentParams()->AutoDepthStencilFormat, D3DFMT_D24S8);
    // The frame's window has the stencil buffer the shadows need.
    EXPECT_EQ(platform::testing::StencilBits(game.GetRenderer()->GetDevice()), 8);
}

}  // namespace
