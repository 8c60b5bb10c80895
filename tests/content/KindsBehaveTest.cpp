// The mechanical kinds of the shipped game tree on a real board: each placed from its real template
// with what drives it, run by the game's own run start and step, does what its rule says.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>

#include "KindsBoard.h"

namespace {

using KindsBehaveTest = kinds_board::KindsBoardTest;

// A steel ball dropped onto the catapult's trigger plate fires it: the sling is freed and flings the
// tennis ball lying in its cup up into the air.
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
    float highest = rest;
    for (int i = 0; i < 100; ++i) {
        Run(1);
        highest = std::max(highest, ammo->POS.y);
    }
    EXPECT_EQ(catapult->VALF, 2.0f) << "the trigger was hit and the catapult fired";
    EXPECT_GT(highest, rest + 0.3f) << "the ammo was thrown";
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
