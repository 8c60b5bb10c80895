// CQORGame: the physics world's contact callback (goals, buttons, piercing and cutting, switches, springs,
// impact explosives and impact sounds) and the sound effects it and the connections play.
#include "game/Game.h"

#include <cstring>

#include "app/QORApp.h"
#include "engine/core/VectorMath.h"
#include "engine/sound/SoundObject.h"
#include "scene/level/Level.h"
#include "scene/objects/M3DOMTagTypeList.h"
#include "scene/objects/M3DObject.h"
#include "scene/objects/MO.h"
#include "scene/physics/PhysicsBody.h"
#include "scene/physics/PhysicsWorld.h"

CQORGame* CQORGame::s_pContactGame = nullptr;

namespace {

const int kCodeHeat = 3;
const int kCodeWind = 4;
const int kKindButtonTrigger = 3;
const int kKindSpring = 4;
const int kKindRobot = 12;
const int kKindExplosive = 56;
const int kKindZeppelin = 62;
const int kKindBalloon = 71;
const int kKindPushSwitch = 74;
const float kPressSpeed = -0.25f;
const float kButtonReach = 0.1f;
const double kRobotDebounce = 1.0;
const float kNailReach = 0.05f;
const float kHammerNailReach = 0.14f;
const float kCandleReach = 0.07f;
const float kZeppelinSpeed = 3.0f;
const float kExplosiveSpeed = 4.0f;
const float kCutReach = 0.09f;
const float kBellowsNormal = 0.9f;
const float kBellowsWind = 5.0f;
const float kSpringSpeed = 20.0f;
const float kSpringLift = 10.0f;
const float kLeverKnock = -10.0f;
const char* const kArrow = "tmo_rope_crossbow_arrow";
const char* const kHammerNail = "tmo_hammer_nail";
const char* const kSeesawLever = "tmo_rope_seesaw_lever";
const char* const kBlowtorchPump = "tmo_heat_blowtorch_pump";
const char* const kSwitchLever = "tmo_power_switch_lever";

// Sound slots: the first three are looked up at their first use, the others together at the first
// audible contact.
enum {
    kSoundRobot,
    kSoundPowerSwitch,
    kSoundZeppelin,
    kSoundLampClick,
    kSoundSpring,
    kSoundBellow,
    kSoundImpact,  // the impact table's rows follow
};
const char* const kSoundNames[] = {"SOUND_FX_ROBOT",     "SOUND_FX_POWER_SWITCH", "SOUND_FX_ZEPPELIN",
                                   "SOUND_FX_LAMPCLICK", "SOUND_FX_SPRING",       "SOUND_FX_BELLOW"};

struct ImpactRow {
    int kinds[3];
    const char* sound;
};
const ImpactRow kImpacts[] = {
    {{18, -1, -1}, "SOUND_FX_BALL_STEEL"},   {{14, -1, -1}, "SOUND_FX_BALL_BASKET"},
    {{16, -1, -1}, "SOUND_FX_BALL_BILLARD"}, {{13, -1, -1}, "SOUND_FX_BALL_BEACH"},
    {{15, -1, -1}, "SOUND_FX_BALL_TENNIS"},  {{17, -1, -1}, "SOUND_FX_BALL_TABLETENNIS"},
    {{2, -1, -1}, "SOUND_FX_DOMINO"},        {{1, -1, -1}, "SOUND_FX_CRATE"},
    {{76, 77, 78}, "SOUND_FX_BOMB"},         {{70, -1, -1}, "SOUND_FX_BUCKET"},
    {{68, -1, -1}, "SOUND_FX_CAGE"},         {{69, -1, -1}, "SOUND_FX_WEIGHT"},
};
const int kImpactCount = static_cast<int>(sizeof kImpacts / sizeof kImpacts[0]);
static_assert(kSoundImpact + kImpactCount <= CQORGame::kSoundCablePlug, "the sound slots overlap");

bool NameHas(const MO* mo, const char* text) { return std::strstr(mo->NAME, text) != nullptr; }

MO* ElementOf(MO* mo)
{
    MO* element = mo->FindByBks(1);
    return element ? element : mo;
}

// Whether the contact point lies closer than the reach to a tag; never for a missing tag.
bool Within(const CPhysicsContact* c, const CTag* tag, float reach)
{
    if (!tag)
        return false;
    return vec3::Distance(tag->position, c->vPoint) < reach;
}

bool NearNamedTag(const CPhysicsContact* c, MO* mo, const char* name, float reach)
{
    return Within(c, mo->FindTagByName(name), reach);
}

// The speed of the two bodies against each other (the same as the first body's own speed when the
// second does not move).
float CombinedSpeed(const CPhysicsContact* c) { return vec3::Distance(c->vVelocity1, c->vVelocity2); }

// The loudness tests: audible when every enabled test passes its low bar, strong when every one passes
// its high bar. Arrows skip both; a seesaw lever against a push switch, pump or power lever skips the
// normal-speed test.
bool Audible(const CPhysicsContact* c, const MO* a, const MO* b, bool* strong)
{
    bool normalTest = true, pointTest = true;
    const bool seesaw = IsNamed(a, kSeesawLever) || IsNamed(b, kSeesawLever);
    if (IsNamed(a, kArrow) || IsNamed(b, kArrow))
        normalTest = pointTest = false;
    else if (a->ID == kKindPushSwitch || b->ID == kKindPushSwitch || IsNamed(a, kBlowtorchPump) ||
             IsNamed(b, kBlowtorchPump) || IsNamed(a, kSwitchLever) || IsNamed(b, kSwitchLever))
        normalTest = !seesaw;
    *strong = (!normalTest || c->fNormalSpeed < -1.0f) && (!pointTest || c->fPointSpeedSq > 1.0f);
    return (!normalTest || c->fNormalSpeed < -0.5f) && (!pointTest || c->fPointSpeedSq > 0.15f);
}

}  // namespace

