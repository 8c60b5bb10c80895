// Links between elements: undoing connector links, snapping a dragged element, lighting fuzes, and the
// picking and area tests of fuzes and connectors.
#include <gtest/gtest.h>

#include "scene/level/LevelFixture.h"
#include "scene/physics/FuzeCurve.h"

namespace {

using leveltest::Bytes;

// Fuzes get their curve on the way through a saved level, so MakeFuze saves and restores the whole
// board. Elements whose pointers a test wants to keep should be placed after the call.
class LevelLinksTest : public leveltest::LevelTest {
public:
    // A fuze along y = -1 from x = x0 to x0 + 1 (restored, so that it has its curve), and a candle.
    MO* MakeFuze(float x0 = -0.5f)
    {
        MO* fuze = Place("tmo_fuze", 0, 0);
        for (float dx : {0.0f, 0.5f, 1.0f})
            FuzeKey(fuze, x0 + dx, -1);
        EXPECT_GT(Restore(Save()), 0);
        // The restored fuze is looked up by its curve, and the first one found is returned. A
        // second call therefore needs a cleared board, or it would give the older fuze.
        for (int i = 0; i < ElementCount(); ++i)
            if (Element(i)->m_pFuzeCurve)
                return Element(i);
        return nullptr;
    }
};

TEST_F(LevelLinksTest, RemovingACableDeletesItsPlugs)
{
    BuildExperiment();
    // Taken before the removal, as the checks are differences: two plugs leave the board and one
    // link gives up two ends. Of the rope, belt and cable, two connectors remain.
    const int elements = ElementCount();
    const int32_t ends = level.m_nConnectionEnds;
    const CLevelLinkCounts flags = level.RemoveConnector(ConnectorAt(hookA, "PowerIn"));
    EXPECT_EQ(flags.cables, 1u);
    EXPECT_EQ(flags.belts, 0u);
    EXPECT_EQ(flags.ropes, 0u);
    EXPECT_EQ(ElementCount(), elements - 2);
    EXPECT_EQ(level.m_nConnectionEnds, ends - 2);
    EXPECT_EQ(connectorList.GetCount(), 2);
    // The connector was fetched at hookA, so checking hookB shows that the far end is released
    // too: its partner, its connector in firstSlot and its plug in secondSlot.
    EXPECT_EQ(Point(hookB, "PowerIn")->connected, nullptr);
    EXPECT_EQ(Point(hookB, "PowerIn")->firstSlot, nullptr);
    EXPECT_EQ(Point(hookB, "PowerIn")->secondSlot, nullptr);
}

TEST_F(LevelLinksTest, DisconnectingCountsEachLinkOnce)
{
    MO* a = Place("tmo_hook", -1, 0);
    MO* b = Place("tmo_hook", 1, 0);
    // The rope starts at the arm, a child of the hook, so the walk has to go below the top
    // elements. It meets each link from both ends but may count it once.
    Link(Point(a->GetChild(0), "RopeEnd"), Point(b, "RopeEnd"));
    Link(Point(a, "WheelHub"), Point(b, "WheelHub"));
    level.RebuildConnectors();
    const CLevelLinkCounts counts = level.DisconnectTree(level.m_pElementsRoot);
    EXPECT_EQ(counts.ropes, 1u);
    EXPECT_EQ(counts.belts, 1u);
    EXPECT_EQ(counts.cables, 0u);
    EXPECT_EQ(level.m_nConnectionEnds, 0);
    EXPECT_EQ(connectorList.GetCount(), 0);
}

TEST_F(LevelLinksTest, ADraggedGearSnapsToTheNearestFreeGearPoint)
{
    const float kPi = 3.14159265f;
    MO* near = Place("tmo_gear", 0.7f, 0);    // its rim 0.3 from the dragged rim
    MO* far = Place("tmo_gear", 0.4f, 0.5f);  // its rim 0.5 away
    // Turned by half a circle, the rims point left. The near rim lies at 0.7 - 0.2 = 0.5 and the
    // dragged one at 0.2, which makes 0.3. The far rim is at (0.2, 0.5), straight above the
    // dragged one.
    near->ROT.z = far->ROT.z = kPi;
    MO* dragged = Place("tmo_gear", 0, 0, host.selection);
    world->Refresh(nullptr);
    MO* element = nullptr;
    M3DObject *part = nullptr, *ownPart = nullptr;
    CTag *point = nullptr, *ownPoint = nullptr;
    const float d = level.FindNearestConnectionPoint(dragged, &element, &part, &point, &ownPart, &ownPoint);
    EXPECT_NEAR(d, 0.3f, 1e-4);
    EXPECT_EQ(element, near);
    EXPECT_EQ(point, Point(near, "GearRim"));
    EXPECT_EQ(ownPoint, Point(dragged, "GearRim"));
    EXPECT_EQ(ownPart, dragged->GetO(0));
    // With TAGSNAP off on both candidates nothing is left to snap to. The element output still
    // holds the near gear from the first call, so the call must reset it to null.
    near->TAGSNAP = far->TAGSNAP = 0;
    EXPECT_FLOAT_EQ(level.FindNearestConnectionPoint(dragged, &element, &part, &point, &ownPart, &ownPoint),
                    CQORLevel::kNoPoint);
    EXPECT_EQ(element, nullptr);
}

TEST_F(LevelLinksTest, LightingAFuzeTellsWhetherAFlameWasLit)
{
    MO* fuze = MakeFuze();
    ASSERT_NE(fuze, nullptr);
    CFuzeCurve* curve = fuze->m_pFuzeCurve;
    const D3DXVECTOR3 start(-0.5f, -1, 0);
    EXPECT_TRUE(level.IgniteFuzeAt(curve, 0.0f, start));
    EXPECT_EQ(curve->GetFlameCount(), 1) << "at the start only the flame towards the end";
    EXPECT_FALSE(level.IgniteFuzeAt(curve, 0.0f, start)) << "already burning there";
    // Lights further points along the curve until all flames are in use. Each call must succeed as
    // long as one is free, so the refusal at 0.95 comes from the lack of flames.
    for (int i = 0; curve->GetFlameCount() < CFuzeCurve::kMaxFlames; ++i)
        ASSERT_TRUE(level.IgniteFuzeAt(curve, 0.1f + 0.1f * static_cast<float>(i), start));
    EXPECT_FALSE(level.IgniteFuzeAt(curve, 0.95f, start)) << "no flame left to light";
}

TEST_F(LevelLinksTest, AFuzeCatchesFromAFlameNearerThanAnotherFuze)
{
    MO* fuze = MakeFuze();
    MO* candle = Place("tmo_candle_small", 3, 3);
    MO* other = Place("tmo_fuze", 3, 3);
    // This point is 0.08 below the middle of the fuze. The candle and the other fuze both stand
    // far away at (3, 3), so the result depends on the point passed and the kind of igniter: 0.08
    // is near enough for a candle but not for a fuze.
    const D3DXVECTOR3 beside(0.0f, -1.08f, 0);
    EXPECT_FALSE(level.IgniteFuzeNear(fuze, other, beside));
    EXPECT_EQ(fuze->m_pFuzeCurve->GetFlameCount(), 0);
    EXPECT_TRUE(level.IgniteFuzeNear(fuze, candle, beside));
    // Lit in the middle, the fuze burns towards both ends, hence two flames.
    EXPECT_EQ(fuze->m_pFuzeCurve->GetFlameCount(), 2);
}

TEST_F(LevelLinksTest, PickingAndAreaTestsOfFuzes)
{
    MO* fuze = MakeFuze();
    // The curve runs at y = -1, so a point 0.02 off picks the fuze and one 0.1 off does not.
    EXPECT_EQ(level.FindFuzeAtPoint(level.m_pElementsRoot, D3DXVECTOR3(0, -1.02f, 0)), fuze);
    EXPECT_EQ(level.FindFuzeAtPoint(level.m_pElementsRoot, D3DXVECTOR3(0, -0.9f, 0)), nullptr);
    EXPECT_TRUE(level.FuzesInsideArea(level.m_pElementsRoot));
    EXPECT_EQ(level.SelectFuzesInRect(host.selection, D3DXVECTOR3(-0.5f, -1, 0), D3DXVECTOR3(0.5f, -1, 0)), 0)
        << "corners on the curve itself are not inside";
    EXPECT_EQ(level.SelectFuzesInRect(host.selection, D3DXVECTOR3(-0.6f, -1.1f, 0), D3DXVECTOR3(0.6f, -0.9f, 0)), 1);
    EXPECT_EQ(fuze->GetParent(), host.selection);
    // Selecting moved the fuze under the selection, so the search starts there. A fixed fuze is
    // not picked even by a point exactly on its curve.
    fuze->FIXED = 1;
    EXPECT_EQ(level.FindFuzeAtPoint(host.selection, D3DXVECTOR3(0, -1, 0)), nullptr);

    level.Clear();
    // This fuze ends at x = 2.9 and counts as inside, while the next one, from 2.0 to 3.0, does
    // not. The right limit of the area falls between the two.
    MO* edge = MakeFuze(1.9f);
    D3DXVECTOR3 lo, hi;
    CQORLevel::FuzeBounds(edge->m_pFuzeCurve, &lo, &hi);
    EXPECT_NEAR(lo.x, 1.9f, 1e-4);
    EXPECT_LE(hi.x, 2.9f);
    EXPECT_TRUE(level.FuzesInsideArea(level.m_pElementsRoot));
    level.Clear();
    MO* beyond = MakeFuze(2.0f);
    CQORLevel::FuzeBounds(beyond->m_pFuzeCurve, &lo, &hi);
    EXPECT_GT(hi.x, 2.94f);
    EXPECT_FALSE(level.FuzesInsideArea(level.m_pElementsRoot));
}

TEST_F(LevelLinksTest, AConnectorIsPickedNearItsLine)
{
    MO* a = Place("tmo_hook", -1, 0);
    MO* b = Place("tmo_hook", 1, 0);
    Link(Point(a, "RopeEnd"), Point(b, "RopeEnd"));
    // Linking only joins the points. The connector that the search and ConnectorAt need is made
    // here.
    level.RebuildConnectors();
    // Both rope ends are at y = 0.2, so this point is 0.03 from the line and the next one 0.2,
    // which is too far.
    EXPECT_EQ(level.FindConnectorAtPoint(D3DXVECTOR3(0, 0.23f, 0)), ConnectorAt(a, "RopeEnd"));
    EXPECT_EQ(level.FindConnectorAtPoint(D3DXVECTOR3(0, 0.4f, 0)), nullptr);
    // A hidden connector is skipped even by a point right on its line.
    ConnectorAt(a, "RopeEnd")->m_bVisible = 0;
    EXPECT_EQ(level.FindConnectorAtPoint(D3DXVECTOR3(0, 0.2f, 0)), nullptr);
}

TEST_F(LevelLinksTest, APlugWithoutItsPowerPointStaysUnattached)
{
    MO* plug = Place("tmo_power_plug", 0, 0);
    plug->VALF = 5.0f;
    // VALF tells which power point the plug belongs to. With 5 and no such point on the board the
    // call must leave the plug alone, and the hook placed later stays without one until the plugs
    // are resolved again.
    level.ResolvePlugs(level.m_pElementsRoot);
    MO* hook = Place("tmo_hook", 1, 0);
    EXPECT_EQ(Point(hook, "PowerIn")->secondSlot, nullptr);
    plug->VALF = 0.0f;
    level.ResolvePlugs(level.m_pElementsRoot);
    EXPECT_EQ(Point(hook, "PowerIn")->secondSlot, plug);
}

TEST_F(LevelLinksTest, HeldElementsThatTouchOverlap)
{
    Place("tmo_block", 0, 0, host.selection);
    MO* second = Place("tmo_block", 3, 0, host.selection);
    EXPECT_FALSE(level.SelectionOverlaps());
    second->POS.x = 0.5f;
    // Refresh carries the changed POS into the scene before the overlap is tested again, now with
    // the blocks 0.5 apart instead of 3.
    world->Refresh(nullptr);
    EXPECT_TRUE(level.SelectionOverlaps());
}

}  // namespace
