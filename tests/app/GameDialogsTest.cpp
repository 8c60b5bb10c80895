// The dialogs the game opens through the application, with the game's own layouts: each start-screen
// note and each 3D button of the boards shows the dialog it names, filled as its opener fills it.
#include <string>

#include "DialogFixture.h"
#include "app/BtnChoose.h"
#include "app/NoltMemoField.h"
#include "engine/gui/NoltListBox.h"
#include "game/Game.h"
#include "scene/level/Level.h"
#include "scene/objects/M3DOMWorld.h"
#include "scene/objects/M3DOManager.h"
#include "scene/objects/MO.h"

namespace dialogs {
namespace {

// Drives the game object directly and judges the outcome by which desktop children with ids 1 to
// 10 are visible. Shown, HideAll and TearDown all scan that range, so a dialog with a higher id
// would go unnoticed.
class GameDialogsTest : public DialogTest {
protected:
    void BeforeStartUp() override
    {
        for (const char* name : game_tree::kDialogLayouts)
            UseBuilt(std::string("scripts/gui/") + name + ".vsc");
        UseBuilt("scripts/strings/main.txt");
    }
    void TearDown() override
    {
        // Tests may end with a dialog still open, as the start-screen test does with dialog 2, or
        // leave early through a failed ASSERT. Ids without a window are skipped.
        for (int32_t id = 1; id <= 10; ++id)
            if (CNoltWnd* dialog = Desktop().GetChildByID(id))
                dialog->Hide();
        DialogTest::TearDown();
    }
    MO* Named(MO* parent, const char* name)
    {
        MO* mo = Started().m_pM3DOManager->GetSceneWorld()->CreateMO(name);
        parent->AddChild(mo);
        return mo;
    }
    // A frame with the left button down over a button (BKS 5) of the game root, then one without.
    void PressButton(const char* name)
    {
        CQORGame& game = Game();
        MO* button = Named(game.m_pGameRoot, name);
        button->BKS = 5;
        // The hover is set by hand, because the input below fills in only the focus and the first
        // mouse button.
        game.m_pHoveredMO = button;
        CGameInput in;
        in.focus = 1;
        in.buttons[0] = 1;
        game.UpdateFrame(0.02, in);
        // Ends the press, so that the next call starts from a released button; the board test
        // makes five calls in a row.
        game.UpdateFrame(0.02, CGameInput());
    }
    // The ids of the desktop's dialogs that are shown.
    std::vector<int32_t> Shown()
    {
        // Ids are collected in ascending order. Comparing the whole vector with one id therefore
        // also fails when a second dialog is open.
        std::vector<int32_t> ids;
        for (int32_t id = 1; id <= 10; ++id)
            if (CNoltWnd* dialog = Desktop().GetChildByID(id); dialog && dialog->IsVisible())
                ids.push_back(id);
        return ids;
    }
    void HideAll()
    {
        // Shown returns a vector of its own, so hiding windows inside the loop does not disturb
        // the iteration.
        for (int32_t id : Shown())
            Desktop().GetChildByID(id)->Hide();
        // Without this a hidden dialog could keep the focus, and the next focus check would not
        // start from neutral ground.
        CNoltWnd::SetFocusWindow(&Desktop());
    }
    // Null when child 2 is missing or of another class, so callers assert the result before using
    // it.
    CNoltMemoField* MemoOf(CNoltWnd& dialog) { return dynamic_cast<CNoltMemoField*>(dialog.GetChildByID(2)); }
};

TEST_F(GameDialogsTest, StartScreenNotesOpenTheirDialogs)
{
    CQORGame& game = Game();
    // Has to exist before the lab choice opens; the list is later searched for its name without
    // the extension.
    Write("data/labs/mine.kvl", "");
    const struct {
        const char* note;
        int32_t dialog;
    } cases[] = {
        {"mo_startscreen_note_options", 1},
        {"mo_startscreen_note_quit", 3},
        {"mo_startscreen_note_choose_lab", 6},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.note);
        game.OnStartScreenNote(Named(game.m_pMenuRoot, c.note));
        EXPECT_EQ(Shown(), std::vector<int32_t>{c.dialog});
        // The focus may sit on the dialog itself or on one of its direct children.
        EXPECT_TRUE(Desktop().GetChildByID(c.dialog)->HasFocus() ||
                    CNoltWnd::GetFocus()->GetParent() == Desktop().GetChildByID(c.dialog));
        HideAll();
    }
    // HideAll touches only the windows, so the value from the last case is still set. It is
    // numbered apart from the window ids: 4 here, for the dialog with id 6.
    EXPECT_EQ(game.m_nOpenDialog, 4);  // the lab choice
    auto* labs = dynamic_cast<CNoltListBox*>(Started().m_DlgLabChoose.GetChildByID(CDlgLabChoose::kListID));
    ASSERT_NE(labs, nullptr);
    bool listed = false;
    for (const CListBoxItem& item : labs->GetItems())
        listed = listed || std::string(item.text.GetBuffer()) == "mine";
    EXPECT_TRUE(listed);