int32_t CQORGame::OnContact(CPhysicsContact* contact)
{
    return s_pContactGame && contact ? s_pContactGame->JudgeContact(contact) : 1;
}

float CQORGame::ImpactVolumeScale(float pointSpeedSq)
{
    const float scale = 0.8f + 0.25f * (pointSpeedSq / 40.0f);
    return scale < 0.0f ? 0.0f : scale > 1.0f ? 1.0f : scale;
}

CSoundObject* CQORGame::CachedSound(int32_t slot, const char* name)
{
    if (slot < 0 || slot >= kSoundSlots)
        return nullptr;
    if (!m_abSoundLooked[slot]) {
        m_abSoundLooked[slot] = 1;
        m_apSounds[slot] = m_pApp ? m_pApp->GetSoundFXHandler().Find(name) : nullptr;
        if (!m_apSounds[slot])
            Log(3, "\tSound effect '%s' is missing; it stays silent", name);
    }
    return m_apSounds[slot];
}

void CQORGame::PlayContactSound(int32_t slot, const char* name)
{
    if (CSoundObject* sound = CachedSound(slot, name))
        sound->Play(-1);
}

double CQORGame::Now(MO* mo) const
{
    if (mo && mo->m_pTotalTime)
        return *mo->m_pTotalTime;
    return m_pApp ? m_pApp->m_dMainTime : 0.0;
}

int32_t CQORGame::JudgeContact(const CPhysicsContact* c)
{
    MO* a = c->pBody1 ? c->pBody1->GetOwner() : nullptr;
    MO* b = c->pBody2 ? c->pBody2->GetOwner() : nullptr;
    if (!a || !b)
        return 1;
    MO* ea = ElementOf(a);
    MO* eb = ElementOf(b);
    TouchRules(c, a, b, ea, eb);
    if (SwitchZeppelins(c, ea, eb))
        return 1;
    bool strong = false;
    if (!Audible(c, a, b, &strong))
        return 1;
    for (int slot = kSoundLampClick; slot < kSoundImpact; ++slot)
        CachedSound(slot, kSoundNames[slot]);
    for (int i = 0; i < kImpactCount; ++i)
        CachedSound(kSoundImpact + i, kImpacts[i].sound);
    if (strong)
        PlayImpactSound(c, a);
    RulesOfB(c, b, strong);
    if ((eb->ID == kKindExplosive || ea->ID == kKindExplosive) && CombinedSpeed(c) > kExplosiveSpeed) {
        for (MO* e : {eb, ea})
            if (e->ID == kKindExplosive)
                e->VALN = 1;
        return 1;
    }
    return CutBalloons(c, a, b, ea, eb);
}

