// The message box: its buttons for one, two and three flags, the answers its owner receives by click and
// by Return, the box gone before the answer arrives, a failed creation, a long question, and its look.
#include "app/DlgMessageBox.h"
#include "DialogFixture.h"
#include "app/BtnMessageBox.h"
#include "app/DeferredDestroy.h"

namespace dialogs {
namespace {

constexpr int32_t kAnswer = static_cast<int32_t>(0x80000000u);

struct ButtonCase {
    uint32_t flags;
    std::vector<int32_t> ids;    // in making order
    std::vector<int32_t> lefts;  // left edges relative to the box's centre
};

TEST_F(DialogTest, MessageBoxButtonsAnswerTheOwnerWithTheirFlags)
{
    const ButtonCase cases[] = {
        {8, {8}, {-60}},
        {6, {2, 4}, {-130, 10}},
        {22, {2, 4, 16}, {-200, -60, 80}},
        {30, {2, 4, 8}, {-200, -60, 80}},  // all four: Cancel is not made
    };
    for (const ButtonCase& c : cases) {
        SCOPED_TRACE(c.flags);
        OwnerWnd owner;
        owner.SetDesignRect(0, 0, 1024, 768);
        owner.SetScreenRect(0, 0, 1024, 768);
        Desktop().AddChild(&owner, 50);
        owner.SetGame(&Started());
        owner.Show();
        const int32_t id = Started().ShowMessageBox("Is this a question?", "Question", &owner, c.flags);
        ASSERT_EQ(id, 1);
        auto* box = dynamic_cast<CDlgMessageBox*>(owner.GetChildByID(id));
        ASSERT_NE(box, nullptr);
        const RECT& r = box->GetDesignRect();
        const int32_t centre = r.left + (r.right - r.left) / 2;
        std::vector<int32_t> ids, lefts;
        for (POSITION pos = box->GetChildren().GetHeadPosition(); pos;) {
            CNoltWnd* button = box->GetChildren().GetNext(pos);
            ids.push_back(button->GetID());
            lefts.push_back(button->GetDesignRect().left - centre);
            EXPECT_EQ(button->GetDesignRect().top, r.bottom - 60);
        }
        EXPECT_EQ(ids, c.ids);
        EXPECT_EQ(lefts, c.lefts);
        EXPECT_TRUE(CNoltWnd::GetFocus() == box->GetChildByID(c.ids[0]));
        // Return on the focused first button, then a click on the last button of a second box.
        Key(DIK_RETURN);
        const int32_t second = Started().ShowMessageBox("Again?", "Question", &owner, c.flags);
        EXPECT_EQ(second, 2);
        ClickOn(owner.GetChildByID(second)->GetChildByID(c.ids.back()));
        EXPECT_EQ(owner.notes, (Notes{{id, kAnswer | c.ids[0]}, {second, kAnswer | c.ids.back()}}));
        EXPECT_EQ(owner.boxGoneWhenAnswered, (std::vector<bool>{true, true}));
        EXPECT_EQ(CNoltWnd::GetModalDepth(), 0);
        Desktop().GetChildren().RemoveAt(Desktop().GetChildren().Find(&owner));
        owner.SetParent(nullptr);
    }
}

// The box leaves its owner at once but lives until the frame's GUI update: the button whose handler
// closed it finishes its work on a window that still exists.
TEST_F(DialogTest, ABoxThatAnswersIsDeletedOnlyAfterTheInputHasLeftIt)
{
    const int32_t id = Started().ShowMessageBox("Close me", "Box", &Desktop(), CDlgMessageBox::kOK);
    ASSERT_EQ(id, 11);
    CNoltWnd* box = Desktop().GetChildByID(id);
    CNoltWnd* button = box->GetChildByID(CDlgMessageBox::kOK);
    CInputEvent release{CInputEvent::kButtonUp, 0};
    button->OnMouse(&release);  // the box closes inside its button's handler
    EXPECT_EQ(Desktop().GetChildByID(id), nullptr);
    EXPECT_TRUE(CDeferredDestroy::IsPending(box));
    CInputEvent motion{CInputEvent::kMotionX, 3};
    button->OnMouse(&motion);  // still a live window
    Route();
    EXPECT_FALSE(CDeferredDestroy::IsPending(box));
    EXPECT_EQ(CNoltWnd::GetModalDepth(), 0);
}

TEST_F(DialogTest, ABoxThatCannotBeMadeIsNeitherShownNorKept)
{
    const int32_t childrenBefore = Desktop().GetChildren().GetCount();
    EXPECT_EQ(Started().ShowMessageBox("No buttons", "Box", &Desktop(), 0), 0);
    EXPECT_EQ(Started().ShowMessageBox(nullptr, "Box", &Desktop(), 8), 0);
    EXPECT_EQ(Started().ShowMessageBox("No owner", "Box", nullptr, 8), 0);
    EXPECT_EQ(CNoltWnd::GetModalDepth(), 0);
    EXPECT_EQ(Desktop().GetChildren().GetCount(), childrenBefore);
}

// Long words waste width, so the text needs more lines than its plain width suggests: the box grows and
// every word is drawn.
TEST_F(DialogTest, AQuestionThatNeedsMoreLinesGrowsTheBoxAndKeepsEveryWord)
{
    const std::string question = "Abcdefghijklmnopqrstuvwxyzabcdefghij Abcdefghijklmnopqrstuvwxyzabcdefghij "
                                 "Abcdefghijklmnopqrstuvwxyzabcdefghij Abcdefghijklmnopqrstuvwxyzabcdefghij last";
    const int32_t id = Started().ShowMessageBox(question.c_str(), "Long", &Desktop(), CDlgMessageBox::kOK);
    auto* box = dynamic_cast<CDlgMessageBox*>(Desktop().GetChildByID(id));
    ASSERT_NE(box, nullptr);
    const CTextBlock* block = box->GetTextBlock();
    std::string drawn;
    for (int32_t i = 0; i < block->GetLineCount(); ++i)
        drawn += block->GetLine(i).text;
    EXPECT_EQ(drawn, question + " ");
    const int32_t height = box->GetDesignRect().bottom - box->GetDesignRect().top;
    EXPECT_GE(height, static_cast<int32_t>(block->GetLineCount() * block->GetLineHeight() * 1.2f + 110.0f) - 1);
    Key(DIK_RETURN);
}

TEST_F(DialogTest, AMessageBoxLooksMadeOfWood)
{
    const int32_t id = Started().ShowMessageBox(
        "The lab holds unsaved changes. Do you want to save them before you leave the editor?", "Save changes",
        &Desktop(), CDlgMessageBox::kYes | CDlgMessageBox::kNo | CDlgMessageBox::kCancel);
    CNoltWnd* box = Desktop().GetChildByID(id);
    ASSERT_NE(box, nullptr);
    ExpectLooksLike(box, "dialog_message_box");
    Key(DIK_RETURN);
}

}  // namespace
}  // namespace dialogs
