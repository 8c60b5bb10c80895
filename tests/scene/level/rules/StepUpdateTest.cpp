// The per-step update: the countdown and the bar flames that run whether or not a run is on, elements
// falling out of the level, the mechanical rules, lift by gravity type, and a long run of every kind.
#include <gtest/gtest.h>

#include <cmath>

#include "engine/render/ParticleEmitter.h"
#include "scene/level/rules/ElementFixture.h"

namespace {

using StepUpdateTest = elementtest::ElementTest;

// Runs whole elements through the level's step update and checks what each step changes. Elements
// are placed from templates, StartRun gives them bodies, and then either Step or UpdateElements
// alone moves the level on. Tests set a trigger by hand in VALF, VALN or a turn, then read the
// state, body or goal flag that the rule leaves behind. The last test puts one element of each
// kind on the same board for this many steps, which at 0.01 s each is 200 seconds of play.
constexpr int kSoakSteps = 20000;
constexpr float kTolerance = 1e-4f;

// The flame hangs on the first Heat point of the subtree, in its first slot. Null comes back when
// the point, the entry or its box system is absent. The casts are unchecked, so this may be used
// only where that slot holds a particle entry.
CParticleSystem* FlameOf(MO* e)
{
    CTag* heat = e->FindTagInSubtree(3, 0);
    auto* entry = heat ? static_cast<M3DOMParticleEntry*>(heat->firstSlot) : nullptr;
    return entry && entry->box ? static_cast<CParticleSystem*>(entry->box) : nullptr;
}

// ODE adds up the forces on a body until the world is stepped. To see what one update adds, read
// this before and after it with no physics step between.
D3DXVECTOR3 Force(CPhysicsBody* body)
{
    const dReal* f = dBodyGetForce(body->GetBody());
    return D3DXVECTOR3(static_cast<float>(f[0]), static_cast<float>(f[1]), static_cast<float>(f[2]));
}

TEST_F(StepUpdateTest, TimeLeftRunsDownOnlyInGameModeUntilSolved)
{
    // Ten updates of 0.01 s take off 0.1, so 5.0 becomes 4.9. The running flag makes no
    // difference. In the last case only 0.05 is left, and the time stops at 0 and does not go
    // negative.
    const struct {
        BYTE gameMode, running, solved;
        double start, expected;
    } cases[] = {{1, 0, 0, 5.0, 4.9}, {1, 1, 0, 5.0, 4.9}, {0, 0, 0, 5.0, 5.0},
                 {0, 1, 0, 5.0, 5.0}, {1, 0, 1, 5.0, 5.0}, {1, 0, 0, 0.05, 0.0}};
    for (const auto& c : cases) {
        host.gameMode = c.gameMode;
        level.m_bRunning = c.running;
        level.m_bSolved = c.solved;
        level.m_dTimeLeft = c.start;
        for (int i = 0; i < 10; ++i)
            level.UpdateElements();
        EXPECT_NEAR(level.m_dTimeLeft, c.expected, 1e-9)
            << int(c.gameMode) << int(c.running) << int(c.solved) << " " << c.start;
    }
}

TEST_F(StepUpdateTest, BarFlamesFollowTheirPointsWithoutARun)
{
    MO* entry = BarEntry("tmo_candle", 1, 1.0f);
    // The flames exist only after this call, so it has to come before FlameOf.
    level.CreateElementEffects(level.m_pBarRoot);
    ASSERT_NE(FlameOf(entry), nullptr);
    // The target is set along with the position, so the entry has no way left to go and rests at
    // its new place.
    entry->POS = entry->m_vPosTarget = D3DXVECTOR3(2, 3, 0);
    world->Refresh(nullptr);
    level.UpdateElements();
    const D3DXVECTOR3 at = Point(entry, "HeatTop")->position;
    EXPECT_NEAR(FlameOf(entry)->GetPosition().x, at.x, kTolerance);
    EXPECT_NEAR(FlameOf(entry)->GetPosition().y, at.y, kTolerance);
    // The flame sits 0.05 in front of the point along z.
    EXPECT_NEAR(FlameOf(entry)->GetPosition().z, at.z - 0.05f, kTolerance);
}

TEST_F(StepUpdateTest, AnElementFallingOutTakesItsBodiesHingesPlugsAndLinks)
{
    BuildExperiment();
    MO* arm = Place("tmo_arm", 3, 0);
    MO* crate = Place("tmo_crate", 4, 0);
    // The crate survives the fall of the arm and holds a plain pointer to it, which must be
    // cleared when the arm goes.
    crate->m_pLinkedMO = arm;
    StartRun();
    // The counts are taken after the start of the run, because the bodies are created there.
    const int elements = ElementCount();
    const int bodies = BodyCount();
    ASSERT_NE(arm->GetChild(0)->m_pPhysicsBody, nullptr);
    // This point belongs to the hook that stays. It is fetched now so that its links can be
    // checked once the other hook and the cable are gone.
    CTag* partner = Point(hookB, "PowerIn");
    // Position and target both go far below the level, so the hook does not travel back towards
    // its old place.
    hookA->POS.y = hookA->m_vPosTarget.y = -150.0f;
    arm->POS.y = arm->m_vPosTarget.y = -150.0f;
    Step();
    EXPECT_EQ(ElementCount(), elements - 4) << "the hook, its cable's two plugs and the arm";
    EXPECT_LT(BodyCount(), bodies);
    EXPECT_EQ(DeadOwners(), 0);
    EXPECT_EQ(partner->connected, nullptr);
    EXPECT_EQ(partner->secondSlot, nullptr);
    EXPECT_EQ(crate->m_pLinkedMO, nullptr);
    EXPECT_EQ(crate->CONNECTED_TO, -1);
    // Further steps would come across any body or link that still points at a deleted element.
    Steps(20);
    EXPECT_EQ(DeadOwners(), 0);
}

TEST_F(StepUpdateTest, ACatapultThrowsOnce)
{
    MO* catapult = Place("tmo_catapult", 0, 0);
    catapult->GOAL = 1;
    StartRun();
    MO* sling = catapult->GetChild(0);
    ASSERT_NE(sling->m_pPhysicsBody, nullptr);
    EXPECT_TRUE(sling->m_pPhysicsBody->IsStatic());
    // A VALF of 1 is the trigger. The step turns it into 2, and that state keeps the catapult from
    // throwing again.
    catapult->VALF = 1.0f;
    Step();
    EXPECT_EQ(catapult->VALF, 2.0f);
    EXPECT_FALSE(sling->m_pPhysicsBody->IsStatic());
    EXPECT_EQ(catapult->m_bEventGoalReached, 1);
    // Letting go gives the sling one hinge with stops. The same count ten steps later shows that
    // no second hinge is added.
    EXPECT_EQ(HingeStops(sling->m_pPhysicsBody).size(), 1u);
    Steps(10);
    EXPECT_EQ(HingeStops(sling->m_pPhysicsBody).size(), 1u);
}

TEST_F(StepUpdateTest, APushButtonClicksOncePerPress)
{
    MO* button = Place("tmo_pushbutton", 0, 0);
    button->GOAL = 1;
    StartRun();
    MO* lever = button->GetChild(0);
    // A turn of 0 is the plate resting on its stop, and 0.05 is the plate let up.
    lever->ROT.z = 0.0f;
    level.UpdateElements();
    EXPECT_EQ(button->m_bEventGoalReached, 0) << "the plate built down on its stop is no press";
    // The plate must be seen up once before coming down counts as a press.
    lever->ROT.z = 0.05f;
    level.UpdateElements();
    lever->ROT.z = 0.0f;
    level.UpdateElements();
    EXPECT_EQ(lever->VALN, 1);
    EXPECT_EQ(button->m_bEventGoalReached, 1);
    // Holding the plate down changes nothing; VALN falls back to 0 only when the plate is let up
    // again.
    level.UpdateElements();
    EXPECT_EQ(lever->VALN, 1);
    lever->ROT.z = 0.05f;
    level.UpdateElements();
    EXPECT_EQ(lever->VALN, 0);
}

TEST_F(StepUpdateTest, ACageWithAGoalCatchesABallAtItsPoint)
{
    // Without a goal the cage ignores the same ball in the same place, so the expected flag equals
    // the goal.
    for (int goal : {0, 1}) {
        MO* cage = Place("tmo_cage", 0, 0);
        cage->GOAL = goal;
        Place("tmo_ball_test", 0, 0.2f);
        StartRun();
        level.UpdateElements();
        EXPECT_EQ(cage->m_bEventGoalReached, goal);
        level.RemoveElements(level.m_pElementsRoot);
    }
}

TEST_F(StepUpdateTest, TheCrossbowBoltFliesTwentyTimesFasterAcrossThanUp)
{
    MO* crossbow = Place("tmo_crossbow", 0, 0);
    StartRun();
    MO* bolt = crossbow->GetChild(0);
    ASSERT_TRUE(bolt->m_pPhysicsBody->IsStatic());
    // A VALN of 1 asks for the shot and 2 says that it has been fired. The bolt is static until
    // then.
    crossbow->VALN = 1;
    level.UpdateElements();
    EXPECT_EQ(crossbow->VALN, 2);
    EXPECT_FALSE(bolt->m_pPhysicsBody->IsStatic());
    const D3DXVECTOR3 aim = Point(crossbow, "Direction")->direction;
    D3DXVECTOR3 v;
    bolt->m_pPhysicsBody->GetLinearVel(&v);
    // Only the x part of the aim is multiplied by 20, so the bolt flies much flatter than the
    // Direction point shows.
    EXPECT_NEAR(v.x, 20.0f * aim.x, kTolerance);
    EXPECT_NEAR(v.y, aim.y, kTolerance);
}

TEST_F(StepUpdateTest, BalloonsAndZeppelinsLiftByGravityTypeAndAZeppelinStillPushes)
{
    const struct {
        int32_t gravity;
        // The lift depends on the gravity type alone. Type 2 gives none, and neither does 7, which
        // is no known type.
        float balloon, zeppelin;
    } cases[] = {{0, 1.6f, 50.6f}, {1, 0.5f, 10.0f}, {2, 0.0f, 0.0f}, {7, 0.0f, 0.0f}};
    for (const auto& c : cases) {
        MO* balloon = Place("tmo_balloon", -1, 0);
        MO* zeppelin = Place("tmo_zeppelin", 1, 0);
        StartRun();
        zeppelin->VALF = 1.0f;
        // The push is minus twice this vector, (-2, -1), whatever the gravity.
        zeppelin->GetChild(0)->m_vGameB = D3DXVECTOR3(1.0f, 0.5f, 0.0f);
        level.m_nRunGravityType = c.gravity;
        // Earlier forces may still be on the bodies, so only the difference over the update is
        // compared.
        const D3DXVECTOR3 b0 = Force(balloon->m_pPhysicsBody), z0 = Force(zeppelin->m_pPhysicsBody);
        level.UpdateElements();
        const D3DXVECTOR3 b = Force(balloon->m_pPhysicsBody) - b0, z = Force(zeppelin->m_pPhysicsBody) - z0;
        EXPECT_NEAR(b.y, c.balloon, kTolerance) << c.gravity;
        EXPECT_NEAR(z.x, -2.0f, kTolerance) << c.gravity;
        // Lift and push add up: for type 0 this is 50.6 - 1 = 49.6.
        EXPECT_NEAR(z.y, c.zeppelin - 1.0f, kTolerance) << c.gravity;
        level.RemoveElements(level.m_pElementsRoot);
    }
}

// Every kind 1 to 78 once, lit or switched on, with points of every type and two bodied children.
TEST_F(StepUpdateTest, ALongRunOfEveryKindStaysFinite)
{
    const D3DXVECTOR3 z(0, 0, 1);
    // One model has a point for each rule to find, so every kind can share it and differ only in
    // its ID.
    bench.Model("m_every",
                {{"Heat", {0, 0.1f, 0}, {0, 1, 0}},
                 {"Power", {0.1f, 0, 0}, z},
                 {"Wind", {0.1f, 0.1f, 0}, {1, 0, 0}},
                 {"Light", {-0.1f, 0.1f, 0}, {1, 0, 0}},
                 {"Pipe", {-0.1f, 0, 0}, z},
                 {"Gear", {0, -0.1f, 0}, z},
                 {"Wheel", {0, 0, 0}, z},
                 {"Mechanic01", {0, 0, 0}, z},
                 {"Direction", {0, 0, 0}, {1, 0.2f, 0}},
                 {"Explode", {0, 0, 0}, z}},
                0.25f);
    std::string script = "TEMPLATES\n{\n";
    // Each pass writes one template whose ID is the kind, with two ball children at 0.2 and -0.2.
    // The kind is part of every name, which keeps the names distinct.
    for (int kind = 1; kind <= 78; ++kind)
        script += "tmo_kind_" + std::to_string(kind) + "\n{\nID " + std::to_string(kind) + "\nBKS 1\n" +
                  elementtest::Part("m_every", 1.0f) +
                  elementtest::Child(("c0_" + std::to_string(kind)).c_str(), elementtest::Part("m_ball", 1.0f), 0.2f) +
                  elementtest::Child(("c1_" + std::to_string(kind)).c_str(), elementtest::Part("m_ball", 1.0f), -0.2f) +
                  "}\n";
    script += "}\n";
    ASSERT_GT(manager.GetScripter()->Parse(nullptr, script.c_str(), static_cast<int>(script.size()),
                                           M3DOMScripter::kModeCreate),
              0);
    Place("tmo_floor", 0, -3.0f);
    for (int kind = 1; kind <= 78; ++kind) {
        // The elements stand in rows of 13, 0.7 apart. Kind 1 lands at (-3.3, 0), kind 13 starts
        // the next row at (-4, 0.7) and kind 78 stands at (-4, 4.2).
        MO* e = Place(("tmo_kind_" + std::to_string(kind)).c_str(), -4.0f + (kind % 13) * 0.7f, (kind / 13) * 0.7f);
        e->VALF = 1.0f;
    }
    StartRun();
    auto finite = [](const D3DXVECTOR3& v) { return std::isfinite(v.x) && std::isfinite(v.y) && std::isfinite(v.z); };
    for (int step = 0; step < kSoakSteps; ++step) {
        Step();
        // The checks run at steps 999, 1999 and so on up to 19999, 20 times in all, as walking
        // every node in each step would be slow.
        if (step % 1000 != 999)
            continue;
        for (const MO* mo : LiveMOs())
            ASSERT_TRUE(finite(mo->POS) && finite(mo->ROT)) << mo->NAME << " at step " << step;
        // Bodies are checked apart from the nodes, so a broken body is found even when no node
        // shows its position.
        for (CPhysicsBody* body : *physicsWorld.GetBodies()) {
            D3DXVECTOR3 at(0, 0, 0);
            body->GetPosition(&at);
            ASSERT_TRUE(finite(at)) << "a body at step " << step;
        }
    }
    EXPECT_EQ(DeadOwners(), 0);
}

}  // namespace
