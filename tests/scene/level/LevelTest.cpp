// The level's construction, a new experiment and the rectangle selection of placed elements.
#include <gtest/gtest.h>

#include <cstring>

#include "engine/render/Frustum.h"
#include "scene/level/LevelFixture.h"

namespace {

using LevelObjectTest = leveltest::LevelTest;

// Everything the new experiment has to reset is first given another value: a current entry, a
// placed block, a bar entry, a task and a gravity type. Otherwise the checks could pass without
// any reset.
TEST_F(LevelObjectTest, ANewExperimentIsEmptyAndUnsaved)
{
    const char kName[] = "Nameless";
    host.strings.Add("new_experiment", kName, static_cast<uint32_t>(std::strlen(kName)));
    host.lab.SetCurrentExperiment(host.lab.AddExperiment("old"));
    Place("tmo_block", 0, 0);
    BarEntry("tmo_block", 2);
    level.m_TaskText = "old task";
    level.m_nGravityType = 2;
    EXPECT_EQ(level.NewExperiment(), &level);
    EXPECT_EQ(ElementCount(), 0);
    EXPECT_EQ(level.m_pBarRoot->GetChildCount(), 0);
    EXPECT_STREQ(level.m_szName, kName);
    EXPECT_EQ(host.lab.GetCurrentExperiment(), nullptr);
    EXPECT_EQ(level.m_nTimeAllowance, CQORLevel::kNewTimeAllowance);
    EXPECT_EQ(level.m_nGravityType, 0);
    EXPECT_TRUE(level.m_TaskText.IsEmpty());
    // New and unsaved, yet not modified: the two flags are independent.
    EXPECT_EQ(level.m_bNewAndUnsaved, 1);
    EXPECT_EQ(level.m_bModified, 0);
    EXPECT_EQ(host.dragState, 0);
}

TEST_F(LevelObjectTest, TheRubberBandTakesFreeElementsInside)
{
    // A plane (a, b, c, d) keeps the points where ax + by + cz + d is positive, so (1, 0, 0, 0.5)
    // means x > -0.5. No plane limits z, so depth plays no part.
    CFrustum frustum;  // the square |x| < 0.5, |y| < 0.5
    frustum.AddPlane(D3DXPLANE(1, 0, 0, 0.5f));
    frustum.AddPlane(D3DXPLANE(-1, 0, 0, 0.5f));
    frustum.AddPlane(D3DXPLANE(0, 1, 0, 0.5f));
    frustum.AddPlane(D3DXPLANE(0, -1, 0, 0.5f));
    MO* inside = Place("tmo_block", 0, 0);
    MO* hook = Place("tmo_hook", -0.2f, 0.1f);  // its arm lies outside, its body inside
    Place("tmo_block", 2, 0);
    Place("tmo_block", 0.1f, 0)->FIXED = 1;
    MO* hidden = Place("tmo_block", -0.1f, 0);
    hidden->SetVisible(0);
    world->Refresh(nullptr);
    level.SelectElementsInRect(host.selection, level.m_pElementsRoot, &frustum);
    // The fixed and the hidden block lie inside the square but are passed over, and the block at x
    // = 2 lies outside. The two taken are moved, not copied, in list order, which leaves three of
    // the five in the level.
    ASSERT_EQ(host.selection->GetChildCount(), 2);
    EXPECT_EQ(host.selection->GetChild(0), inside);
    EXPECT_EQ(host.selection->GetChild(1), hook);
    EXPECT_EQ(ElementCount(), 3);
}

}  // namespace
