// Kinds of the steam, power, light and wind bars made from the shipped templates of the game tree, linked at
// their own connection points and left to the level's step rules: what drives each one makes it do what
// its rule says.
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "GameTree.h"
#include "scene/level/Level.h"
#include "scene/level/LevelTestHost.h"
#include "scene/objects/M3DOMWorld.h"
#include "scene/objects/M3DObject.h"
#include "scene/objects/MO.h"
#include "scene/physics/ConnectorList.h"
#include "scene/physics/EffectCone.h"
#include "scene/physics/PhysicsWorld.h"

namespace {

constexpr double kStep = 0.01;

// The test host hands out the candle's heat cone as the game's effect set-up makes it: upwards from the
// heat point, 17 degrees either side, 0.2 long and reaching 0.8. The level deletes it with the element.
class KindsHost : public LevelTestHost {
public:
    using LevelTestHost::LevelTestHost;
    M3DOMParticleEntry* CreateCandleFlame(CTag* point, BYTE withCone) override
    {
        M3DOMParticleEntry* entry = LevelTestHost::CreateCandleFlame(point, withCone);
        if (!withCone || !point)
            return entry;
        CEffectCone* cone = new CEffectCone();
        cone->SetStrength(1.0f);
        cone->SetHalfAngle(17.0f);
        cone->SetLength(0.2f);
        cone->SetRange(0.8f);
        cone->SetDirection(D3DXVECTOR3(0, 1, 0));
        cone->SetOrigin(point->position);
        point->secondSlot = cone;
        return entry;
    }
};

class KindsDrivenTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        std::string error;
        ASSERT_TRUE(tree.Load(error)) << error;
        world = tree.Manager().GetSceneWorld();
        host = std::make_unique<KindsHost>(&tree.Manager());
        level = std::make_unique<CQORLevel>(host.get());
        host->physics = &physics;
        host->level = level.get();
        host->stepTime = kStep;
        MO* elements = world->CreateMO("level_elements");
        world->GetRoot()->AddChild(elements);
        level->m_pLevelRoot = elements;
        level->m_pElementsRoot = elements;
        level->m_bRunning = 1;
        level->m_nGoalsRequired = 1000;
    }

    void TearDown() override
    {
        // Removing the elements deletes what their effects hold (the candle's cone).
        if (level)
            level->RemoveElements(level->m_pElementsRoot);
        physics.Clear();
    }

    // A shipped template cloned onto the board at x, marked as a goal so that its rule's work is seen.
    MO* Place(const char* name, float x)
    {
        MO* e = tree.Manager().CloneMO(tree.Manager().GetTemplateWorld()->FindMO(name), world);
        EXPECT_NE(e, nullptr) << name;
        if (!e)
            return nullptr;
        level->m_pElementsRoot->AddChild(e);
        e->POS = D3DXVECTOR3(x, 0, 0);
        e->m_vPosTarget = e->POS;
        e->GOAL = 1;
        world->Refresh(nullptr);
        return e;
    }

    static CTag* Point(MO* e, const char* name)
    {
        CTag* t = e ? e->FindTagByName(name) : nullptr;
        EXPECT_NE(t, nullptr) << (e ? e->NAME : "none") << " has no point " << name;
        return t;
    }

    void Link(CTag* a, CTag* b)
    {
        ASSERT_TRUE(a && b);
        a->connected = b;
        b->connected = a;
        level->m_nConnectionEnds += 2;
    }

    void Run(int steps)
    {
        for (int i = 0; i < steps; ++i) {
            host->totalTime += kStep;
            // The frame's scene update places the 3D objects where the rules test rays against them.
            world->Update();
            level->UpdateElements();
            level->UpdateElementsAfterPhysics();
        }
    }

    // Moves an element so that its point comes to lie at |at|.
    void MovePointTo(MO* e, const CTag* point, const D3DXVECTOR3& at)
    {
        e->POS += at - point->position;
        e->m_vPosTarget = e->POS;
        world->Refresh(nullptr);
    }

    // A boiler at x heated by a lit candle put under its heat point.
    MO* HeatedBoiler(float x)
    {
        MO* boiler = Place("tmo_boiler", x);
        MO* candle = Place("tmo_candle", x);
        CTag* heat = boiler ? Point(boiler, "Heat") : nullptr;
        CTag* flame = candle ? Point(candle, "Heat") : nullptr;
        if (!heat || !flame)
            return nullptr;
        MovePointTo(candle, flame, heat->position - D3DXVECTOR3(0, 0.1f, 0));
        return boiler;
    }

    GameTree tree;
    M3DOMWorld* world = nullptr;
    CPhysicsWorld physics;
    std::unique_ptr<KindsHost> host;
    std::unique_ptr<CQORLevel> level;
};

