// The memo box laid out from its layout: the text reaches the memo, the scroll buttons move its view by
// lines and the close button hides the box.
#include "app/DlgMemoBox.h"

#include "DialogFixture.h"
#include "app/NoltMemoField.h"
#include "app/QORApp.h"

namespace dialogs {
namespace {

class DlgMemoBoxTest : public DialogTest {
protected:
    void SetUp() override
    {
        DialogTest::SetUp();
        LayOut(&m_Dialog, "memobox", 63);
        m_Dialog.SetMemoFont(Started().GetMenuFont());
        m_Dialog.SetMemoRenderer(Started().GetRenderer());
        m_Dialog.SetMemoFontScale(0.5f, 0.5f, 0.0f);
        m_Dialog.SetMemoLineHeight(20);
        m_Dialog.SetScale(1.0f, 1.0f);  // the memo takes the line height at its scaling
        m_Dialog.Show();
    }
    void TearDown() override
    {
        TakeAway(&m_Dialog);
        DialogTest::TearDown();
    }
    CNoltMemoField* Memo() { return dynamic_cast<CNoltMemoField*>(m_Dialog.GetChildByID(CDlgMemoBox::kMemoID)); }
    CDlgMemoBox m_Dialog;
};

TEST_F(DlgMemoBoxTest, TheTextScrollsByLinesAndCloseHides)
{
    ASSERT_NE(Memo(), nullptr);
    std::string text;
    for (int i = 0; i < 30; ++i)
        text += "line " + std::to_string(i) + "\n";
    m_Dialog.SetText(text.c_str());
    m_Dialog.SetEditable(false);
    EXPECT_EQ(std::string(m_Dialog.GetText()), text);
    EXPECT_EQ(Memo()->GetVisibleRows(), 13u);  // 260 units of 20
    m_Dialog.OnNotify(CDlgMemoBox::kDownID, 4);
    m_Dialog.OnNotify(CDlgMemoBox::kDownID, 0);
    EXPECT_EQ(Memo()->GetFirstVisible(), 2);
    m_Dialog.OnNotify(CDlgMemoBox::kUpID, 4);
    EXPECT_EQ(Memo()->GetFirstVisible(), 1);
    m_Dialog.OnNotify(CDlgMemoBox::kCloseID, static_cast<int32_t>(0x80000001u));  // an answer: ignored
    EXPECT_TRUE(m_Dialog.IsVisible());
    ClickOn(m_Dialog.GetChildByID(CDlgMemoBox::kCloseID));
    EXPECT_FALSE(m_Dialog.IsVisible());
}

TEST_F(DlgMemoBoxTest, WithoutAMemoTheAccessorsDoNothing)
{
    CDlgMemoBox bare;
    bare.SetText("lost");
    bare.SetEditable(true);
    EXPECT_STREQ(bare.GetText(), "");
}

}  // namespace
}  // namespace dialogs
