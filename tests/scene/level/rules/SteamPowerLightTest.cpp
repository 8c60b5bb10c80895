// Steam, power and light on small boards: a boiler blowing off, a junction dividing the pressure, no
// steam back into a boiler, a valve, a steam engine; batteries, switches and cut cables, the motor and
// the gravity switch; light from lamps to a solar cell and a burning lens.
#include <cmath>

#include "RuleFixture.h"

using namespace ruletest;
using namespace elementrules;

namespace {

// Checks the steam, power and light rules on boards of a few elements built by hand. A test makes
// its elements, joins their points with Link, sets a heat, power or turn, calls one rule and reads
// the result from the connector values, turns and goal flags. Values pass from point to point over
// the links, so joining must come before the rule call. Elements also carry a mark saying they
// were handled in the step. Tests that run the power rule again on the same board therefore clear
// the marks first, while loops over cases remove their elements and build new ones.
class SteamPowerLightTest : public RuleTest {
public:
    // The heat lives in the connector value of the Heat point, not in a field of the boiler, so
    // tests read and set it there.
    MO* Boiler(float x, float heat)
    {
        MO* boiler = Make("tmo_boiler", 19, {{"Heat", {0, -0.1f, 0}, kZ}, {"Pipe", {0.1f, 0, 0}, kX}}, {x, 0, 0});
        Point(boiler, "Heat")->connectorValue = heat;
        return boiler;
    }

    // A pipe with points named by the list, each its own name.
    MO* Pipe(const char* name, int kind, const std::vector<const char*>& points, float x)
    {
        // The points lie 0.1 apart along x in list order and all face kX. Three names give offsets
        // 0, 0.1 and 0.2.
        std::vector<TagSpec> specs;
        for (size_t i = 0; i < points.size(); ++i)
            specs.push_back({points[i], {0.1f * static_cast<float>(i), 0, 0}, kX});
        return Make(name, kind, specs, {x, 0, 0});
    }

    // Steps of a boiler kept at a heat, as a candle under it would.
    void Boil(MO* boiler, float heat, int steps)
    {
        for (int i = 0; i < steps; ++i) {
            // BoilerSteam takes heat away on each call, so the heat is put back before every step.
            // Without this the pressure would sink during long runs and settle on no fixed value.
            Point(boiler, "Heat")->connectorValue = heat;
            BoilerSteam(level, boiler);
        }
    }

