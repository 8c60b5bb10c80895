/*
 * Turns the faces selected by a light vector into a list of outline edges, and each edge into two
 * triangles. Create sizes the vertex buffer for the worst case and must succeed before a build.
 * Both build calls end in BuildFrom, which reads the model's locked buffers, passes the edges of
 * selected faces to Toggle so that shared ones cancel, and writes the rest to the buffer. Render
 * draws as many vertices as the last build counted. The model is borrowed, not owned, so it must
 * outlive its use here.
 */
#include "engine/render/ShadowVolume.h"

#include "engine/core/SafeRelease.h"
#include "engine/frame/Proto.h"
#include "engine/render/Model.h"
#include "engine/render/Nolt3D.h"
#include "engine/render/Vertices.h"

namespace {

struct ShadowVertex {
    float x, y, z;
    D3DCOLOR colour;  // not written
};
static_assert(sizeof(ShadowVertex) == CShadowVolume::kStride, "shadow vertices are 16 bytes");

// Puts the smaller vertex number in the high half, so both directions of an edge give one key: (7,
// 3) and (3, 7) both become 0x00030007.
uint32_t EdgeKey(uint16_t a, uint16_t b) { return a < b ? (uint32_t(a) << 16 | b) : (uint32_t(b) << 16 | a); }

}  // namespace

CShadowVolume::~CShadowVolume() { Release(); }

HRESULT CShadowVolume::Create(Nolt3D* renderer, CModel* model)
{
    // Dropping the old volume first means that a Create rejected for its model leaves no model
    // set, and Build then refuses to run.
    Release();
    if (!model || !model->IsValid())
        return D3DERR_INVALIDCALL;
    const uint32_t faces = model->GetHeader()->faceCount;
    UINT bytes = 0;
    if (!BufferBytes(faces, bytes)) {
        NoltLog(renderer->GetLog(), LogLevel::kError,
                "CShadowVolume::Create - %u faces need more than 4 GB of shadow vertices; no shadow", faces);
        return E_FAIL;
    }
    const HRESULT hr =
        renderer->GetDevice()->CreateVertexBuffer(bytes, D3DUSAGE_WRITEONLY, kFvf, D3DPOOL_MANAGED, &m_pVB);
    if (FAILED(hr)) {
        m_pVB = nullptr;
        return hr;
    }
    // No build can list more than three edges a face, so the list does not reallocate while edges
    // are toggled.
    m_Edges.reserve(size_t(faces) * 3);
    m_pModel = model;
    return S_OK;
}

bool CShadowVolume::BufferBytes(uint32_t faces, UINT& bytes)
{
    // That is 288 bytes a face, multiplied in 64 bits so that the check sees the true size:
    // 14,913,080 faces still fit, one more does not.
    const uint64_t needed = uint64_t(faces) * 3 * 6 * kStride;
    if (needed > UINT32_MAX)
        return false;
    bytes = static_cast<UINT>(needed);
    return true;
}

HRESULT CShadowVolume::Build(const D3DXVECTOR3& light) { return BuildFrom(light, 0, 0, 0.0f, false); }

HRESULT CShadowVolume::BuildBlended(const D3DXVECTOR3& light, uint32_t frameA, uint32_t frameB, float t)
{
    return BuildFrom(light, frameA, frameB, t, true);
}

// Adds an edge on its first appearance and removes it on the next, so an edge between two selected
// faces vanishes and one with a single selected face stays. Edges match by vertex number, not by
// position. The stored direction is that of the face that added it.
void CShadowVolume::Toggle(uint16_t a, uint16_t b)
{
    const uint32_t key = EdgeKey(a, b);
    const auto found = m_EdgeIndex.find(key);
    if (found == m_EdgeIndex.end()) {
        m_EdgeIndex.emplace(key, m_Edges.size());
        m_Edges.push_back({a, b});
        return;
    }
    // The last edge moves into the place of the removed one.
    const size_t at = found->second;
    m_EdgeIndex.erase(found);
    // When the removed edge is itself the last, nothing moves; reindexing it here would put its
    // erased key back into the map.
    if (at + 1 != m_Edges.size()) {
        m_Edges[at] = m_Edges.back();
        m_EdgeIndex[EdgeKey(m_Edges[at].a, m_Edges[at].b)] = at;
    }
    m_Edges.pop_back();
}

