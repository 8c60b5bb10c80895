// The game's particle affectors, each on particles of a real particle system.
#include <gtest/gtest.h>

#include <cmath>

#include "engine/render/ParticleEmitter.h"
#include "scene/physics/EffectCone.h"
#include "scene/physics/ParticleAffectors.h"

namespace {

// Applies the affectors by hand to particles filled in by the test, passing the emitter as their
// system, and compares colour, size, position or velocity with values worked out alongside. The
// last test instead links affectors into the system and lets Update run them on emitted particles.
// Step and seed are shared by the tests, and the seed matters: a second emitter initialised with
// it replays the same random numbers.
const double kStep = 0.01;
const uint32_t kSeed = 7;

// A box emitter with a small pool; particles are made by Update.
class AffectorTest : public ::testing::Test {
protected:
    AffectorTest()
    {
        EXPECT_EQ(system.Init(16, kSeed), S_OK);
        // Nothing is emitted until a test sets its own rate, as the last one does.
        system.SetEmitRate(0.0f);
    }

    // life is the time left, not the age: a value equal to the affector's lifetime is a newborn
    // and 0 is death. The x and y velocities differ so that a mix-up of the axes shows.
    CParticle Particle(double life, D3DCOLOR colour = 0xFFFFFFFFu)
    {
        CParticle p{};
        p.vPosition = D3DXVECTOR3(0, 0, 0);
        p.dwColor = colour;
        p.fSize = 1.0f;
        p.vVelocity = D3DXVECTOR3(1, 2, 0);
        p.dLife = life;
        return p;
    }

    CParticleEmitterBox system;
};

}  // namespace

TEST_F(AffectorTest, ColorSizeFollowsItsGradientsOverTheLife)
{
    CAffectorColorSize affector;
    affector.SetColors(0xFFFF0000u, 0xFF00FF00u, 0xFF0000FFu, 0.5);
    affector.SetLifetime(2.0);
    const float start = 1.0f, middle = 3.0f, end = 0.0f;
    affector.SetSizes(start, middle, end, 0.5);
    struct Case {
        double life;
        int32_t alphaMode;
        D3DCOLOR before;
        D3DCOLOR expected;
        float size;
    };
    // The gradients run on the fraction left, life / 2. At life 0.5 that is 0.25, midway from
    // middle to end, so the size is 1.5 and green and blue are 127 each. Fading cubes the
    // fraction. At life 4 the fraction is 2 and the birth-to-middle line is carried on: red 765
    // and green -510 are clamped to 255 and 0, while the size runs on unclamped to 1 - 4 = -3.
    const Case cases[] = {
        {2.0, CAffectorColorSize::kAlphaKeep, 0, 0xFFFF0000u, 1.0f},     // birth: pure red
        {1.0, CAffectorColorSize::kAlphaKeep, 0, 0xFF00FF00u, 3.0f},     // half way: pure green
        {0.5, CAffectorColorSize::kAlphaKeep, 0, 0xFF007F7Fu, 1.5f},     // half green, half blue
        {1.0, CAffectorColorSize::kAlphaFade, 0, 0x1F00FF00u, 3.0f},     // 0.125 x 255 = 31
        {1.0, CAffectorColorSize::kAlphaAverage, 0, 0x8F00FF00u, 3.0f},  // (31 + 255) / 2
        {0.0, CAffectorColorSize::kAlphaFade, 0, 0x000000FFu, 0.0f},     // death: blue, clear
        {4.0, CAffectorColorSize::kAlphaKeep, 0, 0xFFFF0000u,
         -3.0f},  // older than the lifetime: channels kept in a byte
    };
    for (const Case& c : cases) {
        affector.SetAlphaMode(c.alphaMode);
        CParticle p = Particle(c.life, c.before);
        affector.Apply(&p, &kStep, &system);
        EXPECT_EQ(p.dwColor, c.expected) << c.life << " " << c.alphaMode;
        EXPECT_FLOAT_EQ(p.fSize, c.size) << c.life;
    }

    // Without colours only the fade applies.
    CAffectorColorSize fadeOnly;
    const int32_t fade = CAffectorColorSize::kAlphaFade;
    fadeOnly.SetAlphaMode(fade);
    CParticle p = Particle(0.5, 0xFF123456u);
    // No lifetime was set, so the life of 0.5 itself serves as the fraction: 0.125 x 255 = 31,
    // which is 0x1F. The other three channels keep their old values.
    fadeOnly.Apply(&p, &kStep, &system);
    EXPECT_EQ(p.dwColor, 0x1F123456u);
}

TEST_F(AffectorTest, RiseSlowsLowersAndTintsBySlot)
{
    CAffectorRise rise;
    rise.SetVelocityFactor(0.95f);
    rise.SetRiseSpeed(-0.7f);
    const D3DCOLOR masks[] = {0xFFFF0000u, 0xFF00FF00u, 0xFF0000FFu, 0xFFFFFF00u, 0xFF00FFFFu, 0xFFFF0000u};
    for (uint32_t slot = 0; slot < 6; ++slot) {
        // Apply gets no slot number, only the particle's address and the system, so the particle
        // has to sit in the system's own pool and not in a local as elsewhere. Starting from white
        // makes the result equal the mask; slot 5 is back at the first tint.
        CParticle& p = system.GetParticle(slot);
        p = Particle(1.0, 0xFFFFFFFFu);
        rise.Apply(&p, &kStep, &system);
        EXPECT_EQ(p.dwColor, masks[slot]) << slot;
        EXPECT_FLOAT_EQ(p.vVelocity.x, 0.95f);
        // The factor is applied once per call and not scaled by the step: 2 x 0.95 = 1.9. The
        // position moves by the rise speed alone, -0.7 x 0.01, because nothing integrates the
        // velocity here.
        EXPECT_FLOAT_EQ(p.vVelocity.y, 1.9f);
        EXPECT_FLOAT_EQ(p.vPosition.y, -0.007f);
    }
}

