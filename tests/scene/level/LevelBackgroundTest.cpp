// Backgrounds by index and by the background key, and preparing an edited board for play.
#include <gtest/gtest.h>

#include <string>

#include "scene/level/LevelFixture.h"

namespace {

using LevelBackgroundTest = leveltest::LevelTest;

TEST_F(LevelBackgroundTest, IndexAndKeyCycle)
{
    MO* root = world->FindMO("mo_background");
    struct Step {
        const char* name;
        // As -1 stands for the key, the step that tests a negative index uses -3.
        int index;  // -1: the background key
        const char* shown;
    };
    // The steps share one level and depend on their order, since the key moves on from whatever is
    // shown. Index 14 and the negative index must leave the bricks of the step before them in
    // place.
    const Step steps[] = {
        {"index 0", 0, "tmo_background_bricks"},
        {"key after bricks", -1, "tmo_background_paper"},
        {"key after paper", -1, "tmo_background_metal"},
        {"index 13", 13, "tmo_background_metal3"},
        {"key after metal3", -1, "tmo_background_concrete"},
        {"key after concrete", -1, "tmo_background_bricks"},
        {"index 14 is none", 14, "tmo_background_bricks"},
        {"a negative index is none", -3, "tmo_background_bricks"},
        {"index 11", 11, "tmo_background_moon"},
    };
    for (const Step& step : steps) {
        SCOPED_TRACE(step.name);
        if (step.index == -1)
            level.NextBackground();
        else
            level.SetBackground(step.index);
        // Exactly one child means the new background replaced the old one instead of joining it.
        ASSERT_EQ(root->GetChildCount(), 1);
        EXPECT_STREQ(root->GetChild(0)->NAME, step.shown);
        EXPECT_EQ(world->GetObjectList()->GetAt(0), root->GetChild(0)->GetO(0)) << "the wall is drawn first";
    }
}

TEST_F(LevelBackgroundTest, OnlyTheEditorMarksTheLevelModified)
{
    for (BYTE gameMode : {BYTE(1), BYTE(0)}) {
        host.gameMode = gameMode;
        // Cleared in each round so that the flag shows the effect of this SetBackground call only.
        // Game mode 0 is the editor, the one case that must set it.
        level.m_bModified = 0;
        level.SetBackground(4);
        EXPECT_EQ(level.m_bModified, gameMode ? 0 : 1);
    }
}

TEST_F(LevelBackgroundTest, UnlockedPartsAndLaidRopesGoBackToTheBar)
{
    // Two unlocked hooks are joined by their rope ends and by the hubs of their first children,
    // next to a block that is not unlocked. After the edit only the block may remain on the board.
    MO* a = Place("tmo_hook", -1, 0);
    MO* b = Place("tmo_hook", 1, 0);
    Place("tmo_block", 0, 2);
    a->UNLOCKED = b->UNLOCKED = 1;
    Link(Point(a, "RopeEnd"), Point(b, "RopeEnd"));
    Link(Point(a->GetChild(0), "WheelHub"), Point(b->GetChild(0), "WheelHub"));
    level.RebuildConnectors();
    // The flag is set after RebuildConnectors, on the connector that then stands at the rope end.
    ConnectorAt(a, "RopeEnd")->m_bTakenFromBar = 1;
    EXPECT_EQ(level.RebuildAfterEdit(), 2) << "the rope is gone before the laid connectors are looked at";
    EXPECT_EQ(ElementCount(), 1);
    std::vector<std::string> bar;
    for (int i = 0; i < level.m_pBarRoot->GetChildCount(); ++i)
        bar.push_back(std::string(level.m_pBarRoot->GetChild(i)->NAME) + " " +
                      std::to_string(level.m_pBarRoot->GetChild(i)->COUNT));
    // Equal parts share one bar entry: the two hooks appear as a single entry with a count of 2.
    EXPECT_EQ(bar, (std::vector<std::string>{"tmo_belt_dummy 1", "tmo_hook 2", "tmo_rope_dummy 1"}));
    // With both hooks gone, neither connectors nor connection ends may be left behind.
    EXPECT_EQ(connectorList.GetCount(), 0);
    EXPECT_EQ(level.m_nConnectionEnds, 0);
}

}  // namespace
