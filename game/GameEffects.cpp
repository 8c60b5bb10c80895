// CQORGame: the shared parts of the particle effects (InitEffects) and the effect factories.
#include "game/Game.h"

#include <crtrand.h>

#include "app/QORApp.h"
#include "engine/render/ParticleEmitter.h"
#include "game/MessageList.h"
#include "scene/objects/M3DOMParticleList.h"
#include "scene/objects/M3DOManager.h"
#include "scene/objects/M3DObject.h"
#include "scene/objects/MO.h"
#include "scene/physics/ConnectorList.h"
#include "scene/physics/EffectCone.h"

namespace {

// Fills the shared templates, affectors, textures and selection materials in InitEffects, then
// builds each effect from a constant setup row. A factory picks a row and a seed, MakeAtPoint
// checks the tag, MakeEffect adds an entry to the manager's particle list, Configure writes the
// row into its cone or box emitter, and the tag's first slot keeps the entry. Steam jets go
// through the element's own record instead, while loose fuze sparks and brick bursts are only
// returned. InitEffects has to run before the factories, because they read textures and templates
// from m_Effects by index.
const int32_t kMessageCapacity = 10;
const float kMessageLife = 5.0f;
const float kPi = D3DX_PI;
const float kHalfPi = D3DX_PI / 2.0f;
const double kBurstStep = 0.025;

// The life here agrees with the life of the setup row that names the template, although the two
// are written separately: 2.0 for gas and 2.0 in kGas. Change both together, or the colour and
// size curve no longer fits the particle's lifetime.
struct TemplateRow {
    int32_t alphaMode;
    D3DCOLOR start, middle, end;
    double colourMidpoint;
    double life;
    float startSize, middleSize, endSize;
    double sizeMidpoint;
};

#define ARGB(a, r, g, b) D3DCOLOR_ARGB(a, r, g, b)
// In the order of EGameTemplate.
const TemplateRow kTemplates[kTemplateCount] = {
    {1, ARGB(255, 255, 63, 0), ARGB(255, 255, 255, 127), ARGB(0, 0, 0, 0), 0.5, 0.3, 0.05f, 0.05f, 0.0f, 0.7},
    {1, ARGB(0, 79, 31, 31), ARGB(255, 0, 31, 175), ARGB(0, 0, 0, 0), 0.25, 0.3, 0.1f, 0.15f, 0.1f, 0.15},
    {1, ARGB(0, 255, 255, 175), ARGB(255, 255, 63, 0), ARGB(0, 0, 0, 0), 0.5, 0.5, 0.05f, 0.06f, 0.0f, 0.15},
    {2, ARGB(0, 0, 255, 0), ARGB(255, 0, 255, 0), ARGB(0, 0, 0, 0), 0.25, 2.0, 0.2f, 0.4f, 0.5f, 0.5},
    {1, ARGB(0, 255, 255, 175), ARGB(255, 255, 0, 0), ARGB(0, 0, 0, 0), 0.7, 0.3, 0.2f, 0.2f, 0.1f, 0.15},
    {1, ARGB(255, 255, 255, 255), ARGB(255, 255, 255, 255), ARGB(0, 0, 0, 0), 0.3, 2.0, 0.3f, 0.2f, 0.0f, 0.25},
    {2, ARGB(0, 127, 127, 127), ARGB(255, 255, 255, 255), ARGB(0, 127, 127, 127), 0.5, 1.0, 0.1f, 0.4f, 0.6f, 0.75},
    {2, ARGB(255, 255, 255, 255), ARGB(255, 255, 255, 207), ARGB(255, 255, 0, 0), 0.1, 0.3, 1.0f, 0.1f, 0.0f, 0.5},
    {2, ARGB(255, 127, 127, 127), ARGB(255, 159, 159, 159), ARGB(0, 127, 127, 127), 0.8, 0.5, 0.5f, 2.0f, 3.0f, 0.5},
    {2, ARGB(0, 255, 255, 255), ARGB(255, 127, 127, 127), ARGB(0, 127, 127, 127), 0.5, 2.0, 0.1f, 0.05f, 0.0f, 0.5},
    {2, ARGB(255, 255, 255, 255), ARGB(255, 255, 255, 255), ARGB(0, 255, 255, 255), 0.5, 0.3, 0.2f, 0.4f, 0.6f, 0.5},
    {2, ARGB(255, 255, 255, 255), ARGB(127, 255, 255, 255), ARGB(0, 255, 255, 255), 0.5, 2.0, 1.0f, 1.5f, 2.0f, 0.5},
    {2, ARGB(255, 255, 255, 255), ARGB(255, 255, 255, 255), ARGB(0, 0, 0, 0), 0.5, 0.2, 0.05f, 0.04f, 0.02f, 0.5},
};

// In the order of EGameTexture.
const char* const kTextureNames[kTextureCount] = {
    "TEXTURE_SPARKLE",
    "TEXTURE_FLAME2",
    "TEXTURE_FUZE",
    "TEXTURE_ROCKET_EFFECT",
    "TEXTURE_STEAM_EFFECT",
    "TEXTURE_EXPLOSION_EFFECT",
    "TEXTURE_BALLOON_EXPLODE_EFFECT",
    "TEXTURE_WIND_EFFECT",
    "TEXTURE_BRICK_EXPL_EFFECT",
    "TEXTURE_CONTACT",
};

// Pairs a shader name with the member that receives it, so one loop in InitEffects can fill
// unrelated fields through a pointer to member.
struct MaterialRow {
    const char* name;
    CShader* CQORGame::*field;
};
// The array takes its length from its rows and is walked by a range loop, so a new material needs
// only a new row. The template and texture tables are sized by their enum instead, where a
// forgotten row would leave a zeroed entry.
const MaterialRow kMaterials[] = {
    {"selection_valid", &CQORGame::m_pMatSelectionValid},
    {"selection_invalid", &CQORGame::m_pMatSelectionInvalid},
    {"selected_element", &CQORGame::m_pMatSelectedElement},
    {"target_line", &CQORGame::m_pMatTargetLine},
    {"lightning", &CQORGame::m_pMatLightning},
    {"fuze", &CQORGame::m_pMatFuze},
    {"symbol_goal", &CQORGame::m_pMatSymbolGoal},
    {"symbol_unlock", &CQORGame::m_pMatSymbolUnlock},
    {"symbol_stretch_1", &CQORGame::m_pMatSymbolStretch1},
    {"symbol_stretch_2", &CQORGame::m_pMatSymbolStretch2},
};

const int32_t kCone = M3DOMParticleList::kTypeCone;
const int32_t kBox = M3DOMParticleList::kTypeBox;
// Both vectors must stand above the setup rows that copy them: objects of one source file are
// initialised in the order of their definition, and a row placed earlier would copy zeros.
const D3DXVECTOR3 kUp(0, 1, 0);
const D3DXVECTOR3 kNone(0, 0, 0);

// Rate times life gives the steady number of living particles, which the capacity has to hold: 100
// a second for 0.3 s makes 30 of 100 here.
const CEffectSetup kCandle = {kCone, kTextureSparkle, 0, 100,     0.3f, 100, 0.1f,  1, 0.5f,
                              1,     kHalfPi,         0, kHalfPi, 0,    0,   kNone, 0, kTemplateCandleSparkle};
const CEffectSetup kFlame = {kCone, kTextureFlame, 0, 1000, 0.3f, 250, 0.1f,  0, 1.0f,
                             0.1f,  kHalfPi,       0, kPi,  0,    0,   kNone, 0, kTemplateFlame};
// Yaw and roll both spread by pi, so sparks leave in all directions rather than in a jet like the
// flame's, whose spreads are 0.
const CEffectSetup kFuze = {kCone, kTextureFuze, 0,   1000, 0.5f, 150, 0.1f,  0, 0.3f,
                            0.5f,  kHalfPi,      kPi, kPi,  kPi,  0,   kNone, 0, kTemplateFuze};
// Rate and speed start at 0, so switching the emitter on does not by itself ask for particles; the
// rate is a separate value that has to be raised.
const CEffectSetup kGas = {kCone, kTextureSteam, 1, 1000, 2.0f, 0, 0,     0, 0,
                           0.25f, kHalfPi,       0, kPi,  0,    0, kNone, 0, kTemplateGas};
const CEffectSetup kSteam = {kCone, kTextureSteam, 1, 1000, 1.0f, 25, 0,     0, 1.0f,
                             0.25f, kHalfPi,       0, kPi,  0.1f, 0,  kNone, 0, kTemplateSteam};
// 500 a second for 0.3 s keeps about 150 particles alive.
const CEffectSetup kExhaust = {kCone, kTextureRocket, 0, 2000, 0.3f, 500, 1.0f,  0, 6.0f,
                               1,     kHalfPi,        0, kPi,  0.2f, 0,   kNone, 0, kTemplateRocketExhaust};
// The rate suits only a very short emission: a quarter of a second would already ask for 2500
// particles, more than the capacity of 2000. CreateRocketExplosion therefore switches it off after
// one step.
const CEffectSetup kBurst = {
    kCone, kTextureRocket,      0, 2000, 2.0f, 10000, 1.0f, 0, 10.0f, 0.75f, kPi, kPi, kPi, kPi, 0, kNone,
    0,     kTemplateRocketBurst};
// Steady emission holds 2500 times 0.3, or 750 particles, which fits the capacity of 1000.
const CEffectSetup kExplosion = {kCone, kTextureExplosion, 1, 1000, 0.3f, 2500, 0,     0, 4.0f,
                                 1,     kHalfPi,           0, 0,    kPi,  0,    kNone, 0, kTemplateExplosion};
// Box rows leave the four angle fields at 0, since Configure reads the radius and the direction
// for them instead.
const CEffectSetup kSmoke = {kBox, kTextureSteam,          1, 1000, 0.5f, 500, 0, 0, 0.5f, 1, 0, 0, 0, 0, 0.5f, kUp,
                             0,    kTemplateExplosionSmoke};
// Names no template, so this row's own size of 0.3 and its half transparent red are what the
// particles get. Rows that do name one can leave colour and size at 0.
const CEffectSetup kBalloon = {kCone,
                               kTextureBalloon,
                               1,
                               1000,
                               0.1f,
                               2500,
                               0.3f,
                               1,
                               8.0f,
                               1,
                               kHalfPi,
                               0,
                               0,
                               kPi,
                               0,
                               kNone,
                               ARGB(159, 207, 0, 0),
                               kTemplateCount};
const CEffectSetup kBrick = {kBox,
                             kTextureBrick,
                             1,
                             1000,
                             0.3f,
                             300,
                             1.0f,
                             1,
                             0.1f,
                             1,
                             0,
                             0,
                             0,
                             0,
                             0.05f,
                             D3DXVECTOR3(0, -1, 0),
                             ARGB(255, 255, 255, 255),
                             kTemplateBrick};
// With a life of 2 s and a capacity of 200, rates up to 100 a second fit. The rate itself starts
// at 0.
const CEffectSetup kWind = {kBox, kTextureWind,         1, 200,          2.0f, 0, 0, 0, 0, 0.5f, 0, 0, 0, 0,
                            0.5f, D3DXVECTOR3(1, 0, 0), 0, kTemplateWind};
// At 1500 a second the capacity of 1000 is reached after about 0.67 s, well inside the life of 2
// s, so the capacity and not the rate bounds a longer emission.
const CEffectSetup kCannon = {kBox,
                              kTextureSteam,
                              1,
                              1000,
                              2.0f,
                              1500,
                              1.0f,
                              1,
                              0.5f,
                              1,
                              0,
                              0,
                              0,
                              0,
                              0.25f,
                              kUp,
                              ARGB(255, 255, 255, 255),
                              kTemplateCannonSmoke};
const CEffectSetup kContact = {kCone, kTextureContact, 0, 1000, 0.2f, 500, 0,     0, 2.0f,
                               1,     kHalfPi,         0, 0,    kPi,  0,   kNone, 0, kTemplateContact};
#undef ARGB

// Fixed, so all candles start from the same random sequence; the other factories draw a seed for
// each effect.
const int32_t kCandleSeed = 2;

// Gives the common base of whichever emitter the entry holds. The result is null for a null entry
// and for one with neither emitter, so callers need just one test.
CParticleSystem* SystemOf(M3DOMParticleEntry* entry)
{
    if (!entry)
        return nullptr;
    if (entry->cone)
        return entry->cone;
    return entry->box;
}

// Sets the row's values on the entry's emitter and seeds it.
void Configure(M3DOMParticleEntry* entry, const CEffectSetup& row, uint32_t seed)
{
    CParticleSystem* system = SystemOf(entry);
    if (!system)
        return;
    system->Init(row.capacity, seed);
    system->SetLife(row.life);
    system->SetEmitRate(row.rate);
    system->SetSize(row.size);
    system->SetSizeSpread(row.sizeSpread);
    system->SetSpeed(row.speed);
    system->SetSpeedSpread(row.speedSpread);
    // The branch follows the emitter that is really there, not row.kind. In the else part the box
    // can't be null, because SystemOf has already found one of the two.
    if (entry->cone) {
        entry->cone->SetYaw(row.yaw);
        entry->cone->SetYawSpread(row.yawSpread);
        entry->cone->SetRoll(row.roll);
        entry->cone->SetRollSpread(row.rollSpread);
        entry->cone->SetColor(row.colour);
    } else {
        entry->box->SetSpawnMode(CParticleEmitterBox::kSpawnBall);
        // For a box the yaw setter carries the radius of the spawn ball; row.yaw is not read here.
        entry->box->SetYaw(row.radius);
        entry->box->SetDirection(row.boxDirection);
        entry->box->SetColor(row.colour);
    }
}

// Yields 0 to range - 1, so 100 gives 0 to 99. The range must not be 0, as the remainder would be
// undefined.
uint32_t RandomSeed(int32_t range) { return static_cast<uint32_t>(crt_rand() % range); }

}  // namespace

