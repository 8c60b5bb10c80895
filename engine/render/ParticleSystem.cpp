/*
 * Keeps the live particles packed at the front of a fixed array: emission appends behind them, and
 * a death moves the last one into the gap. Init must succeed before anything can be emitted,
 * because a new system has no capacity. Each Update emits first and then ages, affects and moves
 * the live range, which Render turns into triangles. Systems and affectors list each other, and
 * whichever is destroyed first removes the links from both sides.
 */
#include "engine/render/ParticleSystem.h"

#include "engine/render/DrawGeometry.h"
#include "engine/render/Nolt3D.h"

#include <crtrand.h>

#include <cmath>
#include <new>

// ---- CParticleNode ----

CParticleNode::CParticleNode() { ResetNode(); }

void CParticleNode::ResetNode()
{
    m_vPosition = D3DXVECTOR3(0.0f, 0.0f, 0.0f);
    D3DXQuaternionIdentity(&m_qRotation);
}

void CParticleNode::SetDirection(const D3DXVECTOR3& d)
{
    const float length = D3DXVec3Length(&d);
    // Written as a negation so that a NaN length is turned away too.
    if (!(length > 0.0f)) {
        return;
    }
    // Rounding can push the quotient just past 1, where acos gives NaN, hence the clamp. The added
    // pi aims -X instead of +X: for d = (1, 0, 0) the angle is 0 + pi, which turns -X onto +X.
    float angle = std::acos(std::fmax(-1.0f, std::fmin(1.0f, d.x / length))) + D3DX_PI;
    // acos covers only the half turn with y at or above zero, so the lower half mirrors the angle.
    if (d.y < 0.0f) {
        angle = -angle;
    }
    const D3DXVECTOR3 zAxis(0.0f, 0.0f, 1.0f);
    D3DXQuaternionRotationAxis(&m_qRotation, &zAxis, angle);
}

// ---- CParticleSystem ----

CParticleSystem::CParticleSystem()
    : m_Affectors(8), m_nCapacity(0), m_nLive(0), m_pParticles(nullptr), m_afRandom(), m_nRandomCursor(0),
      m_bEmitting(1), m_fLife(1.0f), m_fEmitRate(1.0f), m_fCarry(0.0f), m_fSize(1.0f), m_fSizeSpread(0.0f),
      m_fSpeed(1.0f), m_fSpeedSpread(0.0f)
{}

CParticleSystem::~CParticleSystem()
{
    UnlinkAll();
    FreePool();
}

void CParticleSystem::UnlinkAll()
{
    // RemoveAffector shrinks this list, so the loop takes the head afresh each time instead of
    // iterating.
    while (!m_Affectors.IsEmpty()) {
        RemoveAffector(m_Affectors.GetAt(m_Affectors.GetHeadPosition()));
    }
}

void CParticleSystem::FreePool()
{
    delete[] m_pParticles;
    m_pParticles = nullptr;
    m_nCapacity = 0;
    m_nLive = 0;
}

HRESULT CParticleSystem::Init(uint32_t capacity, uint32_t seed)
{
    FreePool();
    UnlinkAll();
    ResetNode();
    m_bEmitting = 1;
    m_fLife = 1.0f;
    m_fEmitRate = 1.0f;
    m_fCarry = 0.0f;
    m_fSize = 1.0f;
    m_fSizeSpread = 0.0f;
    m_fSpeed = 1.0f;
    m_fSpeedSpread = 0.0f;
    m_pParticles = new (std::nothrow) CParticle[capacity];
    if (m_pParticles == nullptr) {
        return E_OUTOFMEMORY;
    }
    // Set only once the pool exists. After a failed allocation the room in Emit is zero and no
    // particle is written.
    m_nCapacity = capacity;
    crt_srand(seed);
    for (float& value : m_afRandom)
        value = static_cast<float>(crt_rand()) * 3.051851e-5f;
    m_nRandomCursor = 0;
    return S_OK;
}

float CParticleSystem::NextRandom()
{
    // The table repeats after 1,024 draws. A box emitter with random directions takes 8 draws per
    // particle, so its values recur after 128 particles.
    if (m_nRandomCursor >= kRandomCount) {
        m_nRandomCursor = 0;
    }
    return m_afRandom[m_nRandomCursor++];
}

