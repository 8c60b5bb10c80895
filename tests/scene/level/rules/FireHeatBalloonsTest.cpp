// Fire, heat, explosions and balloons on small boards: the flame box, ignition by point and by cone,
// the bombs' fuses, chain ignition, what an explosion does around it (bricks, candles, balloons, a
// charge's cable and plug), spent explosives and the gas flask.
#include <cmath>

#include "RuleFixture.h"
#include "scene/level/rules/ElementFixture.h"
#include "scene/physics/ConnectorList.h"
#include "scene/physics/FuzeCurve.h"

using namespace ruletest;
using namespace elementrules;

namespace {

// Runs single fire, heat and explosion rules on small hand-built boards, mostly without a full
// scene step. Each test makes elements with the points a rule looks for, sets or triggers their
// state, and then calls the rule itself, with Tick moving the clock before timed ones. State is
// carried in VALF, VALN and m_dTimeStamp: for a bomb, VALF 1 is burning and VALF 2 with VALN 2 is
// exploded. Bodies must exist before a blast or a launch, and several tests end by checking that
// no body is left with a dead owner. The helpers here build bombs and candles and burn a fuse
// down.
class FireHeatBalloonsTest : public RuleTest {
public:
    // The heat point sits 0.05 above the element and the explosion point at its centre, so tests
    // that aim a flame at a bomb must allow for that offset.
    MO* Bomb(int kind, float x, float y = 0.0f)
    {
        MO* bomb = Make("tmo_bomb", kind, {{"Heat", {0, 0.05f, 0}, kUp}, {"Explode", {0, 0, 0}, kZ}}, {x, y, 0});
        Body(bomb);
        return bomb;
    }

    // The heat point is at the candle's own position and there is no body. A valf of 1 makes a lit
    // candle, 0 one that is out.
    MO* Candle(float x, float y, float valf)
    {
        MO* candle = Make("tmo_candle", 0, {{"Heat", {0, 0, 0}, kUp}}, {x, y, 0});
        candle->VALF = valf;
        return candle;
    }