// The shipped switch is open: its lever stands at -1 until the player turns it on, as the game's on/off
// operation does.
TEST_F(KindsDrivenTest, ABatteryThroughASwitchDrivesAPowerUserOnlyOnceTheSwitchIsOn)
{
    const char* const users[] = {"tmo_power_lamp", "tmo_power_motor", "tmo_power_bell"};
    float x = 0.0f;
    for (const char* name : users) {
        SCOPED_TRACE(name);
        MO* battery = Place("tmo_power_battery", x);
        MO* gate = Place("tmo_power_switch", x + 0.5f);
        MO* user = Place(name, x + 1.0f);
        x += 3.0f;
        ASSERT_TRUE(battery && gate && user);
        Link(Point(battery, "Power"), Point(gate, "Power01"));
        Link(Point(gate, "Power02"), Point(user, "Power"));
        Run(5);
        EXPECT_EQ(Point(user, "Power")->connectorValue, 0.0f) << "the open switch stops the power";
        EXPECT_EQ(user->m_bEventGoalReached, 0);
        MO* lever = gate->FindByName("tmo_power_switch_lever", 0);
        ASSERT_NE(lever, nullptr);
        lever->ROT.x = 1.0f;
        Run(5);
        EXPECT_GT(Point(user, "Power")->connectorValue, 0.0f) << "the closed switch passes the power";
        EXPECT_EQ(user->m_bEventGoalReached, 1) << "the power user does its work";
        if (MO* rotor = user->FindByName("tmo_power_motor_rotor", 0)) {
            EXPECT_LT(rotor->m_vAngularVelocity.z, -0.5f) << "the motor turns";
        }
    }
}

// Lit candles heat the boilers; the steam turns an engine's wheel and blows a whistle whose lever is
// pulled open (a quarter of a half turn passes all of it; the shipped lever stands closed).
TEST_F(KindsDrivenTest, BoilersHeatedByCandlesDriveASteamEngineAndAWhistle)
{
    MO* first = HeatedBoiler(0.0f);
    MO* engine = Place("tmo_steam_engine", 1.0f);
    MO* second = HeatedBoiler(3.0f);
    MO* whistle = Place("tmo_pipe_whistle", 4.0f);
    ASSERT_TRUE(first && engine && second && whistle);
    Link(Point(first, "Pipe"), Point(engine, "Pipe"));
    Link(Point(second, "Pipe"), Point(whistle, "Pipe01"));
    MO* lever = whistle->FindByName("tmo_pipe_whistle_lever", 0);
    ASSERT_NE(lever, nullptr);
    level->CreateElementEffects(level->m_pElementsRoot);
    Run(100);
    EXPECT_EQ(whistle->m_bEventGoalReached, 0) << "the closed whistle stays silent";
    lever->ROT.z = -0.7853982f;
    Run(100);
    for (MO* boiler : {first, second}) {
        EXPECT_GT(Point(boiler, "Heat")->connectorValue, 1.0f) << "the candle heats the boiler";
        EXPECT_EQ(boiler->m_bEventGoalReached, 1);
    }
    MO* wheel = engine->FindByName("tmo_steam_wheel", 0);
    ASSERT_NE(wheel, nullptr);
    EXPECT_LT(wheel->m_vAngularVelocity.z, -0.5f) << "the engine turns";
    EXPECT_EQ(engine->m_bEventGoalReached, 1);
    EXPECT_EQ(whistle->m_bEventGoalReached, 1) << "the open whistle blows";
}

