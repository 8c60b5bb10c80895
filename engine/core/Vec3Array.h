// A growable array of three-float points (rope, belt, cable, fuze and lightning paths). The block grows by
// a step of 8 points beyond the need; Reset keeps the room of the points that were in use.
#pragma once

#include <d3d8/mathtypes.h>

#include <cstdint>

class Nolt3D;

class CVec3Array {
public:
    CVec3Array() = default;
    ~CVec3Array();
    CVec3Array(const CVec3Array&) = delete;
    CVec3Array& operator=(const CVec3Array&) = delete;

    // Adds n points (not initialised) and returns the index of the first of them.
    int32_t Grow(int32_t n);
    // Appends a copy of the point and returns its index.
    int32_t Add(const D3DVECTOR& point);
    D3DVECTOR& GetAt(int32_t index) { return m_pData[index]; }
    const D3DVECTOR& GetAt(int32_t index) const { return m_pData[index]; }
    // Count 0 with room for n points; n = 0 frees the block.
    void Reserve(int32_t n);
    // Count 0, room kept for as many points as were in use.
    void Reset() { Reserve(m_nCount); }

    int32_t GetCount() const { return m_nCount; }
    int32_t GetCapacity() const { return m_nCapacity; }
    void SetClosed(uint32_t closed) { m_nClosed = closed; }
    bool IsClosed() const { return m_nClosed != 0; }

    // The camera-facing ribbon along the points and the distance to the polyline; they belong to the
    // particle drawing and are defined with it.
    HRESULT DrawRibbon(Nolt3D* renderer, const float* eye, float width, D3DCOLOR colour) const;
    float GetDistanceSq(float x, float y) const;

private:
    void Resize(int32_t capacity);

    int32_t m_nCount = 0;
    int32_t m_nCapacity = 0;
    int32_t m_nGrowStep = 8;
    D3DVECTOR* m_pData = nullptr;
    uint32_t m_nClosed = 0;
};