// Does nothing without the app. It may run again: the old lists are deleted before new ones are
// made, and everything else is simply overwritten.
void CQORGame::InitEffects()
{
    if (!m_pApp)
        return;
    Nolt3D* renderer = m_pApp->GetRenderer();
    DeleteOwnedEffectsLists();
    // The list receives the address of the game clock, not its present value, so the app must live
    // as long as the list reads the time.
    m_pMessageList = new CMessageList(renderer, m_pApp->m_pMenuFont, m_pApp->m_pMenuFontTexture, kMessageCapacity,
                                      kMessageLife, &m_pApp->m_dGameTime);
    m_pConnectorList = new CConnectorList(renderer, m_pApp->m_pCamera);
    // A missing texture leaves a null in its slot and the loop goes on; MakeEffect later passes
    // that null to the particle list.
    for (int i = 0; i < kTextureCount; ++i) {
        m_Effects.m_apTextures[i] = m_pApp->m_GfxGame.FindByName(kTextureNames[i]);
        if (!m_Effects.m_apTextures[i])
            Log(3, "\tEffect texture '%s' is missing; its effects are drawn without texture", kTextureNames[i]);
    }
    // One affector per template serves all its effects: MakeEffect hands out its address instead
    // of making a copy, so m_Effects has to outlast the systems using it.
    for (int i = 0; i < kTemplateCount; ++i) {
        const TemplateRow& row = kTemplates[i];
        CAffectorColorSize& affector = m_Effects.m_aTemplates[i];
        affector.SetColors(row.start, row.middle, row.end, row.colourMidpoint);
        affector.SetSizes(row.startSize, row.middleSize, row.endSize, row.sizeMidpoint);
        affector.SetLifetime(row.life);
        affector.SetAlphaMode(row.alphaMode);
    }
    // The same four values appear again in CreateCandleFlame; keep the two places equal.
    m_Effects.m_Wobble.Set(10.0f, 0.0015f, 0.0f, 0.002f);
    m_Effects.m_FallingSparks.SetStrength(20.0f);
    m_Effects.m_Confetti.SetVelocityFactor(0.95f);
    m_Effects.m_Confetti.SetRiseSpeed(-0.7f);
    // Stores whatever the loader finds, through the row's member pointer. The operations on
    // elements later take m_pMatSelectionInvalid from here to mark a refusal.
    for (const MaterialRow& row : kMaterials)
        this->*row.field = m_pApp->m_ShaderLoader.FindShader(row.name);
}

