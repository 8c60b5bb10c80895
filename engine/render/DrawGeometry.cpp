/*
 * Computes positions, colours and texture coordinates for quads, text, wire shapes, grids,
 * particles and ribbons, and writes them from the start of the caller's array, which must have
 * room for the full count. Billboards and 3D text are laid out around a local origin and need the
 * matrix from CameraFacingMatrix as their world transform, while boxes, spheres, particles and
 * ribbons come out in world space already. The order of the vertices fixes the primitive type to
 * draw with, so the two must change together.
 */
#include "engine/render/DrawGeometry.h"

#include "engine/core/VectorMath.h"

#include "engine/core/Vec3Array.h"
#include "engine/render/Camera.h"
#include "engine/render/ParticleSystem.h"

namespace {

VertexPRC2T1 Screen(float x, float y, float z, D3DCOLOR colour, float u, float v)
{
    return VertexPRC2T1{x, y, z, 1.0f, colour, 0, u, v};
}

VertexPCT2 World(const D3DXVECTOR3& p, D3DCOLOR colour, float u, float v)
{
    return VertexPCT2{p.x, p.y, p.z, colour, u, v, 0.0f, 0.0f};
}

// The cast keeps codes from 128 up positive; a signed char would index before the table.
const CFontCell& CellOf(const TextLayout& layout, char c) { return layout.cells[static_cast<unsigned char>(c)]; }

// The texture rectangle of a cell.
struct CellUV {
    float left, top, right, bottom;
};

CellUV UVOf(const TextLayout& layout, const CFontCell& cell)
{
    const float w = static_cast<float>(layout.textureWidth);
    const float h = static_cast<float>(layout.textureHeight);
    return CellUV{cell.x / w, cell.y / h, (cell.x + cell.width) / w, (cell.y + cell.height) / h};
}

// The grid of BuildGridMesh: positions of records of a given stride.
class Grid {
public:
    Grid(const void* points, uint32_t stride, uint32_t nx, uint32_t ny)
        : m_pBytes(static_cast<const unsigned char*>(points)), m_nStride(stride), m_nx(nx), m_ny(ny)
    {}

    D3DXVECTOR3 At(uint32_t i, uint32_t j) const
    {
        D3DXVECTOR3 p;
        // Rows run along i: with nx 4, point (1, 2) is record 9. Copying the bytes also works for
        // a stride that leaves positions unaligned.
        std::memcpy(&p, m_pBytes + (static_cast<size_t>(j) * m_nx + i) * m_nStride, sizeof(p));
        return p;
    }

    // The area-weighted normal at point (i, j) from the front triangles (A, C, B) and (A, D, C) of the up
    // to four cells around it.
    D3DXVECTOR3 Normal(uint32_t i, uint32_t j) const
    {
        D3DXVECTOR3 sum(0.0f, 0.0f, 0.0f);
        // The bounds drop cells beyond the edge: an inner point visits four cells, a grid corner
        // one.
        for (uint32_t ci = (i > 0 ? i - 1 : 0); ci <= i && ci + 1 < m_nx; ++ci) {
            for (uint32_t cj = (j > 0 ? j - 1 : 0); cj <= j && cj + 1 < m_ny; ++cj) {
                const uint32_t corners[4][2] = {{ci, cj}, {ci + 1, cj}, {ci + 1, cj + 1}, {ci, cj + 1}};  // A B C D
                const int triangles[2][3] = {{0, 2, 1}, {0, 3, 2}};
                for (const auto& t : triangles) {
                    // Cells are split along A to C, so a point touches both triangles of a cell
                    // where it is A or C, and one where it is B or D; an inner point sums six.
                    bool touches = false;
                    for (int k : t) {
                        touches = touches || (corners[k][0] == i && corners[k][1] == j);
                    }
                    if (touches) {
                        const D3DXVECTOR3 p0 = At(corners[t[0]][0], corners[t[0]][1]);
                        const D3DXVECTOR3 p1 = At(corners[t[1]][0], corners[t[1]][1]);
                        const D3DXVECTOR3 p2 = At(corners[t[2]][0], corners[t[2]][1]);
                        // The cross product is left unnormalised: its length is twice the
                        // triangle's area, which gives larger triangles more weight.
                        sum += vec3::Cross(p1 - p0, p2 - p0);
                    }
                }
            }
        }
        return vec3::Normalized(sum);
    }

