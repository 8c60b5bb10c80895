// The push button and the skinned edit fields: notifications, focus travel, the pressed state, the
// character sets and lengths of the variants, and the caret's blinking.
#include "DialogFixture.h"
#include "app/BtnMessageBox.h"
#include "app/EditSkinWood.h"

namespace dialogs {
namespace {

// A dialog-like parent holding three buttons and a number field in a row.
class SkinnedControlsTest : public DialogTest {
protected:
    void SetUp() override
    {
        DialogTest::SetUp();
        m_Parent.ModifyStyle(0, CNoltWnd::kStyleKeepOrder);  // as a dialog keeps its controls' order
        m_Parent.SetDesignRect(100, 100, 900, 300);
        m_Parent.SetScreenRect(100, 100, 900, 300);
        Desktop().AddChild(&m_Parent, 60);
        for (int i = 0; i < 3; ++i)
            Place(&m_Buttons[i], 1 + i, 120 + 150 * i);
        Place(&m_Number, 9, 600);
        m_Parent.SetGame(&Started());
        m_Parent.Show();
    }
    void TearDown() override
    {
        Desktop().RemoveChildNode(Desktop().GetChildren().Find(&m_Parent));
        m_Parent.RemoveChildLinks();
        DialogTest::TearDown();
    }
    void Place(CNoltWnd* control, int32_t id, int32_t left)
    {
        control->SetDesignRect(left, 150, left + 120, 182);
        control->SetScreenRect(left, 150, left + 120, 182);
        m_Parent.AddChild(control, id);
    }

    OwnerWnd m_Parent;
    CBtnMessageBox m_Buttons[3];
    CEditNumber m_Number;
};

TEST_F(SkinnedControlsTest, ButtonsNotifyTheirParentAndPassTheFocusOn)
{
    MoveTo(Centre(&m_Buttons[1]).x, Centre(&m_Buttons[1]).y);  // the focus follows the mouse
    EXPECT_TRUE(m_Buttons[1].HasFocus());
    Key(DIK_RETURN);
    Click(Centre(&m_Buttons[1]).x, Centre(&m_Buttons[1]).y);
    EXPECT_EQ(m_Parent.notes, (Notes{{2, 0}, {2, 4}}));
    Key(DIK_DOWN);
    EXPECT_TRUE(m_Buttons[2].HasFocus());
    Key(DIK_UP);
    Key(DIK_UP);
    EXPECT_TRUE(m_Buttons[0].HasFocus());
    platform::testing::InjectMouseButton(0, true);
    Route();
    EXPECT_TRUE(m_Buttons[1].IsPressed());  // the press gave it the focus, the cursor is on it
    MoveTo(Centre(&m_Parent).x, 120);       // off the button, onto the parent
    EXPECT_FALSE(m_Buttons[1].IsPressed());
    EXPECT_TRUE(m_Buttons[1].HasFocus());
    platform::testing::InjectMouseButton(0, false);
    Route();
    EXPECT_EQ(m_Parent.notes.size(), 2u);  // released elsewhere: no click
}

TEST_F(SkinnedControlsTest, ANumberFieldTakesFourDigitsAndTellsWhenFullOrEmpty)
{
    CNoltWnd::SetFocusWindow(&m_Number);
    Type("12a345");
    EXPECT_STREQ(m_Number.GetEditText().GetBuffer(), "1234");
    EXPECT_EQ(m_Parent.notes, (Notes{{9, 11}}));
    Key(DIK_TAB);  // full: 11 first, then the focus moves on
    EXPECT_EQ(m_Parent.notes, (Notes{{9, 11}, {9, 11}}));
    EXPECT_FALSE(m_Number.HasFocus());
    CNoltWnd::SetFocusWindow(&m_Number);
    for (int i = 0; i < 5; ++i)
        Key(DIK_BACK);
    Key(DIK_RETURN);
    EXPECT_EQ(m_Parent.notes, (Notes{{9, 11}, {9, 11}, {9, 12}, {9, 10}}));
}

TEST_F(SkinnedControlsTest, AStringFieldTakesUmlautsButNoOtherPunctuation)
{
    CEditString field;
    field.SetDesignRect(120, 200, 520, 225);
    field.SetScreenRect(120, 200, 520, 225);
    m_Parent.AddChild(&field, 12);
    CNoltWnd::SetFocusWindow(&field);
    ScopedKeyboardLayout german(platform::testing::LayoutGerman());
    // On the German layout: a, the key right of L (o-umlaut), the key right of P (u-umlaut), the
    // sharp s on the minus key, and a full stop.
    for (BYTE key : {DIK_A, DIK_SEMICOLON, DIK_LBRACKET, DIK_MINUS, DIK_PERIOD, DIK_2})
        Key(key);
    EXPECT_STREQ(field.GetEditText().GetBuffer(), "a\xF6\xFC"
                                                  "2");
    m_Parent.RemoveChildNode(m_Parent.GetChildren().Find(&field));
}

TEST_F(SkinnedControlsTest, TheCaretBlinksOnlyInTheFocusedField)
{
    CNoltWnd::SetFocusWindow(&m_Number);
    EXPECT_TRUE(m_Number.IsCaretShown(10.1));
    EXPECT_FALSE(m_Number.IsCaretShown(10.3));
    EXPECT_TRUE(m_Number.IsCaretShown(10.5));
    CNoltWnd::SetFocusWindow(&m_Buttons[0]);
    EXPECT_FALSE(m_Number.IsCaretShown(10.1));
}

}  // namespace
}  // namespace dialogs