// Nulling the pointers makes a second call harmless, since deleting null does nothing.
void CQORGame::DeleteOwnedEffectsLists()
{
    delete m_pMessageList;
    m_pMessageList = nullptr;
    delete m_pConnectorList;
    m_pConnectorList = nullptr;
}

// The common path of the factories that add to the manager's list. It returns null without a
// manager, and returns the entry unconfigured when it holds no emitter.
M3DOMParticleEntry* CQORGame::MakeEffect(const CEffectSetup& row, uint32_t seed, const D3DXVECTOR3& position,
                                         const D3DXVECTOR3* direction, BYTE emitting)
{
    M3DOManager* manager = Manager();
    if (!manager)
        return nullptr;
    M3DOMParticleEntry* entry =
        manager->GetParticleList()->Add(row.kind, m_Effects.m_apTextures[row.texture], row.blending);
    CParticleSystem* system = SystemOf(entry);
    if (!system)
        return entry;
    Configure(entry, row, seed);
    system->SetPosition(position);
    // The qualified call picks CParticleNode's own SetDirection, even where a derived emitter has
    // one of its own, such as the one that took boxDirection in Configure. A null direction leaves
    // the node as it was.
    if (direction)
        system->CParticleNode::SetDirection(*direction);
    if (row.templ != kTemplateCount)
        system->AddAffector(&m_Effects.m_aTemplates[row.templ]);
    // Emission is set last, when position, direction and template are in place.
    system->SetEmitting(emitting);
    return entry;
}