    // Steps of the burning rule of one element until it explodes; the total time of the step it did.
    double BurnUntilExploded(MO* e, int maxSteps)
    {
        for (int i = 0; i < maxSteps; ++i) {
            // The clock moves before the rule runs, so the time returned is the one the rule saw
            // when it exploded the element.
            Tick();
            FuseBurning(level, e);
            if (e->VALN == 2)
                return host.totalTime;
        }
        // No explosion within maxSteps gives -1, which fails the callers' lower bounds.
        return -1.0;
    }
};

TEST_F(FireHeatBalloonsTest, TheFlameBoxReachesPointZeroFourAlongTheFlameAndPointZeroSevenEitherSide)
{
    struct Case {
        float dirX;
        float x;
        float y;
        bool inside;
    };
    // The box reaches 0.4 along the flame and 0.07 to either side, and its edges are not alike.
    // For a flame along +x, x = 0 is inside and 0.4 outside, y = -0.07 inside and +0.07 outside.
    // For a flame along -x, x = 0 is outside.
    const Case cases[] = {{1, 0.0f, 0.0f, true},    {1, 0.39f, 0.0f, true},   {1, 0.4f, 0.0f, false},
                          {1, -0.01f, 0.0f, false}, {1, 0.2f, 0.069f, true},  {1, 0.2f, 0.07f, false},
                          {1, 0.2f, -0.07f, true},  {-1, -0.39f, 0.0f, true}, {-1, 0.0f, 0.0f, false},
                          {-1, -0.41f, 0.0f, false}};
    for (const Case& c : cases) {
        CTag flame{};
        CTag point{};
        flame.direction = D3DXVECTOR3(c.dirX, 0, 0);
        point.position = D3DXVECTOR3(c.x, c.y, 0);
        EXPECT_EQ(CQORLevel::IsInFrontOfFlame(&flame, &point), c.inside) << c.dirX << " " << c.x << " " << c.y;
    }
}

TEST_F(FireHeatBalloonsTest, TimedBombsExplodeInTheFirstStepAfterTheirFuse)
{
    for (int kind : {76, 77, 78}) {
        MO* bomb = Bomb(kind, 0.0f);
        host.totalTime = 1.0;
        level.IgniteElement(bomb);
        EXPECT_EQ(bomb->VALF, 1.0f);
        const float fuse = ElementKindOf(bomb).fuse;
        EXPECT_EQ(fuse, kind == 76 ? 6.0f : (kind == 77 ? 3.0f : 1.0f));
        const double at = BurnUntilExploded(bomb, 1000);
        // The time must be past the fuse, but by no more than one step. Kind 76 lit at 1.0 has to
        // explode after 7.0 and no later than 7.01; the 1e-9 absorbs rounding in the summed clock.
        EXPECT_GT(at, 1.0 + fuse) << kind;
        EXPECT_LE(at, 1.0 + fuse + kStep + 1e-9) << kind;
        EXPECT_EQ(bomb->VALF, 2.0f);
        EXPECT_EQ(bomb->m_bEventGoalReached, 1);
        // An exploded element cannot explode again.
        EXPECT_FALSE(level.ExplodeElement(bomb));
        // Bomb and bodies are removed so that the next kind, built at the same place, starts
        // alone.
        level.m_pElementsRoot->RemoveChild(bomb, 1);
        physicsWorld.Clear();
    }
}

TEST_F(FireHeatBalloonsTest, AnExplosionSetsOffABombAtPointFourAPointTwoSecondsLaterButNotOneLitLongBefore)
{
    MO* blast = Bomb(78, 0.0f);
    MO* near = Bomb(76, 0.4f);
    MO* early = Bomb(77, -0.5f);
    host.totalTime = 2.0;
    early->VALF = 1.0f;
    // Lit 0.6 seconds before the blast. The blast must leave this stamp alone, so a bomb already
    // burning that long keeps its own time.
    early->m_dTimeStamp = 1.4;
    ASSERT_TRUE(level.ExplodeElement(blast));
    EXPECT_EQ(near->VALF, 1.0f);
    // VALN 1 marks a bomb set off by a blast, in contrast to the early one, which stays at 0.
    EXPECT_EQ(near->VALN, 1);
    EXPECT_EQ(early->m_dTimeStamp, 1.4);
    EXPECT_EQ(early->VALN, 0);
    const double at = BurnUntilExploded(near, 100);
    // This kind has a fuse of 6 seconds, yet it must go off 0.2 after the blast: after 2.2 and by
    // 2.21.
    EXPECT_GT(at, 2.2 - 1e-9);
    EXPECT_LE(at, 2.2 + kStep + 1e-9);
}

TEST_F(FireHeatBalloonsTest, AnExplosionPushesBodiesKnocksOutBricksPutsOutCandlesAndPopsBalloons)
{
    MO* bomb = Bomb(48, 0.0f);
    MO* crate = Make("tmo_crate", 1, {}, {0.5f, 0, 0});
    Body(crate, 0);
    MO* wall = Make("tmo_wall", 55, {}, {0, 0, 0});
    // This brick is about 0.54 from the blast and gets knocked out; the one at 3.0 is beyond its
    // reach.
    MO* hit = Part(wall, "brick", {}, {0.5f, 0.2f, 0});
    MO* far = Part(wall, "brick", {}, {3.0f, 0, 0});
    // The bricks are children of the wall, so their board positions have to be worked out before
    // bodies are made there.
    world->Refresh(nullptr);
    Body(hit);
    Body(far);
    MO* candle = Candle(0.3f, 0.0f, 1.0f);
    MO* balloon = Make("tmo_balloon", 71, {{"Explode", {0, 0, 0}, kZ}}, {-0.6f, 0, 0});
    Body(balloon, 0);
    const int bodies = BodyCount();

    ASSERT_TRUE(level.ExplodeElement(bomb));
    EXPECT_EQ(hit->VALN, 1);
    EXPECT_EQ(hit->m_pPhysicsBody, nullptr);
    EXPECT_EQ(far->VALN, 0);
    // One brick is still standing, and the wall counts as a goal only when the last is out.
    EXPECT_EQ(wall->m_bEventGoalReached, 0);
    EXPECT_EQ(candle->VALF, 0.0f);
    EXPECT_EQ(balloon->VALN, 2);
    EXPECT_EQ(balloon->m_pPhysicsBody, nullptr);
    EXPECT_EQ(balloon->m_bVisible, 0);
    // The two bodies gone are those of the near brick and the balloon.
    EXPECT_EQ(BodyCount(), bodies - 2);
    // The push shows as speed only after the world has stepped. The crate stands at +x from the
    // bomb and must move away from it.
    physicsWorld.Step(kStep);
    D3DXVECTOR3 v;
    crate->m_pPhysicsBody->GetLinearVel(&v);
    EXPECT_GT(v.x, 0.0f);

    // A second blast near the last brick completes the wall; the popped balloon stays popped.
    MO* second = Bomb(56, 3.0f);
    // Reset so that a second pop of the same balloon would show.
    balloon->m_bEventGoalReached = 0;
    ASSERT_TRUE(level.ExplodeElement(second));
    EXPECT_EQ(far->VALN, 1);
    EXPECT_EQ(wall->m_bEventGoalReached, 1);
    EXPECT_EQ(balloon->m_bEventGoalReached, 0);
    EXPECT_EQ(DeadOwners(), 0);
}

TEST_F(FireHeatBalloonsTest, AChargeThatGoesOffTakesItsCableAndPlugAndLeavesNoBodyWithADeadOwner)
{
    MO* battery = Make("tmo_power_battery", 32, {{"Power", {0, 0, 0}, kZ}}, {0, 0, 0});
    MO* charge = Make("tmo_power_charge", 39, {{"Power", {0, 0, 0}, kZ}, {"Explode", {0, 0.1f, 0}, kZ}}, {1, 0, 0});
    // The plug is a child of the charge here, so the explosion has to remove it from the charge;
    // the count of 0 children below checks that.
    MO* plug = Part(charge, "tmo_power_plug", {}, {0.05f, 0, 0});
    Body(charge);
    Body(plug);
    CTag* end = Point(charge, "Power");
    CTag* source = Point(battery, "Power");
    CConnector* cable = level.CreateConnector(source, end, nullptr);
    ASSERT_NE(cable, nullptr);
    Link(source, end);
    // Hooks the plug to the cable's end by hand, which is how the explosion finds it.
    end->secondSlot = plug;
    const int32_t cables = connectorList.GetCount();

    // The battery's rule must run first, so that the power has reached the charge when its own
    // rule looks for it.
    elementrules::Battery(level, battery);
    ElectricCharge(level, charge);
    EXPECT_EQ(charge->VALN, 2);
    EXPECT_EQ(connectorList.GetCount(), cables - 1);
    EXPECT_EQ(end->connected, nullptr);
    EXPECT_EQ(source->connected, nullptr);
    EXPECT_EQ(source->firstSlot, nullptr);
    EXPECT_EQ(end->secondSlot, nullptr);
    EXPECT_EQ(charge->GetChildCount(), 0);
    EXPECT_EQ(DeadOwners(), 0);
    // The explosion and the removal of the charge's own body are separate steps; this rule does
    // the second.
    SpentExplosive(level, charge);
    EXPECT_EQ(charge->m_pPhysicsBody, nullptr);
    EXPECT_EQ(DeadOwners(), 0);
    // Steps the world once more, so that ODE visits what remains after bodies were removed.
    physicsWorld.Step(kStep);
}

TEST_F(FireHeatBalloonsTest, NitroSetOffByABlastExplodesInItsNextTurnAndLosesItsBody)
{
    MO* blast = Bomb(48, 0.0f);
    MO* nitro = Bomb(56, 0.5f);
    ASSERT_TRUE(level.ExplodeElement(blast));
    EXPECT_EQ(nitro->VALN, 1);
    // One call takes the nitro from set off (1) to exploded (2) and also drops its body.
    SpentExplosive(level, nitro);
    EXPECT_EQ(nitro->VALN, 2);
    EXPECT_EQ(nitro->m_pPhysicsBody, nullptr);
    EXPECT_EQ(DeadOwners(), 0);
}

TEST_F(FireHeatBalloonsTest, FireAtAPointLightsWhatIsWithinReachAndFeedsGasButNotFromAFuze)
{
    // At 0.04 from the fire this candle is within reach; the other, at (0.06, 0.2), is about 0.21
    // away and stays out.
    MO* candle = Candle(0.04f, 0.0f, 0.0f);
    MO* farCandle = Candle(0.06f, 0.2f, 0.0f);
    MO* flask = Make("tmo_gas", 53, {{"Heat", {0, 0, 0}, kUp}, {"Gas", {0, 0.1f, 0}, kUp}}, {-0.07f, 0, 0});
    // The source stands far off at (5, 5), which shows that the fire acts at the given point and
    // not where its source is.
    MO* source = Make("tmo_spark", 42, {}, {5, 5, 0});
    level.SpreadFire(source, D3DXVECTOR3(0, 0, 0), 3.0f);
    EXPECT_EQ(candle->VALF, 1.0f);
    EXPECT_EQ(candle->m_bEventGoalReached, 1);
    EXPECT_EQ(farCandle->VALF, 0.0f);
    EXPECT_EQ(Point(flask, "Gas")->connectorValue, 10.0f);

    // Emptied first, so that any gas fed by the fuze would show.
    Point(flask, "Gas")->connectorValue = 0.0f;
    MO* fuze = Make("tmo_fuze", 0, {}, {5, 5, 0});
    level.SpreadFire(fuze, D3DXVECTOR3(0, 0, 0), 0.5f);
    EXPECT_EQ(Point(flask, "Gas")->connectorValue, 0.0f);
}

TEST_F(FireHeatBalloonsTest, ACandleLightsABombOnlyAboveIntensityPointEightyFourAndHeatsABoiler)
{
    MO* candle = Candle(0.0f, 0.0f, 1.0f);
    CEffectCone* cone = ConeAt(Point(candle, "Heat"), false, 17.0f, 0.2f, 0.8f);
    MO* bomb = Bomb(77, 0.0f, 0.05f);
    MO* boiler = Make("tmo_boiler", 19, {{"Heat", {0, 0, 0}, kUp}}, {0.03f, 0.5f, 0});
    // Measured with the same cone the candle uses, so the expected results follow its falloff
    // instead of fixed numbers.
    const float iBomb = Intensity(cone, Point(bomb, "Heat")->position);
    const float iBoiler = Intensity(cone, Point(boiler, "Heat")->position);
    ASSERT_GT(iBoiler, 0.0f);
    ASSERT_GT(iBomb, 0.84f);
    host.totalTime = 4.0;
    CandleFire(level, candle);
    EXPECT_EQ(bomb->VALF == 1.0f, iBomb > 0.84f);
    // Heat is ten times the intensity with a ceiling of 10, so an intensity of 0.5 would give 5.
    EXPECT_FLOAT_EQ(Point(boiler, "Heat")->connectorValue, std::fmin(10.0f * iBoiler, 10.0f));
    EXPECT_EQ(boiler->m_bMark, 1);

    // A point at the rim of the cone is not enough.
    MO* rim = Bomb(77, 0.12f, 0.5f);
    const float iRim = Intensity(cone, Point(rim, "Heat")->position);
    // The rim bomb must still be inside the cone. With an intensity of 0 the test would show only
    // that nothing outside gets lit, not that weak heat is too little.
    ASSERT_GT(iRim, 0.0f);
    CandleFire(level, candle);
    EXPECT_EQ(rim->VALF == 1.0f, iRim > 0.84f);
    EXPECT_LT(iRim, 0.84f);
}

TEST_F(FireHeatBalloonsTest, ABlowtorchLightsWhatIsInFrontOfItsFlameAndMarksItsFuzeFlag)
{
    MO* torch = Make("tmo_blowtorch", 52, {{"Heat", {0, 0, 0}, kX}}, {0, 0, 0});
    torch->VALF = 1.0f;
    MO* bomb = Bomb(48, 0.2f);
    MO* behind = Bomb(48, -0.2f);
    // At 0.3 along the flame and 0.05 beside it, this candle is inside the box of 0.4 by 0.07.
    MO* candle = Candle(0.3f, 0.05f, 0.0f);
    // The bombs' heat points sit 0.05 above their elements.
    bomb->POS.y = behind->POS.y = -0.05f;
    // The elements were moved by hand, so the positions of their points must be worked out again
    // before the flame is tested against them.
    world->Refresh(nullptr);
    // The fuze lies at (2, 2), far out of the flame, and the level's flag is expected to be set
    // all the same.
    MO* fuze = Make("tmo_fuze", 0, {}, {2, 2, 0});
    (void)fuze;
    host.totalTime = 1.5;
    BlowtorchFire(level, torch);
    EXPECT_EQ(bomb->VALF, 1.0f);
    EXPECT_EQ(bomb->VALN, 1);
    EXPECT_EQ(bomb->m_dTimeStamp, 1.5);
    EXPECT_EQ(behind->VALF, 0.0f);
    EXPECT_EQ(candle->VALF, 1.0f);
    EXPECT_EQ(level.m_bFuzeLit, 1);
}

TEST_F(FireHeatBalloonsTest, TheGasOfAFlaskHalvesInAboutOnePointFourSeconds)
{
    MO* flask = Make("tmo_gas", 53, {{"Heat", {0, 0, 0}, kUp}, {"Gas", {0, 0.1f, 0}, kUp}}, {0, 0, 0});
    // Starts above the limit: a single call must bring it down to 10 or less.
    Point(flask, "Gas")->connectorValue = 25.0f;
    GasFlask(level, flask);
    EXPECT_LE(Point(flask, "Gas")->connectorValue, 10.0f);
    Point(flask, "Gas")->connectorValue = 10.0f;
    // 139 calls are 1.39 seconds of steps. A loss of about half a percent a call fits, as 0.995 to
    // the power 139 is about 0.498, which turns 10 into 4.98.
    for (int i = 0; i < 139; ++i)
        GasFlask(level, flask);
    EXPECT_NEAR(Point(flask, "Gas")->connectorValue, 5.0f, 0.05f);
}

TEST_F(FireHeatBalloonsTest, ABalloonPopsOnceAndHasNoBodyAfterwards)
{
    MO* balloon = Make("tmo_balloon", 71, {{"Explode", {0, 0, 0}, kZ}}, {0, 0, 0});
    // A child part, there to show that popping hides the children too.
    Part(balloon, "string", {});
    Body(balloon, 0);
    level.BalloonPop(balloon);
    EXPECT_EQ(balloon->VALN, 2);
    EXPECT_EQ(balloon->m_pPhysicsBody, nullptr);
    EXPECT_EQ(balloon->GetChild(0)->m_bVisible, 0);
    EXPECT_EQ(balloon->m_bEventGoalReached, 1);
    // Reset so that the second call would be seen if it reported the goal again.
    balloon->m_bEventGoalReached = 0;
    level.BalloonPop(balloon);
    EXPECT_EQ(balloon->m_bEventGoalReached, 0);
    EXPECT_EQ(BodyCount(), 0);
}

TEST_F(FireHeatBalloonsTest, ACannonPushesItsBallOutAfterThreeSecondsAndShootsItOnceItIsOut)
{
    MO* cannon = Make("tmo_cannon", 49, {{"Heat", {0, 0, 0}, kUp}}, {0, 0, 0});
    Part(cannon, "barrel", {{"Direction", {0, 0, 0}, kX}, {"Smoke", {0.2f, 0, 0}, kX}});
    MO* ball = Part(cannon, "tmo_heat_cannon_ball", {});
    // The speed of the shot. It waits here until the ball is out, then goes to the body and is set
    // to 0.
    ball->VELOCITY = 2.0f;
    Body(ball);
    level.IgniteElement(cannon);
    // 300 ticks bring the fuse to 3 seconds, which is not yet past it; the tick after the loop is
    // the one that fires.
    for (int i = 0; i < 300; ++i) {
        Tick();
        FuseBurning(level, cannon);
    }
    EXPECT_EQ(ball->VALF, 0.0f);
    Tick();
    FuseBurning(level, cannon);
    EXPECT_EQ(cannon->VALF, 2.0f);
    EXPECT_EQ(ball->VALF, 1.0f);
    // The ball stops being placed relative to the cannon, so that it can travel on its own to a
    // target 0.8 further along the barrel's direction.
    EXPECT_EQ(ball->m_bRelativePosition, 0);
    EXPECT_NEAR(ball->m_vPosTarget.x, ball->POS.x + 0.8f, 1e-6f);
    EXPECT_EQ(cannon->m_bEventGoalReached, 1);
    // The world update moves the ball while the rule waits for it to arrive. The bound of 100
    // stops the test from hanging if it never does.
    for (int i = 0; i < 100 && cannon->VALF == 2.0f; ++i) {
        world->Update();
        FuseBurning(level, cannon);
    }
    EXPECT_EQ(cannon->VALF, 3.0f);
    EXPECT_EQ(ball->VALF, 2.0f);
    EXPECT_EQ(ball->VELOCITY, 0.0f);
    ASSERT_NE(ball->m_pPhysicsBody, nullptr);
    EXPECT_FALSE(ball->m_pPhysicsBody->IsStatic());
    D3DXVECTOR3 v;
    ball->m_pPhysicsBody->GetLinearVel(&v);
    EXPECT_NEAR(v.x, 2.0f, 1e-5f);
}

TEST_F(FireHeatBalloonsTest, ARocketLaunchesAfterThreeSecondsAndExplodesThreeSecondsLater)
{
    MO* rocket = Make("tmo_rocket", 51, {{"Heat", {0, 0, 0}, kUp}, {"Direction", {0, 0, 0}, kUp}}, {0, 0, 0});
    MO* body = Part(rocket, "tmo_heat_rocket_rocket", {{"Engine", {0, -0.1f, 0}, -kUp}, {"Explode", {0, 0.1f, 0}, kZ}});
    body->VELOCITY = 1.0f;
    Body(body);
    level.IgniteElement(rocket);
    int steps = 0;
    while (rocket->VALF == 1.0f && steps < 1000) {
        Tick();
        FuseBurning(level, rocket);
        ++steps;
    }
    // Step 300 is exactly at the fuse time and does not launch; step 301 is the first one past it.
    EXPECT_EQ(steps, 301);
    EXPECT_EQ(body->VALF, 1.0f);
    ASSERT_NE(body->m_pPhysicsBody, nullptr);
    EXPECT_FALSE(body->m_pPhysicsBody->IsStatic());
    while (rocket->VALF == 2.0f && steps < 1000) {
        Tick();
        FuseBurning(level, rocket);
        // The world is stepped only in this second phase, when the rocket's body has become
        // dynamic and flies.
        physicsWorld.Step(kStep);
        ++steps;
    }
    EXPECT_EQ(rocket->VALF, 3.0f);
    // The launch is at step 301 and the flight needs more than 3 further seconds, so the explosion
    // falls on step 601 or 602; the two values leave room for rounding.
    EXPECT_GT(steps, 600);
    EXPECT_LE(steps, 602);
    EXPECT_EQ(body->m_pPhysicsBody, nullptr);
    EXPECT_EQ(body->m_bVisible, 0);
    EXPECT_EQ(rocket->m_bEventGoalReached, 1);
    EXPECT_EQ(DeadOwners(), 0);
}

TEST_F(FireHeatBalloonsTest, AChargeSetOffInTheStepUpdateTakesItsPlugAfterTheWalkAndLeavesNoDeadOwner)
{
    MO* battery = Make("tmo_power_battery", 32, {{"Power", {0, 0, 0}, kZ}}, {0, 0, 0});
    MO* charge = Make("tmo_power_charge", 39, {{"Power", {0, 0, 0}, kZ}, {"Explode", {0, 0.1f, 0}, kZ}}, {1, 0, 0});
    // Here the plug is an element of its own and not a child, so removing it changes the very list
    // that UpdateElements walks.
    MO* plug = Make("tmo_power_plug", 0, {}, {1.05f, 0, 0});
    Body(charge);
    Body(plug);
    Body(battery, 0);
    CTag* end = Point(charge, "Power");
    level.CreateConnector(Point(battery, "Power"), end, nullptr);
    Link(Point(battery, "Power"), end);
    end->secondSlot = plug;
    const int elements = level.m_pElementsRoot->GetChildCount();
    for (int i = 0; i < 3; ++i) {
        // The whole update runs instead of single rules, since the point is what happens to the
        // element list during and after the walk.
        level.UpdateElements();
        physicsWorld.Step(kStep);
        Tick();
    }
    EXPECT_EQ(charge->VALN, 2);
    // Just the plug has left the list; the spent charge stays on the board without a body.
    EXPECT_EQ(level.m_pElementsRoot->GetChildCount(), elements - 1);
    EXPECT_EQ(charge->m_pPhysicsBody, nullptr);
    EXPECT_EQ(DeadOwners(), 0);
}

}  // namespace

