/*
 * Moves a chain of points under a constant pull, corrects the spacing of neighbours and gives
 * smoothed curves of the result. m_Current and m_Previous carry the motion from step to step;
 * m_Drawn is derived from m_Current and never fed back, so straightening the picture does not
 * disturb the simulation. Ends set through SetStart and SetEnd reach the points in the next Step.
 * GetPointAt reads the path that GetCurvePoints last filled, not the latest step.
 */
#include "scene/physics/Rope.h"

#include "engine/core/Vec3Array.h"

#include <cmath>

namespace {

const float kGravityY = -49.05f;
// 1.9 current - 0.9 previous: 90 % of the last displacement is kept as velocity.
const float kCurrentFactor = 1.9f;
const float kPreviousFactor = 0.9f;
const float kDefaultDepth = -0.25f;
const float kDefaultLength = 1.0f;
const int kStripSteps = 10;

}  // namespace

CRope::CRope() : CRope(kDefaultDepth, kDefaultLength, kDefaultSegments) {}

CRope::CRope(float length, uint32_t segments) : CRope(0.0f, length, segments) {}

CRope::CRope(float depth, float length, uint32_t segments)
    : m_vStart(0, 0, 0), m_vEnd(0, 0, 0), m_nSegments(0), m_fLength(0), m_fInverseLength(0), m_vAcceleration(0, 0, 0),
      m_fSegmentLength(0), m_fSegmentLengthSq(0), m_fDepth(depth)
{
    SetSegments(length, segments);
}

void CRope::SetSegments(float length, uint32_t n)
{
    m_nSegments = n > 0 ? n : 1;
    m_fLength = length;
    m_fInverseLength = 1.0f / length;
    // The straight-line points of a step are computed on the fly, so no scratch array limits the count.
    m_Drawn.assign(m_nSegments + 1, D3DXVECTOR3(0, 0, 0));
    m_Current.assign(m_nSegments + 1, D3DXVECTOR3(0, 0, 0));
    m_Previous.assign(m_nSegments + 1, D3DXVECTOR3(0, 0, 0));
    m_vAcceleration = D3DXVECTOR3(0.0f, kGravityY, 0.0f);
    m_fSegmentLength = length / static_cast<float>(m_nSegments);
    m_fSegmentLengthSq = m_fSegmentLength * m_fSegmentLength;
    for (uint32_t i = 0; i <= m_nSegments; ++i) {
        const D3DXVECTOR3 p(static_cast<float>(i) * m_fSegmentLength, 0.0f, m_fDepth);
        // Equal current and previous positions mean no velocity, so the first step starts from
        // rest.
        m_Drawn[i] = m_Current[i] = m_Previous[i] = p;
    }
    m_vEnd = D3DXVECTOR3(0.0f, 0.0f, m_fDepth);
    m_vStart = m_vEnd;
    while (m_Path.GetKeyCount() > 0) {
        m_Path.RemoveKey(m_Path.GetKeyCount() - 1);
    }
}

void CRope::SetLength(float length)
{
    // The negated comparison turns NaN away along with zero and negative lengths, before the
    // division by the length.
    if (!(length > 0.0f)) {
        return;
    }
    m_fLength = length;
    m_fInverseLength = 1.0f / length;
    m_fSegmentLength = length / static_cast<float>(m_nSegments);
    m_fSegmentLengthSq = m_fSegmentLength * m_fSegmentLength;
}

D3DXVECTOR3 CRope::WithinLength(const D3DXVECTOR3& wanted, const D3DXVECTOR3& anchor) const
{
    const D3DXVECTOR3 offset = wanted - anchor;
    const float distance = D3DXVec3Length(&offset);
    if (distance > m_fLength) {
        return anchor + offset / distance * m_fLength;
    }
    return wanted;
}

// The limit is measured from where the other end is now. With length 1 and both ends at x = 0, a
// start wanted at x = 5 lands at 1, and an end then wanted at 5 lands at 2.
void CRope::SetStart(const D3DXVECTOR3& point)
{
    if (point == m_vStart) {
        return;
    }
    m_vStart = WithinLength(point, m_vEnd);
}

void CRope::SetEnd(const D3DXVECTOR3& point)
{
    if (point == m_vEnd) {
        return;
    }
    m_vEnd = WithinLength(point, m_vStart);
}

