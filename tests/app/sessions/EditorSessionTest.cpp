// A player in the editor, entered from the start screen's note: the experiments dialog of the board's
// load button exports an experiment of the editor's lab through the file dialog; the exported file, cut
// short on disk, is refused on import with a message, and the lab stays as it was. The experiment list's
// new button opens an empty board in the editor. On it a player builds a new experiment from the bars
// the tab buttons raise, makes the bucket a goal and gives the ball its goal zone as target, types the
// task and steps the gravity in the level properties, tests it in game mode to the solved message, saves
// it under a typed name, exports it, deletes it and imports it back unchanged.
#include <dinput.h>

#include <filesystem>
#include <string>

#include "PlayerSession.h"
#include "SolutionPlayer.h"
#include "TestFiles.h"
#include "app/DlgChooseLevel.h"
#include "app/DlgFileOpen.h"
#include "app/DlgInputBox.h"
#include "app/DlgLevelProperty.h"
#include "app/WndDesktop.h"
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
CNoltWnd* Properties(WatchedApp& app) { return &app.m_DlgLevelProperty; }
CNoltWnd* Question(WatchedApp& app) { return app.m_Desktop.GetChildByID(app.m_Desktop.m_nQuestionBoxID); }
CNoltWnd* NameBox(WatchedApp& app) { return app.m_Desktop.GetChildByID(app.m_Desktop.m_nInputBoxID); }
// The Yes button of a question box: its child ID is the button's flag.
const int32_t kYes = 2;
// The child of the level properties holding the task text.
const int32_t kTaskTextID = 2;
// A point of the board that the new experiment leaves empty.
const D3DXVECTOR2 kEmptyBoard(-2.0f, 2.0f);

// The entry of the template on the editor's element bars.
Target BarEntry(const char* templateName)
{
    return [templateName](WatchedApp& app, POINT* at) {
        MO* bars = app.m_pGame->m_pElementBars;
        MO* entry = bars ? bars->FindByName(templateName, 0) : nullptr;
        return entry && entry->m_bVisible && PlayerSession::PointOf(app, entry, at);
    };
}

MO* Placed(WatchedApp& app, const char* templateName)
{
    MO* root = app.m_pGame->m_pLevel->m_pElementsRoot;
    return root ? root->FindByName(templateName, 0) : nullptr;
}

// An element of the experiment by its template.
Target PlacedElement(const char* templateName)
{
    return [templateName](WatchedApp& app, POINT* at) {
        return PlayerSession::PointOf(app, Placed(app, templateName), at);
    };
}

// The board's points and the context menu's buttons, as the lab game's player finds them.
Target Board(float x, float y) { return SolutionPlayer::Board(x, y); }
Target ContextMenuButton(const char* name) { return SolutionPlayer::ContextButton(name); }

// The bucket of the new experiment is its goal, and the ball has the zone as its target.
void ExpectGoalAndTarget(WatchedApp& app)
{
    MO* ball = Placed(app, "tmo_ball_tennis");
    MO* bucket = Placed(app, "tmo_bucket");
    ASSERT_NE(ball, nullptr);
    ASSERT_NE(bucket, nullptr);
    EXPECT_NE(bucket->GOAL, 0);
    EXPECT_EQ(ball->m_pLinkedMO, Placed(app, "tmo_zone"));
}

std::string Bytes(const CMemoryChunk* experiment)
{
    return experiment ? std::string(reinterpret_cast<const char*>(experiment->GetData()), experiment->GetLength())
                      : std::string();
}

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
    // Raises the tab's bar, drags the template's entry onto the board and puts the copy down there; the
    // editor's bar leaves a further copy on the cursor, and the right button ends the carrying.
    void Place(const char* tab, const char* templateName, float x, float y)
    {
        Click(SceneObject(tab));
        Drag(BarEntry(templateName), Board(x, y));
        Click(Board(x, y));
        Click(Board(x, y), 1);
        Check([templateName](WatchedApp& app) {
            EXPECT_EQ(app.m_pGame->m_pSelection->GetChildCount(), 0) << templateName << " is still carried";
            EXPECT_NE(Placed(app, templateName), nullptr) << templateName << " was not put down";
        });
    }
    // Rests on the element until its context menu opens, clicks the menu's button and lets the element,
    // which the button took up, go with a click on the empty board.
    void ContextButton(const char* templateName, const char* button)
    {
        MoveTo(PlacedElement(templateName));
        WaitFor("the context menu of " + std::string(templateName),
                [](WatchedApp& app) { return app.m_pGame->m_pContextMenu->m_bVisible != 0; });
        Wait(10);
        Click(ContextMenuButton(button));
    }
    void LetGo() { Click(Board(kEmptyBoard.x, kEmptyBoard.y)); }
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

