// The game's particle affectors: CAffectorColorSize (colour and size gradients with an alpha fade),
// CAffectorRise (velocity scale, vertical drift, tint by slot), CAffectorWobble (random sideways wobble)
// and CAffectorAttract (a push along a force cone). None of them reads the base's enabled flag.
#pragma once

#include <d3dx8math.h>

#include <cstdint>

#include "engine/render/ParticleSystem.h"

class CEffectCone;

class CAffectorColorSize : public CParticleAffector {
public:
    enum ColorMode : int32_t { kColorsUntouched = 1, kColorGradient = 2 };
    enum AlphaMode : int32_t { kAlphaFade = 0, kAlphaKeep = 1, kAlphaAverage = 2 };

    void Apply(CParticle* particle, const double* dt, CParticleSystem* system) override;

    // The gradient start -> middle at the fraction lived m -> end; turns the gradient on.
    void SetColors(D3DCOLOR start, D3DCOLOR middle, D3DCOLOR end, double midpoint);
    void SetSizes(const float& start, const float& middle, const float& end, const double& midpoint);
    void SetLifetime(double seconds);
    void SetAlphaMode(const int32_t& mode) { m_nAlphaMode = mode; }

private:
    D3DCOLOR GradientColor(double lived, double left) const;
    float GradientSize(double lived, double left) const;

    double m_dLifetime = 1.0;
    double m_dInverseLifetime = 1.0;
    D3DCOLOR m_dwStart = 0;
    D3DCOLOR m_dwMiddle = 0;
    D3DCOLOR m_dwEnd = 0;
    // Red, green, blue, alpha: middle - start, then end - middle.
    double m_adSteps[8] = {};
    double m_dMidpoint = 0.5;
    double m_dInverseMidpoint = 2.0;
    double m_dInverseRest = 2.0;  // 1 / (1 - midpoint)
    int32_t m_nColorMode = kColorsUntouched;
    int32_t m_nAlphaMode = kAlphaKeep;
    float m_fStartSize = 1.0f;
    float m_fMiddleSize = 1.0f;
    float m_fEndSize = 1.0f;
    double m_dSizeSteps[2] = {};
    double m_dSizeMidpoint = 0.5;
    double m_dInverseSizeMidpoint = 2.0;
    double m_dInverseSizeRest = 2.0;
};

class CAffectorRise : public CParticleAffector {
public:
    static constexpr uint32_t kTintCount = 5;

    // Scales the velocity, moves the particle along Y by the rise speed and clears colour channels by
    // the particle's slot in the pool, so that neighbouring slots cycle through five tints.
    void Apply(CParticle* particle, const double* dt, CParticleSystem* system) override;

    void SetVelocityFactor(float factor) { m_fVelocityFactor = factor; }
    void SetRiseSpeed(float speed) { m_fRiseSpeed = speed; }

private:
    float m_fVelocityFactor = 1.0f;
    float m_fRiseSpeed = 0.0f;
};

class CAffectorWobble : public CParticleAffector {
public:
    void Apply(CParticle* particle, const double* dt, CParticleSystem* system) override;

    void Set(float frequency, float x, float y, float z)
    {
        m_fFrequency = frequency;
        m_vAxis = D3DXVECTOR3(x, y, z);
    }

private:
    D3DXVECTOR3 m_vAxis{0.0f, 0.0f, 0.0f};
    float m_fFrequency = 0.0f;
};

class CAffectorAttract : public CParticleAffector {
public:
    // Adds the cone's push to the velocity of a particle inside it, once per update (dt is not used).
    void Apply(CParticle* particle, const double* dt, CParticleSystem* system) override;

    void SetCone(CEffectCone* cone) { m_pCone = cone; }

private:
    CEffectCone* m_pCone = nullptr;  // not owned
};
