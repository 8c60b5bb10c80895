// The effect factories on the engine's real particle systems: kind, texture, capacity, seed, slot and
// emitting state of every factory as one table, the one-shot bursts, and the shared parts InitEffects
// sets up (message line, connector list, missing textures logged once).
#include "game/GameTree.h"

#include <cmath>

#include "engine/render/ParticleEmitter.h"
#include "game/MessageList.h"
#include "scene/objects/M3DOMParticleList.h"
#include "scene/objects/M3DOMWorld.h"
#include "scene/objects/M3DOManager.h"
#include "scene/objects/M3DObject.h"
#include "scene/objects/MO.h"
#include "scene/physics/EffectCone.h"

namespace {

using game_tree::GameTreeTest;

// What a table row expects in the tag's firstSlot after the factory call: the returned entry, or
// null when the factory leaves the tag alone.
enum Slot { kFirst, kNotStored };

// An entry carries its emitter as either a cone or a box. The cone is tried first, and the result
// is null for a null entry or one that has neither.
CParticleSystem* SystemOf(M3DOMParticleEntry* entry)
{
    if (!entry)
        return nullptr;
    // The cast to the base class gives both branches of the conditional one common pointer type.
    return entry->cone ? static_cast<CParticleSystem*>(entry->cone) : entry->box;
}

// The seed in 0 .. range - 1 whose random table the system uses; -1 when none matches.
int SeedOf(CParticleSystem* system, uint32_t capacity, int range)
{
    // These draws advance the system's own random sequence. The match therefore works only on a
    // system that has drawn nothing yet, and a second call on the same system would compare later
    // values against a fresh probe.
    std::vector<float> table(8);
    for (float& value : table)
        value = system->NextRandom();
    // Each candidate gets a new probe with the same capacity, so only the seed differs. The lowest
    // matching seed wins: with range 3 and seed 2, probes 0 and 1 must fail first.
    for (int seed = 0; seed < range; ++seed) {
        CParticleEmitterCone probe;
        probe.Init(capacity, static_cast<uint32_t>(seed));
        bool same = true;
        // Exact float comparison is intended, since equal seeds must reproduce equal values. After
        // the first mismatch the short circuit stops drawing from the probe, which is discarded
        // anyway.
        for (float value : table)
            same = same && probe.NextRandom() == value;
        if (same)
            return seed;
    }
    return -1;
}

class EffectsTest : public GameTreeTest {
protected:
    void SetUp() override
    {
        GameTreeTest::SetUp();
        InitGame();
        // The smoke count in the explosion test depends on this step: 500 per second times 0.01 s
        // gives 5 particles.
        App().m_dStepTime = 0.01;
        // The coordinates differ from each other and two are non-zero, so later checks of x = 1
        // and y = 2 show that the position really came from the tag.
        point.position = D3DXVECTOR3(1.0f, 2.0f, 0.0f);
        point.direction = D3DXVECTOR3(0.0f, 1.0f, 0.0f);
    }
    M3DOMParticleList& Particles() { return *App().m_pM3DOManager->GetParticleList(); }
    CTag point{};
};

TEST_F(EffectsTest, EveryFactoryMakesItsEmitterAsTheTableSays)
{
    struct Row {
        const char* what;
        // Lambdas without captures convert to this plain function pointer, which lets factories
        // with different parameters, such as a position or an extra flag, share one table.
        M3DOMParticleEntry* (*make)(CQORGame&, CTag*);
        bool cone;
        EGameTexture texture;
        BYTE blending;
        uint32_t capacity;
        int seedRange;  // 1: the fixed seed 2; 0: not checked (the burst has used its table already)
        Slot slot;
        bool emitting;
    };
    const Row rows[] = {
        {"candle", [](CQORGame& g, CTag* p) { return g.CreateCandleFlame(p, 0); }, true, kTextureSparkle, 0, 100, 1,
         kFirst, false},
        {"flame", [](CQORGame& g, CTag* p) { return g.CreateFlame(p); }, true, kTextureFlame, 0, 1000, 100, kFirst,
         false},
        {"fuze sparks", [](CQORGame& g, CTag* p) { return g.CreateFuzeSparks(p->position); }, true, kTextureFuze, 0,
         1000, 100, kNotStored, true},
        {"attached fuze sparks", [](CQORGame& g, CTag* p) { return g.AttachFuzeSparks(p); }, true, kTextureFuze, 0,
         1000, 100, kFirst, false},
        {"gas", [](CQORGame& g, CTag* p) { return g.CreateGasStream(p); }, true, kTextureSteam, 1, 1000, 100, kFirst,
         true},
        {"exhaust", [](CQORGame& g, CTag* p) { return g.CreateRocketExhaust(p); }, true, kTextureRocket, 0, 2000, 100,
         kFirst, false},
        {"burst", [](CQORGame& g, CTag* p) { return g.CreateRocketExplosion(p); }, true, kTextureRocket, 0, 2000, 0,
         kFirst, false},
        {"explosion", [](CQORGame& g, CTag* p) { return g.CreateExplosion(p); }, true, kTextureExplosion, 1, 1000, 100,
         kFirst, true},
        {"balloon", [](CQORGame& g, CTag* p) { return g.CreateBalloonBurst(p); }, true, kTextureBalloon, 1, 1000, 100,
         kFirst, true},
        {"wind", [](CQORGame& g, CTag* p) { return g.CreateWindEffect(p); }, false, kTextureWind, 1, 200, 100, kFirst,
         true},
        {"cannon", [](CQORGame& g, CTag* p) { return g.CreateCannonSmoke(p); }, false, kTextureSteam, 1, 1000, 100,
         kFirst, true},
        {"contact", [](CQORGame& g, CTag* p) { return g.CreateContactSparks(p); }, true, kTextureContact, 0, 1000, 100,
         kFirst, true},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.what);
        // A fresh copy for each row keeps a slot filled by one factory from satisfying the check
        // of the next.
        CTag tag = point;
        // The list keeps growing from row to row. Scanning from the old count looks only at what
        // this factory added, which can be more than one entry, as with the explosion.
        const int before = Particles().GetCount();
        M3DOMParticleEntry* entry = row.make(Game(), &tag);
        ASSERT_NE(entry, nullptr);
        bool listed = false;
        for (int i = before; i < Particles().GetCount(); ++i)
            listed = listed || Particles().GetAt(i) == entry;
        EXPECT_TRUE(listed) << "the new emitter is in the scene's particle list";
        EXPECT_EQ(entry->cone != nullptr, row.cone);
        EXPECT_EQ(entry->texture, Game().GetEffectParts().m_apTextures[row.texture]);
        EXPECT_EQ(entry->flag, row.blending);
        CParticleSystem* system = SystemOf(entry);
        EXPECT_EQ(system->GetCapacity(), row.capacity);
        EXPECT_EQ(system->IsEmitting(), row.emitting);
        // The fuze sparks get only a position, not the tag, so their row expects the slot to stay
        // null.
        EXPECT_EQ(tag.firstSlot, row.slot == kFirst ? entry : nullptr);
        EXPECT_FLOAT_EQ(system->GetPosition().x, 1.0f);
        if (row.seedRange == 1) {
            // Searching three seeds and getting 2 also proves that seeds 0 and 1 give different
            // tables. The other rows accept any seed from 0 to 99.
            EXPECT_EQ(SeedOf(system, row.capacity, 3), 2);
        } else if (row.seedRange > 0) {
            EXPECT_GE(SeedOf(system, row.capacity, row.seedRange), 0);
        }
    }
}