    uint32_t Width() const { return m_nx; }
    uint32_t Height() const { return m_ny; }

private:
    const unsigned char* m_pBytes;
    uint32_t m_nStride;
    uint32_t m_nx;
    uint32_t m_ny;
};

}  // namespace

// ---- Screen space ----

uint32_t BuildQuad2D(VertexPRC2T1* out, const D3DXVECTOR3& position, float width, float height, D3DCOLOR colour,
                     float uLeft, float vTop, float uRight, float vBottom)
{
    const float x = position.x, y = position.y, z = position.z;
    out[0] = Screen(x, y, z, colour, uLeft, vTop);
    out[1] = Screen(x + width, y, z, colour, uRight, vTop);
    out[2] = Screen(x, y + height, z, colour, uLeft, vBottom);
    out[3] = Screen(x + width, y + height, z, colour, uRight, vBottom);
    return 4;
}

uint32_t BuildRotatedQuad2D(VertexPRC2T1* out, const D3DXVECTOR3& centre, float width, float height, D3DCOLOR colour,
                            float angle)
{
    D3DXMATRIX rotation, translation;
    D3DXMatrixRotationZ(&rotation, angle);
    // Depth stays out of the translation because each corner already carries centre.z, which a
    // turn about Z leaves alone; adding it here would double it.
    D3DXMatrixTranslation(&translation, centre.x, centre.y, 0.0f);
    // Rotation comes first, while the corners are still centred on the origin; the other order
    // would swing the quad around the screen's origin.
    const D3DXMATRIX m = rotation * translation;
    const float hw = width * 0.5f, hh = height * 0.5f;
    const float corners[4][4] = {{-hw, -hh, 0, 0}, {hw, -hh, 1, 0}, {-hw, hh, 0, 1}, {hw, hh, 1, 1}};
    for (int k = 0; k < 4; ++k) {
        const D3DXVECTOR3 p = vec3::TransformedCoord(D3DXVECTOR3(corners[k][0], corners[k][1], centre.z), m);
        out[k] = Screen(p.x, p.y, p.z, colour, corners[k][2], corners[k][3]);
    }
    return 4;
}

uint32_t BuildText2D(VertexPRC2T1* out, const D3DXVECTOR3& position, const char* text, uint32_t length,
                     const TextLayout& layout, D3DCOLOR colour, const D3DXMATRIX* transform)
{
    const float lineHeight = layout.cells[0].height * layout.scaleY;
    float cursor = position.x;
    float top = position.y;
    float bottom = top + lineHeight;
    uint32_t written = 0;
    auto put = [&](float x, float y, float u, float v) {
        D3DXVECTOR3 p(x, y, position.z);
        if (transform != nullptr) {
            p = vec3::TransformedCoord(p, *transform);
        }
        out[written++] = Screen(p.x, p.y, p.z, colour, u, v);
    };
    for (uint32_t i = 0; i < length; ++i) {
        if (text[i] == '\n') {
            cursor = position.x;
            top = bottom;
            bottom += lineHeight;
            continue;
        }
        const CFontCell& cell = CellOf(layout, text[i]);
        const CellUV uv = UVOf(layout, cell);
        const float right = cursor + cell.width * layout.scaleX;
        put(cursor, top, uv.left, uv.top);
        put(right, top, uv.right, uv.top);
        put(cursor, bottom, uv.left, uv.bottom);
        put(right, top, uv.right, uv.top);
        put(right, bottom, uv.right, uv.bottom);
        put(cursor, bottom, uv.left, uv.bottom);
        cursor = right + layout.spacing * layout.scaleX;
    }
    return written;
}

