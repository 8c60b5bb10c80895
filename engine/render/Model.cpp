/*
 * Turns a parsed model file into an index buffer and a vertex buffer that holds the animation
 * frames back to back, vertexCount vertices each. Load copies the geometry into these buffers and
 * moves tags, weights and collision shapes into members. Render selects a frame by its base
 * vertex, while RenderBlended mixes two frames on the CPU into a shared buffer. The ray,
 * visibility and overlap tests ignore the mesh and use the model's spheres and boxes, placed by a
 * world matrix on each call.
 */
#include "engine/render/Model.h"

#include "engine/core/SafeRelease.h"

#include <cfloat>
#include <cstring>

#include "engine/render/Frustum.h"
#include "engine/render/Geometry.h"
#include "engine/render/Nolt3D.h"
#include "engine/render/SharedBuffer.h"
#include "engine/render/Vertices.h"

CModel::CModel() : m_Header(), m_pIB(nullptr), m_pVB(nullptr), m_bTagTable(false) {}

CModel::~CModel() { Release(); }

HRESULT CModel::Load(IDirect3DDevice8* device, const char* file)
{
    if (!device)
        return D3DERR_INVALIDCALL;
    // CreateBuffers writes straight into m_pIB and m_pVB, so the old buffers must be released
    // first. A failed load therefore does not bring the previous model back.
    Release();
    m_LoadError.clear();
    CModelData data;
    if (!data.ParseFile(file, m_LoadError))
        return E_FAIL;
    m_Header = data.header;
    // A failure can leave the header and a buffer behind. IsValid stays false, because m_bTagTable
    // is set only further down, and the next Release frees what remains.
    const HRESULT hr = CreateBuffers(device, data);
    if (FAILED(hr))
        return hr;
    m_TagNames = std::move(data.tagNames);
    m_TagMatrices = std::move(data.tagMatrices);
    // A flag rather than a test for an empty table, because a model without tags is valid too.
    m_bTagTable = true;
    m_Weights = std::move(data.weights);
    m_Spheres = std::move(data.spheres);
    m_Boxes = std::move(data.boxes);
    return S_OK;
}

HRESULT CModel::CreateBuffers(IDirect3DDevice8* device, const CModelData& data)
{
    const UINT indexBytes = static_cast<UINT>(data.indices.size() * sizeof(uint16_t));
    // Direct3D restores managed buffers after a device reset, so the parsed geometry need not be
    // kept for that.
    HRESULT hr = device->CreateIndexBuffer(indexBytes, D3DUSAGE_WRITEONLY, D3DFMT_INDEX16, D3DPOOL_MANAGED, &m_pIB);
    if (FAILED(hr))
        return hr;
    BYTE* out = nullptr;
    if (FAILED(hr = m_pIB->Lock(0, 0, &out, 0)))
        return hr;
    std::memcpy(out, data.indices.data(), indexBytes);
    m_pIB->Unlock();

    const UINT vertexBytes = static_cast<UINT>(data.vertices.size() * sizeof(VertexPNT1));
    hr = device->CreateVertexBuffer(vertexBytes, D3DUSAGE_WRITEONLY, kFvfPNT1, D3DPOOL_MANAGED, &m_pVB);
    if (FAILED(hr))
        return hr;
    if (FAILED(hr = m_pVB->Lock(0, 0, &out, 0)))
        return hr;
    std::memcpy(out, data.vertices.data(), vertexBytes);
    return m_pVB->Unlock();
}

bool CModel::IsValid() const
{
    return std::memcmp(m_Header.magic, ukv1::kMagic, sizeof m_Header.magic) == 0 && m_Header.version != 0 && m_pVB &&
           m_bTagTable;
}

HRESULT CModel::Release()
{
    SafeRelease(m_pIB);
    SafeRelease(m_pVB);
    m_TagNames.clear();
    m_TagMatrices.clear();
    m_bTagTable = false;
    m_Weights.clear();
    m_Spheres.clear();
    m_Boxes.clear();
    m_Header = CModelHeader();
    return 0;
}

uint32_t CModel::ClampFrame(uint32_t frame) const
{
    // A frame past the end becomes the last one: of 10 frames, 12 gives 9. The model must have at
    // least one frame, since 0 - 1 would wrap to a huge index.
    return frame < m_Header.frameCount ? frame : m_Header.frameCount - 1;
}

HRESULT CModel::Render(IDirect3DDevice8* device, uint32_t frame)
{
    if (!m_pVB || !m_pIB)
        return D3DERR_INVALIDCALL;
    const uint32_t v = m_Header.vertexCount;
    device->SetStreamSource(0, m_pVB, kVertexStride);
    device->SetVertexShader(kFvfPNT1);
    // The indices count within one frame and the base vertex shifts them: at 100 vertices per
    // frame, frame 3 starts at vertex 300.
    device->SetIndices(m_pIB, ClampFrame(frame) * v);
    return device->DrawIndexedPrimitive(D3DPT_TRIANGLELIST, 0, v, 0, m_Header.faceCount);
}

