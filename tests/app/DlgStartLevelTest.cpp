// The start-level choice laid out from its layout: an item without an experiment starts nothing, back
// closes the dialog.
#include "app/DlgStartLevel.h"

#include "DialogFixture.h"
#include "engine/gui/NoltListBox.h"

namespace dialogs {
namespace {

class DlgStartLevelTest : public DialogTest {
protected:
    void SetUp() override
    {
        DialogTest::SetUp();
        LayOut(&m_Dialog, "startlevel", 65);
        m_Dialog.Show();
    }
    void TearDown() override
    {
        TakeAway(&m_Dialog);
        DialogTest::TearDown();
    }
    CDlgStartLevel m_Dialog;
};

TEST_F(DlgStartLevelTest, AnItemWithoutAnExperimentStartsNothingAndBackCloses)
{
    CNoltListBox* list = dynamic_cast<CNoltListBox*>(m_Dialog.GetChildByID(CDlgStartLevel::kListID));
    ASSERT_NE(list, nullptr);
    list->AddItemTail(CListBoxItem{CNoltString("1. Nothing"), 0, 0});
    list->SelectFirst();
    m_Dialog.OnNotify(CDlgStartLevel::kListID, kNotifyDoubleClick);
    EXPECT_TRUE(m_Dialog.IsVisible());
    ClickOn(m_Dialog.GetChildByID(CDlgStartLevel::kBackID));
    EXPECT_FALSE(m_Dialog.IsVisible());
}

}  // namespace
}  // namespace dialogs
