// Classes: CParticleSystem, CParticleNode, CParticle, CParticleAffector, CAffectorGravity.
// Particle systems: a fixed pool of particles that an emitter fills at a rate, that age and die, that
// linked affectors change every step and that are drawn as camera-facing squares. All random numbers come
// from a 1,024-entry table filled from the shared generator when the system is initialised, so a seeded
// system gives the same particles every time.
#pragma once

#include "engine/core/PointerList.h"

#include <d3dx8math.h>

#include <cstdint>

class CCamera;
class CParticleAffector;
class Nolt3D;

// A position and a rotation (default identity).
class CParticleNode {
public:
    CParticleNode();
    virtual ~CParticleNode() = default;

    void SetPosition(float x, float y, float z) { m_vPosition = D3DXVECTOR3(x, y, z); }
    void SetPosition(const D3DVECTOR& point) { m_vPosition = point; }
    // Turns the node about Z so that its local -X axis points along d in the X-Y plane. A zero vector
    // leaves the rotation as it is.
    void SetDirection(const D3DXVECTOR3& d);
    const D3DXVECTOR3& GetPosition() const { return m_vPosition; }
    const D3DXQUATERNION& GetRotation() const { return m_qRotation; }

protected:
    void ResetNode();

    D3DXVECTOR3 m_vPosition;
    D3DXQUATERNION m_qRotation;
};

struct CParticle {
    D3DXVECTOR3 vPosition;
    D3DCOLOR dwColor;
    float fSize;
    D3DXVECTOR3 vVelocity;  // units per second
    double dLife;           // remaining seconds
};

class CParticleSystem : public CParticleNode {
public:
    static const uint32_t kRandomCount = 1024;

    CParticleSystem();
    ~CParticleSystem() override;
    CParticleSystem(const CParticleSystem&) = delete;
    CParticleSystem& operator=(const CParticleSystem&) = delete;

    // Frees the old pool, unlinks every affector, resets the node and the emitter fields, allocates room
    // for capacity particles (E_OUTOFMEMORY: no pool, capacity 0), seeds the shared generator and fills
    // the random table from it.
    HRESULT Init(uint32_t capacity, uint32_t seed);
    // Emits rate x dt particles (the fraction carried to the next step), then ages, affects and moves them.
    void Update(const double* dt);
    // The live particles as camera-facing squares w x h (times each particle's size) from the renderer's
    // PCT2 buffer; D3DERR_INVALIDCALL when the buffer holds fewer than 6 vertices per particle.
    HRESULT Render(Nolt3D* renderer, float w, float h, CCamera* camera);

    // Links both ways; RemoveAffector removes every link between the two.
    void AddAffector(CParticleAffector* affector);
    void RemoveAffector(CParticleAffector* affector);

    // The next value of the random table, in [0, 1].
    float NextRandom();

    CParticleSystem* SetEmitting(int32_t emitting)
    {
        m_bEmitting = emitting;
        return this;
    }
    bool IsEmitting() const { return m_bEmitting != 0; }
    uint32_t GetParticleCount() const { return m_nLive; }
    uint32_t GetCapacity() const { return m_nCapacity; }
    const CParticle& GetParticle(uint32_t index) const { return m_pParticles[index]; }
    CParticle& GetParticle(uint32_t index) { return m_pParticles[index]; }

    void SetLife(float seconds) { m_fLife = seconds; }
    void SetEmitRate(float perSecond) { m_fEmitRate = perSecond; }
    void SetSize(float size) { m_fSize = size; }
    void SetSizeSpread(float spread) { m_fSizeSpread = spread; }
    CParticleSystem* SetSpeed(float speed)
    {
        m_fSpeed = speed;
        return this;
    }
    void SetSpeedSpread(float spread) { m_fSpeedSpread = spread; }

protected:
    virtual void InitParticle(CParticle* particle) = 0;

    // size x (1 - R x size spread) and speed x (1 - R x speed spread), each with a fresh draw.
    float NextSize() { return (1.0f - NextRandom() * m_fSizeSpread) * m_fSize; }
    float NextSpeed() { return (1.0f - NextRandom() * m_fSpeedSpread) * m_fSpeed; }

    CPointerListT<CParticleAffector*> m_Affectors;
    uint32_t m_nCapacity;
    uint32_t m_nLive;
    CParticle* m_pParticles;
    float m_afRandom[kRandomCount];
    uint32_t m_nRandomCursor;
    int32_t m_bEmitting;
    float m_fLife;
    float m_fEmitRate;
    float m_fCarry;
    float m_fSize;
    float m_fSizeSpread;
    float m_fSpeed;
    float m_fSpeedSpread;

private:
    void UnlinkAll();
    void FreePool();
    void Emit(double dt);

    friend class CParticleAffector;
};

// Changes particles every step; linked to any number of systems.
class CParticleAffector : public CParticleNode {
public:
    CParticleAffector();
    ~CParticleAffector() override;
    CParticleAffector(const CParticleAffector&) = delete;
    CParticleAffector& operator=(const CParticleAffector&) = delete;

    virtual void Apply(CParticle* particle, const double* dt, CParticleSystem* system) = 0;

    void RemoveFromAllSystems();
    void SetEnabled(int32_t enabled) { m_bEnabled = enabled; }
    int32_t GetSystemCount() const { return m_Systems.GetCount(); }

protected:
    CPointerListT<CParticleSystem*> m_Systems;
    int32_t m_bEnabled;

    friend class CParticleSystem;
};

// Pulls the velocity down along Y by strength per second (axis selector 1; other axes do nothing).
class CAffectorGravity : public CParticleAffector {
public:
    void Apply(CParticle* particle, const double* dt, CParticleSystem* system) override;

    void SetStrength(float strength) { m_fStrength = strength; }
    void SetAxis(int32_t axis) { m_nAxis = axis; }

private:
    float m_fStrength = 1.0f;
    int32_t m_nAxis = 1;
};
