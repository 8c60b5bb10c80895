// The kind table of the element rules, the dispatch through it, the kept sounds and the chores the
// rules share.
#include "scene/level/rules/ElementKinds.h"

#include <algorithm>
#include <array>
#include <cstring>

#include "engine/sound/SoundObject.h"
#include "scene/level/Level.h"
#include "scene/level/LevelHost.h"
#include "scene/level/LevelInternal.h"
#include "scene/objects/M3DObject.h"
#include "scene/objects/MO.h"
#include "scene/physics/PhysicsBody.h"
#include "scene/physics/PhysicsWorld.h"

namespace elementrules {

namespace {

using Table = std::array<CElementKind, kRowCount>;

// One row of the table, filled by chained calls.
class RowBuilder {
public:
    // The builder keeps a reference into the table, so it must not outlive it, and the row index
    // is not checked: it has to lie below kRowCount. Row and kind are separate arguments because
    // elements known by name have rows of their own with kind 0.
    RowBuilder(Table& table, int32_t row, int32_t kind, const char* name, uint32_t flags)
        : m_Row(table[static_cast<size_t>(row)])
    {
        m_Row.kind = kind;
        m_Row.name = name;
        m_Row.flags = flags;
    }
    // A second call for the same slot replaces the earlier rule. Slots that are not set keep the
    // value of the empty row, and RunRule tests for a null rule before it calls one.
    RowBuilder& On(ERuleSlot slot, ElementRule rule)
    {
        m_Row.rules[slot] = rule;
        return *this;
    }
    // The mask comes before the two damping values here, so a row that sets damping must also give
    // a mask. The default of -1 is written into the row like any other value.
    RowBuilder& Body(float bounce, float friction, float density, int32_t mask = -1, float linear = -1.0f,
                     float angular = -1.0f)
    {
        m_Row.body.bounce = bounce;
        m_Row.body.friction = friction;
        m_Row.body.density = density;
        m_Row.body.forceFieldMask = mask;
        m_Row.body.linearDamping = linear;
        m_Row.body.angularDamping = angular;
        return *this;
    }
    RowBuilder& Fuse(float seconds)
    {
        m_Row.fuse = seconds;
        return *this;
    }

private:
    CElementKind& m_Row;
};

// Loose kinds need no after-physics rule of their own: UpdateElementsAfterPhysics sees this flag,
// copies the body's pose to the element and tests the goal zones.
constexpr uint32_t kLoose = kFlagLooseBody;
// Includes the loose flag, so these explosives also follow their bodies without an after-physics
// rule.
constexpr uint32_t kFuseLitExplosive = kFlagHoldsFlame | kFlagFuseLit | kFlagExplosive | kFlagLooseBody;

// Candles: by name, and the two candle kinds.
void CandleRow(Table& t, int32_t row, int32_t kind, const char* name)
{
    // The same rule sits in both frame slots. Kinds 46 and 47 start from this row and add one rule
    // each afterwards, so a change here reaches all three candle rows.
    RowBuilder(t, row, kind, name, kFlagCandle)
        .On(kSlotPhysicsB, PhysicsCandle)
        .On(kSlotCreateEffects, EffectsCandle)
        .On(kSlotSource, CandleFire)
        .On(kSlotFrameRunning, FlameFollowsPoint)
        .On(kSlotFrame, FlameFollowsPoint);
}

void BallRow(Table& t, int32_t kind, const char* name)
{
    RowBuilder(t, kind, kind, name, kFlagBall | kLoose).On(kSlotPhysicsB, PhysicsBodies);
}

void TimedBombRow(Table& t, int32_t kind, const char* name, float fuse)
{
    // The three timed bombs differ only in kind, name and fuse time; body values and rules are
    // shared.
    RowBuilder(t, kind, kind, name, kFuseLitExplosive)
        .Body(0.2f, 0.2f, 0.7f)
        .Fuse(fuse)
        .On(kSlotPhysicsB, PhysicsBodies)
        .On(kSlotCreateEffects, EffectsFuzeSparks)
        .On(kSlotRemoveEffects, RemoveExplosion)
        .On(kSlotSource, FuseBurning)
        .On(kSlotSpent, SpentExplosive)
        .On(kSlotFrameRunning, FlameFollowsPoint);
}

void PlainRow(Table& t, int32_t kind, const char* name, ERuleSlot selection)
{
    // The caller chooses the slot in which PhysicsBodies runs, so the same rule can make bodies in
    // either the A or the B physics slot.
    RowBuilder(t, kind, kind, name, kFlagNone).On(selection, PhysicsBodies);
}

// Kinds 1 to 39.
void FirstKinds(Table& t)
{
    // Numbers without a row, here 21, 22, 28, 29 and 31, keep an empty row whose kind does not
    // match its index. ElementKindOf notices that and goes on to the name tests.
    RowBuilder(t, 1, 1, "crate", kLoose).Body(0.2f, 0.3f, 0.2f).On(kSlotPhysicsB, PhysicsBodies);
    RowBuilder(t, 2, 2, "domino", kLoose).Body(0.1f, 0.3f, 0.3f).On(kSlotPhysicsB, PhysicsBodies);
    RowBuilder(t, 3, 3, "catapult", kFlagNone)
        .On(kSlotPhysicsB, PhysicsCatapult)
        .On(kSlotMechanic, CatapultThrow)
        .On(kSlotAfterPhysics, CatapultArmSync);
    RowBuilder(t, 4, 4, "spring", kFlagNone).On(kSlotPhysicsB, PhysicsBodies).On(kSlotRundown, SpringBounce);
    PlainRow(t, 5, "", kSlotPhysicsA);
    PlainRow(t, 6, "", kSlotPhysicsA);
    RowBuilder(t, 7, 7, "magnet", kFlagNone).On(kSlotPhysicsA, PhysicsMagnet).On(kSlotCreateEffects, EffectsMagnet);
    RowBuilder(t, 8, 8, "goal zone", kFlagNone);
    RowBuilder(t, 9, 9, "pulsing marker", kFlagNone).On(kSlotFrame, MarkerPulse);
    RowBuilder(t, 10, 10, "loose body A", kLoose).Body(0.1f, 0.2f, 0.2f).On(kSlotPhysicsA, PhysicsBodies);
    RowBuilder(t, 11, 11, "trap door", kFlagNone).On(kSlotPhysicsB, PhysicsTrapDoor).On(kSlotAfterPhysics, TrapDoor);
    // The robot is not flagged loose, because RobotSync takes over its pose and those of its
    // wheels; with the flag as well, its goal zones would be tested twice per step.
    RowBuilder(t, 12, 12, "robot", kFlagNone)
        .Body(0.1f, 0.3f, 0.5f)
        .On(kSlotPhysicsB, PhysicsRobot)
        .On(kSlotCreateEffects, EffectsRobot)
        .On(kSlotAfterPhysics, RobotSync);
    BallRow(t, 13, "beach ball");
    BallRow(t, 14, "basketball");
    BallRow(t, 15, "tennis ball");
    BallRow(t, 16, "billiard ball");
    BallRow(t, 17, "table-tennis ball");
    BallRow(t, 18, "steel ball");
    // BallRow sets no body values, so they are filled in here, after the rows exist. These lists
    // end with the force field mask, whereas Body takes it as its fourth argument: the beach ball
    // has mask 1, the steel ball 3 and the others -1.
    t[13].body = {0.5f, 0.2f, 0.1f, 0.007f, 0.004f, 1};
    t[14].body = {0.7f, 0.3f, 0.3f, -1.0f, -1.0f, -1};
    t[15].body = {0.7f, 0.2f, 0.5f, -1.0f, -1.0f, -1};
    t[16].body = {0.2f, 0.2f, 0.7f, -1.0f, -1.0f, -1};
    t[17].body = {0.9f, 0.01f, 0.1f, 0.00002f, -1.0f, -1};
    t[18].body = {0.2f, 0.2f, 0.7f, -1.0f, -1.0f, 3};
    RowBuilder(t, 19, 19, "boiler", kFlagNone)
        .On(kSlotPhysicsA, PhysicsBodies)
        .On(kSlotCreateEffects, EffectsBoiler)
        .On(kSlotSource, BoilerSteam)
        .On(kSlotRundown, BoilerCooling);
    RowBuilder(t, 20, 20, "stretch pipe", kFlagNone).On(kSlotPhysicsA, PhysicsPipe);
    // PrepareValve and ValveState belong to one kind but run at different times: the first in the
    // prepare slot of a run, the second after each physics update.
    RowBuilder(t, 23, 23, "steam valve", kFlagNone)
        .On(kSlotPhysicsA, PhysicsPipe)
        .On(kSlotAfterPhysics, ValveState)
        .On(kSlotPrepareRun, PrepareValve);
    RowBuilder(t, 24, 24, "steam engine", kFlagNone)
        .On(kSlotPhysicsA, PhysicsBodies)
        .On(kSlotFrameRunning, SteamEngineFrame);
    RowBuilder(t, 25, 25, "steam whistle", kFlagNone)
        .On(kSlotPhysicsA, PhysicsPipe)
        .On(kSlotAfterPhysics, WhistleSound);
    RowBuilder(t, 26, 26, "loose body B", kLoose).Body(0.1f, 0.2f, 0.25f, 3).On(kSlotPhysicsA, PhysicsBodies);
    PlainRow(t, 27, "belt hammer", kSlotPhysicsA);
    PlainRow(t, 30, "belt axle pair", kSlotPhysicsB);
    RowBuilder(t, 32, 32, "battery", kFlagNone).On(kSlotPhysicsB, PhysicsBodies).On(kSlotDrive, Battery);
    RowBuilder(t, 33, 33, "power switch", kFlagNone)
        .On(kSlotPhysicsB, PhysicsBodies)
        .On(kSlotRemoveEffects, RemoveContactSparks)
        .On(kSlotDrive, PowerSwitchLever);
    PlainRow(t, 34, "", kSlotPhysicsB);
    RowBuilder(t, 35, 35, "electric motor", kFlagNone).On(kSlotPhysicsB, PhysicsVoiceOff).On(kSlotDrive, ElectricMotor);
    PlainRow(t, 36, "dynamo", kSlotPhysicsB);
    RowBuilder(t, 37, 37, "lamp", kFlagNone)
        .On(kSlotPhysicsA, PhysicsBodies)
        .On(kSlotCreateEffects, EffectsLamp)
        .On(kSlotLamp, LampPower)
        .On(kSlotFrame, LampGlow);
    RowBuilder(t, 38, 38, "electric bell", kFlagNone).On(kSlotPhysicsA, PhysicsVoiceOff).On(kSlotDrive, ElectricBell);
    RowBuilder(t, 39, 39, "electric charge", kFlagExplosive)
        .On(kSlotPhysicsB, PhysicsBodies)
        .On(kSlotRemoveEffects, RemoveExplosion)
        .On(kSlotSpent, SpentExplosive)
        .On(kSlotDrive, ElectricCharge);
}

// Kinds 40 to 59.
void MiddleKinds(Table& t)
{
    RowBuilder(t, 40, 40, "power meter", kFlagNone).On(kSlotPhysicsA, PhysicsBodies).On(kSlotRundown, PowerMeter);
    RowBuilder(t, 41, 41, "solar cell", kFlagNone).On(kSlotPhysicsA, PhysicsBodies).On(kSlotReceiver, LightReceiver);
    RowBuilder(t, 42, 42, "spark gap", kFlagNone).On(kSlotPhysicsA, PhysicsBodies).On(kSlotSpark, SparkGap);
    RowBuilder(t, 43, 43, "rotary contact", kFlagNone)
        .On(kSlotPhysicsA, PhysicsBodies)
        .On(kSlotRemoveEffects, RemoveContactSparks);
    RowBuilder(t, 44, 44, "gravity switch", kFlagNone)
        .On(kSlotPhysicsA, PhysicsBodies)
        .On(kSlotCreateEffects, EffectsGravitySwitch)
        .On(kSlotGravity, GravitySwitch);
    RowBuilder(t, 45, 45, "push button", kFlagNone)
        .On(kSlotPhysicsB, PhysicsPushButton)
        .On(kSlotMechanic, PushButtonSpring)
        .On(kSlotDrive, PushButtonPress)
        .On(kSlotAfterPhysics, ChildZeroSync);
    CandleRow(t, 46, 46, "tilt candle");
    // Added straight to the row after CandleRow, which knows nothing of this slot; calling
    // CandleRow for the row again would leave the rule in place.
    t[46].rules[kSlotMechanic] = TiltCandle;
    CandleRow(t, 47, 47, "speed candle");
    t[47].rules[kSlotAfterPhysics] = SpeedCandle;
    RowBuilder(t, 48, 48, "fuse charge", kFuseLitExplosive)
        .Body(0.1f, 0.3f, 0.2f)
        .Fuse(3.0f)
        .On(kSlotPhysicsB, PhysicsBodies)
        .On(kSlotCreateEffects, EffectsFuzeSparks)
        .On(kSlotSource, FuseBurning)
        .On(kSlotSpent, SpentExplosive)
        .On(kSlotFrameRunning, FlameFollowsPoint);
    // The cannon burns a fuse of 3 seconds but is neither explosive nor loose: it is the ball,
    // child 1, that CannonBallFlight moves.
    RowBuilder(t, 49, 49, "cannon", kFlagHoldsFlame | kFlagFuseLit)
        .Fuse(3.0f)
        .On(kSlotPhysicsB, PhysicsCannon)
        .On(kSlotCreateEffects, EffectsFuzeSparks)
        .On(kSlotRemoveEffects, RemoveCannonSmoke)
        .On(kSlotSource, FuseBurning)
        .On(kSlotAfterPhysics, CannonBallFlight)
        .On(kSlotFrameRunning, FlameFollowsPoint)
        .On(kSlotFrame, FlameFollowsPoint);
    PlainRow(t, 50, "heated spinner", kSlotPhysicsB);
    t[50].rules[kSlotPrepareRun] = PrepareSpinner;
    // Unlike the cannon, the rocket uses its own rule in the plain frame slot, while the flame
    // follows its point in the running one.
    RowBuilder(t, 51, 51, "rocket", kFlagHoldsFlame | kFlagFuseLit)
        .Fuse(3.0f)
        .On(kSlotPhysicsB, PhysicsRocket)
        .On(kSlotCreateEffects, EffectsFuzeSparks)
        .On(kSlotRemoveEffects, RemoveRocketEffects)
        .On(kSlotSource, FuseBurning)
        .On(kSlotAfterPhysics, RocketFlight)
        .On(kSlotFrameRunning, FlameFollowsPoint)
        .On(kSlotFrame, RocketExhaustFrame);
    RowBuilder(t, 52, 52, "blowtorch", kFlagHoldsFlame)
        .On(kSlotPhysicsB, PhysicsBodies)
        .On(kSlotCreateEffects, EffectsBlowtorch)
        .On(kSlotSource, BlowtorchFire)
        .On(kSlotFrameRunning, FlameFollowsPoint)
        .On(kSlotFrame, FlameFollowsPoint);
    RowBuilder(t, 53, 53, "gas flask", kFlagNone)
        .On(kSlotPhysicsB, PhysicsVoiceOff)
        .On(kSlotCreateEffects, EffectsGasFlask)
        .On(kSlotRemoveEffects, RemoveGas)
        .On(kSlotRundown, GasFlask);
    RowBuilder(t, 55, 55, "brick wall", kFlagNone)
        .On(kSlotPhysicsB, PhysicsBodies)
        .On(kSlotRemoveEffects, RemoveBrickBursts);
    RowBuilder(t, 56, 56, "nitro", kFlagExplosive | kLoose)
        .Body(0.1f, 0.3f, 0.2f)
        .On(kSlotPhysicsB, PhysicsBodies)
        .On(kSlotRemoveEffects, RemoveExplosion)
        .On(kSlotSpent, SpentExplosive);
    // Nitro carries the explosive flag without a fuse or a source rule, so no FuseBurning step is
    // reached through this row.
    RowBuilder(t, 57, 57, "short flame", kFlagNone).Fuse(3.0f).On(kSlotSource, FuseBurning);
    RowBuilder(t, 58, 58, "windmill", kFlagWindMaker)
        .On(kSlotPhysicsB, PhysicsWindField)
        .On(kSlotPrepareRun, PrepareWindMaker)
        .On(kSlotCreateEffects, EffectsWindmill)
        .On(kSlotRemoveEffects, RemoveWindCones)
        .On(kSlotSource, WindMaker)
        .On(kSlotRundown, WindmillSpinDown);
    RowBuilder(t, 59, 59, "bellows", kFlagWindMaker)
        .On(kSlotPhysicsB, PhysicsWindField)
        .On(kSlotPrepareRun, PrepareWindMaker)
        .On(kSlotCreateEffects, EffectsBellows)
        .On(kSlotRemoveEffects, RemoveWindCones)
        .On(kSlotMechanic, BellowsPuff)
        .On(kSlotSource, WindMaker);
}

// Kinds 60 to 78.
void LastKinds(Table& t)
{
    RowBuilder(t, 60, 60, "flag", kFlagNone)
        .On(kSlotPhysicsB, PhysicsBodies)
        .On(kSlotCreateEffects, EffectsFlag)
        .On(kSlotRemoveEffects, RemoveFlagCloth)
        .On(kSlotReceiver, FlagWind);
    RowBuilder(t, 61, 61, "blower", kFlagWindMaker)
        .On(kSlotPhysicsB, PhysicsWindField)
        .On(kSlotPrepareRun, PrepareWindMaker)
        .On(kSlotCreateEffects, EffectsBlower)
        .On(kSlotRemoveEffects, RemoveWindCones)
        .On(kSlotSource, WindMaker)
        .On(kSlotReceiver, BlowerPower)
        .On(kSlotDrive, BlowerFan);
    // The damping values of 0.5 and 0.2 replace the default of -1. The pose comes from
    // ZeppelinSync, which also moves the propeller, so the loose flag is left out.
    RowBuilder(t, 62, 62, "zeppelin", kFlagNone)
        .Body(0.01f, 0.5f, 5.0f, 1, 0.5f, 0.2f)
        .On(kSlotPhysicsB, PhysicsZeppelin)
        .On(kSlotCreateEffects, EffectsZeppelin)
        .On(kSlotLift, ZeppelinLift)
        .On(kSlotAfterPhysics, ZeppelinSync);
    PlainRow(t, 64, "", kSlotPhysicsA);
    RowBuilder(t, 65, 65, "scissors", kFlagNone)
        .On(kSlotPhysicsB, PhysicsScissors)
        .On(kSlotAfterPhysics, ScissorsClose);
    RowBuilder(t, 66, 66, "hinged arm", kFlagNone)
        .On(kSlotPhysicsB, PhysicsHingedArm)
        .On(kSlotAfterPhysics, ChildZeroSync);
    // Launch and trigger run in different slots and share the element: CrossbowTrigger raises VALN
    // from 0 to 1 and does its cutting once VALN is 2.
    RowBuilder(t, 67, 67, "crossbow", kFlagNone)
        .On(kSlotPhysicsB, PhysicsCrossbow)
        .On(kSlotDrive, CrossbowLaunch)
        .On(kSlotAfterPhysics, CrossbowTrigger);
    RowBuilder(t, 68, 68, "cage", kLoose)
        .Body(0.1f, 0.2f, 0.4f, 3)
        .On(kSlotPhysicsA, PhysicsBodies)
        .On(kSlotCatch, CatchBalls);
    RowBuilder(t, 69, 69, "weight", kLoose).Body(0.1f, 0.3f, 1.0f, 3).On(kSlotPhysicsA, PhysicsBodies);
    RowBuilder(t, 70, 70, "bucket", kLoose)
        .Body(0.1f, 0.2f, 0.7f, 3)
        .On(kSlotPhysicsB, PhysicsBodies)
        .On(kSlotCatch, CatchBalls);
    // The mask is passed as -1, its default, because the damping values of 0.3 and 0.1 come after
    // it in the argument list.
    RowBuilder(t, 71, 71, "balloon", kLoose)
        .Body(0.2f, 0.5f, 0.5f, -1, 0.3f, 0.1f)
        .On(kSlotPhysicsB, PhysicsBodies)
        .On(kSlotRemoveEffects, RemoveBalloonBurst)
        .On(kSlotLift, BalloonLift);
    RowBuilder(t, 72, 72, "loose body C", kLoose).Body(0.2f, 0.3f, 0.2f).On(kSlotPhysicsB, PhysicsBodies);
    RowBuilder(t, 73, 73, "burning lens", kFlagNone)
        .On(kSlotPhysicsB, PhysicsBodies)
        .On(kSlotPrepareRun, PrepareLens)
        .On(kSlotCreateEffects, EffectsLens)
        .On(kSlotRemoveEffects, RemoveLensCones)
        .On(kSlotReceiver, LightReceiver);
    RowBuilder(t, 74, 74, "pocket lamp", kFlagNone)
        .On(kSlotPhysicsB, PhysicsBodies)
        .On(kSlotPrepareRun, PreparePocketLamp)
        .On(kSlotCreateEffects, EffectsPocketLamp);
    RowBuilder(t, 75, 75, "photo element", kFlagNone).On(kSlotPhysicsB, PhysicsBodies).On(kSlotReceiver, LightReceiver);
    TimedBombRow(t, 76, "timed bomb 6 s", 6.0f);
    TimedBombRow(t, 77, "timed bomb 3 s", 3.0f);
    TimedBombRow(t, 78, "timed bomb 1 s", 1.0f);
}

// The elements recognised by name.
void NamedRows(Table& t)
{
    // These rows carry kind 0, so no ID can select them; ElementKindOf picks them by the element's
    // name.
    CandleRow(t, kRowCandle, 0, "candle");
    RowBuilder(t, kRowFuze, 0, "fuze", kFlagNone)
        .On(kSlotRemoveEffects, RemoveFuzeCurve)
        .On(kSlotFuzeSound, FuzeSound)
        .On(kSlotRundown, FuzeBurningStep);
    RowBuilder(t, kRowBall, 0, "ball", kFlagBall | kLoose).On(kSlotPhysicsB, PhysicsBodies);
    RowBuilder(t, kRowBeltGear, 0, "gear or belt wheel", kFlagNone).On(kSlotPhysicsA, PhysicsBodies);
    RowBuilder(t, kRowPipe, 0, "pipe", kFlagNone).On(kSlotPhysicsA, PhysicsPipe);
}

// Everything that asks for a kind comes through here. KindRow guards the index, ElementKindOf
// chooses the row for an element, and RunRule and HasFlag read the rules and flags of that row.
const Table& Kinds()
{
    // Built once, on the first call, and constant from then on, so references to its rows stay
    // valid for the rest of the program. The fillers write to separate rows.
    static const Table table = [] {
        Table t{};
        FirstKinds(t);
        MiddleKinds(t);
        LastKinds(t);
        NamedRows(t);
        return t;
    }();
    return table;
}

// Indexed by ESound, so the names must stand in the order of that enum. A missing name at the end
// would leave a null pointer, while one too many does not compile.
const char* const kSoundNames[kSoundCount] = {
    "SOUND_FX_GRAVITATION",     "SOUND_FX_FUZE",           "SOUND_FX_CATAPULT",  "SOUND_FX_CANNON",
    "SOUND_FX_ROCKET_FIRE",     "SOUND_FX_ROCKET_EXPLODE", "SOUND_FX_CROSSBOW",  "SOUND_FX_PUSH_BUTTON",
    "SOUND_FX_MOTOR",           "SOUND_FX_HOOVER",         "SOUND_FX_BELLRING",  "SOUND_FX_POWER_LIGHTNING",
    "SOUND_FX_FLASK",           "SOUND_FX_HAMMER",         "SOUND_FX_EXPLOSION", "SOUND_FX_EXPLOSION_BOMB",
    "SOUND_FX_EXPLOSION_NITRO", "SOUND_FX_BALLOON",        "SOUND_FX_TRAP_DOOR", "SOUND_FX_SCISSORS",
    "SOUND_FX_STEAM_WHISTLE",   "SOUND_FX_ZEPPELIN",       "SOUND_FX_ROBOT"};

}  // namespace

bool IsCandle(const MO* e) { return levelinternal::NameContains(e, "tmo_candle"); }
bool IsFuze(const MO* e) { return ::IsNamed(e, levelinternal::kFuzeName); }
bool IsBall(const MO* e) { return levelinternal::NameContains(e, "tmo_ball_"); }
bool IsBeltGear(const MO* e) { return levelinternal::NameContains(e, "tmo_belt_gear"); }

// The name decides first, whatever the ID. Otherwise the ID must have a filled row with the flame
// flag: kind 52 qualifies, kind 53 does not, and an ID with an empty row fails the kind
// comparison.
bool IsFlameCarrier(const MO* e)
{
    if (!e)
        return false;
    if (IsCandle(e))
        return true;
    if (e->ID <= 0 || e->ID >= kRowKinds)
        return false;
    const CElementKind& row = KindRow(e->ID);
    return row.kind == e->ID && (row.flags & kFlagHoldsFlame) != 0;
}
// With several bits in flag, one match is enough. A null element has no flags.
bool HasFlag(const MO* e, uint32_t flag) { return e && (ElementKindOf(e).flags & flag) != 0; }

const CElementKind& KindRow(int32_t row)
{
    const Table& table = Kinds();
    // Row 0 stands in for every index outside the table, so callers always get a valid reference.
    return row > 0 && row < kRowCount ? table[static_cast<size_t>(row)] : table[0];
}

// The order of the tests decides. A fuze name beats everything, a candle name beats the ID except
// for 19, 46 and 47, and the ID beats the remaining names. A "tmo_ball_" element with ID 16
// therefore gets row 16 with its own body values, while with ID 54, which has no row, it gets the
// common ball row.
const CElementKind& ElementKindOf(const MO* e)
{
    if (!e)
        return KindRow(kRowNone);
    if (IsFuze(e))
        return KindRow(kRowFuze);
    if (IsCandle(e) && e->ID != 19 && e->ID != 46 && e->ID != 47)
        return KindRow(kRowCandle);
    if (e->ID > 0 && e->ID < kRowKinds && KindRow(e->ID).kind == e->ID)
        return KindRow(e->ID);
    if (IsBall(e))
        return KindRow(kRowBall);
    if (IsBeltGear(e))
        return KindRow(kRowBeltGear);
    if (levelinternal::NameContains(e, "tmo_pipe"))
        return KindRow(kRowPipe);
    return KindRow(kRowNone);
}

void RunRule(CQORLevel& level, MO* e, ERuleSlot slot)
{
    // A kind without a rule in this slot is simply passed over, so callers can run a slot for all
    // elements without asking first.
    if (ElementRule rule = ElementKindOf(e).rules[slot])
        rule(level, e);
}

const char* SoundName(ESound sound) { return sound >= 0 && sound < kSoundCount ? kSoundNames[sound] : ""; }

// Finds each sound once per rule state and keeps the answer, null included. A missing sound is
// therefore logged a single time, and later calls return null without searching again.
CSoundObject* Sound(CQORLevel& level, ESound sound)
{
    CElementRuleState* state = level.GetRuleState();
    if (!state || sound < 0 || sound >= kSoundCount)
        return nullptr;
    if (!state->soundLookedUp[sound]) {
        // Set before the search, so a failed lookup counts as done as well.
        state->soundLookedUp[sound] = true;
        CSoundFXHandler* handler = level.GetHost() ? level.GetHost()->GetSoundFXHandler() : nullptr;
        state->sounds[sound] = handler ? handler->Find(kSoundNames[sound]) : nullptr;
        if (handler && !state->sounds[sound])
            NoltLog(levelinternal::SceneLog(levelinternal::SceneWorld(level.GetHost())), LogLevel::kError,
                    "element rules: no sound \"%s\", the rules play it silently", kSoundNames[sound]);
    }
    return state->sounds[sound];
}

void PlaySound(CQORLevel& level, ESound sound)
{
    if (CSoundObject* object = Sound(level, sound))
        object->Play(-1);
}

// Keeps one voice per element in m_nVoiceHandle, where -1 means none. It can be called on every
// step: a held voice is started again only when restart is set and it is no longer playing.
void LoopSound(CQORLevel& level, MO* e, ESound sound, bool restart, uint32_t frequency)
{
    CSoundObject* object = Sound(level, sound);
    if (!object)
        return;
    if (e->m_nVoiceHandle == -1)
        e->m_nVoiceHandle = object->Play(-1);
    else if (restart && !object->IsPlaying(e->m_nVoiceHandle))
        object->Play(e->m_nVoiceHandle);
    // A frequency of 0 leaves the pitch alone. The handle is tested again because Play may not
    // have delivered a voice.
    if (frequency && e->m_nVoiceHandle != -1)
        object->SetFrequency(frequency, e->m_nVoiceHandle);
}

// With reset the element forgets its voice and the next LoopSound takes a new one. Without it the
// handle stays, and LoopSound then plays again only if called with restart.
void StopSound(CQORLevel& level, MO* e, ESound sound, bool reset)
{
    CSoundObject* object = Sound(level, sound);
    if (object && e->m_nVoiceHandle != -1)
        object->Stop(e->m_nVoiceHandle);
    // Done even when the sound was not found, so the element does not hold on to a stale handle.
    if (reset)
        e->m_nVoiceHandle = -1;
}

// Lets a rule give up quietly when a model lacks a part. The result is worked out on every call,
// but each pair of element and description is logged only once per rule state, so a rule that runs
// every step does not flood the log.
bool HasPart(CQORLevel& level, const MO* e, const void* part, const char* what)
{
    if (part)
        return true;
    CElementRuleState* state = level.GetRuleState();
    if (state && state->reported.insert({e, what}).second)
        NoltLog(levelinternal::SceneLog(levelinternal::SceneWorld(level.GetHost())), LogLevel::kError,
                "element rules: \"%s\" (kind %d) has no %s; that rule leaves it alone", e ? e->NAME : "", e ? e->ID : 0,
                what);
    return false;
}

// Reports the element itself with 0, as CheckGoalZones does for a zone; the value 1 is used there
// for a linked target.
void ReportGoal(CQORLevel& level, MO* e)
{
    if (e)
        level.OnGoalReached(e, 0);
}

// Without a host or a step time the result is 0, so changes scaled by it stand still.
double FrameTime(CQORLevel& level)
{
    double* t = level.GetHost() ? level.GetHost()->GetStepTime() : nullptr;
    return t ? *t : 0.0;
}

double TotalTime(CQORLevel& level)
{
    double* t = level.GetHost() ? level.GetHost()->GetTotalTime() : nullptr;
    return t ? *t : 0.0;
}

// Reads the sign of the x scale of the first 3D object; a scale of exactly 0 counts as mirrored
// too. An MO without an object is not mirrored.
bool IsMirrored(MO* mo)
{
    M3DObject* o = mo ? mo->GetO(0) : nullptr;
    return o && !(o->m_vInheritedScale.x > 0.0f);
}

// Copies only what moves in the play plane: x, y and the angle about z. The depth in POS.z and the
// other two angles stay as they were. A null MO or one without a body is left alone, so callers
// may pass a child unchecked.
void SyncFromBody(MO* mo)
{
    CPhysicsBody* body = mo ? mo->m_pPhysicsBody : nullptr;
    if (!body)
        return;
    // Starts from the present position, so the vector holds defined values before the body fills
    // it in.
    D3DXVECTOR3 position = mo->POS;
    body->GetPosition(&position);
    mo->POS.x = position.x;
    mo->POS.y = position.y;
    mo->ROT.z = body->GetAngleZ();
}

void DropBody(CQORLevel& level, MO* mo)
{
    if (!mo || !mo->m_pPhysicsBody)
        return;
    CPhysicsWorld* world = level.GetHost() ? level.GetHost()->GetPhysicsWorld() : nullptr;
    CPhysicsBody* body = mo->m_pPhysicsBody;
    // The MO lets go of the body before it is removed and deleted, so nothing reached in between
    // can find it through the MO. The world has to drop it before the delete.
    mo->m_pPhysicsBody = nullptr;
    if (world)
        world->RemoveBody(body);
    delete body;
}

}  // namespace elementrules

