// The operations on selected elements: the turn, flip and switch tables, lock and goal, the restore of a
// refused operation, and the re-laying of a turned fuze.
#include "game/GameBoard.h"

#include <cmath>

#include "app/QORApp.h"

namespace {

using game_board::GameBoardTest;

const float kHalfPi = 1.5707964f;
const float kPi = 3.1415927f;
const float kSixteenth = kPi / 16.0f;
const BYTE kFlip = 0x80;
const BYTE kTurn = 0x40;
const BYTE kGoal = 0x20;
const BYTE kSwitch = 0x10;
const BYTE kAll = 0xF8;

class GameElementOpsTest : public GameBoardTest {
protected:
    // A selected element whose rope is tied to an element 4.0 away: every operation on the selection is
    // refused, since the rope would be longer than 3.0.
    MO* Tethered(const char* name, int kind, BYTE bits)
    {
        MO* e = Element(name, kind, bits);
        Link(Tag(e, "Rope01", 0, 0), Tag(Element("tmo_post", 1, 0, 4, 0), "Rope02", 4, 0));
        return Select(e);
    }
    float TurnedAngle(MO* e, BYTE direction)
    {
        game->TurnElement(e, direction);
        return e->ROT.z;
    }
};

TEST_F(GameElementOpsTest, AStraightPipeHasTwoOrientationsAndMovesItsEnds)
{
    MO* pipe = Element("tmo_pipe", 20, kTurn);
    Object(pipe, "body");
    M3DObject* endA = Object(pipe, "end_a");
    M3DObject* endB = Object(pipe, "end_b");
    endA->POSREL.z = 0.5f;
    const float expected[4] = {kHalfPi, 0.0f, kHalfPi, 0.0f};
    for (int i = 0; i < 4; ++i)
        EXPECT_NEAR(TurnedAngle(pipe, 1), expected[i], 1e-6f) << i;
    EXPECT_NEAR(endA->POSREL.x, -0.333f, 1e-6f);
    EXPECT_NEAR(endB->POSREL.x, 0.333f, 1e-6f);
    EXPECT_FLOAT_EQ(endA->POSREL.z, 0.5f);
    game->TurnElement(pipe, 0);
    EXPECT_NEAR(pipe->ROT.z, kHalfPi, 1e-6f);  // |-pi/2|
    EXPECT_NEAR(endA->POSREL.y, -0.333f, 1e-6f);
    EXPECT_NEAR(endB->POSREL.y, 0.333f, 1e-6f);
}

TEST_F(GameElementOpsTest, TurnTableByNameAndKind)
{
    // A plain element turns by pi/16; the remainder keeps a negative angle negative.
    MO* crate = Element("tmo_crate", 1, kTurn);
    EXPECT_NEAR(TurnedAngle(crate, 0), -kSixteenth, 1e-6f);
    // No turn bit, a BKS 2 ancestor, kinds 8 and 2.
    MO* fixed = Element("tmo_crate", 1, 0);
    EXPECT_EQ(TurnedAngle(fixed, 1), 0.0f);
    MO* group = Element("group", 0, 0);
    group->BKS = 2;
    EXPECT_EQ(TurnedAngle(Element("tmo_crate", 1, kTurn, 0, 0, group), 1), 0.0f);
    EXPECT_EQ(TurnedAngle(Element("tmo_zone", 8, kTurn), 1), 0.0f);
    EXPECT_EQ(TurnedAngle(Element("tmo_domino", 2, kTurn), 1), 0.0f);
    // The whistle is mirrored instead.
    MO* whistle = Element("tmo_pipe_whistle", 21, kTurn);
    game->TurnElement(whistle, 1);
    EXPECT_FLOAT_EQ(whistle->SCAL.x, -1.0f);
    EXPECT_EQ(whistle->m_bUnscaledOffset, 1);
    EXPECT_EQ(whistle->ROT.z, 0.0f);
    // The second 3D object of a bucket follows the turn at 0.1 above the middle.
    MO* bucket = Element("tmo_bucket", 70, kTurn);
    Object(bucket, "body");
    M3DObject* handle = Object(bucket, "handle");
    game->TurnElement(bucket, 1);
    EXPECT_NEAR(handle->POSREL.x, -0.1f * std::sin(kSixteenth), 1e-6f);
    EXPECT_NEAR(handle->POSREL.y, 0.1f * std::cos(kSixteenth), 1e-6f);
}

TEST_F(GameElementOpsTest, RangeLimitedTurnsKeepTheirLastAllowedAngle)
{
    // A heat cannon facing right turns within [-0.6283185, 1.2566371); one facing nowhere never turns.
    MO* cannon = Element("tmo_heat_cannon", 47, kTurn);
    MO* barrel = Part(cannon, "barrel");
    CTag* aim = Tags(barrel, {{"Direction", D3DXVECTOR3(0, 0, 0), D3DXVECTOR3(1, 0, 0)}})[0];
    for (int i = 0; i < 10; ++i)
        game->TurnElement(cannon, 1);
    EXPECT_NEAR(barrel->ROT.z, 6 * kSixteenth, 1e-5f);
    aim->direction = D3DXVECTOR3(-1, 0, 0);
    game->TurnElement(cannon, 1);
    EXPECT_NEAR(barrel->ROT.z, 6 * kSixteenth, 1e-5f);  // 7/16 pi lies beyond 0.6283185
    aim->direction = D3DXVECTOR3(0, 1, 0);
    game->TurnElement(cannon, 0);
    EXPECT_NEAR(barrel->ROT.z, 6 * kSixteenth, 1e-5f);
    // A heat rocket within [-pi/4, pi/4).
    MO* rocket = Element("tmo_heat_rocket", 46, kTurn);
    for (int i = 0; i < 6; ++i)
        game->TurnElement(rocket, 1);
    EXPECT_NEAR(rocket->ROT.z, 3 * kSixteenth, 1e-5f);
    // Kind 62 turns its first child within [-pi, 0] unmirrored, within [0, pi] mirrored.
    MO* force = Element("tmo_force", 62, kTurn);
    MO* propeller = Part(force, "propeller");
    game->TurnElement(force, 1);
    EXPECT_EQ(propeller->ROT.z, 0.0f);
    game->TurnElement(force, 0);
    EXPECT_NEAR(propeller->ROT.z, -kPi / 8, 1e-6f);
    force->SCAL.x = -1.0f;
    propeller->ROT.z = 0.0f;
    game->TurnElement(force, 0);
    EXPECT_EQ(propeller->ROT.z, 0.0f);
}

TEST_F(GameElementOpsTest, AWallTurnsAQuarterAboutItsMiddle)
{
    MO* wall = Select(Element("tmo_wall", 9, kTurn));
    for (int i = 0; i < 3; ++i) {
        MO* segment = Part(wall, "segment");
        segment->m_bRelativePosition = 1;
        segment->POSREL = D3DXVECTOR3(0.2f * static_cast<float>(i), 0, 0);
    }
    world->Refresh(nullptr);
    game->m_nZoneHandle = 3;
    game->TurnElement(wall, 1);
    EXPECT_EQ(wall->VALN, 1);
    EXPECT_NEAR(wall->GetChild(0)->POSREL.y, -0.2f, 1e-6f);
    EXPECT_NEAR(wall->GetChild(2)->POSREL.y, 0.2f, 1e-6f);
    EXPECT_NEAR(wall->GetChild(2)->POSREL.x, 0.0f, 1e-6f);
    EXPECT_NEAR(wall->POSREL.x, 0.2f, 1e-6f);
    EXPECT_EQ(game->m_nZoneHandle, 0);
    game->TurnElement(wall, 0);
    EXPECT_EQ(wall->VALN, 0);
    EXPECT_NEAR(wall->GetChild(0)->POSREL.x, -0.2f, 1e-6f);
}

TEST_F(GameElementOpsTest, FlippingTwiceRestoresTheMirrorAndTheFirstChildsAngle)
{
    MO* force = Element("tmo_force", 62, kFlip);
    MO* propeller = Part(force, "propeller");
    propeller->ROT.z = 0.3f;
    game->FlipElement(force);
    EXPECT_FLOAT_EQ(force->SCAL.x, -1.0f);
    EXPECT_FLOAT_EQ(propeller->ROT.z, -0.3f);
    game->FlipElement(force);
    EXPECT_FLOAT_EQ(force->SCAL.x, 1.0f);
    EXPECT_FLOAT_EQ(propeller->ROT.z, 0.3f);
    EXPECT_EQ(force->m_bUnscaledOffset, 1);
    // Without the flip bit nothing changes; kind 7 turns a quarter instead of only mirroring.
    MO* plain = Element("tmo_crate", 1, 0);
    game->FlipElement(plain);
    EXPECT_FLOAT_EQ(plain->SCAL.x, 1.0f);
    MO* ramp = Element("tmo_ramp", 7, kFlip);
    game->FlipElement(ramp);
    EXPECT_NEAR(ramp->ROT.z, kHalfPi, 1e-6f);
    EXPECT_FLOAT_EQ(ramp->SCAL.x, -1.0f);
    // The power switch (33) is not mirrored: its body and its lever turn upside down.
    MO* power = Element("tmo_power_switch", 33, kFlip);
    M3DObject* body = Object(power);
    MO* lever = Part(power, "tmo_power_switch_lever");
    M3DObject* handle = Object(lever);
    game->FlipElement(power);
    EXPECT_FLOAT_EQ(power->SCAL.x, 1.0f);
    EXPECT_FLOAT_EQ(body->SCAL.y, -1.0f);
    EXPECT_FLOAT_EQ(handle->SCAL.y, -1.0f);
}

TEST_F(GameElementOpsTest, SwitchTableAndTheEventGoalOfACandle)
{
    MO* gravity = Element("tmo_gravity_switch", 44, kSwitch);
    const float cycle[4] = {1.0f, 2.0f, 0.0f, 1.0f};
    for (float expected : cycle) {
        game->SwitchElementOnOff(gravity);
        EXPECT_FLOAT_EQ(gravity->VALF, expected);
    }
    MO* power = Element("tmo_power_switch", 33, kSwitch);
    MO* lever = Part(power, "tmo_power_switch_lever");
    lever->ROT.x = 1.0f;
    game->SwitchElementOnOff(power);
    EXPECT_FLOAT_EQ(lever->ROT.x, -1.0f);
    game->SwitchElementOnOff(power);
    EXPECT_FLOAT_EQ(lever->ROT.x, 1.0f);
    EXPECT_FLOAT_EQ(power->VALF, 0.0f);
    MO* valve = Element("tmo_pipe_ventil", 23, kSwitch);
    MO* wheel = Part(valve, "handle");
    for (float expected : {kHalfPi, 0.0f}) {
        game->SwitchElementOnOff(valve);
        EXPECT_FLOAT_EQ(wheel->ROTREL.z, expected);
    }
    EXPECT_EQ(wheel->m_bRelativeRotation, 1);
    // Not switchable: no bit 4, or below a BKS 2 group.
    MO* mute = Element("tmo_candle", 0, 0);
    game->SwitchElementOnOff(mute);
    EXPECT_FLOAT_EQ(mute->VALF, 0.0f);

    // A burning goal candle put out counts its event goal once it differs from its start value.
    MO* candle = Element("tmo_candle", 0, kSwitch);
    Object(candle, "wax");
    M3DObject* flame = Object(candle, "flame");
    candle->GOAL = 1;
    candle->VALF = 1.0f;
    candle->m_fStartVALF = 1.0f;
    level->m_nGoalsRequired = 2;
    game->SwitchElementOnOff(candle);
    EXPECT_FLOAT_EQ(candle->VALF, 0.0f);
    EXPECT_EQ(flame->VISIBLE, 0);
    EXPECT_EQ(level->m_nGoalsReached, 1);
    game->SwitchElementOnOff(candle);
    EXPECT_EQ(flame->VISIBLE, 1);
    EXPECT_EQ(level->m_nGoalsReached, 1);
}

TEST_F(GameElementOpsTest, LockDropsGoalAndTargetsGoalLocksInTheEditorOnly)
{
    MO* marked = Element("tmo_crate", 1, kGoal);
    MO* target = Element("tmo_zone", 8, 0);
    MO* pointer = Element("tmo_ball", 13, 0);
    marked->GOAL = 1;
    marked->m_pLinkedMO = target;
    marked->CONNECTED_TO = 4;
    pointer->m_pLinkedMO = marked;
    pointer->CONNECTED_TO = 2;
    game->ToggleLock(marked);
    EXPECT_EQ(marked->UNLOCKED, 1);
    EXPECT_EQ(marked->GOAL, 0);
    EXPECT_EQ(marked->m_pLinkedMO, nullptr);
    EXPECT_EQ(marked->CONNECTED_TO, -1);
    EXPECT_EQ(pointer->m_pLinkedMO, nullptr);
    EXPECT_EQ(pointer->CONNECTED_TO, -1);

    game->ToggleGoal(marked);
    EXPECT_EQ(marked->GOAL, 1);
    EXPECT_EQ(marked->UNLOCKED, 0);
    game->m_bGameMode = 1;
    game->ToggleGoal(marked);
    EXPECT_EQ(marked->GOAL, 1);
    game->m_bGameMode = 0;
    MO* noBit = Element("tmo_crate", 1, 0);
    game->ToggleGoal(noBit);
    EXPECT_EQ(noBit->GOAL, 0);
}

// Every operation refused by the check gets the saved state back, also where a second application would
// not undo it (lock, goal, the gravity switch, a turn held at the end of its range).
TEST_F(GameElementOpsTest, ARefusedOperationRestoresTheStateOfEveryElementItTouched)
{
    struct Case {
        const char* name;
        int kind;
        int32_t code;
        BYTE direction;
        void (*prepare)(MO* e, MO* other);
        bool (*same)(MO* e, MO* other);
    };
    const Case cases[] = {
        {"tmo_crate", 1, 4, 0,
         [](MO* e, MO* other) {
             e->GOAL = 1;
             e->m_pLinkedMO = other;
             e->CONNECTED_TO = 3;
             other->m_pLinkedMO = e;
             other->CONNECTED_TO = 5;
         },
         [](MO* e, MO* other) {
             return e->UNLOCKED == 0 && e->GOAL == 1 && e->m_pLinkedMO == other && e->CONNECTED_TO == 3 &&
                    other->m_pLinkedMO == e && other->CONNECTED_TO == 5;
         }},
        {"tmo_crate", 1, 5, 0, [](MO* e, MO*) { e->UNLOCKED = 1; },
         [](MO* e, MO*) { return e->GOAL == 0 && e->UNLOCKED == 1; }},
        {"tmo_gravity_switch", 44, 3, 0, [](MO* e, MO*) { e->VALF = 1.0f; },
         [](MO* e, MO*) { return e->VALF == 1.0f; }},
        // At 0.7 a further counter-clockwise step lies beyond pi/4: nothing turns, and turning back would not
        // undo that nothing.
        {"tmo_heat_rocket", 46, 1, 1, [](MO* e, MO*) { e->ROT.z = 0.7f; }, [](MO* e, MO*) { return e->ROT.z == 0.7f; }},
        {"tmo_crate", 1, 1, 0, [](MO* e, MO*) { e->ROT.z = 0.5f; }, [](MO* e, MO*) { return e->ROT.z == 0.5f; }},
        {"tmo_force", 62, 2, 0,
         [](MO* e, MO*) {
             MO* propeller = e->GetWorld()->CreateMO("propeller");
             e->AddChild(propeller);
             propeller->ROT.z = 0.25f;
         },
         [](MO* e, MO*) {
             return e->SCAL.x == 1.0f && e->GetChild(0)->ROT.z == 0.25f && e->GetChild(0)->SCAL.x == 1.0f;
         }},
    };
    App().m_dGameTime = 42.0;
    for (const Case& c : cases) {
        MO* e = Tethered(c.name, c.kind, kAll);
        MO* other = Element("tmo_other", 1, 0);
        c.prepare(e, other);
        game->m_pMatSelection = game->m_pMatSelectionValid;
        game->m_dLastActionTime = 0.0;
        game->ApplyToSelection(c.code, c.direction);
        EXPECT_TRUE(c.same(e, other)) << c.name << " " << c.code;
        EXPECT_EQ(game->m_pMatSelection, game->m_pMatSelectionInvalid);
        EXPECT_EQ(game->m_dLastActionTime, 42.0) << c.code;
        EXPECT_EQ(level->m_bModified, 1);
        e->DisconnectAllTags();
        game->m_pLevel->RemoveElements(game->m_pSelection);
    }
}

TEST_F(GameElementOpsTest, AnAcceptedOperationStaysAndFixedOrBarElementsAreLeftAlone)
{
    MO* crate = Select(Element("tmo_crate", 1, kAll));
    MO* pinned = Select(Element("tmo_crate", 1, kAll, 1, 0));
    pinned->FIXED = 1;
    game->m_dLastActionTime = 0.0;
    game->ApplyToSelection(1, 1);
    EXPECT_NEAR(crate->ROT.z, kSixteenth, 1e-6f);
    EXPECT_EQ(pinned->ROT.z, 0.0f);
    EXPECT_EQ(game->m_dLastActionTime, 0.0);
    // Switching is for the editor; nothing at all while the level runs.
    game->m_bGameMode = 1;
    MO* gravity = Select(Element("tmo_gravity_switch", 44, kAll));
    game->ApplyToSelection(3, 0);
    EXPECT_EQ(gravity->VALF, 0.0f);
    game->m_bGameMode = 0;
    level->m_bRunning = 1;
    game->ApplyToSelection(3, 0);
    EXPECT_EQ(gravity->VALF, 0.0f);
    level->m_bRunning = 0;
}

TEST_F(GameElementOpsTest, TurningALaidFuzeReturnsItToTheBarAndPutsAFuzeDummyOnTheCursor)
{
    Part(game->m_pElementBars, "tmo_fuze_dummy");
    Part(manager->GetTemplateWorld()->GetRoot(), "tmo_fuze_dummy");
    MO* fuze = Select(Element("tmo_fuze", 0, kTurn));
    Part(fuze, "key");
    game->m_bGameMode = 1;
    game->m_pFuzeBeingLaid = fuze;
    game->ApplyToSelection(1, 1);
    EXPECT_EQ(game->m_pFuzeBeingLaid, nullptr);
    MO* entry = level->m_pBarRoot->FindByName("tmo_fuze_dummy", 0);
    ASSERT_NE(entry, nullptr);
    EXPECT_EQ(entry->COUNT, 1);
    EXPECT_EQ(game->m_pDragOrigin, level->m_pBarRoot);
    EXPECT_EQ(game->m_pDragBarEntry, entry);
    ASSERT_EQ(game->m_pSelection->GetChildCount(), 1);
    EXPECT_STREQ(game->m_pSelection->GetChild(0)->NAME, "tmo_fuze_dummy");
    EXPECT_EQ(level->m_pElementsRoot->FindByName("tmo_fuze", 0), nullptr);

    // A fuze selected with other elements stays where it is while the others turn.
    game->m_pLevel->RemoveElements(game->m_pSelection);
    MO* second = Select(Element("tmo_fuze", 0, kTurn));
    MO* crate = Select(Element("tmo_crate", 1, kTurn));
    game->ApplyToSelection(1, 1);
    EXPECT_EQ(second->GetParent(), game->m_pSelection);
    EXPECT_EQ(second->ROT.z, 0.0f);
    EXPECT_NEAR(crate->ROT.z, kSixteenth, 1e-6f);
}

}  // namespace
