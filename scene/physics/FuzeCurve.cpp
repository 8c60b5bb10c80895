/*
 * Burns a wick by moving flames along a path and recording what they consumed. Ignite makes a
 * flame and a segment that point at each other, and Update then carries the flame forward and
 * drags one end of its segment along. A flame that reaches an end or a burnt part gets speed 0 but
 * stays listed until its spark particles are gone. Its segment then loses the link to it and
 * becomes free to merge with others. Segments live in a fixed array, so the pointers flames hold
 * to them stay valid.
 */
#include "scene/physics/FuzeCurve.h"

#include "engine/render/ParticleEmitter.h"
#include "scene/objects/M3DOMParticleList.h"
#include "scene/physics/FuzeHost.h"

CFuzeCurve::CFuzeCurve(CFuzeHost* host, MO* element, CShader* shader)
    : m_Flames(20), m_pParticles(host ? host->GetParticleList() : nullptr), m_pHost(host), m_pElement(element),
      m_pShader(shader), m_aSegments(), m_nDrawCount(0)
{}

CFuzeCurve::~CFuzeCurve()
{
    for (CFuzeFlame* flame : m_Flames) {
        FreeFlame(flame);
    }
    m_Flames.RemoveAll();
}

CParticleSystem* CFuzeCurve::Sparks(CFuzeFlame* flame) { return flame->pSparks ? flame->pSparks->System() : nullptr; }

// Does not unlink the flame from the list or from its segment; callers deal with both. The sparks
// belong to the particle list and must be removed there before the flame's pointer to them is
// lost.
void CFuzeCurve::FreeFlame(CFuzeFlame* flame)
{
    if (flame->pSparks && m_pParticles) {
        m_pParticles->Remove(flame->pSparks);
    }
    delete flame;
}

CFuzeFlame* CFuzeCurve::GetFlame(int32_t index) { return m_Flames.ValueAt(index); }

CFuzeSegment* CFuzeCurve::AllocSegment(float start, float end, CFuzeFlame* flame)
{
    for (CFuzeSegment& segment : m_aSegments) {
        if (!segment.bActive) {
            // The whole slot is overwritten, so nothing of an earlier burnt part survives in it.
            segment = CFuzeSegment{start, end, flame, 1};
            return &segment;
        }
    }
    return nullptr;
}

CFuzeFlame* CFuzeCurve::Ignite(float position, float speed, const D3DXVECTOR3& point)
{
    if (m_Flames.GetCount() >= kMaxFlames) {
        return nullptr;
    }
    // A wick without length has no fractions to burn through: the speed would be infinite.
    const float length = m_Path.GetLength();
    if (!(length > 0.0f)) {
        return nullptr;
    }
    // The speed is turned from scene units into fractions per second: speed 2 on a wick of length
    // 4 gives 0.5, which burns the full wick in two seconds. A negative speed keeps its sign and
    // burns toward 0.
    auto* flame = new CFuzeFlame{position, speed / length, nullptr, nullptr};
    // The segment starts with zero length at the ignition point and grows from there as the flame
    // moves.
    flame->pSegment = AllocSegment(position, position, flame);
    if (!flame->pSegment) {
        delete flame;
        return nullptr;
    }
    // The sparks come last, so that a refused ignition leaves none burning in the scene.
    flame->pSparks = m_pHost ? m_pHost->CreateFuzeSparks(point) : nullptr;
    m_Flames.AddTail(flame);
    return flame;
}

void CFuzeCurve::RemoveFlame(CFuzeFlame* flame)
{
    if (!m_Flames.RemoveFirst(flame)) {
        return;
    }
    // The link is cleared only while the segment still names this flame, so a slot that has passed
    // to another flame keeps its owner.
    if (flame->pSegment && flame->pSegment->pFlame == flame) {
        flame->pSegment->pFlame = nullptr;
    }
    FreeFlame(flame);
}

void CFuzeCurve::Advance(CFuzeFlame* flame, double dt)
{
    CFuzeSegment* segment = flame->pSegment;
    CParticleSystem* sparks = Sparks(flame);
    flame->fPosition += static_cast<float>(flame->fSpeed * dt);
    const float t = flame->fPosition;
    bool stop = false;
    if (t <= 0.0f || t >= 1.0f) {
        // Exactly at an end counts as reaching it, so that no sliver of wick stays unburnt.
        if (t <= 0.0f) {
            segment->fStart = 0.0f;
        } else {
            segment->fEnd = 1.0f;
        }
        stop = true;
    } else {
        D3DXVECTOR3 p;
        m_Path.GetPointAt(&p, t);
        // A flame moves only one bound: the end when it burns toward 1, the start when it burns
        // toward 0. The bound is moved before the burnt test, so a flame that is stopped leaves
        // its segment reaching into the part it ran into.
        if (flame->fSpeed > 0.0f) {
            segment->fEnd = t;
        } else {
            segment->fStart = t;
        }
        // The flame's own segment has to be left out: a flame burning toward 0 sits exactly on its
        // segment's start, which counts as inside, and would stop itself at once.
        stop = FindSegmentAt(t, segment) >= 0;
        // On the step that stops the flame, the sparks are not moved and no fire is spread.
        if (!stop) {
            if (sparks) {
                sparks->SetPosition(p);
            }
            if (m_pHost) {
                m_pHost->SpreadFire(m_pElement, p, kFlameHeat);
            }
        }
    }
    if (stop) {
        if (sparks) {
            // Only emission ends here; particles already in the air live on, and StepFlame waits
            // for them.
            sparks->SetEmitting(0);
        }
        // Speed 0 is the mark by which StepFlame knows that the flame is out.
        flame->fSpeed = 0.0f;
    }
}

