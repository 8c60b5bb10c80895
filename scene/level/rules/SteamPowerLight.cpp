// CQORLevel: steam from boilers through pipes and valves, power from batteries, dynamos and solar cells
// through cables and switches, and light from lamps to cells, lenses and photo elements.
#include "engine/core/Vec3Array.h"
#include "scene/level/RuleSupport.h"

namespace elementrules {

namespace {

// Steam and power are pushed from their sources along connected points, while light is gathered by
// its receivers. A boiler, battery or solar cell writes a strength into the connectorValue of its
// point, and PropagateSteam or PropagatePower carries it from element to element, with mark 2
// ending loops. Steam is divided among the outlets and adjusts gradually; power is copied in full
// and passes switches on the way. Consumers such as motor, bell and meter read the value left at
// their own power point, so they act on what the last spread brought them. Steam engines and
// motors then hand their turn to belts.
constexpr int kKindBoiler = 19;
constexpr int kKindStretchPipe = 20;
constexpr int kKindValve = 23;
constexpr int kKindSteamEngine = 24;
constexpr int kKindWhistle = 25;
constexpr int kKindPowerSwitch = 33;
constexpr int kKindLamp = 37;
constexpr int kKindSolarCell = 41;
constexpr int kKindRotaryContact = 43;
constexpr int kKindPushButton = 45;
constexpr int kKindBurningLens = 73;
constexpr int kKindPocketLamp = 74;
constexpr int kKindPhotoElement = 75;

// The strength of a battery and the scale against which lamps, solar cells and meters measure.
constexpr float kFullPower = 10.0f;
constexpr float kUsePower = 3.0f;
// A light source nearer than this counts as this near: the sums stay finite.
constexpr float kMinLightDistance = 0.01f;
constexpr float kMaxLight = 1.0f;

// A missing point reads as no power, so callers need no check of their own.
float PowerAt(MO* e, int n = 0)
{
    CTag* p = FirstPoint(e, kCodePower, n);
    return p ? p->connectorValue : 0.0f;
}

bool ValveOpen(MO* valve)
{
    MO* handle = valve->GetChild(0);
    // Compares sines, so the valve closes again after a half turn of the handle. With the valve at
    // 0, a handle at 0.3 radians gives 0.296 and is still closed, while a quarter turn gives 1 and
    // is open. A valve without a handle counts as closed.
    return handle && std::fabs(std::sin(handle->ROT.z) - std::sin(valve->ROT.z)) >= 0.3f;
}

// Pressed: the plate down on its contact, once the spring has lifted it after the run's start.
bool Pressed(MO* lever) { return lever && std::fabs(lever->ROT.z) <= 0.01f && lever->VALN != 2; }

// One burst of contact sparks at a point: emitting for one update with the element's step time.
void SparkBurst(CQORLevel& level, MO* e, CTag* point)
{
    if (!HasPart(level, e, point, "spark point"))
        return;
    // The point's own system is used when it has one; a new one is requested otherwise.
    CParticleSystem* system = EffectSystem(point);
    if (!system)
        system = EntrySystem(level.GetHost()->CreateContactSparks(point));
    Burst(level, system);
}

void SparkBoth(CQORLevel& level, MO* e)
{
    SparkBurst(level, e, e->FindTagByName("Spark01"));
    SparkBurst(level, e, e->FindTagByName("Spark02"));
}

// The switch rules of power leaving an element through one of its points.
void GatePower(CQORLevel& level, MO* e, CTag* t)
{
    // PropagatePower calls this after writing the value to the leaving point. An open switch sets
    // the value to 0 but does not stop the walk, so what lies behind it is cleared and keeps no
    // old power.
    MO* lever = e->GetChild(0);
    if (e->ID == kKindPushButton) {
        if (!Pressed(lever))
            t->connectorValue = 0.0f;
    } else if (e->ID == kKindPowerSwitch) {
        M3DObject* o = e->GetO(0);
        const float s = o ? o->SCAL.y : 0.0f;
        const float r = lever ? lever->ROT.x : 0.0f;
        // The object's vertical scale tells which end position closes the switch. The comparison
        // is exact, so a lever on its way between the ends blocks; PowerSwitchLever sets exactly
        // -1 for this reason.
        if ((s == 1.0f && r != 1.0f) || (s == -1.0f && r != -1.0f))
            t->connectorValue = 0.0f;
    } else if (e->ID == kKindRotaryContact) {
        // The contact repeats every half turn, and fmod keeps the sign, so negative angles need
        // their own range. 4 radians leave 0.86 and pass, -2 passes, -1 does not. A missing lever
        // counts as 0 and passes.
        const float a = lever ? std::fmod(lever->ROT.z, kPi) : 0.0f;
        const bool passes = (a >= 0.0f && a < kPi / 2.0f) || a < -kPi / 2.0f;
        if (!passes)
            t->connectorValue = 0.0f;
        // VALN remembers that the contact already carries power, so it sparks once per closing and
        // not in every step.
        if (t->connectorValue != 0.0f && e->VALN == 0) {
            SparkBoth(level, e);
            e->VALN = 1;
        } else if (t->connectorValue == 0.0f) {
            e->VALN = 0;
        }
    }
}

// Steam leaving through point T at index i: a steam engine turns, anything else blows a jet.
void SteamOut(CQORLevel& level, CTag* into, CTag* t, int i)
{
    MO* x = OwnerMO(into);
    MO* g = x ? x->FindByBks(1) : nullptr;
    if (!g)
        return;
    if (g->ID == kKindSteamEngine) {
        MO* wheel = g->FindByName("tmo_steam_wheel", 0);
        if (!HasPart(level, g, wheel, "tmo_steam_wheel"))
            return;
        float& w = wheel->m_vAngularVelocity.z;
        // The wheel approaches minus half the steam value: at 4 it heads for -2, and a step of
        // 0.02 s from rest gives -0.04.
        w += (-t->connectorValue / 2.0f - w) * StepTime(level);
        if (std::fabs(w) > 0.5f)
            ReportGoal(level, g);
        SetSurfaceSpeed(wheel, 0.1f * w);
        if (CTag* belt = FirstPoint(wheel, kCodeBelt))
            level.PropagateBelt(belt);
        return;
    }
    // For a whistle the value has already been scaled by its lever, so the goal needs both steam
    // and a pulled lever.
    if (g->ID == kKindWhistle && t->connectorValue >= 1.0f)
        ReportGoal(level, g);
    // The jet belongs to the outlet with the same index, so an element with several open ends
    // keeps a separate one for each.
    if (MOParticleRecord* record = x->GetParticleRecord(i)) {
        if (CParticleSystem* jet = EntrySystem(record->entry)) {
            jet->SetEmitRate(5.0f * t->connectorValue);
            jet->SetSpeed(0.1f * t->connectorValue);
        }
    } else if (CParticleSystem* jet = EntrySystem(level.GetHost()->CreateSteamJet(x, t->position, t->direction, i))) {
        // A new jet starts silent; its rate and speed are set in the branch above once a record
        // for this index is found.
        jet->SetEmitRate(0.0f);
        jet->SetSpeed(0.0f);
    }
}

// The gravity switch's flash billboard grows for half a second after it is switched on.
void GravityFlash(CQORLevel& level, MO* e, M3DObject* flash)
{
    // A time stamp of 0 means switched off. The flash grows by 20 per second and so reaches a size
    // of 10 before it is hidden.
    if (!flash || !(e->m_dTimeStamp > 0.0))
        return;
    const double elapsed = TotalTime(level) - e->m_dTimeStamp;
    if (elapsed > 0.5) {
        flash->VISIBLE = 0;
        return;
    }
    flash->m_fBillboardWidth = static_cast<float>(20.0 * elapsed);
    flash->m_fBillboardHeight = flash->m_fBillboardWidth;
}

void SetTubeShader(CQORLevel& level, M3DObject* tube, const char* name)
{
    CShader* shader = FindShader(level, name);
    // An unknown shader name leaves the tube with the one it has.
    if (tube && shader)
        tube->SetShader(shader);
}

// The light of lamps and pocket lamps at an element's light point: A along the point, B (for the
// burning lens) against it.
void SumLight(CQORLevel& level, MO* e, CTag* l, float* a, float* b)
{
    // Adds to A and B and then caps them, so the caller has to start both at 0.
    const bool lens = e->ID == kKindBurningLens;
    for (MO* o : Children(level.m_pElementsRoot)) {
        if (o == e)
            continue;
        CTag* source = FirstPoint(o, kCodeLight);
        if (!source)
            continue;
        float i = 0.0f;
        if (o->ID == kKindLamp) {
            const D3DXVECTOR3 gap = source->position - l->position;
            // Lamp light falls with distance, not with its square: at full power it gives 0.4 at a
            // distance of 0.5 and reaches 1 at 0.2.
            const float d = std::fmax(D3DXVec3Length(&gap), kMinLightDistance);
            const float q = PowerAt(o) / kFullPower;
            // Apart from the lens, receivers take lamp light from all directions.
            if (!lens)
                *a += q / (5.0f * d);
            else if (InCone(EffectSlotCone(l), source->position, &i))
                *b += q * i / (5.0f * d);
            else if (InCone(ConeSlot(l), source->position, &i))
                *a += q * i / (5.0f * d);
        } else if (o->ID == kKindPocketLamp && o->VALF != 0.0f) {
            // Here the cone belongs to the source: the receiver has to stand in the beam, and the
            // share within it is the whole strength, without a distance term or power.
            InCone(ConeSlot(source), l->position, &i);
            if (lens && source->direction.x > 0.0f)
                *b += i;
            else
                *a += i;
        }
    }
    *a = std::fmin(*a, kMaxLight);
    *b = std::fmin(*b, kMaxLight);
}

// One side of the burning lens: its billboard glows with the light and sets fire at its focus.
void LensSide(CQORLevel& level, MO* e, CTag* l, int object, float light)
{
    M3DObject* o = e->GetO(object);
    if (!HasPart(level, e, o, "focus billboard"))
        return;
    SetEmissive(ShaderPass(o, 0), light, light, 0.8f * light);
    D3DXVECTOR3 focus = l->position;
    // Moves the focus from the light point by the billboard's width less its own offset: a point
    // at 5 with width 2 and offset 0.5 gives 3.5.
    focus.x -= o->m_fBillboardWidth - o->POSREL.x;
    // Half of the largest light is needed to set fire; below that the billboard just glows.
    if (light >= 0.5f)
        level.SpreadFire(e, focus, light);
}

}  // namespace

void BoilerSteam(CQORLevel& level, MO* e)
{
    CTag* s = FirstPoint(e, kCodePipe);
    CTag* h = FirstPoint(e, kCodeHeat);
    if (!HasPart(level, e, s, "pipe point") || !HasPart(level, e, h, "heat point"))
        return;
    const float dt = StepTime(level);
    // The steam takes the heat as it was before this step's cooling.
    s->connectorValue = h->connectorValue;
    h->connectorValue = std::fmax(h->connectorValue - 0.1f * dt, 0.0f);
    // The fast loss applies while it leaves at least 0. With a step of 0.02 s it takes 0.2, so a
    // heat of 0.15 is left to the slow loss of 0.1 per second.
    if (h->connectorValue > 0.0f && h->connectorValue - 10.0f * dt >= 0.0f)
        h->connectorValue -= 10.0f * dt;
    if (h->connectorValue > 1.0f)
        ReportGoal(level, e);
    if (s->connected) {
        // Each boiler spreads its steam with fresh marks, so a network fed by two boilers is
        // walked for both. The boiler then takes mark 2 itself, so the walk does not come back
        // into it.
        level.SetMarks(0, -1);
        e->m_bMark = 2;
        level.PropagateSteam(s, s->connected);
        return;
    }
    MOParticleRecord* record = e->GetParticleRecord(0);
    CParticleSystem* jet = record ? EntrySystem(record->entry) : nullptr;
    // With nothing connected the boiler blows from its own pipe point. A new jet gets its strength
    // at once here, unlike those made in SteamOut.
    if (!record)
        jet = EntrySystem(level.GetHost()->CreateSteamJet(e, s->position, s->direction, 0));
    if (jet) {
        jet->SetEmitRate(5.0f * s->connectorValue);
        jet->SetSpeed(0.1f * s->connectorValue);
    }
}

void BoilerCooling(CQORLevel& level, MO* e)
{
    CTag* h = FirstPoint(e, kCodeHeat);
    // An unmarked boiler loses heat in proportion to what it has, 1% in a step of 0.02 s. This
    // comes in addition to the losses in BoilerSteam.
    if (h && e->m_bMark == 0)
        h->connectorValue -= h->connectorValue * 0.5f * StepTime(level);
    if (CShaderStage* stage = FirstStage(ShaderPass(e->GetO(2), 0))) {
        stage->m_TranslateU.m_fPeriod = 5.0f;
        stage->m_TranslateV.m_fPeriod = 50.0f;
    }
}

void SteamEngineFrame(CQORLevel& level, MO* e) { level.SteamEngineLinkage(e); }

void Battery(CQORLevel& level, MO* e)
{
    CTag* p = FirstPoint(e, kCodePower);
    if (!HasPart(level, e, p, "power point"))
        return;
    // Written anew each time, so a battery never runs down.
    p->connectorValue = kFullPower;
    e->m_bMark = 2;
    if (p->connected)
        level.PropagatePower(p, p->connected);
}

// Just checks the goal: the light itself comes from SumLight, which reads the lamp's power
// whenever a receiver looks for it.
void LampPower(CQORLevel& level, MO* e)
{
    if (PowerAt(e) > kUsePower)
        ReportGoal(level, e);
}

// Gravity of a type for the run: the world's pull and the run's type. A type outside the table keeps
// the gravity as it is.
static void SetRunGravity(CQORLevel& level, int type)
{
    if (type < 0 || type >= CQORLevel::kGravityTypes)
        return;
    if (CPhysicsWorld* physics = Physics(level))
        physics->SetGravity(CQORLevel::kGravity[type]);
    level.m_nRunGravityType = type;
}

void GravitySwitch(CQORLevel& level, MO* e)
{
    M3DObject* tube = e->GetO(2);
    M3DObject* flash = e->GetO(3);
    if (PowerAt(e) > kUsePower) {
        // Repeated on every call with power, so a changed VALF takes effect while the switch is
        // on.
        SetRunGravity(level, TruncateValue(e->VALF));
        SetTubeShader(level, tube, "power_gravity_tube_on");
        ReportGoal(level, e);
        // The stamp is both start time and latch: flash and sound start once per switching on.
        // Without a flash object the stamp is never set and the sound stays out too.
        if (flash && e->m_dTimeStamp == 0.0) {
            e->m_dTimeStamp = TotalTime(level);
            flash->VISIBLE = 1;
            flash->POSREL.y = -0.2f;
            flash->POSREL.z = -1.0f;
            PlaySound(level, kSoundGravitation);
        }
    } else {
        // Without power the run falls back to the level's own gravity type.
        SetRunGravity(level, level.m_nGravityType);
        SetTubeShader(level, tube, "power_gravity_tube_off");
        if (flash && e->m_dTimeStamp > 0.0) {
            e->m_dTimeStamp = 0.0;
            flash->VISIBLE = 0;
        }
    }
    // Has to come last, as it relies on the stamp set or cleared above.
    GravityFlash(level, e, flash);
}

void PowerSwitchLever(CQORLevel& level, MO* e)
{
    MO* lever = e->GetChild(0);
    // The rule acts while the lever is moving; at rest it costs nothing and reports no goal.
    if (!lever || lever->m_vAngularVelocity.x == 0.0f)
        return;
    DropBody(level, lever);
    if (lever->ROT.x > -1.0f)
        return;
    // Removes the overshoot, since GatePower compares with exactly -1. Stopping the turn also ends
    // this rule, so goal and sparks come once per throw.
    lever->ROT.x = -1.0f;
    lever->m_vAngularVelocity.x = 0.0f;
    ReportGoal(level, e);
    M3DObject* o = e->GetO(0);
    // Sparks need power on either side and a switch that closes at this end. With a scale of 1 the
    // lever has just opened the circuit instead.
    if ((PowerAt(e, 0) != 0.0f || PowerAt(e, 1) != 0.0f) && o && o->SCAL.y == -1.0f)
        SparkBoth(level, e);
}

void ElectricMotor(CQORLevel& level, MO* e)
{
    MO* rotor = e->FindByName("tmo_power_motor_rotor", 0);
    if (!HasPart(level, e, rotor, "tmo_power_motor_rotor"))
        return;
    // The rotor takes its speed directly, without running up: a power of 10 gives -10, and no
    // power stops it at once.
    rotor->m_vAngularVelocity.z = -PowerAt(e);
    const float w = std::fabs(rotor->m_vAngularVelocity.z);
    if (w > 0.5f)
        ReportGoal(level, e);
    if (w > 1.0f)
        LoopSound(level, e, kSoundMotor, true, SoundFrequency(w, 3000.0f));
    else
        StopSound(level, e, kSoundMotor, false);
    // The belt is driven at speed 0 as well, which is what brings the wheels on a holding belt to
    // a stop.
    if (CTag* belt = FirstPoint(rotor, kCodeBelt))
        level.PropagateBelt(belt);
}

void ElectricBell(CQORLevel& level, MO* e)
{
    MO* clapper = e->FindByName("tmo_power_bell_clapper", 0);
    if (!HasPart(level, e, clapper, "tmo_power_bell_clapper"))
        return;
    // The sign of the power does not matter, and values above 10 ring no faster.
    const float q = std::fmin(std::fabs(PowerAt(e)), kFullPower);
    if (q > 1.0f)
        ReportGoal(level, e);
    // The clapper's VALF is the phase of its swing, wrapped at a full circle so that it stays
    // small. At full power it gains 50 radians per second, about eight swings.
    clapper->VALF = std::fmod(clapper->VALF + q * StepTime(level) * 5.0f, 2.0f * kPi);
    clapper->ROT.z = 0.25f * std::sin(clapper->VALF);
    if (q > 1.0f)
        LoopSound(level, e, kSoundBellRing, false);
    else
        StopSound(level, e, kSoundBellRing, true);
}

// Goes off at a power of exactly 3 as well, where lamp and gravity switch need more than 3.
void ElectricCharge(CQORLevel& level, MO* e)
{
    if (std::fmin(std::fabs(PowerAt(e)), kFullPower) >= kUsePower)
        level.ExplodeElement(e);
}

void SparkGap(CQORLevel& level, MO* e)
{
    const float p = PowerAt(e);
    if (!(p > 1.0f))
        return;
    ReportGoal(level, e);
    const double now = TotalTime(level);
    // The stamp limits the sound to about once per second, while the arc below is rebuilt on every
    // call.
    if (now - e->m_dTimeStamp > 1.0) {
        PlaySound(level, kSoundPowerLightning);
        e->m_dTimeStamp = now;
    }
    CVec3Array* arc = level.GetHost()->GetArcPoints();
    if (!arc)
        return;
    const float q = std::fmin(p, kFullPower) / kFullPower;
    // Runs from 0 up to the power fraction in each second: at a power of 5 it climbs to 0.5 and
    // starts again.
    const float t = static_cast<float>(std::fmod(now, 1.0)) * q;
    level.GetHost()->BuildLightningArc(t, e->POS, arc);
    // Every point of the arc can start a fire, so anything along its path is reached and not just
    // its ends.
    for (int32_t i = 0; i < arc->GetCount(); ++i)
        level.SpreadFire(e, D3DXVECTOR3(arc->GetAt(i)), 0.5f);
}

void PowerMeter(CQORLevel& level, MO* e)
{
    MO* needle = e->GetChild(0);
    if (!HasPart(level, e, needle, "needle"))
        return;
    // The larger of both sides counts, so the meter works whichever way round it is wired.
    const float q = std::fmin(std::fmax(PowerAt(e, 0), PowerAt(e, 1)), kFullPower);
    if (q > 1.0f)
        ReportGoal(level, e);
    // Spreads 0 to 10 over a quarter turn: no power points to 45 degrees, 5 to the middle and 10
    // to -45 degrees.
    const float target = kPi / 4.0f - q * (kPi / 2.0f) / 10.0f;
    // The needle closes 6% of its gap in a step of 0.02 s, so it swings smoothly to the new value.
    needle->ROTREL.z += 3.0f * (target - needle->ROTREL.z) * StepTime(level);
}

void LightReceiver(CQORLevel& level, MO* e)
{
    CTag* l = FirstPoint(e, kCodeLight);
    if (!HasPart(level, e, l, "light point"))
        return;
    float a = 0.0f;
    float b = 0.0f;
    SumLight(level, e, l, &a, &b);
    if (e->ID == kKindPhotoElement) {
        M3DObject* o = e->GetO(0);
        if (!HasPart(level, e, o, "3D object"))
            return;
        // The blend moves towards 1 minus the light, so darkness leads to 1 and full light to 0.
        // With a light of 0.6 it starts from 1 at -0.3 per second and settles near 0.4, below the
        // 0.5 that meets the goal.
        const float r = std::fmin((1.0f - a - o->m_fFrameBlend) * 0.5f, 0.5f);
        o->m_fFrameBlend += r * StepTime(level);
        if (o->m_fFrameBlend <= 0.5f)
            ReportGoal(level, e);
    } else if (e->ID == kKindSolarCell) {
        CTag* p = FirstPoint(e, kCodePower);
        if (!HasPart(level, e, p, "power point"))
            return;
        // Light becomes power in proportion: 0.5 gives 5, and the cap in SumLight keeps a cell
        // from exceeding a battery.
        p->connectorValue = kFullPower * a;
        if (p->connectorValue > 1.0f)
            ReportGoal(level, e);
        if (p->connected) {
            e->m_bMark = 2;
            level.PropagatePower(p, p->connected);
        }
    } else if (e->ID == kKindBurningLens) {
        // The lens point keeps A alone; B shows up just in the glow and fire of the second side.
        l->connectorValue = a;
        LensSide(level, e, l, 2, a);
        LensSide(level, e, l, 3, b);
    }
}

}  // namespace elementrules