TEST_F(EditorSession, ANewExperimentIsBuiltTestedSavedExportedDeletedAndImportedBackUnchanged)
{
    const std::string name = "Bucket and zone";
    const std::string task = "Drop the ball through the zone into the bucket";
    std::string saved;
    EnterEditor();
    Click(Child(Experiments, CDlgChooseLevel::kNewID));
    WaitFor("the empty board", [](WatchedApp& app) { return !app.m_DlgChooseLevel.IsVisible(); });
    Wait(30);
    // The tab buttons raise one bar at a time.
    Click(SceneObject("mo_tab_1"));
    Wait(30);
    Shot("editor_bar_balls");
    Check([](WatchedApp& app) {
        MO* bars = app.m_pGame->m_pElementBars;
        for (int i = 0; i < bars->GetChildCount(); ++i)
            EXPECT_EQ(bars->GetChild(i)->m_bVisible != 0, i == 1) << bars->GetChild(i)->NAME;
    });
    Place("mo_tab_8", "tmo_shelf", 1.0f, -1.2f);
    Place("mo_tab_3", "tmo_bucket", 1.0f, -1.0f);
    Place("mo_tab_0", "tmo_zone", 1.0f, 0.3f);
    Place("mo_tab_1", "tmo_ball_tennis", 1.0f, 1.5f);
    Shot("editor_placed");

    // The bucket is the goal, the zone the ball's target.
    ContextButton("tmo_bucket", "mo_button_context_goal");
    LetGo();
    ContextButton("tmo_ball_tennis", "mo_button_context_target");
    Click(PlacedElement("tmo_zone"));
    LetGo();
    Shot("editor_goal_and_target");
    Check(ExpectGoalAndTarget);

    // The task typed into the level properties and the gravity stepped from earth to moon.
    Click(SceneObject("mo_button_level_properties"));
    WaitFor("the level properties", [](WatchedApp& app) { return app.m_DlgLevelProperty.IsVisible(); });
    Click(Child(Properties, kTaskTextID));
    Type(task);
    Click(Child(Properties, CDlgLevelProperty::kGravityID, 0.97f));
    Wait(5);
    // The dialog shows only what the session typed and chose.
    ShotMatches("editor_properties", [](WatchedApp& app) { return Around(&app.m_DlgLevelProperty, 0); });
    Click(Child(Properties, CDlgLevelProperty::kAcceptID));
    WaitFor("the board", [](WatchedApp& app) { return !app.m_DlgLevelProperty.IsVisible(); });
    Check([&](WatchedApp& app) {
        EXPECT_EQ(std::string(app.m_pGame->m_pLevel->m_TaskText.GetBuffer()), task);
        EXPECT_EQ(app.m_pGame->m_pLevel->m_nGravityType, 1);
    });

    // The test in game mode: the ball falls through its zone into the bucket.
    Click(SceneObject("mo_switch_editor_game"));
    Wait(30);
    Check([](WatchedApp& app) { EXPECT_TRUE(app.m_pGame->m_bGameMode); });
    Click(SceneObject("mo_switch_start_stop"));
    WaitForMessage("task_solved");
    Shot("editor_test_solved");
    Click(SceneObject("mo_switch_start_stop"));
    Click(SceneObject("mo_switch_editor_game"));
    Wait(30);
    Check([](WatchedApp& app) {
        EXPECT_FALSE(app.m_pGame->m_bGameMode);
        EXPECT_FALSE(app.m_pGame->m_pLevel->m_bRunning);
    });

    // Saved under a typed name.
    Click(SceneObject("mo_button_save"));
    WaitFor("the name box", [](WatchedApp& app) { return NameBox(app) && NameBox(app)->IsVisible(); });
    // The box focuses its first button; the field takes the focus when the cursor moves onto it.
    Click(Child(NameBox, CDlgInputBox::kEditID));
    for (int i = 0; i < 30; ++i)
        Key(DIK_BACK);
    Type(name);
    Shot("editor_save_as");
    Key(DIK_RETURN);
    WaitForMessage("lab_saved");
    Check([&](WatchedApp& app) {
        const CMemoryChunk* experiment = app.m_pGame->m_pLab->FindExperiment(name.c_str(), nullptr);
        ASSERT_NE(experiment, nullptr);
        saved = Bytes(experiment);
        EXPECT_FALSE(saved.empty());
    });

    // Exported, deleted and imported back.
    OpenExperiments();
    Export(&name);
    Click(ListRow(Experiments, CDlgChooseLevel::kListID, &name));
    Click(Child(Experiments, CDlgChooseLevel::kDeleteID));
    WaitFor("the question", [](WatchedApp& app) { return Question(app) && Question(app)->IsVisible(); });
    Click(Child(Question, kYes));
    WaitForMessage("experiment_deleted");
    Check([&](WatchedApp& app) { EXPECT_EQ(app.m_pGame->m_pLab->FindExperiment(name.c_str(), nullptr), nullptr); });
    Import(&name);
    WaitForMessage("successfully_imported");
    Check(
        [&](WatchedApp& app) { EXPECT_EQ(Bytes(app.m_pGame->m_pLab->FindExperiment(name.c_str(), nullptr)), saved); });

    // Loaded again, it holds what was built.
    DoubleClick(ListRow(Experiments, CDlgChooseLevel::kListID, &name));
    WaitFor("the loaded experiment", [](WatchedApp& app) { return !app.m_DlgChooseLevel.IsVisible(); });
    Wait(30);
    Shot("editor_imported");
    Check([&](WatchedApp& app) {
        CQORLevel* level = app.m_pGame->m_pLevel;
        EXPECT_EQ(std::string(level->m_szName), name);
        EXPECT_EQ(std::string(level->m_TaskText.GetBuffer()), task);
        EXPECT_EQ(level->m_nGravityType, 1);
        ExpectGoalAndTarget(app);
        EXPECT_NE(Placed(app, "tmo_shelf"), nullptr);
    });
    CloseWindow();
    Play();
}

}  // namespace
}  // namespace sessions
