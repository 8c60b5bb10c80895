/*
 * Keeps the keys of a curve and finds points on it by segment or by share of the total length.
 * AddKey, RemoveKey and the two tangent setters raise m_bChanged; GetLength, GetPointAt and
 * SampleRange measure again when it is set. The latter two then let Locate turn a fraction into a
 * segment and its parameter, which GetSegmentPoint evaluates. SamplePoints steps through the
 * parameter directly and needs no lengths.
 */
#include "engine/render/SplinePath.h"

#include "engine/core/Vec3Array.h"

namespace {

const uint32_t kGrowStep = 4;
const int kLengthSteps = 256;

}  // namespace

CSplinePath::CSplinePath() : m_bChanged(1), m_nCapacity(kGrowStep), m_fTotalLength(-1.0f)
{
    m_Keys.reserve(m_nCapacity);
}

uint32_t CSplinePath::AddKey(const D3DXVECTOR3& position, const D3DXVECTOR3& tangentIn, const D3DXVECTOR3& tangentOut,
                             float)
{
    // The tracked capacity grows in steps of four (4, 8, 12) and does not shrink when keys are
    // removed.
    if (m_Keys.size() == m_nCapacity) {
        m_nCapacity += kGrowStep;
        m_Keys.reserve(m_nCapacity);
    }
    m_Keys.push_back(SplineKey{position, tangentIn, tangentOut, -1.0f});
    m_bChanged = 1;
    return static_cast<uint32_t>(m_Keys.size() - 1);
}

void CSplinePath::RemoveKey(uint32_t index)
{
    if (index >= m_Keys.size()) {
        return;
    }
    // The neighbours are now joined directly, by the outgoing tangent of the one before and the
    // incoming tangent of the one after.
    m_Keys.erase(m_Keys.begin() + index);
    m_bChanged = 1;
}

void CSplinePath::SetTangentIn(uint32_t index, const D3DXVECTOR3& tangent)
{
    m_Keys[index].vTangentIn = tangent;
    m_bChanged = 1;
}

void CSplinePath::SetTangentOut(uint32_t index, const D3DXVECTOR3& tangent)
{
    m_Keys[index].vTangentOut = tangent;
    m_bChanged = 1;
}

void CSplinePath::ComputeTangents()
{
    const size_t count = m_Keys.size();
    if (count < 2) {
        return;
    }
    // For keys at x = 0, 2 and 6 the tangents are 1, 3 and 2: the end keys stand in for their
    // missing neighbour, and the halving still applies to them.
    for (size_t i = 0; i < count; ++i) {
        const D3DXVECTOR3& next = m_Keys[i + 1 < count ? i + 1 : i].vPosition;
        const D3DXVECTOR3& previous = m_Keys[i > 0 ? i - 1 : 0].vPosition;
        D3DXVECTOR3 tangent = (next - previous) * 0.5f;
        m_Keys[i].vTangentIn = tangent;
        m_Keys[i].vTangentOut = tangent;
    }
}

void CSplinePath::UpdateLengths()
{
    m_fTotalLength = 0.0f;
    if (!m_Keys.empty()) {
        // q carries over from one segment to the next, since a segment ends exactly where the next
        // begins; this is why k starts at 1. The sum of chords slightly undercuts the length of a
        // bent curve.
        D3DXVECTOR3 q = m_Keys[0].vPosition;
        for (uint32_t i = 0; i + 1 < m_Keys.size(); ++i) {
            float length = 0.0f;
            for (int k = 1; k <= kLengthSteps; ++k) {
                D3DXVECTOR3 p;
                GetSegmentPoint(&p, i, static_cast<float>(k) / kLengthSteps);
                D3DXVECTOR3 step = p - q;
                length += D3DXVec3Length(&step);
                q = p;
            }
            m_Keys[i].fSegmentLength = length;
            m_fTotalLength += length;
        }
        m_Keys.back().fSegmentLength = 0.0f;
    }
    m_bChanged = 0;
}

float CSplinePath::GetLength()
{
    if (m_bChanged) {
        UpdateLengths();
    }
    return m_fTotalLength;
}

