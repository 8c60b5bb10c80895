// CQORLevel: the element rules that run after the physics half-steps: elements take over their bodies'
// poses, goal zones are tested, trap doors open, scissors and crossbow bolts cut fuzes and connectors.
#include <algorithm>
#include <cmath>

#include "scene/level/Level.h"
#include "scene/level/LevelHost.h"
#include "scene/level/LevelInternal.h"
#include "scene/level/rules/ElementKinds.h"
#include "scene/physics/ConnectorList.h"
#include "scene/physics/EffectCone.h"
#include "scene/physics/FuzeCurve.h"
#include "scene/physics/PhysicsBody.h"
#include "scene/physics/PhysicsWorld.h"

using namespace levelinternal;
using namespace elementrules;

namespace {

constexpr float kPi = 3.14159265f;
constexpr float kTrapDoorRelease = 0.3926991f;  // pi / 8
constexpr float kTrapDoorFriction = 0.05f;
constexpr float kScissorsClosed = 0.5235988f;  // pi / 6
constexpr float kTriggerAngle = 0.3f;
constexpr float kBoltReach = 0.25f;
constexpr float kValveOpen = 0.3f;
constexpr float kWhistlePressure = 1.0f;
constexpr float kCandleSpeedLimit = 7.0f;
constexpr float kCutWalkStep = 0.01f;
constexpr float kFuzeSampleStep = 0.05f;
constexpr float kFuzeCutReach = 0.05f;
constexpr float kFuzeGapHalf = 0.05f;
// Compared with a squared distance, so a connector counts as hit within 0.01 units, the same
// length as kCutWalkStep.
constexpr float kConnectorHitSq = 0.0001f;

// Calls visit at the points a + u (b - a) / |b - a| for u = 0, 0.01, ... below |b - a| until it
// returns true; whether it did.
template <class F>
bool WalkSegment(const D3DXVECTOR3& a, const D3DXVECTOR3& b, F&& visit)
{
    const D3DXVECTOR3 ab = b - a;
    const float length = D3DXVec3Length(&ab);
    // Equal end points give length 0 and leave before the division below; the negated test also
    // stops a NaN length.
    if (!(length > 0.0f))
        return false;
    // The end point b itself is not visited: for a length of 0.035 the offsets are 0, 0.01, 0.02
    // and 0.03.
    for (int i = 0; i * kCutWalkStep < length; ++i)
        if (visit(a + ab * (i * kCutWalkStep / length)))
            return true;
    return false;
}

// Cuts one fuze where a-b passes its wick; true when a burnt gap was made.
bool CutFuze(CFuzeCurve* curve, const D3DXVECTOR3& a, const D3DXVECTOR3& b)
{
    const float length = curve->GetPath()->GetLength();
    if (!(length > 0.0f))
        return false;
    // Segments are fractions of the path, so the half gap is scaled by its length: on a wick of
    // length 2 it is 0.025, and a cut at t = 0.5 spans 0.475 to 0.525, which is 0.1 units.
    const float half = kFuzeGapHalf / length;
    for (int i = 0; i * kFuzeSampleStep < length; ++i) {
        const float t = i * kFuzeSampleStep / length;
        D3DXVECTOR3 p;
        curve->GetPath()->GetPointAt(&p, t);
        // The reach of 0.05 covers the spacing of both walks: where a-b crosses a straight wick
        // between two samples, the nearer sample is at most 0.025 away and the nearest visited
        // point about 0.005.
        const bool near = WalkSegment(a, b, [&](const D3DXVECTOR3& q) {
            const D3DXVECTOR3 d = q - p;
            return D3DXVec3Length(&d) < kFuzeCutReach;
        });
        // Both ends of the new gap must lie outside the existing segments; otherwise the next
        // sample along the wick is tried.
        if (!near || curve->FindSegmentContaining(t - half) || curve->FindSegmentContaining(t + half))
            continue;
        // With every segment slot in use the wick cannot be cut here.
        if (curve->AllocSegment(t - half, t + half, nullptr))
            return true;
    }
    return false;
}

bool Mirrored(MO* mo) { return IsMirrored(mo); }

}  // namespace

// Works on a copied list, because elements can be queued for removal while it runs: StillPlaced
// skips those, and EndWalk carries out the removals and connector cuts that were put off.
void CQORLevel::UpdateElementsAfterPhysics()
{
    const std::vector<MO*> elements = BeginWalk(*this);
    for (MO* e : elements) {
        if (!StillPlaced(*this, e))
            continue;
        // No loose kind in the table has a rule in this slot, so an element's pose is taken over
        // either here or by its own rule, not by both.
        if (HasFlag(e, kFlagLooseBody))
            LooseBodyAfterPhysics(*this, e);
        RunRule(*this, e, kSlotAfterPhysics);
    }
    EndWalk(*this);
}

