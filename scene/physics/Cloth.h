// CCloth: a mass-spring cloth on a grid of nodes (the flag). Gravity, damping and wind act on the free
// nodes, a position step integrates them, and structural, shear and bend springs pull neighbours back
// whenever their distance leaves a band around the rest length. Column 0 is pinned to the pole.
#pragma once

#include <d3dx8math.h>

#include <cstdint>
#include <vector>

class Nolt3D;

struct CClothNode {
    static constexpr int kMaxNeighbours = 4;

    D3DXVECTOR3 vPosition;     // at the start of a step
    D3DXVECTOR3 vNewPosition;  // being computed during a step
    D3DXVECTOR3 vVelocity;
    D3DXVECTOR3 vForce;
    int32_t bPinned;
    float fMass;
    float fInverseMass;
    int32_t nStructural, nShear, nBend;
    int32_t aStructural[kMaxNeighbours];
    int32_t aShear[kMaxNeighbours];
    int32_t aBend[kMaxNeighbours];
};

class CCloth {
public:
    // gravity points to the caller's current gravity along Y; it is read at every step.
    explicit CCloth(const float* gravity);
    CCloth(const CCloth&) = delete;
    CCloth& operator=(const CCloth&) = delete;

    // Lays out nx x ny nodes s apart, hanging below the origin, column 0 pinned.
    void Init(const D3DXVECTOR3& origin, int32_t nx, int32_t ny, float spacing);
    // One step of dt seconds; nothing without nodes.
    void Step(double dt);
    // Moves the pinned nodes by point - origin; the free nodes follow through the springs.
    void MoveTo(const D3DXVECTOR3& point);
    void SetWind(const D3DXVECTOR3& wind) { m_vWind = wind; }
    // Both sides of the node grid as a lit mesh; nothing without nodes or device.
    void Render(Nolt3D* renderer);

    int32_t GetNodeCount() const { return m_nNodes; }
    int32_t GetColumns() const { return m_nx; }
    int32_t GetRows() const { return m_ny; }
    const CClothNode& GetNode(int32_t index) const { return m_Nodes[index]; }
    const D3DXVECTOR3& GetOrigin() const { return m_vOrigin; }
    const D3DXVECTOR3& GetWind() const { return m_vWind; }

private:
    void LinkNeighbours(CClothNode& node, int32_t i, int32_t j);
    void AccumulateForces();
    void AddWind(CClothNode& node);
    void Integrate(float dt);
    void ApplySprings();
    void Spring(int32_t a, CClothNode& b, float stiffness, float rest);

    D3DXVECTOR3 m_vOrigin;
    int32_t m_nx;
    int32_t m_ny;
    float m_fSpacingX;
    float m_fSpacingY;
    float m_fStructuralRest;
    float m_fShearRest;
    float m_fBendRest;
    int32_t m_nNodes;
    std::vector<CClothNode> m_Nodes;
    D3DXVECTOR3 m_vWind;
    const float* m_pGravity;
};
