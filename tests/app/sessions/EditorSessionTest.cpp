// A player in the editor, entered from the start screen's note: the experiments dialog of the board's
// load button exports an experiment of the editor's lab through the file dialog; the exported file, cut
// short on disk, is refused on import with a message, and the lab stays as it was. The experiment list's
// new button opens an empty board in the editor.
#include <filesystem>
#include <string>

#include "PlayerSession.h"
#include "TestFiles.h"
#include "app/DlgChooseLevel.h"
#include "app/DlgFileOpen.h"
#include "engine/script/Lab.h"
#include "game/Game.h"
#include "scene/level/Level.h"
#include "scene/objects/MO.h"

namespace sessions {
namespace {

const char* const kEditorLab = "data/labs/Mein Labor.kvl";
const char* const kGameLab = "data/labs/nolt.kvl";

CNoltWnd* Experiments(WatchedApp& app) { return &app.m_DlgChooseLevel; }
CNoltWnd* Files(WatchedApp& app) { return &app.m_DlgFileOpen; }

class EditorSession : public PlayerSession {
protected:
    void SetUp() override
    {
        PlayerSession::SetUp();
        // The folder the file dialog opens first, which a player's installation holds.
        std::filesystem::create_directories(Path("data/experiments"));
    }
    // The editor opens with its experiments dialog.
    void EnterEditor()
    {
        WaitForStartScreen();
        Click(SceneObject("mo_startscreen_note_editor"));
        WaitFor("the editor", [](WatchedApp& app) {
            return !app.m_pGame->m_bStartScreen && !app.m_pGame->m_bGameMode && app.m_DlgChooseLevel.IsVisible();
        });
        Wait(20);
    }
    void OpenExperiments()
    {
        Click(SceneObject("mo_button_load"));
        WaitFor("the experiments dialog", [](WatchedApp& app) { return app.m_DlgChooseLevel.IsVisible(); });
    }
    // Picks the experiment in the experiments dialog and exports it under the name the file dialog offers.
    void Export(const std::string* experiment)
    {
        Click(ListRow(Experiments, CDlgChooseLevel::kListID, experiment));
        Click(Child(Experiments, CDlgChooseLevel::kExportID));
        WaitFor("the file dialog", [](WatchedApp& app) { return app.m_DlgFileOpen.IsVisible(); });
        Click(Child(Files, CDlgFileOpen::kAcceptID));
        WaitForMessage("successfully_exported");
    }
    // Opens the file dialog for an import and double-clicks the listed file.
    void Import(const std::string* file)
    {
        Click(Child(Experiments, CDlgChooseLevel::kImportID));
        WaitFor("the file dialog", [](WatchedApp& app) { return app.m_DlgFileOpen.IsVisible(); });
        DoubleClick(ListRow(Files, CDlgFileOpen::kListID, file));
    }
};

TEST_F(EditorSession, ADamagedExportedExperimentIsRefusedAndTheLabStays)
{
    const std::string editorLab = test_files::Read(Path(kEditorLab));
    const std::string gameLab = test_files::Read(Path(kGameLab));
    int32_t experiments = 0;
    std::string first;
    EnterEditor();
    Shot("editor_entered");
    Check([&](WatchedApp& app) {
        experiments = app.m_pGame->m_pLab->GetExperimentCount();
        ASSERT_GT(experiments, 0);
        first = app.m_pGame->m_pLab->GetExperiment(0)->GetName();
    });
    // The editor works on the lab store the start screen loaded, the game lab's experiments.
    const std::string firstRow = "1. ";
    Export(&firstRow);
    Check([&](WatchedApp&) {
        const std::string exported = Path("data/experiments/" + first + ".kve");
        std::string bytes = test_files::Read(exported);
        ASSERT_GT(bytes.size(), 100u);
        bytes.resize(bytes.size() - 40);
        test_files::Write(exported, bytes);
    });
    Import(&first);
    WaitForMessage("importing_failed");
    MoveTo(Pixel(900, 740));
    Wait(5);
    // The experiments dialog lists what it listed before (its rows follow the shipped lab, so the picture
    // is not compared).
    Shot("damaged_import");
    Check([&](WatchedApp& app) {
        EXPECT_EQ(app.m_pGame->m_pLab->GetExperimentCount(), experiments);
        EXPECT_TRUE(app.m_DlgChooseLevel.IsVisible());
    });
    Click(Child(Experiments, CDlgChooseLevel::kBackID));
    Wait(50);
    Shot("editor_board");
    CloseWindow();
    Play();
    EXPECT_EQ(test_files::Read(Path(kEditorLab)), editorLab);
    EXPECT_EQ(test_files::Read(Path(kGameLab)), gameLab);
}

TEST_F(EditorSession, TheExperimentListsNewButtonOpensAnEmptyBoard)
{
    EnterEditor();
    Click(Child(Experiments, CDlgChooseLevel::kNewID));
    WaitFor("the empty board", [](WatchedApp& app) { return !app.m_DlgChooseLevel.IsVisible(); });
    Wait(30);
    Shot("editor_new");
    Check([](WatchedApp& app) {
        EXPECT_FALSE(app.m_pGame->m_bGameMode);
        MO* elements = app.m_pGame->m_pLevel->m_pElementsRoot;
        ASSERT_NE(elements, nullptr);
        EXPECT_EQ(elements->FindByName("tmo_ball_tennis", 0), nullptr);
        EXPECT_EQ(app.m_pGame->m_pSelection->GetChildCount(), 0);
    });
    CloseWindow();
    Play();
}

}  // namespace
}  // namespace sessions