namespace {

// Candles and balloons on the element board: real templates, fuzes with curves made from their keys.
class FlameOnBoardTest : public elementtest::ElementTest {
public:
    // A lit candle whose flame point ("HeatTop", 0.3 above it) is at (x, y + 0.3).
    MO* LitCandle(float x, float y)
    {
        MO* candle = Place("tmo_candle", x, y);
        candle->VALF = 1.0f;
        // Works out the flame point's position for the new place, which the candle's rule reads.
        world->Refresh(nullptr);
        return candle;
    }
    // Fuzes of three keys across each point, their curves made as a loaded level makes them.
    std::vector<MO*> FuzesAcross(const std::vector<D3DXVECTOR3>& points)
    {
        for (const D3DXVECTOR3& p : points) {
            MO* fuze = Place("tmo_fuze", 0, 0);
            // The keys lie on a level line half a unit either side of the point, so 3.02 gives
            // keys at 2.52, 3.02 and 3.52.
            for (float dx : {-0.5f, 0.0f, 0.5f})
                FuzeKey(fuze, p.x + dx, p.y);
        }
        // The curves come from loading, so the fuzes are collected afterwards from the board and
        // not kept from Place.
        EXPECT_GT(Restore(Save()), 0);
        std::vector<MO*> fuzes;
        for (int i = 0; i < ElementCount(); ++i)
            if (Element(i)->m_pFuzeCurve)
                fuzes.push_back(Element(i));
        // A fuze that got no curve is missed by the loop above, and this count reveals it.
        EXPECT_EQ(fuzes.size(), points.size());
        return fuzes;
    }
    // Works only on a fuze that has its curve, as those returned by FuzesAcross do.
    static int Flames(MO* fuze) { return fuze->m_pFuzeCurve->GetFlameCount(); }
    void MoveTo(MO* e, float x, float y)
    {
        e->POS = D3DXVECTOR3(x, y, 0);
        // Position and target are set together, so the element counts as having arrived and has no
        // way left to travel.
        e->m_vPosTarget = e->POS;
        world->Refresh(nullptr);
    }
};

TEST_F(FlameOnBoardTest, ACandleLightsAFuzeAtItsFlameAtMostOnceInAQuarterSecond)
{
    // The first fuze passes exactly through the flame point of a candle at (0, 0). The second is
    // off by 0.02 each way from that of a candle at (3, 0), so being near is enough.
    const std::vector<MO*> fuzes = FuzesAcross({{0, 0.3f, 0}, {3.02f, 0.32f, 0}});
    ASSERT_EQ(fuzes.size(), 2u);
    MO* candle = LitCandle(0, 0);
    host.totalTime = 1.0;
    elementrules::CandleFire(level, candle);
    EXPECT_EQ(Flames(fuzes[0]), 2) << "one flame each way from the flame point";
    EXPECT_EQ(candle->m_dTimeStamp, 1.0);

    // Carried to the second fuze, the candle waits until a quarter second has passed since the first.
    MoveTo(candle, 3, 0);
    const struct {
        double time;
        int flames;
    } times[] = {{1.1, 0}, {1.2, 0}, {1.25, 0}, {1.26, 2}};
    // The wait counts from the lighting at 1.0 and must be more than 0.25: at 1.25 the candle
    // still does nothing, at 1.26 it lights the fuze.
    for (const auto& t : times) {
        host.totalTime = t.time;
        elementrules::CandleFire(level, candle);
        EXPECT_EQ(Flames(fuzes[1]), t.flames) << t.time;
    }
    EXPECT_EQ(candle->m_dTimeStamp, 1.26);
    MoveTo(candle, 0, 0);
    host.totalTime = 2.0;
    elementrules::CandleFire(level, candle);
    EXPECT_EQ(Flames(fuzes[0]), 2) << "the burning part is not lit again";
    // By 2.0 the wait is long over, but nothing was lit, so the stamp must not move. It records a
    // lighting and not an attempt.
    EXPECT_EQ(candle->m_dTimeStamp, 1.26);
}

TEST_F(FlameOnBoardTest, ACandlePopsABalloonWhoseSkinIsAboveItsFlame)
{
    MO* candle = LitCandle(0, 0);
    // The flame's ray starts 0.15 above the flame point; the balloon's skin has a radius of 0.1.
    const struct {
        float dx, dy;
        bool pops;
    } cases[] = {{0, 0.45f, true}, {0.09f, 0.45f, true}, {0, 0.54f, true}, {0.11f, 0.45f, false}, {0, 0.6f, false}};
    // The ray starts at height 0.45. A balloon centred at 0.54 reaches down to 0.44 and pops,
    // while one at 0.6 ends at 0.5 and is left alone. Sideways, 0.09 is within the skin's radius
    // of 0.1 and 0.11 is not.
    for (const auto& c : cases) {
        MO* balloon = Place("tmo_balloon", c.dx, c.dy);
        world->Refresh(nullptr);
        elementrules::CandleFire(level, candle);
        EXPECT_EQ(balloon->VALN == 2, c.pops) << c.dx << " " << c.dy;
        // Each case gets a fresh balloon, and the old one must go or it would still hang in the
        // flame during the next.
        level.m_pElementsRoot->RemoveChild(balloon, 1);
    }
    candle->VALF = 0.0f;
    // The same place as in the first case, where the balloon popped, so only the candle being out
    // can explain the different result.
    MO* balloon = Place("tmo_balloon", 0, 0.45f);
    elementrules::CandleFire(level, candle);
    EXPECT_EQ(balloon->VALN, 0) << "a candle that is out pops nothing";
}

}  // namespace