// Spacing after the last character counts too: two cells of width 8 with spacing 1 and scale 2
// measure 36. Line feeds add their own cell's width, so several lines give one running sum.
float MeasureText(const char* text, uint32_t length, const CFontCell* cells, float scale, float spacing)
{
    float width = 0.0f;
    for (uint32_t i = 0; i < length; ++i) {
        width += cells[static_cast<unsigned char>(text[i])].width * scale + spacing * scale;
    }
    return width;
}

// ---- World space ----

D3DXMATRIX* CameraFacingMatrix(D3DXMATRIX* out, const CCamera& camera, const D3DXVECTOR3& anchor)
{
    D3DXQUATERNION inverse;
    // The orientation turns world to camera, so its inverse turns the local axes into the camera's
    // axes in the world.
    D3DXQuaternionInverse(&inverse, &camera.m_qOrientation);
    D3DXMatrixRotationQuaternion(out, &inverse);
    // The rotation call fills the whole matrix, so the anchor has to be written after it.
    out->_41 = anchor.x;
    out->_42 = anchor.y;
    out->_43 = anchor.z;
    return out;
}

uint32_t BuildBillboard(VertexPCT2* out, float halfWidth, float halfHeight, D3DCOLOR colour)
{
    out[0] = World(D3DXVECTOR3(-halfWidth, halfHeight, 0.0f), colour, 0.0f, 0.0f);
    out[1] = World(D3DXVECTOR3(halfWidth, halfHeight, 0.0f), colour, 1.0f, 0.0f);
    out[2] = World(D3DXVECTOR3(-halfWidth, -halfHeight, 0.0f), colour, 0.0f, 1.0f);
    out[3] = World(D3DXVECTOR3(halfWidth, -halfHeight, 0.0f), colour, 1.0f, 1.0f);
    return 4;
}

uint32_t BuildText3D(VertexPCT2* out, const char* text, uint32_t length, const TextLayout& layout, D3DCOLOR colour)
{
    const float h = layout.cells[0].height * layout.scaleY;
    float cursor = 0.0f;
    uint32_t written = 0;
    for (uint32_t i = 0; i < length; ++i) {
        const CFontCell& cell = CellOf(layout, text[i]);
        const CellUV uv = UVOf(layout, cell);
        const float right = cursor + cell.width * layout.scaleX;
        // Y points up here, unlike on the screen, so y = 0 takes the bottom of the cell and h the
        // top.
        out[written++] = World(D3DXVECTOR3(cursor, 0.0f, 0.0f), colour, uv.left, uv.bottom);
        out[written++] = World(D3DXVECTOR3(cursor, h, 0.0f), colour, uv.left, uv.top);
        out[written++] = World(D3DXVECTOR3(right, 0.0f, 0.0f), colour, uv.right, uv.bottom);
        out[written++] = World(D3DXVECTOR3(cursor, h, 0.0f), colour, uv.left, uv.top);
        out[written++] = World(D3DXVECTOR3(right, h, 0.0f), colour, uv.right, uv.top);
        out[written++] = World(D3DXVECTOR3(right, 0.0f, 0.0f), colour, uv.right, uv.bottom);
        cursor = right + layout.spacing * layout.scaleX;
    }
    return written;
}

uint32_t BuildWireBox(VertexPCT2* out, const D3DXVECTOR3& centre, const D3DXVECTOR3& halfExtents,
                      const D3DXVECTOR3 axes[3], D3DCOLOR colour)
{
    // Full edges for axes of unit length: half extents (1, 2, 3) on the main axes about the origin
    // give p0 (-1, -2, -3) and e0 (2, 0, 0).
    const D3DXVECTOR3 e0 = axes[0] * (2.0f * halfExtents.x);
    const D3DXVECTOR3 e1 = axes[1] * (2.0f * halfExtents.y);
    const D3DXVECTOR3 e2 = axes[2] * (2.0f * halfExtents.z);
    const D3DXVECTOR3 p0 = centre - axes[0] * halfExtents.x - axes[1] * halfExtents.y - axes[2] * halfExtents.z;
    const D3DXVECTOR3 loop[4] = {p0, p0 + e0, p0 + e0 + e2, p0 + e2};
    uint32_t written = 0;
    for (const D3DXVECTOR3& shift : {D3DXVECTOR3(0.0f, 0.0f, 0.0f), e1}) {
        for (int k = 0; k < 4; ++k) {
            out[written++] = World(loop[k] + shift, colour, 0.0f, 0.0f);
            out[written++] = World(loop[(k + 1) % 4] + shift, colour, 0.0f, 0.0f);
        }
    }
    for (const D3DXVECTOR3& corner : loop) {
        out[written++] = World(corner, colour, 0.0f, 0.0f);
        out[written++] = World(corner + e1, colour, 0.0f, 0.0f);
    }
    return written;
}

