// Each of the nine long-lived dialogs opened over the start screen of the game tree the build makes, with
// the shipped layouts, skin, font and texts, written by the run command's screenshot option and compared
// with its reference picture.
#include <gtest/gtest.h>

#include <filesystem>
#include <functional>
#include <string>

#include "DeviceFixture.h"
#include "RealGameTree.h"
#include "TestFiles.h"
#include "game/Game.h"

namespace {

using real_tree::WatchedApp;

struct Shot {
    const char* reference;
    std::function<void(WatchedApp&)> open;
};

void ShowFirst(CNoltWnd& dialog)
{
    dialog.Show();
    dialog.FocusFirstChild();
}

const Shot kShots[] = {
    {"dialog_options_page", [](WatchedApp& app) { app.m_DlgOptionMenu.Open(); }},
    {"dialog_credits_page", [](WatchedApp& app) { app.m_DlgCreditsMenu.Open(); }},
    {"dialog_choose_level", [](WatchedApp& app) { ShowFirst(app.m_DlgChooseLevel); }},
    {"dialog_lab_choose", [](WatchedApp& app) { ShowFirst(app.m_DlgLabChoose); }},
    {"dialog_start_level", [](WatchedApp& app) { ShowFirst(app.m_DlgStartLevel); }},
    {"dialog_file_open",
     [](WatchedApp& app) {
         // A folder of its own, so that the list does not follow what the build puts into the tree.
         std::filesystem::create_directories("shots/experiments/old");
         for (const char* name : {"ball_run.kve", "domino_line.kve"})
             test_files::Write(std::string("shots/experiments/") + name, "x");
         app.m_DlgFileOpen.Open(app.m_pGame->Text("Importing_experiment"), app.m_pGame->Text("Import"),
                                "shots/experiments", "ball_run");
     }},
    {"dialog_memo_box",
     [](WatchedApp& app) {
         app.m_DlgMemoBox.SetText("Roll the ball into the goal zone.\nThe crate may help, or it may not.");
         ShowFirst(app.m_DlgMemoBox);
     }},
    {"dialog_level_property", [](WatchedApp& app) { app.m_DlgLevelProperty.Open(0, 0); }},
    {"dialog_level_done",
     [](WatchedApp& app) {
         app.m_pGame->GetLevelHost()->ShowLevelDone(app.m_pGame->Text("Spoiler"), app.m_pGame->Text("level_done_1"));
     }},
};

class DialogShotsTest : public real_tree::RealGameTreeTest, public ::testing::WithParamInterface<Shot> {};

// The counter stands still, so the start screen behind the dialog is the same on every run.
TEST_P(DialogShotsTest, TheDialogLooksAsItsReferencePicture)
{
    const Shot& shot = GetParam();
    App().m_OnFrame = [&shot](WatchedApp& app, int frame, double) {
        if (frame == 1)
            shot.open(app);
    };
    const std::string path = Path(std::string(shot.reference) + ".png");
    ASSERT_EQ(Run(("--frames 3 --screenshot " + path).c_str()), 0);
    int width = 0, height = 0;
    const std::vector<uint32_t> pixels = ReadImage(path, &width, &height);
    ASSERT_FALSE(pixels.empty()) << path;
    ExpectMatchesReference(pixels, width, height, shot.reference, 12);
}

INSTANTIATE_TEST_SUITE_P(Dialogs, DialogShotsTest, ::testing::ValuesIn(kShots),
                         [](const ::testing::TestParamInfo<Shot>& info) { return std::string(info.param.reference); });

}  // namespace