    // Inside the fixture this name hides the rule function of the same name, which is why the
    // tests call the rule as elementrules::Battery.
    MO* Battery(float x) { return Make("tmo_power_battery", 32, {{"Power", {0, 0, 0}, kZ}}, {x, 0, 0}); }
};

TEST_F(SteamPowerLightTest, ABoilerWithAnOpenPipeBlowsOffAtItsHeatAndCools)
{
    MO* boiler = Boiler(0.0f, 5.0f);
    BoilerSteam(level, boiler);
    EXPECT_FLOAT_EQ(Point(boiler, "Pipe")->connectorValue, 5.0f);
    // Two falls add up here: 0.001 in any case and 0.1 for blowing off, so 5 becomes 4.899.
    EXPECT_FLOAT_EQ(Point(boiler, "Heat")->connectorValue, 5.0f - 0.001f - 0.1f);
    EXPECT_EQ(boiler->m_bEventGoalReached, 1);
    // A nearly cold boiler keeps the result of the first fall only.
    Point(boiler, "Heat")->connectorValue = 0.05f;
    BoilerSteam(level, boiler);
    // 0.05 - 0.001 = 0.049. Taking the further 0.1 as well would leave a heat below zero, at
    // -0.051.
    EXPECT_FLOAT_EQ(Point(boiler, "Heat")->connectorValue, 0.049f);
}

TEST_F(SteamPowerLightTest, AJunctionDividesThePressureByTheOutletsItReaches)
{
    MO* boiler = Boiler(0.0f, 10.0f);
    MO* junction = Pipe("tmo_pipe_t", 0, {"PipeIn", "PipeOutA", "PipeOutB"}, 1.0f);
    MO* tail = Pipe("tmo_pipe", 0, {"PipeIn", "PipeOut"}, 2.0f);
    Link(Point(boiler, "Pipe"), Point(junction, "PipeIn"));
    // The tail moves the second open end from PipeOutB to its own PipeOut. The network still has
    // two outlets, so each gets 10 / 2 = 5.
    Link(Point(junction, "PipeOutB"), Point(tail, "PipeIn"));
    // The many steps give the pressure time to settle, as the checks below allow a difference of
    // only 0.001.
    Boil(boiler, 10.0f, 300);
    EXPECT_NEAR(Point(junction, "PipeOutA")->connectorValue, 5.0f, 1e-3f);
    EXPECT_NEAR(Point(junction, "PipeOutB")->connectorValue, 5.0f, 1e-3f);
    EXPECT_NEAR(Point(tail, "PipeOut")->connectorValue, 5.0f, 1e-3f);

    // Closed off at both outlets, the network gets nothing.
    MO* capA = Pipe("tmo_pipe_cap", 23, {"PipeIn"}, 3.0f);
    // The cap has the same kind as the valve tested further down, where a handle at turn 0 lets
    // nothing through. The handle is left at that turn here.
    Part(capA, "handle", {});
    Link(Point(junction, "PipeOutA"), Point(capA, "PipeIn"));
    MO* capB = Pipe("tmo_pipe_cap", 23, {"PipeIn"}, 3.0f);
    Part(capB, "handle", {});
    Link(Point(tail, "PipeOut"), Point(capB, "PipeIn"));
    // The outlet still holds about 5 from the steps before. It is cleared by hand so that a 0
    // after the next step shows that the step wrote no pressure into it.
    Point(junction, "PipeOutA")->connectorValue = 0.0f;
    Boil(boiler, 10.0f, 1);
    EXPECT_EQ(Point(junction, "PipeOutA")->connectorValue, 0.0f);
    // The junction ends up marked as handled although no steam passes it.
    EXPECT_EQ(junction->m_bMark, 2);
}

TEST_F(SteamPowerLightTest, APipeNetworkNeverFeedsSteamBackIntoABoiler)
{
    MO* hot = Boiler(0.0f, 10.0f);
    MO* pipe = Pipe("tmo_pipe", 0, {"PipeIn", "PipeOut"}, 1.0f);
    MO* cold = Boiler(2.0f, 0.0f);
    Link(Point(hot, "Pipe"), Point(pipe, "PipeIn"));
    Link(Point(pipe, "PipeOut"), Point(cold, "Pipe"));
    Boil(hot, 10.0f, 50);
    // This shows that steam did reach the end next to the cold boiler, so the zeros below come
    // from the boiler refusing it and not from steam that never arrived.
    EXPECT_GT(Point(pipe, "PipeOut")->connectorValue, 9.0f);
    EXPECT_EQ(Point(cold, "Pipe")->connectorValue, 0.0f);
    EXPECT_EQ(Point(cold, "Heat")->connectorValue, 0.0f);
}

TEST_F(SteamPowerLightTest, AClosedValveStopsTheSteamAndAQuarterTurnedOnePassesIt)
{
    // The two turns are shut and a quarter turn, pi / 2.
    for (float handleTurn : {0.0f, 1.5707964f}) {
        MO* boiler = Boiler(0.0f, 10.0f);
        MO* valve = Pipe("tmo_pipe_ventil", 23, {"PipeIn", "PipeOut"}, 1.0f);
        Part(valve, "handle", {})->ROT.z = handleTurn;
        Link(Point(boiler, "Pipe"), Point(valve, "PipeIn"));
        Boil(boiler, 10.0f, 20);
        // Both sides are truth values: the outlet must be above 1 exactly when the handle is
        // turned. The limit is far below the 10 of the boiler because the pressure need not have
        // settled after 20 steps.
        EXPECT_EQ(Point(valve, "PipeOut")->connectorValue > 1.0f, handleTurn != 0.0f) << handleTurn;
        // The outlet count must agree with the flow. A shut valve counts as no outlet, which is
        // what keeps a closed branch out of the division of pressure.
        EXPECT_EQ(level.CountSteamOutlets(valve), handleTurn != 0.0f ? 1 : 0);
        // Both elements go before the next turn, which builds its own boiler and valve at the same
        // places.
        level.m_pElementsRoot->RemoveChild(boiler, 1);
        level.m_pElementsRoot->RemoveChild(valve, 1);
    }
}

TEST_F(SteamPowerLightTest, SteamSpinsAnEngineWheelBackwardsTowardsHalfThePressure)
{
    MO* boiler = Boiler(0.0f, 10.0f);
    MO* engine = Make("tmo_steam", 24, {{"Pipe", {0, 0, 0}, -kX}}, {1, 0, 0});
    // The wheel, rod and piston are parts with fixed names. The test finds the last two again by
    // name, so the names must match on both sides.
    MO* wheel = Part(engine, "tmo_steam_wheel", {{"Wheel", {0, 0, 0}, kZ}});
    Part(engine, "tmo_steam_pleul", {});
    Part(engine, "tmo_steam_piston", {});
    // The wheel needs a body because its surface speed is checked further down.
    Body(wheel);
    Link(Point(boiler, "Pipe"), Point(engine, "Pipe"));
    Boil(boiler, 10.0f, 1);
    // The aim is half the pressure, turning backwards: -10 / 2 = -5. The first step covers a
    // hundredth of the way, 0.05.
    EXPECT_FLOAT_EQ(wheel->m_vAngularVelocity.z, -0.05f);
    Boil(boiler, 10.0f, 999);
    // With the step above this makes 1000 steps, enough to come within 0.001 of -5.
    EXPECT_NEAR(wheel->m_vAngularVelocity.z, -5.0f, 1e-3f);
    // The surface speed is a tenth of the turning speed, so it ends near -0.5.
    EXPECT_FLOAT_EQ(wheel->m_pPhysicsBody->GetSurfaceSpeed(), 0.1f * wheel->m_vAngularVelocity.z);
    EXPECT_EQ(engine->m_bEventGoalReached, 1);

    // The rod follows the wheel angle: at a quarter turn it is as far from the wheel as it gets.
    wheel->ROT.z = 1.5707964f;
    // The linkage is called alone, without a boiler step, so the wheel keeps exactly the angle
    // just set.
    level.SteamEngineLinkage(engine);
    MO* rod = engine->FindByName("tmo_steam_pleul", 0);
    // The rod leans by the angle whose sine is 0.13 / 0.47, about 0.28 radians.
    EXPECT_NEAR(rod->ROT.z, std::asin(0.13f / 0.47f), 1e-6f);
    EXPECT_NEAR(rod->POSREL.x, wheel->POSREL.x - 0.46f, 1e-6f);
    EXPECT_EQ(engine->FindByName("tmo_steam_piston", 0)->POSREL.x, rod->POSREL.x);
}

TEST_F(SteamPowerLightTest, TheFirstBatteryOfTheStepPowersTheNetworkAndNoneFeedsBackIntoABattery)
{
    MO* first = Battery(0.0f);
    MO* lamp = Make("tmo_power_lamp", 37, {{"PowerA", {0, 0, 0}, kZ}, {"PowerB", {0.1f, 0, 0}, kZ}}, {1, 0, 0});
    MO* second = Battery(2.0f);
    Link(Point(first, "Power"), Point(lamp, "PowerA"));
    Link(Point(lamp, "PowerB"), Point(second, "Power"));

    // Only the first battery's rule runs here. Its 10 crosses the lamp from PowerA to PowerB and
    // ends at the second battery, whose own point must stay at 0.
    elementrules::Battery(level, first);
    EXPECT_EQ(Point(lamp, "PowerA")->connectorValue, 10.0f);
    EXPECT_EQ(Point(lamp, "PowerB")->connectorValue, 10.0f);
    EXPECT_EQ(Point(second, "Power")->connectorValue, 0.0f);
    LampPower(level, lamp);
    EXPECT_EQ(lamp->m_bEventGoalReached, 1);

    // A cut cable passes nothing, and the live second battery stops at the lamp already handled.
    level.SetMarks(0, -1);
    // The marks still say that these elements were handled. They are cleared so that the two calls
    // below act like a new step.
    for (MO* e : {first, lamp, second})
        e->m_bMark = 0;
    // The flag on the battery's point stands for the cut cable. The link itself stays in place, so
    // only the flag can stop the power.
    Point(first, "Power")->flag = 1;
    elementrules::Battery(level, first);
    // The order matters: the first battery's call has already handled the lamp, so this call
    // cannot bring its 10 there and both lamp points read 0.
    elementrules::Battery(level, second);
    EXPECT_EQ(Point(lamp, "PowerA")->connectorValue, 0.0f);
    EXPECT_EQ(Point(lamp, "PowerB")->connectorValue, 0.0f);
}

TEST_F(SteamPowerLightTest, SwitchesGatePowerByTheirLevers)
{
    struct Case {
        int kind;
        float scaleY;
        float rotX;
        float rotZ;
        bool passes;
    };
    // Kind 45 passes at turn 0 and no longer at 0.1. Kind 33 passes when the x turn and the y
    // scale have the same sign, so a mirrored switch works the other way round. The kind 43 cases
    // fit a contact that passes in the first and third quarter of a turn: 0.3, 3.4 and -2.0 pass,
    // while 2.0 and -0.3 do not.
    const Case cases[] = {
        {45, 1, 0, 0.0f, true},   {45, 1, 0, 0.1f, false}, {33, 1, 1, 0, true},    {33, 1, -1, 0, false},
        {33, -1, -1, 0, true},    {33, -1, 1, 0, false},   {43, 1, 0, 0.3f, true}, {43, 1, 0, 2.0f, false},
        {43, 1, 0, -0.3f, false}, {43, 1, 0, -2.0f, true}, {43, 1, 0, 3.4f, true},
    };
    for (const Case& c : cases) {
        MO* battery = Battery(0.0f);
        MO* gate = Make("gate", c.kind, {{"PowerIn", {0, 0, 0}, kZ}, {"PowerOut", {0.1f, 0, 0}, kZ}}, {1, 0, 0});
        // The mirroring is set on the gate's first 3D object and not on the gate itself.
        gate->GetO(0)->SCAL.y = c.scaleY;
        MO* lever = Part(gate, "lever", {});
        lever->ROT.x = c.rotX;
        lever->ROT.z = c.rotZ;
        MO* bell = Make("bell", 38, {{"Power", {0, 0, 0}, kZ}}, {2, 0, 0});
        Link(Point(battery, "Power"), Point(gate, "PowerIn"));
        Link(Point(gate, "PowerOut"), Point(bell, "Power"));
        elementrules::Battery(level, battery);
        EXPECT_EQ(Point(bell, "Power")->connectorValue, c.passes ? 10.0f : 0.0f)
            << c.kind << " " << c.scaleY << " " << c.rotX << " " << c.rotZ;
        // Each case gets new elements, so no mark or power from the case before can affect the
        // next one.
        for (MO* e : {battery, gate, bell})
            level.m_pElementsRoot->RemoveChild(e, 1);
    }
}

TEST_F(SteamPowerLightTest, AMotorTurnsAgainstItsPowerAndDrivesItsBelt)
{
    MO* motor = Make("tmo_power_motor", 35, {{"Power", {0, 0, 0}, kZ}}, {0, 0, 0});
    MO* rotor = Part(motor, "tmo_power_motor_rotor", {{"Wheel", {0, 0, 0}, kZ}});
    MO* wheel = Make("tmo_belt_gear", 0, {{"Wheel", {0, 0, 0}, kZ}}, {1, 0, 0});
    // The belt runs from the rotor's Wheel point, not from the motor, so the speed that is passed
    // on is the rotor's.
    Link(Point(rotor, "Wheel"), Point(wheel, "Wheel"));
    rotor->VALF = 0.1f;
    wheel->VALF = 0.2f;
    Point(motor, "Power")->connectorValue = 10.0f;
    ElectricMotor(level, motor);
    EXPECT_EQ(rotor->m_vAngularVelocity.z, -10.0f);
    // VALF acts as the wheel radius in the belt ratio: -10 * 0.1 / 0.2 = -5. The larger wheel
    // turns at half the speed and in the same direction.
    EXPECT_FLOAT_EQ(wheel->m_vAngularVelocity.z, -5.0f);
    EXPECT_EQ(motor->m_bEventGoalReached, 1);
}

TEST_F(SteamPowerLightTest, TheGravitySwitchSetsItsGravityOnlyWhilePoweredAboveThree)
{
    MO* gravity = Make("tmo_power_gravity", 44, {{"Power", {0, 0, 0}, kZ}}, {0, 0, 0});
    // VALF chooses the gravity type, here entry 1 of the gravity table.
    gravity->VALF = 1.0f;
    physicsWorld.SetGravity(CQORLevel::kGravity[0]);
    Point(gravity, "Power")->connectorValue = 10.0f;
    GravitySwitch(level, gravity);
    EXPECT_FLOAT_EQ(physicsWorld.GetGravity(), -1.7f);
    EXPECT_EQ(level.m_nRunGravityType, 1);
    EXPECT_EQ(gravity->m_bEventGoalReached, 1);
    // Exactly 3 does not count as powered, so the switch puts gravity type 0 back.
    Point(gravity, "Power")->connectorValue = 3.0f;
    GravitySwitch(level, gravity);
    EXPECT_FLOAT_EQ(physicsWorld.GetGravity(), -9.81f);
    EXPECT_EQ(level.m_nRunGravityType, 0);

    // A gravity type outside the table keeps the gravity as it is.
    gravity->VALF = 7.0f;
    // The power is well above the limit, so only the type outside the table can be the reason that
    // nothing changes.
    Point(gravity, "Power")->connectorValue = 10.0f;
    GravitySwitch(level, gravity);
    EXPECT_FLOAT_EQ(physicsWorld.GetGravity(), -9.81f);
    EXPECT_EQ(level.m_nRunGravityType, 0);
}

TEST_F(SteamPowerLightTest, LampLightPowersASolarCellByDistanceAndStaysFiniteAtNoDistance)
{
    MO* lamp = Make("tmo_power_lamp", 37, {{"Power", {0, 0, 0}, kZ}, {"Light", {0, 0, 0}, kX}}, {0, 0, 0});
    MO* cell = Make("tmo_power_solar", 41, {{"Light", {0, 0, 0}, -kX}, {"Power", {0, 0, 0}, kZ}}, {0.4f, 0, 0});
    Point(lamp, "Power")->connectorValue = 10.0f;
    LightReceiver(level, cell);
    // Light falls with five times the distance: 1 / (5 * 0.4) = 0.5, and the cell turns that into
    // 10 * 0.5 = 5.
    EXPECT_NEAR(Point(cell, "Power")->connectorValue, 10.0f * 1.0f / (5.0f * 0.4f), 1e-4f);
    EXPECT_EQ(cell->m_bEventGoalReached, 1);

    cell->POS = lamp->POS;
    // The rule reads the positions of the points, which follow the element only after a refresh.
    world->Refresh(nullptr);
    LightReceiver(level, cell);
    // Dividing by a distance of zero would give no finite number. The cell gets its full 10
    // instead, as for a light of 1.
    EXPECT_FLOAT_EQ(Point(cell, "Power")->connectorValue, 10.0f);
}

TEST_F(SteamPowerLightTest, TheBurningLensLimitsBothSidesOfItsLight)
{
    MO* lens = Make("tmo_lens", 73, {{"Light", {0, 0, 0}, kX}}, {0, 0, 0});
    // The test reads nothing from this object; it takes the place before the two sides that are
    // checked.
    ShadedObject(lens);
    M3DObject* sideA = ShadedObject(lens);
    M3DObject* sideB = ShadedObject(lens);
    CTag* l = Point(lens, "Light");
    ConeAt(l, true, 40.0f, 0.05f, 1.0f, -1.0f);
    ConeAt(l, false, 40.0f, 0.05f, 1.0f, 1.0f);
    // One lamp right behind the lens, where its light would be near infinite, one in front.
    MO* behind = Make("tmo_power_lamp", 37, {{"Power", {0, 0, 0}, kZ}, {"Light", {0, 0, 0}, kX}}, {-0.002f, 0, 0});
    MO* front = Make("tmo_power_lamp", 37, {{"Power", {0, 0, 0}, kZ}, {"Light", {0, 0, 0}, -kX}}, {0.3f, 0, 0});
    Point(behind, "Power")->connectorValue = 10.0f;
    Point(front, "Power")->connectorValue = 10.0f;
    // Each lamp is measured with the cone it shines into: the second slot's for the lamp in front,
    // the first slot's for the one behind.
    const float i2 = Intensity(static_cast<CEffectCone*>(l->secondSlot), Point(front, "Light")->position);
    const float i1 = Intensity(static_cast<CEffectCone*>(l->firstSlot), Point(behind, "Light")->position);
    // Both lamps must really lie inside their cones, or the checks below would compare zeros.
    ASSERT_GT(i1, 0.0f);
    ASSERT_GT(i2, 0.0f);
    LightReceiver(level, lens);
    // The front lamp is 0.3 away, so its intensity is divided by 1.5 and then limited to 1.
    const float a = std::fmin(i2 / (5.0f * 0.3f), 1.0f);
    EXPECT_NEAR(l->connectorValue, a, 1e-5f);
    // The shader of this side must glow with the same number that the Light point carries.
    EXPECT_NEAR(
        sideA->m_pShader->GetPasses().GetAt(sideA->m_pShader->GetPasses().GetHeadPosition()).m_Emissive[0].m_fAmplitude,
        a, 1e-5f);
    const float b =
        sideB->m_pShader->GetPasses().GetAt(sideB->m_pShader->GetPasses().GetHeadPosition()).m_Emissive[0].m_fAmplitude;
    EXPECT_TRUE(std::isfinite(b));
    EXPECT_LE(b, 1.0f);
    // The lamp is only 0.002 away, but the distance counts as at least 0.01. The divisor is
    // therefore 0.05, and any intensity from 0.05 up gives the full 1.
    EXPECT_FLOAT_EQ(b, std::fmin(i1 / (5.0f * 0.01f), 1.0f));
}

TEST_F(SteamPowerLightTest, PowerUsersFollowTheirPower)
{
    MO* bell = Make("tmo_power_bell", 38, {{"Power", {0, 0, 0}, kZ}}, {0, 0, 0});
    MO* clapper = Part(bell, "tmo_power_bell_clapper", {});
    Point(bell, "Power")->connectorValue = 5.0f;
    ElectricBell(level, bell);
    EXPECT_FLOAT_EQ(clapper->VALF, 0.25f);
    // This is 0.25 * sin(0.25), about 0.062 radians.
    EXPECT_FLOAT_EQ(clapper->ROT.z, 0.25f * std::sin(0.25f));
    EXPECT_EQ(bell->m_bEventGoalReached, 1);

    // The meter reads the greater of its two points, at most full power.
    MO* meter = Make("tmo_power_meter", 40, {{"PowerA", {0, 0, 0}, kZ}, {"PowerB", {0.1f, 0, 0}, kZ}}, {1, 0, 0});
    MO* needle = Part(meter, "needle", {});
    Point(meter, "PowerA")->connectorValue = 4.0f;
    Point(meter, "PowerB")->connectorValue = 12.0f;
    PowerMeter(level, meter);
    // The 12 counts as 10, which aims the needle at -pi / 4. At a rate of 3 per second, a step of
    // 0.01 s takes it 3 percent of the way, to about -0.0236.
    EXPECT_FLOAT_EQ(needle->ROTREL.z, 3.0f * (-3.14159265f / 4.0f) * 0.01f);

    // Without light the photo element's blend rises towards 1, at most half a unit per second.
    MO* photo = Make("tmo_photo", 75, {{"Light", {0, 0, 0}, kX}}, {2, 0, 0});
    LightReceiver(level, photo);
    // Half a unit per second over 0.01 s gives 0.005.
    EXPECT_FLOAT_EQ(photo->GetO(0)->m_fFrameBlend, 0.005f);
    EXPECT_EQ(photo->m_bEventGoalReached, 1);
}

TEST_F(SteamPowerLightTest, AChargeGoesOffFromThreeUnitsOfPowerEitherWay)
{
    for (float power : {2.9f, 3.0f, -3.5f}) {
        MO* charge = Make("tmo_power_charge", 39, {{"Power", {0, 0, 0}, kZ}, {"Explode", {0, 0, 0}, kZ}}, {0, 0, 0});
        Point(charge, "Power")->connectorValue = power;
        ElectricCharge(level, charge);
        // A VALN of 2 means that the charge has gone off. The limit itself counts, and so does
        // negative power: 2.9 leaves the charge alone, while 3.0 and -3.5 set it off.
        EXPECT_EQ(charge->VALN == 2, std::fabs(power) >= 3.0f) << power;
        level.m_pElementsRoot->RemoveChild(charge, 1);
    }
}

TEST_F(SteamPowerLightTest, ARotaryContactSparksOnceWhenItStartsToPass)
{
    MO* battery = Battery(0.0f);
    MO* contact = Make("tmo_power_rotary", 43,
                       {{"PowerIn", {0, 0, 0}, kZ},
                        {"PowerOut", {0.1f, 0, 0}, kZ},
                        {"Spark01", {0, 0.1f, 0}, kZ},
                        {"Spark02", {0.1f, 0.1f, 0}, kZ}},
                       {1, 0, 0});
    MO* rotor = Part(contact, "rotor", {});
    Link(Point(battery, "Power"), Point(contact, "PowerIn"));
    // The turns go through starting to pass, still passing, cut off and passing again. VALN
    // remembers between the calls whether the contact passes, so it reads 1, 1, 0, 1.
    for (float turn : {0.3f, 0.4f, 2.0f, 0.3f}) {
        // The same elements are used for every turn, so their marks are cleared to let each call
        // act as a new step.
        for (MO* e : {battery, contact})
            e->m_bMark = 0;
        rotor->ROT.z = turn;
        elementrules::Battery(level, battery);
        EXPECT_EQ(contact->VALN, turn < 1.0f ? 1 : 0) << turn;
    }
}

TEST_F(SteamPowerLightTest, TheStepUpdatePowersALampThroughTheKindTable)
{
    MO* battery = Battery(0.0f);
    MO* lamp = Make("tmo_power_lamp", 37, {{"Power", {0, 0, 0}, kZ}}, {1, 0, 0});
    Link(Point(battery, "Power"), Point(lamp, "Power"));
    // No rule is called by hand here: the kinds 32 and 37 alone must lead to the battery and lamp
    // rules. A second step lets the lamp see power laid down in the first, whatever the order
    // within a step.
    level.UpdateElements();
    level.UpdateElements();
    EXPECT_EQ(Point(lamp, "Power")->connectorValue, 10.0f);
    EXPECT_EQ(lamp->m_bEventGoalReached, 1);
}

TEST_F(SteamPowerLightTest, APoweredSparkGapRingsOncePerSecondAndSetsFireAlongItsArc)
{
    MO* gap = Make("tmo_power_spark", 42, {{"Power", {0, 0, 0}, kZ}}, {0, 0, 0});
    // The candle stands 0.21 above the gap and almost in line with it, where the arc passes.
    MO* candle = Make("tmo_candle", 0, {{"Heat", {0, 0, 0}, D3DXVECTOR3(0, 1, 0)}}, {0.01f, 0.21f, 0});
    Point(gap, "Power")->connectorValue = 0.5f;
    host.totalTime = 2.25;
    SparkGap(level, gap);
    // A power of 0.5 is too weak for an arc.
    EXPECT_TRUE(host.arcTimes.empty());
    Point(gap, "Power")->connectorValue = 5.0f;
    SparkGap(level, gap);
    ASSERT_EQ(host.arcTimes.size(), 1u);
    // At 2.25 s the running second is a quarter over, and half of that gives 0.125.
    EXPECT_FLOAT_EQ(host.arcTimes[0], 0.25f * 0.5f);
    // The gap keeps the time of its ring here.
    EXPECT_EQ(gap->m_dTimeStamp, 2.25);
    EXPECT_EQ(gap->m_bEventGoalReached, 1);
    EXPECT_EQ(candle->VALF, 1.0f);
    EXPECT_EQ(candle->m_bEventGoalReached, 1);
}

TEST_F(SteamPowerLightTest, WhatABeltDrivesTakesItsTurn)
{
    MO* drive = Make("tmo_power_motor", 35, {{"Wheel", {0, 0, 0}, kZ}}, {0, 0, 0});
    drive->VALF = 0.1f;
    drive->m_vAngularVelocity.z = 3.0f;
    struct Case {
        int kind;
        const char* name;
    };
    for (Case c : {Case{36, "tmo_dynamo"}, Case{30, "tmo_axles"}, Case{50, "tmo_spinner"}, Case{58, "tmo_windmill"}}) {
        MO* e = Make(c.name, c.kind, {{"Wheel", {0, 0, 0}, kZ}, {"Power", {0, 0, 0}, kZ}, {"Wind", {0, 0, 0}, kX}},
                     {1, 0, 0});
        // The drive has the same radius, so the belt passes its speed of 3 on unchanged.
        e->VALF = 0.1f;
        // The windmill's wings need their own name, while the first part of the other kinds can
        // have any.
        MO* c0 = Part(e, c.kind == 58 ? "tmo_windmill_wings" : "part0", {});
        MO* c1 = Part(e, "part1", {});
        Body(e);
        Body(c0);
        Body(c1);
        // Only the windmill has a wind cone. The pointer stays null for the other kinds, whose
        // checks do not touch it.
        CEffectCone* cone = c.kind == 58 ? WindAt(Point(e, "Wind")) : nullptr;
        MO* lamp = Make("tmo_power_lamp", 37, {{"Power", {0, 0, 0}, kZ}}, {2, 0, 0});
        Link(Point(drive, "Wheel"), Point(e, "Wheel"));
        Link(Point(e, "Power"), Point(lamp, "Power"));
        // The first part gets a speed of 2, different from the belt's 3, so the checks can tell
        // which of the two an element passes on.
        c0->m_vAngularVelocity.z = 2.0f;
        level.PropagateBelt(Point(drive, "Wheel"));
        EXPECT_FLOAT_EQ(e->m_vAngularVelocity.z, 3.0f) << c.kind;
        if (c.kind == 36) {
            // The dynamo's power is the speed of its first part, 2, and not the 3 it has just
            // taken from the belt.
            EXPECT_EQ(Point(lamp, "Power")->connectorValue, 2.0f);
            EXPECT_EQ(e->m_bEventGoalReached, 1);
        } else if (c.kind == 30) {
            // The second part takes over the speed of the first. The surface speed of the
            // element's own body is 0.1 * 2 = 0.2.
            EXPECT_EQ(c1->m_vAngularVelocity.z, 2.0f);
            EXPECT_FLOAT_EQ(e->m_pPhysicsBody->GetSurfaceSpeed(), 0.2f);
            EXPECT_FLOAT_EQ(c0->m_pPhysicsBody->GetSurfaceSpeed(), 2.0f);
        } else if (c.kind == 50) {
            // The turn about z becomes an opposite turn about x in both parts.
            EXPECT_EQ(c0->m_vAngularVelocity.x, -3.0f);
            EXPECT_EQ(c1->m_vAngularVelocity.x, -3.0f);
        } else {
            EXPECT_EQ(c0->m_vAngularVelocity.x, -3.0f);
            EXPECT_EQ(Point(e, "Wind")->connectorValue, 3.0f);
            // The length of the wind cone grows with the speed: 0.2 * 3 = 0.6.
            EXPECT_FLOAT_EQ(cone->GetFarDistance() - cone->GetNearDistance(), 0.6f);
            EXPECT_EQ(e->m_bMark, 2);
        }
        for (MO* gone : {e, lamp})
            level.m_pElementsRoot->RemoveChild(gone, 1);
        // The drive outlives every case, so its link to the element just deleted is taken off
        // before the next one is joined.
        Point(drive, "Wheel")->connected = nullptr;
        physicsWorld.Clear();
    }
}

TEST_F(SteamPowerLightTest, AWhistleLetsSteamOutByTheTurnOfItsLever)
{
    // The lever is first at rest and then turned by an eighth of a turn, -pi / 4.
    for (float turn : {0.0f, -0.7853982f}) {
        MO* boiler = Boiler(0.0f, 10.0f);
        MO* whistle = Pipe("tmo_pipe_whistle", 25, {"PipeIn", "PipeOut"}, 1.0f);
        Part(whistle, "lever", {})->ROT.z = turn;
        Link(Point(boiler, "Pipe"), Point(whistle, "PipeIn"));
        Boil(boiler, 10.0f, 1);
        const float steam = Point(whistle, "PipeOut")->connectorValue;
        // After a single step the turned whistle lets out a sixth of the pressure, 10 / 6 or about
        // 1.67.
        EXPECT_FLOAT_EQ(steam, turn == 0.0f ? 0.0f : 10.0f / 6.0f) << turn;
        Boil(boiler, 10.0f, 20);
        EXPECT_EQ(whistle->m_bEventGoalReached, turn != 0.0f ? 1 : 0) << turn;
        level.m_pElementsRoot->RemoveChild(boiler, 1);
        level.m_pElementsRoot->RemoveChild(whistle, 1);
    }
}

TEST_F(SteamPowerLightTest, APocketLampThatIsOnLightsACellInItsBeam)
{
    MO* lamp = Make("tmo_pocket_lamp", 74, {{"Light", {0, 0, 0}, kX}}, {0, 0, 0});
    MO* cell = Make("tmo_power_solar", 41, {{"Light", {0, 0, 0}, -kX}, {"Power", {0, 0, 0}, kZ}}, {0.5f, 0, 0});
    CEffectCone* beam = ConeAt(Point(lamp, "Light"), false, 30.0f, 0.3f, 1.5f);
    const float i = Intensity(beam, Point(cell, "Light")->position);
    ASSERT_GT(i, 0.0f);
    LightReceiver(level, cell);
    // The cell lies inside the beam, as the check above makes sure, so only the switched-off lamp
    // can explain the 0.
    EXPECT_EQ(Point(cell, "Power")->connectorValue, 0.0f);
    lamp->VALF = 1.0f;
    LightReceiver(level, cell);
    // Unlike the power lamp, the beam is not divided by the distance: its intensity is limited to
    // 1 and multiplied by 10.
    EXPECT_FLOAT_EQ(Point(cell, "Power")->connectorValue, 10.0f * std::fmin(i, 1.0f));
}

}  // namespace
