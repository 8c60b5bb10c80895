// The element bar: merging, dummies, refreshing and sorting, the stack on planks, connector material
// coming back, and the counts of parts.
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <string>
#include <vector>

#include "scene/level/LevelFixture.h"

namespace {

using LevelBarTest = leveltest::LevelTest;

// One bar entry to place before a rebuild. valf goes into VALF, the state that keeps entries of
// the same name from merging.
struct Entry {
    const char* name;
    int count;
    float valf;
};

// Gives each child of the bar as "name count" in child order, so one vector comparison checks
// merging, counts and sorting together. VALF is not in the text, which is why a lit and an unlit
// candle read the same.
std::vector<std::string> Names(MO* bar)
{
    std::vector<std::string> names;
    for (int i = 0; i < bar->GetChildCount(); ++i)
        names.push_back(std::string(bar->GetChild(i)->NAME) + " " + std::to_string(bar->GetChild(i)->COUNT));
    return names;
}

TEST_F(LevelBarTest, RebuildMergesRefreshesAndSorts)
{
    struct Case {
        const char* name;
        std::vector<Entry> entries;
        std::vector<std::string> expected;
    };
    // The sort case rests on the fixture's categories: cat_light has VALN 1 and cat_tools VALN 2,
    // so the candle and Tmo_Zebra come before the arrow and the block. Within cat_light a
    // comparison by case would put "Tmo_Zebra" first, because 'T' sorts before 't'.
    const Case cases[] = {
        {"equal entries hold all their pieces", {{"tmo_block", 2, 0}, {"tmo_block", 3, 0}}, {"tmo_block 5"}},
        {"a lit and an unlit candle stay apart",
         {{"tmo_candle_small", 1, 1}, {"tmo_candle_small", 1, 0}},
         {"tmo_candle_small 1", "tmo_candle_small 1"}},
        {"a fuze lies in the bar as its dummy", {{"tmo_fuze", 3, 0}}, {"tmo_fuze_dummy 3"}},
        {"a fuze merges with its dummy", {{"tmo_fuze_dummy", 2, 0}, {"tmo_fuze", 3, 0}}, {"tmo_fuze_dummy 5"}},
        {"category first, then the name without regard to case",
         {{"tmo_block", 1, 0}, {"Tmo_Zebra", 1, 0}, {"tmo_arrow_up", 1, 0}, {"tmo_candle_small", 1, 0}},
         {"tmo_candle_small 1", "Tmo_Zebra 1", "tmo_arrow_up 1", "tmo_block 1"}},
        {"an entry without bar template is kept",
         {{"tmo_gear", 4, 0}, {"tmo_block", 1, 0}},
         {"tmo_gear 4", "tmo_block 1"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Without this the entries of the previous case would still be in the bar and merge with
        // the new ones.
        level.Clear();
        for (const Entry& e : c.entries)
            BarEntry(e.name, e.count, e.valf);
        level.RebuildBar();
        EXPECT_EQ(Names(level.m_pBarRoot), c.expected);
    }
    // The bar still holds the last case here, so child 0 is the tmo_gear entry: its body and the
    // plank make two objects.
    MO* lit = level.m_pBarRoot->GetChild(0);
    EXPECT_EQ(lit->GetOs().GetCount(), 2) << "the entry stands on a plank";
}

TEST_F(LevelBarTest, EntriesStackCentredOnPlanks)
{
    BarEntry("tmo_offset", 1);
    // Four different VALF values keep the blocks from merging, which gives five entries together
    // with tmo_offset.
    for (int i = 0; i < 4; ++i)
        BarEntry("tmo_block", 1, static_cast<float>(i));
    level.RebuildBar();
    ASSERT_EQ(level.m_pBarRoot->GetChildCount(), 5);
    const D3DXVECTOR3 root = level.m_pBarRoot->POS;
    for (int i = 0; i < 5; ++i) {
        SCOPED_TRACE(i);
        MO* entry = level.m_pBarRoot->GetChild(i);
        D3DXVECTOR3 centre;
        entry->GetCenter(&centre);
        EXPECT_NEAR(centre.x, root.x, 1e-5);
        // Slots are 0.9 apart going down, so the fifth entry is centred 3.6 below the root.
        EXPECT_NEAR(centre.y, root.y - 0.9f * static_cast<float>(i), 1e-5);
        // The plank is the last object of an entry, behind the model's own objects.
        M3DObject* plank = entry->GetO(entry->GetOCount() - 1);
        ASSERT_STREQ(plank->m_szName, "to_level_bar_board");
        // The entry moves to centre its model and the plank moves back by the same amount. For
        // tmo_offset, whose model sits at x 0.3, that is -0.3 + 0.3 = 0.
        EXPECT_NEAR(entry->POSREL.x + plank->POSREL.x, 0.0f, 1e-5) << "the plank stays at its slot";
        EXPECT_NEAR(entry->POSREL.y + plank->POSREL.y, -0.9f * static_cast<float>(i), 1e-5);
    }
    MO* shifted = level.m_pBarRoot->GetChild(4);
    ASSERT_STREQ(shifted->NAME, "tmo_offset");
    EXPECT_NEAR(shifted->POSREL.x, -0.3f, 1e-5) << "the entry is shifted so that its model is centred";
}

TEST_F(LevelBarTest, ConnectorMaterialComesBackAsDummies)
{
    level.ReturnConnectorsToBar(0, 0, 2);
    ASSERT_EQ(Names(level.m_pBarRoot), std::vector<std::string>{"tmo_rope_dummy 2"});
    // The third argument is the rope count: 2 + 3 gives 5 in the existing entry, while belt and
    // plug get new entries behind it. The order is not by name, so no sorting is expected here.
    level.ReturnConnectorsToBar(1, 1, 3);
    EXPECT_EQ(Names(level.m_pBarRoot),
              (std::vector<std::string>{"tmo_rope_dummy 5", "tmo_belt_dummy 1", "tmo_power_plug_dummy 1"}));
}

TEST_F(LevelBarTest, AddingATemplateMergesWithItsEntry)
{
    BarEntry("tmo_block", 2);
    level.RebuildBar();
    level.AddToBar(manager.GetTemplateWorld()->FindMO("tmo_block"));
    EXPECT_EQ(Names(level.m_pBarRoot), std::vector<std::string>{"tmo_block 3"});
}

TEST_F(LevelBarTest, CountsOfParts)
{
    for (int i = 0; i < 4; ++i)
        Place("tmo_block", static_cast<float>(i), 0);
    Place("tmo_arrow_up", 0, 1);
    Place("tmo_arrow_up", 1, 1);
    BarEntry("tmo_block", 3);
    EXPECT_EQ(level.CountElementsExceptArrows(), 7u);
    EXPECT_EQ(level.CountElements("tmo_block", 0), 7u);
    // With 1 as second argument the text may be just a part of the name: "arrow" finds both
    // tmo_arrow_up.
    EXPECT_EQ(level.CountElements("arrow", 1), 2u);
    Place("tmo_block", 0, 0, host.selection)->COUNT = 2;
    EXPECT_EQ(level.CountElementsExceptArrows(), 7u) << "held parts count only when taken from the board";
    // The held stack has COUNT 2, so once the drag is known to come from the board the total is 4
    // placed + 3 in the bar + 2 held = 9.
    host.dragSource = level.m_pElementsRoot;
    EXPECT_EQ(level.CountElementsExceptArrows(), 9u);
}

TEST_F(LevelBarTest, PlanksStayShownWhenTheLevelIsWritten)
{
    BarEntry("tmo_block", 2);
    level.RebuildBar();
    MO* entry = level.m_pBarRoot->GetChild(0);
    M3DObject* plank = entry->GetO(1);
    ASSERT_NE(plank, nullptr);
    Save();
    EXPECT_EQ(entry->GetOCount(), 2);
    // Comparing the pointer as well as the count shows that the plank was not taken off and made
    // anew during the save.
    EXPECT_EQ(entry->GetO(1), plank);
    level.RemoveBarBoard(entry);
    EXPECT_EQ(entry->GetOCount(), 1);
    level.RemoveBarBoard(entry);
    EXPECT_EQ(entry->GetOCount(), 1) << "only a plank is taken off";
}

}  // namespace
