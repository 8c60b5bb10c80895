// CQORLevel: the per-step element update (its order, the propagation marks, the countdown and the
// mechanical rules that belong to no family of their own), and the per-frame effects update.
#include <cmath>

#include "scene/level/Level.h"
#include "scene/level/LevelHost.h"
#include "scene/level/LevelInternal.h"
#include "scene/level/rules/ElementKinds.h"
#include "scene/objects/M3DObjectList.h"
#include "scene/physics/EffectCone.h"
#include "scene/physics/PhysicsBody.h"
#include "scene/physics/PhysicsWorld.h"

using namespace levelinternal;
using namespace elementrules;

namespace {

// Everything below this height, measured on POS.y, is discarded at the end of the second pass.
constexpr float kFallOutY = -100.0f;
constexpr float kFlameDrop = 0.05f;
constexpr float kCatchDistance = 0.1f;
constexpr float kTiltLimit = -0.8f;
constexpr float kPi = 3.14159265f;
constexpr float kPressedAngle = 0.01f;
constexpr float kCatapultForce = 100.0f;
constexpr float kCatapultMaxForce = 0.1f;
constexpr float kButtonSpring = 0.01f;
constexpr float kBoltSpeed = 20.0f;
constexpr float kSpringRate = 30.0f;
// Indexed by gravity type. A zero entry means no lift, and the lift rules then leave out the force
// altogether.
constexpr float kBalloonLift[CQORLevel::kGravityTypes] = {1.6f, 0.5f, 0.0f};
constexpr float kBalloonLiftOffset = -0.09f;
constexpr float kZeppelinLift[CQORLevel::kGravityTypes] = {50.6f, 10.0f, 0.0f};
constexpr float kZeppelinThrust = 2.0f;
constexpr int kCodeForce = 12;

// One element runs through all these slots, in this order, before the next element starts.
constexpr ERuleSlot kFirstPass[] = {kSlotCatch,    kSlotLamp,   kSlotGravity,  kSlotFuzeSound,
                                    kSlotMechanic, kSlotSource, kSlotReceiver, kSlotSpent};
// These slots start only when the first pass is finished for the whole list, so they see what it
// left behind on every element.
constexpr ERuleSlot kSecondPass[] = {kSlotDrive, kSlotSpark, kSlotRundown, kSlotLift};

// The lift of a gravity type; none for a type outside the table.
float Lift(const float (&table)[CQORLevel::kGravityTypes], int32_t type)
{
    return type >= 0 && type < CQORLevel::kGravityTypes ? table[type] : 0.0f;
}

CPhysicsWorld* World(CQORLevel& level) { return level.GetHost() ? level.GetHost()->GetPhysicsWorld() : nullptr; }

// A bar entry's flame below its heat point, and the point's heat cone at the point.
void PlaceBarFlame(MO* entry)
{
    CTag* heat = entry->FindTagInSubtree(kCodeHeat, 0);
    if (!heat)
        return;
    // The heat point carries the flame's particle entry in its first slot and its cone in the
    // second. Either may be empty, so each is tested on its own.
    if (CParticleSystem* flame = EntrySystem(heat->firstSlot))
        flame->SetPosition(heat->position - D3DXVECTOR3(0, 0, kFlameDrop));
    if (auto* cone = static_cast<CEffectCone*>(heat->secondSlot))
        cone->SetOrigin(heat->position);
}

}  // namespace

// Sets the mark of the elements whose mark equals filter. A BYTE mark can never be -1, so that
// value is free to mean all elements.
void CQORLevel::SetMarks(BYTE value, int32_t filter)
{
    for (MO* e : Children(m_pElementsRoot))
        if (filter == -1 || e->m_bMark == filter)
            e->m_bMark = value;
}

