// The element kinds the level's rules know, as one table: a row per kind 1 to 78 and a row for each
// element the rules recognise by its model name (candles, the fuze, balls, gear and belt wheels,
// pipes), with the kind's name, its flags and the rule it runs in every phase. The per-step update,
// the after-physics rules, the effects update, the physics set-up, the effect attachments and the run
// preparation all dispatch through this table only (RunRule). Also: the rule functions of every phase, grouped by the
// file that defines them; the sounds the rules play; the run state of the rules (kept sounds, missing
// parts already reported, removals waiting for the end of a walk).
//
// Index: CElementKind, ElementKindOf, RunRule (ElementKinds.cpp); CElementRuleState, HasPart, sounds
// (ElementKinds.cpp); rule functions by file (StepUpdate.cpp, GearsBeltsWind.cpp, SteamPowerLight.cpp,
// FireHeatBalloons.cpp, AfterPhysics.cpp, ../LevelPhysics.cpp, ../LevelRun.cpp, ../LevelEffects.cpp).
#pragma once

#include <cstdint>
#include <set>
#include <utility>
#include <vector>

class CQORLevel;
class CConnector;
class CSoundObject;
class MO;
struct CTag;
struct M3DOMParticleEntry;

namespace elementrules {

// A rule of one element in one phase.
using ElementRule = void (*)(CQORLevel& level, MO* e);

// The phases a kind can take part in. Each slot holds at most one rule per kind: "the first matching
// one of" a phase is the rule of the element's own row.
enum ERuleSlot : int {
    // Physics set-up at run start (selection A, then selection B).
    kSlotPhysicsA,
    kSlotPhysicsB,
    // Effect attachments after every rebuild, and their removal with the element.
    kSlotCreateEffects,
    kSlotRemoveEffects,
    // Per-step update, first pass.
    kSlotCatch,      // cage and bucket goals
    kSlotLamp,       // lamp goal
    kSlotGravity,    // gravity switch
    kSlotFuzeSound,  // fuze sound
    kSlotMechanic,   // tilt candle, bellows, catapult, push button spring
    kSlotSource,     // boiler, candle, blowtorch, burning kinds, wind makers
    kSlotReceiver,   // blower power, flag, light receivers
    kSlotSpent,      // spent explosives
    // Per-step update, second pass.
    kSlotDrive,    // battery, crossbow launch, push button press, switch, motor, blower fan, bell, charge
    kSlotSpark,    // spark gap
    kSlotRundown,  // power meter, spring, windmill spin-down, boiler cooling, gas flask, fuze burning
    kSlotLift,     // balloon and zeppelin lift
    // After the physics half-steps.
    kSlotAfterPhysics,
    // Per-frame effects update: while running, then always.
    kSlotFrameRunning,
    kSlotFrame,
    // Run preparation: the start state of the kind's cones, shaders and values.
    kSlotPrepareRun,
    kSlotCount
};

// Flags of a kind.
enum : uint32_t {
    kFlagNone = 0,
    kFlagLooseBody = 1u << 0,   // synced from its body after physics and tested against goal zones
    kFlagHoldsFlame = 1u << 1,  // burns with a flame at its first "Heat" point (candles go by name: IsFlameCarrier)
    kFlagFuseLit = 1u << 2,     // lit by flames and burns down a fuse: 48, 49, 51, 76, 77, 78
    kFlagExplosive = 1u << 3,   // 39, 48, 56, 76, 77, 78: set off by explosions, body removed when spent
    kFlagWindMaker = 1u << 4,   // 58, 59, 61: wind points with cones
    kFlagCandle = 1u << 5,      // a candle (its model name contains "tmo_candle")
    kFlagBall = 1u << 6,        // a ball
    kFlagNoRule = 1u << 7,      // passive: no rule of any phase
};

// Row codes of the elements recognised by name (above every kind number).
enum : int32_t {
    kRowNone = 0,
    kRowKinds = 79,  // rows 1 to 78 are the kinds
    kRowCandle = kRowKinds,
    kRowFuze,
    kRowBall,
    kRowBeltGear,
    kRowPipe,
    kRowCount
};

// Coefficients the physics set-up gives an element's body; a negative value is left as it is.
struct CBodyCoefficients {
    float bounce = -1.0f;
    float friction = -1.0f;
    float density = -1.0f;
    float linearDamping = -1.0f;
    float angularDamping = -1.0f;
    int32_t forceFieldMask = -1;
};

struct CElementKind {
    int32_t kind = 0;  // the `ID` of the kind's elements; 0 for the rows found by name
    const char* name = "";
    uint32_t flags = kFlagNoRule;
    float fuse = 0.0f;  // seconds from lighting to the explosion or shot (fuse-lit kinds)
    CBodyCoefficients body;
    ElementRule rules[kSlotCount] = {};
};

// The row of an element: the fuze by its exact name; a candle by name unless its kind is the boiler
// or one of the candle kinds (46, 47); then the row of its kind when the kind has one; then balls, gear
// and belt wheels and pipes by name; else the passive row 0.
const CElementKind& ElementKindOf(const MO* e);
// The row of a kind number or row code; row 0 for anything unknown.
const CElementKind& KindRow(int32_t row);
// Runs the element's rule of a slot, when it has one.
void RunRule(CQORLevel& level, MO* e, ERuleSlot slot);

// Names the rules recognise.
bool IsCandle(const MO* e);  // model name contains "tmo_candle"
bool IsFuze(const MO* e);    // model name exactly "tmo_fuze"
bool IsBall(const MO* e);    // model name contains "tmo_ball_"
bool IsBeltGear(const MO* e);
// Flame carriers: candles by name and the kinds that burn with a flame at their first "Heat" point
// (fuse charge 48, cannon 49, rocket 51, blowtorch 52, timed bombs 76 to 78), whatever their name.
bool IsFlameCarrier(const MO* e);
bool HasFlag(const MO* e, uint32_t flag);

// Sounds the rules play, each looked up once by name and kept.
enum ESound : int {
    kSoundGravitation,
    kSoundFuze,
    kSoundCatapult,
    kSoundCannon,
    kSoundRocketFire,
    kSoundRocketExplode,
    kSoundCrossbow,
    kSoundPushButton,
    kSoundMotor,
    kSoundHoover,
    kSoundBellRing,
    kSoundPowerLightning,
    kSoundFlask,
    kSoundHammer,
    kSoundExplosion,
    kSoundExplosionBomb,
    kSoundExplosionNitro,
    kSoundBalloon,
    kSoundTrapDoor,
    kSoundScissors,
    kSoundSteamWhistle,
    kSoundZeppelin,
    kSoundRobot,
    kSoundCount
};
const char* SoundName(ESound sound);

// What the rules keep for a run and for the program.
class CElementRuleState {
public:
    CSoundObject* sounds[kSoundCount] = {};
    bool soundLookedUp[kSoundCount] = {};
    // (element, what) pairs whose missing part was logged; cleared at every run start.
    std::set<std::pair<const MO*, const char*>> reported;
    // Set while a walk over the elements runs: removals wait in pending until it ends.
    int walking = 0;
    std::vector<MO*> pending;
    // Connectors cut while a walk runs, removed when it ends.
    std::vector<CConnector*> pendingCuts;
    // The hinges of the robots' wheels (the wheel MO and its joint), made at run start.
    std::vector<std::pair<MO*, void*>> wheelJoints;
    // Particle entries kept for MOs that have no point to hold them (a brick's burst): removed with the
    // MO's element (RemoveElements, RemoveElement, DiscardElement).
    std::vector<std::pair<const MO*, M3DOMParticleEntry*>> moEffects;
};

// The kept sound object; null, with one log line, when the handler has no such sound.
CSoundObject* Sound(CQORLevel& level, ESound sound);
// A one-shot sound on the next free voice.
void PlaySound(CQORLevel& level, ESound sound);
// A looping sound on the element's voice: started when the handle is -1 (the voice kept in the handle),
// restarted on the same voice when it has stopped and restart is set. frequency 0 leaves it as it is.
void LoopSound(CQORLevel& level, MO* e, ESound sound, bool restart, uint32_t frequency = 0);
// Stops the element's voice when it has one; with reset the handle becomes -1.
void StopSound(CQORLevel& level, MO* e, ESound sound, bool reset);

// Shared chores of the rules (ElementKinds.cpp).
// E reports its event goal (the goal rules decide whether it counts).
void ReportGoal(CQORLevel& level, MO* e);
// The application's step time and the total time of the run, 0 without a host clock.
double FrameTime(CQORLevel& level);
double TotalTime(CQORLevel& level);
// Mirrored: the x scale its first 3D object inherits is not positive (false without a 3D object).
bool IsMirrored(MO* mo);
// Takes POS x, y and ROT z from the MO's body (z kept); nothing without a body.
void SyncFromBody(MO* mo);
// Removes the MO's own body from the physics world, deletes it and clears the pointer.
void DropBody(CQORLevel& level, MO* mo);

// A walk over the placed elements: a copy of the elements root's children. Removals asked for while a
// walk runs (DiscardElement) wait until the outermost walk ends; EndWalk deletes them.
std::vector<MO*> BeginWalk(CQORLevel& level);
// False for an element that left the list or was taken out of the run since the walk began.
bool StillPlaced(CQORLevel& level, MO* e);
void EndWalk(CQORLevel& level);

// False when part is null: the rule reading it does nothing for that element. The first time for an
// element and a part, one log line names both.
bool HasPart(CQORLevel& level, const MO* e, const void* part, const char* what);

// ---- StepUpdate.cpp: mechanical rules of the per-step update ----
void CatchBalls(CQORLevel& level, MO* e);        // 68, 70 (first pass)
void TiltCandle(CQORLevel& level, MO* e);        // 46
void CatapultThrow(CQORLevel& level, MO* e);     // 3
void PushButtonSpring(CQORLevel& level, MO* e);  // 45 (first pass)
void CrossbowLaunch(CQORLevel& level, MO* e);    // 67 (second pass)
void PushButtonPress(CQORLevel& level, MO* e);   // 45 (second pass)
void SpringBounce(CQORLevel& level, MO* e);      // 4
void BalloonLift(CQORLevel& level, MO* e);       // 71
void ZeppelinLift(CQORLevel& level, MO* e);      // 62

// ---- GearsBeltsWind.cpp ----
void BellowsPuff(CQORLevel& level, MO* e);       // 59 (first pass, mechanic)
void WindMaker(CQORLevel& level, MO* e);         // 58, 59, 61 (first pass, source)
void BlowerPower(CQORLevel& level, MO* e);       // 61 (first pass, receiver)
void FlagWind(CQORLevel& level, MO* e);          // 60
void BlowerFan(CQORLevel& level, MO* e);         // 61 (second pass)
void WindmillSpinDown(CQORLevel& level, MO* e);  // 58 (second pass)

// ---- SteamPowerLight.cpp ----
void LampPower(CQORLevel& level, MO* e);         // 37 (first pass)
void GravitySwitch(CQORLevel& level, MO* e);     // 44
void BoilerSteam(CQORLevel& level, MO* e);       // 19 (first pass)
void LightReceiver(CQORLevel& level, MO* e);     // 75, 41, 73
void Battery(CQORLevel& level, MO* e);           // 32
void PowerSwitchLever(CQORLevel& level, MO* e);  // 33
void ElectricMotor(CQORLevel& level, MO* e);     // 35
void ElectricBell(CQORLevel& level, MO* e);      // 38
void ElectricCharge(CQORLevel& level, MO* e);    // 39
void SparkGap(CQORLevel& level, MO* e);          // 42
void PowerMeter(CQORLevel& level, MO* e);        // 40
void BoilerCooling(CQORLevel& level, MO* e);     // 19 (second pass)
void SteamEngineFrame(CQORLevel& level, MO* e);  // 24 (per frame while running: the linkage)

// ---- FireHeatBalloons.cpp ----
void FuzeSound(CQORLevel& level, MO* e);           // fuze (first pass)
void CandleFire(CQORLevel& level, MO* e);          // candles
void BlowtorchFire(CQORLevel& level, MO* e);       // 52
void FuseBurning(CQORLevel& level, MO* e);         // 48, 49, 51, 57, 76, 77, 78
void SpentExplosive(CQORLevel& level, MO* e);      // 39, 48, 56, 76, 77, 78
void GasFlask(CQORLevel& level, MO* e);            // 53 (second pass)
void FuzeBurningStep(CQORLevel& level, MO* e);     // fuze (second pass)
void FlameFollowsPoint(CQORLevel& level, MO* e);   // flame holders, per frame
void RocketExhaustFrame(CQORLevel& level, MO* e);  // 51, per frame
void LampGlow(CQORLevel& level, MO* e);            // 37, per frame
void MarkerPulse(CQORLevel& level, MO* e);         // 9, per frame

// ---- AfterPhysics.cpp ----
void LooseBodyAfterPhysics(CQORLevel& level, MO* e);  // every row with kFlagLooseBody, before its own rule
void CatapultArmSync(CQORLevel& level, MO* e);        // 3
void TrapDoor(CQORLevel& level, MO* e);               // 11
void RobotSync(CQORLevel& level, MO* e);              // 12
void ValveState(CQORLevel& level, MO* e);             // 23
void WhistleSound(CQORLevel& level, MO* e);           // 25
void ChildZeroSync(CQORLevel& level, MO* e);          // 45, 66
void SpeedCandle(CQORLevel& level, MO* e);            // 47
void CannonBallFlight(CQORLevel& level, MO* e);       // 49
void RocketFlight(CQORLevel& level, MO* e);           // 51
void ZeppelinSync(CQORLevel& level, MO* e);           // 62
void ScissorsClose(CQORLevel& level, MO* e);          // 65
void CrossbowTrigger(CQORLevel& level, MO* e);        // 67
// Removes the connectors cut during the walk that just ended (EndWalk calls it).
void ApplyPendingCuts(CQORLevel& level);

// ---- ../LevelPhysics.cpp: physics set-up ----
void PhysicsBodies(CQORLevel& level, MO* e);      // bodies and the row's coefficients
void PhysicsMagnet(CQORLevel& level, MO* e);      // 7
void PhysicsPipe(CQORLevel& level, MO* e);        // pipes, 23 valve, 25 whistle
void PhysicsVoiceOff(CQORLevel& level, MO* e);    // 35, 38, 53: bodies, voice -1
void PhysicsHingedArm(CQORLevel& level, MO* e);   // 66
void PhysicsScissors(CQORLevel& level, MO* e);    // 65
void PhysicsCrossbow(CQORLevel& level, MO* e);    // 67
void PhysicsWindField(CQORLevel& level, MO* e);   // 58, 59, 61
void PhysicsZeppelin(CQORLevel& level, MO* e);    // 62
void PhysicsCandle(CQORLevel& level, MO* e);      // candles
void PhysicsCannon(CQORLevel& level, MO* e);      // 49
void PhysicsRocket(CQORLevel& level, MO* e);      // 51
void PhysicsCatapult(CQORLevel& level, MO* e);    // 3
void PhysicsPushButton(CQORLevel& level, MO* e);  // 45
void PhysicsTrapDoor(CQORLevel& level, MO* e);    // 11
void PhysicsRobot(CQORLevel& level, MO* e);       // 12

// ---- ../LevelRun.cpp: run preparation ----
void PrepareWindMaker(CQORLevel& level, MO* e);   // 58, 59, 61
void PrepareSpinner(CQORLevel& level, MO* e);     // 50
void PreparePocketLamp(CQORLevel& level, MO* e);  // 74
void PrepareLens(CQORLevel& level, MO* e);        // 73
void PrepareValve(CQORLevel& level, MO* e);       // 23

// ---- ../LevelEffects.cpp: effect attachments and their removal ----
void EffectsPocketLamp(CQORLevel& level, MO* e);     // 74
void EffectsLens(CQORLevel& level, MO* e);           // 73
void EffectsLamp(CQORLevel& level, MO* e);           // 37
void EffectsBoiler(CQORLevel& level, MO* e);         // 19
void EffectsCandle(CQORLevel& level, MO* e);         // candles
void EffectsBlowtorch(CQORLevel& level, MO* e);      // 52
void EffectsFuzeSparks(CQORLevel& level, MO* e);     // 48, 49, 51, 76, 77, 78
void EffectsWindmill(CQORLevel& level, MO* e);       // 58
void EffectsBlower(CQORLevel& level, MO* e);         // 61
void EffectsFlag(CQORLevel& level, MO* e);           // 60
void EffectsBellows(CQORLevel& level, MO* e);        // 59
void EffectsMagnet(CQORLevel& level, MO* e);         // 7
void EffectsGasFlask(CQORLevel& level, MO* e);       // 53
void EffectsRobot(CQORLevel& level, MO* e);          // 12
void EffectsZeppelin(CQORLevel& level, MO* e);       // 62
void EffectsGravitySwitch(CQORLevel& level, MO* e);  // 44
void RemoveLensCones(CQORLevel& level, MO* e);       // 73
void RemoveRocketEffects(CQORLevel& level, MO* e);   // 51
void RemoveWindCones(CQORLevel& level, MO* e);       // 58, 59, 61
void RemoveFlagCloth(CQORLevel& level, MO* e);       // 60
void RemoveFuzeCurve(CQORLevel& level, MO* e);       // fuze
void RemoveGas(CQORLevel& level, MO* e);             // 53
void RemoveExplosion(CQORLevel& level, MO* e);       // 39, 56, 76, 77, 78 and names with "dynamite"
void RemoveBalloonBurst(CQORLevel& level, MO* e);    // 71
void RemoveBrickBursts(CQORLevel& level, MO* e);     // 55
void RemoveCannonSmoke(CQORLevel& level, MO* e);     // 49
void RemoveContactSparks(CQORLevel& level, MO* e);   // 33, 43

}  // namespace elementrules