void CFuzeCurve::StepFlame(POSITION position, CFuzeFlame* flame, double dt)
{
    if (flame->fSpeed != 0.0f) {
        Advance(flame, dt);
        return;
    }
    // A flame that went out stays until its last sparks have faded.
    CParticleSystem* sparks = Sparks(flame);
    // A flame without a spark system has nothing to wait for and is removed on its first step
    // after stopping.
    if (sparks && sparks->GetParticleCount() > 0) {
        return;
    }
    if (flame->pSegment && flame->pSegment->pFlame == flame) {
        flame->pSegment->pFlame = nullptr;
    }
    m_Flames.RemoveAt(position);
    FreeFlame(flame);
}

void CFuzeCurve::MergeSegments()
{
    for (CFuzeSegment& segment : m_aSegments) {
        // Segments with a flame are left alone on both sides of a merge, because the flame holds a
        // pointer to its slot and still moves one of its bounds.
        if (!segment.bActive || segment.pFlame) {
            continue;
        }
        CFuzeSegment* other = FindOverlapping(&segment);
        if (!other || other->pFlame) {
            continue;
        }
        // The merged segment covers both, so that no burnt part ever shrinks.
        const float lower = other->Lower() < segment.Lower() ? other->Lower() : segment.Lower();
        const float upper = other->Upper() > segment.Upper() ? other->Upper() : segment.Upper();
        // The surviving segment keeps its direction. For example, 0.2 to 0.5 absorbing 0.4 to 0.9
        // becomes 0.2 to 0.9, and the other slot is free for a new flame.
        if (segment.fStart <= segment.fEnd) {
            segment.fStart = lower;
            segment.fEnd = upper;
        } else {
            segment.fStart = upper;
            segment.fEnd = lower;
        }
        other->bActive = 0;
    }
}

void CFuzeCurve::Update(double dt)
{
    // The next position is taken before a flame is handled: handling may unlink it, and fire spreading
    // may light further flames, which are appended.
    for (POSITION pos = m_Flames.GetHeadPosition(); pos;) {
        POSITION current = pos;
        CFuzeFlame* flame = m_Flames.GetNext(pos);
        StepFlame(current, flame, dt);
        // Merging after every flame also catches the segment that a flame removed just now has
        // released.
        MergeSegments();
    }
}

int32_t CFuzeCurve::FindSegmentAt(float fraction, const CFuzeSegment* excluded) const
{
    for (int32_t i = 0; i < kMaxSegments; ++i) {
        const CFuzeSegment& s = m_aSegments[i];
        // The range is half open: a segment from 0.2 to 0.5 contains 0.2 but not 0.5, and a
        // zero-length one contains nothing.
        if (s.bActive && &s != excluded && s.fStart <= fraction && fraction < s.fEnd) {
            return i;
        }
    }
    return -1;
}

CFuzeSegment* CFuzeCurve::FindSegmentContaining(float fraction)
{
    for (CFuzeSegment& s : m_aSegments) {
        if (s.bActive && s.fStart <= fraction && fraction <= s.fEnd) {
            return &s;
        }
    }
    return nullptr;
}

CFuzeSegment* CFuzeCurve::FindOverlapping(const CFuzeSegment* segment)
{
    const float lo = segment->Lower(), hi = segment->Upper();
    for (CFuzeSegment& s : m_aSegments) {
        if (!s.bActive || &s == segment) {
            continue;
        }
        if ((s.fStart >= lo && s.fStart <= hi) || (s.fEnd >= hi && s.fEnd <= lo)) {
            return &s;
        }
    }
    return nullptr;
}

float CFuzeCurve::NextBurntStart(float fraction, const CFuzeSegment* excluded) const
{
    // The end of the wick is the answer when nothing burnt lies ahead. With burnt parts 0.2 to 0.3
    // and 0.6 to 0.7, asking from 0.3 skips the first, whose upper bound is not above 0.3, and
    // returns 0.6.
    float next = 1.0f;
    for (const CFuzeSegment& s : m_aSegments) {
        if (s.bActive && &s != excluded && s.Upper() > fraction && s.Lower() < next) {
            next = s.Lower();
        }
    }
    return next;
}
