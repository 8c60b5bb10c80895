// The mechanical kinds of the shipped game tree on a real board: each placed from its real template
// with what drives it, run by the game's own run start and step, does what its rule says.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>

#include "KindsBoard.h"

namespace {

class KindsBehaveTest : public kinds_board::KindsBoardTest {
protected:
    // A weight hanging at (x, -0.45) on a rope from the hook of a girder above it; whether both were placed.
    bool HangWeight(float x)
    {
        MO* girder = Place("tmo_girder", x, 0.75f);
        MO* hanging = Place("tmo_weight", x, -0.45f);
        if (!girder || !hanging)
            return false;
        Link(girder->FindTagByName("Rope"), hanging->FindTagByName("Rope"));
        return true;
    }
};

// A steel ball dropped onto the catapult's trigger plate fires it: the sling is freed and flings the
// tennis ball lying in its cup up into the air, in an arc that comes down again a little way off, on a
// board 10 wide and 7.5 high.
TEST_F(KindsBehaveTest, ABallOnTheTriggerFiresTheCatapult)
{
    ASSERT_NE(Place("tmo_catapult", 0.0f, 0.0f), nullptr);
    ASSERT_NE(Place("tmo_ball_steel", 0.27f, 0.15f), nullptr);
    ASSERT_NE(Place("tmo_ball_tennis", -0.31f, 0.22f), nullptr);
    Start();
    MO* catapult = Find("tmo_catapult");
    MO* ammo = Find("tmo_ball_tennis");
    ASSERT_TRUE(catapult && ammo);
    EXPECT_EQ(catapult->VALF, 0.0f);
    const float rest = ammo->POS.y;
    const float from = ammo->POS.x;
    float highest = rest;
    float landed = from;
    for (int i = 0; i < 300 && landed == from; ++i) {
        Run(1);
        highest = std::max(highest, ammo->POS.y);
        if (highest > rest + 1.0f && ammo->POS.y < rest)
            landed = ammo->POS.x;
    }
    EXPECT_EQ(catapult->VALF, 2.0f) << "the trigger was hit and the catapult fired";
    EXPECT_GT(highest, rest + 1.0f) << "the ammo was thrown high";
    EXPECT_LT(highest, rest + 4.0f) << "within the board's height";
    EXPECT_NE(landed, from) << "and came down again";
    EXPECT_GT(landed - from, 0.5f) << "ahead of the catapult";
    EXPECT_LT(landed - from, 5.0f) << "on the board";
}

// A ball dropped into a cage or a bucket standing on the floor comes to rest inside and reports the
// goal of its catcher.
TEST_F(KindsBehaveTest, ABallDroppedIntoACatcherReportsItsGoal)
{
    for (const char* catcher : {"tmo_cage", "tmo_bucket"}) {
        SCOPED_TRACE(catcher);
        level->Clear();
        level->m_bSolved = 0;
        MO* placed = Place(catcher, 0.0f, 0.0f);
        ASSERT_NE(placed, nullptr);
        placed->GOAL = 1;
        ASSERT_NE(Place("tmo_ball_tennis", 0.0f, 0.5f), nullptr);
        Start();
        Floor(-0.2f);
        MO* e = Find(catcher);
        ASSERT_NE(e, nullptr);
        Run(200);
        MO* ball = Find("tmo_ball_tennis");
        const D3DXVECTOR3 inside = ball->POS - e->POS;
        EXPECT_LT(D3DXVec3Length(&inside), 0.12f) << "the ball lies in the catcher";
        EXPECT_EQ(e->m_bEventGoalReached, 1) << "the catcher reported its goal";
        EXPECT_EQ(level->m_nGoalsReached, 1);
        level->StartStop();
    }
}

// A robot switched on drives along the floor.
TEST_F(KindsBehaveTest, ASwitchedOnRobotDrives)
{
    MO* placed = Place("tmo_robot", 0.0f, 0.0f);
    ASSERT_NE(placed, nullptr);
    game->SwitchElementOnOff(placed);
    Start();
    Floor(-0.2f);
    MO* robot = Find("tmo_robot");
    ASSERT_NE(robot, nullptr);
    Run(50);
    const float x = robot->POS.x;
    Run(150);
    EXPECT_GT(std::fabs(robot->POS.x - x), 0.1f) << "the robot drove";
    EXPECT_LT(std::fabs(robot->ROT.z), 0.3f) << "upright";
}

// A crate stands on the shut trap door. Left alone the door holds it; a basketball dropped onto the lever's
// pedal turns the lever past its release, the door swings down about its hinge and the crate falls through.
TEST_F(KindsBehaveTest, ABallDroppedOnTheLeverOpensTheTrapDoor)
{
    for (const bool dropped : {false, true}) {
        SCOPED_TRACE(dropped ? "ball dropped on the pedal" : "left alone");
        level->Clear();
        MO* placed = Place("tmo_trap_door", 0.0f, 0.0f);
        ASSERT_NE(placed, nullptr);
        placed->GOAL = 1;
        ASSERT_NE(Place("tmo_crate", -0.15f, 0.17f), nullptr);
        if (dropped) {
            ASSERT_NE(Place("tmo_ball_basket", 0.51f, 0.8f), nullptr);
        }
        Start();
        MO* door = Find("tmo_trap_door");
        MO* crate = Find("tmo_crate");
        ASSERT_TRUE(door && crate);
        Run(150);
        MO* lever = door->GetChild(0);
        MO* board = door->GetChild(1);
        if (!dropped) {
            EXPECT_EQ(door->VALN, 0) << "the door stays shut";
            EXPECT_LT(std::fabs(lever->ROT.z), 0.05f);
            EXPECT_GT(crate->POS.y, 0.15f) << "the crate still stands on the door";
        } else {
            EXPECT_EQ(door->VALN, 1) << "the door was released";
            EXPECT_LT(lever->ROT.z, -0.3926991f) << "the lever turned past its release";
            EXPECT_GT(board->ROT.z, 1.0f) << "the door swung down";
            EXPECT_EQ(door->m_bEventGoalReached, 1) << "the trap door reported its goal";
            EXPECT_LT(crate->POS.y, -0.5f) << "the crate fell through";
        }
        level->StartStop();
    }
}

// A weight dropped onto the crossbow's trigger tips it: the crossbow shoots its bolt, which flies straight out
// along the aim, cuts the rope a weight hangs on half a metre ahead (the weight falls) and crosses a goal zone
// beyond, which reports its goal. Without the weight nothing moves.
TEST_F(KindsBehaveTest, AWeightOnTheTriggerShootsTheCrossbowBolt)
{
    for (const bool dropped : {false, true}) {
        SCOPED_TRACE(dropped ? "weight dropped on the trigger" : "left alone");
        level->Clear();
        MO* placed = Place("tmo_rope_crossbow", 0.0f, 0.0f);
        MO* zone = Place("tmo_zone", 1.2f, 0.035f);
        ASSERT_TRUE(placed && zone && HangWeight(0.7f));
        placed->GOAL = 1;
        zone->GOAL = 1;
        if (dropped) {
            ASSERT_NE(Place("tmo_weight", -0.165f, 0.45f), nullptr);
        }
        Start();
        Floor(-0.8f);
        MO* crossbow = Find("tmo_rope_crossbow");
        MO* weight = Find("tmo_weight", 0);
        ASSERT_TRUE(crossbow && weight);
        ASSERT_EQ(game->m_pConnectorList->GetCount(), 1) << "the rope";
        MO* bolt = crossbow->GetChild(0);
        MO* trigger = crossbow->GetChild(1);
        const float rest = bolt->POS.x;
        Run(80);
        if (!dropped) {
            EXPECT_EQ(crossbow->VALN, 0) << "the crossbow stays loaded";
            EXPECT_NEAR(bolt->POS.x, rest, 0.001f);
            EXPECT_EQ(game->m_pConnectorList->GetCount(), 1) << "the rope holds";
            EXPECT_GT(weight->POS.y, -0.5f);
            EXPECT_EQ(Find("tmo_zone")->m_bEventGoalReached, 0);
        } else {
            EXPECT_LT(trigger->ROT.z, -0.3f) << "the trigger was tipped";
            EXPECT_EQ(crossbow->VALN, 2) << "the bolt was shot";
            EXPECT_EQ(crossbow->m_bEventGoalReached, 1);
            EXPECT_GT(bolt->POS.x, rest + 1.5f) << "the bolt flew out along the aim";
            EXPECT_EQ(game->m_pConnectorList->GetCount(), 0) << "the bolt cut the rope";
            EXPECT_LT(weight->POS.y, -0.65f) << "the weight fell to the floor";
            EXPECT_EQ(Find("tmo_zone")->m_bEventGoalReached, 1) << "the bolt crossed the zone";
        }
        level->StartStop();
    }
}

// A battery runs a motor whose pulley drives the belt hammer: the hammer lifts its arm up, strikes, and
// drives its nail a stroke at a time until the nail is in, and reports its goal. Without the belt it rests.
TEST_F(KindsBehaveTest, AMotorOnABeltMakesTheHammerDriveItsNail)
{
    for (const bool belted : {false, true}) {
        SCOPED_TRACE(belted ? "belt laid" : "no belt");
        level->Clear();
        MO* battery = Place("tmo_power_battery", -1.0f, 0.0f);
        MO* motor = Place("tmo_power_motor", -0.5f, 0.0f);
        MO* placed = Place("tmo_hammer", 0.3f, 0.0f);
        ASSERT_TRUE(battery && motor && placed);
        placed->GOAL = 1;
        Link(battery->FindTagByName("Power"), motor->FindTagByName("Power"));
        if (belted) {
            Link(motor->FindTagByName("Wheel"), placed->FindTagByName("Wheel"));
        }
        Start();
        Floor(-0.3f);
        ASSERT_EQ(game->m_pConnectorList->GetCount(), belted ? 2 : 1) << "the cable and the belt";
        MO* hammer = Find("tmo_hammer");
        ASSERT_NE(hammer, nullptr);
        MO* arm = hammer->GetChild(0);
        MO* nail = hammer->GetChild(1);
        const float start = nail->POSREL.y;
        float highest = arm->ROT.z;
        int strokes = 0;
        for (int i = 0; i < 600; ++i) {
            const float before = nail->POSREL.y;
            Run(1);
            highest = std::max(highest, arm->ROT.z);
            strokes += nail->POSREL.y < before;
        }
        if (!belted) {
            EXPECT_EQ(arm->ROT.z, 0.0f) << "the arm rests";
            EXPECT_EQ(nail->POSREL.y, start);
            EXPECT_EQ(hammer->m_bEventGoalReached, 0);
        } else {
            EXPECT_GT(highest, 1.5f) << "the arm was lifted up";
            EXPECT_GE(strokes, 4) << "one stroke per blow";
            EXPECT_NEAR(nail->POSREL.y, -0.17f, 1e-4f) << "the nail is driven in";
            EXPECT_EQ(arm->VALF, 2.0f) << "the hammer stops";
            EXPECT_EQ(hammer->m_bEventGoalReached, 1);
            // The blows land on the nail's head.
            const D3DXVECTOR3 face = arm->FindTagByName("Nail")->position, head = nail->FindTagByName("Nail")->position;
            EXPECT_NEAR(face.x, head.x, 0.025f);
            EXPECT_NEAR(face.y, head.y, 0.03f);
        }
        level->StartStop();
    }
}

// A weight hangs on a rope from a girder's hook, the rope running between the open scissors' blades. A
// second weight dropped onto the scissors' upper finger ring closes them: they cut the rope and the hanging
// weight falls to the floor. Without the push the scissors stay open and the weight keeps hanging.
TEST_F(KindsBehaveTest, ScissorsClosedByAFallingWeightCutTheRope)
{
    for (const bool pressed : {false, true}) {
        SCOPED_TRACE(pressed ? "weight dropped on the ring" : "left alone");
        level->Clear();
        MO* placed = Place("tmo_rope_scissors", 0.0f, 0.0f);
        ASSERT_TRUE(placed && HangWeight(0.2f));
        placed->GOAL = 1;
        if (pressed) {
            ASSERT_NE(Place("tmo_weight", -0.11f, 0.3f), nullptr);
        }
        Start();
        Floor(-0.8f);
        ASSERT_EQ(game->m_pConnectorList->GetCount(), 1) << "the rope";
        MO* scissors = Find("tmo_rope_scissors");
        MO* weight = Find("tmo_weight", 0);
        ASSERT_TRUE(scissors && weight);
        Run(100);
        const float opening = std::fabs(scissors->GetChild(0)->ROT.z - scissors->GetChild(1)->ROT.z);
        if (!pressed) {
            EXPECT_EQ(scissors->VALN, 0) << "the scissors stay open";
            EXPECT_LT(opening, 0.05f);
            EXPECT_EQ(game->m_pConnectorList->GetCount(), 1) << "the rope holds";
            EXPECT_GT(weight->POS.y, -0.5f) << "the weight hangs on";
        } else {
            EXPECT_GT(opening, 0.5235988f) << "the blades closed";
            EXPECT_EQ(scissors->VALN, 2) << "the scissors cut";
            EXPECT_EQ(scissors->m_bEventGoalReached, 1);
            EXPECT_EQ(game->m_pConnectorList->GetCount(), 0) << "the rope is cut";
            EXPECT_LT(weight->POS.y, -0.65f) << "the weight fell to the floor";
        }
        level->StartStop();
    }
}

// The jointed elements started above a floor stand upright after two seconds: the robot comes down
// on its wheels, the others hold on their static bases with their parts jointed to them.
TEST_F(KindsBehaveTest, JointedElementsComeToRestUpright)
{
    for (const char* name : {"tmo_catapult", "tmo_trap_door", "tmo_robot", "tmo_hammer", "tmo_rope_scissors",
                             "tmo_rope_crossbow", "tmo_hinged_arm", "tmo_belt_axle_pair"}) {
        SCOPED_TRACE(name);
        level->Clear();
        ASSERT_NE(Place(name, 0.0f, 0.0f), nullptr);
        Start();
        Floor(-0.4f);
        MO* e = Find(name);
        ASSERT_NE(e, nullptr);
        Run(200);
        EXPECT_LT(std::fabs(e->ROT.z), 0.2f) << name << " stands upright";
        level->StartStop();
    }
}

}  // namespace
