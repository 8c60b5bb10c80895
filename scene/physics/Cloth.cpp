/*
 * Simulates a cloth whose nodes lie row by row in one array and refer to each other by index. Init
 * builds the grid and its links; each Step then gathers forces, predicts new positions, lets the
 * springs correct them and turns the displacement into the next velocity. Between calls the
 * current and predicted positions of a node agree, which the wind code relies on because it reads
 * the predicted ones. Pinned nodes move only through MoveTo.
 */
#include "scene/physics/Cloth.h"

#include <cmath>

namespace {

const float kNodeMass = 0.1f;
const float kGravityScale = 10.0f;
const float kDamping = -2.5f;
const float kSlantZ = -0.01f;  // z per node index of the free columns, so that the wind catches the cloth
const float kStructuralStiffness = 0.4f;
const float kShearStiffness = 0.01f;
const float kBendStiffness = 0.08f;
const float kStretchLimit = 1.2f;  // springs act only outside [rest, 1.2 rest]

}  // namespace

CCloth::CCloth(const float* gravity)
    : m_vOrigin(0, 0, 0), m_nx(0), m_ny(0), m_fSpacingX(0), m_fSpacingY(0), m_fStructuralRest(0), m_fShearRest(0),
      m_fBendRest(0), m_nNodes(0), m_vWind(0, 0, 0), m_pGravity(gravity)
{}

void CCloth::Init(const D3DXVECTOR3& origin, int32_t nx, int32_t ny, float s)
{
    m_vOrigin = origin;
    m_nx = nx > 0 ? nx : 0;
    m_ny = ny > 0 ? ny : 0;
    m_fSpacingX = m_fSpacingY = s;
    m_fStructuralRest = s;
    m_fShearRest = std::sqrt(2.0f * s * s);
    m_fBendRest = 2.0f * s;
    m_nNodes = m_nx * m_ny;
    m_Nodes.assign(static_cast<size_t>(m_nNodes), CClothNode{});
    for (int32_t j = 0; j < m_ny; ++j) {
        for (int32_t i = 0; i < m_nx; ++i) {
            const int32_t index = j * m_nx + i;
            CClothNode& node = m_Nodes[index];
            const float z = i > 0 ? kSlantZ * static_cast<float>(index) : 0.0f;
            // The last row lies at origin.y and the others below it: with 7 rows 0.07 apart, row 0
            // is 0.42 lower.
            node.vPosition = D3DXVECTOR3(origin.x + i * s, origin.y + j * s - (m_ny - 1) * s, z);
            node.vNewPosition = node.vPosition;
            node.fMass = kNodeMass;
            node.fInverseMass = 1.0f / kNodeMass;
            node.bPinned = i == 0 ? 1 : 0;
            LinkNeighbours(node, i, j);
        }
    }
}

void CCloth::LinkNeighbours(CClothNode& node, int32_t i, int32_t j)
{
    struct Offset {
        int di, dj;
    };
    static const Offset kStructural[4] = {{-1, 0}, {0, -1}, {1, 0}, {0, 1}};
    static const Offset kShear[4] = {{-1, -1}, {-1, 1}, {1, -1}, {1, 1}};
    static const Offset kBend[4] = {{-2, 0}, {0, -2}, {2, 0}, {0, 2}};
    auto fill = [&](const Offset* offsets, int32_t* out, int32_t* count) {
        *count = 0;
        for (int k = 0; k < 4; ++k) {
            const int32_t ni = i + offsets[k].di, nj = j + offsets[k].dj;
            // Links beyond the grid are dropped and the lists close up: on a 7 x 7 grid node 0
            // gets structural 1 and 7, shear 8, bend 2 and 14.
            if (ni >= 0 && ni < m_nx && nj >= 0 && nj < m_ny) {
                out[(*count)++] = nj * m_nx + ni;
            }
        }
    };
    fill(kStructural, node.aStructural, &node.nStructural);
    fill(kShear, node.aShear, &node.nShear);
    fill(kBend, node.aBend, &node.nBend);
}

void CCloth::MoveTo(const D3DXVECTOR3& point)
{
    if (m_Nodes.empty()) {
        return;
    }
    const D3DXVECTOR3 offset = point - m_vOrigin;
    for (CClothNode& node : m_Nodes) {
        if (node.bPinned) {
            // Both positions shift, since the springs measure from the predicted one, which Step
            // leaves alone for pinned nodes.
            node.vPosition += offset;
            node.vNewPosition += offset;
        }
    }
    m_vOrigin = point;
}

