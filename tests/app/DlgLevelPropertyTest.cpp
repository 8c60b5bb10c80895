// The level-properties dialog laid out from its layout: the wall and the gravity take effect as they
// are stepped, a wall index outside the list leaves no current item and changes nothing, and accept
// takes the text and the leading number of the number field.
#include "app/DlgLevelProperty.h"

#include "DialogFixture.h"
#include "app/BtnChoose.h"
#include "app/QORApp.h"
#include "engine/gui/NoltEdit.h"
#include "game/Game.h"
#include "scene/level/Level.h"

namespace dialogs {
namespace {

class DlgLevelPropertyTest : public DialogTest {
protected:
    void SetUp() override
    {
        DialogTest::SetUp();
        LayOut(&m_Dialog, "levelproperty", 64);
        m_Dialog.SetMemoFont(Started().GetMenuFont());
        m_Dialog.SetMemoRenderer(Started().GetRenderer());
        m_Dialog.SetMemoLineHeight(20);
        m_Dialog.SetScale(1.0f, 1.0f);
    }
    void TearDown() override
    {
        TakeAway(&m_Dialog);
        DialogTest::TearDown();
    }
    CQORLevel& Level() { return *Started().m_pGame->m_pLevel; }
    CBtnChoose& Choice(int32_t id) { return *dynamic_cast<CBtnChoose*>(m_Dialog.GetChildByID(id)); }
    CDlgLevelProperty m_Dialog;
};

TEST_F(DlgLevelPropertyTest, SteppingTheChoicesActsAtOnce)
{
    m_Dialog.Open(2, 0);
    EXPECT_TRUE(m_Dialog.IsVisible());
    ASSERT_EQ(Choice(CDlgLevelProperty::kWallID).GetItemCount(), 14u);
    EXPECT_EQ(Choice(CDlgLevelProperty::kWallID).GetCurrentItem()->text, "Scale_paper");
    CNoltWnd::SetFocusWindow(&Choice(CDlgLevelProperty::kGravityID));
    Key(DIK_RIGHT);
    EXPECT_EQ(Level().m_nGravityType, 1);
    CNoltWnd::SetFocusWindow(&Choice(CDlgLevelProperty::kWallID));
    Key(DIK_RIGHT);
    EXPECT_EQ(Choice(CDlgLevelProperty::kWallID).GetCurrentItem()->index, 3);  // and the level shows wall 3
}

TEST_F(DlgLevelPropertyTest, AnUnknownWallLeavesNoItemAndChangesNothing)
{
    Level().m_nGravityType = 2;
    m_Dialog.Open(20, 7);
    EXPECT_EQ(Choice(CDlgLevelProperty::kWallID).GetCurrentItem(), nullptr);
    EXPECT_EQ(Choice(CDlgLevelProperty::kGravityID).GetCurrentItem(), nullptr);
    m_Dialog.OnNotify(CDlgLevelProperty::kGravityID, 1);
    EXPECT_EQ(Level().m_nGravityType, 2);
    EXPECT_EQ(m_Dialog.Render(&Started()), 0);  // drawn without a label
}

TEST_F(DlgLevelPropertyTest, AcceptTakesTheTextAndTheLeadingNumber)
{
    const struct {
        const char* field;
        int32_t number;
    } kCases[] = {{"12ab", 12}, {"", 0}, {"-5", -5}, {"77", 77}};
    for (const auto& c : kCases) {
        m_Dialog.Open(0, 0);
        m_Dialog.SetText("Build a bridge.");
        m_Dialog.SetNumber(999);
        m_Dialog.SetName(c.field);  // the name field takes any text; the number field its own
        dynamic_cast<CNoltEdit*>(m_Dialog.GetChildByID(CDlgLevelProperty::kNumberID))->SetEditText(c.field);
        m_Dialog.OnNotify(CDlgLevelProperty::kAcceptID, 4);
        EXPECT_EQ(Level().m_nTimeAllowance, c.number) << c.field;
        EXPECT_STREQ(m_Dialog.GetName(), c.field);
    }
    EXPECT_STREQ(Level().m_TaskText.GetBuffer(), "Build a bridge.");
    EXPECT_FALSE(m_Dialog.IsVisible());
}

}  // namespace
}  // namespace dialogs