// The moving part is what gets tested, while element is the one whose linked target counts: a
// cannon passes itself and its ball, so the ball can reach the target linked to the cannon.
void CQORLevel::CheckGoalZones(MO* element, MO* moving)
{
    M3DOMWorld* world = SceneWorld(m_pHost);
    if (!world || !element || !moving)
        return;
    for (MO* zone : Children(m_pElementsRoot))
        if (zone->ID == kKindGoalZone && zone != moving && world->SubtreesOverlap(moving, zone, 0.0f))
            OnGoalReached(zone, 0);
    // A linked target is reported through the element with 1, and only until m_bTargetGoalReached
    // is set; the zones above are reported for themselves with 0 on every call that finds an
    // overlap.
    MO* target = element->m_pLinkedMO;
    if (target && target->ID == kKindGoalZone && !element->m_bTargetGoalReached &&
        world->SubtreesOverlap(moving, target, 0.0f))
        OnGoalReached(element, 1);
}

// Each fuze gets at most one new gap per call, but the loop goes on after a hit, so one cut can
// part several fuzes.
bool CQORLevel::CutFuzes(const D3DXVECTOR3& a, const D3DXVECTOR3& b)
{
    bool cut = false;
    for (MO* fuze : Children(m_pElementsRoot)) {
        if (!IsFuze(fuze) || !fuze->m_pFuzeCurve || !CutFuze(fuze->m_pFuzeCurve, a, b))
            continue;
        ReportGoal(*this, fuze);
        cut = true;
    }
    return cut;
}

// Hits are only hidden and queued in the loop; ApplyPendingCuts takes the records out of the list
// later, so the index stays valid. Belts are never cut.
bool CQORLevel::CutConnectors(const D3DXVECTOR3& a, const D3DXVECTOR3& b)
{
    CConnectorList* list = m_pHost->GetConnectorList();
    CElementRuleState* state = GetRuleState();
    bool cut = false;
    for (int32_t i = 0; list && i < list->GetCount(); ++i) {
        CConnector* r = list->GetAt(i);
        if (!r->m_bVisible || r->Code() == kCodeBelt)
            continue;
        const bool hit = WalkSegment(
            a, b, [&](const D3DXVECTOR3& q) { return r->m_Points.GetDistanceSq(q.x, q.y) < kConnectorHitSq; });
        if (!hit)
            continue;
        cut = true;
        // The record goes when the walk ends; hidden now, it is not cut twice.
        r->m_bVisible = 0;
        // Both ends are set to zero before the marks are cleared, then power is worked out again
        // once from each end, with the other end passed along.
        if (r->Code() == kCodePower && r->m_pTagA && r->m_pTagB) {
            CTag* ends[2] = {r->m_pTagA, r->m_pTagB};
            for (CTag* end : ends) {
                end->flag = 1;
                end->connectorValue = 0.0f;
            }
            SetMarks(0, -1);
            PropagatePower(ends[0], ends[1]);
            PropagatePower(ends[1], ends[0]);
        }
        if (std::find(state->pendingCuts.begin(), state->pendingCuts.end(), r) == state->pendingCuts.end())
            state->pendingCuts.push_back(r);
    }
    // Outside a walk no EndWalk will follow to flush the queue, so the cuts are carried out at
    // once.
    if (!state->walking)
        ApplyPendingCuts(*this);
    return cut;
}

