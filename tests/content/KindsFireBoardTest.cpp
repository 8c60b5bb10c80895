// The fire, light, explosive and air kinds of the shipped game tree on a real board: each placed from its
// real template with what drives it, run by the game's own run start and step, does what its rule says.
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <string>

#include "KindsBoard.h"
#include "scene/physics/FuzeCurve.h"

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

// A balloon rises slowly on its own: its weight takes much of its lift. Tied by a rope from its string loop
// to the ring of a weight standing on the floor, it lifts the weight and carries it up on the rope, slower.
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
    Run(200);
    EXPECT_GT(weight->POS.y, rest + 0.3f) << "the balloon lifts the weight";
    EXPECT_LT(weight->POS.y, rest + 1.5f) << "slowly";
    EXPECT_LT(balloon->POS.y - weight->POS.y, 0.6f) << "on the rope";
    EXPECT_GT(balloon->POS.y, weight->POS.y);
}

TEST_F(KindsOnABoardTest, ABalloonOnItsOwnRisesSlowly)
{
    ASSERT_NE(Place("tmo_balloon", 0.0f, 0.0f), nullptr);
    Start();
    MO* balloon = Find("tmo_balloon");
    ASSERT_NE(balloon, nullptr);
    Run(200);
    EXPECT_GT(balloon->POS.y, 1.0f) << "it rises";
    EXPECT_LT(balloon->POS.y, 4.0f) << "slowly: in two seconds not much more than half the board's height";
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
// to +x, its tail fins to -x); mirrored, it flies the other way. Its weight nearly carries its lift: in three
// seconds it climbs a little, well within the board's height (7.5), and cruises a part of the way across
// the board's width (10), so that it crosses it in several seconds.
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
        Run(300);
        EXPECT_GT(zeppelin->POS.y, 0.2f) << "the zeppelin rises";
        EXPECT_LT(zeppelin->POS.y, 1.5f) << "gently";
        EXPECT_EQ(zeppelin->GetChild(0)->m_vAngularVelocity.x != 0.0f, c.on) << "the propeller turns";
        if (c.on) {
            EXPECT_GT(c.mirror * zeppelin->POS.x, 0.8f) << "the zeppelin flies nose first";
            EXPECT_LT(c.mirror * zeppelin->POS.x, 3.0f) << "at a cruise";
        } else {
            EXPECT_LT(std::fabs(zeppelin->POS.x), 0.01f) << "without its propeller it only rises";
        }
        level->StartStop();
    }
}

// A lit candle under the fuse of a cannon and of a rocket lights it; three seconds later the cannon shoots
// its ball out along its barrel and the rocket leaves its rack; three seconds into its flight the rocket
// explodes. Both stay in the picture of a board 10 wide and 7.5 high: the ball lands a few units away, and
// the rocket, whose thrust little more than carries it, climbs a few units off to the right of its rack.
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
        // The flight: the highest point, where the ball first comes down to the floor, where the rocket bursts.
        float apex = start.y;
        D3DXVECTOR3 end = start;
        bool ended = false;
        for (int i = 0; i < 400 && !ended; ++i) {
            const D3DXVECTOR3 before = shot->POS;
            Run(1);
            apex = std::fmax(apex, shot->POS.y);
            ended = cannon ? shot->POS.y < 0.1f : gun->VALF == 3.0f;
            end = cannon ? shot->POS : before;
        }
        ASSERT_TRUE(ended) << (cannon ? "the ball came down" : "the rocket burst");
        if (cannon) {
            EXPECT_EQ(gun->VALF, 3.0f) << "the cannon has fired";
            EXPECT_GT(end.x - start.x, 1.0f) << "the ball flies along the barrel";
            EXPECT_LT(end.x - start.x, 6.0f) << "and lands on the board";
            EXPECT_GT(apex - start.y, 0.1f) << "in an arc";
            EXPECT_LT(apex - start.y, 2.0f);
        } else {
            EXPECT_EQ(shot->m_bVisible, 0) << "the rocket has exploded";
            EXPECT_GT(end.y - start.y, 1.5f) << "the rocket climbs";
            EXPECT_LT(end.y - start.y, 6.0f) << "and bursts within the board's height";
            EXPECT_GT(end.x - start.x, 0.5f) << "off to the right, as its rack leans";
            EXPECT_LT(end.x - start.x, 5.0f) << "and not beyond the board";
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
