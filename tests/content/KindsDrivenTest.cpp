// Kinds of the steam, power and light bars made from the shipped templates of the game tree, linked at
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
#include "scene/physics/FuzeCurve.h"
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

#include "KindsBoard.h"

namespace {

class KindsOnABoardTest : public kinds_board::KindsBoardTest {
protected:
    static constexpr int kHeatCode = 3;

    // Moves the element so that the lowest point of its bodied parts rests at height y.
    void StandOn(MO* e, float y)
    {
        world->Update();
        float lowest = 1e9f;
        for (int i = 0; M3DObject* o = e->GetO(i); ++i) {
            D3DXVECTOR3 lo, hi;
            if (!o->GetModel() || o->VALUE >= 2.0f)
                continue;
            o->GetBoundingBox(&lo, &hi);
            lowest = std::fmin(lowest, lo.y);
        }
        for (int c = 0; MO* child = e->GetChild(c); ++c)
            for (int i = 0; M3DObject* o = child->GetO(i); ++i) {
                D3DXVECTOR3 lo, hi;
                if (!o->GetModel() || o->VALUE >= 2.0f)
                    continue;
                o->GetBoundingBox(&lo, &hi);
                lowest = std::fmin(lowest, lo.y);
            }
        if (lowest < 1e8f)
            e->POS.y += y - lowest + 0.002f;
        e->SyncTarget();
        world->Refresh(nullptr);
    }

    void MovePointTo(MO* e, const CTag* point, const D3DXVECTOR3& at)
    {
        e->POS += at - point->position;
        e->SyncTarget();
        world->Refresh(nullptr);
    }

    // The element standing on the floor at height 0 with a lit candle under its fuse, 0.1 below it.
    MO* CandleUnder(const char* name)
    {
        MO* e = Place(name, 0.0f, 0.0f);
        MO* candle = Place("tmo_candle", 0.0f, 0.0f);
        CTag* fuse = e ? e->FindTagInSubtree(kHeatCode, 0) : nullptr;
        CTag* flame = candle ? candle->FindTagInSubtree(kHeatCode, 0) : nullptr;
        EXPECT_TRUE(fuse && flame) << name;
        if (!fuse || !flame)
            return nullptr;
        StandOn(e, 0.0f);
        MovePointTo(candle, flame, fuse->position - D3DXVECTOR3(0, 0.1f, 0));
        return e;
    }