HRESULT CModel::RenderBlended(Nolt3D* renderer, uint32_t frameA, uint32_t frameB, float t)
{
    const uint32_t count = m_Header.vertexCount;
    if (!m_pVB || !m_pIB)
        return D3DERR_INVALIDCALL;
    BYTE* source = nullptr;
    HRESULT hr = m_pVB->Lock(0, 0, &source, 0);
    if (FAILED(hr))
        return hr;
    const auto* a = reinterpret_cast<const VertexPNT1*>(source) + size_t(ClampFrame(frameA)) * count;
    const auto* b = reinterpret_cast<const VertexPNT1*>(source) + size_t(ClampFrame(frameB)) * count;
    // t 0 gives frameA and t 1 frameB; an x of 2 and 6 at t 0.25 gives 3. t is not clamped, so
    // values outside 0 to 1 extrapolate.
    const float s = 1.0f - t;
    IDirect3DDevice8* device = renderer->GetDevice();
    hr = DrawShared<VertexPNT1>(
        device, renderer->SharedPNT1(), count,
        [&](VertexPNT1* out) {
            for (uint32_t i = 0; i < count; ++i) {
                out[i].x = s * a[i].x + t * b[i].x;
                out[i].y = s * a[i].y + t * b[i].y;
                out[i].z = s * a[i].z + t * b[i].z;
                out[i].u = s * a[i].u + t * b[i].u;
                out[i].v = s * a[i].v + t * b[i].v;
                // Mixing unit normals shortens them: (1, 0, 0) and (0, 1, 0) at t 0.5 give a
                // length of about 0.71. Normalising keeps the lighting from darkening between
                // frames.
                const D3DXVECTOR3 n(s * a[i].nx + t * b[i].nx, s * a[i].ny + t * b[i].ny, s * a[i].nz + t * b[i].nz);
                D3DXVECTOR3 unit;
                D3DXVec3Normalize(&unit, &n);
                out[i].nx = unit.x;
                out[i].ny = unit.y;
                out[i].nz = unit.z;
            }
            return count;
        },
        [&](uint32_t written) {
            // The base vertex is 0 because the output is a single blended frame. The model's own
            // indices still fit, as the vertex order is unchanged.
            device->SetIndices(m_pIB, 0);
            return device->DrawIndexedPrimitive(D3DPT_TRIANGLELIST, 0, written, 0, m_Header.faceCount);
        });
    // The lock must last until the draw helper returns, because the fill callback reads through a
    // and b. The caller gets the result of the draw, not of this Unlock.
    m_pVB->Unlock();
    return hr;
}

HRESULT CModel::GetBoundingBox(D3DXVECTOR3* minimum, D3DXVECTOR3* maximum, uint32_t frame)
{
    // This 0 equals S_OK and both outputs stay untouched, so a caller who may hold an unloaded
    // model must check IsValid first.
    if (!IsValid())
        return 0;
    const uint32_t count = m_Header.vertexCount;
    BYTE* data = nullptr;
    // Locks the bytes of the one frame, so the index v[0] below is that frame's first vertex.
    const HRESULT hr = m_pVB->Lock(ClampFrame(frame) * count * kVertexStride, count * kVertexStride, &data, 0);
    if (FAILED(hr))
        return hr;
    const auto* v = reinterpret_cast<const VertexPNT1*>(data);
    *minimum = *maximum = D3DXVECTOR3(v[0].x, v[0].y, v[0].z);
    for (uint32_t i = 1; i < count; ++i) {
        const float p[3] = {v[i].x, v[i].y, v[i].z};
        // Steps through x, y and z as an array, which relies on D3DXVECTOR3 being three
        // consecutive floats.
        float* lo = &minimum->x;
        float* hi = &maximum->x;
        for (int k = 0; k < 3; ++k) {
            lo[k] = p[k] < lo[k] ? p[k] : lo[k];
            hi[k] = p[k] > hi[k] ? p[k] : hi[k];
        }
    }
    return m_pVB->Unlock();
}

// Scales the radius by the length of the transformed X axis, the same rule as
// IntersectRaySphereTransformed, so that picking, culling and overlap tests agree on the sphere's
// size.
void CModel::PlaceSphere(const CCollisionSphere& s, const D3DXMATRIX& m, D3DXVECTOR3* centre, float* radius) const
{
    const D3DXVECTOR3 c(s.x, s.y, s.z), xAxis(1, 0, 0);
    D3DXVECTOR3 scaled;
    D3DXVec3TransformCoord(centre, &c, &m);
    D3DXVec3TransformNormal(&scaled, &xAxis, &m);
    *radius = s.radius * D3DXVec3Length(&scaled);
}

