// CRope: a light rope line simulated by Verlet integration outside the physics world (the power cable
// while no run is on). A chain of points with two pinned ends sags under a constant acceleration, keeps
// 90 % of its last displacement and is relaxed ten times per step toward its segment length; the drawn
// points are then pulled toward the straight line between the ends the tauter the rope is.
#pragma once

#include <d3dx8math.h>

#include <cstdint>
#include <vector>

#include "engine/render/SplinePath.h"

class CVec3Array;

class CRope {
public:
    static constexpr uint32_t kDefaultSegments = 20;
    static constexpr int kRelaxPasses = 10;

    // Depth -0.25, length 1.0 and 20 segments.
    CRope();
    // Depth 0.
    CRope(float length, uint32_t segments);
    CRope(const CRope&) = delete;
    CRope& operator=(const CRope&) = delete;

    // Lays n + 1 points at rest along +X at the rope's depth and puts both ends at (0, 0, depth). Any count
    // of at least one segment works (0 counts as 1).
    void SetSegments(float length, uint32_t n);
    // Only for a positive length; the points are not moved, the next steps pull them to the new length.
    void SetLength(float length);
    // The end moves to the point, or to the nearest point at the rope's length from the other end.
    void SetStart(const D3DXVECTOR3& point);
    void SetEnd(const D3DXVECTOR3& point);
    void SetStartXYZ(float x, float y, float z) { SetStart(D3DXVECTOR3(x, y, z)); }
    void SetEndXYZ(float x, float y, float z) { SetEnd(D3DXVECTOR3(x, y, z)); }

    // One simulation step of dt seconds; nothing when dt is 0.
    void Step(double dt);

    // The drawn points smoothed through a key-frame path: n points per key segment and the last key.
    void GetCurvePoints(CVec3Array* out);
    // The point at the fraction t of the smoothed curve; valid after GetCurvePoints.
    D3DXVECTOR3* GetPointAt(D3DXVECTOR3* out, float t);
    // Appends twelve points at the rope's depth: p0, the cubic Hermite curve at u = 0, 0.1, ... 0.9, p1.
    void HermiteStrip(const D3DXVECTOR3& p0, const D3DXVECTOR3& tangent0, const D3DXVECTOR3& p1,
                      const D3DXVECTOR3& tangent1, CVec3Array* out) const;

    const D3DXVECTOR3& GetStart() const { return m_vStart; }
    const D3DXVECTOR3& GetEnd() const { return m_vEnd; }
    uint32_t GetSegmentCount() const { return m_nSegments; }
    float GetLength() const { return m_fLength; }
    float GetSegmentLength() const { return m_fSegmentLength; }
    float GetDepth() const { return m_fDepth; }
    // Point i of the last step's output, 0 to the segment count.
    const D3DXVECTOR3& GetDrawnPoint(uint32_t i) const { return m_Drawn[i]; }

private:
    CRope(float depth, float length, uint32_t segments);
    void Relax();
    void BlendTowardLine();
    // The point at most the rope's length from the anchor, nearest to the wanted point.
    D3DXVECTOR3 WithinLength(const D3DXVECTOR3& wanted, const D3DXVECTOR3& anchor) const;

    D3DXVECTOR3 m_vStart;
    D3DXVECTOR3 m_vEnd;
    uint32_t m_nSegments;
    float m_fLength;
    float m_fInverseLength;
    std::vector<D3DXVECTOR3> m_Drawn;
    std::vector<D3DXVECTOR3> m_Current;
    std::vector<D3DXVECTOR3> m_Previous;
    D3DXVECTOR3 m_vAcceleration;
    float m_fSegmentLength;
    float m_fSegmentLengthSq;
    float m_fDepth;
    CSplinePath m_Path;
};
