// The input box: a typed name within the allowed set and length, the overwrite question and both its
// answers, a rename that is refused and then done, and its look.
#include <cstring>

#include "DialogFixture.h"
#include "app/DlgInputBox.h"
#include "app/EditBound.h"
#include "engine/gui/NoltListBox.h"
#include "engine/script/Lab.h"
#include "engine/script/MemoryChunk.h"
#include "game/MessageList.h"
#include "scene/level/Level.h"

namespace dialogs {
namespace {

// The code of an answer has the top bit set and the ID of the answering control in the bits below.
// The cast keeps the bit pattern, so as an int32_t the code is negative.
constexpr int32_t kAnswer = static_cast<int32_t>(0x80000000u);
// Letters, digits, the blank and the umlauts of Windows-1252: the characters of experiment names.
const char* const kNameChars =
    " abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ1234567890\xC4\xE4\xD6\xF6\xDC\xFC";
// Buttons are chosen by OR-ing their IDs as flags. A save has a No besides Cancel; a rename has
// only Yes and Cancel.
constexpr uint32_t kSaveAsFlags = CDlgQuestion::kYes | CDlgQuestion::kNo | CDlgQuestion::kCancel;
constexpr uint32_t kRenameFlags = CDlgQuestion::kYes | CDlgQuestion::kCancel;

class InputBoxTest : public DialogTest {
protected:
    void SetUp() override
    {
        DialogTest::SetUp();
        Game().m_bLabGame = 0;  // the editor saves and renames experiments
    }
    CQORGame& Game() { return *Started().m_pGame; }
    CLab& Lab() { return *Game().m_pLab; }
    // Returns null if no such box hangs under the owner, so the tests check the result. The box is
    // deleted in a Route after it closes; a test that needs its ID later must read it beforehand
    // and not touch the pointer again.
    CDlgInputBox* Open(CNoltWnd* owner, uint32_t flags, const char* initial)
    {
        // The box writes each edit through to m_Bound, and 24 is the most characters the field
        // accepts.
        const int32_t id = Started().ShowInputBox("Save experiment", "Under which name shall it be saved?", &m_Bound,
                                                  24, owner, flags, initial, kNameChars);
        Desktop().m_nInputBoxID = id;
        return dynamic_cast<CDlgInputBox*>(owner->GetChildByID(id));
    }
    // The mouse over the field gives it the focus; then Backspace until it is empty.
    void ClearField(CDlgInputBox* box)
    {
        MoveTo(Centre(box->GetEdit()).x, Centre(box->GetEdit()).y);
        ASSERT_TRUE(CNoltWnd::GetFocus() == box->GetEdit());
        // The length is read once, before the first Backspace, so there is exactly one key press
        // per character.
        for (uint32_t i = box->GetEdit()->GetEditText().GetLength(); i > 0; --i)
            Key(DIK_BACK);
    }
    std::vector<std::string> Names()
    {
        std::vector<std::string> names;
        for (int32_t i = 0; i < Lab().GetExperimentCount(); ++i)
            names.push_back(Lab().GetExperiment(i)->GetName());
        return names;
    }
    // Takes the last entry of the list as the newest, and gives an empty text when there is no
    // list or nothing in it.
    std::string NewestMessage()
    {
        CMessageList* list = Game().GetMessageList();
        return list && list->GetCount() > 0 ? list->GetAt(list->GetCount() - 1)->pText : "";
    }
    // Must outlive the box bound to it. As a member it does, because TearDown runs before the
    // fixture's members are destroyed.
    CNoltString m_Bound;
};

TEST_F(InputBoxTest, ANameIsTypedWithinItsCharactersAndLengthAndSavedOnReturn)
{
    // Lives on the stack, so it has to be unhooked from the desktop before the test ends.
    OwnerWnd owner;
    owner.SetDesignRect(0, 0, 1024, 768);
    owner.SetScreenRect(0, 0, 1024, 768);
    Desktop().AddChild(&owner, 50);
    owner.SetGame(&Started());
    std::snprintf(Game().m_pLevel->m_szName, sizeof Game().m_pLevel->m_szName, "%s", "Untitled");
    CDlgInputBox* box = Open(&owner, kSaveAsFlags, "Untitled");
    ASSERT_NE(box, nullptr);
    EXPECT_STREQ(m_Bound.GetBuffer(), "Untitled");
    Type("x");  // the focus is on Yes, which takes no letters
    EXPECT_STREQ(box->GetEdit()->GetEditText().GetBuffer(), "Untitled");
    ClearField(box);
    Type("My-first.Lab 1");  // no hyphen, no full stop
    EXPECT_STREQ(box->GetEdit()->GetEditText().GetBuffer(), "MyfirstLab 1");
    // "MyfirstLab 1" has 12 characters, so of these 16 letters the first 12, a to l, fit and the
    // last four are refused.
    Type("abcdefghijklmnop");
    EXPECT_STREQ(box->GetEdit()->GetEditText().GetBuffer(), "MyfirstLab 1abcdefghijkl");  // 24 at most
    EXPECT_STREQ(m_Bound.GetBuffer(), "MyfirstLab 1abcdefghijkl");
    const int32_t id = box->GetID();
    Key(DIK_RETURN);
    // Return inside the field answers with the field's own ID, not with that of Yes, and the owner
    // hears of it exactly once.
    EXPECT_EQ(owner.notes, (Notes{{id, kAnswer | CDlgInputBox::kEditID}}));
    EXPECT_EQ(Names(), (std::vector<std::string>{"MyfirstLab 1abcdefghijkl"}));
    EXPECT_STREQ(Game().m_pLevel->m_szName, "MyfirstLab 1abcdefghijkl");
    EXPECT_EQ(Game().m_nInputMode, CDlgInputBox::kModeSaveAs);
    // Undoes AddChild by hand on both sides: the desktop forgets the owner and the owner its
    // parent, so neither is left pointing at the other.
    Desktop().GetChildren().RemoveAt(Desktop().GetChildren().Find(&owner));
    owner.SetParent(nullptr);
}

TEST_F(InputBoxTest, TheNameOfAnotherExperimentAsksBeforeItIsOverwritten)
{
    Lab().AddExperiment("Beta");
    CMemoryChunk* alpha = Lab().AddExperiment("Alpha");
    Lab().AddExperiment("Gamma");
    // Alpha is the experiment being edited, so its own name would be no clash; Beta belongs to
    // another one and is.
    Lab().SetCurrentExperiment(alpha);
    std::snprintf(Game().m_pLevel->m_szName, sizeof Game().m_pLevel->m_szName, "%s", "Alpha");
    CDlgInputBox* box = Open(&Desktop(), kSaveAsFlags, "Alpha");
    ASSERT_NE(box, nullptr);
    const int32_t inputID = box->GetID();
    ClearField(box);
    Type("Beta");
    Key(DIK_RETURN);
    EXPECT_EQ(Game().m_nInputMode, CDlgInputBox::kModeOverwriteAsked);
    CNoltWnd* question = Desktop().GetChildByID(Desktop().m_nQuestionBoxID);
    ASSERT_NE(question, nullptr);
    EXPECT_TRUE(dynamic_cast<CDlgQuestion*>(question)->GetQuestion() ==
                "The experiment 'Beta' is already in the lab. Shall it be replaced?");
    ClickOn(question->GetChildByID(CDlgQuestion::kNo));
    EXPECT_EQ(Game().m_nInputMode, CDlgInputBox::kModeSaveAs);
    EXPECT_EQ(Desktop().GetChildByID(inputID), box);  // still open for another name
    EXPECT_EQ(Names(), (std::vector<std::string>{"Beta", "Alpha", "Gamma"}));
    // The click on No went to the question box, so the field needs the focus back before Return
    // can answer from it.
    CNoltWnd::SetFocusWindow(box->GetEdit());
    Key(DIK_RETURN);
    // The second Return opens a new question box, so it is looked up again; the earlier pointer is
    // no longer valid.
    question = Desktop().GetChildByID(Desktop().m_nQuestionBoxID);
    ASSERT_NE(question, nullptr);
    ClickOn(question->GetChildByID(CDlgQuestion::kYes));
    // The level's experiment takes the name and the place of the one it overwrites.
    EXPECT_EQ(Names(), (std::vector<std::string>{"Beta", "Gamma"}));
    // The object that survives is alpha, now named Beta and in first place. The old Beta is gone,
    // which leaves two experiments of three.
    EXPECT_EQ(Lab().GetCurrentExperiment(), alpha);
    EXPECT_EQ(Desktop().GetChildByID(inputID), nullptr);
    EXPECT_EQ(Game().m_nInputMode, CDlgInputBox::kModeSaveAs);
}

TEST_F(InputBoxTest, ARefusedRenameKeepsTheBoxRenamingTheSameExperiment)
{
    Lab().AddExperiment("One");
    Lab().AddExperiment("Two");
    CMemoryChunk* three = Lab().AddExperiment("Three");
    // Plays the list row being renamed: its text carries the number and its data the experiment.
    // The rename has to change both the lab and this text, keeping the "3. " in front.
    CListBoxItem item{CNoltString("3. Three"), reinterpret_cast<intptr_t>(three), 0};
    Game().m_pExperimentToRename = &item;
    Game().m_nInputMode = CDlgInputBox::kModeRename;
    CDlgInputBox* box = Open(&Desktop(), kRenameFlags, "Three");
    ASSERT_NE(box, nullptr);
    const int32_t id = box->GetID();
    ClearField(box);
    Type("Two");
    Key(DIK_RETURN);
    EXPECT_EQ(NewestMessage(), "The experiment 'Two' is already in the lab.");
    EXPECT_EQ(Desktop().GetChildByID(id), box);
    EXPECT_EQ(Game().m_nInputMode, CDlgInputBox::kModeRename);
    // The refused name stays in the field and the focus with it, so three Backspaces remove "Two"
    // without a new click.
    Key(DIK_BACK);
    Key(DIK_BACK);
    Key(DIK_BACK);
    Type("Four");
    Key(DIK_RETURN);
    EXPECT_EQ(Names(), (std::vector<std::string>{"One", "Two", "Four"}));
    EXPECT_TRUE(item.text == "3. Four");
    EXPECT_EQ(NewestMessage(), "Lab saved.");
    EXPECT_EQ(Desktop().GetChildByID(id), nullptr);
    EXPECT_EQ(Game().m_nInputMode, CDlgInputBox::kModeSaveAs);
    // item is about to go out of scope, so the game must not keep its address.
    Game().m_pExperimentToRename = nullptr;
}

TEST_F(InputBoxTest, TheInputBoxLooksMadeOfWood)
{
    CDlgInputBox* box = Open(&Desktop(), kSaveAsFlags, "Rolling marbles 2");
    ASSERT_NE(box, nullptr);
    // Fixes which control has the focus, since that may show in the picture.
    CNoltWnd::SetFocusWindow(box->GetEdit());
    ExpectLooksLike(box, "dialog_input_box");
    // Closes the box before TearDown checks that no modal window is left.
    ClickOn(box->GetChildByID(CDlgQuestion::kCancel));
}

}  // namespace
}  // namespace dialogs