void CQORLevel::UpdateElements()
{
    // Comes before the test of m_bRunning, so no mark survives into the next step even while the
    // level stands still.
    SetMarks(0, -1);
    // The flames of candles and burners in the bar follow their points, running or not.
    for (MO* entry : Children(m_pBarRoot))
        if (IsFlameCarrier(entry))
            PlaceBarFlame(entry);
    // The countdown does not depend on m_bRunning. It stops once the level is solved and ends at
    // exactly 0: with 0.01 left and a step of 0.02 the result would be -0.01, which is raised to
    // 0.
    if (m_pHost->IsGameMode() && !m_bSolved && m_dTimeLeft > 0.0) {
        m_dTimeLeft -= FrameTime(*this) * 1.0;
        if (m_dTimeLeft < 0.0)
            m_dTimeLeft = 0.0;
    }
    if (!m_bRunning)
        return;
    // The pass goes over a separate vector, because rules may take elements out of the level while
    // it runs. StillPlaced then skips the elements that are gone before anything else is done with
    // them.
    const std::vector<MO*> first = BeginWalk(*this);
    for (MO* e : first) {
        if (!StillPlaced(*this, e))
            continue;
        // A level-wide flag used for one element at a time. It must be cleared here, or a fuze lit
        // at one element would also light those after it. VALN changes only after the last slot,
        // so the rules of this pass still work with the old value.
        m_bFuzeLit = 0;
        for (ERuleSlot slot : kFirstPass)
            RunRule(*this, e, slot);
        if (m_bFuzeLit)
            e->VALN = 1;
    }
    EndWalk(*this);
    // Taken anew, so the second pass starts from the elements as the first pass left them.
    const std::vector<MO*> second = BeginWalk(*this);
    for (MO* e : second) {
        if (!StillPlaced(*this, e))
            continue;
        for (ERuleSlot slot : kSecondPass)
            RunRule(*this, e, slot);
        // Done after the rules and as the last use of e in this turn, since nothing may touch the
        // element once it is discarded.
        if (e->POS.y < kFallOutY)
            DiscardElement(e);
    }
    EndWalk(*this);
}

void CQORLevel::UpdateElementEffects()
{
    M3DOMWorld* world = SceneWorld(m_pHost);
    if (m_bRunning) {
        for (MO* e : Children(m_pElementsRoot))
            RunRule(*this, e, kSlotFrameRunning);
        if (world)
            world->Refresh(nullptr);
    }
    for (MO* e : Children(m_pElementsRoot))
        RunRule(*this, e, kSlotFrame);
    // The elements in the selection are walked separately, and only the marker pulse is run for
    // them, whether or not the level is running.
    for (MO* held : Children(m_pHost->GetSelection()))
        if (held->ID == kKindPulsingMarker)
            MarkerPulse(*this, held);
    if (!m_bSolved) {
        // Counts below zero add nothing: entries with 3, -1 and 2 give 5 parts. Once the level is
        // solved the bonus is no longer recomputed and keeps its last value.
        uint32_t parts = 0;
        for (MO* entry : Children(m_pBarRoot))
            parts += entry->COUNT > 0 ? static_cast<uint32_t>(entry->COUNT) : 0u;
        m_nBonus = BarBonus(parts);
    }
}