// Requires segment + 1 to be a valid key index. s = 0 gives the first key's position and s = 1 the
// second's.
D3DXVECTOR3* CSplinePath::GetSegmentPoint(D3DXVECTOR3* out, uint32_t segment, float s) const
{
    const SplineKey& a = m_Keys[segment];
    const SplineKey& b = m_Keys[segment + 1];
    return D3DXVec3Hermite(out, &a.vPosition, &a.vTangentOut, &b.vPosition, &b.vTangentIn, s);
}

// With segment lengths 2 and 6, t = 0.5 gives d = 4: the first sum, 2, falls short, the second, 8,
// reaches it, so the result is segment 1 with s = (4 - 2) / 6, about 0.33. Inside a segment s
// follows the length in proportion, which is an approximation where the curve's speed varies.
void CSplinePath::Locate(float t, uint32_t* segment, float* s) const
{
    const float d = t * m_fTotalLength;
    // With fewer than two keys this subtraction would wrap around, so callers return before
    // reaching it.
    const uint32_t last = static_cast<uint32_t>(m_Keys.size() - 2);
    uint32_t i = 0;
    float start = 0.0f;
    if (d > 0.0f) {
        // The first segment after which the running sum reaches d; rounding or t > 1 ends on the last one.
        float sum = 0.0f;
        for (;;) {
            start = sum;
            sum += m_Keys[i].fSegmentLength;
            if (sum >= d || i == last) {
                break;
            }
            ++i;
        }
    }
    const float length = m_Keys[i].fSegmentLength;
    // A segment of no length, such as one between equal keys with zero tangents, would otherwise
    // divide by zero.
    float value = length > 0.0f ? (d - start) / length : 0.0f;
    *segment = i;
    *s = value > 1.0f ? 1.0f : value;
}

D3DXVECTOR3* CSplinePath::GetPointAt(D3DXVECTOR3* out, float t)
{
    if (m_bChanged) {
        UpdateLengths();
    }
    if (m_Keys.size() < 2) {
        *out = m_Keys.empty() ? D3DXVECTOR3(0.0f, 0.0f, 0.0f) : m_Keys[0].vPosition;
        return out;
    }
    uint32_t segment;
    float s;
    Locate(t, &segment, &s);
    return GetSegmentPoint(out, segment, s);
}

void CSplinePath::SamplePoints(CVec3Array* out, uint32_t n) const
{
    out->Reset();
    if (m_Keys.empty()) {
        return;
    }
    const float step = n > 0 ? 1.0f / static_cast<float>(n) : 0.0f;
    for (uint32_t i = 0; i + 1 < m_Keys.size(); ++i) {
        float s = 0.0f;
        // s = 1 is left out because the next segment adds the same point at s = 0; the last key
        // closes the line after the loop. Three keys and n = 4 give 9 points, and n = 0 gives just
        // the last key.
        for (uint32_t k = 0; k < n; ++k, s += step) {
            D3DXVECTOR3 p;
            out->Add(*GetSegmentPoint(&p, i, s));
        }
    }
    out->Add(m_Keys.back().vPosition);
}

void CSplinePath::SampleRange(CVec3Array* out, uint32_t n, float t0, float t1)
{
    if (m_bChanged) {
        UpdateLengths();
    }
    out->Reset();
    if (m_Keys.size() < 2) {
        return;
    }
    uint32_t i0, i1;
    float s0, s1;
    Locate(t0, &i0, &s0);
    Locate(t1, &i1, &s1);
    D3DXVECTOR3 p;
    // With n = 4, a start at 0.3 in segment 0 and an end at 0.6 in segment 1 yield 0.3, 0.5, 0.75,
    // then 0, 0.25, 0.5, 0.6.
    for (uint32_t i = i0; i <= i1; ++i) {
        if (i == i0) {
            out->Add(*GetSegmentPoint(&p, i, s0));
        }
        for (uint32_t k = 0; k < n; ++k) {
            const float s = static_cast<float>(k) / static_cast<float>(n);
            // Equality skips as well, so a start that falls on a regular sample is not added
            // twice.
            if (i == i0 && s <= s0) {
                continue;
            }
            if (i == i1 && s >= s1) {
                break;
            }
            out->Add(*GetSegmentPoint(&p, i, s));
        }
        if (i == i1) {
            out->Add(*GetSegmentPoint(&p, i, s1));
        }
    }
}
