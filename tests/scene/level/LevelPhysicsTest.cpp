// The physics set-up of a run: which parts get bodies, the coefficients of each kind's row, the hinges
// with their stops (mirrored with their part) and the candles' bodies.
#include <gtest/gtest.h>

#include "scene/level/rules/ElementFixture.h"

namespace {

using LevelPhysicsTest = elementtest::ElementTest;

constexpr float kPi = 3.14159265f;
// Positions and hinge angles come out of float transforms, so they are compared within this
// margin. Plain coefficients use EXPECT_FLOAT_EQ instead.
constexpr float kTolerance = 1e-5f;

// One element with six parts covers every row. Each part is looked up by name after the start,
// because the bodies under test are those the run start builds.
TEST_F(LevelPhysicsTest, TheValueOfAPartDecidesItsBody)
{
    MO* values = Place("tmo_values", 0, 0);
    StartRun();
    struct Case {
        const char* part;
        bool body;
        bool isStatic;
        bool mask1;
        int32_t category;
    };
    const Case cases[] = {{"v05", true, true, false, -1},  {"v10", true, false, true, -1},
                          {"v15", true, false, false, -1}, {"v20", false, false, false, 0},
                          {"v30", false, false, false, 0}, {"v40", true, false, true, 2}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.part);
        CPhysicsBody* body = values->FindByName(c.part, 0)->m_pPhysicsBody;
        // Stops the test when a body is there or absent against the table. Rows without a body
        // then skip the rest, so the static, mask and category columns of v20 and v30 are never
        // compared.
        ASSERT_EQ(body != nullptr, c.body);
        if (!body)
            continue;
        EXPECT_EQ(body->IsStatic() != 0, c.isStatic);
        EXPECT_EQ(body->TestForceFieldMask(1) != 0, c.mask1);
        EXPECT_EQ(body->GetCategory(), c.category);
    }
}

// Both parts of the element get a body, but the element's own m_pPhysicsBody ends up as the later
// one, and the row's coefficients go only to that one.
TEST_F(LevelPhysicsTest, TheLaterOfTwoBodiedPartsIsTheElementsBodyAndTakesTheCoefficients)
{
    MO* crate = Place("tmo_twice", 1, 2);
    StartRun();
    ASSERT_EQ(BodyCount(), 2);
    CPhysicsBody* first = BodyAt(0);
    CPhysicsBody* last = crate->m_pPhysicsBody;
    ASSERT_NE(last, first);
    D3DXVECTOR3 at;
    last->GetPosition(&at);
    // The element stands at x = 1, so 1.3 shows that the body belongs to a part 0.3 to the right
    // of the element's origin.
    EXPECT_NEAR(at.x, 1.3f, kTolerance);
    EXPECT_FLOAT_EQ(last->GetBounce(), 0.2f);
    EXPECT_FLOAT_EQ(last->GetDensity(), 0.2f);
    // The first body must not carry the row's bounce, which would mean the coefficients were
    // spread over both bodies.
    EXPECT_NE(first->GetBounce(), 0.2f);
}

// One element of each kind is placed before a single start. Afterwards placed[i] belongs to
// cases[i], so both lists must keep the same order.
TEST_F(LevelPhysicsTest, EachKindTakesTheCoefficientsOfItsRow)
{
    struct Case {
        const char* name;
        float bounce, friction, density;
        bool mask2;
    };
    const Case cases[] = {{"tmo_crate", 0.2f, 0.3f, 0.2f, false},    {"tmo_domino", 0.1f, 0.3f, 0.3f, false},
                          {"tmo_weight", 0.1f, 0.3f, 1.0f, true},    {"tmo_cage", 0.1f, 0.2f, 0.4f, true},
                          {"tmo_balloon", 0.2f, 0.5f, 0.5f, false},  {"tmo_bomb", 0.2f, 0.2f, 0.7f, false},
                          {"tmo_ball_test", 0.7f, 0.3f, 0.3f, false}};
    std::vector<MO*> placed;
    // The step is added before placing, so the first element lands at -2.2 and the seventh at 2.6,
    // all 0.8 apart.
    float x = -3.0f;
    for (const Case& c : cases)
        placed.push_back(Place(c.name, x += 0.8f, 0));
    StartRun();
    for (size_t i = 0; i < placed.size(); ++i) {
        SCOPED_TRACE(cases[i].name);
        CPhysicsBody* body = placed[i]->m_pPhysicsBody;
        ASSERT_NE(body, nullptr);
        EXPECT_FLOAT_EQ(body->GetBounce(), cases[i].bounce);
        EXPECT_FLOAT_EQ(body->GetFriction(), cases[i].friction);
        EXPECT_FLOAT_EQ(body->GetDensity(), cases[i].density);
        EXPECT_EQ(body->TestForceFieldMask(2) != 0, cases[i].mask2);
    }
}

