// Classes: CSplinePath, SplineKey.
// A smooth curve through an ordered list of keys: cubic Hermite segments between consecutive keys, arc
// lengths measured by sampling, and evaluation by the fraction of the total length.
#pragma once

#include <d3dx8math.h>

#include <cstdint>
#include <vector>

class CVec3Array;

struct SplineKey {
    D3DXVECTOR3 vPosition;
    D3DXVECTOR3 vTangentIn;   // for the segment that ends at this key
    D3DXVECTOR3 vTangentOut;  // for the segment that starts at this key
    float fSegmentLength;     // arc length to the next key; -1 until measured, 0 for the last key
};

class CSplinePath {
public:
    CSplinePath();
    virtual ~CSplinePath() = default;

    // Appends a key and returns its index. Keys carry no time of their own (the path is parametrised by
    // length); the argument is accepted for callers that pass one.
    uint32_t AddKey(const D3DXVECTOR3& position, const D3DXVECTOR3& tangentIn, const D3DXVECTOR3& tangentOut,
                    float time = 0.0f);
    // Nothing when the index is not below the count.
    void RemoveKey(uint32_t index);
    void SetTangentIn(uint32_t index, const D3DXVECTOR3& tangent);
    void SetTangentOut(uint32_t index, const D3DXVECTOR3& tangent);
    uint32_t GetKeyCount() const { return static_cast<uint32_t>(m_Keys.size()); }
    uint32_t GetCapacity() const { return m_nCapacity; }
    SplineKey* GetKey(uint32_t index) { return &m_Keys[index]; }

    // Catmull-Rom tangents: half the difference of the neighbours (one-sided at the ends).
    void ComputeTangents();
    // Measures every segment with 256 steps and the total.
    void UpdateLengths();
    float GetLength();
    D3DXVECTOR3* GetSegmentPoint(D3DXVECTOR3* out, uint32_t segment, float s) const;
    // The point at the fraction t of the total length. A path of one key, or of no length, gives its first
    // key; fractions beyond 1 give the end of the path; no keys give the origin.
    D3DXVECTOR3* GetPointAt(D3DXVECTOR3* out, float t);
    // The whole path as a polyline of n points per segment and the last key: (count - 1) n + 1 points.
    void SamplePoints(CVec3Array* out, uint32_t n) const;
    // The piece between the fractions t0 and t1: its end points and the regular samples strictly between.
    void SampleRange(CVec3Array* out, uint32_t n, float t0, float t1);

private:
    // The segment and its parameter s for the fraction t (measured lengths required, at least two keys).
    void Locate(float t, uint32_t* segment, float* s) const;

    int32_t m_bChanged;
    uint32_t m_nCapacity;
    std::vector<SplineKey> m_Keys;
    float m_fTotalLength;
};
