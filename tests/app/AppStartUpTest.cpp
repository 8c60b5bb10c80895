// Start-up: the first frame with the game tree the build makes, a dialog layout the tree lacks, and the
// display modes offered.
#include <sys/wait.h>

#include <cstdlib>
#include <filesystem>

#include "DeviceFixture.h"
#include "RealGameTree.h"
#include "game/Game.h"
#include "game/GameTree.h"

namespace {

using real_tree::RealGameTreeTest;

// The counter stands still: no step runs, so the gears stand at their start and the picture is the same
// on every run.
TEST_F(RealGameTreeTest, StartUpReachesTheStartScreenAsTheReferencePictureShowsIt)
{
    const std::string shot = Path("first_frames.png"), loading = Path("loading.png");
    ASSERT_EQ(Run(("--frames 2 --screenshot " + shot + " --loading-screenshot " + loading).c_str()), 0);
    EXPECT_TRUE(App().IsStartedUp());
    EXPECT_EQ(App().GetFrameCount(), 2);
    const std::string log = Log();
    for (const char* line : {"Game::Init -------- Start", "\tInit Gfx", "\tInit Sound", "\tInit GameGUI",
                             "Game::Init -------- End", "Screenshot written to"})
        EXPECT_NE(log.find(line), std::string::npos) << line;
    EXPECT_LT(log.find("Game::Init -------- End"), log.find("scripts/elements/elements.fsc"));
    EXPECT_EQ(App().GetDesktop()->GetParent(), App().GetRootWnd());
    EXPECT_EQ(App().GetDesktop()->GetChildByID(10), &App().m_DlgLevelDone);
    EXPECT_EQ(App().GetDesktop()->GetChildByID(4), nullptr);
    // The member dialogs are of their own classes, so a file choice reaches the file dialog's behaviour.
    CNoltWnd* fileOpen = App().GetDesktop()->GetChildByID(9);
    ASSERT_NE(dynamic_cast<CDlgFileOpen*>(fileOpen), nullptr);
    EXPECT_EQ(fileOpen->GetRuntimeClass(), CDlgFileOpen::GetThisClass());
    EXPECT_NE(dynamic_cast<CDlgMemoBox*>(App().GetDesktop()->GetChildByID(7)), nullptr);
    EXPECT_NE(dynamic_cast<CDlgLevelProperty*>(App().GetDesktop()->GetChildByID(8)), nullptr);
    EXPECT_EQ(App().GetDesktop()->GetLastChildID(), 10);  // question boxes of the desktop start at 11
    EXPECT_GT(App().GetBigGearAngle(), 0.0f);
    int width = 0, height = 0;
    const std::vector<uint32_t> pixels = ReadImage(shot, &width, &height);
    ExpectMatchesReference(pixels, width, height, "app_start_screen", 12);
    // The first loading screen: its picture and the three gears at their start.
    const std::vector<uint32_t> first = ReadImage(loading, &width, &height);
    ExpectMatchesReference(first, width, height, "app_loading_screen", 12);
}

using game_tree::GameTreeTest;

// Each of the nine layouts missing in turn: start-up stops with its failure line, the program quits with 0,
// the settings stay as they were and no empty layout is left behind.
TEST_F(GameTreeTest, AMissingDialogLayoutEndsStartUpAndSavesNothing)
{
    const std::pair<const char*, const char*> layouts[] = {
        {"optionmenu", "OptionMenu"},       {"creditsmenu", "Credits"}, {"chooselevel", "ChooseLevel"},
        {"labchoose", "LabChoose"},         {"fileopen", "FileOpen"},   {"memobox", "Memobox"},
        {"levelproperty", "LevelProperty"}, {"leveldone", "LevelDone"}, {"startlevel", "StartLevel"}};
    const std::string settings = std::string(game_tree::kValueHeader) + "[Config]\r\nShadows = 1.000000\r\n";
    for (const auto& [layout, name] : layouts) {
        const std::string file = std::string("scripts/gui/") + layout + ".vsc";
        Write("scripts/config/config.vsc", settings);
        std::filesystem::rename(file, file + ".away");
        Restart();
        EXPECT_EQ(App().Run(nullptr, "ab123456", ""), 0) << file;
        EXPECT_FALSE(App().IsStartedUp());
        EXPECT_NE(Read("Test.log").find(std::string("\tFAILED (") + name + ")"), std::string::npos) << file;
        EXPECT_EQ(Read("scripts/config/config.vsc"), settings) << file;
        EXPECT_FALSE(std::filesystem::exists("scripts/config/labs.vsc") &&
                     Read("scripts/config/labs.vsc").find("LabNameGame") != std::string::npos);
        EXPECT_FALSE(std::filesystem::exists(file)) << file;
        EXPECT_EQ(App().GetDesktop()->GetParent(), nullptr);
        std::filesystem::rename(file + ".away", file);
        std::filesystem::remove("Test.log");
    }
}

D3DDISPLAYMODE Mode(UINT width, UINT height, D3DFORMAT format) { return D3DDISPLAYMODE{width, height, 60, format}; }

// Each 4:3 size once, in the order the adapter lists them; other shapes are not offered.
TEST_F(GameTreeTest, TheDisplayModesAreTheFourToThreeSizesOnceEach)
{
    ScopedD3DSwitches switches;
    platform::testing::SetAdapterModes({Mode(800, 600, D3DFMT_X8R8G8B8), Mode(800, 600, D3DFMT_R5G6B5),
                                        Mode(1280, 1024, D3DFMT_X8R8G8B8), Mode(1024, 768, D3DFMT_R5G6B5),
                                        Mode(1024, 768, D3DFMT_X8R8G8B8), Mode(1280, 1024, D3DFMT_R5G6B5),
                                        Mode(640, 480, D3DFMT_X8R8G8B8), Mode(1920, 1080, D3DFMT_X8R8G8B8)});
    PostQuitMessage(0);
    ASSERT_EQ(App().Run(nullptr, "ab123456", ""), 0);
    std::vector<std::pair<uint32_t, uint32_t>> records;
    for (POSITION pos = App().GetDisplayModes()->GetHeadPosition(); pos;) {
        const CDisplayModeRecord* record = App().GetDisplayModes()->GetNext(pos);
        records.push_back({record->nHeight, record->nWidth});
    }
    EXPECT_EQ(records, (std::vector<std::pair<uint32_t, uint32_t>>{{600, 800}, {768, 1024}, {480, 640}}));
}

}  // namespace

