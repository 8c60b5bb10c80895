// CQORLevel: fire, heat, explosions and balloons, and the flames and glows that follow their elements.
#include "scene/level/RuleSupport.h"
#include "scene/physics/ConnectorList.h"
#include "scene/physics/FuzeCurve.h"

namespace elementrules {

namespace {

constexpr int kKindBoiler = 19;
constexpr int kKindLamp = 37;
constexpr int kKindCharge = 39;
constexpr int kKindFuseCharge = 48;
constexpr int kKindCannon = 49;
constexpr int kKindSpinner = 50;
constexpr int kKindRocket = 51;
constexpr int kKindGasFlask = 53;
constexpr int kKindBrickWall = 55;
constexpr int kKindNitro = 56;
constexpr int kKindBalloon = 71;

constexpr float kFlameBoxHalfHeight = 0.07f;
constexpr float kFlameBoxLength = 0.4f;
constexpr float kLightReach = 0.05f;
constexpr float kGasReach = 0.08f;
constexpr float kBlastRadius = 1.0f;
constexpr float kBlastForce = 50.0f;
constexpr float kBlastForceRadius = 2.0f;
// A threshold on the strength that InCone hands back, not a distance: a fuse-lit element at a
// weaker spot of the candle's cone stays unlit.
constexpr float kCandleLightsBomb = 0.84f;
constexpr double kCandleFuzeInterval = 0.25;
constexpr double kSetOffWindow = 0.5;
// SetOff uses this as the assumed fuse length when it backdates a lighting time; kinds 76 to 78
// are corrected there to the fuse of their own row.
constexpr double kLaunchDelay = 3.0;
constexpr double kRocketFlight = 3.0;

const D3DXVECTOR3 kUp(0.0f, 0.0f, 1.0f);

bool IsFuseLit(const MO* e) { return HasFlag(e, kFlagFuseLit); }

// Kinds that a flame lights and that then burn down a fuse.
bool IsLightable(const MO* e) { return IsFuseLit(e) || e->ID == kKindGasFlask || IsCandle(e); }

CTag* HeatPoint(MO* e) { return FirstPoint(e, kCodeHeat); }

// Switches just the emitter of the flame at the heat point. The burning state lives in VALF, which
// the callers set themselves.
void SetFlame(MO* e, int32_t on)
{
    if (CParticleSystem* flame = EffectSystem(HeatPoint(e)))
        flame->SetEmitting(on);
}

// True when the ray from a point straight out of the board meets the balloon's skin.
bool RayHitsBalloon(MO* balloon, const D3DXVECTOR3& origin)
{
    M3DObject* skin = balloon->GetO(0);
    return skin && skin->IntersectRay(&origin, &kUp) != 0;
}

// BalloonPop sets VALN to 2, so a burst balloon that is still in the element list is not tested
// again.
bool IsPoppable(const MO* e) { return e->ID == kKindBalloon && e->VALN == 0; }

// The heated spinner warms in the cone and its hot part glows; hot enough and standing still, it
// reports its goal.
void HeatSpinner(CQORLevel& level, CEffectCone* cone, MO* o)
{
    float i = 0.0f;
    MO* hot = o->GetChild(1);
    CTag* hotPoint = HeatPoint(hot);
    if (!hotPoint || !InCone(cone, hotPoint->position, &i))
        return;
    CTag* own = HeatPoint(o);
    if (!HasPart(level, o, own, "heat point"))
        return;
    // The point's connectorValue collects cone strength times step time, and a tenth of it is the
    // heat. At a steady strength of 0.5 the heat reaches 1 after 20 seconds, since 0.5 * 20 * 0.1
    // = 1.
    own->connectorValue += i * StepTime(level);
    // The glow of the hot part: its second shader pass.
    CShaderPass* pass = ShaderPass(hot->GetO(0), 1);
    if (!HasPart(level, o, pass, "glowing shader pass"))
        return;
    float g = pass->m_Diffuse[0].m_fAmplitude;
    float heat = 0.1f * own->connectorValue;
    // While the heat is below 1, the glow read back from the pass fades by 0.05 per second, with
    // 0.2 as its floor. From 1 on, the value is kept as it was read.
    if (heat < 1.0f)
        g = std::fmax(g - 0.05f * StepTime(level), 0.2f);
    // The three colour channels take the new glow only while child 0 turns slower than 1 about its
    // x axis. The fourth channel carries the heat and is written at any speed.
    MO* spinner = o->GetChild(0);
    if (spinner && std::fabs(spinner->m_vAngularVelocity.x) < 1.0f)
        for (int c = 0; c < 3; ++c)
            pass->m_Diffuse[c] = g;
    if (heat >= 1.0f && g >= 0.75f) {
        heat = 1.0f;
        ReportGoal(level, o);
    }
    pass->m_Diffuse[3] = heat;
}

// What a candle's heat cone does to one element; false when the element is none of those it affects.
void HeatFromCandle(CQORLevel& level, MO* candle, CTag* h, CEffectCone* cone, MO* o, bool* litFuze)
{
    float i = 0.0f;
    // The branches exclude each other and the first match wins, so the order of the tests decides
    // which reaction an element gets.
    if (o->ID == kKindBoiler || o->ID == kKindGasFlask) {
        CTag* oh = HeatPoint(o);
        if (!oh || !InCone(cone, oh->position, &i))
            return;
        // The heat is set afresh from the cone strength, not added up: a strength of 0.5 gives 5,
        // and 1 or more gives the cap of 10.
        oh->connectorValue = std::fmin(10.0f * i, 10.0f);
        o->m_bMark = 1;
        // GasFlask works from the "Gas" point, not from the heat point, so the value has to be
        // copied there to make the gas stream out.
        if (o->ID == kKindGasFlask)
            if (CTag* gas = o->FindTagByName("Gas"))
                gas->connectorValue = oh->connectorValue;
    } else if (IsFuseLit(o) && o->VALF == 0.0f) {
        CTag* oh = HeatPoint(o);
        if (oh && InCone(cone, oh->position, &i) && i > kCandleLightsBomb) {
            level.IgniteElement(o);
            if (IsCandle(o) && o->VALF != o->m_fStartVALF)
                ReportGoal(level, o);
        }
    } else if (IsFuze(o)) {
        // The candle's time stamp holds the step in which it last lit a fuze, so it tries again
        // only after a quarter second. CandleFire writes the stamp after its whole walk, which
        // lets one candle light several fuzes in the same step.
        if (TotalTime(level) - candle->m_dTimeStamp > kCandleFuzeInterval &&
            level.IgniteFuzeNear(o, candle, h->position))
            *litFuze = true;
    } else if (o->ID == kKindSpinner) {
        HeatSpinner(level, cone, o);
    } else if (IsPoppable(o)) {
        // The ray starts 0.15 above the heat point, in the hot air over the flame, so a balloon
        // pops without touching the wick.
        if (RayHitsBalloon(o, h->position + D3DXVECTOR3(0.0f, 0.15f, 0.0f)))
            level.BalloonPop(o);
    }
}

// What the blowtorch's flame does to one element in front of it.
void HeatFromBlowtorch(CQORLevel& level, MO* torch, CTag* h, MO* o)
{
    CTag* oh = HeatPoint(o);
    const bool inFront = oh && CQORLevel::IsInFrontOfFlame(h, oh);
    if (inFront && o->ID == kKindGasFlask) {
        if (CTag* gas = o->FindTagByName("Gas"))
            gas->connectorValue = 10.0f;
    } else if (inFront && IsCandle(o) && TruncateValue(o->VALF) == 0) {
        // The goal counts only when the switched state differs from the one the candle started
        // with. Relighting a candle that was burning at the start reports nothing.
        level.GetHost()->SwitchElementOnOff(o);
        o->VALN = 0;
        if (o->VALF != o->m_fStartVALF)
            ReportGoal(level, o);
    } else if (inFront && IsFuseLit(o) && TruncateValue(o->VALF) == 0) {
        // Writes the same state as IgniteElement and also sets VALN to 1, the mark SetOff gives an
        // explosive that has been set off but is not yet spent.
        SetFlame(o, 1);
        o->VALF = 1.0f;
        o->VALN = 1;
        o->m_dTimeStamp = TotalTime(level);
    }
    // The sign of the x direction mirrors the two probe points below: a torch with direction 1
    // probes a fuze 0.15 to its right, one with -1 probes 0.15 to its left. Neither test depends
    // on the box test above.
    const float reach = h->direction.x;
    if (IsFuze(o)) {
        level.IgniteFuzeNear(o, torch, h->position + D3DXVECTOR3(0.15f * reach, 0.0f, 0.0f));
        level.m_bFuzeLit = 1;
    } else if (IsPoppable(o) && RayHitsBalloon(o, h->position + D3DXVECTOR3(0.3f * reach, 0.0f, 0.0f))) {
        level.BalloonPop(o);
    }
}

// The cannon shoots its ball out of the barrel; the ball flies when it has left it.
void CannonFires(CQORLevel& level, MO* e)
{
    MO* barrel = e->GetChild(0);
    MO* ball = e->GetChild(1);
    CTag* aim = barrel ? barrel->FindTagByName("Direction") : nullptr;
    if (!HasPart(level, e, ball, "ball") || !HasPart(level, e, aim, "barrel's \"Direction\" point"))
        return;
    D3DXVECTOR3 d;
    D3DXVec3Normalize(&d, &aim->direction);
    // The ball's target lies 0.8 along the normalised aim: from x = 2 with an aim of (1, 0, 0) it
    // is x = 2.8. CannonBallFlies waits for m_bArrived before it hands the ball to physics.
    ball->m_vPosTarget = ball->POS + d * 0.8f;
    ball->VALF = 1.0f;
    ball->m_bRelativePosition = 0;
    ReportGoal(level, e);
    PlaySound(level, kSoundCannon);
    if (CTag* smoke = barrel->FindTagByName("Smoke"))
        Burst(level, EntrySystem(level.GetHost()->CreateCannonSmoke(smoke)));
}

void RocketLaunches(CQORLevel& level, MO* e)
{
    MO* rocket = e->GetChild(0);
    if (!HasPart(level, e, rocket, "rocket"))
        return;
    rocket->VALF = 1.0f;
    rocket->m_bRelativePosition = 0;
    rocket->m_bRelativeRotation = 0;
    if (CTag* engine = rocket->FindTagByName("Engine"))
        if (CParticleSystem* exhaust = EntrySystem(level.GetHost()->CreateRocketExhaust(engine)))
            exhaust->SetEmitting(1);
    if (CPhysicsBody* body = rocket->m_pPhysicsBody) {
        body->Rebuild(0, nullptr);
        body->SetWorldJoint(0, nullptr);
    }
    // The flight time is counted from the rocket child's own stamp; the element's stamp still
    // holds the moment the fuse was lit.
    rocket->m_dTimeStamp = TotalTime(level);
    PlaySound(level, kSoundRocketFire);
}

void CannonBallFlies(MO* e)
{
    MO* ball = e->GetChild(1);
    CTag* aim = e->FindTagByName("Direction");
    // Runs once per shot: CannonFires sets the ball's VALF to 1, and the 2 set below closes this
    // gate again.
    if (!ball || !aim || ball->VALF != 1.0f || !ball->m_bArrived)
        return;
    if (CPhysicsBody* body = ball->m_pPhysicsBody) {
        body->Rebuild(0, nullptr);
        // The body is moved to where the ball is drawn before it gets its speed, so the flight
        // starts at the muzzle and not where the body was last.
        if (M3DObject* o = ball->GetO(0))
            body->SetPosition(o->m_vWorldPos);
        body->SetLinearVel(aim->direction * ball->VELOCITY);
    }
    ball->VELOCITY = 0.0f;
    ball->VALF = 2.0f;
    // State 3 matches neither branch of FuseBurning, so the cannon is finished for this run.
    e->VALF = 3.0f;
}

void RocketFlies(CQORLevel& level, MO* e)
{
    MO* rocket = e->GetChild(0);
    CTag* aim = e->FindTagByName("Direction");
    if (!rocket || !aim)
        return;
    if (CPhysicsBody* body = rocket->m_pPhysicsBody) {
        // POS is the starting value for the point of attack, and GetPosition then puts the body's
        // own position in its place.
        D3DXVECTOR3 at = rocket->POS;
        body->GetPosition(&at);
        body->AddForceAtPos(aim->direction * rocket->VELOCITY, at);
    }
    // Until the flight time is over, each step ends here after adding thrust. The lines below then
    // run once, because VALF becomes 3.
    if (!(TotalTime(level) - rocket->m_dTimeStamp > kRocketFlight))
        return;
    if (CParticleSystem* exhaust = EffectSystem(rocket->FindTagByName("Engine")))
        exhaust->SetEmitting(0);
    if (CTag* blast = rocket->FindTagByName("Explode"))
        level.GetHost()->CreateRocketExplosion(blast);
    rocket->SetVisible(0);
    DropBody(level, rocket);
    e->VALF = 3.0f;
    ReportGoal(level, e);
    PlaySound(level, kSoundRocketExplode);
}

// A charge that goes off takes its cable with it: the connector leaves the list, both ends forget it,
// and the charge's plug leaves the board with its bodies.
void CutChargeCable(CQORLevel& level, MO* e)
{
    CTag* p = FirstPoint(e, kCodePower);
    if (!p)
        return;
    // On a power point the first slot holds the connector and the second slot the plug element.
    // All pointers are read before any is cleared, since the steps below still need them.
    auto* cable = static_cast<CConnector*>(p->firstSlot);
    CTag* other = p->connected;
    MO* plug = static_cast<MO*>(p->secondSlot);
    p->secondSlot = nullptr;
    if (cable) {
        p->firstSlot = nullptr;
        // The other end is cleared only if it holds this same cable, so a different connector in
        // that slot survives.
        if (other && other->firstSlot == cable)
            other->firstSlot = nullptr;
        if (CConnectorList* list = level.GetHost()->GetConnectorList())
            list->Remove(cable);
    }
    if (other) {
        other->connected = nullptr;
        p->connected = nullptr;
        // The counter counts ends, not cables, so parting one pair takes off two. It must change
        // together with the two connected pointers.
        level.m_nConnectionEnds -= 2;
    }
    if (plug)
        level.DiscardElement(plug);
}

void KnockOutBricks(CQORLevel& level, MO* wall, const D3DXVECTOR3& centre)
{
    bool all = true;
    for (MO* brick : Children(wall)) {
        // VALN 0 marks a standing brick. Reach is measured from each brick and not from the wall,
        // so a blast can take out part of it.
        if (brick->VALN == 0 && Distance2D(brick->POS, centre) < kBlastRadius) {
            brick->VALN = 1;
            brick->SetVisible(0);
            Burst(level, EntrySystem(level.GetHost()->CreateBrickBurst(brick)));
            DropBody(level, brick);
        }
        // Bricks lost to earlier blasts count as well, so several explosions can complete the
        // wall's goal together.
        all = all && brick->VALN != 0;
    }
    if (all)
        ReportGoal(level, wall);
}

// An explosive near a blast goes off half a second per unit of distance later; one lit more than half
// a second ago keeps its own fuse.
void SetOff(CQORLevel& level, MO* o, float d)
{
    const double now = TotalTime(level);
    // VALN above 1 means spent, and a stamp of 0 means never lit. A stamp written below already
    // lies more than half a second back, so a second blast does not restart the delay.
    if (o->VALN > 1 || !(o->m_dTimeStamp == 0.0 || now - o->m_dTimeStamp <= kSetOffWindow))
        return;
    o->VALF = 1.0f;
    // For the nitro kind this mark is enough: SpentExplosive explodes it on VALN 1 without looking
    // at the time stamp.
    o->VALN = 1;
    // The lighting time is backdated so that only the delay remains. At a distance of 0.4 the
    // stamp is now - 2.8, and a fuse of 3 seconds runs out 0.2 seconds later.
    o->m_dTimeStamp = now - kLaunchDelay + 0.5 * d;
    // Swaps the assumed 3 seconds for the row's own fuse: the stamp becomes now - fuse + 0.5 * d,
    // which again leaves half a second per unit of distance.
    if (o->ID >= 76 && o->ID <= 78)
        o->m_dTimeStamp += kLaunchDelay - ElementKindOf(o).fuse;
}

// Other explosives are only marked here and go off from their own rules, so a chain reaction does
// not recurse through ExplodeElement.
void BlastReaches(CQORLevel& level, MO* e, MO* o)
{
    const float d = Distance2D(o->POS, e->POS);
    if (o->ID == kKindBrickWall) {
        KnockOutBricks(level, o, e->POS);
    } else if (HasFlag(o, kFlagExplosive)) {
        if (d < kBlastRadius)
            SetOff(level, o, d);
    } else if (IsCandle(o) && o->VALF != 0.0f) {
        CTag* h = HeatPoint(o);
        if (h && Distance2D(h->position, e->POS) < kBlastRadius)
            level.GetHost()->SwitchElementOnOff(o);
    } else if (IsPoppable(o)) {
        CTag* skin = o->FindTagByName("Explode");
        if (skin && Distance2D(skin->position, e->POS) < kBlastRadius)
            level.BalloonPop(o);
    }
}

}  // namespace

// A handle of -1 means the fuze has no voice. Stopping with reset restores that value, so the
// sound is stopped once and can start again with a new flame.
void FuzeSound(CQORLevel& level, MO* e)
{
    CFuzeCurve* curve = e->m_pFuzeCurve;
    if (curve && curve->GetFlameCount() > 0)
        LoopSound(level, e, kSoundFuze, false);
    else if (e->m_nVoiceHandle != -1)
        StopSound(level, e, kSoundFuze, true);
}

void FuzeBurningStep(CQORLevel& level, MO* e)
{
    if (e->m_pFuzeCurve)
        e->m_pFuzeCurve->Update(FrameTime(level));
}

void CandleFire(CQORLevel& level, MO* e)
{
    CTag* h = HeatPoint(e);
    // Whether the candle burns is read from the MO that owns the heat point, which need not be the
    // element itself.
    if (!HasPart(level, e, h, "heat point") || TruncateValue(OwnerMO(h)->VALF) == 0)
        return;
    CEffectCone* cone = ConeSlot(h);
    bool litFuze = false;
    for (MO* o : Children(level.m_pElementsRoot))
        HeatFromCandle(level, e, h, cone, o, &litFuze);
    if (litFuze)
        e->m_dTimeStamp = TotalTime(level);
}

void BlowtorchFire(CQORLevel& level, MO* e)
{
    CTag* h = HeatPoint(e);
    if (!HasPart(level, e, h, "heat point") || TruncateValue(OwnerMO(h)->VALF) == 0)
        return;
    for (MO* o : Children(level.m_pElementsRoot))
        HeatFromBlowtorch(level, e, h, o);
}

// VALF is the state: 1 while the fuse burns, 2 once it has fired, 3 when a cannon or rocket is
// finished. The kinds that explode stay at 2, where this rule has nothing more to do for them.
void FuseBurning(CQORLevel& level, MO* e)
{
    if (e->VALF == 1.0f) {
        const double elapsed = TotalTime(level) - e->m_dTimeStamp;
        const float fuse = ElementKindOf(e).fuse;
        if (!(elapsed > fuse))
            return;
        if (e->ID == kKindCannon)
            CannonFires(level, e);
        else if (e->ID == kKindRocket)
            RocketLaunches(level, e);
        else if (e->ID == kKindFuseCharge || HasFlag(e, kFlagExplosive))
            level.ExplodeElement(e);
        SetFlame(e, 0);
        e->VALF = 2.0f;
    } else if (e->VALF == 2.0f) {
        if (e->ID == kKindCannon)
            CannonBallFlies(e);
        else if (e->ID == kKindRocket)
            RocketFlies(level, e);
    }
}

void SpentExplosive(CQORLevel& level, MO* e)
{
    // Nitro has no fuse to wait for: being set off is enough to explode it at its next turn.
    if (e->ID == kKindNitro && e->VALN == 1)
        level.ExplodeElement(e);
    // ExplodeElement leaves the body in place and it is dropped here. DropBody clears the pointer,
    // so this block runs once per explosive.
    if (e->VALN == 2 && e->m_pPhysicsBody) {
        DropBody(level, e);
        NoltLog(SceneLog(SceneWorld(level.GetHost())), LogLevel::kError, "*** removeModel: %s", e->NAME);
    }
}

void GasFlask(CQORLevel& level, MO* e)
{
    CTag* gas = e->FindTagByName("Gas");
    if (!HasPart(level, e, gas, "\"Gas\" point"))
        return;
    // The gas dies away by half its current value per second: from 10, a step of 0.1 seconds
    // leaves 9.5. A flame has to keep renewing it for a steady stream.
    gas->connectorValue -= gas->connectorValue * 0.5f * StepTime(level);
    gas->connectorValue = std::fmin(gas->connectorValue, 10.0f);
    CParticleSystem* stream = EffectSystem(gas);
    if (!stream)
        return;
    stream->SetEmitRate(gas->connectorValue);
    stream->SetSpeed(0.08f * gas->connectorValue);
    const uint32_t alive = stream->GetParticleCount();
    // The goal needs at least six live particles, so a short puff does not count, while the sound
    // already plays from two.
    if (alive > 5)
        ReportGoal(level, e);
    if (alive > 1)
        LoopSound(level, e, kSoundFlask, false);
    else
        StopSound(level, e, kSoundFlask, true);
}

void FlameFollowsPoint(CQORLevel&, MO* e)
{
    CTag* h = HeatPoint(e);
    // The flame sits 0.05 further back in z than the heat point, and the heat tests go on using
    // the point itself.
    if (CParticleSystem* flame = EffectSystem(h))
        flame->SetPosition(h->position - D3DXVECTOR3(0.0f, 0.0f, 0.05f));
}

void RocketExhaustFrame(CQORLevel&, MO* e)
{
    CTag* engine = e->FindTagByName("Engine");
    if (CParticleSystem* exhaust = EffectSystem(engine)) {
        exhaust->SetPosition(engine->position);
        // The qualified name calls the base class version directly, even if the particle system
        // overrides SetDirection.
        exhaust->CParticleNode::SetDirection(engine->direction);
    }
}

void LampGlow(CQORLevel&, MO* e)
{
    MO* bulb = e->GetChild(0);
    if (!bulb)
        return;
    CTag* p = FirstPoint(e, kCodePower);
    // Ten units of power give full glow. At 5, q is 0.5: the glass emits 0.5, 0.5, 0.4 and its
    // alpha is 0.65, between 0.3 when dark and 1 at full power.
    const float q = (p ? p->connectorValue : 0.0f) / 10.0f;
    if (CShaderPass* glass = ShaderPass(bulb->GetO(0), 0)) {
        SetEmissive(glass, q, q, 0.8f * q);
        glass->m_Diffuse[3] = 0.7f * q + 0.3f;
    }
    SetEmissive(ShaderPass(bulb->GetO(1), 0), 0.5f * q, 0.5f * q, 0.4f * q);
}

void MarkerPulse(CQORLevel& level, MO* e)
{
    if (M3DObject* o = e->GetO(0)) {
        // The scale swings between 0.5 and 0.7, about once every 0.63 seconds.
        const float s = 0.1f * static_cast<float>(std::sin(10.0 * TotalTime(level))) + 0.6f;
        o->SCAL.x = s;
        o->SCAL.y = s;
    }
}

}  // namespace elementrules