namespace elementrules {

void ApplyPendingCuts(CQORLevel& level)
{
    CElementRuleState* state = level.GetRuleState();
    CConnectorList* list = level.GetHost()->GetConnectorList();
    std::vector<CConnector*> cuts;
    // Swapping empties the queue first, so a cut queued during the removals lands in a fresh list
    // and does not disturb this loop.
    cuts.swap(state->pendingCuts);
    for (CConnector* r : cuts) {
        bool listed = false;
        for (int32_t i = 0; list && i < list->GetCount() && !listed; ++i)
            listed = list->GetAt(i) == r;
        // The connector may have been deleted since it was queued. Only its address is compared
        // until it is found in the list, so every read through r must stay below this test.
        if (!listed)
            continue;
        if (r->Code() == kCodePower) {
            level.RemoveConnector(r);
            continue;
        }
        // A cut rope leaves its ends linked; only the record and its physics rope go.
        for (CTag* end : {r->m_pTagA, r->m_pTagB})
            if (end && end->firstSlot == r)
                end->firstSlot = nullptr;
        list->Remove(r);
    }
}

void LooseBodyAfterPhysics(CQORLevel& level, MO* e)
{
    if (!e->m_pPhysicsBody)
        return;
    SyncFromBody(e);
    level.CheckGoalZones(e, e);
}

void CatapultArmSync(CQORLevel&, MO* e) { SyncFromBody(e->GetChild(0)); }

// VALN is 0 while the door is shut and 1 once it has opened. Lever and board follow their bodies
// in both states; the opening itself runs once, when the lever has turned more than 22.5 degrees
// either way.
void TrapDoor(CQORLevel& level, MO* e)
{
    MO* lever = e->GetChild(0);
    MO* board = e->GetChild(1);
    if (!HasPart(level, e, lever, "lever (child 0)") || !HasPart(level, e, board, "board (child 1)"))
        return;
    SyncFromBody(board);
    SyncFromBody(lever);
    if (e->VALN != 0 || !(std::fabs(lever->ROT.z) > kTrapDoorRelease))
        return;
    CTag* hinge = e->FindTagByName("Mechanic01");
    if (!HasPart(level, e, hinge, "\"Mechanic01\" point"))
        return;
    CPhysicsWorld* world = level.GetHost()->GetPhysicsWorld();
    // The rebuilt board gets two hinges at the same point: the first brings the friction, the
    // second the range of 0 to 90 degrees, or -90 to 0 on a mirrored door.
    if (CPhysicsBody* body = board->m_pPhysicsBody) {
        body->Rebuild(0, nullptr);
        if (world) {
            const bool mirrored = Mirrored(e);
            world->AddHinge(body, e->m_pPhysicsBody, hinge->position, kTrapDoorFriction, 0, 0.0f, 0.0f);
            world->AddHinge(body, e->m_pPhysicsBody, hinge->position, 0.0f, 1, mirrored ? -kPi / 2 : 0.0f,
                            mirrored ? 0.0f : kPi / 2);
        }
    }
    ReportGoal(level, e);
    PlaySound(level, kSoundTrapDoor);
    e->VALN = 1;
}

void RobotSync(CQORLevel& level, MO* e)
{
    SyncFromBody(e);
    level.CheckGoalZones(e, e);
    for (int i = 0; i < 3; ++i) {
        MO* wheel = e->GetChild(i);
        if (!wheel || !wheel->m_pPhysicsBody)
            continue;
        SyncFromBody(wheel);
        // SyncFromBody has just written the body's own position into POS, so it must not be taken
        // as an offset from the robot.
        wheel->m_bRelativePosition = 0;
        level.CheckGoalZones(e, wheel);
    }
}

void ValveState(CQORLevel& level, MO* e)
{
    MO* handle = e->GetChild(0);
    if (!HasPart(level, e, handle, "handle (child 0)"))
        return;
    SyncFromBody(handle);
    // Comparing sines makes a half turn count as shut. On a valve at angle 0, a handle at 0.4 rad
    // gives 0.389 and is open; at 0.2 rad it gives 0.199 and is shut.
    const bool open = std::fabs(std::sin(handle->ROT.z) - std::sin(e->ROT.z)) >= kValveOpen;
    // VALN is the state the handle had so far. It is not written here, so the report comes on each
    // step in which the two differ.
    if ((open ? 1 : 0) != handle->VALN)
        ReportGoal(level, e);
}

void WhistleSound(CQORLevel& level, MO* e)
{
    SyncFromBody(e->GetChild(0));
    CTag* pipe = e->FindTagInSubtree(kCodePipe, 1);
    if (!HasPart(level, e, pipe, "second \"Pipe\" point"))
        return;
    // Without restart, LoopSound starts a voice only while the handle is -1, and the stop below
    // resets it to -1, so the whistle starts and stops once per crossing of the pressure limit.
    if (pipe->connectorValue >= kWhistlePressure)
        LoopSound(level, e, kSoundSteamWhistle, false);
    else if (e->m_nVoiceHandle != -1)
        StopSound(level, e, kSoundSteamWhistle, true);
}

void ChildZeroSync(CQORLevel&, MO* e) { SyncFromBody(e->GetChild(0)); }

void SpeedCandle(CQORLevel& level, MO* e)
{
    SyncFromBody(e);
    level.CheckGoalZones(e, e);
    // The VALF test keeps the switch from turning on a candle that is off. A velocity of (5, 5, 0)
    // has length 7.07 and switches a burning one.
    if (CPhysicsBody* body = e->m_pPhysicsBody; body && e->VALF != 0.0f) {
        D3DXVECTOR3 velocity(0, 0, 0);
        body->GetLinearVel(&velocity);
        if (D3DXVec3Length(&velocity) > kCandleSpeedLimit)
            level.GetHost()->SwitchElementOnOff(e);
    }
    CTag* heat = e->FindTagInSubtree(kCodeHeat, 0);
    if (auto* cone = heat ? static_cast<CEffectCone*>(heat->secondSlot) : nullptr)
        cone->SetOrigin(heat->position);
}

void CannonBallFlight(CQORLevel& level, MO* e)
{
    MO* ball = e->GetChild(1);
    // Until the ball's VALF is exactly 2, its pose is left alone and no zone is tested for it.
    if (!ball || ball->VALF != 2.0f)
        return;
    SyncFromBody(ball);
    level.CheckGoalZones(e, ball);
}

void RocketFlight(CQORLevel& level, MO* e)
{
    MO* rocket = e->GetChild(0);
    if (!HasPart(level, e, rocket, "rocket (child 0)"))
        return;
    SyncFromBody(rocket);
    level.CheckGoalZones(e, rocket);
}

void ZeppelinSync(CQORLevel& level, MO* e)
{
    SyncFromBody(e);
    level.CheckGoalZones(e, e);
    MO* propeller = e->GetChild(0);
    CTag* mount = e->FindTagByName("Mechanic");
    if (!HasPart(level, e, propeller, "propeller (child 0)") || !HasPart(level, e, mount, "\"Mechanic\" point"))
        return;
    // Only x and y follow the mount, so the propeller keeps its own depth.
    propeller->POS.x = mount->position.x;
    propeller->POS.y = mount->position.y;
    propeller->m_bRelativePosition = 0;
}

void ScissorsClose(CQORLevel& level, MO* e)
{
    MO* blades[2] = {e->GetChild(0), e->GetChild(1)};
    if (!HasPart(level, e, blades[0], "blade (child 0)") || !HasPart(level, e, blades[1], "blade (child 1)"))
        return;
    for (MO* blade : blades)
        if (blade->m_pPhysicsBody)
            blade->ROT.z = blade->m_pPhysicsBody->GetAngleZ();
    // VALN runs from 0 through 1 to 2. A blade difference above 30 degrees gives 1, and the cut
    // follows in the same call; if a cut point is missing, VALN stays 1 and the next step tries
    // again.
    if (e->VALN == 0 && std::fabs(blades[0]->ROT.z - blades[1]->ROT.z) > kScissorsClosed)
        e->VALN = 1;
    if (e->VALN != 1)
        return;
    CTag* a = blades[0]->FindTagByName("Cut01");
    CTag* b = blades[0]->FindTagByName("Cut02");
    if (!HasPart(level, e, a, "\"Cut01\" point on blade 0") || !HasPart(level, e, b, "\"Cut02\" point on blade 0"))
        return;
    e->VALN = 2;
    level.CutFuzes(a->position, b->position);
    level.CutConnectors(a->position, b->position);
    ReportGoal(level, e);
    PlaySound(level, kSoundScissors);
}

void CrossbowTrigger(CQORLevel& level, MO* e)
{
    MO* bolt = e->GetChild(0);
    MO* trigger = e->GetChild(1);
    if (!HasPart(level, e, bolt, "bolt (child 0)") || !HasPart(level, e, trigger, "trigger (child 1)"))
        return;
    SyncFromBody(trigger);
    SyncFromBody(bolt);
    if (e->VALN == 2) {
        CTag* cut = bolt->FindTagByName("Cut");
        if (!HasPart(level, e, cut, "\"Cut\" point on its bolt"))
            return;
        // While VALN is 2 this runs on every step and tests the 0.25 units ahead of the bolt's
        // point; fuzes are not cut by it.
        level.CutConnectors(cut->position, cut->position + cut->direction * kBoltReach);
        level.CheckGoalZones(e, bolt);
    } else if (e->VALN == 0) {
        const bool mirrored = Mirrored(e);
        // A mirrored bow turns its trigger the other way: -0.35 rad sets VALN to 1 on a plain bow,
        // +0.35 rad on a mirrored one.
        if (mirrored ? trigger->ROT.z > kTriggerAngle : trigger->ROT.z < -kTriggerAngle)
            e->VALN = 1;
    }
}

}  // namespace elementrules