namespace elementrules {

// Opens a walk over the elements and returns a copy of the list. While the counter is above 0,
// CutConnectors leaves its cuts queued, so each call needs a matching EndWalk on every way out;
// otherwise the queues would not be emptied.
std::vector<MO*> BeginWalk(CQORLevel& level)
{
    if (CElementRuleState* state = level.GetRuleState())
        ++state->walking;
    return levelinternal::Children(level.m_pElementsRoot);
}

// Must be asked before each element of a walk is used, because the copied list can still name one
// that has left the root or is waiting in the pending list. Without a rule state only the first of
// these is tested.
bool StillPlaced(CQORLevel& level, MO* e)
{
    if (!level.m_pElementsRoot || !level.m_pElementsRoot->FindChild(e))
        return false;
    CElementRuleState* state = level.GetRuleState();
    return !state || std::find(state->pending.begin(), state->pending.end(), e) == state->pending.end();
}

namespace {

// Whether an MO (perhaps deleted: only its address is compared) still lies in the tree.
bool InTree(MO* root, const MO* mo)
{
    bool found = false;
    // The walk has no early end and visits the whole tree for each question. The pointer asked
    // about is compared but not followed.
    levelinternal::EachMO(root, [&](MO* m) { found = found || m == mo; });
    return found;
}

}  // namespace

void EndWalk(CQORLevel& level)
{
    CElementRuleState* state = level.GetRuleState();
    // Walks can be nested: going from 2 to 1 returns here, and only the outermost end, from 1 to
    // 0, empties the queues.
    if (!state || --state->walking > 0)
        return;
    // Brings a count that fell below 0 through an unmatched call back to 0, so the next walk
    // counts correctly.
    state->walking = 0;
    // The cuts go first because they write to the connectors' end points, which may belong to an
    // MO that is removed below.
    ApplyPendingCuts(level);
    std::vector<MO*> pending;
    // As with the cuts, the queue is swapped out first; an MO queued during these removals waits
    // for the next outermost EndWalk.
    pending.swap(state->pending);
    M3DOMWorld* world = levelinternal::SceneWorld(level.GetHost());
    MO* root = world ? world->GetRoot() : level.m_pLevelRoot;
    // With a parent and its child both queued, removing the parent may delete the child too.
    // InTree then fails for the child and its pointer is not followed.
    for (MO* mo : pending) {
        // An MO deleted with an ancestor that went before it is no longer in the tree.
        if (!InTree(root, mo))
            continue;
        if (MO* parent = mo->GetParent())
            parent->RemoveChild(mo, 1);
    }
}

}  // namespace elementrules