using namespace elementrules;

// Counts the open ends that steam can reach from an element, walking through connected pipes. A
// T-piece with one open end and a pipe whose far end is open gives 2. PropagateSteam uses the
// count to divide the flow.
int32_t CQORLevel::CountSteamOutlets(MO* e)
{
    if ((e->ID == kKindValve && !ValveOpen(e)) || e->ID == kKindBoiler)
        return 0;
    // An engine uses up steam, so it counts as one way out although its pipe point is connected.
    if (e->ID == kKindSteamEngine)
        return 1;
    int32_t count = 0;
    for (int n = 0; CTag* t = e->FindTagInSubtree(kCodePipe, n); ++n) {
        if (!t->connected) {
            ++count;
            continue;
        }
        MO* o = ElementOf(t->connected);
        // Mark 1 makes an element count once even in a ring. Elements with mark 2 already have
        // their steam, so the way back adds nothing.
        if (o && o->m_bMark == 0) {
            o->m_bMark = 1;
            count += CountSteamOutlets(o);
        }
    }
    return count;
}

void CQORLevel::PropagateSteam(CTag* from, CTag* into)
{
    MO* e = ElementOf(into);
    if (!from || !e || e->m_bMark == 2)
        return;
    e->m_bMark = 2;
    const int n = e->CountTagsOfType(kCodePipe);
    int32_t outlets = n - 1;
    // A plain pipe has a single way on; the search is needed where the flow divides.
    if (n > 2) {
        // Clears what an earlier count left behind, so that each branching counts from a clean
        // start. Elements with mark 1 can still receive steam, as the test above stops at 2.
        SetMarks(0, 1);
        outlets = CountSteamOutlets(e);
        // With no way out the steam stands: this element and what lies behind it keep their values
        // in this pass.
        if (outlets == 0) {
            SetMarks(2, 1);
            return;
        }
    }
    const int k = e->IndexOfTag(kCodePipe, into);
    float s = from->connectorValue;
    into->connectorValue = s;
    // Every leaving point gets the same share: 6 with three outlets gives 2 each.
    if (outlets > 0 && n > 1)
        s /= static_cast<float>(outlets);
    const float c = e->ID == kKindStretchPipe ? e->SCAL.x : 0.5f;
    const float dt = StepTime(*this);
    for (int i = 0; i < n; ++i) {
        CTag* t = e->FindTagInSubtree(kCodePipe, i);
        // The entry point is skipped, except in an element with a single point, where it is entry
        // and exit at once.
        if (!t || (i == k && n != 1))
            continue;
        // The value closes part of its gap in each pass: with c = 0.5 and a step of 0.02 s it is
        // one eleventh. A stretched pipe has a larger c, so steam takes longer to build up behind
        // it.
        if (n > 1)
            t->connectorValue += (s - t->connectorValue) / (c * 1000.0f * dt + 1.0f);
        // Cuts the flow at once, without the gradual change. The 0 is still passed on, so the
        // pipes behind the valve run empty.
        if (e->ID == kKindValve && !ValveOpen(e))
            t->connectorValue = 0.0f;
        if (e->ID == kKindWhistle) {
            MO* lever = e->GetChild(0);
            const float a = lever ? (IsMirrored(e) ? -lever->ROT.z : lever->ROT.z) : 0.0f;
            // The lever sets the share: at rest nothing passes, and at -45 degrees everything
            // does. The angle of a mirrored whistle is negated first.
            t->connectorValue = a * t->connectorValue / (-kPi / 4.0f);
        }
        // A single-point element is connected back to where the steam came from, so it fails this
        // test and goes to SteamOut. That is how engines and whistles get their steam.
        if (t->connected && t->connected != from) {
            // A pipe network never feeds steam back into a boiler.
            if (!IsNamed(OwnerMO(t->connected), "tmo_boiler"))
                PropagateSteam(t, t->connected);
            continue;
        }
        SteamOut(*this, into, t, i);
    }
}