uint32_t BuildWireSphere(VertexPCT2* out, const D3DXVECTOR3& centre, float radius, D3DCOLOR colour, uint32_t n)
{
    typedef D3DXMATRIX* (*Rotation)(D3DXMATRIX*, float);
    const struct {
        Rotation rotate;
        D3DXVECTOR3 start;
    } circles[3] = {{D3DXMatrixRotationY, D3DXVECTOR3(radius, 0.0f, 0.0f)},
                    {D3DXMatrixRotationZ, D3DXVECTOR3(radius, 0.0f, 0.0f)},
                    {D3DXMatrixRotationX, D3DXVECTOR3(0.0f, 0.0f, radius)}};
    const float step = n > 0 ? 2.0f * D3DX_PI / static_cast<float>(n) : 0.0f;
    uint32_t written = 0;
    for (const auto& circle : circles) {
        // The inclusive bound repeats the first point at the end, which closes the strip: n 4
        // makes quarter turns and five vertices per circle. With n 0 the step is zero and each
        // circle is a single vertex.
        for (uint32_t k = 0; k <= n; ++k) {
            D3DXMATRIX m;
            circle.rotate(&m, static_cast<float>(k) * step);
            out[written++] = World(vec3::TransformedCoord(circle.start, m) + centre, colour, 0.0f, 0.0f);
        }
    }
    return written;
}

uint32_t BuildGridMesh(VertexPNT1* out, const void* points, uint32_t stride, uint32_t nx, uint32_t ny,
                       int32_t smoothNormals, int32_t backSide)
{
    const Grid grid(points, stride, nx, ny);
    uint32_t written = 0;
    auto put = [&](uint32_t i, uint32_t j) {
        const D3DXVECTOR3 p = grid.At(i, j);
        D3DXVECTOR3 n(0.0f, 0.0f, 0.0f);
        if (smoothNormals) {
            n = grid.Normal(i, j);
            if (backSide) {
                n = -n;
            }
        }
        // The loops below call this only when nx and ny are at least 2, so neither divisor is
        // zero. On a 5 x 5 grid, point (1, 1) gets u 0.25 and v 0.75.
        const float u = static_cast<float>(i) / static_cast<float>(nx - 1);
        const float v = 1.0f - static_cast<float>(j) / static_cast<float>(ny - 1);
        out[written++] = VertexPNT1{p.x, p.y, p.z, n.x, n.y, n.z, u, v};
    };
    // Adding to i instead of subtracting from nx keeps an nx of 0 from wrapping around to a huge
    // bound. A 3 x 3 grid writes 24 vertices.
    for (uint32_t i = 0; i + 1 < nx; ++i) {
        for (uint32_t j = 0; j + 1 < ny; ++j) {
            // Corners A (i, j), B (i + 1, j), C (i + 1, j + 1), D (i, j + 1).
            const uint32_t corners[4][2] = {{i, j}, {i + 1, j}, {i + 1, j + 1}, {i, j + 1}};
            static const int kFront[6] = {0, 2, 1, 0, 3, 2};  // (A, C, B) and (A, D, C)
            // The same triangles with their first two corners swapped, which reverses the winding
            // so that they face the other way.
            static const int kBack[6] = {2, 0, 1, 3, 0, 2};   // (C, A, B) and (D, A, C)
            for (int k : backSide ? kBack : kFront) {
                put(corners[k][0], corners[k][1]);
            }
        }
    }
    return written;
}

