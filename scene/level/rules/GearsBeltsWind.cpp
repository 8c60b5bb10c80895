// CQORLevel: rotation through meshing gears and drive belts, the belt hammer, and the wind makers
// (windmill, bellows, blower) with the flag they fly.
#include "scene/level/RuleSupport.h"
#include "scene/physics/Cloth.h"
#include "scene/physics/ClothList.h"

namespace elementrules {

namespace {

// Rotation and wind are passed from element to element within a step. PropagateBelt gives a driven
// wheel its speed and hands the element around it to DriveElement, which acts by kind; a belt gear
// goes on into PropagateGearSpeed, which follows meshing gears and may enter a further belt. Mark
// 2 on an element keeps the gear walk from returning to it. Wind strength travels in the
// connectorValue of a wind point, and the cone at that point decides whom it reaches. A windmill
// can stand on either side: a belt turns it into a fan, while wind from another maker turns its
// wings and drives its belt.
constexpr int kKindWindmill = 58;
constexpr int kKindBellows = 59;
constexpr int kKindBlower = 61;
constexpr int kKindDynamo = 36;
constexpr int kKindSpinner = 50;
constexpr int kKindHammer = 27;
constexpr int kKindAxlePair = 30;

// Turns a gear's angular speed into the speed of its surface. Gears reached by belt and by teeth
// share it, so both kinds carry things at the same rate.
constexpr float kSurfaceFactor = 0.1f;
// Serves twice: as the overlap at which a strike counts and as the distance the nail sinks per
// strike.
constexpr float kNailStroke = 0.025f;
// Deepest relative height of the nail. From 0, six strokes reach -0.15; the seventh would give
// -0.175 and is held at -0.17, which ends the work.
constexpr float kNailDepth = -0.17f;
// Both the hoist's target and an exact float comparison in FlagWind use this value, so the two
// must stay the same constant.
constexpr float kFlagRaised = 0.38f;
constexpr float kFlagWind = 2.0f;
constexpr float kCandleBlowOut = 2.5f;

MO* Wings(MO* e) { return e->FindByName("tmo_windmill_wings", 0); }
MO* WindmillWheel(MO* e) { return e->FindByName("tmo_windmill_wheel", 0); }

bool IsWindMaker(const MO* e) { return e->ID == kKindWindmill || e->ID == kKindBellows || e->ID == kKindBlower; }

// A windmill turned as a fan by its belt: the wings spin and its wind point blows.
void DriveWindmill(CQORLevel& level, MO* e, MO* driven)
{
    MO* wings = Wings(e);
    CTag* w = FirstPoint(e, kCodeWind);
    if (!HasPart(level, e, wings, "tmo_windmill_wings") || !HasPart(level, e, w, "wind point"))
        return;
    // The wheel turns about z and the wings about x, with opposite sign; BlowOnWindmill and
    // WindmillSpinDown keep the same relation the other way round.
    wings->m_vAngularVelocity.x = -driven->m_vAngularVelocity.z;
    // The sign of the turn is kept here, which is why the cone and the particles below work with
    // the magnitude.
    w->connectorValue = driven->m_vAngularVelocity.z;
    // The direction follows both mirroring and turn. With SCAL.x = 1 and a belt speed of 4 the
    // wings get -4, so the -1 set here is flipped to 1; the range becomes 0.8, the emit rate 20
    // and the particle speed 0.4.
    w->direction.x = -wings->SCAL.x;
    if (wings->m_vAngularVelocity.x < 0.0f)
        w->direction.x = -w->direction.x;
    const float a = std::fabs(w->connectorValue);
    if (CEffectCone* cone = WindCone(w)) {
        cone->SetRange(0.2f * a);
        cone->SetDirection(w->direction);
        cone->SetOrigin(w->position);
    }
    if (CParticleEmitterBox* emitter = EffectBox(w)) {
        emitter->SetDirection(w->direction);
        emitter->SetEmitRate(5.0f * a);
        emitter->SetSpeed(a / 10.0f);
    }
    e->m_bMark = 2;
}

// The power is the rotor's speed without its sign, so a dynamo feeds the same power in both
// directions. The speed is read from child 0, not from the wheel the belt reached.
void DriveDynamo(CQORLevel& level, MO* e)
{
    CTag* p = FirstPoint(e, kCodePower);
    MO* rotor = e->GetChild(0);
    if (!HasPart(level, e, p, "power point") || !HasPart(level, e, rotor, "child 0"))
        return;
    p->connectorValue = std::fabs(rotor->m_vAngularVelocity.z);
    if (p->connectorValue > 1.0f)
        ReportGoal(level, e);
    if (p->connected) {
        // Set before the power leaves: PropagatePower turns back at an owner with mark 2, so a
        // closed circuit ends here.
        e->m_bMark = 2;
        level.PropagatePower(p, p->connected);
    }
}

// The nail, driven in, gets a fresh static body where it now is.
void RebuildNailBody(CQORLevel& level, MO* nail)
{
    // Both values have to be read before DropBody takes the old body away; the new one then
    // collides as the old one did. Without an old body they stay 0.
    int32_t category = 0;
    uint32_t mask = 0;
    if (CPhysicsBody* old = nail->m_pPhysicsBody) {
        category = old->GetCategory();
        mask = old->TestForceFieldMask(~0u);
    }
    DropBody(level, nail);
    if (M3DOMWorld* world = SceneWorld(level.GetHost()))
        world->Refresh(nail);
    M3DObject* o = nail->GetO(0);
    if (!o)
        return;
    // The body is built from this matrix, so it has to include the nail's new depth first.
    o->UpdateWorldMatrix();
    CPhysicsWorld* physics = Physics(level);
    if (physics && o->GetModel())
        nail->m_pPhysicsBody = physics->AddBody(o->GetModel(), nail, 1, &o->m_mWorld, category, mask);
}

// The strike: the arm falls until its head meets the nail, which sinks by one stroke.
void HammerStrike(CQORLevel& level, MO* e, MO* arm, MO* nail, float m, float reach)
{
    // The arm falls at one full turn per second whatever the belt speed, so a quarter turn takes
    // about 0.25 s.
    arm->ROT.z -= m * 2.0f * kPi * StepTime(level);
    // The heights of the two points are compared next, so the arm's new rotation has to reach them
    // first.
    RefreshScene(level);
    CTag* nailPoint = nail->FindTagByName("Nail");
    CTag* armPoint = arm->FindTagByName("Nail");
    if (!HasPart(level, e, nailPoint, "nail's \"Nail\" point") || !HasPart(level, e, armPoint, "arm's \"Nail\" point"))
        return;
    // Positive once the arm's point lies below the nail's. Until the overlap is a full stroke the
    // arm keeps falling, and the next call carries on from there.
    const float d = nailPoint->position.y - armPoint->position.y;
    if (!(d >= kNailStroke))
        return;
    // Back to the lifting phase; the last stroke below overrides this with 2.
    arm->VALF = 0.0f;
    // The clamp keeps acos in its domain when the overlap is larger than the reach.
    const float ratio = std::fmax(-1.0f, std::fmin(1.0f, d / reach));
    // Pi/2 minus acos is asin, so the arm is turned back by the angle whose sine is overlap over
    // reach. An overlap of 0.025 with a reach of 0.5 gives about 0.05 radians.
    arm->ROT.z += (kPi / 2.0f - std::acos(ratio)) * m;
    nail->POSREL.y -= kNailStroke;
    if (nail->POSREL.y < kNailDepth) {
        nail->POSREL.y = kNailDepth;
        // HammerCycle has no branch for 2, so the arm stays at rest once the nail is fully in.
        arm->VALF = 2.0f;
        ReportGoal(level, e);
    }
    RebuildNailBody(level, nail);
    PlaySound(level, kSoundHammer);
}

// The belt hammer lifts its arm with the belt and strikes once the arm is up.
void HammerCycle(CQORLevel& level, MO* e, MO* driven)
{
    MO* arm = e->GetChild(0);
    MO* nail = e->GetChild(1);
    // A missing arm leaves this null as well, so one check covers both the arm and its object.
    M3DObject* armObject = arm ? arm->GetO(0) : nullptr;
    if (!HasPart(level, e, armObject, "arm") || !HasPart(level, e, nail, "nail"))
        return;
    const float reach = level.GetHost()->GetHammerReach();
    // Without a measured reach the strike has nothing to settle against: the hammer rests.
    if (!(reach > 0.0f))
        return;
    // A mirrored hammer lifts the other way; multiplying by m lets one comparison serve both
    // sides.
    const float m = armObject->m_vInheritedScale.x > 0.0f ? 1.0f : -1.0f;
    // The arm's VALF holds the phase: 0 lifts, 1 strikes, 2 is finished.
    if (arm->VALF == 0.0f) {
        // The lift runs at half the belt's speed in either belt direction. At 4 radians per second
        // the arm gains 2 per second and is up after about 0.8 s.
        arm->ROT.z += std::fabs(driven->m_vAngularVelocity.z) * m * 0.5f * StepTime(level);
        if (m * arm->ROT.z >= kPi / 2.0f)
            arm->VALF = 1.0f;
    } else if (arm->VALF == 1.0f) {
        HammerStrike(level, e, arm, nail, m, reach);
    }
}

// Child 0 is the side that receives the turn and child 1 copies it, so this has to run after the
// belt has set the wheel's speed. The element's own surface runs at a tenth of the speed, the two
// wheels at the full value.
void DriveAxlePair(CQORLevel& level, MO* e)
{
    MO* c0 = e->GetChild(0);
    MO* c1 = e->GetChild(1);
    if (!HasPart(level, e, c0, "child 0") || !HasPart(level, e, c1, "child 1"))
        return;
    c1->m_vAngularVelocity.z = c0->m_vAngularVelocity.z;
    if (std::fabs(c1->m_vAngularVelocity.z) > 0.5f)
        ReportGoal(level, e);
    SetSurfaceSpeed(e, c1->m_vAngularVelocity.z / 10.0f);
    SetSurfaceSpeed(c0, c0->m_vAngularVelocity.z);
    SetSurfaceSpeed(c1, c1->m_vAngularVelocity.z);
}

// What the driven element of a belt does with the turn of its wheel.
void DriveElement(CQORLevel& level, MO* e, MO* driven, CTag* belt)
{
    if (e->ID == kKindWindmill) {
        DriveWindmill(level, e, driven);
    } else if (e->ID == kKindDynamo) {
        DriveDynamo(level, e);
    } else if (e->ID == kKindSpinner) {
        for (int i = 0; i < 2; ++i)
            if (MO* part = e->GetChild(i))
                part->m_vAngularVelocity.x = -driven->m_vAngularVelocity.z;
    } else if (e->ID == kKindHammer) {
        HammerCycle(level, e, driven);
    } else if (IsBeltGear(e)) {
        e->m_bMark = 2;
        SetSurfaceSpeed(e, kSurfaceFactor * e->m_vAngularVelocity.z);
        // The belt point goes along as the origin, which keeps the gear from sending the turn back
        // over the belt it came from.
        level.PropagateGearSpeed(e, belt);
    } else if (e->ID == kKindAxlePair) {
        DriveAxlePair(level, e);
    }
}

// A windmill in the cone of a wind maker takes three quarters of the wind and turns with it.
void BlowOnWindmill(CQORLevel& level, MO* maker, CTag* w, CEffectCone* cone, MO* o)
{
    CTag* ow = FirstPoint(o, kCodeWind);
    float i = 0.0f;
    if (!ow || !InCone(cone, ow->position, &i))
        return;
    MO* wings = Wings(o);
    if (!HasPart(level, o, wings, "tmo_windmill_wings"))
        return;
    // The share from the cone scales the wind: a maker at 8 with a share of 0.5 leaves 3 here.
    // When this windmill has its own turn in WindMaker, it blows on with that weaker value.
    ow->connectorValue = i * w->connectorValue * 0.75f;
    // The wings gain speed gradually. Their sense of turn depends on the mirroring of both the
    // maker and this windmill.
    Approach(wings->m_vAngularVelocity.x, -maker->SCAL.x * ow->connectorValue * o->SCAL.x, StepTime(level));
    if (MO* wheel = WindmillWheel(o)) {
        wheel->m_vAngularVelocity.z = -wings->m_vAngularVelocity.x;
        // Wind becomes belt drive here: whatever hangs on the wheel is moved in the same step.
        if (CTag* belt = FirstPoint(wheel, kCodeBelt))
            level.PropagateBelt(belt);
    }
    o->m_bMark = 2;
}

void BlowOnCandle(CQORLevel& level, CTag* w, CEffectCone* cone, MO* o)
{
    CTag* heat = FirstPoint(o, kCodeHeat);
    float i = 0.0f;
    // WindMaker passes in candles whose VALF is not 0, so the switch below acts on a lit one. A
    // wind of 6 with a share of 0.5 gives 3 and is enough; a wind of 4 gives 2 and is not.
    if (heat && InCone(cone, heat->position, &i) && std::fabs(i * w->connectorValue) > kCandleBlowOut) {
        level.GetHost()->SwitchElementOnOff(o);
        ReportGoal(level, o);
    }
}

// The wind that reaches the flag's probe point from every wind maker, signed by the side it comes from.
float WindAtFlag(CQORLevel& level, MO* flag, CTag* probe)
{
    float s = 0.0f;
    for (MO* o : Children(level.m_pElementsRoot)) {
        if (o == flag || !IsWindMaker(o))
            continue;
        // All wind points of a maker are visited, since a blower has two.
        for (int n = 0; CTag* v = o->FindTagInSubtree(kCodeWind, n); ++n) {
            float i = 0.0f;
            if (!InCone(WindCone(v), probe->position, &i))
                continue;
            // Wind from the left of the probe counts with the opposite sign to wind from the
            // right, so equal makers on both sides cancel out.
            if (probe->position.x > v->position.x)
                i = -i;
            // A value of 8 with a share of 0.5 adds 2, just the strength at which the flag counts
            // as flying.
            s += i * v->connectorValue * 0.5f;
        }
    }
    return s;
}

}  // namespace

void BellowsPuff(CQORLevel& level, MO* e)
{
    // The puff runs while VALF is 1 and ends by setting 2; another puff needs VALF back at 1.
    if (e->VALF != 1.0f)
        return;
    CTag* w = FirstPoint(e, kCodeWind);
    CEffectCone* cone = WindCone(w);
    if (!HasPart(level, e, cone, "wind cone"))
        return;
    cone->SetRange(w->connectorValue * 0.5f);
    // The strength drains by 25 per second, so a puff that starts at 5 lasts 0.2 s.
    w->connectorValue -= 25.0f * StepTime(level);
    if (w->connectorValue <= 0.0f) {
        cone->SetRange(0.0f);
        w->connectorValue = 0.0f;
        e->VALF = 2.0f;
    }
    // Turns the remaining strength into an animation position from 0 at 5 to 1 at rest. At
    // strength 2 it is 0.6: frames 0 and 1 blended by 0.6. The end value 1 is left out, as it
    // would ask for a frame 2.
    const float f = 1.0f - w->connectorValue / 5.0f;
    M3DObject* o = e->GetO(0);
    if (f < 1.0f && o) {
        o->m_nFrameA = static_cast<int>(f);
        o->m_nFrameB = static_cast<int>(f + 1.0f);
        o->m_fFrameBlend = std::fmod(f, 1.0f);
    }
    if (MO* lever = e->GetChild(0)) {
        // The lever's own VALF is its full angle; it swings back to 0 together with the strength.
        lever->ROT.z = lever->VALF * w->connectorValue / 5.0f;
        // The lever is posed by its rotation alone while the bellows blow.
        DropBody(level, lever);
    }
}

// Lets every wind point of a maker act on the level: first the physics force in its cone, then the
// windmills and burning candles among the elements. The strengths have to be set by the maker's
// own rule beforehand, for example by BellowsPuff or BlowerFan.
void WindMaker(CQORLevel& level, MO* e)
{
    CPhysicsWorld* physics = Physics(level);
    for (int n = 0; CTag* w = e->FindTagInSubtree(kCodeWind, n); ++n) {
        CEffectCone* cone = WindCone(w);
        if (!HasPart(level, e, cone, "wind cone"))
            continue;
        if (e->ID == kKindWindmill) {
            // A windmill pushes with the magnitude of its wind: 20 gives a force of 0.5. The other
            // makers keep the sign of theirs.
            if (physics)
                physics->SetForceFieldStrength(cone, std::fabs(w->connectorValue * 0.25f / 10.0f));
            MO* wings = Wings(e);
            if (wings && std::fabs(wings->m_vAngularVelocity.x) > 0.3f)
                ReportGoal(level, e);
        } else if (physics) {
            physics->SetForceFieldStrength(cone, w->connectorValue / 15.0f);
        }
        for (MO* o : Children(level.m_pElementsRoot)) {
            if (o == e)
                continue;
            if (o->ID == kKindWindmill)
                BlowOnWindmill(level, e, w, cone, o);
            else if (IsCandle(o) && o->VALF != 0.0f)
                BlowOnCandle(level, w, cone, o);
        }
    }
}

// VALF follows the supplied power as a fraction, with 10 or more counting as 1. The two wind
// points get opposite forces, 0.5 and -0.5 at full power, so one cone pushes while the other
// pulls.
void BlowerPower(CQORLevel& level, MO* e)
{
    CTag* p = FirstPoint(e, kCodePower);
    const float power = p ? std::fmin(p->connectorValue, 10.0f) : 0.0f;
    Approach(e->VALF, power / 10.0f, StepTime(level));
    CPhysicsWorld* physics = Physics(level);
    for (int n = 0; n < 2 && physics; ++n)
        if (CEffectCone* cone = WindCone(FirstPoint(e, kCodeWind, n)))
            physics->SetForceFieldStrength(cone, (n == 0 ? 0.5f : -0.5f) * power / 10.0f);
}

void BlowerFan(CQORLevel& level, MO* e)
{
    MO* fan = e->GetChild(0);
    CTag* w0 = FirstPoint(e, kCodeWind, 0);
    if (!HasPart(level, e, fan, "fan") || !HasPart(level, e, w0, "wind point"))
        return;
    CTag* p = FirstPoint(e, kCodePower);
    const float power = p ? p->connectorValue : 0.0f;
    // The fan drifts towards minus twice the power: at 10 it settles at -20, where the cone
    // strength is 1. Without a power point the target is 0 and the fan runs down.
    Approach(fan->m_vAngularVelocity.z, -power / 0.5f, StepTime(level));
    const float w = fan->m_vAngularVelocity.z;
    const float speed = std::fabs(w);
    w0->connectorValue = w;
    if (CEffectCone* cone = WindCone(w0))
        cone->SetStrength(speed / 20.0f);
    if (speed > 1.0f)
        LoopSound(level, e, kSoundHoover, true, SoundFrequency(speed, 2000.0f));
    else
        StopSound(level, e, kSoundHoover, false);
    if (CParticleEmitterBox* emitter = EffectBox(w0)) {
        emitter->SetDirection(w0->direction);
        emitter->SetEmitRate(5.0f * speed);
        emitter->SetSpeed(speed / 6.0f);
        emitter->SetYaw(0.4f);
        emitter->SetEmitting(1);
    }
    if (speed > 0.5f)
        ReportGoal(level, e);
    // The second wind point is optional and carries the same signed value as the first.
    if (CTag* w1 = FirstPoint(e, kCodeWind, 1)) {
        w1->connectorValue = w;
        if (CEffectCone* cone = WindCone(w1))
            cone->SetStrength(speed / 20.0f);
    }
}

void FlagWind(CQORLevel& level, MO* e)
{
    CTag* probe = FirstPoint(e, kCodeWind);
    MO* crank = e->GetChild(1);
    MO* mast = e->GetChild(0);
    MO* a = mast ? mast->GetChild(0) : nullptr;
    MO* b = a ? a->GetChild(0) : nullptr;
    // A hoist implies the mast and the section between them, so checking b covers the whole chain.
    if (!HasPart(level, e, probe, "wind point") || !HasPart(level, e, crank, "crank") || !HasPart(level, e, b, "hoist"))
        return;
    const float s = WindAtFlag(level, e, probe);
    a->VELOCITY = 0.0f;
    b->VELOCITY = 0.0f;
    // The hoisting speed ignores the crank's direction, which picks the target further down: 2
    // radians per second give 0.1.
    a->VELOCITY = std::fabs(crank->m_vAngularVelocity.z * 0.05f);
    // The upper section waits until the lower one has arrived, so the two move one after the
    // other.
    if (a->m_bArrived)
        b->VELOCITY = a->VELOCITY;
    if (a->m_bArrived && b->m_bArrived) {
        const bool raised = b->POSREL.y == kFlagRaised;
        // VALF chooses the goal: at 0 the flag has to be up in a wind of at least 2, otherwise it
        // has to be down in a weaker one. The check comes before the new targets are set, so it
        // judges the arrival at the earlier ones.
        if (raised ? (e->VALF == 0.0f && std::fabs(s) >= kFlagWind) : (e->VALF != 0.0f && std::fabs(s) < kFlagWind))
            ReportGoal(level, e);
    }
    // A crank at rest also selects 0, but the speed set above is then 0 as well.
    const float target = crank->m_vAngularVelocity.z > 0.0f ? kFlagRaised : 0.0f;
    a->m_vPosRelTarget.y = target;
    b->m_vPosRelTarget.y = target;
    CTag* flagPoint = e->FindTagByName("Flag");
    auto* record = flagPoint ? static_cast<CClothRecord*>(flagPoint->firstSlot) : nullptr;
    if (record && record->pCloth) {
        record->pCloth->SetWind(D3DXVECTOR3(2000.0f * s, 0.0f, 1.0f));
        record->pCloth->MoveTo(flagPoint->position);
    }
}

void WindmillSpinDown(CQORLevel& level, MO* e)
{
    MO* wings = Wings(e);
    if (!HasPart(level, e, wings, "tmo_windmill_wings"))
        return;
    // A step of 0.02 s takes 1% of the speed, so the wings fade out gradually. The wheel is kept
    // in step, but no belt is driven from here.
    wings->m_vAngularVelocity.x -= wings->m_vAngularVelocity.x * 0.5f * StepTime(level);
    if (MO* wheel = WindmillWheel(e))
        wheel->m_vAngularVelocity.z = -wings->m_vAngularVelocity.x;
    e->m_bMark = 1;
}

}  // namespace elementrules