namespace elementrules {

void CatchBalls(CQORLevel& level, MO* e)
{
    if (!e->GOAL || e->m_bArrived)
        return;
    CTag* point = e->FindTagByName(e->ID == 68 ? "Catch" : "Test");
    if (!HasPart(level, e, point, e->ID == 68 ? "\"Catch\" point" : "\"Test\" point"))
        return;
    for (MO* other : Children(level.m_pElementsRoot)) {
        if (other == e || !IsBall(other))
            continue;
        const D3DXVECTOR3 d = other->POS - point->position;
        // The distance is measured from the ball's POS to the point. An offset of (0.06, 0.06, 0)
        // is about 0.085 long and counts, while (0.08, 0.08, 0) is about 0.113 and does not.
        if (D3DXVec3Length(&d) < kCatchDistance)
            ReportGoal(level, e);
    }
}

void TiltCandle(CQORLevel& level, MO* e)
{
    if (e->VALF == 0.0f)
        return;
    CTag* heat = e->FindTagInSubtree(kCodeHeat, 0);
    if (!HasPart(level, e, heat, "\"Heat\" point"))
        return;
    D3DXVECTOR3 direction;
    // With length 1, direction.y is the cosine of the angle to the upward axis. The limit of -0.8
    // is passed when the heat points within about 37 degrees of straight down.
    D3DXVec3Normalize(&direction, &heat->direction);
    if (direction.y < kTiltLimit)
        level.GetHost()->SwitchElementOnOff(e);
}

// Fires once: VALF 1 is the trigger, and 2 at the end keeps later steps from throwing again.
void CatapultThrow(CQORLevel& level, MO* e)
{
    if (e->VALF != 1.0f)
        return;
    MO* arm = e->GetChild(0);
    CTag* hinge = arm ? arm->FindTagByName("Mechanic01") : nullptr;
    CTag* ammo = arm ? arm->FindTagByName("Ammo") : nullptr;
    if (!HasPart(level, e, arm, "arm (child 0)") || !HasPart(level, e, hinge, "\"Mechanic01\" point on its arm") ||
        !HasPart(level, e, ammo, "\"Ammo\" point on its arm"))
        return;
    CPhysicsWorld* world = World(level);
    if (CPhysicsBody* body = arm->m_pPhysicsBody) {
        // The arm's body is rebuilt before the hinge and the force are added, so that both act on
        // the rebuilt body.
        body->Rebuild(0, nullptr);
        if (world) {
            // The arm may swing through 45 degrees, from -45 to 0 or, when mirrored, from 0 to 45,
            // so a mirrored catapult throws to the other side.
            const bool mirrored = IsMirrored(arm);
            world->AddHinge(body, e->m_pPhysicsBody, hinge->position, kCatapultMaxForce, 1, mirrored ? 0.0f : -kPi / 4,
                            mirrored ? kPi / 4 : 0.0f);
        }
        body->AddForceAtPos(D3DXVECTOR3(0, kCatapultForce, 0), ammo->position);
    }
    e->m_dTimeStamp = TotalTime(level);
    e->VALF = 2.0f;
    ReportGoal(level, e);
    PlaySound(level, kSoundCatapult);
}

void PushButtonSpring(CQORLevel& level, MO* e)
{
    MO* lever = e->GetChild(0);
    CTag* push = lever ? lever->FindTagByName("Push") : nullptr;
    if (!HasPart(level, e, lever, "lever (child 0)") || !HasPart(level, e, push, "\"Push\" point on its lever"))
        return;
    // Pushes up in every step this rule runs, which is what lifts the plate again once nothing
    // holds it down.
    if (CPhysicsBody* body = lever->m_pPhysicsBody)
        body->AddForceAtPos(D3DXVECTOR3(0, kButtonSpring, 0), push->position);
}

// Waits for VALN 1, the value UpdateElements sets after a fuze was lit at the element. VALN 2 then
// marks the shot as done.
void CrossbowLaunch(CQORLevel& level, MO* e)
{
    if (e->VALN != 1)
        return;
    MO* bolt = e->GetChild(0);
    CTag* aim = e->FindTagByName("Direction");
    if (!HasPart(level, e, bolt, "bolt (child 0)") || !HasPart(level, e, aim, "\"Direction\" point"))
        return;
    if (CPhysicsBody* body = bolt->m_pPhysicsBody) {
        body->Rebuild(0, nullptr);
        body->SetLinearVel(D3DXVECTOR3(kBoltSpeed * aim->direction.x, aim->direction.y, 0));
    }
    e->m_dTimeStamp = TotalTime(level);
    e->VALN = 2;
    ReportGoal(level, e);
    PlaySound(level, kSoundCrossbow);
}

void PushButtonPress(CQORLevel& level, MO* e)
{
    MO* lever = e->GetChild(0);
    if (!HasPart(level, e, lever, "lever (child 0)"))
        return;
    // The run starts with the plate down on its stop until the spring lifts it (lever VALN 2): only a
    // plate that came down again is a press.
    if (std::fabs(lever->ROT.z) <= kPressedAngle) {
        // A plate that stays down is reported once: VALN goes from 0 to 1 and returns to 0 only
        // when the angle exceeds 0.01.
        if (lever->VALN == 0) {
            ReportGoal(level, e);
            PlaySound(level, kSoundPushButton);
            lever->VALN = 1;
        }
    } else {
        lever->VALN = 0;
    }
}

void SpringBounce(CQORLevel& level, MO* e)
{
    if (e->VALF != 1.0f)
        return;
    M3DObject* o = e->GetO(0);
    if (!HasPart(level, e, o, "3D object"))
        return;
    // Time since the trigger as an angle, 30 radians a second. The blend follows half a sine wave:
    // it peaks at 0.5 after about 0.052 s and is back at 0 after about 0.105 s, when VALF 2 ends
    // the bounce.
    const double s = (TotalTime(level) - e->m_dTimeStamp) * kSpringRate;
    o->m_nFrameA = 0;
    o->m_nFrameB = 1;
    if (s >= kPi) {
        o->m_fFrameBlend = 0.0f;
        e->VALF = 2.0f;
    } else {
        o->m_fFrameBlend = static_cast<float>(std::sin(s) * 0.5);
    }
}

void BalloonLift(CQORLevel& level, MO* e)
{
    if (e->VALF >= 2.0f)
        return;
    CTag* wind = e->FindTagInSubtree(kCodeWind, 0);
    M3DObject* o = e->GetO(0);
    if (!HasPart(level, e, wind, "\"Wind\" point (its lift point)") || !HasPart(level, e, o, "3D object"))
        return;
    const float lift = Lift(kBalloonLift, level.m_nRunGravityType);
    if (CPhysicsBody* body = e->m_pPhysicsBody; body && lift != 0.0f) {
        D3DXVECTOR3 up;
        const D3DXVECTOR3 y(0, 1, 0);
        // The balloon's own upward axis in world space. The force itself stays vertical, but its
        // point of attack tilts with the balloon; when upright and unscaled it lies 0.09 below the
        // wind point.
        D3DXVec3TransformNormal(&up, &y, &o->m_mWorld);
        body->AddForceAtPos(D3DXVECTOR3(0, lift, 0), wind->position + up * kBalloonLiftOffset);
    }
    // Left to the end, when the point, the 3D object and the body are no longer needed.
    if (e->VALN == 1)
        level.BalloonPop(e);
}

// Lift acts while VALF is below 2, but thrust needs VALF other than 0 as well, so a zeppelin that
// is switched off still floats.
void ZeppelinLift(CQORLevel& level, MO* e)
{
    if (e->VALF >= 2.0f)
        return;
    CTag* force = e->FindTagInSubtree(kCodeForce, 0);
    if (!HasPart(level, e, force, "\"Force\" point"))
        return;
    CPhysicsBody* body = e->m_pPhysicsBody;
    if (!body)
        return;
    const float lift = Lift(kZeppelinLift, level.m_nRunGravityType);
    if (lift != 0.0f)
        body->AddForceAtPos(D3DXVECTOR3(0, lift, 0), force->position);
    if (e->VALF == 0.0f)
        return;
    MO* propeller = e->GetChild(0);
    if (!HasPart(level, e, propeller, "propeller (child 0)"))
        return;
    const D3DXVECTOR3& b = propeller->m_vGameB;
    // The thrust is opposite to the propeller's vector and stays in the x-y plane: (1, 0, 0) gives
    // a force of (-2, 0, 0).
    body->AddForceAtPos(D3DXVECTOR3(-b.x, -b.y, 0) * kZeppelinThrust, force->position);
}

}  // namespace elementrules
