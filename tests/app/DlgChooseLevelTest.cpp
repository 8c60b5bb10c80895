// The experiment dialog laid out from its layout over a lab of three experiments: the delete question
// in both forms, moving with the view kept, and import and export through the file dialog.
#include "app/DlgChooseLevel.h"

#include "DialogFixture.h"
#include "app/DlgFileOpen.h"
#include "app/DlgQuestion.h"
#include "app/QORApp.h"
#include "engine/gui/NoltEdit.h"
#include "engine/gui/NoltListBox.h"
#include "engine/script/Lab.h"
#include "engine/script/MemoryChunk.h"
#include "game/Game.h"

namespace dialogs {
namespace {

// Both dialogs are members of the fixture, so the desktop only borrows them: SetUp hangs them in
// and TearDown must take them out before the application restarts.
class DlgChooseLevelTest : public DialogTest {
protected:
    void SetUp() override
    {
        DialogTest::SetUp();
        const std::string gui = std::string(NOLT_GAME_TREE) + "/scripts/gui/";
        m_Dialog.SetGame(&Started());
        ASSERT_EQ(m_Dialog.LoadLayout((gui + "chooselevel.vsc").c_str()), 0);
        m_Files.SetGame(&Started());
        ASSERT_EQ(m_Files.LoadLayout((gui + "fileopen.vsc").c_str()), 0);
        // This test's file dialog takes the place of the one start-up laid out.
        if (CNoltWnd* laidOut = Desktop().GetChildByID(CWndDesktop::kFileDialogID))
            Desktop().RemoveChildNode(Desktop().GetChildren().Find(laidOut));
        Desktop().AddChild(&m_Dialog, CWndDesktop::kExperimentDialogID);
        Desktop().AddChild(&m_Files, CWndDesktop::kFileDialogID);
        m_Dialog.SetScale(1.0f, 1.0f);
        // The lab is filled before the list, because the rows are made from the experiments
        // present at that moment. Index 0 is First, 1 is Second and 2 is Third in both.
        for (const char* name : {"First", "Second", "Third"})
            Game().m_pLab->AddExperiment(name);
        Game().FillExperimentList(&List());
        m_Dialog.Show();
    }
    // Hiding comes first because showing m_Dialog raised the modal depth, and the base TearDown
    // expects it to be back at 0.
    void TearDown() override
    {
        m_Files.Hide();
        m_Dialog.Hide();
        Desktop().RemoveChildNode(Desktop().GetChildren().Find(&m_Files));
        Desktop().RemoveChildNode(Desktop().GetChildren().Find(&m_Dialog));
        DialogTest::TearDown();
    }
    CQORGame& Game() { return *Started().m_pGame; }
    // Dereferences the cast unchecked, so it may be called only once the layout is loaded, and
    // that layout must hold a list box with this ID.
    CNoltListBox& List() { return *dynamic_cast<CNoltListBox*>(m_Dialog.GetChildByID(CDlgChooseLevel::kListID)); }
    // Takes a zero-based row, although the row texts count from 1: Select(1) picks "2. Second".
    void Select(int32_t index) { List().SetSelectedItem(List().GetItems().FindIndex(index)); }
    // Reads the lab itself, not the list box, so a test can tell a change of the data from a
    // change of the display.
    std::vector<std::string> Names()
    {
        std::vector<std::string> names;
        for (int32_t i = 0; i < Game().m_pLab->GetExperimentCount(); ++i)
            names.push_back(Game().m_pLab->GetExperiment(i)->GetName());
        return names;
    }
    CDlgChooseLevel m_Dialog;
    CDlgFileOpen m_Files;
};

using NameList = std::vector<std::string>;

TEST_F(DlgChooseLevelTest, DeleteAsksFirstAndKeepsTheDialogOpen)
{
    m_Dialog.OnNotify(CDlgChooseLevel::kDeleteID, 4);  // no selection: no question
    EXPECT_EQ(Desktop().m_nQuestionBoxID, 0);
    Select(1);
    // The list's delete notification leads to the same question as the button. At this point the
    // action and its experiment are only noted as pending.
    m_Dialog.OnNotify(CDlgChooseLevel::kListID, kNotifyDelete);
    EXPECT_EQ(Game().m_nPendingAction, CDlgChooseLevel::kPendingDelete);
    EXPECT_EQ(Game().m_pExperimentToDelete, Game().m_pLab->GetExperiment(1));
    EXPECT_NE(Desktop().m_nQuestionBoxID, 0);
    EXPECT_NE(Desktop().GetChildByID(Desktop().m_nQuestionBoxID), nullptr);
    EXPECT_TRUE(m_Dialog.IsVisible());
    // ClickOn ends in Route, whose update deletes the answered box, so the depth can be checked
    // straight afterwards.
    ClickOn(Desktop().GetChildByID(Desktop().m_nQuestionBoxID)->GetChildByID(CDlgQuestion::kCancel));
    EXPECT_EQ(CNoltWnd::GetModalDepth(), 1);  // the experiment dialog only
}

TEST_F(DlgChooseLevelTest, MovesReorderTheLabAndKeepTheSelection)
{
    Select(0);
    m_Dialog.OnNotify(CDlgChooseLevel::kMoveUpID, 4);  // refused at the front, refilled all the same
    EXPECT_EQ(Names(), (NameList{"First", "Second", "Third"}));
    m_Dialog.OnNotify(CDlgChooseLevel::kMoveDownID, 4);
    EXPECT_EQ(Names(), (NameList{"Second", "First", "Third"}));
    // A row's item data is the experiment's pointer. First has moved from index 0 to 1, so
    // equality here shows that the selection followed the experiment and did not stay on the row.
    EXPECT_EQ(List().GetItemData(List().GetSelectedItem()),
              reinterpret_cast<intptr_t>(Game().m_pLab->GetExperiment(1)));
}

TEST_F(DlgChooseLevelTest, ImportAndExportOpenTheFileDialogAndExportNeedsASelection)
{
    // A null position clears the selection, so the export that follows has nothing to work on.
    List().SetSelectedItem(nullptr);
    m_Dialog.OnNotify(CDlgChooseLevel::kExportID, 4);
    EXPECT_FALSE(m_Files.IsVisible());
    m_Dialog.OnNotify(CDlgChooseLevel::kImportID, 4);
    EXPECT_TRUE(m_Files.IsVisible());
    EXPECT_EQ(Game().m_bFileDialogImport, 1);
    // Hidden again so that the next visibility check proves that export opened the dialog, not
    // that import left it open.
    m_Files.Hide();
    Select(2);
    m_Dialog.OnNotify(CDlgChooseLevel::kExportID, 4);
    EXPECT_TRUE(m_Files.IsVisible());
    EXPECT_EQ(Game().m_bFileDialogImport, 0);
    CNoltEdit* name = dynamic_cast<CNoltEdit*>(m_Files.GetChildByID(CDlgFileOpen::kNameID));
    ASSERT_NE(name, nullptr);
    EXPECT_STREQ(name->GetEditText().GetBuffer(), "Third");
    EXPECT_TRUE(m_Dialog.IsVisible());
}

TEST_F(DlgChooseLevelTest, ADoubleClickLoadsTheSelectedExperiment)
{
    m_Dialog.OnNotify(CDlgChooseLevel::kLoadID, 4);  // no selection: nothing
    EXPECT_TRUE(m_Dialog.IsVisible());
    Select(2);
    // Set to a value other than 0 so that the check below can see the load reset it.
    Game().m_nOpenDialog = 1;
    m_Dialog.OnNotify(CDlgChooseLevel::kListID, kNotifyDoubleClick);
    // Loading notes the experiment as pending and takes its index, 2, as the level ID.
    EXPECT_EQ(Game().m_pPendingExperiment, Game().m_pLab->GetExperiment(2));
    EXPECT_EQ(Game().m_nLevelID, 2);
    EXPECT_EQ(Game().m_nOpenDialog, 0);
    EXPECT_FALSE(m_Dialog.IsVisible());
}

TEST_F(DlgChooseLevelTest, AnImportedExperimentIsListedAtOnce)
{
    CMemoryChunk* second = Game().m_pLab->GetExperiment(1);
    // The export must come before the deletion, since the pointer may not be used after it.
    Game().ExportExperiment(second, "second", game_tree::kLoaderKey);
    Game().m_pLab->DeleteExperiment(second);
    // Drops the row whose item data still points at the deleted experiment.
    Game().FillExperimentList(&List());
    // No refill follows this call, so the rows checked below can only come from the import itself.
    // The experiment returns at the end of the lab, and the numbers are given anew: Third moves
    // from 3 to 2 and Second becomes 3.
    Game().ImportExperiment("second.kve", game_tree::kLoaderKey);
    ASSERT_EQ(Names(), (NameList{"First", "Third", "Second"}));
    std::vector<std::string> rows;
    for (POSITION pos = List().GetItems().GetHeadPosition(); pos;)
        rows.push_back(List().GetItems().GetNext(pos).text.GetBuffer());
    EXPECT_EQ(rows, (NameList{"1. First", "2. Third", "3. Second"}));
}

}  // namespace
}  // namespace dialogs
