// The lab choice laid out from its layout: choosing by button or double click stores the lab name (cut
// only at a final ".kvl" and to the settings' field) and loads the lab; back closes the dialog.
#include "app/DlgLabChoose.h"

#include "DialogFixture.h"
#include "app/QORApp.h"
#include "engine/gui/NoltListBox.h"
#include "game/Game.h"
#include "game/MessageList.h"

namespace dialogs {
namespace {

// Each test gets a freshly laid-out dialog that is already visible, so a later IsVisible() of
// false comes from the action under test.
class DlgLabChooseTest : public DialogTest {
protected:
    void SetUp() override
    {
        DialogTest::SetUp();
        LayOut(&m_Dialog, "labchoose", 6);
        m_Dialog.Show();
    }
    void TearDown() override
    {
        // The dialog is a member and outlives this call, so it is taken away while the base
        // fixture's desktop still stands.
        TakeAway(&m_Dialog);
        DialogTest::TearDown();
    }
    // The cast result is dereferenced unchecked: the layout must hold a list box under kListID.
    CNoltListBox& List() { return *dynamic_cast<CNoltListBox*>(m_Dialog.GetChildByID(CDlgLabChoose::kListID)); }
    // Leaves exactly one entry, already selected, so a choice that follows can only mean this
    // text.
    void Offer(const std::string& text)
    {
        List().Clear();
        List().AddItemTail(CListBoxItem{CNoltString(text.c_str()), 0, 0});
        List().SelectFirst();
    }
    CDlgLabChoose m_Dialog;
};

TEST_F(DlgLabChooseTest, OnlyAFinalLabExtensionIsCut)
{
    // The match must end the text: "a.kvlx" stays whole, while ".kvl" alone leaves an empty name.
    const struct {
        const char* text;
        const char* name;
    } kCases[] = {
        {"my.lab.kvl", "my.lab"}, {"my.lab", "my.lab"}, {"plain", "plain"}, {".kvl", ""}, {"a.kvlx", "a.kvlx"}};
    for (const auto& c : kCases)
        EXPECT_EQ(CDlgLabChoose::LabNameOf(c.text), c.name) << c.text;
}

TEST_F(DlgLabChooseTest, ChoosingStoresTheNameAndLoadsTheLab)
{
    Offer("my.lab");
    ClickOn(m_Dialog.GetChildByID(CDlgLabChoose::kChooseID));
    EXPECT_FALSE(m_Dialog.IsVisible());
    EXPECT_STREQ(Started().LabNameGame, "my.lab");
    CMessageList* messages = Game().GetMessageList();  // the tree holds no such lab
    ASSERT_TRUE(messages && messages->GetCount() > 0);
    // The newest message quotes the name, which shows that the load was tried with it.
    EXPECT_NE(std::string(messages->GetAt(messages->GetCount() - 1)->pText).find("'my.lab'"), std::string::npos);
    m_Dialog.Show();
    // 300 characters overrun the field; kLabNameSize - 1 of them remain, leaving room for the
    // terminating null.
    Offer(std::string(300, 'n'));
    m_Dialog.OnNotify(CDlgLabChoose::kListID, kNotifyDoubleClick);
    EXPECT_EQ(std::string(Started().LabNameGame), std::string(CQORApp::kLabNameSize - 1, 'n'));
}

TEST_F(DlgLabChooseTest, WithoutASelectionNothingHappensAndBackCloses)
{
    List().Clear();
    // A known name beforehand makes an unwanted store visible.
    std::snprintf(Started().LabNameGame, sizeof Started().LabNameGame, "%s", "game");
    m_Dialog.OnNotify(CDlgLabChoose::kChooseID, 4);
    EXPECT_TRUE(m_Dialog.IsVisible());
    EXPECT_STREQ(Started().LabNameGame, "game");
    // Starts nonzero so that the reset to 0 by back can be seen.
    Started().m_pGame->m_nOpenDialog = 4;
    m_Dialog.OnNotify(CDlgLabChoose::kBackID, 4);
    EXPECT_FALSE(m_Dialog.IsVisible());
    EXPECT_EQ(Started().m_pGame->m_nOpenDialog, 0);
}

}  // namespace
}  // namespace dialogs
