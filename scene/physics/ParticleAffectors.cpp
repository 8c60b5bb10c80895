/*
 * Changes particles in place, one per Apply call: colour and size over the lifetime, a damped and
 * tinted rise, a random wobble, or a push from an effect cone. The colour and size setters store
 * differences and reciprocals in advance, so that Apply gets by with multiplications. Colours,
 * sizes and lifetime therefore have to be set through those setters, and before the first particle
 * is handled. The affectors share no state with each other; their results add up in the particle
 * itself.
 */
#include "scene/physics/ParticleAffectors.h"

#include "scene/physics/EffectCone.h"

#include <cmath>

namespace {

// Channel shifts in the order of the step table: red, green, blue, alpha.
const int kShifts[4] = {16, 8, 0, 24};

int Channel(D3DCOLOR colour, int shift) { return static_cast<int>((colour >> shift) & 0xFF); }

// Truncated toward zero and kept inside a byte, so that a particle older or younger than the affector's
// lifetime cannot spill into the neighbouring channel.
uint32_t ToByte(double value)
{
    // The negated test sends NaN to 0 together with zero and negative values.
    if (!(value > 0.0)) {
        return 0;
    }
    return value >= 255.0 ? 255u : static_cast<uint32_t>(value);
}

}  // namespace

// ---- CAffectorColorSize ----

void CAffectorColorSize::SetColors(D3DCOLOR start, D3DCOLOR middle, D3DCOLOR end, double midpoint)
{
    m_dwStart = start;
    m_dwMiddle = middle;
    m_dwEnd = end;
    m_dMidpoint = midpoint;
    for (int c = 0; c < 4; ++c) {
        // Steps are signed: red going from 200 to 50 stores -150. Even entries hold the way from
        // start to middle, odd ones from middle to end.
        m_adSteps[2 * c] = Channel(middle, kShifts[c]) - Channel(start, kShifts[c]);
        m_adSteps[2 * c + 1] = Channel(end, kShifts[c]) - Channel(middle, kShifts[c]);
    }
    // The midpoint must lie strictly between 0 and 1, since both it and its distance to 1 are
    // divisors.
    m_dInverseMidpoint = 1.0 / midpoint;
    m_dInverseRest = 1.0 / (1.0 - midpoint);
    m_nColorMode = kColorGradient;
}

void CAffectorColorSize::SetSizes(const float& start, const float& middle, const float& end, const double& midpoint)
{
    m_fStartSize = start;
    m_fMiddleSize = middle;
    m_fEndSize = end;
    m_dSizeMidpoint = midpoint;
    m_dSizeSteps[0] = static_cast<double>(middle) - start;
    m_dSizeSteps[1] = static_cast<double>(end) - middle;
    m_dInverseSizeMidpoint = 1.0 / midpoint;
    m_dInverseSizeRest = 1.0 / (1.0 - midpoint);
}

void CAffectorColorSize::SetLifetime(double seconds)
{
    m_dLifetime = seconds;
    // The lifetime must not be zero and has to use the same unit as the particle's remaining life.
    m_dInverseLifetime = 1.0 / seconds;
}

D3DCOLOR CAffectorColorSize::GradientColor(double lived, double left) const
{
    const bool firstHalf = lived <= m_dMidpoint;
    // In the second part t is (lived - midpoint) / (1 - midpoint) in another form. With midpoint
    // 0.25 and lived 0.625, left is 0.375 and t is 1 - 0.375 / 0.75 = 0.5, halfway from middle to
    // end.
    const double t = firstHalf ? lived * m_dInverseMidpoint : 1.0 - left * m_dInverseRest;
    const D3DCOLOR base = firstHalf ? m_dwStart : m_dwMiddle;
    D3DCOLOR colour = 0;
    for (int c = 0; c < 4; ++c) {
        const double step = m_adSteps[2 * c + (firstHalf ? 0 : 1)];
        colour |= ToByte(Channel(base, kShifts[c]) + t * step) << kShifts[c];
    }
    return colour;
}

float CAffectorColorSize::GradientSize(double lived, double left) const
{
    // Both formulas give the middle size at the midpoint itself, so the size does not jump there.
    if (lived < m_dSizeMidpoint) {
        return static_cast<float>(m_fStartSize + lived * m_dInverseSizeMidpoint * m_dSizeSteps[0]);
    }
    return static_cast<float>(m_fMiddleSize + (1.0 - left * m_dInverseSizeRest) * m_dSizeSteps[1]);
}

void CAffectorColorSize::Apply(CParticle* particle, const double*, CParticleSystem*)
{
    // The particle's life counts down, so left is its remaining share and lived the share already
    // used.
    const double left = particle->dLife * m_dInverseLifetime;
    const double lived = 1.0 - left;
    if (m_nColorMode == kColorGradient) {
        particle->dwColor = GradientColor(lived, left);
    }
    // The cube makes the fade steep early on: at half the life it is 0.125 * 255, cut to 31.
    const uint32_t fade = ToByte(left * left * left * 255.0);
    // Read after the gradient has set the colour, so averaging uses the gradient's alpha: 255 and
    // a fade of 31 give 143.
    const uint32_t alpha = particle->dwColor >> 24;
    if (m_nAlphaMode == kAlphaFade) {
        particle->dwColor = (particle->dwColor & 0x00FFFFFFu) | (fade << 24);
    } else if (m_nAlphaMode == kAlphaAverage) {
        particle->dwColor = (particle->dwColor & 0x00FFFFFFu) | (((fade + alpha) / 2) << 24);
    }
    particle->fSize = GradientSize(lived, left);
}

// ---- CAffectorRise ----

void CAffectorRise::Apply(CParticle* particle, const double* dt, CParticleSystem* system)
{
    static const D3DCOLOR kTintMasks[kTintCount] = {0xFFFF0000u, 0xFF00FF00u, 0xFF0000FFu, 0xFFFFFF00u, 0xFF00FFFFu};
    // The factor acts once per call regardless of dt, whereas the rise below is scaled by it.
    particle->vVelocity *= m_fVelocityFactor;
    particle->vPosition.y += static_cast<float>(m_fRiseSpeed * *dt);
    // The slot number comes from pointer subtraction, so the particle must be an element of this
    // system's own array.
    const uint32_t slot = static_cast<uint32_t>(particle - &system->GetParticle(0));
    // The mask keeps alpha and clears colour channels. Slot 7 takes mask 7 % 5 = 2 and keeps only
    // blue; repeating it on later calls changes nothing more.
    particle->dwColor &= kTintMasks[slot % kTintCount];
}

// ---- CAffectorWobble ----

void CAffectorWobble::Apply(CParticle* particle, const double*, CParticleSystem* system)
{
    const float r = system->NextRandom();
    // One random number scales both the phase and the amplitude, and the offset goes straight into
    // the position, leaving the velocity alone.
    const float s = std::sin(m_fFrequency * static_cast<float>(particle->dLife) * r) * r;
    particle->vPosition += m_vAxis * s;
}

// ---- CAffectorAttract ----

void CAffectorAttract::Apply(CParticle* particle, const double*, CParticleSystem*)
{
    if (!m_pCone) {
        return;
    }
    float intensity = 0.0f;
    D3DXVECTOR3 direction(0, 0, 0);
    if (m_pCone->GetIntensity3D(particle->vPosition, &intensity, &direction)) {
        // The direction points away from the cone's apex, so a positive strength pushes outward
        // and a negative one pulls in. Intensity 0.5 with strength 4 adds 2 to the velocity along
        // it.
        particle->vVelocity += direction * (intensity * m_pCone->GetStrength());
    }
}
