// Removing elements from a list: targets on them are dropped, their connector links and plugs go with
// them, and no partner keeps pointing into a removed element.
#include <gtest/gtest.h>

#include "scene/level/LevelFixture.h"

namespace {

using LevelEffectsTest = leveltest::LevelTest;

TEST_F(LevelEffectsTest, RemovingATargetDropsItFromEveryElement)
{
    MO* zone = Place("tmo_zone", 0, 0);
    MO* first = Place("tmo_block", 1, 0);
    MO* second = Place("tmo_block", 2, 0);
    first->m_pLinkedMO = second->m_pLinkedMO = zone;
    first->CONNECTED_TO = second->CONNECTED_TO = 0;
    level.RemoveElement(level.m_pElementsRoot, zone);
    EXPECT_EQ(ElementCount(), 2);
    for (MO* e : {first, second}) {
        EXPECT_EQ(e->m_pLinkedMO, nullptr);
        EXPECT_EQ(e->CONNECTED_TO, -1);
    }
}

TEST_F(LevelEffectsTest, RemovingACableEndTakesTheCableAndItsPlugs)
{
    BuildExperiment();
    const int elements = ElementCount();
    const int32_t ends = level.m_nConnectionEnds;
    CTag* gear = Point(Place("tmo_gear", 3, 0), "GearRim");
    CTag* otherGear = Point(Place("tmo_gear", 3.4f, 0), "GearRim");
    Link(gear, otherGear);
    level.RemoveElement(level.m_pElementsRoot, hookB);
    EXPECT_EQ(ElementCount(), elements + 2 - 1 - 2) << "the hook and both plugs";
    EXPECT_EQ(level.m_nConnectionEnds, ends + 2 - 6) << "its rope, belt and cable";
    EXPECT_EQ(connectorList.GetCount(), 0);
    for (const char* name : {"RopeEnd", "PowerIn"}) {
        EXPECT_EQ(Point(hookA, name)->connected, nullptr) << name;
        EXPECT_EQ(Point(hookA, name)->firstSlot, nullptr) << name;
    }
    EXPECT_EQ(Point(hookA->GetChild(0), "WheelHub")->connected, nullptr);
    level.RemoveElement(level.m_pElementsRoot, otherGear->owner->m_pOwner);
    EXPECT_EQ(gear->connected, nullptr) << "a mechanical partner is let go too";
}

TEST_F(LevelEffectsTest, ConnectorValuesAreResetOnceTheConnectorsHaveThem)
{
    BuildExperiment();
    ASSERT_GT(Restore(Save()), 0);
    EXPECT_EQ(ConnectorAt(Element(0), "RopeEnd")->m_bTakenFromBar, 1);
    for (const char* name : {"RopeEnd", "PowerIn"})
        EXPECT_FLOAT_EQ(Point(Element(1), name)->connectorValue, 0.0f) << name;
}

}  // namespace