using namespace elementrules;

void CQORLevel::PropagateGearSpeed(MO* gear, CTag* from)
{
    // Marked before the walk, so that a ring of gears finds its start already handled.
    gear->m_bMark = 2;
    for (int n = 0; CTag* t = gear->FindTagInSubtree(kCodeGear, n); ++n) {
        CTag* q = t->connected;
        MO* o = OwnerMO(q);
        // A gear already handled in this step keeps the speed of the first path that reached it: a
        // train that loops back never turns its own driving gear.
        if (!o || q == from || o->m_bMark == 2)
            continue;
        // A gear without teeth has no ratio: the gear it meshes with is left as it is.
        if (gear->VALN == 0 || o->VALN == 0)
            continue;
        // Meshing gears turn against each other in inverse ratio to their teeth: 20 teeth at speed
        // 3 drive 10 teeth at -6.
        o->m_vAngularVelocity.z =
            -gear->m_vAngularVelocity.z * static_cast<float>(gear->VALN) / static_cast<float>(o->VALN);
        SetSurfaceSpeed(o, kSurfaceFactor * o->m_vAngularVelocity.z);
        // The neighbour gets the point it was reached through and skips it, so the walk goes
        // outwards.
        PropagateGearSpeed(o, t);
    }
    CTag* belt = FirstPoint(gear, kCodeBelt);
    MO* other = belt ? OwnerMO(belt->connected) : nullptr;
    // The turn leaves over the gear's first belt point, unless it came in by that belt or the
    // other wheel is already marked.
    if (other && belt->connected != from && other->m_bMark != 2)
        PropagateBelt(belt);
}

void CQORLevel::PropagateBelt(CTag* driving)
{
    MO* source = OwnerMO(driving);
    MO* driven = driving ? OwnerMO(driving->connected) : nullptr;
    if (!source || !driven)
        return;
    // A flag of 0 means the belt holds and passes on its speed; with another value the driven
    // wheel just runs down.
    if (driving->flag == 0) {
        // A wheel without a radius has no ratio: it and what it drives are left as they are.
        if (driven->VALF == 0.0f)
            return;
        // VALF is the wheel's radius. A radius of 2 at speed 3 drives a radius of 1 at 6, in the
        // same direction, unlike gears.
        driven->m_vAngularVelocity.z = source->m_vAngularVelocity.z * source->VALF / driven->VALF;
    } else {
        // In a step of 0.02 s the wheel loses 2% of its speed.
        driven->m_vAngularVelocity.z -= driven->m_vAngularVelocity.z * StepTime(*this);
    }
    // Runs in both cases, so a machine goes on working from the remaining turn of a wheel whose
    // belt no longer holds.
    if (MO* e = driven->FindByBks(1))
        DriveElement(*this, e, driven, driving);
}