TEST_F(AffectorTest, WobbleMovesAlongItsAxisByTheSystemsRandomTable)
{
    CParticleEmitterBox twin;
    ASSERT_EQ(twin.Init(16, kSeed), S_OK);
    CAffectorWobble wobble;
    wobble.Set(20.0f, 0.0f, 0.0f, 0.5f);
    for (int i = 0; i < 3; ++i) {
        CParticle p = Particle(0.8);
        wobble.Apply(&p, &kStep, &system);
        // The twin has the same seed, so its draws match those the affector takes from the system
        // as long as it takes exactly one per particle. An extra draw would break the match from
        // the second pass on.
        const float r = twin.NextRandom();
        const float s = std::sin(20.0f * 0.8f * r) * r;
        EXPECT_FLOAT_EQ(p.vPosition.z, 0.5f * s);
        EXPECT_FLOAT_EQ(p.vPosition.x, 0.0f);
    }
}

TEST_F(AffectorTest, AttractPushesAlongTheConeOnlyInsideIt)
{
    CEffectCone cone;
    cone.SetOrigin(D3DXVECTOR3(0, 0, 0));
    cone.SetHalfAngle(30.0f);
    cone.SetRange(2.0f);
    cone.SetStrength(2.0f);
    CAffectorAttract attract;
    CParticle unlinked = Particle(1.0);
    attract.Apply(&unlinked, &kStep, &system);  // no cone: nothing
    EXPECT_FLOAT_EQ(unlinked.vVelocity.x, 1.0f);
    attract.SetCone(&cone);

    const D3DXVECTOR3 onAxis = cone.GetAnchor() + cone.GetDirection() * 0.5f;
    const D3DXVECTOR3 behind = cone.GetApex() - cone.GetDirection() * 0.5f;
    const D3DXVECTOR3 points[2] = {onAxis, behind};
    for (int k = 0; k < 2; ++k) {
        const D3DXVECTOR3& at = points[k];
        float intensity = 0.0f;
        D3DXVECTOR3 push(0, 0, 0);
        const int32_t inside = cone.GetIntensity3D(at, &intensity, &push);
        EXPECT_EQ(inside != 0, k == 0);
        // Only the inside case demands a real intensity; the bound of -1 is already met by the 0
        // that intensity starts with.
        EXPECT_GT(intensity, k == 0 ? 0.5f : -1.0f);
        CParticle p = Particle(1.0);
        p.vPosition = at;
        attract.Apply(&p, &kStep, &system);
        // The velocity gains push x intensity x strength (2.0), with no factor for the step, so
        // the effect depends on how often Apply is called.
        const D3DXVECTOR3 expected = D3DXVECTOR3(1, 2, 0) + (inside ? push * (intensity * 2.0f) : D3DXVECTOR3(0, 0, 0));
        EXPECT_FLOAT_EQ(p.vVelocity.x, expected.x);
        EXPECT_FLOAT_EQ(p.vVelocity.y, expected.y);
    }

    // A cone of half angle 0 pushes nothing off its axis.
    CEffectCone narrow;
    attract.SetCone(&narrow);
    CParticle off = Particle(1.0);
    off.vPosition = D3DXVECTOR3(0.5f, 0.1f, 0);
    attract.Apply(&off, &kStep, &system);
    EXPECT_FLOAT_EQ(off.vVelocity.x, 1.0f);
    EXPECT_FLOAT_EQ(off.vVelocity.y, 2.0f);
}

TEST_F(AffectorTest, LinkedAffectorsShapeEveryLiveParticleOfAnUpdate)
{
    CAffectorColorSize colours;
    colours.SetColors(0xFFFFFF00u, 0xFFFF8000u, 0xFF400000u, 0.3);
    colours.SetLifetime(1.0);
    const int32_t fade = CAffectorColorSize::kAlphaFade;
    colours.SetAlphaMode(fade);
    CAffectorRise rise;
    rise.SetRiseSpeed(0.7f);
    system.SetLife(1.0f);
    system.SetEmitRate(400.0f);
    system.SetSpeed(0.0f);
    system.AddAffector(&colours);
    system.AddAffector(&rise);
    // Twenty steps cover 0.2 of a life of 1.0, so no particle has died yet, while about 80 are due
    // for a pool of 16.
    for (int i = 0; i < 20; ++i)
        system.Update(&kStep);
    ASSERT_GT(system.GetParticleCount(), 0u);
    for (uint32_t i = 0; i < system.GetParticleCount(); ++i) {
        const CParticle& p = system.GetParticle(i);
        const double left = p.dLife;  // lifetime 1: the fraction left
        // The alpha agrees with the stored life only if the affectors ran after Update had reduced
        // it. The cast cuts off the fraction just as the affector does, and the rise masks all
        // have full alpha, so the second affector leaves this channel alone.
        const uint32_t alpha = static_cast<uint32_t>(left * left * left * 255.0);
        EXPECT_EQ(p.dwColor >> 24, alpha) << i;
        EXPECT_GT(p.vPosition.y, -0.5f);  // lifted (the box spawns within half a unit of the node)
    }
}