// Adds the shared affector after the row's template, and stores the entry in the tag's first slot.
// The slot is written even when no entry came back, so it then holds null.
M3DOMParticleEntry* CQORGame::MakeAtPoint(const CEffectSetup& setup, uint32_t seed, CTag* point,
                                          const D3DXVECTOR3* direction, BYTE emitting, CParticleAffector* shared)
{
    if (!point)
        return nullptr;
    M3DOMParticleEntry* entry = MakeEffect(setup, seed, point->position, direction, emitting);
    CParticleSystem* system = SystemOf(entry);
    if (system && shared)
        system->AddAffector(shared);
    point->firstSlot = entry;
    return entry;
}

M3DOMParticleEntry* CQORGame::CreateCandleFlame(CTag* point, BYTE withCone)
{
    // The wobble is one object for all candles, so this sets it back to its starting values for
    // those already burning as well.
    m_Effects.m_Wobble.Set(10.0f, 0.0015f, 0.0f, 0.002f);
    M3DOMParticleEntry* entry = MakeAtPoint(kCandle, kCandleSeed, point, nullptr, 0, &m_Effects.m_Wobble);
    // A null entry also covers a null tag, which is why point can be used below without another
    // test.
    if (!entry || !withCone)
        return entry;
    CEffectCone* cone = new CEffectCone();
    cone->SetStrength(1.0f);
    cone->SetHalfAngle(17.0f);
    cone->SetLength(0.2f);
    cone->SetRange(0.8f);
    cone->SetDirection(kUp);
    cone->SetOrigin(point->position);
    // The tag's second slot is the only place this method records the cone.
    point->secondSlot = cone;
    return entry;
}