bool CModel::IntersectRay(const D3DXVECTOR3& origin, const D3DXVECTOR3& direction, const D3DXMATRIX& world,
                          float* distance) const
{
    bool hit = false;
    *distance = FLT_MAX;
    // All shapes are tried, since the nearest hit may come from either list. A miss leaves the
    // distance at FLT_MAX; a hit is measured in lengths of the direction vector.
    float t = 0;
    for (const CCollisionSphere& s : m_Spheres)
        if (IntersectRaySphereTransformed(s.radius, D3DXVECTOR3(s.x, s.y, s.z), world, origin, direction, &t)) {
            hit = true;
            *distance = t < *distance ? t : *distance;
        }
    for (const OrientedBox& box : m_Boxes)
        if (IntersectRayBoxTransformed(box, world, origin, direction, &t)) {
            hit = true;
            *distance = t < *distance ? t : *distance;
        }
    return hit;
}

bool CModel::IsVisible(const D3DXMATRIX& world, const CFrustum& frustum) const
{
    // One shape that passes is enough. A model without collision shapes is reported as not visible
    // wherever it stands.
    for (const CCollisionSphere& s : m_Spheres) {
        D3DXVECTOR3 centre;
        float radius;
        PlaceSphere(s, world, &centre, &radius);
        if (frustum.TestSphere(centre, radius))
            return true;
    }
    for (const OrientedBox& box : m_Boxes) {
        OrientedBox placed;
        TransformOrientedBox(&placed, box, world);
        if (frustum.TestOrientedBox(placed))
            return true;
    }
    return false;
}

bool CModel::Intersects(const D3DXMATRIX& world, const CModel& other, const D3DXMATRIX& otherWorld) const
{
    // The other model's shapes are placed once in advance, because the loops below compare them
    // with each shape of this model.
    std::vector<std::pair<D3DXVECTOR3, float>> theirSpheres;
    for (const CCollisionSphere& s : other.m_Spheres) {
        std::pair<D3DXVECTOR3, float> placed;
        other.PlaceSphere(s, otherWorld, &placed.first, &placed.second);
        theirSpheres.push_back(placed);
    }
    std::vector<OrientedBox> theirBoxes(other.m_Boxes.size());
    for (size_t i = 0; i < theirBoxes.size(); ++i)
        TransformOrientedBox(&theirBoxes[i], other.m_Boxes[i], otherWorld);

    for (const CCollisionSphere& s : m_Spheres) {
        D3DXVECTOR3 c;
        float r;
        PlaceSphere(s, world, &c, &r);
        for (const auto& [oc, orad] : theirSpheres) {
            // In the play plane: z is ignored.
            const float dx = c.x - oc.x, dy = c.y - oc.y;
            // Squared to spare the root. The comparison is strict, so circles that only touch do
            // not count, unlike in the rectangle tests: radii 2 and 3 at distance 5 give 25 < 25.
            if (dx * dx + dy * dy < (r + orad) * (r + orad))
                return true;
        }
        for (const OrientedBox& box : theirBoxes)
            if (IntersectSphereRect2D(box, r, c))
                return true;
    }
    for (const OrientedBox& box : m_Boxes) {
        OrientedBox placed;
        TransformOrientedBox(&placed, box, world);
        // The mirror case of the loop above: their circles against this model's rectangle.
        for (const auto& [oc, orad] : theirSpheres)
            if (IntersectSphereRect2D(placed, orad, oc))
                return true;
        for (const OrientedBox& theirs : theirBoxes)
            if (IntersectRect2D(placed, theirs))
                return true;
    }
    return false;
}

const char* CModel::GetTagName(uint32_t tag) const
{
    // The text belongs to the model and is valid only until Release or the next Load.
    return tag < m_TagNames.size() ? m_TagNames[tag].c_str() : nullptr;
}

const D3DXMATRIX* CModel::GetTagMatrix(uint32_t tag, uint32_t frame) const
{
    if (tag >= m_Header.tagCount || !m_bTagTable)
        return nullptr;
    // Matrices are stored frame by frame, tagCount in a row: with 4 tags, tag 1 of frame 2 is
    // entry 9. The pointer goes stale with Release or Load.
    return &m_TagMatrices[size_t(ClampFrame(frame)) * m_Header.tagCount + tag];
}

const CCollisionSphere* CModel::GetSphere(uint32_t index) const
{
    return index < m_Spheres.size() ? &m_Spheres[index] : nullptr;
}

const OrientedBox* CModel::GetBox(uint32_t index) const { return index < m_Boxes.size() ? &m_Boxes[index] : nullptr; }

void CModel::SetCollisionShapes(const std::vector<CCollisionSphere>& spheres, const std::vector<OrientedBox>& boxes)
{
    // Load and Release replace or clear these lists, so custom shapes must be set after Load.
    // Pointers taken earlier from GetSphere or GetBox may no longer hold.
    m_Spheres = spheres;
    m_Boxes = boxes;
}