void CCloth::AddWind(CClothNode& node)
{
    // The triangles (node, structural k, shear k) and (node, structural k + 1, shear k). The shear bound
    // only matters for grids of a single row or column, whose nodes have fewer shear than structural links.
    const int32_t last = node.nStructural - 1 < node.nShear ? node.nStructural - 1 : node.nShear;
    // Corner node 6 of a 7 x 7 grid has structural links 5 and 13 and shear link 12, so one round
    // covers triangles 6-5-12 and 6-13-12.
    for (int32_t k = 0; k < last; ++k) {
        const int32_t shear = node.aShear[k];
        for (int32_t other : {node.aStructural[k], node.aStructural[k + 1]}) {
            const D3DXVECTOR3 a = m_Nodes[other].vNewPosition - node.vNewPosition;
            const D3DXVECTOR3 b = m_Nodes[shear].vNewPosition - node.vNewPosition;
            D3DXVECTOR3 c;
            D3DXVec3Cross(&c, &a, &b);
            const float area = D3DXVec3Length(&c);
            if (!(area > 0.0f)) {
                continue;  // a degenerate triangle has no normal and catches no wind
            }
            // c occurs twice, so the winding order of the triangle does not change the force.
            node.vForce += c / area * D3DXVec3Dot(&c, &m_vWind);
        }
    }
}

void CCloth::AccumulateForces()
{
    const float gravity = m_pGravity ? *m_pGravity : 0.0f;
    for (CClothNode& node : m_Nodes) {
        node.vForce = D3DXVECTOR3(0, 0, 0);
        if (!node.bPinned) {
            // Integrate divides the mass out again, so a gravity of -1 accelerates a free node by
            // -10.
            node.vForce.y += gravity * node.fMass * kGravityScale;
            node.vForce += node.vVelocity * kDamping;
        }
    }
    for (CClothNode& node : m_Nodes) {
        if (!node.bPinned) {
            AddWind(node);
        }
    }
}

void CCloth::Integrate(float dt)
{
    for (CClothNode& node : m_Nodes) {
        if (!node.bPinned) {
            const D3DXVECTOR3 end = node.vVelocity + node.vForce * node.fInverseMass * dt;
            // Averages the velocities at the start and end of the step; vVelocity itself waits for
            // Step, which derives it after the springs have acted.
            node.vNewPosition = node.vPosition + (node.vVelocity + end) * 0.5f * dt;
        }
    }
}

void CCloth::Spring(int32_t a, CClothNode& b, float stiffness, float rest)
{
    CClothNode& other = m_Nodes[a];
    const D3DXVECTOR3 d = other.vNewPosition - b.vNewPosition;
    const float length = D3DXVec3Length(&d);
    const float high = kStretchLimit * rest;
    float excess = 0.0f;
    if (length > high) {
        excess = length - high;
    } else if (length < rest) {
        // Negative when the nodes are too close, so the same formula below pushes them apart.
        excess = length - rest;
    }
    if (excess == 0.0f || !(length > 0.0f)) {
        return;  // inside the band, or two nodes on one spot with no direction to push along
    }
    const D3DXVECTOR3 unit = d / length;
    if (other.bPinned) {
        // A pinned neighbour cannot give way, so the free node takes the whole correction and
        // stiffness is ignored.
        b.vNewPosition += unit * excess;
        return;
    }
    // With rest 0.07 the limit is 0.084; a structural link of length 0.1 has excess 0.016, so each
    // end moves 0.0064 and the gap shrinks to 0.0872.
    const D3DXVECTOR3 n = unit * (excess * stiffness);
    b.vNewPosition += n;
    other.vNewPosition -= n;
}

void CCloth::ApplySprings()
{
    // Corrections apply at once, so later springs see moved nodes and the visiting order affects
    // the result. A link between two free nodes is handled twice, once from each end.
    for (CClothNode& node : m_Nodes) {
        if (node.bPinned) {
            continue;
        }
        for (int32_t k = 0; k < node.nStructural; ++k) {
            Spring(node.aStructural[k], node, kStructuralStiffness, m_fStructuralRest);
        }
        for (int32_t k = 0; k < node.nShear; ++k) {
            Spring(node.aShear[k], node, kShearStiffness, m_fShearRest);
        }
        for (int32_t k = 0; k < node.nBend; ++k) {
            Spring(node.aBend[k], node, kBendStiffness, m_fBendRest);
        }
    }
}

void CCloth::Step(double dt)
{
    if (m_Nodes.empty()) {
        return;
    }
    const float step = static_cast<float>(dt);
    AccumulateForces();
    Integrate(step);
    ApplySprings();
    for (CClothNode& node : m_Nodes) {
        if (!node.bPinned) {
            // A product with dt, not a quotient: the flags' look is tuned to this heavily damped form.
            node.vVelocity = (node.vNewPosition - node.vPosition) * step;
            node.vPosition = node.vNewPosition;
        }
    }
}