using namespace elementrules;

bool CQORLevel::IsInFrontOfFlame(const CTag* flame, const CTag* point)
{
    const D3DXVECTOR3& a = flame->position;
    const D3DXVECTOR3& b = point->position;
    // The near edge counts as inside and the far edge does not; z is ignored. A flame at (1, 1)
    // pointing right covers x from 1 to below 1.4 and y from 0.93 to below 1.07. A direction of 0
    // counts as left.
    if (!(a.y - kFlameBoxHalfHeight <= b.y && b.y < a.y + kFlameBoxHalfHeight))
        return false;
    if (flame->direction.x > 0.0f)
        return a.x <= b.x && b.x < a.x + kFlameBoxLength;
    return a.x - kFlameBoxLength <= b.x && b.x < a.x;
}

void CQORLevel::IgniteElement(MO* element)
{
    // Burning or spent elements are left alone, so a second flame cannot restart a running fuse.
    if (element->VALF != 0.0f)
        return;
    SetFlame(element, 1);
    element->VALF = 1.0f;
    element->m_dTimeStamp = TotalTime(*this);
}

void CQORLevel::SpreadFire(MO* source, const D3DXVECTOR3& point, float heat)
{
    for (MO* o : Children(m_pElementsRoot)) {
        if (o == source)
            continue;
        CTag* oh = HeatPoint(o);
        if (o->VALF == 0.0f && oh && IsLightable(o)) {
            const float d = Distance2D(point, oh->position);
            if (o->ID == kKindGasFlask) {
                CTag* gas = o->FindTagByName("Gas");
                // A burning fuze does not heat a flask. For other sources the heat is capped at 1
                // and scaled to the 0 to 10 range of the gas, so 0.5 gives 5.
                if (!IsFuze(source) && d < kGasReach && gas) {
                    heat = std::fmin(heat, 1.0f);
                    gas->connectorValue = 10.0f * heat;
                }
            } else if (d < kLightReach) {
                IgniteElement(o);
                // A candle whose flame did not take reports nothing.
                if (IsCandle(o) && o->VALF != 0.0f) {
                    ReportGoal(*this, o);
                    o->VALN = 0;
                }
            }
        }
        if (IsFuze(o)) {
            if (source && source->VALN == 0) {
                IgniteFuzeNear(o, source, point);
                m_bFuzeLit = 1;
            }
        } else if (IsPoppable(o) && RayHitsBalloon(o, point)) {
            BalloonPop(o);
        }
    }
}