// The explosion's smoke comes before its fire in the list, which draws in order: the fire shows over it.
TEST_F(EffectsTest, AnExplosionsFireIsDrawnOverItsSmoke)
{
    CTag tag = point;
    const int before = Particles().GetCount();
    M3DOMParticleEntry* fire = Game().CreateExplosion(&tag);
    ASSERT_NE(fire, nullptr);
    ASSERT_EQ(Particles().GetCount(), before + 2);
    EXPECT_EQ(Particles().GetAt(before), tag.secondSlot) << "the smoke first";
    EXPECT_EQ(Particles().GetAt(before + 1), fire);
}

TEST_F(EffectsTest, ARocketBurstMakesExactlyTwoHundredFiftyParticlesOnce)
{
    M3DOMParticleEntry* entry = Game().CreateRocketExplosion(&point);
    CParticleSystem* system = SystemOf(entry);
    // The count is read before any Update, so the factory itself must have released the whole
    // burst.
    EXPECT_EQ(system->GetParticleCount(), 250u);
    const double step = 0.01;
    // One simulated second in 100 steps. The bound is an upper one because particles may expire,
    // but no new ones may appear.
    for (int i = 0; i < 100; ++i)
        system->Update(&step);
    EXPECT_LE(system->GetParticleCount(), 250u);
}

