// CGameEffectParts: what every particle effect of the game shares: the colour-and-size templates, the
// wobble of candle flames, the falling pull of contact sparks, the confetti of rocket bursts and the
// effect textures of the game's graphics script. The game object holds one, set up by InitEffects.
#pragma once

#include <d3dx8math.h>
#include <windows.h>

#include <cstdint>

#include "engine/render/ParticleSystem.h"
#include "scene/physics/ParticleAffectors.h"

class CGfxResource;

enum EGameTemplate {
    kTemplateCandleSparkle,
    kTemplateFlame,
    kTemplateFuze,
    kTemplateGas,
    kTemplateRocketExhaust,
    kTemplateRocketBurst,
    kTemplateSteam,
    kTemplateExplosion,
    kTemplateExplosionSmoke,
    kTemplateWind,
    kTemplateBrick,
    kTemplateCannonSmoke,
    kTemplateContact,
    kTemplateCount
};

enum EGameTexture {
    kTextureSparkle,
    kTextureFlame,
    kTextureFuze,
    kTextureRocket,
    kTextureSteam,
    kTextureExplosion,
    kTextureBalloon,
    kTextureWind,
    kTextureBrick,
    kTextureContact,
    kTextureCount
};

// The emitter values of one effect: a cone takes yaw and roll (centre and spread), a box the radius of the
// ball it spawns in and its emission direction.
struct CEffectSetup {
    int32_t kind;
    EGameTexture texture;
    BYTE blending;
    uint32_t capacity;
    float life, rate, size, sizeSpread, speed, speedSpread;
    float yaw, yawSpread, roll, rollSpread;
    float radius;
    D3DXVECTOR3 boxDirection;
    D3DCOLOR colour;
    int32_t templ;  // an EGameTemplate, kTemplateCount for none
};

struct CGameEffectParts {
    CAffectorColorSize m_aTemplates[kTemplateCount];
    CAffectorWobble m_Wobble;
    CAffectorGravity m_FallingSparks;
    CAffectorRise m_Confetti;
    CGfxResource* m_apTextures[kTextureCount] = {};
};