M3DOMParticleEntry* CQORGame::CreateFlame(CTag* point)
{
    // The direction is taken before MakeAtPoint can test the tag, hence the test here.
    return MakeAtPoint(kFlame, RandomSeed(100), point, point ? &point->direction : nullptr, 0, nullptr);
}

// No tag records these sparks, so the caller has to keep the returned entry to reach them again.
// They emit at once, whereas AttachFuzeSparks leaves its sparks off.
M3DOMParticleEntry* CQORGame::CreateFuzeSparks(const D3DXVECTOR3& position)
{
    return MakeEffect(kFuze, RandomSeed(100), position, nullptr, 1);
}

M3DOMParticleEntry* CQORGame::AttachFuzeSparks(CTag* point)
{
    return MakeAtPoint(kFuze, RandomSeed(100), point, nullptr, 0, nullptr);
}

M3DOMParticleEntry* CQORGame::CreateGasStream(CTag* point)
{
    return MakeAtPoint(kGas, RandomSeed(100), point, point ? &point->direction : nullptr, 1, nullptr);
}

// Repeats the steps of MakeEffect because the element, not the manager's list, makes the emitter
// and files it under id. The record is returned even when it holds no emitter.
MOParticleRecord* CQORGame::CreateSteamJet(MO* mo, const D3DXVECTOR3& position, const D3DXVECTOR3& direction,
                                           int32_t id)
{
    if (!mo)
        return nullptr;
    MOParticleRecord* record =
        mo->AddParticleSystem(id, kSteam.kind, m_Effects.m_apTextures[kSteam.texture], kSteam.blending);
    M3DOMParticleEntry* entry = record ? record->entry : nullptr;
    CParticleSystem* system = SystemOf(entry);
    if (!system)
        return record;
    Configure(entry, kSteam, RandomSeed(100));
    system->SetPosition(position);
    system->CParticleNode::SetDirection(direction);
    system->AddAffector(&m_Effects.m_aTemplates[kTemplateSteam]);
    system->SetEmitting(1);
    return record;
}