TEST_F(EffectsTest, AnExplosionBurstsItsSmokeIntoTheSecondSlot)
{
    M3DOMParticleEntry* entry = Game().CreateExplosion(&point);
    auto* smoke = static_cast<M3DOMParticleEntry*>(point.secondSlot);
    ASSERT_NE(smoke, nullptr);
    ASSERT_NE(smoke->box, nullptr);
    EXPECT_EQ(smoke->texture, Game().GetEffectParts().m_apTextures[kTextureSteam]);
    EXPECT_FALSE(smoke->box->IsEmitting());
    // 500 a second over one step of 0.01 s.
    EXPECT_EQ(smoke->box->GetParticleCount(), 5u);
    EXPECT_EQ(point.firstSlot, entry);
}

TEST_F(EffectsTest, CandleConesGoToTheSecondSlotOnlyWhenAsked)
{
    // The address of a local serves as a recognisable value: the first call must leave it in
    // place, the second must replace it.
    int marker = 0;
    point.secondSlot = &marker;
    Game().CreateCandleFlame(&point, 0);
    EXPECT_EQ(point.secondSlot, &marker);
    Game().CreateCandleFlame(&point, 1);
    ASSERT_NE(point.secondSlot, static_cast<void*>(&marker));
    auto* cone = static_cast<CEffectCone*>(point.secondSlot);
    EXPECT_FLOAT_EQ(cone->GetStrength(), 1.0f);
    EXPECT_FLOAT_EQ(cone->GetLength(), 0.2f);
    EXPECT_FLOAT_EQ(cone->GetAnchor().y, 2.0f);
    // The cone is released here by the test, which reached it through the untyped slot and so had
    // to cast it back to its real type first.
    delete cone;
}

TEST_F(EffectsTest, WindAndGasShowNothingUntilARateIsSet)
{
    CTag gas = point;
    // Both emitters exist before the loop body runs, and separate tags keep their slots apart.
    // Both are emitting according to the table, so a count of zero after half a second comes from
    // the rate, not from a stopped emitter.
    for (M3DOMParticleEntry* entry : {Game().CreateWindEffect(&point), Game().CreateGasStream(&gas)}) {
        CParticleSystem* system = SystemOf(entry);
        const double step = 0.01;
        for (int i = 0; i < 50; ++i)
            system->Update(&step);
        EXPECT_EQ(system->GetParticleCount(), 0u);
    }
}

TEST_F(EffectsTest, SteamJetsAndBrickBurstsGoWithTheirObject)
{
    MO* boiler = App().m_pM3DOManager->GetSceneWorld()->CreateMO("boiler");
    App().m_pM3DOManager->GetSceneWorld()->GetRoot()->AddChild(boiler);
    // The last argument is the index under which the object keeps the record, as the lookup with 2
    // confirms.
    MOParticleRecord* record = Game().CreateSteamJet(boiler, D3DXVECTOR3(0, 1, 0), D3DXVECTOR3(1, 0, 0), 2);
    ASSERT_NE(record, nullptr);
    EXPECT_EQ(boiler->GetParticleRecord(2), record);
    ASSERT_NE(record->entry->cone, nullptr);
    EXPECT_TRUE(record->entry->cone->IsEmitting());
    EXPECT_EQ(record->entry->flag, 1);
    M3DOMParticleEntry* brick = Game().CreateBrickBurst(boiler);
    ASSERT_NE(brick, nullptr);
    ASSERT_NE(brick->box, nullptr);
    EXPECT_EQ(brick->box->GetCapacity(), 1000u);
    // Without an object or tag to attach to, these factories return null instead of an entry.
    EXPECT_EQ(Game().CreateBrickBurst(nullptr), nullptr);
    EXPECT_EQ(Game().CreateFlame(nullptr), nullptr);
}

TEST_F(EffectsTest, InitEffectsMakesTheLinesAndLogsEachMissingTextureOnce)
{
    EXPECT_NE(Game().GetMessageList(), nullptr);
    EXPECT_NE(Game().m_pConnectorList, nullptr);
    // Repeated use of the same missing texture must not add further log lines.
    for (int i = 0; i < 5; ++i)
        Game().CreateFlame(&point);
    const std::string log = Log();
    size_t count = 0;
    // Searching again from one past the last hit counts each occurrence once and ends when none is
    // left.
    for (size_t at = log.find("'TEXTURE_FLAME2' is missing"); at != std::string::npos;
         at = log.find("'TEXTURE_FLAME2' is missing", at + 1))
        ++count;
    EXPECT_EQ(count, 1u);
    // The missing texture stays null in the shared array, yet the flame factory still returns an
    // emitter, as its table row requires.
    EXPECT_EQ(Game().GetEffectParts().m_apTextures[kTextureFlame], nullptr);
}

}  // namespace