// The rules of any touch: target goals, robot buttons or the first nail, the second nail, the power lever
// and candles.
void CQORGame::TouchRules(const CPhysicsContact* c, MO* a, MO* b, MO* ea, MO* eb)
{
    if (ea->m_pLinkedMO && ea->m_pLinkedMO == eb && !ea->m_bTargetGoalReached)
        m_pLevel->OnGoalReached(ea, 1);
    if (eb->m_pLinkedMO && eb->m_pLinkedMO == ea && !eb->m_bTargetGoalReached)
        m_pLevel->OnGoalReached(eb, 1);
    if (a->ID == kKindRobot || b->ID == kKindRobot) {
        PressRobotButtons(c, a, b);
    } else if (NameHas(b, "_nail") && ea->ID == kKindBalloon && a->VALN == 0 &&
               NearNamedTag(c, b, "Pike", IsNamed(b, kHammerNail) ? kHammerNailReach : kNailReach)) {
        a->VALN = 1;
    }
    if (eb->ID == kKindBalloon && NameHas(a, "_nail") && eb->VALN == 0 &&
        NearNamedTag(c, a, "Pike", IsNamed(a, kHammerNail) ? kHammerNailReach : kNailReach))
        eb->VALN = 1;
    if (IsNamed(b, kSwitchLever) && b->ROT.x == 1.0f) {
        b->m_vAngularVelocity.x = kLeverKnock;
        if (b->VALN == 0) {
            PlayContactSound(kSoundPowerSwitch, kSoundNames[kSoundPowerSwitch]);
            b->VALN = 1;
        }
    }
    for (MO* candle : {b, a})
        if (NameHas(candle, "tmo_candle") && candle->VALF == 1.0f &&
            Within(c, candle->FindTagInSubtree(kCodeHeat, 0), kCandleReach))
            SwitchElementOnOff(candle);
}

// The sound of the first object's kind, louder the faster its point moved.
void CQORGame::PlayImpactSound(const CPhysicsContact* c, MO* a)
{
    for (int i = 0; i < kImpactCount; ++i) {
        const ImpactRow& row = kImpacts[i];
        if (a->ID != row.kinds[0] && a->ID != row.kinds[1] && a->ID != row.kinds[2])
            continue;
        if (CSoundObject* sound = m_apSounds[kSoundImpact + i]) {
            sound->SetVolumeScale(ImpactVolumeScale(c->fPointSpeedSq));
            sound->Play(-1);
        }
        return;
    }
}

// The robot's switch button: pressed by a touch against it near its "Button" tag, at most once a second.
void CQORGame::PressRobotButtons(const CPhysicsContact* c, MO* a, MO* b)
{
    if (!(c->fNormalSpeed < kPressSpeed))
        return;
    for (MO* robot : {b, a}) {
        if (robot->ID != kKindRobot || !NearNamedTag(c, robot, "Button", kButtonReach))
            continue;
        const double now = Now(robot);
        if (robot->m_dTimeStamp != 0.0 && !(now - robot->m_dTimeStamp > kRobotDebounce))
            continue;
        SwitchElementOnOff(robot);
        robot->m_dTimeStamp = now;
        CSoundObject* motor = CachedSound(kSoundRobot, kSoundNames[kSoundRobot]);
        if (robot->VALF != 0.0f && motor) {
            if (robot->m_nVoiceHandle == -1)
                robot->m_nVoiceHandle = motor->Play(-1);
            else if (!motor->IsPlaying(robot->m_nVoiceHandle))
                motor->Play(robot->m_nVoiceHandle);
        } else if (robot->VALF == 0.0f && robot->m_nVoiceHandle != -1) {
            if (motor)
                motor->Stop(robot->m_nVoiceHandle);
            robot->m_nVoiceHandle = -1;
        }
    }
}

