// The desktop window: the focus back on mouse motion, the answers to its own question in a lab game and
// in the editor, answers meant for others, and the file dialog's choice.
#include <cstring>
#include <string>

#include "DialogFixture.h"
#include "app/FileChoice.h"
#include "app/WndDesktop.h"
#include "game/MessageList.h"

namespace dialogs {
namespace {

constexpr int32_t kAnswer = static_cast<int32_t>(0x80000000u);

// A file dialog that has chosen a file.
class ChosenFile : public CNoltWnd, public CFileChoice {
public:
    const char* GetChosenPath() const override { return "nowhere/missing"; }
    const char* GetChosenFile() const override { return "nowhere/missing.KVE"; }
    const char* GetShownFolder() const override { return folder.c_str(); }
    std::string folder = "nowhere";
};

class DesktopTest : public DialogTest {
protected:
    CQORGame& Game() { return *Started().m_pGame; }
};

TEST_F(DesktopTest, MouseMotionOverTheBareSceneGivesTheFocusBack)
{
    CNoltWnd::SetFocusWindow(nullptr);
    MoveTo(20, 20);
    EXPECT_TRUE(Desktop().HasFocus());
}

TEST_F(DesktopTest, AnswersReachTheGameOnlyForTheDesktopsOwnQuestion)
{
    Desktop().m_nQuestionBoxID = 40;
    Game().m_bLabGame = 1;
    Game().m_bStartScreen = 0;
    Game().m_nOpenDialog = 3;
    Desktop().OnNotify(41, kAnswer | 2);  // another box's answer
    EXPECT_EQ(Game().m_bStartScreen, 0);
    Desktop().OnNotify(40, kAnswer | 4);  // No in a lab game only closes the dialog state
    EXPECT_EQ(Game().m_nOpenDialog, 0);
    EXPECT_EQ(Game().m_bStartScreen, 0);
    Desktop().OnNotify(40, kAnswer | 2);  // Yes in a lab game: back to the start screen
    EXPECT_EQ(Game().m_bStartScreen, 1);
    // In the editor a Yes answers the pending question, a No with input mode 1 drops the overwrite.
    Game().m_bLabGame = 0;
    Game().m_nPendingAction = 8;
    Game().m_nInputMode = 1;
    Desktop().OnNotify(40, kAnswer | 4);
    EXPECT_EQ(Game().m_nInputMode, 0);
    EXPECT_EQ(Game().m_nPendingAction, 8);
    Desktop().OnNotify(40, kAnswer | 2);
    EXPECT_EQ(Game().m_nPendingAction, 0);
}

TEST_F(DesktopTest, TheFileDialogsChoiceImportsAndRemembersItsFolder)
{
    // The test's file dialog takes the place of the one start-up put on the desktop.
    CNoltWnd* started = Desktop().GetChildByID(CWndDesktop::kFileDialogID);
    Desktop().RemoveChildNode(Desktop().GetChildren().Find(started));
    ChosenFile dialog;
    Desktop().AddChild(&dialog, CWndDesktop::kFileDialogID);
    Game().m_bFileDialogImport = 1;
    std::snprintf(Started().IEPath, sizeof Started().IEPath, "%s", "before");
    Desktop().OnNotify(CWndDesktop::kFileDialogID, kAnswer | 1);  // an answer is no file choice
    EXPECT_STREQ(Started().IEPath, "before");
    Desktop().OnNotify(CWndDesktop::kFileDialogID, 1);
    EXPECT_STREQ(Started().IEPath, "nowhere");
    CMessageList* messages = Game().GetMessageList();
    ASSERT_NE(messages, nullptr);
    ASSERT_GT(messages->GetCount(), 0);
    EXPECT_NE(std::strstr(messages->GetAt(messages->GetCount() - 1)->pText, "'nowhere/missing.KVE'"), nullptr);
    // An export without an experiment dialog to take the selection from writes nothing.
    Game().m_bFileDialogImport = 0;
    Desktop().OnNotify(CWndDesktop::kFileDialogID, 1);
    EXPECT_STREQ(Started().IEPath, "nowhere");
    // A folder longer than the setting holds is cut to it.
    dialog.folder = std::string(CQORApp::kIEPathSize + 100, 'f');
    Desktop().OnNotify(CWndDesktop::kFileDialogID, 1);
    EXPECT_EQ(std::string(Started().IEPath), std::string(CQORApp::kIEPathSize - 1, 'f'));
    Desktop().RemoveChildNode(Desktop().GetChildren().Find(&dialog));
}

}  // namespace
}  // namespace dialogs