// Mirroring reverses the sense of rotation, so a range [low, high] becomes [-high, -low]: the ends
// change sign and also swap places. For the scissors, [-0.8, 0.01] turns into [-0.01, 0.8].
TEST_F(LevelPhysicsTest, HingeStopsTurnWithAMirroredPart)
{
    struct Case {
        const char* name;
        const char* part;
        float low, high;
    };
    // The push button's upper stop, 0.15707963, is pi / 20, or 9 degrees.
    const Case cases[] = {{"tmo_pushbutton", "tmo_power_pushbutton_lever", 0.0f, 0.15707963f},
                          {"tmo_trapdoor", "tmo_trap_door_lever", -kPi / 3, 0.0f},
                          {"tmo_crossbow", "trigger", -kPi / 4, 0.0f},
                          {"tmo_pipe_whistle", "lever", -kPi / 4, 0.0f},
                          {"tmo_scissors", "blade_a", -0.8f, 0.01f}};
    for (bool mirrored : {false, true}) {
        std::vector<MO*> placed;
        float x = -4.0f;
        for (const Case& c : cases) {
            MO* e = Place(c.name, x += 1.5f, 0);
            // The negative x scale is the mirroring. It is set, and the tree refreshed, before the
            // run starts, since the hinges take their stops at the start.
            e->SetScale(mirrored ? -1.0f : 1.0f, 1.0f, 1.0f, 1);
            placed.push_back(e);
        }
        world->Refresh(nullptr);
        StartRun();
        for (size_t i = 0; i < placed.size(); ++i) {
            SCOPED_TRACE(std::string(cases[i].name) + (mirrored ? " mirrored" : ""));
            const auto stops = HingeStops(placed[i]->FindByName(cases[i].part, 0)->m_pPhysicsBody);
            // An assertion rather than an expectation, as stops[0] is read right after it.
            ASSERT_EQ(stops.size(), 1u);
            EXPECT_NEAR(stops[0].first, mirrored ? -cases[i].high : cases[i].low, kTolerance);
            EXPECT_NEAR(stops[0].second, mirrored ? -cases[i].low : cases[i].high, kTolerance);
        }
        // Empties the element list so that the mirrored pass starts without the unmirrored
        // elements. The pointers in placed are not used after this.
        level.RemoveElements(level.m_pElementsRoot);
    }
}

// Two candles and two bodies in all mean that neither name yields an extra body. The taller one's
// body has the element itself as owner, not one of its parts.
TEST_F(LevelPhysicsTest, ACandleWithALongerNameHasOneBodyFromItsThirdObject)
{
    MO* plain = Place("tmo_candle", -1, 0);
    MO* tall = Place("tmo_candle_tall", 1, 0);
    StartRun();
    ASSERT_EQ(BodyCount(), 2);
    ASSERT_NE(plain->m_pPhysicsBody, nullptr);
    ASSERT_NE(tall->m_pPhysicsBody, nullptr);
    EXPECT_EQ(tall->m_pPhysicsBody->GetOwner(), tall);
    EXPECT_FLOAT_EQ(tall->m_pPhysicsBody->GetDensity(), 0.6f);
    EXPECT_NE(tall->m_pPhysicsBody->TestForceFieldMask(1), 0u);
    EXPECT_FALSE(tall->m_pPhysicsBody->IsStatic());
}

// The arm brings two bodies and the crate one, so the count falls from 3 to 1 when the arm's
// subtree is cleared. The body pointers of the arm and its child must be null afterwards, or later
// code would use bodies that have left the world.
TEST_F(LevelPhysicsTest, ElementsLeavingTheRunTakeEveryBodyOfTheirSubtree)
{
    MO* arm = Place("tmo_arm", 0, 0);
    Place("tmo_crate", 2, 0);
    StartRun();
    ASSERT_EQ(BodyCount(), 3);
    level.RemoveSubtreeBodies(arm);
    EXPECT_EQ(BodyCount(), 1);
    EXPECT_EQ(arm->m_pPhysicsBody, nullptr);
    EXPECT_EQ(arm->GetChild(0)->m_pPhysicsBody, nullptr);
    // No expectation follows: the steps only have to run through with the arm still on the board
    // but without its bodies.
    Steps(3);
}

}  // namespace