bool CQORLevel::ExplodeElement(MO* element)
{
    // VALN 2 marks a spent explosive. This guard makes each one explode once, however many rules
    // ask for it.
    if (element->VALN >= 2)
        return false;
    if (M3DObject* o = element->GetO(0))
        o->VISIBLE = 0;
    if (element->ID == kKindCharge)
        CutChargeCable(*this, element);
    ReportGoal(*this, element);
    // The spent state is set before the neighbours are reached, and FuseBurning finds the same
    // value 2 that it writes itself.
    element->VALF = 2.0f;
    element->VALN = 2;
    CTag* blast = element->FindTagByName("Explode");
    // Without the "Explode" point the picture and the physical push are left out, but the sound
    // and the effect on neighbours still follow.
    if (HasPart(*this, element, blast, "\"Explode\" point")) {
        m_pHost->CreateExplosion(blast);
        if (CPhysicsWorld* physics = Physics(*this))
            physics->AddExplosionForce(blast->position, kBlastForce, kBlastForceRadius);
    }
    if (element->ID >= 76 && element->ID <= 78)
        PlaySound(*this, kSoundExplosionBomb);
    else
        PlaySound(*this, element->ID == kKindNitro ? kSoundExplosionNitro : kSoundExplosion);
    for (MO* o : Children(m_pElementsRoot))
        if (o != element)
            BlastReaches(*this, element, o);
    return true;
}

void CQORLevel::BalloonPop(MO* balloon)
{
    if (balloon->VALN >= 2)
        return;
    // A balloon without this point still pops, just without the burst effect.
    if (CTag* skin = balloon->FindTagByName("Explode"))
        m_pHost->CreateBalloonBurst(skin);
    ReportGoal(*this, balloon);
    balloon->SetVisible(0);
    DropBody(*this, balloon);
    balloon->VALN = 2;
    PlaySound(*this, kSoundBalloon);
}