// A pocket lamp shining on a solar cell powers it, and the cell's cable lights a lamp; the shipped pocket
// lamp is off until the player switches it on.
TEST_F(KindsDrivenTest, APocketLampLightsASolarCellThatLightsALamp)
{
    MO* torch = Place("tmo_light_pocket_lamp", 0.0f);
    MO* cell = Place("tmo_power_solar", 0.5f);
    MO* lamp = Place("tmo_power_lamp", 1.5f);
    ASSERT_TRUE(torch && cell && lamp);
    CTag* beam = Point(torch, "Light");
    CTag* face = Point(cell, "Light");
    ASSERT_TRUE(beam && face);
    EXPECT_GT(beam->direction.x, 0.9f) << "the pocket lamp shines along x";
    MovePointTo(cell, face, beam->position + D3DXVECTOR3(0.4f, 0, 0));
    Link(Point(cell, "Power"), Point(lamp, "Power"));
    level->CreateElementEffects(level->m_pElementsRoot);
    Run(5);
    EXPECT_EQ(cell->m_bEventGoalReached, 0) << "no light while the pocket lamp is off";
    torch->VALF = 1.0f;
    Run(5);
    EXPECT_GT(Point(cell, "Power")->connectorValue, 1.0f) << "the lit cell gives power";
    EXPECT_EQ(cell->m_bEventGoalReached, 1);
    EXPECT_EQ(lamp->m_bEventGoalReached, 1) << "the cell's power lights the lamp";
}

// A candle under a timed bomb's fuse lights it; when the fuse has burnt the bomb explodes, is no longer
// shown and knocks the bricks out of the wall beside it.
TEST_F(KindsDrivenTest, ACandleLightsABombThatExplodesAndKnocksOutABrickWall)
{
    MO* bomb = Place("tmo_heat_bomb_1", 0.0f);
    MO* candle = Place("tmo_candle", 0.0f);
    MO* wall = Place("tmo_wall", 0.4f);
    ASSERT_TRUE(bomb && candle && wall);
    CTag* fuse = Point(bomb, "Heat");
    CTag* flame = Point(candle, "Heat");
    ASSERT_TRUE(fuse && flame);
    MovePointTo(candle, flame, fuse->position - D3DXVECTOR3(0, 0.1f, 0));
    level->CreateElementEffects(level->m_pElementsRoot);
    const int bricks = wall->GetChildCount();
    ASSERT_GT(bricks, 0);
    Run(10);
    EXPECT_NE(bomb->VALF, 0.0f) << "the candle lights the bomb's fuse";
    EXPECT_LT(bomb->VALN, 2) << "the fuse burns before the bomb goes off";
    Run(1000);
    EXPECT_EQ(bomb->VALN, 2) << "the bomb has exploded";
    EXPECT_EQ(bomb->GetO(0)->VISIBLE, 0) << "the exploded bomb is no longer shown";
    EXPECT_EQ(bomb->m_bEventGoalReached, 1);
    for (int i = 0; i < bricks; ++i)
        EXPECT_NE(wall->GetChild(i)->VALN, 0) << "brick " << i << " is knocked out";
    EXPECT_EQ(wall->m_bEventGoalReached, 1);
}

// A battery runs a blower; its wind turns the wings of a windmill standing in its stream.
TEST_F(KindsDrivenTest, ABatteryRunsABlowerWhoseWindTurnsAWindmill)
{
    MO* battery = Place("tmo_power_battery", -1.0f);
    MO* blower = Place("tmo_wind_blower", 0.0f);
    MO* mill = Place("tmo_windmill", 1.0f);
    ASSERT_TRUE(battery && blower && mill);
    CTag* out = Point(blower, "Wind01");
    CTag* in = Point(mill, "Wind");
    ASSERT_TRUE(out && in);
    MovePointTo(mill, in, out->position + 0.5f * out->direction);
    Link(Point(battery, "Power"), Point(blower, "Power"));
    level->CreateElementEffects(level->m_pElementsRoot);
    Run(300);
    EXPECT_EQ(blower->m_bEventGoalReached, 1) << "the powered blower's fan turns";
    MO* wings = mill->FindByName("tmo_windmill_wings", 0);
    ASSERT_NE(wings, nullptr);
    EXPECT_GT(std::fabs(wings->m_vAngularVelocity.x), 0.3f) << "the wind turns the windmill";
    EXPECT_EQ(mill->m_bEventGoalReached, 1);
}