uint32_t BuildParticleQuads(VertexPCT2* out, const CParticleSystem& system, float w, float h, const CCamera& camera)
{
    D3DXMATRIX m;
    // A zero anchor leaves a pure rotation, so the half vectors below are turned but not moved.
    CameraFacingMatrix(&m, camera, D3DXVECTOR3(0.0f, 0.0f, 0.0f));
    D3DXVECTOR3 r, u;
    const D3DXVECTOR3 halfRight(w * 0.5f, 0.0f, 0.0f), halfUp(0.0f, h * 0.5f, 0.0f);
    D3DXVec3TransformCoord(&r, &halfRight, &m);
    D3DXVec3TransformCoord(&u, &halfUp, &m);
    uint32_t written = 0;
    for (uint32_t i = 0; i < system.GetParticleCount(); ++i) {
        const CParticle& p = system.GetParticle(i);
        // Two half diagonals give all four corners: ur and -ur are top right and bottom left, ul
        // and -ul top left and bottom right. With w 2 and size 3 the quad is 6 wide.
        const D3DXVECTOR3 ur = (u + r) * p.fSize, ul = (u - r) * p.fSize;
        const D3DCOLOR c = p.dwColor;
        out[written++] = World(p.vPosition + ul, c, 0.0f, 0.0f);
        out[written++] = World(p.vPosition + ur, c, 1.0f, 0.0f);
        out[written++] = World(p.vPosition - ur, c, 0.0f, 1.0f);
        out[written++] = World(p.vPosition + ur, c, 1.0f, 0.0f);
        out[written++] = World(p.vPosition - ul, c, 1.0f, 1.0f);
        out[written++] = World(p.vPosition - ur, c, 0.0f, 1.0f);
    }
    return written;
}

uint32_t BuildRibbon(VertexPCT2* out, const CVec3Array& points, const D3DXVECTOR3& eye, float width, D3DCOLOR colour)
{
    // An array that holds points needs at least two, as the first tangent reads point 1.
    const int32_t n = points.GetCount();
    auto at = [&](int32_t i) { return D3DXVECTOR3(points.GetAt(i)); };
    const float hw = width * 0.5f;
    // In a closed array the last-to-first segment counts at both ends; in an open one this is
    // zero, which leaves each end tangent with its one segment.
    const D3DXVECTOR3 closing = points.IsClosed() ? vec3::Normalized(at(0) - at(n - 1)) : D3DXVECTOR3(0.0f, 0.0f, 0.0f);
    float arc = 0.0f;
    uint32_t written = 0;
    for (int32_t i = 0; i < n; ++i) {
        D3DXVECTOR3 tangent;
        if (i == 0) {
            tangent = vec3::Normalized(at(1) - at(0)) + closing;
        } else if (i == n - 1) {
            tangent = vec3::Normalized(at(n - 1) - at(n - 2)) + closing;
            const D3DXVECTOR3 step = at(i) - at(i - 1);
            arc += D3DXVec3Length(&step);
        } else {
            // Unit directions give the segments before and after the point equal weight, whatever
            // their lengths.
            tangent = vec3::Normalized(at(i + 1) - at(i)) + vec3::Normalized(at(i) - at(i - 1));
            const D3DXVECTOR3 step = at(i) - at(i - 1);
            // The running length becomes u, so uneven point spacing does not stretch the texture:
            // segments of 3 and 4 give u 0, 3 and 7.
            arc += D3DXVec3Length(&step);
        }
        // Perpendicular to both the ribbon and the line to the eye, so the full width is seen.
        // Normalizing also takes out the length of the summed tangent.
        const D3DXVECTOR3 side = vec3::Normalized(vec3::Cross(tangent, eye - at(i)));
        out[written++] = World(at(i) - side * hw, colour, arc, 1.0f);
        out[written++] = World(at(i) + side * hw, colour, arc, 0.0f);
    }
    if (points.IsClosed()) {
        // Repeats the first pair so that the strip runs on to where it began, for 2n + 2 vertices.
        out[written] = out[0];
        out[written + 1] = out[1];
        written += 2;
    }
    return written;
}
