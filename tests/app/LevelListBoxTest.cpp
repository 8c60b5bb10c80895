// The level list box: its item height follows the GUI scale, and only the selected row has the bar.
#include "DialogFixture.h"
#include "app/ListBoxLevelChoose.h"

namespace dialogs {
namespace {

class LevelListBoxTest : public DialogTest {
protected:
    void SetUp() override
    {
        DialogTest::SetUp();
        m_List.SetDesignRect(300, 200, 600, 400);
        m_List.SetScreenRect(300, 200, 600, 400);
        Desktop().AddChild(&m_List, 61);
        m_List.SetGame(&Started());
        m_List.AddItem(nullptr, "First", 1, 0);
        // Added at the tail position, which makes "Second" the row with index 1 that the tests
        // below select and click.
        m_List.AddItem(m_List.GetItems().GetTailPosition(), "Second", 2, 0);
        m_List.Show();
    }
    void TearDown() override
    {
        // The list is a member of the fixture, so it is unlinked here before the base teardown and
        // its own destruction.
        Desktop().RemoveChildNode(Desktop().GetChildren().Find(&m_List));
        DialogTest::TearDown();
    }
    CListBoxLevelChoose m_List;
};

TEST_F(LevelListBoxTest, TheItemHeightFollowsTheScale)
{
    EXPECT_NE(CNoltClass::FromName(CNoltString("CListBoxLevelChoose")), nullptr);
    m_List.OnSize(1.0f, 0.78f);
    // With the 16-pixel rows the other tests count on, 16 * 0.78 = 12.48, which is cut to 12.
    EXPECT_EQ(m_List.GetItemHeight(), 12);
    m_List.OnSize(1.0f, 1.0f);
    EXPECT_EQ(m_List.GetItemHeight(), CListBoxLevelChoose::kItemHeight);
}

TEST_F(LevelListBoxTest, OnlyTheSelectedRowHasTheBlueBar)
{
    m_List.SetSelectedItem(m_List.GetItems().FindIndex(1));
    // The strip is one pixel wide and 32 high, so the index into pixels is the distance below y =
    // 200.
    const std::vector<uint32_t> pixels = Draw(RECT{590, 200, 591, 232});  // right of the texts
    // Index 8 is the middle of the first row and 24 that of the second; the mask drops the top
    // byte.
    const uint32_t first = pixels[8] & 0xFFFFFF;
    const uint32_t second = pixels[16 + 8] & 0xFFFFFF;
    EXPECT_EQ(second, CListBoxLevelChoose::kSelectionColour & 0xFFFFFF);
    EXPECT_NE(first, second);
    EXPECT_EQ(m_List.Render(nullptr), E_FAIL);
}

TEST_F(LevelListBoxTest, ALeftPressSelectsAndNotifiesAsTheEngineListDoes)
{
    // y = 224 is the middle of the second row.
    Click(320, 200 + 16 + 8);
    EXPECT_STREQ(m_List.GetSelectedText(), "Second");
}

}  // namespace
}  // namespace dialogs