void CParticleSystem::Emit(double dt)
{
    // Dropping the carry keeps a leftover fraction from counting when emission resumes.
    if (!m_bEmitting) {
        m_fCarry = 0.0f;
        return;
    }
    // At 10 per second and a step of 0.25 this is 2.5: two particles are emitted and 0.5 is
    // carried. The next step reaches 3.0 and emits three.
    const double x = static_cast<double>(m_fEmitRate) * dt + m_fCarry;
    const double whole = std::floor(x);
    m_fCarry = static_cast<float>(x - whole);
    const uint32_t room = m_nCapacity - m_nLive;
    // Particles that do not fit are dropped, not owed, since the carry holds only the fraction.
    // The comparison is made in double, so a huge value is never converted to an integer.
    const uint32_t n = whole <= 0.0 ? 0 : (whole >= room ? room : static_cast<uint32_t>(whole));
    for (uint32_t i = 0; i < n; ++i) {
        InitParticle(&m_pParticles[m_nLive + i]);
    }
    m_nLive += n;
}

void CParticleSystem::Update(const double* dt)
{
    // New particles come first and so are aged and moved by the full step at once.
    Emit(*dt);
    for (uint32_t i = 0; i < m_nLive; ++i) {
        CParticle& particle = m_pParticles[i];
        particle.dLife -= *dt;
        if (particle.dLife < 0.0) {
            // The last live record takes the slot; it is stepped next time.
            --m_nLive;
            // If the dying particle is itself the last, it is copied onto itself and the loop
            // ends. Indices are therefore not stable across updates.
            particle = m_pParticles[m_nLive];
            continue;
        }
        // Affectors run before the move, so a changed velocity already counts in this step.
        for (CParticleAffector* affector : m_Affectors)
            affector->Apply(&particle, dt, this);
        const float step = static_cast<float>(*dt);
        particle.vPosition += particle.vVelocity * step;
    }
}

void CParticleSystem::AddAffector(CParticleAffector* affector)
{
    // Duplicates are not filtered: an affector added twice is applied twice per step, and one
    // RemoveAffector ends both.
    m_Affectors.AddTail(affector);
    affector->m_Systems.AddTail(this);
}

void CParticleSystem::RemoveAffector(CParticleAffector* affector)
{
    m_Affectors.RemoveValue(affector);
    affector->m_Systems.RemoveValue(static_cast<CParticleSystem*>(this));
}

// ---- CParticleAffector ----

CParticleAffector::CParticleAffector() : m_Systems(8), m_bEnabled(1) {}

CParticleAffector::~CParticleAffector() { RemoveFromAllSystems(); }

void CParticleAffector::RemoveFromAllSystems()
{
    // Each call takes this affector out of the head system and that system out of this list, so
    // the loop ends.
    while (!m_Systems.IsEmpty()) {
        m_Systems.GetAt(m_Systems.GetHeadPosition())->RemoveAffector(this);
    }
}

void CAffectorGravity::Apply(CParticle* particle, const double* dt, CParticleSystem*)
{
    if (!m_bEnabled || m_nAxis != 1) {
        return;
    }
    particle->vVelocity.y -= static_cast<float>(m_fStrength * *dt);
}

HRESULT CParticleSystem::Render(Nolt3D* renderer, float w, float h, CCamera* camera)
{
    const SharedBuffer shared = renderer->SharedPCT2();
    // Tested before the empty case, yet no live particles means 0 < 0, so an empty system succeeds
    // even without a buffer.
    if (shared.capacity < m_nLive * 6ull) {
        return D3DERR_INVALIDCALL;
    }
    if (m_nLive == 0) {
        return S_OK;
    }
    IDirect3DDevice8* device = renderer->GetDevice();
    return DrawShared<VertexPCT2>(
        device, shared, m_nLive * 6ull, [&](VertexPCT2* v) { return BuildParticleQuads(v, *this, w, h, *camera); },
        [&](uint32_t written) { return device->DrawPrimitive(D3DPT_TRIANGLELIST, 0, written / 3); });
}