void CQORLevel::SteamEngineLinkage(MO* engine)
{
    MO* wheel = engine->FindByName("tmo_steam_wheel", 0);
    MO* rod = engine->FindByName("tmo_steam_pleul", 0);
    MO* piston = engine->FindByName("tmo_steam_piston", 0);
    if (!HasPart(*this, engine, wheel, "tmo_steam_wheel") || !HasPart(*this, engine, rod, "tmo_steam_pleul") ||
        !HasPart(*this, engine, piston, "tmo_steam_piston"))
        return;
    const float a = wheel->ROT.z;
    // The crank pin sits 0.13 from the wheel's centre, so rod and piston travel 0.26 per half
    // turn.
    rod->POSREL.x = 0.13f * std::cos(a) + wheel->POSREL.x - 0.46f;
    // The rod tilts so that its far end stays level while the pin goes up and down. 0.13 over 0.47
    // is about 0.28 at most, well inside the domain of asin.
    rod->ROT.z = std::asin(0.13f * std::sin(a) / 0.47f);
    piston->POSREL.x = rod->POSREL.x;
    rod->SyncTarget();
}

void CQORLevel::PropagatePower(CTag* from, CTag* into)
{
    MO* x = OwnerMO(into);
    if (!from || !x || x->m_bMark == 2)
        return;
    x->m_bMark = 2;
    // A flagged point passes on 0 instead of ending the walk, so everything behind it loses its
    // power.
    if (from->flag)
        from->connectorValue = 0.0f;
    const float v = from->connectorValue;
    into->connectorValue = v;
    MO* e = x->FindByBks(1);
    if (!e)
        return;
    const int k = e->IndexOfTag(kCodePower, into);
    const int n = e->CountTagsOfType(kCodePower);
    for (int i = 0; i < n; ++i) {
        CTag* t = e->FindTagInSubtree(kCodePower, i);
        // Same rule as for steam: the entry is skipped unless it is the element's sole point.
        if (!t || (i == k && n != 1))
            continue;
        // Power is not divided: each branch gets the full value, however many there are. The entry
        // point keeps it even when GatePower clears the exit.
        t->connectorValue = v;
        GatePower(*this, e, t);
        CTag* q = t->connected;
        // Power never flows back into a battery.
        if (q && q != from && !IsNamed(OwnerMO(q), "tmo_power_battery"))
            PropagatePower(t, q);
    }
}