namespace {

using game_tree::GameTreeTest;

// A sound-effect script that cannot be loaded (an entry without its type) leaves the game without sound effects, not
// without a start.
TEST_F(GameTreeTest, StartUpGoesOnWithoutSoundEffectsWhenTheirScriptFails)
{
    Write("scripts/sound/soundfx.vsc",
          std::string(game_tree::kValueHeader) + "[SOUND_FX_CLICK]\r\nFile = \"data/sounds/click.wav\"\r\n");
    PostQuitMessage(0);
    ASSERT_EQ(App().Run(nullptr, "ab123456", ""), 0);
    EXPECT_TRUE(App().IsStartedUp());
    const std::string log = Read("Test.log");
    EXPECT_NE(log.find("\tFAILED, the game goes on without sound effects"), std::string::npos);
    EXPECT_LT(log.find("\tInit Sound"), log.find("\tInit GameGUI"));
}

}  // namespace

namespace {

using real_tree::RealGameTreeTest;

// The program as a person starts it: the options on its command line end it after the frames and leave the
// picture of the last one.
TEST_F(RealGameTreeTest, TheProgramQuitsAfterItsFramesAndLeavesTheirPicture)
{
    const std::string shot = Path("shot of the start.png");
    const std::string command =
        std::string("\"") + NOLT_PROGRAM + "\" --frames 3 --screenshot \"" + shot + "\" >program.out 2>&1";
    const int status = std::system(command.c_str());
    ASSERT_TRUE(WIFEXITED(status));
    EXPECT_EQ(WEXITSTATUS(status), 0) << test_files::Read("program.out");
    int width = 0, height = 0;
    EXPECT_FALSE(ReadImage(shot, &width, &height).empty());
    EXPECT_EQ(width, 1024);
    EXPECT_NE(Log().find("Screenshot written to " + shot), std::string::npos);
}

}  // namespace