HRESULT CShadowVolume::BuildFrom(const D3DXVECTOR3& light, uint32_t frameA, uint32_t frameB, float t, bool whole)
{
    if (!m_pVB || !m_pModel || !m_pModel->IsValid())
        return D3DERR_INVALIDCALL;
    const CModelHeader& h = *m_pModel->GetHeader();
    const uint32_t count = h.vertexCount;
    frameA = frameA < h.frameCount ? frameA : h.frameCount - 1;
    frameB = frameB < h.frameCount ? frameB : h.frameCount - 1;
    IDirect3DVertexBuffer8* modelVB = m_pModel->GetVertexBuffer();
    IDirect3DIndexBuffer8* modelIB = m_pModel->GetIndexBuffer();
    BYTE *vertices = nullptr, *indices = nullptr, *out = nullptr;
    // Frame 0 alone needs only the first count vertices locked; a blend may read any frame, and
    // size 0 locks the whole buffer.
    HRESULT hr = modelVB->Lock(0, whole ? 0 : count * kVertexStride, &vertices, 0);
    if (FAILED(hr))
        return hr;
    if (FAILED(hr = modelIB->Lock(0, 0, &indices, 0))) {
        modelVB->Unlock();
        return hr;
    }
    // From here the old volume is gone. If the later lock of the shadow buffer fails, the count
    // stays 0 and Render draws nothing.
    m_nVertexCount = 0;
    m_Edges.clear();
    m_EdgeIndex.clear();

    const auto* a = reinterpret_cast<const VertexPNT1*>(vertices) + (whole ? size_t(frameA) * count : 0);
    const auto* b = reinterpret_cast<const VertexPNT1*>(vertices) + (whole ? size_t(frameB) * count : 0);
    // The weights add up to 1: t = 0.25 takes 0.75 of frame A and 0.25 of frame B. Without
    // blending both pointers are equal and the second weight is 0.
    const float s = whole ? 1.0f - t : 1.0f, u = whole ? t : 0.0f;
    auto position = [&](uint16_t i) {
        return D3DXVECTOR3(s * a[i].x + u * b[i].x, s * a[i].y + u * b[i].y, s * a[i].z + u * b[i].z);
    };
    const auto* index = reinterpret_cast<const uint16_t*>(indices);
    for (uint32_t f = 0; f < h.faceCount; ++f) {
        const uint16_t i0 = index[3 * f], i1 = index[3 * f + 1], i2 = index[3 * f + 2];
        const D3DXVECTOR3 p0 = position(i0), p1 = position(i1), p2 = position(i2);
        D3DXVECTOR3 n;
        const D3DXVECTOR3 e21 = p2 - p1, e10 = p1 - p0;
        D3DXVec3Cross(&n, &e21, &e10);
        // With p0 = (0,0,0), p1 = (1,0,0) and p2 = (0,1,0), n is (0,0,-1), so a light vector of
        // (0,0,-1) selects the face. Faces edge-on to the light give 0 and are selected too.
        if (D3DXVec3Dot(&n, &light) >= 0) {
            Toggle(i0, i1);
            Toggle(i1, i2);
            Toggle(i2, i0);
        }
    }

    if (SUCCEEDED(hr = m_pVB->Lock(0, 0, &out, 0))) {
        auto* v = reinterpret_cast<ShadowVertex*>(out);
        const D3DXVECTOR3 d = light * 10.0f;
        for (const Edge& e : m_Edges) {
            const D3DXVECTOR3 pa = position(e.a), pb = position(e.b);
            // The triangles (pa, pb, pa - d) and (pb, pb - d, pa - d) share a diagonal and wind
            // the same way.
            const D3DXVECTOR3 quad[6] = {pa, pb, pa - d, pb, pb - d, pa - d};
            for (const D3DXVECTOR3& p : quad) {
                v->x = p.x;
                v->y = p.y;
                v->z = p.z;
                ++v;
            }
            m_nVertexCount += 6;
        }
        m_pVB->Unlock();
    }
    // The model stays locked until now because the quads above still read positions from its
    // vertices.
    modelIB->Unlock();
    modelVB->Unlock();
    return hr;
}

HRESULT CShadowVolume::Render(IDirect3DDevice8* device)
{
    if (!m_pVB)
        return D3DERR_INVALIDCALL;
    if (m_nVertexCount == 0)
        return S_OK;
    device->SetVertexShader(kFvf);
    device->SetStreamSource(0, m_pVB, kStride);
    return device->DrawPrimitive(D3DPT_TRIANGLELIST, 0, m_nVertexCount / 3);
}

void CShadowVolume::Release()
{
    SafeRelease(m_pVB);
    m_Edges.clear();
    m_EdgeIndex.clear();
    m_pModel = nullptr;
    m_nVertexCount = 0;
}

void SetStencilCountStates(IDirect3DDevice8* device)
{
    device->SetRenderState(D3DRS_ZWRITEENABLE, FALSE);
    device->SetRenderState(D3DRS_STENCILENABLE, TRUE);
    device->SetRenderState(D3DRS_SHADEMODE, D3DSHADE_FLAT);
    device->SetRenderState(D3DRS_ALPHABLENDENABLE, TRUE);
    // Zero times the source plus one times the target leaves the picture unchanged, so the colour
    // left unset in the shadow vertices does not show.
    device->SetRenderState(D3DRS_SRCBLEND, D3DBLEND_ZERO);
    device->SetRenderState(D3DRS_DESTBLEND, D3DBLEND_ONE);
    device->SetRenderState(D3DRS_STENCILFUNC, D3DCMP_ALWAYS);
    device->SetRenderState(D3DRS_STENCILZFAIL, D3DSTENCILOP_KEEP);
    device->SetRenderState(D3DRS_STENCILFAIL, D3DSTENCILOP_KEEP);
    device->SetRenderState(D3DRS_STENCILREF, 1);
    device->SetRenderState(D3DRS_STENCILMASK, 0xFFFFFFFF);
    device->SetRenderState(D3DRS_STENCILWRITEMASK, 0xFFFFFFFF);
    device->SetRenderState(D3DRS_STENCILPASS, D3DSTENCILOP_INCR);
}
