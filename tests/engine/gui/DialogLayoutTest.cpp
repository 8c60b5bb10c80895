// Dialogs laid out from layout scripts: the dialog's own section, controls created by class name with
// their IDs and rectangles, bad control sections skipped with a log line, and the controls owned by the
// dialog.
#include <gtest/gtest.h>

#include "TestFiles.h"

#include <cstdio>
#include <fstream>
#include <string>

#include "engine/frame/NoltGame.h"
#include "engine/gui/NoltButton.h"
#include "engine/gui/NoltDlg.h"
#include "engine/gui/NoltEdit.h"

namespace {

// A control of the program that counts OnCreate and sees its parent there.
class CTestLabel : public CNoltWnd {
    // The declare and implement macros register the class under its name, which is what lets a
    // layout section ask for it with Class = "CTestLabel".
    NOLT_DECLARE_CLASS(CTestLabel)

public:
    // The parent is recorded here and not read later, because the controls test demands that the
    // link to the dialog is already set when OnCreate runs.
    void OnCreate() override { parentAtCreate = GetParent(); }
    CNoltWnd* parentAtCreate = nullptr;
};
NOLT_IMPLEMENT_CLASS(CTestLabel, CNoltWnd);

class CountingDlg : public CNoltDlg {
public:
    void OnCreate() override { ++creates; }
    int creates = 0;
};

// Writes layout_<name>.vsc into the working directory, replacing an older one, so each test needs
// its own name. Binary mode keeps the \r\n line ends as given.
std::string WriteLayout(const char* name, const std::string& sections)
{
    const std::string path = std::string("layout_") + name + ".vsc";
    // The stream is a temporary: it closes at the end of this statement, so the text is on disk
    // before LoadLayout opens the path.
    std::ofstream(path, std::ios::binary) << "# NOLT Software Value Script\r\n\r\n" << sections;
    return path;
}

TEST(DialogLayout, FirstSectionPlacesTheDialogWithDefaults)
{
    CountingDlg dialog;
    EXPECT_EQ(dialog.GetStyle(), 21u);
    // RectY, RectH and Name are left out on purpose. The missing numbers count as 0 and the text
    // becomes "<unnamed>"; right is RectX + RectW = 100 + 200 = 300.
    const std::string path = WriteLayout("defaults", "[Dialog]\r\nRectX = 100\r\nRectW = 200\r\n");
    ASSERT_EQ(dialog.LoadLayout(path.c_str()), 0);
    EXPECT_STREQ(dialog.GetText().GetBuffer(), "<unnamed>");
    const RECT& d = dialog.GetDesignRect();
    EXPECT_EQ(d.left, 100);
    EXPECT_EQ(d.top, 0);
    EXPECT_EQ(d.right, 300);
    EXPECT_EQ(d.bottom, 0);
    EXPECT_EQ(dialog.GetScreenRect().right, 300);
    EXPECT_EQ(dialog.creates, 1);
    // Loading runs OnCreate but does not show the dialog.
    EXPECT_FALSE(dialog.IsVisible());
}

TEST(DialogLayout, ControlsAreCreatedByClassNameRelativeToTheDialog)
{
    CNoltGame game;
    CountingDlg dialog;
    // The game has to be set before the layout is loaded, as the controls are expected to have it
    // afterwards.
    dialog.SetGame(&game);
    const std::string path = WriteLayout(
        "controls",
        "[Dlg]\r\nRectX = 100\r\nRectY = 50\r\nRectW = 300\r\nRectH = 200\r\nName = \"Options\"\r\n"
        "[ok]\r\nClass = \"CNoltButton\"\r\nID = 3\r\nRectX = 10.7\r\nRectY = 5\r\nRectW = 20.6\r\nRectH = 10\r\n"
        "Name = \"OK\"\r\n"
        "[label]\r\nClass = \"CTestLabel\"\r\nID = 1.9\r\nRectX = 0\r\nRectY = 0\r\nRectW = 50\r\nRectH = 20\r\n"
        "[name]\r\nClass = \"CNoltEdit\"\r\nID = 3\r\n");
    ASSERT_EQ(dialog.LoadLayout(path.c_str()), 0);
    EXPECT_STREQ(dialog.GetText().GetBuffer(), "Options");
    // Two sections share ID 3 and both controls are kept; a duplicate ID is not an error.
    ASSERT_EQ(dialog.GetChildren().GetCount(), 3);
    EXPECT_EQ(dialog.GetLastChildID(), 3);
    CNoltWnd* ok = dialog.GetChildByID(3);  // the first of the two with ID 3
    ASSERT_NE(dynamic_cast<CNoltButton*>(ok), nullptr);
    EXPECT_EQ(ok->GetRuntimeClass(), CNoltButton::GetThisClass());
    EXPECT_STREQ(ok->GetText().GetBuffer(), "OK");
    // Offsets are added before truncation: left is 100 + 10 from 10.7, but right comes from 10.7 +
    // 20.6 = 31.3, giving 131. Truncating position and width separately would give 130.
    EXPECT_EQ(ok->GetDesignRect().left, 110);
    EXPECT_EQ(ok->GetDesignRect().right, 131);  // 100 + truncate(31.3)
    EXPECT_EQ(ok->GetDesignRect().top, 55);
    EXPECT_EQ(ok->GetScreenRect().bottom, 65);
    EXPECT_EQ(ok->GetParent(), &dialog);
    EXPECT_EQ(ok->GetGame(), &game);
    // IDs are truncated as well, so the section with ID = 1.9 is found under 1.
    auto* label = dynamic_cast<CTestLabel*>(dialog.GetChildByID(1));
    ASSERT_NE(label, nullptr);
    EXPECT_EQ(label->parentAtCreate, &dialog);
    EXPECT_STREQ(label->GetText().GetBuffer(), "<unnamed>");
    // Scaling the dialog reaches its controls too: 110 * 2 = 220.
    dialog.SetScale(2.0f, 2.0f);
    EXPECT_EQ(ok->GetScreenRect().left, 220);
}

TEST(DialogLayout, BadControlSectionsAreSkippedWithALogLine)
{
    CNoltGame game;
    // The log must be open before the layout is loaded, or the skip messages could not be read
    // back from the file.
    ASSERT_TRUE(game.GetLog()->Open("layout_skips.log"));
    CNoltDlg dialog;
    dialog.SetGame(&game);
    // One section lacks an ID, one has a negative ID and two name classes that give no control.
    // The valid section comes last, which proves that loading goes on after each skip.
    const std::string path = WriteLayout("skips", "[Dlg]\r\nRectW = 100\r\n"
                                                  "[noid]\r\nClass = \"CNoltButton\"\r\n"
                                                  "[negative]\r\nClass = \"CNoltButton\"\r\nID = -2\r\n"
                                                  "[unknown]\r\nClass = \"CNoltKnob\"\r\nID = 1\r\n"
                                                  "[record]\r\nClass = \"CNoltClass\"\r\nID = 2\r\n"
                                                  "[good]\r\nClass = \"CNoltButton\"\r\nID = 4\r\n");
    // Skipped controls do not make the load fail; the result is still 0.
    ASSERT_EQ(dialog.LoadLayout(path.c_str()), 0);
    ASSERT_EQ(dialog.GetChildren().GetCount(), 1);
    EXPECT_NE(dialog.GetChildByID(4), nullptr);
    game.GetLog()->Close();
    const std::string log = test_files::Read("layout_skips.log");
    // Each message must contain the section name in its brackets, so that a layout's author can
    // find the faulty entry.
    for (const char* section : {"[noid]", "[negative]", "[unknown]", "[record]"}) {
        EXPECT_NE(log.find(section), std::string::npos) << section;
    }
    EXPECT_EQ(log.find("[good]"), std::string::npos);
}

TEST(DialogLayout, AFileWithoutSectionsFails)
{
    CNoltDlg dialog;
    // This file holds just the header line that WriteLayout adds, so there is no first section to
    // place the dialog.
    const std::string empty = WriteLayout("empty", "");
    EXPECT_EQ(dialog.LoadLayout(empty.c_str()), E_FAIL);
    // Removes a leftover file so that the path is surely missing. The result is ignored because
    // normally there is nothing to remove.
    std::remove("layout_missing.vsc");
    EXPECT_EQ(dialog.LoadLayout("layout_missing.vsc"), E_FAIL);
    EXPECT_TRUE(dialog.GetChildren().IsEmpty());
}

TEST(DialogLayout, ControlsGoWithTheDialogUnlessTakenAway)
{
    // The keeper is declared outside the block so that it outlives the dialog and can still hold
    // the moved control.
    CNoltWnd keeper;
    CNoltWnd* moved = nullptr;
    {
        CNoltDlg dialog;
        const std::string path = WriteLayout(
            "owned", "[Dlg]\r\n[a]\r\nClass = \"CNoltEdit\"\r\nID = 1\r\n[b]\r\nClass = \"CNoltButton\"\r\nID = 2\r\n"
                     "[c]\r\nClass = \"CNoltButton\"\r\nID = 3\r\n");
        ASSERT_EQ(dialog.LoadLayout(path.c_str()), 0);
        // The focus is shared by all windows. It is put on a control that dies with the dialog, to
        // check below that no dangling pointer stays behind.
        CNoltWnd::SetFocus(dialog.GetChildByID(1));
        dialog.GetChildByID(2)->Destroy();  // destroyed by the program: not deleted twice
        moved = dialog.GetChildByID(3);
        keeper.AddChild(moved, 3);  // taken away: not deleted with the dialog
    }
    EXPECT_EQ(CNoltWnd::GetFocus(), nullptr);
    EXPECT_EQ(keeper.GetChildByID(3), moved);
    // The moved control now has to be deleted by hand; its destructor also takes it out of the
    // keeper's list.
    delete moved;
    EXPECT_TRUE(keeper.GetChildren().IsEmpty());
}

}  // namespace