// A zeppelin hit hard enough is switched on; true ends the contact's rules there.
bool CQORGame::SwitchZeppelins(const CPhysicsContact* c, MO* ea, MO* eb)
{
    if ((eb->ID != kKindZeppelin && ea->ID != kKindZeppelin) || !(CombinedSpeed(c) > kZeppelinSpeed))
        return false;
    for (MO* e : {eb, ea}) {
        if (e->ID != kKindZeppelin || e->VALF != 0.0f)
            continue;
        SwitchElementOnOff(e);
        PlayContactSound(kSoundZeppelin, kSoundNames[kSoundZeppelin]);
    }
    return true;
}

// The first rule of the second object that matches: pump, bellows, spring, push switch, trigger.
void CQORGame::RulesOfB(const CPhysicsContact* c, MO* b, bool strong)
{
    MO* parent = b->GetParent();
    if (IsNamed(b, kBlowtorchPump)) {
        if (parent)
            SwitchElementOnOff(parent);
    } else if (IsNamed(b, "tmo_wind_bellows_lever")) {
        if (!parent || !(c->vNormal.y > kBellowsNormal) || parent->VALF != 0.0f)
            return;
        parent->VALF = 1.0f;
        if (CTag* wind = parent->FindTagInSubtree(kCodeWind, 0))
            wind->connectorValue = kBellowsWind;
        b->VALF = b->ROT.z;
        m_pLevel->OnGoalReached(parent, 0);
        if (strong)
            PlayContactSound(kSoundBellow, kSoundNames[kSoundBellow]);
    } else if (b->ID == kKindSpring) {
        D3DXVECTOR3 first(0, 0, 0), second(0, 0, 0);
        c->pBody1->GetPosition(&first);
        c->pBody2->GetPosition(&second);
        D3DXVECTOR3 d = first - second;
        if (!(d.y > 0.0f))
            return;
        d *= kSpringSpeed;
        d.z = 0.0f;
        c->pBody1->SetLinearVel(d);
        c->pBody1->AddForceAtPos(D3DXVECTOR3(0, kSpringLift * static_cast<float>(c->mass1.mass), 0), c->vPoint);
        b->VALF = 1.0f;
        b->m_dTimeStamp = Now(b);
        if (strong)
            PlayContactSound(kSoundSpring, kSoundNames[kSoundSpring]);
    } else if (b->ID == kKindPushSwitch && NearNamedTag(c, b, "Button", kButtonReach)) {
        SwitchElementOnOff(b);
        if (strong)
            PlayContactSound(kSoundLampClick, kSoundNames[kSoundLampClick]);
    } else if (b->ID == kKindButtonTrigger && b->VALF == 0.0f && NearNamedTag(c, b, "Button", kButtonReach)) {
        b->VALF = 1.0f;
    }
}

// A crossbow arrow or scissors that cut a balloon let the pair pass (answer 0).
int32_t CQORGame::CutBalloons(const CPhysicsContact* c, MO* a, MO* b, MO* ea, MO* eb)
{
    if (IsNamed(b, kArrow) && ea->ID == kKindBalloon && a->VALN == 0 && NearNamedTag(c, b, "Cut", kCutReach)) {
        a->VALN = 1;
        return 0;
    }
    if (NameHas(b, "tmo_rope_scissors_") && ea->ID == kKindBalloon && a->VALN == 0 &&
        NearNamedTag(c, b, "Cut01", kCutReach)) {
        a->VALN = 1;
        return 0;
    }
    if (IsNamed(a, kArrow) && eb->ID == kKindBalloon && b->VALN == 0 && NearNamedTag(c, a, "Cut", kCutReach)) {
        b->VALN = 1;
        return 0;
    }
    return 1;
}
