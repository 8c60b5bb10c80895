// The power, steam and light kinds of the shipped game tree on a real board: each placed from its real
// template, linked at its own connection points to what drives it, run by the game's own run start and
// step, does what its rule says.
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>

#include "KindsBoard.h"
#include "engine/render/ParticleSystem.h"
#include "scene/objects/M3DOMParticleList.h"

namespace {

constexpr float kPi = 3.14159265f;

class KindsPoweredTest : public kinds_board::KindsBoardTest {
protected:
    // Every element is a goal, so that its rule's work is seen, on a fresh board of a level never solved.
    MO* Place(const char* name, float x, float y)
    {
        MO* e = KindsBoardTest::Place(name, x, y);
        if (e)
            e->GOAL = 1;
        return e;
    }
    void Start()
    {
        KindsBoardTest::Start();
        level->m_nGoalsRequired = 1000;
    }
    void Clear()
    {
        level->Clear();
        level->m_bSolved = 0;
    }
    // The board's elements go with what their effects hold (the cones of candles and pocket lamps).
    void TearDown() override
    {
        if (level && level->m_bRunning)
            level->StartStop();
        if (level)
            level->Clear();
        KindsBoardTest::TearDown();
    }

    static CTag* Point(MO* e, const char* name)
    {
        CTag* t = e ? e->FindTagByName(name) : nullptr;
        EXPECT_NE(t, nullptr) << (e ? e->NAME : "none") << " has no point " << name;
        return t;
    }

    // A cable or a pipe between two points of the running board.
    using KindsBoardTest::Link;
    void Link(MO* a, const char* pointA, MO* b, const char* pointB) { Link(Point(a, pointA), Point(b, pointB)); }

    // Moves a placed element so that its point comes to lie at |at|.
    void MovePointTo(MO* e, const char* name, const D3DXVECTOR3& at)
    {
        CTag* point = Point(e, name);
        if (!point)
            return;
        e->POS += at - point->position;
        e->SyncTarget();
        world->Refresh(nullptr);
        level->CreateElementEffects(level->m_pElementsRoot);
    }

