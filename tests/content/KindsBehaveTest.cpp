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

}  // namespace