void CRope::Relax()
{
    const uint32_t n = m_nSegments;
    for (int pass = 0; pass < kRelaxPasses; ++pass) {
        for (uint32_t i = 0; i < n; ++i) {
            const D3DXVECTOR3 delta = m_Current[i + 1] - m_Current[i];
            // Needs no square root: k is 0 at the wanted length, negative when stretched, positive
            // when squeezed. With segment length 1 and distance 2, k = 1/5 - 0.5 = -0.3, so both
            // points move 0.6 toward each other and end 0.8 apart.
            const float k = m_fSegmentLengthSq / (D3DXVec3Dot(&delta, &delta) + m_fSegmentLengthSq) - 0.5f;
            m_Current[i] -= delta * k;
            m_Current[i + 1] += delta * k;
        }
        // The sweep has shifted the end points too, so they are put back before the next pass
        // builds on them.
        m_Current[0] = m_vStart;
        m_Current[n] = m_vEnd;
    }
}

void CRope::BlendTowardLine()
{
    const D3DXVECTOR3 span = m_vEnd - m_vStart;
    const float distance = D3DXVec3Length(&span);
    float tautness = distance * m_fInverseLength;
    tautness = tautness < 0.0f ? 0.0f : (tautness > 1.0f ? 1.0f : tautness);
    const D3DXVECTOR3 direction = distance > 0.0f ? span / distance : D3DXVECTOR3(0, 0, 0);
    for (uint32_t i = 0; i <= m_nSegments; ++i) {
        const D3DXVECTOR3 straight = m_vStart + direction * (static_cast<float>(i) * m_fSegmentLength * tautness);
        m_Drawn[i] += (straight - m_Drawn[i]) * tautness;
    }
}

void CRope::Step(double dt)
{
    // Velocity lives in the difference of the two arrays, so even a step of zero time would move
    // the points.
    if (dt == 0.0) {
        return;
    }
    const float step = static_cast<float>(dt);
    const D3DXVECTOR3 pull = m_vAcceleration * (step * step);
    for (uint32_t i = 0; i <= m_nSegments; ++i) {
        const D3DXVECTOR3 next = m_Current[i] * kCurrentFactor - m_Previous[i] * kPreviousFactor + pull;
        m_Previous[i] = m_Current[i];
        m_Current[i] = next;
    }
    Relax();
    m_Drawn = m_Current;
    BlendTowardLine();
}

void CRope::GetCurvePoints(CVec3Array* out)
{
    while (m_Path.GetKeyCount() > 0) {
        m_Path.RemoveKey(m_Path.GetKeyCount() - 1);
    }
    const D3DXVECTOR3 zero(0, 0, 0);
    for (const D3DXVECTOR3& p : m_Drawn) {
        m_Path.AddKey(p, zero, zero);
    }
    m_Path.ComputeTangents();
    m_Path.SamplePoints(out, m_nSegments);
}

D3DXVECTOR3* CRope::GetPointAt(D3DXVECTOR3* out, float t) { return m_Path.GetPointAt(out, t); }

void CRope::HermiteStrip(const D3DXVECTOR3& p0, const D3DXVECTOR3& tangent0, const D3DXVECTOR3& p1,
                         const D3DXVECTOR3& tangent1, CVec3Array* out) const
{
    out->Add(D3DXVECTOR3(p0.x, p0.y, m_fDepth));
    // u stops at 0.9, and p1 is added after the loop. At k = 0 the weights are 1, 0, 0, 0, so this
    // sample repeats p0.
    for (int k = 0; k < kStripSteps; ++k) {
        const float u = static_cast<float>(k) / kStripSteps;
        const float u2 = u * u, u3 = u2 * u;
        const float h0 = 2 * u3 - 3 * u2 + 1, h1 = u3 - 2 * u2 + u, h2 = -2 * u3 + 3 * u2, h3 = u3 - u2;
        const D3DXVECTOR3 p = p0 * h0 + tangent0 * h1 + p1 * h2 + tangent1 * h3;
        out->Add(D3DXVECTOR3(p.x, p.y, m_fDepth));
    }
    out->Add(D3DXVECTOR3(p1.x, p1.y, m_fDepth));
}
