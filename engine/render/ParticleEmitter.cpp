/*
 * Fills in newly emitted particles for the two emitter kinds. CParticleSystem::Emit calls
 * InitParticle once for each free slot, and the emitter writes position, velocity, life, size and
 * colour. Both work in the node's local space first and then apply its rotation. Random values
 * come from the system's table through one shared cursor, so adding, removing or reordering a draw
 * changes the particles that follow.
 */
#include "engine/render/ParticleEmitter.h"

#include "engine/core/VectorMath.h"

namespace {

D3DXQUATERNION YawPitchRoll(float yaw, float pitch, float roll)
{
    D3DXQUATERNION q;
    return *D3DXQuaternionRotationYawPitchRoll(&q, yaw, pitch, roll);
}

}  // namespace

// ---- CParticleEmitterBox ----

void CParticleEmitterBox::SetDirection(const D3DXVECTOR3& direction) { D3DXVec3Normalize(&m_vDirection, &direction); }

D3DXVECTOR3 CParticleEmitterBox::SpawnOffset()
{
    // Every draw is taken into its own variable: the order of the draws is part of the behaviour.
    if (m_nSpawnMode == kSpawnBall) {
        const float a = NextRandom() * D3DX_PI - D3DX_PI / 2.0f;
        const float b = NextRandom() * 2.0f * D3DX_PI;
        // The box size x serves here as the full radius, while the box mode spreads half of it to
        // either side: a size of 4 gives a ball of radius 4 but a box from -2 to 2. The radius is
        // drawn evenly, so particles crowd towards the centre.
        const float radius = NextRandom() * m_vBoxSize.x;
        const D3DXQUATERNION aboutZ = YawPitchRoll(0.0f, 0.0f, a);
        const D3DXQUATERNION aboutY = YawPitchRoll(b, 0.0f, 0.0f);
        D3DXQUATERNION q;
        // D3DX applies the first operand first: the offset is tilted out of the X-Z plane, then
        // swung round Y.
        D3DXQuaternionMultiply(&q, &aboutZ, &aboutY);
        return vec3::Rotated(D3DXVECTOR3(radius, 0.0f, 0.0f), q);
    }
    if (m_nSpawnMode == kSpawnCylinder) {
        const float b = NextRandom() * 2.0f * D3DX_PI;
        const float radius = NextRandom() * m_vBoxSize.x;
        D3DXVECTOR3 offset = vec3::Rotated(D3DXVECTOR3(radius, 0.0f, 0.0f), YawPitchRoll(b, 0.0f, 0.0f));
        // The turn about Y leaves the height at zero, so it is set separately. A size y of 2 gives
        // -1 to 1.
        offset.y = (2.0f * NextRandom() - 1.0f) * m_vBoxSize.y * 0.5f;
        return offset;
    }
    // The box, and any other mode.
    const float x = (2.0f * NextRandom() - 1.0f) * m_vBoxSize.x * 0.5f;
    const float y = (2.0f * NextRandom() - 1.0f) * m_vBoxSize.y * 0.5f;
    const float z = (2.0f * NextRandom() - 1.0f) * m_vBoxSize.z * 0.5f;
    return D3DXVECTOR3(x, y, z);
}

void CParticleEmitterBox::InitParticle(CParticle* particle)
{
    const D3DXVECTOR3 offset = SpawnOffset();
    particle->vPosition = vec3::Rotated(offset, m_qRotation) + m_vPosition;
    const float speed = NextSpeed();
    D3DXVECTOR3 direction = m_vDirection;
    if (m_bRandomDirection) {
        const float x = 2.0f * NextRandom() - 1.0f;
        const float y = 2.0f * NextRandom() - 1.0f;
        const float z = 2.0f * NextRandom() - 1.0f;
        D3DXVECTOR3 random(x, y, z);
        // A zero vector has no direction to normalise, so the particle then keeps the emission
        // direction.
        if (D3DXVec3LengthSq(&random) > 0.0f) {
            D3DXVec3Normalize(&direction, &random);
        }
    }
    particle->vVelocity = vec3::Rotated(direction, m_qRotation) * speed;
    particle->dLife = m_fLife;
    particle->fSize = NextSize();
    particle->dwColor = m_dwColor;
}

// ---- CParticleEmitterCone ----

void CParticleEmitterCone::InitParticle(CParticle* particle)
{
    const float yaw = m_fYaw + (2.0f * NextRandom() - 1.0f) * m_fYawSpread;
    const float roll = m_fRoll + (2.0f * NextRandom() - 1.0f) * m_fRollSpread;
    const D3DXQUATERNION aboutY = YawPitchRoll(yaw, 0.0f, 0.0f);
    const D3DXQUATERNION aboutZ = YawPitchRoll(0.0f, 0.0f, roll);
    D3DXQUATERNION q;
    // The turn about Y must come first. The start vector lies on Z, so a turn about Z before it
    // would have no effect.
    D3DXQuaternionMultiply(&q, &aboutY, &aboutZ);
    D3DXQuaternionMultiply(&q, &q, &m_qRotation);
    D3DXMATRIX m;
    D3DXMatrixRotationQuaternion(&m, &q);

    const D3DXVECTOR3 forward(0.0f, 0.0f, NextSpeed());
    D3DXVECTOR4 velocity;
    // The matrix is a pure rotation, so w stays 1 and x, y and z can be used without a divide.
    D3DXVec3Transform(&velocity, &forward, &m);
    particle->vVelocity = D3DXVECTOR3(velocity.x, velocity.y, velocity.z);
    particle->vPosition = m_vPosition;
    particle->dLife = m_fLife;
    particle->fSize = NextSize();
    particle->dwColor = m_dwColor;
}