    // The shipped fuze's two keys put at |from| and |to|.
    void LayFuze(MO* fuze, const D3DXVECTOR3& from, const D3DXVECTOR3& to)
    {
        fuze->POS = 0.5f * (from + to);
        fuze->SyncTarget();
        MO* keys[2] = {fuze->GetChild(0), fuze->GetChild(1)};
        keys[0]->POSREL = from - fuze->POS;
        keys[1]->POSREL = to - fuze->POS;
        for (MO* key : keys)
            key->SyncTarget();
        world->Refresh(nullptr);
    }
};

// A balloon beside a lit candle floats; carried over the flame it pops at once. The rules test the ray
// from the flame against the balloon's skin where the step's scene update has put it.
TEST_F(KindsOnABoardTest, ABalloonCarriedOverACandleFlamePops)
{
    ASSERT_NE(Place("tmo_candle", 0.0f, 0.0f), nullptr);
    ASSERT_NE(Place("tmo_balloon", 0.5f, 0.2f), nullptr);
    Start();
    MO* balloon = Find("tmo_balloon");
    ASSERT_TRUE(balloon && balloon->m_pPhysicsBody);
    Run(5);
    EXPECT_EQ(balloon->VALN, 0) << "beside the flame the balloon stays whole";
    balloon->m_pPhysicsBody->SetPosition(D3DXVECTOR3(0.0f, 0.2f, 0.0f));
    balloon->m_pPhysicsBody->SetLinearVel(D3DXVECTOR3(0.0f, 0.0f, 0.0f));
    Run(2);
    EXPECT_EQ(balloon->VALN, 2) << "over the flame the balloon pops";
    EXPECT_EQ(balloon->m_pPhysicsBody, nullptr);
}

// A balloon tied by a rope from its string loop to the ring of a weight standing on the floor lifts the
// weight and carries it up on the rope.
TEST_F(KindsOnABoardTest, ABalloonTiedToAWeightLiftsIt)
{
    MO* w = Place("tmo_weight", 0.0f, 0.0f);
    MO* b = Place("tmo_balloon", 0.0f, 0.45f);
    ASSERT_TRUE(w && b);
    CTag* loop = b->FindTagByName("Rope");
    CTag* ring = w->FindTagByName("Rope");
    ASSERT_TRUE(loop && ring);
    loop->connected = ring;
    ring->connected = loop;
    level->m_nConnectionEnds += 2;
    Start();
    Floor(-0.1f);
    MO* weight = Find("tmo_weight");
    MO* balloon = Find("tmo_balloon");
    ASSERT_TRUE(weight && balloon);
    ASSERT_EQ(game->m_pConnectorList->GetCount(), 1) << "the rope";
    const float rest = weight->POS.y;
    Run(100);
    EXPECT_GT(weight->POS.y, rest + 0.5f) << "the balloon lifts the weight";
    EXPECT_LT(balloon->POS.y - weight->POS.y, 0.6f) << "on the rope";
    EXPECT_GT(balloon->POS.y, weight->POS.y);
}

// A pocket lamp shines through a burning lens; at its focus the light lights a fuze, which burns along to
// a one-second bomb; the bomb explodes and knocks the bricks out of the wall beside it. With the pocket
// lamp off nothing burns.
TEST_F(KindsOnABoardTest, ALensLightsAFuzeThatLightsABombThatKnocksOutAWall)
{
    for (const bool on : {false, true}) {
        SCOPED_TRACE(on ? "lamp on" : "lamp off");
        level->Clear();
        MO* torch = Place("tmo_light_pocket_lamp", -0.6f, 0.0f);
        MO* lens = Place("tmo_light_lens", 0.0f, 0.0f);
        MO* fuze = Place("tmo_fuze", 0.5f, 0.0f);
        MO* bomb = Place("tmo_heat_bomb_1", 1.0f, 0.0f);
        MO* wall = Place("tmo_wall", 1.4f, 0.0f);
        ASSERT_TRUE(torch && lens && fuze && bomb && wall);
        for (MO* e : {torch, lens, bomb, wall})
            StandOn(e, 0.0f);
        CTag* beam = torch->FindTagByName("Light");
        CTag* glass = lens->FindTagByName("Light");
        CTag* heat = bomb->FindTagByName("Heat");
        ASSERT_TRUE(beam && glass && heat && fuze->GetChildCount() == 2);
        MovePointTo(torch, beam, glass->position - D3DXVECTOR3(0.4f, 0, 0));
        // The fuze runs from the lens's focus on the far side of the light to the bomb's fuse.
        LayFuze(fuze, glass->position + D3DXVECTOR3(0.2f, 0, 0), heat->position);
        if (on)
            game->SwitchElementOnOff(torch);
        Start();
        Floor(0.0f);
        fuze = Find("tmo_fuze");
        bomb = Find("tmo_heat_bomb_1");
        wall = Find("tmo_wall");
        ASSERT_TRUE(fuze && bomb && wall && fuze->m_pFuzeCurve);
        Run(50);
        EXPECT_EQ(fuze->m_pFuzeCurve->GetFlameCount() > 0, on) << "the focused light lights the fuze";
        EXPECT_EQ(bomb->VALF, 0.0f) << "the bomb waits for the fuze";
        Run(300);
        EXPECT_EQ(bomb->VALN, on ? 2 : 0) << "the fuze lit the bomb and it exploded";
        for (int i = 0; i < wall->GetChildCount(); ++i)
            EXPECT_EQ(wall->GetChild(i)->VALN != 0, on) << "brick " << i;
        level->StartStop();
    }
}

// A zeppelin floats up on its lift; switched on, its propeller turns and pushes it nose first (its nose is
// to +x, its tail fins to -x); mirrored, it flies the other way.
TEST_F(KindsOnABoardTest, ASwitchedOnZeppelinFliesNoseFirst)
{
    struct Case {
        bool on;
        float mirror;
    };
    for (const Case c : {Case{false, 1.0f}, Case{true, 1.0f}, Case{true, -1.0f}}) {
        SCOPED_TRACE(std::string(c.on ? "on" : "off") + (c.mirror < 0 ? ", mirrored" : ""));
        level->Clear();
        MO* placed = Place("tmo_wind_zeppelin", 0.0f, 0.0f);
        ASSERT_NE(placed, nullptr);
        if (c.mirror < 0.0f)
            game->FlipElement(placed);
        EXPECT_EQ(placed->SCAL.x, c.mirror) << "the player may flip the zeppelin";
        if (c.on)
            game->SwitchElementOnOff(placed);
        EXPECT_EQ(placed->VALF, c.on ? 1.0f : 0.0f) << "the player may switch the zeppelin";
        Start();
        MO* zeppelin = Find("tmo_wind_zeppelin");
        ASSERT_TRUE(zeppelin && zeppelin->GetChild(0));
        Run(50);
        EXPECT_GT(zeppelin->POS.y, 0.1f) << "the zeppelin rises";
        EXPECT_EQ(zeppelin->GetChild(0)->m_vAngularVelocity.x != 0.0f, c.on) << "the propeller turns";
        if (c.on)
            EXPECT_GT(c.mirror * zeppelin->POS.x, 0.1f) << "the zeppelin flies nose first";
        else
            EXPECT_LT(std::fabs(zeppelin->POS.x), 0.01f) << "without its propeller it only rises";
        level->StartStop();
    }
}

// A lit candle under the fuse of a cannon and of a rocket lights it; three seconds later the cannon shoots
// its ball out along its barrel and the rocket leaves its rack; three seconds into its flight the rocket
// explodes.
TEST_F(KindsOnABoardTest, ACannonAndARocketLitByACandleFireTheirShot)
{
    for (const char* name : {"tmo_heat_cannon", "tmo_heat_rocket"}) {
        SCOPED_TRACE(name);
        level->Clear();
        const bool cannon = std::strcmp(name, "tmo_heat_cannon") == 0;
        ASSERT_NE(CandleUnder(name), nullptr);
        Start();
        Floor(0.0f);
        MO* gun = Find(name);
        ASSERT_TRUE(gun && gun->GetChildCount() > 0);
        MO* shot = cannon ? gun->FindByName("tmo_heat_cannon_ball", 0) : gun->GetChild(0);
        ASSERT_NE(shot, nullptr);
        const D3DXVECTOR3 start = shot->POS;
        Run(250);
        EXPECT_EQ(gun->VALF, 1.0f) << "the candle lit the fuse";
        EXPECT_EQ(shot->POS, start) << "the shot waits for the fuse";
        Run(100);
        if (cannon) {
            EXPECT_EQ(gun->VALF, 3.0f) << "the cannon has fired";
            EXPECT_GT(shot->POS.x - start.x, 1.0f) << "the ball flies along the barrel";
        } else {
            EXPECT_GT(shot->POS.y - start.y, 1.0f) << "the rocket flies";
            Run(300);
            EXPECT_EQ(gun->VALF, 3.0f) << "the rocket has exploded";
            EXPECT_EQ(shot->m_bVisible, 0);
        }
        level->StartStop();
    }
}

// A lit candle under a fuse charge lights it; three seconds later the charge explodes.
TEST_F(KindsOnABoardTest, AFuseChargeLitByACandleExplodesAfterItsFuse)
{
    ASSERT_NE(CandleUnder("tmo_heat_dynamite"), nullptr);
    Start();
    Floor(0.0f);
    MO* charge = Find("tmo_heat_dynamite");
    ASSERT_NE(charge, nullptr);
    Run(250);
    EXPECT_EQ(charge->VALF, 1.0f) << "lit";
    EXPECT_EQ(charge->VALN, 0);
    Run(100);
    EXPECT_EQ(charge->VALN, 2) << "exploded";
    EXPECT_EQ(charge->GetO(0)->VISIBLE, 0);
}

// A lit candle under a gas flask heats it and the flask streams out its gas; unheated it keeps it.
TEST_F(KindsOnABoardTest, AGasFlaskHeatedByACandleStreamsGas)
{
    for (const bool heated : {false, true}) {
        SCOPED_TRACE(heated ? "heated" : "cold");
        level->Clear();
        MO* flask = heated ? CandleUnder("tmo_heat_flask") : Place("tmo_heat_flask", 0.0f, 0.0f);
        ASSERT_NE(flask, nullptr);
        StandOn(flask, 0.0f);
        flask->GOAL = 1;
        Start();
        Floor(0.0f);
        flask = Find("tmo_heat_flask");
        ASSERT_NE(flask, nullptr);
        Run(100);
        CTag* gas = flask->FindTagByName("Gas");
        ASSERT_NE(gas, nullptr);
        EXPECT_EQ(gas->connectorValue > 5.0f, heated) << "the heat fills the gas";
        EXPECT_EQ(flask->m_bEventGoalReached, heated ? 1 : 0) << "the gas streams out";
        level->StartStop();
    }
}

// A switched-on blowtorch lights the candle and the bomb whose fuses lie in its flame.
TEST_F(KindsOnABoardTest, ABlowtorchLightsWhatIsInItsFlame)
{
    MO* torch = Place("tmo_heat_blowtorch", 0.0f, 0.0f);
    MO* candle = Place("tmo_candle", 0.5f, 0.0f);
    MO* bomb = Place("tmo_heat_bomb_3", 1.0f, 0.0f);
    ASSERT_TRUE(torch && candle && bomb);
    for (MO* e : {torch, candle, bomb})
        StandOn(e, 0.0f);
    CTag* flame = torch->FindTagInSubtree(3, 0);
    ASSERT_NE(flame, nullptr);
    EXPECT_GT(flame->direction.x, 0.9f) << "the blowtorch's flame points along x";
    game->SwitchElementOnOff(candle);
    EXPECT_EQ(candle->VALF, 0.0f) << "the candle is out";
    MovePointTo(candle, candle->FindTagInSubtree(3, 0), flame->position + D3DXVECTOR3(0.3f, 0.0f, 0.0f));
    MovePointTo(bomb, bomb->FindTagInSubtree(3, 0), flame->position + D3DXVECTOR3(0.15f, 0.02f, 0.0f));
    game->SwitchElementOnOff(torch);
    Start();
    Floor(-1.0f);
    candle = Find("tmo_candle");
    bomb = Find("tmo_heat_bomb_3");
    ASSERT_TRUE(candle && bomb);
    Run(20);
    EXPECT_EQ(candle->VALF, 1.0f) << "the flame lit the candle";
    EXPECT_EQ(bomb->VALF, 1.0f) << "the flame lit the bomb's fuse";
}

// Nitro dropped onto a girder explodes when it strikes it fast; dropped from a little height it does not.
TEST_F(KindsOnABoardTest, NitroExplodesWhenItStrikesHard)
{
    for (const float height : {0.3f, 1.5f}) {
        SCOPED_TRACE(height);
        level->Clear();
        ASSERT_NE(Place("tmo_girder", 0.0f, 0.0f), nullptr);
        ASSERT_NE(Place("tmo_heat_nitro", 0.0f, height), nullptr);
        Start();
        MO* nitro = Find("tmo_heat_nitro");
        ASSERT_NE(nitro, nullptr);
        Run(100);
        EXPECT_EQ(nitro->VALN, height > 1.0f ? 2 : 0);
        level->StartStop();
    }
}

// A weight dropped onto the bellows' handle presses it; the puff from its nozzle blows out a lit candle
// standing in front of it, and the bellows have blown themselves empty.
TEST_F(KindsOnABoardTest, BellowsPressedByAFallingWeightBlowOutACandle)
{
    MO* bellows = Place("tmo_wind_bellows", 0.0f, 0.0f);
    MO* candle = Place("tmo_candle", 0.5f, 0.0f);
    ASSERT_TRUE(bellows && candle && bellows->GetChild(0));
    StandOn(bellows, 0.0f);
    CTag* nozzle = bellows->FindTagInSubtree(4, 0);
    ASSERT_NE(nozzle, nullptr);
    MovePointTo(candle, candle->FindTagInSubtree(3, 0), nozzle->position + D3DXVECTOR3(0.1f, 0.0f, 0.0f));
    // The weight falls from above onto the handle.
    world->Update();
    D3DXVECTOR3 lo, hi;
    bellows->GetChild(0)->GetO(0)->GetBoundingBox(&lo, &hi);
    ASSERT_NE(Place("tmo_weight", 0.5f * (lo.x + hi.x), hi.y + 0.3f), nullptr);
    Start();
    Floor(-1.0f);
    bellows = Find("tmo_wind_bellows");
    candle = Find("tmo_candle");
    ASSERT_TRUE(bellows && candle);
    Run(10);
    EXPECT_EQ(bellows->VALF, 0.0f) << "not yet pressed";
    EXPECT_EQ(candle->VALF, 1.0f);
    Run(100);
    EXPECT_EQ(bellows->VALF, 2.0f) << "pressed and blown empty";
    EXPECT_EQ(candle->VALF, 0.0f) << "the puff blew the candle out";
}

}  // namespace