    // A lamp's glow tells whether power reached it.
    bool Lit(MO* lamp) { return lamp && Point(lamp, "Power")->connectorValue > 3.0f; }
};

// A boiler heated by a candle feeds a steam engine through a valve: the shipped valve is shut, one turn of
// its handle by the player opens it.
TEST_F(KindsPoweredTest, AValvePassesSteamToAnEngineOnlyWhenOpen)
{
    for (const bool open : {false, true}) {
        SCOPED_TRACE(open ? "open" : "shut");
        Clear();
        MO* boiler = Place("tmo_boiler", 0.0f, 0.0f);
        MO* candle = Place("tmo_candle", 0.0f, -1.0f);
        MO* valve = Place("tmo_pipe_ventil", 0.6f, 0.0f);
        ASSERT_TRUE(Place("tmo_steam_engine", 1.2f, 0.0f) && boiler && candle && valve);
        MovePointTo(candle, "Heat", Point(boiler, "Heat")->position - D3DXVECTOR3(0, 0.1f, 0));
        if (open)
            game->SwitchElementOnOff(valve);
        Start();
        Floor(Find("tmo_candle")->POS.y - 0.2f);
        Link(Find("tmo_boiler"), "Pipe", Find("tmo_pipe_ventil"), "Pipe01");
        Link(Find("tmo_pipe_ventil"), "Pipe02", Find("tmo_steam_engine"), "Pipe");
        Run(200);
        EXPECT_GT(Point(Find("tmo_boiler"), "Heat")->connectorValue, 1.0f) << "the candle heats the boiler";
        MO* wheel = Find("tmo_steam_engine")->FindByName("tmo_steam_wheel", 0);
        ASSERT_NE(wheel, nullptr);
        if (open)
            EXPECT_LT(wheel->m_vAngularVelocity.z, -0.5f) << "the steam through the open valve turns the engine";
        else
            EXPECT_EQ(wheel->m_vAngularVelocity.z, 0.0f) << "the shut valve stops the steam";
        level->StartStop();
    }
}

// A battery runs a motor whose belt turns a dynamo; the dynamo's power lights a lamp.
TEST_F(KindsPoweredTest, AMotorsBeltTurnsADynamoThatLightsALamp)
{
    for (const bool powered : {false, true}) {
        SCOPED_TRACE(powered ? "powered" : "unpowered");
        Clear();
        for (const char* name : {"tmo_power_battery", "tmo_power_motor", "tmo_power_dynamo", "tmo_power_lamp"})
            ASSERT_NE(Place(name, 0.5f * static_cast<float>(level->m_pElementsRoot->GetChildCount()), 0.0f), nullptr);
        Start();
        MO* dynamo = Find("tmo_power_dynamo");
        if (powered)
            Link(Find("tmo_power_battery"), "Power", Find("tmo_power_motor"), "Power");
        Link(Find("tmo_power_motor")->GetChild(0), "Wheel", dynamo->GetChild(0), "Wheel");
        Link(dynamo, "Power", Find("tmo_power_lamp"), "Power");
        Run(20);
        EXPECT_EQ(dynamo->m_bEventGoalReached, powered ? 1 : 0);
        EXPECT_EQ(Lit(Find("tmo_power_lamp")), powered) << "the turned dynamo gives power";
        level->StartStop();
    }
}

// A powered gravity switch sets the run's gravity by its dial (earth, moon, none); a ball beside it falls
// with that pull. Unpowered, the level's own gravity holds.
TEST_F(KindsPoweredTest, APoweredGravitySwitchSetsTheGravityABallFallsBy)
{
    struct Case {
        int dial;
        bool powered;
        float pull;
    };
    const Case cases[] = {{1, false, 9.81f}, {0, true, 9.81f}, {1, true, 1.7f}, {2, true, 0.0f}};
    for (const Case& c : cases) {
        SCOPED_TRACE(::testing::Message() << "dial " << c.dial << (c.powered ? " powered" : ""));
        Clear();
        ASSERT_NE(Place("tmo_power_battery", -0.5f, 0.0f), nullptr);
        MO* placed = Place("tmo_power_gravity", 0.0f, 0.0f);
        ASSERT_NE(placed, nullptr);
        for (int i = 0; i < c.dial; ++i)
            game->SwitchElementOnOff(placed);
        ASSERT_NE(Place("tmo_ball_steel", 1.0f, 1.0f), nullptr);
        Start();
        MO* gravity = Find("tmo_power_gravity");
        EXPECT_EQ(static_cast<int>(gravity->VALF), c.dial);
        if (c.powered)
            Link(Find("tmo_power_battery"), "Power", gravity, "Power");
        // The fall's growth from one quarter second to the next is the pull times the square of the time.
        MO* ball = Find("tmo_ball_steel");
        Run(1);
        const float y0 = ball->POS.y;
        Run(25);
        const float y1 = ball->POS.y;
        Run(25);
        const float pull = ((y1 - ball->POS.y) - (y0 - y1)) / (0.25f * 0.25f);
        EXPECT_NEAR(pull, c.pull, 0.3f);
        EXPECT_EQ(gravity->m_bEventGoalReached, c.powered ? 1 : 0);
        const char* tube = c.powered ? "power_gravity_tube_on" : "power_gravity_tube_off";
        EXPECT_EQ(gravity->GetO(2)->m_pShader, app->m_ShaderLoader.FindShader(tube));
        level->StartStop();
    }
}

// Powered, the spark gap's lightning climbs between its poles and lights the fuse of a bomb held above it.
TEST_F(KindsPoweredTest, ASparkGapsLightningLightsABombsFuseAboveIt)
{
    for (const bool powered : {false, true}) {
        SCOPED_TRACE(powered ? "powered" : "unpowered");
        Clear();
        ASSERT_NE(Place("tmo_power_battery", -0.5f, 0.0f), nullptr);
        MO* gap = Place("tmo_power_spark_gap", 0.0f, 0.0f);
        MO* bomb = Place("tmo_heat_bomb_1", 0.0f, 0.0f);
        ASSERT_TRUE(gap && bomb);
        MovePointTo(bomb, "Heat", gap->POS + D3DXVECTOR3(0, 0.5f, 0));
        Start();
        Floor(Find("tmo_heat_bomb_1")->POS.y - 0.2f);
        if (powered)
            Link(Find("tmo_power_battery"), "Power", Find("tmo_power_spark_gap"), "Power");
        Run(100);
        EXPECT_EQ(Find("tmo_power_spark_gap")->m_bEventGoalReached, powered ? 1 : 0);
        EXPECT_EQ(Find("tmo_heat_bomb_1")->VALF != 0.0f, powered) << "the lightning lights the fuse";
        level->StartStop();
    }
}

// The rotary contact passes power in two opposite quarters of its rotor's turn; closing it sparks.
TEST_F(KindsPoweredTest, ARotaryContactPassesPowerInTwoQuartersOfItsTurn)
{
    struct Case {
        float angle;
        bool passes;
    };
    const Case cases[] = {{0.3f, true},       {1.0f * kPi / 2.0f + 0.2f, false},
                          {-0.3f, false},     {-kPi / 2.0f - 0.3f, true},
                          {kPi + 0.3f, true}, {kPi + kPi / 2.0f + 0.3f, false}};
    for (const Case& c : cases) {
        SCOPED_TRACE(::testing::Message() << "rotor at " << c.angle);
        Clear();
        ASSERT_NE(Place("tmo_power_battery", -0.5f, 0.0f), nullptr);
        ASSERT_NE(Place("tmo_power_rotary", 0.0f, 0.0f), nullptr);
        ASSERT_NE(Place("tmo_power_lamp", 0.5f, 0.0f), nullptr);
        Start();
        MO* contact = Find("tmo_power_rotary");
        Link(Find("tmo_power_battery"), "Power", contact, "Power01");
        Link(contact, "Power02", Find("tmo_power_lamp"), "Power");
        contact->GetChild(0)->ROT.z = c.angle;
        Run(3);
        EXPECT_EQ(Lit(Find("tmo_power_lamp")), c.passes);
        EXPECT_EQ(contact->VALN, c.passes ? 1 : 0) << "the closed contact has sparked";
        CTag* spark = Point(contact, "Spark01");
        EXPECT_EQ(spark->firstSlot != nullptr, c.passes) << "contact sparks at its first pole";
        level->StartStop();
    }
}

// The push button's spring holds its plate up and the circuit open; a steel ball falling onto the plate
// presses it and closes the circuit to a lamp.
TEST_F(KindsPoweredTest, ABallFallingOnAPushButtonClosesItsCircuit)
{
    ASSERT_NE(Place("tmo_power_battery", -0.5f, 0.0f), nullptr);
    MO* placed = Place("tmo_power_pushbutton", 0.0f, 0.0f);
    ASSERT_NE(Place("tmo_power_lamp", 0.5f, 0.0f), nullptr);
    ASSERT_NE(placed, nullptr);
    const D3DXVECTOR3 plate = Point(placed, "Push")->position;
    ASSERT_NE(Place("tmo_ball_steel", plate.x, plate.y + 0.6f), nullptr);
    Start();
    MO* button = Find("tmo_power_pushbutton");
    Link(Find("tmo_power_battery"), "Power", button, "Power01");
    Link(button, "Power02", Find("tmo_power_lamp"), "Power");
    Run(20);
    EXPECT_FALSE(Lit(Find("tmo_power_lamp"))) << "the sprung plate leaves the circuit open";
    EXPECT_EQ(button->m_bEventGoalReached, 0);
    bool lit = false;
    for (int i = 0; i < 200; ++i) {
        Run(1);
        lit = lit || Lit(Find("tmo_power_lamp"));
    }
    EXPECT_EQ(button->m_bEventGoalReached, 1) << "the ball pressed the plate";
    EXPECT_TRUE(lit) << "the pressed button closes the circuit";
}

// A charge on a powered cable explodes and is no longer shown; without power it waits.
TEST_F(KindsPoweredTest, AChargeOnAPoweredCableExplodes)
{
    for (const bool powered : {false, true}) {
        SCOPED_TRACE(powered ? "powered" : "unpowered");
        Clear();
        ASSERT_NE(Place("tmo_power_battery", -0.5f, 0.0f), nullptr);
        ASSERT_NE(Place("tmo_power_dynamite", 0.0f, 0.0f), nullptr);
        Start();
        MO* charge = Find("tmo_power_dynamite");
        if (powered)
            Link(Find("tmo_power_battery"), "Power", charge, "Power");
        Run(10);
        EXPECT_EQ(charge->VALN == 2, powered) << "the charge has exploded";
        EXPECT_EQ(charge->GetO(0)->VISIBLE, powered ? 0 : 1);
        level->StartStop();
    }
}

// The meter's needle rests at the left stop without power and swings to the right stop at a battery's full
// power, passed on through its second terminal to a lamp.
TEST_F(KindsPoweredTest, AMetersNeedleSwingsWithThePowerThroughIt)
{
    for (const bool powered : {false, true}) {
        SCOPED_TRACE(powered ? "powered" : "unpowered");
        Clear();
        ASSERT_NE(Place("tmo_power_battery", -0.5f, 0.0f), nullptr);
        ASSERT_NE(Place("tmo_power_meter", 0.0f, 0.0f), nullptr);
        ASSERT_NE(Place("tmo_power_lamp", 0.5f, 0.0f), nullptr);
        Start();
        MO* meter = Find("tmo_power_meter");
        if (powered)
            Link(Find("tmo_power_battery"), "Power", meter, "Power01");
        Link(meter, "Power02", Find("tmo_power_lamp"), "Power");
        Run(300);
        const float needle = meter->GetChild(0)->ROTREL.z;
        EXPECT_NEAR(needle, powered ? -kPi / 4.0f : kPi / 4.0f, 0.05f);
        EXPECT_EQ(meter->m_bEventGoalReached, powered ? 1 : 0);
        EXPECT_EQ(Lit(Find("tmo_power_lamp")), powered) << "the meter passes the power on";
        level->StartStop();
    }
}

// A photo element stays dark and reports nothing until a pocket lamp shines on it; in the light its
// shutter turns over and it reports its goal.
TEST_F(KindsPoweredTest, APhotoElementReportsOnlyOnceLightFallsOnIt)
{
    for (const bool lit : {false, true}) {
        SCOPED_TRACE(lit ? "lit" : "dark");
        Clear();
        MO* torch = Place("tmo_light_pocket_lamp", 0.0f, 0.0f);
        MO* photo = Place("tmo_light_photo", 1.0f, 0.0f);
        ASSERT_TRUE(torch && photo);
        photo->GOAL = 1;
        CTag* beam = Point(torch, "Light");
        MovePointTo(photo, "Light", beam->position + D3DXVECTOR3(0.4f, 0, 0));
        if (lit)
            game->SwitchElementOnOff(torch);
        Start();
        Floor(-0.3f);
        MO* eye = Find("tmo_light_photo");
        Run(10);
        EXPECT_EQ(eye->m_bEventGoalReached, 0) << "the shutter takes its time";
        Run(300);
        EXPECT_EQ(eye->m_bEventGoalReached, lit ? 1 : 0);
        EXPECT_EQ(eye->GetO(0)->m_fFrameBlend < 0.5f, lit);
        level->StartStop();
    }
}

}  // namespace