M3DOMParticleEntry* CQORGame::CreateRocketExhaust(CTag* point)
{
    const D3DXVECTOR3 down(0, -1, 0);
    // The address of a local is enough, since MakeEffect reads the vector before it returns.
    return MakeAtPoint(kExhaust, RandomSeed(100), point, &down, 0, nullptr);
}

// One burst: emitting for a single update of 0.025 s, 250 particles at 10000 a second.
M3DOMParticleEntry* CQORGame::CreateRocketExplosion(CTag* point)
{
    M3DOMParticleEntry* entry = MakeAtPoint(kBurst, RandomSeed(1000), point, nullptr, 1, &m_Effects.m_Confetti);
    if (CParticleSystem* system = SystemOf(entry)) {
        // A constant step instead of the app's step time makes the burst equally dense at every
        // frame rate.
        system->Update(&kBurstStep);
        system->SetEmitting(0);
    }
    return entry;
}

// The smoke is made first: the list draws in order, so the fire is drawn over its smoke.
M3DOMParticleEntry* CQORGame::CreateExplosion(CTag* point)
{
    // Testing the manager here keeps both slots of the tag untouched on failure; MakeAtPoint alone
    // would overwrite the first with null.
    if (!point || !Manager())
        return nullptr;
    M3DOMParticleEntry* smoke = MakeEffect(kSmoke, RandomSeed(100), point->position, nullptr, 1);
    if (CParticleSystem* system = SystemOf(smoke)) {
        // The puff depends on the frame: a step of 0.02 s at 500 a second asks for 10 particles.
        // Without the app the step is 0 and asks for none.
        const double step = m_pApp ? m_pApp->m_dStepTime : 0.0;
        system->Update(&step);
        system->SetEmitting(0);
    }
    M3DOMParticleEntry* entry = MakeAtPoint(kExplosion, RandomSeed(100), point, nullptr, 1, nullptr);
    // The fire sits in the first slot and still emits; the smoke in the second is already switched
    // off.
    point->secondSlot = smoke;
    return entry;
}

M3DOMParticleEntry* CQORGame::CreateBalloonBurst(CTag* point)
{
    return MakeAtPoint(kBalloon, RandomSeed(100), point, nullptr, 1, nullptr);
}

// The caller advances the burst once and switches it off. The element keeps it through the returned
// entry: the element's own slot holds its fuze curve and is not a place for a particle entry.
M3DOMParticleEntry* CQORGame::CreateBrickBurst(MO* element)
{
    return element ? MakeEffect(kBrick, RandomSeed(100), element->POS, nullptr, 1) : nullptr;
}

M3DOMParticleEntry* CQORGame::CreateWindEffect(CTag* point)
{
    return MakeAtPoint(kWind, RandomSeed(100), point, nullptr, 1, nullptr);
}

M3DOMParticleEntry* CQORGame::CreateCannonSmoke(CTag* point)
{
    // The tag's own direction is not passed on, so the smoke keeps the upward direction of its
    // row.
    return MakeAtPoint(kCannon, RandomSeed(100), point, nullptr, 1, nullptr);
}

M3DOMParticleEntry* CQORGame::CreateContactSparks(CTag* point)
{
    return MakeAtPoint(kContact, RandomSeed(100), point, nullptr, 1, &m_Effects.m_FallingSparks);
}