    // The start-level choice opens only with an experiment to start.
    game.m_pLab->Clear();
    // Set to 1 so that both outcomes can be told apart: the refused opening leaves it alone, the
    // successful one clears it to 0.
    game.m_bNewGame = 1;
    game.OnStartScreenNote(Named(game.m_pMenuRoot, "mo_startscreen_note_start_level"));
    EXPECT_TRUE(Shown().empty());
    EXPECT_EQ(game.m_bNewGame, 1);
    game.m_pLab->AddExperiment("First");
    game.OnStartScreenNote(Named(game.m_pMenuRoot, "mo_startscreen_note_start_level"));
    EXPECT_EQ(Shown(), std::vector<int32_t>{2});
    EXPECT_EQ(game.m_bNewGame, 0);
    auto* list = dynamic_cast<CNoltListBox*>(Started().m_DlgStartLevel.GetChildByID(CDlgStartLevel::kListID));
    ASSERT_NE(list, nullptr);
    ASSERT_EQ(list->GetItems().GetCount(), 1);
    EXPECT_STREQ(list->GetItems().GetAt(list->GetItems().GetHeadPosition()).text.GetBuffer(), "1. First");
}

TEST_F(GameDialogsTest, BoardButtonsOpenOptionsPropertiesAndInstructions)
{
    CQORGame& game = Game();
    CQORLevel& level = *game.m_pLevel;
    level.m_TaskText = "Light the lamp";
    level.m_nTimeAllowance = 42;
    level.m_nGravityType = 1;
    MO* background = Named(game.m_pGameRoot, "mo_background");
    // Must be in place before the properties open: the wall button is expected to show the item
    // with index 6 for this cork child.
    Named(background, "tmo_background_cork");

    game.m_bGameMode = 0;
    PressButton("mo_button_options");
    EXPECT_EQ(Shown(), std::vector<int32_t>{1});
    HideAll();
    PressButton("mo_button_level_properties");
    EXPECT_EQ(Shown(), std::vector<int32_t>{8});
    CDlgLevelProperty& properties = Started().m_DlgLevelProperty;
    EXPECT_STREQ(properties.GetText(), "Light the lamp");
    EXPECT_EQ(properties.GetNumber(), 42);
    ASSERT_NE(MemoOf(properties), nullptr);
    EXPECT_TRUE(MemoOf(properties)->IsEditable());
    auto* wall = dynamic_cast<CBtnChoose*>(properties.GetChildByID(CDlgLevelProperty::kWallID));
    ASSERT_NE(wall, nullptr);
    ASSERT_NE(wall->GetCurrentItem(), nullptr);
    EXPECT_EQ(wall->GetCurrentItem()->index, 6);
    // Opening the properties is enough to mark the level as modified; nothing was typed or
    // confirmed in the dialog.
    EXPECT_EQ(level.m_bModified, 1);
    HideAll();

    // The same task text now appears in the memo box, where it must be read-only, while in mode 0
    // the properties let it be edited.
    game.m_bGameMode = 1;
    PressButton("mo_button_instructions");
    EXPECT_EQ(Shown(), std::vector<int32_t>{7});
    CDlgMemoBox& memo = Started().m_DlgMemoBox;
    EXPECT_STREQ(memo.GetText(), "Light the lamp");
    ASSERT_NE(MemoOf(memo), nullptr);
    EXPECT_FALSE(MemoOf(memo)->IsEditable());
    HideAll();
    PressButton("mo_button_options");
    EXPECT_EQ(Shown(), std::vector<int32_t>{1});

    // While a run is on, the buttons open nothing.
    HideAll();
    level.m_bRunning = 1;
    PressButton("mo_button_instructions");
    EXPECT_TRUE(Shown().empty());
    level.m_bRunning = 0;
}

}  // namespace
}  // namespace dialogs
