// Run start and stop: the board after a stop is the board before the start, the snapshots, what the
// start prepares, and the board locked for the player.
#include <gtest/gtest.h>

#include "engine/render/ParticleEmitter.h"
#include "scene/level/LevelFixture.h"
#include "scene/level/WindCone.h"
#include "scene/physics/FuzeCurve.h"

namespace {

using leveltest::Bytes;
using LevelRunTest = leveltest::LevelTest;

// 500 steps of 0.01 make a run of five simulated seconds.
constexpr int kRunSteps = 500;
constexpr double kStep = 0.01;

// Compares the saved bytes from before the start with those after the stop, so a difference in
// anything the stream stores fails the test. The run in between changes the board in several ways,
// since a stop with nothing to undo would prove little.
TEST_F(LevelRunTest, StopPutsBackTheBoardOfTheStartExactly)
{
    BuildExperiment();
    const Bytes before = Save();
    const int32_t ends = level.m_nConnectionEnds;
    level.StartStop();
    ASSERT_EQ(level.m_bRunning, 1);
    EXPECT_EQ(host.physicsBuilds, 1);
    EXPECT_EQ(level.m_nRunGravityType, 1);
    EXPECT_EQ(level.m_nGoalsRequired, 1);
    MO* fuze = Element(6);
    ASSERT_NE(fuze->m_pFuzeCurve, nullptr);
    CConnector* rope = ConnectorAt(Element(0), "RopeEnd");
    ASSERT_EQ(rope->m_pPhysicsRope->GetSegmentCount(), 6u);
    // A copy, not a reference: the rope's points move during the run and this is the height the
    // sag is measured from.
    const D3DXVECTOR3 middle = rope->m_Points.GetAt(rope->m_Points.GetCount() / 2);
    // What a run does to a board: a fuze burns, parts move, turn and change state, a rope is cut and
    // an element is blown away.
    for (int step = 0; step < kRunSteps; ++step) {
        // The clock moves first, then the elements, the connectors, the physics, the fuze and the
        // elements' pass after physics. Physics takes two half steps of 0.005, which add up to the
        // same 0.01 the others get.
        host.totalTime += kStep;
        level.UpdateElements();
        connectorList.Step(kStep, level.m_bRunning);
        physicsWorld.Step(kStep / 2);
        physicsWorld.Step(kStep / 2);
        fuze->m_pFuzeCurve->Update(kStep);
        level.UpdateElementsAfterPhysics();
        // The disturbances come at separate steps: the fuze is lit at 100, a part is moved at 200,
        // the rope is cut at 300 and an element is removed at 400.
        if (step == 100) {
            EXPECT_TRUE(level.IgniteFuzeAt(fuze->m_pFuzeCurve, 0.5f, fuze->GetChild(1)->POS));
        }
        // Writes straight into position, rotation and value, changes that the stop has to take
        // back as well.
        if (step == 200) {
            Element(0)->POS.y -= 1.5f;
            Element(0)->ROT.z = 0.7f;
            Element(0)->VALF = 2.0f;
        }
        // The last step at which the rope can be measured, because the connector is removed at
        // step 300 and the pointer must not be read after that.
        if (step == 299) {
            EXPECT_LT(rope->m_Points.GetAt(rope->m_Points.GetCount() / 2).y, middle.y - 0.01f) << "the rope sags";
        }
        if (step == 300)
            level.RemoveConnector(ConnectorAt(Element(0), "RopeEnd"));
        if (step == 400)
            level.RemoveElement(level.m_pElementsRoot, Element(4));
    }
    // A connection counts as two ends, so the cut rope lowers the count by 2. Removing element 4
    // changes nothing here.
    EXPECT_EQ(level.m_nConnectionEnds, ends - 2);
    level.StartStop();
    EXPECT_EQ(level.m_bRunning, 0);
    // Must follow the stop, which is what puts the board back. The two counts below cover
    // bookkeeping outside the stream: the cut rope's ends are counted again and its connector is
    // back in the list.
    EXPECT_EQ(Save(), before);
    EXPECT_EQ(level.m_nConnectionEnds, ends);
    EXPECT_EQ(connectorList.GetCount(), 3);
}

// The first start and stop leave both snapshots equal. Once m_bSolvedBefore is set, another start
// with a changed board renews only the run snapshot, and the solution keeps the older bytes.
TEST_F(LevelRunTest, TheSolutionSnapshotKeepsTheSolvingBoard)
{
    Place("tmo_block", 0, 0);
    level.StartStop();
    level.StartStop();
    // Copied out of the chunk, so that the later comparison is against the old content and not
    // against whatever the chunk holds by then.
    const Bytes solving(level.m_pSolutionSnapshot->GetData(),
                        level.m_pSolutionSnapshot->GetData() + level.m_pSolutionSnapshot->GetLength());
    EXPECT_EQ(solving, Bytes(level.m_pRunSnapshot->GetData(),
                             level.m_pRunSnapshot->GetData() + level.m_pRunSnapshot->GetLength()));
    level.m_bSolvedBefore = 1;
    Place("tmo_block", 1, 0);
    level.StartStop();
    // With a second block on the board the run snapshot has another length, which shows that it
    // really was taken anew.
    EXPECT_NE(level.m_pRunSnapshot->GetLength(), level.m_pSolutionSnapshot->GetLength());
    EXPECT_EQ(Bytes(level.m_pSolutionSnapshot->GetData(),
                    level.m_pSolutionSnapshot->GetData() + level.m_pSolutionSnapshot->GetLength()),
              solving);
    level.StartStop();
}

// The zone follows the mode and stays hidden in game mode even after the stop. The marker is
// hidden during a run in both modes and comes back each time.
TEST_F(LevelRunTest, GoalZonesHideInGameModeOnlyAndMarkersAtEveryStart)
{
    struct Case {
        BYTE gameMode;
        int zoneVisibleRunning, zoneVisibleStopped;
    };
    for (const Case& c : {Case{0, 1, 1}, Case{1, 0, 0}}) {
        SCOPED_TRACE(static_cast<int>(c.gameMode));
        // The fixture's level serves both cases, so the first case's elements have to go, or
        // Element(0) to Element(2) would not be the ones placed below.
        level.Clear();
        host.gameMode = c.gameMode;
        Place("tmo_zone", 0, 0);
        Place("tmo_marker", 1, 0);
        MO* goal = Place("tmo_block", 2, 0);
        goal->GOAL = 1;
        // Set beforehand so that the later check for 0 proves the start clears it, along with the
        // count of goals reached.
        goal->m_bEventGoalReached = 1;
        level.StartStop();
        EXPECT_EQ(Element(0)->m_bVisible, c.zoneVisibleRunning);
        EXPECT_EQ(Element(1)->m_bVisible, 0);
        EXPECT_EQ(level.m_nGoalsRequired, 1);
        EXPECT_EQ(level.m_nGoalsReached, 0);
        EXPECT_EQ(Element(2)->m_bEventGoalReached, 0);
        level.StartStop();
        EXPECT_EQ(Element(0)->m_bVisible, c.zoneVisibleStopped);
        EXPECT_EQ(Element(1)->m_bVisible, 1);
    }
}

// The block gets a stale handle of 9, which the start must reset to 0, while the fuze gets -1. The
// block's value at the start, 3, is kept in m_fStartVALF.
TEST_F(LevelRunTest, StartValuesAreTakenAndFuzesGetNoVoice)
{
    MO* block = Place("tmo_block", 0, 0);
    block->VALF = 3.0f;
    block->m_nVoiceHandle = 9;
    Place("tmo_fuze", 1, 0);
    level.StartStop();
    EXPECT_FLOAT_EQ(Element(0)->m_fStartVALF, 3.0f);
    EXPECT_EQ(Element(0)->m_nVoiceHandle, 0);
    EXPECT_EQ(Element(1)->m_nVoiceHandle, -1);
    level.StartStop();
}

// Hook A is locked together with its child, as the mark on its WheelHub shows. Hook B has UNLOCKED
// set and stays free with its whole subtree. A connector taken from the bar exempts its ends even
// on a locked element, which is why A's RopeEnd stays at 0 while its PowerIn gets 1.
TEST_F(LevelRunTest, LockingKeepsOnlyUnlockedPartsAndBarConnectorsFree)
{
    BuildExperiment();
    hookB->UNLOCKED = 1;
    level.LockPlacedElements();
    EXPECT_EQ(hookA->FIXED, 1);
    EXPECT_EQ(hookB->FIXED, 0);
    EXPECT_EQ(Point(hookA, "PowerIn")->lockedMark, 1u);
    EXPECT_EQ(Point(hookA->GetChild(0), "WheelHub")->lockedMark, 1u);
    EXPECT_EQ(Point(hookB->GetChild(0), "WheelHub")->lockedMark, 0u);
    EXPECT_EQ(Point(hookA, "RopeEnd")->lockedMark, 0u) << "the rope was laid from the bar";
    EXPECT_EQ(Point(hookB, "RopeEnd")->lockedMark, 0u);
}

// The held gear lies under the selection root, not in the level. Adding it must move it into the
// element list, empty the selection and join the two rims; that one connection counts as two ends.
TEST_F(LevelRunTest, TheSelectionComesBackAndSnaps)
{
    Place("tmo_gear", 0, 0);
    MO* held = Place("tmo_gear", 0.4f, 0, host.selection);
    // Half a turn about z swings the held gear's points to its opposite side. The refresh then
    // brings the tree up to date before the snapping looks at it.
    held->ROT.z = 3.14159265f;
    world->Refresh(nullptr);
    level.AddSelectionToLevel();
    EXPECT_EQ(ElementCount(), 2);
    EXPECT_EQ(host.selection->GetChildCount(), 0);
    EXPECT_EQ(level.m_nConnectionEnds, 2);
    EXPECT_EQ(Point(Element(0), "GearRim")->connected, Point(Element(1), "GearRim"));
}

// Flames and wind cones are attached by hand and PrepareRun is called directly, so only the
// preparation is tested, without a full start and stop.
TEST_F(LevelRunTest, TheStartLightsFlamesAndAimsTheWindAtThem)
{
    MO* lit = Place("tmo_candle_small", -1, 0);
    lit->VALF = 1.0f;
    MO* unlit = Place("tmo_candle_small", 1, 0);
    unlit->VALF = 0.7f;
    MO* windmill = Place("tmo_windmill", 0, 1);
    MO* blower = Place("tmo_blower", 0, -1);
    CParticleSystem* flames[2];
    for (int i = 0; i < 2; ++i) {
        CTag* heat = Element(i)->FindTagInSubtree(3, 0);
        auto* entry = host.CreateCandleFlame(heat, 1);
        heat->firstSlot = entry;
        flames[i] = entry->box;
        // Each flame begins in the opposite state to the one expected: the first off, the second
        // on. A PrepareRun that left them alone would fail both checks.
        flames[i]->SetEmitting(i);
    }
    // One point on the windmill and two on the blower, in the same order as the strengths below:
    // 0.1 for the windmill and 0.3 for both of the blower's.
    std::vector<CTag*> windPoints = {windmill->FindTagInSubtree(4, 0), blower->FindTagInSubtree(4, 0),
                                     blower->FindTagInSubtree(4, 1)};
    for (CTag* point : windPoints)
        point->secondSlot = new CWindCone;
    level.PrepareRun();
    EXPECT_TRUE(flames[0]->IsEmitting());
    EXPECT_FALSE(flames[1]->IsEmitting()) << "0.7 truncates to 0";
    const float strengths[] = {0.1f, 0.3f, 0.3f};
    for (size_t i = 0; i < windPoints.size(); ++i) {
        SCOPED_TRACE(i);
        auto* wind = static_cast<CWindCone*>(windPoints[i]->secondSlot);
        EXPECT_FLOAT_EQ(wind->m_pCone->GetStrength(), strengths[i]);
        EXPECT_FLOAT_EQ(wind->m_pCone->GetDirection().x, windPoints[i]->direction.x);
        EXPECT_FLOAT_EQ(wind->m_pCone->GetAnchor().x, windPoints[i]->position.x);
        // The count is 2 although only one flame burns, so an unlit candle is registered with the
        // wind too and would feel it if lit later in the run.
        EXPECT_EQ(wind->m_pAttract->GetSystemCount(), 2) << "both candle flames feel it";
    }
    // The values are swapped over to show that ResetEmitters reads them again. A 2 lights the
    // flame just as 1 does.
    lit->VALF = 0.0f;
    unlit->VALF = 2.0f;
    level.ResetEmitters();
    EXPECT_FALSE(flames[0]->IsEmitting());
    EXPECT_TRUE(flames[1]->IsEmitting());
    // The test made these cones, so it deletes them. The cast back to CWindCone is needed for the
    // right destructor, and the slot is nulled so that nothing finds a deleted cone.
    for (CTag* point : windPoints) {
        delete static_cast<CWindCone*>(point->secondSlot);
        point->secondSlot = nullptr;
    }
}

}  // namespace
