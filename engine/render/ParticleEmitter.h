// Classes: CParticleEmitterBox, CParticleEmitterCone.
// The two emitters: a box emitter (spawn in a box, a ball or a cylinder; emission along a direction) and a
// cone emitter (emission inside a cone of two angles about the local Z axis).
#pragma once

#include "engine/render/ParticleSystem.h"

class CParticleEmitterBox : public CParticleSystem {
public:
    enum SpawnMode : int32_t { kSpawnBox = 1, kSpawnBall = 2, kSpawnCylinder = 3 };

    // The box size x, named like the cone's yaw setter: the effect code sets the first emitter parameter of
    // either kind through it.
    void SetYaw(float sizeX) { m_vBoxSize.x = sizeX; }
    void SetBoxSize(float x, float y, float z) { m_vBoxSize = D3DXVECTOR3(x, y, z); }
    // The emission direction, stored normalised. It hides the node's SetDirection (the node rotation),
    // which stays reachable as CParticleNode::SetDirection.
    void SetDirection(const D3DXVECTOR3& direction);
    void SetSpawnMode(int32_t mode) { m_nSpawnMode = mode; }
    void SetColor(D3DCOLOR colour) { m_dwColor = colour; }
    // Each particle gets a random direction of its own in place of the emission direction.
    void SetRandomDirection(int32_t random) { m_bRandomDirection = random; }

protected:
    // Draws, in order: the spawn offset (box x, y, z; ball: two angles and the radius; cylinder: the angle,
    // the radius and the height), the speed, with a random direction its x, y and z, then the size.
    void InitParticle(CParticle* particle) override;

private:
    D3DXVECTOR3 SpawnOffset();

    D3DXVECTOR3 m_vBoxSize{1.0f, 1.0f, 1.0f};
    D3DXVECTOR3 m_vDirection{0.0f, 1.0f, 0.0f};
    int32_t m_nSpawnMode = kSpawnBox;
    D3DCOLOR m_dwColor = 0xFFFFFFFFu;
    int32_t m_bRandomDirection = 0;
};

class CParticleEmitterCone : public CParticleSystem {
public:
    void SetYaw(float centre) { m_fYaw = centre; }
    void SetRoll(float centre) { m_fRoll = centre; }
    void SetYawSpread(float spread) { m_fYawSpread = spread; }
    void SetRollSpread(float spread) { m_fRollSpread = spread; }
    void SetColor(D3DCOLOR colour) { m_dwColor = colour; }

protected:
    // (0, 0, speed) turned about Y by the yaw, then about Z by the roll, then by the node rotation. Draws,
    // in order: yaw, roll, speed, size.
    void InitParticle(CParticle* particle) override;

private:
    float m_fYaw = 0.39269908f;  // pi / 8
    float m_fRoll = 0.0f;
    float m_fYawSpread = 0.0f;
    float m_fRollSpread = D3DX_PI;
    D3DCOLOR m_dwColor = 0xFFFFFFFFu;
};
