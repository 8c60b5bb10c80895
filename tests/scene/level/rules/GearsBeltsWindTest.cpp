// Gears, belts and wind on small boards: meshing ratios, belt ratios and a cut belt, the belt hammer's
// strokes, a windmill in a bellows' puff, candles blown out, the flag and the blower.
#include <cmath>

#include "RuleFixture.h"
#include "scene/physics/Cloth.h"
#include "scene/physics/ClothList.h"

using namespace ruletest;
using namespace elementrules;

namespace {

// Builds small boards of elements, sets speeds, wind values and links by hand, then calls a single
// level rule directly and reads back what it changed. Control goes from the driving element
// through a linked point or a wind cone to the driven one, so links, cones and starting values
// must be in place before the rule runs. The tests share the fixture's level, host and physics
// world. Marks on elements persist between calls, so a test that repeats a propagation over gears
// resets them first.
class GearsBeltsWindTest : public RuleTest {
public:
    // The side points sit 0.1 either side of the centre, so gears placed 0.2 apart have their
    // facing points on the same spot. GearL comes first in the list, which decides the path a
    // looped train takes. The body is made last because it needs the finished model, and the tests
    // read its surface speed.
    MO* Gear(const char* name, int teeth, float x)
    {
        MO* g = Make(name, 0, {{"GearL", {-0.1f, 0, 0}, kZ}, {"GearR", {0.1f, 0, 0}, kZ}, {"Wheel", {0, 0, 0}, kZ}},
                     D3DXVECTOR3(x, 0, 0));
        g->VALN = teeth;
        Body(g);
        return g;
    }