// A battery runs a blower that blows from both its ends: behind it a windmill (flipped, so that its wings
// turn the way that winds the hoist up) drives the flag's crank by a belt and raises the flag to the top
// of its mast; in front the blower's stream blows the raised flag's cloth, and the flag reports its goal.
TEST_F(KindsDrivenTest, ABlowerDrivesAWindmillThatRaisesAFlagIntoTheBlowersWind)
{
    MO* battery = Place("tmo_power_battery", 0.0f);
    MO* blower = Place("tmo_wind_blower", 0.0f);
    MO* mill = Place("tmo_windmill", -1.0f);
    MO* flag = Place("tmo_wind_flag", 1.0f);
    ASSERT_TRUE(battery && blower && mill && flag);
    mill->SetScale(-1, 1, 1, 1);
    mill->m_bUnscaledOffset = 1;
    world->Refresh(nullptr);
    CTag* front = Point(blower, "Wind01");
    CTag* back = Point(blower, "Wind02");
    CTag* vane = Point(mill, "Wind");
    CTag* probe = flag->FindTagInSubtree(4, 0);
    CTag* cloth = Point(flag, "Flag");
    ASSERT_TRUE(front && back && vane && probe && cloth && flag->GetChildCount() == 2);
    MovePointTo(mill, vane, back->position + 0.5f * back->direction);
    MovePointTo(flag, probe, front->position + 0.3f * front->direction);
    Link(Point(battery, "Power"), Point(blower, "Power"));
    CTag* wheel = mill->FindTagInSubtree(255, 0);
    CTag* crank = flag->GetChild(1)->FindTagInSubtree(255, 0);
    ASSERT_TRUE(wheel && crank);
    Link(wheel, crank);
    MO* hoistA = flag->GetChild(0)->GetChild(0);
    MO* hoistB = hoistA ? hoistA->GetChild(0) : nullptr;
    ASSERT_TRUE(hoistA && hoistB);
    level->CreateElementEffects(level->m_pElementsRoot);
    const float lowered = cloth->position.y;
    Run(300);
    EXPECT_GT(flag->GetChild(1)->m_vAngularVelocity.z, 1.0f) << "the belt turns the crank";
    EXPECT_FLOAT_EQ(hoistA->POSREL.y, 0.38f) << "the hoist is up";
    EXPECT_FLOAT_EQ(hoistB->POSREL.y, 0.38f);
    EXPECT_NEAR(cloth->position.y - lowered, 0.38f, 0.01f) << "the cloth point went up with the hoist";
    EXPECT_EQ(flag->m_bEventGoalReached, 1) << "raised and blown";
}

// A lit candle standing on the heated spinner's plate heats its spiral; heated hot while a motor's belt
// spins it, the spinner glows its full glow and reports its goal; heated standing still, its glow dims
// and it reports nothing.
TEST_F(KindsDrivenTest, AHeatedSpinnerSpunByABeltReportsItsGoalWhenHot)
{
    for (const bool spun : {false, true}) {
        SCOPED_TRACE(spun ? "spun" : "still");
        const float x = spun ? 3.0f : 0.0f;
        MO* spinner = Place("tmo_heat_spinner", x);
        MO* candle = Place("tmo_candle", x);
        MO* battery = Place("tmo_power_battery", x - 1.5f);
        MO* motor = Place("tmo_power_motor", x - 0.8f);
        ASSERT_TRUE(spinner && candle && battery && motor && spinner->GetChildCount() == 2);
        // The candle's dish on the plate, under the spiral.
        candle->POS.y = -0.075f;
        candle->m_vPosTarget = candle->POS;
        world->Refresh(nullptr);
        CTag* spiral = Point(spinner->GetChild(1), "Heat");
        CTag* flame = Point(candle, "Heat");
        ASSERT_TRUE(spiral && flame);
        EXPECT_NEAR(spiral->position.x, flame->position.x, 0.001f);
        EXPECT_GT(spiral->position.y - flame->position.y, 0.08f) << "the flame burns under the spiral";
        Link(Point(battery, "Power"), Point(motor, "Power"));
        if (spun)
            Link(Point(motor, "Wheel"), Point(spinner, "Wheel"));
        // Each spinner glows in its own copy of the spiral's material, as the run start gives it.
        spinner->GetChild(1)->GetO(0)->MakeOwnShader();
    }
    level->CreateElementEffects(level->m_pElementsRoot);
    Run(1500);
    for (const bool spun : {false, true}) {
        SCOPED_TRACE(spun ? "spun" : "still");
        MO* spinner = level->m_pElementsRoot->GetChild(spun ? 4 : 0);
        ASSERT_STREQ(spinner->NAME, "tmo_heat_spinner");
        EXPECT_GE(Point(spinner, "Heat")->connectorValue, 10.0f) << "the candle heated the spiral";
        EXPECT_EQ(std::fabs(spinner->GetChild(1)->m_vAngularVelocity.x) > 1.0f, spun) << "the belt spins it";
        EXPECT_EQ(spinner->m_bEventGoalReached, spun ? 1 : 0);
    }
}

}  // namespace
