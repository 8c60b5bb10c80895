// The after-physics rules: goal zones, the trap door, scissors and crossbow, and the cutting of fuzes,
// cables and ropes (belts never).
#include <gtest/gtest.h>

#include <algorithm>

#include "scene/level/rules/ElementFixture.h"
#include "scene/physics/FuzeCurve.h"

namespace {

using AfterPhysicsTest = elementtest::ElementTest;

// Checks what the level does after the physics step: goals reported, doors and blades triggered by
// body angles, and connectors and fuzes cut. The usual path is to place elements, call StartRun,
// which creates their bodies, turn a body by hand and call UpdateElementsAfterPhysics. Skipping
// the physics step keeps the angle exactly as set, so a limit can be bracketed by one value just
// short of it and one just past it. Results are read from VALN, the goal flags, the connector list
// and the end tags. The other cutting tests call the cut functions directly with a line through a
// known point.
constexpr float kPi = 3.14159265f;

// Counts the segments in use, which is how the tests see whether a cut was made: a successful one
// raises the number by one.
int ActiveSegments(CFuzeCurve* curve)
{
    int n = 0;
    for (int i = 0; i < CFuzeCurve::kMaxSegments; ++i)
        n += curve->GetSegment(i)->bActive ? 1 : 0;
    return n;
}

TEST_F(AfterPhysicsTest, ABallInAZoneReportsTheZoneAndItsOwnTargetAPartOfValueZeroNever)
{
    MO* zone = Place("tmo_goal", 0, 0);
    zone->GOAL = 1;
    MO* ball = Place("tmo_ball_test", 0, 0);
    // The link makes this zone the ball's own target, so one contact gives two goals: the zone's
    // and the ball's. That is the 2 expected below.
    ball->m_pLinkedMO = zone;
    MO* other = Place("tmo_goal", 3, 0);
    other->GOAL = 1;
    MO* floor = Place("tmo_floor", 3, 0);
    StartRun();
    Step();
    EXPECT_EQ(zone->m_bEventGoalReached, 1);
    EXPECT_EQ(ball->m_bTargetGoalReached, 1);
    EXPECT_EQ(level.m_nGoalsReached, 2);
    // The floor's only part has VALUE 0 and lies at the same place as the second zone, which has
    // GOAL set. The zone must stay unreached even when the check is called for the floor directly.
    level.CheckGoalZones(floor, floor);
    EXPECT_EQ(other->m_bEventGoalReached, 0);
}

TEST_F(AfterPhysicsTest, TheTrapDoorOpensPastAnEighthTurnAndNeverCloses)
{
    MO* door = Place("tmo_trapdoor", 0, 0);
    door->GOAL = 1;
    StartRun();
    MO* lever = door->GetChild(0);
    MO* board = door->GetChild(1);
    // The board is held static until the door opens; becoming dynamic is what lets it swing.
    ASSERT_TRUE(board->m_pPhysicsBody->IsStatic());
    // The limit lies between 0.39 and 0.40, which fits pi/8 = 0.3927. The lever has to turn in the
    // negative direction.
    TurnBody(lever->m_pPhysicsBody, -0.39f);
    level.UpdateElementsAfterPhysics();
    EXPECT_EQ(door->VALN, 0);
    TurnBody(lever->m_pPhysicsBody, -0.40f);
    level.UpdateElementsAfterPhysics();
    EXPECT_EQ(door->VALN, 1);
    EXPECT_EQ(door->m_bEventGoalReached, 1);
    EXPECT_FALSE(board->m_pPhysicsBody->IsStatic());
    const auto hinges = HingeStops(board->m_pPhysicsBody);
    ASSERT_EQ(hinges.size(), 2u);
    // The pairs are compared exactly, so the stops read back from ODE must equal 0 and kPi / 2 as
    // floats. Just one of the two hinges may have this range.
    const bool opensDown = std::count(hinges.begin(), hinges.end(), std::make_pair(0.0f, kPi / 2)) == 1;
    EXPECT_TRUE(opensDown);
    // With the lever back at 0 the door must stay open, and the count of two hinges shows that the
    // later pass added no further joints.
    TurnBody(lever->m_pPhysicsBody, 0.0f);
    level.UpdateElementsAfterPhysics();
    EXPECT_EQ(door->VALN, 1);
    EXPECT_EQ(HingeStops(board->m_pPhysicsBody).size(), 2u);
}

TEST_F(AfterPhysicsTest, ScissorsCloseBeyondASixthOfPiAndCutACableDeadAtBothEndsInThatStep)
{
    BuildExperiment();
    CConnector* cable = ConnectorAt(hookA, "PowerIn");
    ASSERT_NE(cable, nullptr);
    // A point from the middle of the cable's own list, so the blades are sure to lie across it and
    // away from both plugs.
    const D3DXVECTOR3 middle = cable->m_Points.GetAt(cable->m_Points.GetCount() / 2);
    MO* scissors = Place("tmo_scissors", middle.x, middle.y);
    scissors->GOAL = 1;
    StartRun();
    // Counted after StartRun, so that the differences below come from the cut alone.
    const int connectors = connectorList.GetCount();
    const int elements = ElementCount();
    const int32_t ends = level.m_nConnectionEnds;
    CTag* a = Point(hookA, "PowerIn");
    CTag* b = Point(hookB, "PowerIn");
    // Both ends are given power by hand; otherwise the zeros expected after the cut would prove
    // nothing.
    a->connectorValue = b->connectorValue = 10.0f;
    MO* blades[2] = {scissors->GetChild(0), scissors->GetChild(1)};
    // Only one blade is turned and the other stays at 0, so this is also the angle between them.
    // The limit pi/6 = 0.5236 lies between 0.52 and 0.53.
    TurnBody(blades[0]->m_pPhysicsBody, 0.52f);
    level.UpdateElementsAfterPhysics();
    EXPECT_EQ(scissors->VALN, 0);
    TurnBody(blades[0]->m_pPhysicsBody, 0.53f);
    level.UpdateElementsAfterPhysics();
    EXPECT_EQ(scissors->VALN, 2);
    EXPECT_EQ(scissors->m_bEventGoalReached, 1);
    EXPECT_EQ(connectorList.GetCount(), connectors - 1);
    for (CTag* end : {a, b}) {
        EXPECT_EQ(end->flag, 1u);
        EXPECT_EQ(end->connectorValue, 0.0f);
        EXPECT_EQ(end->connected, nullptr);
        EXPECT_EQ(end->firstSlot, nullptr);
        EXPECT_EQ(end->secondSlot, nullptr);
    }
    EXPECT_EQ(ElementCount(), elements - 2) << "both plugs";
    EXPECT_EQ(level.m_nConnectionEnds, ends - 2);
    EXPECT_EQ(DeadOwners(), 0);
    // Full steps run on after the cut, so that rules and physics visit whatever it left behind.
    Steps(3);
}

// A battery feeds a lamp by a cable, and that lamp feeds a second one: cutting the first cable takes the
// power off everything on both sides of the cut in the step of the cut, and the battery reaches nothing
// afterwards.
TEST_F(AfterPhysicsTest, CuttingACableTakesThePowerOffBothSidesInTheStepOfTheCut)
{
    MO* battery = Place("tmo_power_battery", -2, 0);
    MO* lamp = Place("tmo_power_lamp", 0, 0);
    MO* last = Place("tmo_power_lamp_last", 2, 0);
    // The first lamp has two points, so power must pass from PowerA to PowerB to reach the last
    // lamp. Both links are made before the connectors are rebuilt from them.
    Link(Point(battery, "Power"), Point(lamp, "PowerA"));
    Link(Point(lamp, "PowerB"), Point(last, "Power"));
    level.RebuildConnectors();
    CConnector* cable = ConnectorAt(battery, "Power");
    ASSERT_NE(cable, nullptr);
    ASSERT_NE(ConnectorAt(last, "Power"), nullptr);
    const D3DXVECTOR3 middle = cable->m_Points.GetAt(cable->m_Points.GetCount() / 2);
    MO* scissors = Place("tmo_scissors", middle.x, middle.y);
    StartRun();
    // Lets the power travel down the chain; all four points must read 10 before the cut, or their
    // zeros afterwards would mean nothing.
    Steps(2);
    CTag* points[] = {Point(battery, "Power"), Point(lamp, "PowerA"), Point(lamp, "PowerB"), Point(last, "Power")};
    for (CTag* t : points)
        ASSERT_EQ(t->connectorValue, 10.0f) << t->name;

    // The step of the cut: the rules and the physics, then the blades closed before the after-physics rules.
    level.UpdateElements();
    // The step is written out instead of calling Step, because the blade must be turned between
    // physics and the after-physics rules. Turned earlier, it could be moved again by the physics.
    physicsWorld.Step(kStep);
    TurnBody(scissors->GetChild(0)->m_pPhysicsBody, 0.6f);
    level.UpdateElementsAfterPhysics();
    ASSERT_EQ(scissors->VALN, 2);
    for (CTag* t : points)
        EXPECT_EQ(t->connectorValue, 0.0f) << t->name;
    EXPECT_EQ(Point(battery, "Power")->connected, nullptr);
    EXPECT_EQ(Point(lamp, "PowerA")->connected, nullptr);
    EXPECT_EQ(Point(lamp, "PowerB")->connected, Point(last, "Power")) << "the second cable is whole";

    Steps(3);
    EXPECT_EQ(Point(battery, "Power")->connectorValue, 10.0f) << "the battery itself stays full";
    for (CTag* t : {points[1], points[2], points[3]})
        EXPECT_EQ(t->connectorValue, 0.0f) << t->name;
    EXPECT_EQ(DeadOwners(), 0);
}

TEST_F(AfterPhysicsTest, RopesAreCutWithTheirEndsStillLinkedAndBeltsAreNeverCut)
{
    BuildExperiment();
    CConnector* rope = ConnectorAt(hookA, "RopeEnd");
    CConnector* belt = ConnectorAt(hookA->GetChild(0), "WheelHub");
    ASSERT_NE(rope, nullptr);
    ASSERT_NE(belt, nullptr);
    // Looks for the topmost point of the belt, where it runs level, so that the short upright line
    // below really crosses it. A false result then comes from the belt being spared and not from a
    // miss.
    D3DXVECTOR3 onBelt = belt->m_Points.GetAt(0);
    for (int i = 1; i < belt->m_Points.GetCount(); ++i)
        if (belt->m_Points.GetAt(i).y > onBelt.y)
            onBelt = belt->m_Points.GetAt(i);
    const D3DXVECTOR3 across(0, 0.02f, 0);
    EXPECT_FALSE(level.CutConnectors(onBelt - across, onBelt + across));
    EXPECT_EQ(ConnectorAt(hookA->GetChild(0), "WheelHub"), belt);
    const D3DXVECTOR3 onRope = rope->m_Points.GetAt(rope->m_Points.GetCount() / 2);
    const int connectors = connectorList.GetCount();
    EXPECT_TRUE(level.CutConnectors(onRope - across, onRope + across));
    EXPECT_EQ(connectorList.GetCount(), connectors - 1);
    // Unlike a cable, a cut rope leaves its two ends linked; only the slots are emptied.
    EXPECT_EQ(Point(hookA, "RopeEnd")->connected, Point(hookB, "RopeEnd"));
    EXPECT_EQ(Point(hookA, "RopeEnd")->firstSlot, nullptr);
    EXPECT_EQ(Point(hookB, "RopeEnd")->firstSlot, nullptr);
}

TEST_F(AfterPhysicsTest, AFuzeIsCutOnceAndNeverAcrossABurntPartOrWithoutAFreeSegment)
{
    BuildExperiment();
    // Saving and loading again gives the fuzes their curves, so the fuze is looked up afterwards
    // by its curve.
    ASSERT_GT(Restore(Save()), 0);
    MO* fuze = nullptr;
    for (int i = 0; i < ElementCount(); ++i)
        if (Element(i)->m_pFuzeCurve)
            fuze = Element(i);
    ASSERT_NE(fuze, nullptr);
    fuze->GOAL = 1;
    CFuzeCurve* curve = fuze->m_pFuzeCurve;
    const D3DXVECTOR3 a(0.0f, -1.3f, 0.0f), b(0.0f, -0.7f, 0.0f);
    EXPECT_TRUE(level.CutFuzes(a, b));
    EXPECT_EQ(ActiveSegments(curve), 1);
    EXPECT_EQ(fuze->m_bEventGoalReached, 1);
    EXPECT_FALSE(level.CutFuzes(a, b));
    EXPECT_EQ(ActiveSegments(curve), 1);
    // With every segment in use there is nothing to cut with, and no goal.
    fuze->m_bEventGoalReached = 0;
    // Starts at 1 because the cut above already holds one segment; the loop takes all the others.
    for (int i = 1; i < CFuzeCurve::kMaxSegments; ++i)
        curve->AllocSegment(0.98f, 0.99f, nullptr);
    // Moved 0.3 to the side, away from the first cut, so that the lack of a free segment is what
    // stops this one.
    EXPECT_FALSE(level.CutFuzes(a - D3DXVECTOR3(0.3f, 0, 0), b - D3DXVECTOR3(0.3f, 0, 0)));
    EXPECT_EQ(fuze->m_bEventGoalReached, 0);
}

TEST_F(AfterPhysicsTest, TheCrossbowTriggerFiresPastPointThreeTheWayItIsMirrored)
{
    for (bool mirrored : {false, true}) {
        MO* crossbow = Place("tmo_crossbow", 0, 0);
        // A scale of -1 in x mirrors the crossbow, and the trigger must then turn the other way:
        // past -0.3 when plain, past +0.3 when mirrored.
        crossbow->SetScale(mirrored ? -1.0f : 1.0f, 1.0f, 1.0f, 1);
        world->Refresh(nullptr);
        StartRun();
        CPhysicsBody* trigger = crossbow->GetChild(1)->m_pPhysicsBody;
        const float sign = mirrored ? -1.0f : 1.0f;
        TurnBody(trigger, -0.29f * sign);
        level.UpdateElementsAfterPhysics();
        EXPECT_EQ(crossbow->VALN, 0) << mirrored;
        TurnBody(trigger, -0.31f * sign);
        level.UpdateElementsAfterPhysics();
        EXPECT_EQ(crossbow->VALN, 1) << mirrored;
        // Clears the board so that the mirrored crossbow is not placed on top of the plain one.
        level.RemoveElements(level.m_pElementsRoot);
    }
}

}  // namespace