    // A windmill: wind point, wings and a wheel with a belt point.
    MO* Windmill(float x, float y)
    {
        // The wings are added before the wheel, so they are child 0 and child 1; the windmill test
        // fetches them by those indices.
        MO* mill = Make("tmo_windmill", 58, {{"Wind", {0, 0, 0}, kX}}, D3DXVECTOR3(x, y, 0));
        Part(mill, "tmo_windmill_wings", {});
        Part(mill, "tmo_windmill_wheel", {{"Wheel", {0, 0, 0}, kZ}});
        return mill;
    }
};

TEST_F(GearsBeltsWindTest, MeshingGearsTurnAtTheRatioOfTheirTeethAndCarryWhatLiesOnThem)
{
    MO* small = Gear("tmo_belt_gear_a", 10, 0.0f);
    MO* large = Gear("tmo_belt_gear_b", 20, 0.2f);
    Link(Point(small, "GearR"), Point(large, "GearL"));
    small->m_vAngularVelocity.z = 2.0f;
    level.PropagateGearSpeed(small, nullptr);
    // Meshing reverses the turn and scales it by the teeth: 2.0 * 10 / 20 gives 1.0, with the sign
    // flipped.
    EXPECT_FLOAT_EQ(large->m_vAngularVelocity.z, -1.0f);
    EXPECT_FLOAT_EQ(large->m_pPhysicsBody->GetSurfaceSpeed(), -0.1f);
    EXPECT_EQ(small->m_bMark, 2);
    EXPECT_EQ(large->m_bMark, 2);
}

TEST_F(GearsBeltsWindTest, AGearTrainThatLoopsBackHandlesEachGearOnceAndTheFirstPathWins)
{
    MO* a = Gear("tmo_belt_gear_a", 10, 0.0f);
    MO* b = Gear("tmo_belt_gear_b", 20, 0.2f);
    MO* c = Gear("tmo_belt_gear_c", 10, 0.4f);
    Link(Point(a, "GearR"), Point(b, "GearL"));
    Link(Point(b, "GearR"), Point(c, "GearL"));
    Link(Point(c, "GearR"), Point(a, "GearL"));
    a->m_vAngularVelocity.z = 1.0f;
    level.PropagateGearSpeed(a, nullptr);
    // a reaches c first (its first gear point), c then b; the loop back to a changes nothing.
    EXPECT_FLOAT_EQ(c->m_vAngularVelocity.z, -1.0f);
    // Reached through c, b turns at 1.0 * 10 / 20 with two reversals, so +0.5. Had a driven b
    // directly the result would be -0.5, so the sign shows which path won.
    EXPECT_FLOAT_EQ(b->m_vAngularVelocity.z, 0.5f);
    EXPECT_FLOAT_EQ(a->m_vAngularVelocity.z, 1.0f);
    for (MO* g : {a, b, c})
        EXPECT_EQ(g->m_bMark, 2);
}

TEST_F(GearsBeltsWindTest, AGearWithoutTeethOrAWheelWithoutRadiusLeavesWhatItDrivesAsItIs)
{
    MO* a = Gear("tmo_belt_gear_a", 10, 0.0f);
    MO* toothless = Gear("tmo_belt_gear_b", 0, 0.2f);
    Link(Point(a, "GearR"), Point(toothless, "GearL"));
    a->m_vAngularVelocity.z = 1.0f;
    toothless->m_vAngularVelocity.z = 0.25f;
    level.PropagateGearSpeed(a, nullptr);
    // With zero teeth there is no ratio to apply, so the gear keeps its earlier speed and stays
    // unmarked, which shows it was passed over rather than set to zero.
    EXPECT_FLOAT_EQ(toothless->m_vAngularVelocity.z, 0.25f);
    EXPECT_EQ(toothless->m_bMark, 0);

    // A belt onto a wheel without a radius leaves the wheel and its gear train alone.
    MO* drive = Make("tmo_power_motor", 35, {{"Wheel", {0, 0, 0}, kZ}}, {0, 1, 0});
    Link(Point(drive, "Wheel"), Point(a, "Wheel"));
    drive->VALF = 0.1f;
    drive->m_vAngularVelocity.z = 5.0f;
    // Clears marks left by the gear propagation, so that the zero mark expected on a below can
    // only come from the belt call.
    level.SetMarks(0, -1);
    level.PropagateBelt(Point(drive, "Wheel"));
    EXPECT_FLOAT_EQ(a->m_vAngularVelocity.z, 1.0f);
    EXPECT_EQ(a->m_bMark, 0);
}

TEST_F(GearsBeltsWindTest, ABeltHalvesTheSpeedOntoTheLargerWheelAndACutBeltRunsDown)
{
    MO* drive = Make("tmo_power_motor", 35, {{"Wheel", {0, 0, 0}, kZ}}, D3DXVECTOR3(0, 0, 0));
    MO* gear = Gear("tmo_belt_gear", 20, 1.0f);
    MO* meshed = Gear("tmo_belt_gear_m", 10, 1.2f);
    Link(Point(gear, "GearR"), Point(meshed, "GearL"));
    Link(Point(drive, "Wheel"), Point(gear, "Wheel"));
    // For belt wheels VALF acts as the radius: 4.0 * 0.1 / 0.2 gives the gear 2.0 in the same
    // direction. The gear then drives its meshed neighbour at 2.0 * 20 / 10, reversed to -4.0.
    drive->VALF = 0.1f;
    gear->VALF = 0.2f;
    drive->m_vAngularVelocity.z = 4.0f;
    level.PropagateBelt(Point(drive, "Wheel"));
    EXPECT_FLOAT_EQ(gear->m_vAngularVelocity.z, 2.0f);
    EXPECT_FLOAT_EQ(gear->m_pPhysicsBody->GetSurfaceSpeed(), 0.2f);
    EXPECT_FLOAT_EQ(meshed->m_vAngularVelocity.z, -4.0f);

    // A set flag on the driving point means the belt is cut. The gear no longer follows the motor
    // and keeps 0.99 of its speed per call, so 300 calls leave about 2.0 * 0.049 = 0.098, just
    // under the 0.1 limit below.
    Point(drive, "Wheel")->flag = 1;
    for (int i = 0; i < 300; ++i) {
        // Each pass needs fresh marks, since the previous pass left the gears marked as handled.
        level.SetMarks(0, -1);
        level.PropagateBelt(Point(drive, "Wheel"));
    }
    EXPECT_NEAR(gear->m_vAngularVelocity.z, 2.0f * std::pow(0.99f, 300.0f), 1e-3f);
    EXPECT_LT(gear->m_vAngularVelocity.z, 0.1f);
}

TEST_F(GearsBeltsWindTest, TheBeltHammerDrivesItsNailByOneStrokePerStrikeDownToTheStopAndThenRests)
{
    MO* drive = Make("tmo_power_motor", 35, {{"Wheel", {0, 0, 0}, kZ}}, D3DXVECTOR3(0, 0, 0));
    MO* hammer = Make("tmo_hammer", 27, {{"Wheel", {0, 0, 0}, kZ}}, D3DXVECTOR3(1, 0, 0));
    MO* arm = Part(hammer, "tmo_hammer_hammer", {{"Nail", {0, 0, 0}, kZ}}, D3DXVECTOR3(0, -0.3f, 0));
    MO* nail = Part(hammer, "tmo_hammer_nail", {{"Nail", {0, 0, 0}, kZ}});
    Body(nail);
    Link(Point(drive, "Wheel"), Point(hammer, "Wheel"));
    drive->VALF = hammer->VALF = 0.1f;
    drive->m_vAngularVelocity.z = 100.0f;
    // Counted after the nail has its body, so the later comparison shows that driving the nail
    // neither leaks nor loses one.
    const int bodies = BodyCount();

    // Without a measured reach the hammer never moves.
    level.PropagateBelt(Point(drive, "Wheel"));
    EXPECT_EQ(arm->ROT.z, 0.0f);

    // The level reads this through the host's GetHammerReach, so raising it from zero is what lets
    // the arm start moving.
    host.hammerReach = 0.1f;
    int strikes = 0;
    float last = nail->POSREL.y;
    // The arm's VALF becomes 2 once the nail is at its stop; the limit of 400 keeps a stuck hammer
    // from looping forever.
    for (int i = 0; i < 400 && arm->VALF != 2.0f; ++i) {
        level.PropagateBelt(Point(drive, "Wheel"));
        ASSERT_TRUE(std::isfinite(arm->ROT.z));
        if (nail->POSREL.y != last) {
            // The tolerance is just wide enough for a shortened last stroke: six strokes of 0.025
            // reach -0.15, and the seventh has only 0.02 left before the stop at -0.17.
            EXPECT_NEAR(last - nail->POSREL.y, 0.025f, 0.0051f);
            last = nail->POSREL.y;
            ++strikes;
        }
    }
    EXPECT_EQ(strikes, 7);
    EXPECT_FLOAT_EQ(nail->POSREL.y, -0.17f);
    EXPECT_EQ(arm->VALF, 2.0f);
    EXPECT_EQ(hammer->m_bEventGoalReached, 1);
    ASSERT_NE(nail->m_pPhysicsBody, nullptr);
    EXPECT_TRUE(nail->m_pPhysicsBody->IsStatic());
    EXPECT_EQ(BodyCount(), bodies);
    const float rot = arm->ROT.z;
    level.PropagateBelt(Point(drive, "Wheel"));
    EXPECT_EQ(arm->ROT.z, rot);
}

TEST_F(GearsBeltsWindTest, AWindmillInABellowsPuffTurnsAndPassesOnThreeQuartersOfTheWind)
{
    MO* bellows = Make("tmo_bellows", 59, {{"Wind", {0, 0, 0}, kX}}, D3DXVECTOR3(0, 0, 0));
    MO* mill = Windmill(0.5f, 0.0f);
    CEffectCone* cone = WindAt(Point(bellows, "Wind"));
    WindAt(Point(mill, "Wind"));
    Point(bellows, "Wind")->connectorValue = 5.0f;
    // Intensity is measured from the same cone the rule uses, so the expectations hold whatever
    // the cone's falloff. If it were 0.4, the mill would pass on 0.4 * 5 * 0.75 = 1.5, its wings
    // would turn at -0.015 and its wheel at +0.015.
    const float i = Intensity(cone, Point(mill, "Wind")->position);
    ASSERT_GT(i, 0.0f);
    WindMaker(level, bellows);
    EXPECT_FLOAT_EQ(Point(mill, "Wind")->connectorValue, i * 5.0f * 0.75f);
    MO* wings = mill->GetChild(0);
    MO* wheel = mill->GetChild(1);
    EXPECT_FLOAT_EQ(wings->m_vAngularVelocity.x, -i * 5.0f * 0.75f * 0.01f);
    EXPECT_FLOAT_EQ(wheel->m_vAngularVelocity.z, -wings->m_vAngularVelocity.x);
    EXPECT_EQ(mill->m_bMark, 2);

    // The spin-down halves the wings' speed per second of their own.
    wings->m_vAngularVelocity.x = 1.0f;
    // One step of 0.01 s at a loss of half per second takes 1.0 to 0.995. The wheel follows with
    // the opposite sign, and the mark drops from 2 to 1.
    WindmillSpinDown(level, mill);
    EXPECT_FLOAT_EQ(wings->m_vAngularVelocity.x, 0.995f);
    EXPECT_FLOAT_EQ(wheel->m_vAngularVelocity.z, -0.995f);
    EXPECT_EQ(mill->m_bMark, 1);
}

TEST_F(GearsBeltsWindTest, ACandleIsBlownOutOnlyWhenIntensityTimesWindExceeds2Point5)
{
    struct Case {
        float product;
        bool blownOut;
    };
    for (Case c : {Case{2.4f, false}, Case{2.6f, true}}) {
        MO* bellows = Make("tmo_bellows", 59, {{"Wind", {0, 0, 0}, kX}}, D3DXVECTOR3(0, 0, 0));
        MO* candle = Make("tmo_candle", 0, {{"Heat", {0, 0, 0}, D3DXVECTOR3(0, 1, 0)}}, D3DXVECTOR3(0.4f, 0, 0));
        candle->VALF = 1.0f;
        CEffectCone* cone = WindAt(Point(bellows, "Wind"));
        const float i = Intensity(cone, Point(candle, "Heat")->position);
        ASSERT_GT(i, 0.0f);
        // Dividing by the measured intensity makes intensity times wind equal the chosen product,
        // placing the two cases just below and just above the threshold. The exact value 2.5 is
        // not covered.
        Point(bellows, "Wind")->connectorValue = c.product / i;
        // The host outlives each case, so its record must be emptied for the size check to count
        // this case alone.
        host.switched.clear();
        WindMaker(level, bellows);
        EXPECT_EQ(candle->VALF == 0.0f, c.blownOut) << c.product;
        EXPECT_EQ(candle->m_bEventGoalReached == 1, c.blownOut) << c.product;
        EXPECT_EQ(host.switched.size(), c.blownOut ? 1u : 0u);
        // Both cases share one board, so the old bellows, candle and force field are taken away
        // before the next pair is placed at the same positions.
        level.m_pElementsRoot->RemoveChild(bellows, 1);
        level.m_pElementsRoot->RemoveChild(candle, 1);
        physicsWorld.Clear();
    }
}

TEST_F(GearsBeltsWindTest, ABellowsPuffFadesOverOneFifthOfASecondAndLeavesTheLeverToItsRotation)
{
    MO* bellows = Make("tmo_bellows", 59, {{"Wind", {0, 0, 0}, kX}}, D3DXVECTOR3(0, 0, 0));
    MO* lever = Part(bellows, "tmo_wind_bellows_lever", {});
    Body(lever);
    CEffectCone* cone = WindAt(Point(bellows, "Wind"));
    bellows->VALF = 1.0f;
    lever->VALF = 0.3f;
    Point(bellows, "Wind")->connectorValue = 5.0f;
    BellowsPuff(level, bellows);
    // The puff sets the cone's range itself, replacing the 2.0 that WindAt gave it.
    EXPECT_FLOAT_EQ(cone->GetFarDistance() - cone->GetNearDistance(), 2.5f);
    EXPECT_FLOAT_EQ(Point(bellows, "Wind")->connectorValue, 4.75f);
    // The lever turns back in proportion to the remaining wind, here 0.3 * 4.75 / 5.0 = 0.285.
    EXPECT_FLOAT_EQ(lever->ROT.z, 0.3f * 4.75f / 5.0f);
    // The puff drops the lever's body, and the next check confirms that no body in the world is
    // left with an owner gone from the scene.
    EXPECT_EQ(lever->m_pPhysicsBody, nullptr);
    EXPECT_EQ(DeadOwners(), 0);
    int steps = 1;
    while (bellows->VALF == 1.0f && steps < 100) {
        BellowsPuff(level, bellows);
        ++steps;
    }
    // Each step takes 0.25 off the wind of 5.0, so it is used up after 20 steps of 0.01 s,
    // counting the call made before the loop. VALF then moves from 1 to 2.
    EXPECT_EQ(steps, 20);
    EXPECT_EQ(bellows->VALF, 2.0f);
    EXPECT_EQ(Point(bellows, "Wind")->connectorValue, 0.0f);
}

TEST_F(GearsBeltsWindTest, TheFlagSumsTheWindAtItsProbeAndReportsWhenRaisedInTheWind)
{
    MO* blower = Make("tmo_blower", 61, {{"WindOut", {0, 0, 0}, kX}}, D3DXVECTOR3(0, 0, 0));
    MO* flag = Make("tmo_flag", 60, {{"Wind", {0, 0, 0}, kX}, {"Flag", {0, 0.2f, 0}, kX}}, D3DXVECTOR3(0.5f, 0, 0));
    MO* mast = Part(flag, "mast", {});
    MO* a = Part(mast, "hoist_a", {});
    MO* b = Part(a, "hoist_b", {});
    MO* crank = Part(flag, "crank", {});
    CEffectCone* cone = WindAt(Point(blower, "WindOut"));
    const float i = Intensity(cone, Point(flag, "Wind")->position);
    ASSERT_GT(i, 0.0f);
    Point(blower, "WindOut")->connectorValue = 10.0f;
    CClothList cloths;
    const float gravity = -9.81f;
    CClothRecord* record = cloths.Add(0.5f, 0.2f, 0.0f, nullptr, &gravity);
    Point(flag, "Flag")->firstSlot = record;

    crank->m_vAngularVelocity.z = 2.0f;
    a->m_bArrived = b->m_bArrived = 1;
    b->POSREL.y = 0.38f;
    FlagWind(level, flag);
    // The wind comes from the left of the probe: its sum is negative.
    const float s = -i * 10.0f * 0.5f;
    // The cloth gets the signed sum scaled by 2000. With an intensity of 0.5, s would be -2.5 and
    // the wind along x -5000.
    EXPECT_FLOAT_EQ(record->pCloth->GetWind().x, 2000.0f * s);
    EXPECT_FLOAT_EQ(a->VELOCITY, 0.1f);
    EXPECT_FLOAT_EQ(b->VELOCITY, 0.1f);
    EXPECT_FLOAT_EQ(a->m_vPosRelTarget.y, 0.38f);
    // The goal depends on the size of the sum, not its sign, and here needs an intensity of at
    // least 0.4. The expected value is computed because the cone decides the intensity.
    EXPECT_EQ(flag->m_bEventGoalReached, std::fabs(s) >= 2.0f ? 1 : 0);
    // The cloth list is local and is destroyed before the fixture, so the point must let go of the
    // record first or it would keep a dangling pointer.
    Point(flag, "Flag")->firstSlot = nullptr;
}

TEST_F(GearsBeltsWindTest, TheBlowerFanUsesTheUnclampedPowerAndItsFieldsTheClampedOne)
{
    MO* blower = Make("tmo_blower", 61,
                      {{"WindOut", {0.3f, 0, 0}, kX}, {"WindBack", {-0.3f, 0, 0}, -kX}, {"Power", {0, 0, 0}, kZ}},
                      D3DXVECTOR3(0, 0, 0));
    MO* fan = Part(blower, "fan", {});
    CEffectCone* out = WindAt(Point(blower, "WindOut"));
    CEffectCone* back = WindAt(Point(blower, "WindBack"));
    Point(blower, "Power")->connectorValue = 15.0f;
    BlowerPower(level, blower);
    EXPECT_FLOAT_EQ(blower->VALF, 0.01f);
    BlowerFan(level, blower);
    EXPECT_FLOAT_EQ(fan->m_vAngularVelocity.z, -0.3f);
    // Both wind points receive the same signed value although they face opposite ways; the
    // direction comes from each cone, not from the sign.
    EXPECT_FLOAT_EQ(Point(blower, "WindOut")->connectorValue, -0.3f);
    EXPECT_FLOAT_EQ(Point(blower, "WindBack")->connectorValue, -0.3f);
    EXPECT_FLOAT_EQ(out->GetStrength(), 0.015f);
    EXPECT_FLOAT_EQ(back->GetStrength(), 0.015f);
    EXPECT_EQ(blower->m_bEventGoalReached, 0);
    // One fan step is not enough to reach the goal, but eleven in all are. The exact step at which
    // it is reached is left open.
    for (int i = 0; i < 10; ++i)
        BlowerFan(level, blower);
    EXPECT_EQ(blower->m_bEventGoalReached, 1);
}

}  // namespace
