// The stencil shadow of a model for a directional light: the silhouette edges of one frame, or of two
// frames blended, extruded into quads away from the light and drawn as plain triangles. The stencil
// passes that use it belong to the caller.
#pragma once

#include <d3d8.h>
#include <d3dx8math.h>

#include <cstdint>
#include <unordered_map>
#include <vector>

class CModel;
class Nolt3D;

// The states of a pass that only counts into the stencil buffer: no depth writes, flat shading, no colour
// written, every drawn pixel's stencil value increased (wrapping), reference 1 and full masks.
void SetStencilCountStates(IDirect3DDevice8* device);

class CShadowVolume {
public:
    static constexpr DWORD kFvf = D3DFVF_XYZ | D3DFVF_DIFFUSE;  // 0x42
    static constexpr UINT kStride = 16;

    CShadowVolume() = default;
    virtual ~CShadowVolume();
    CShadowVolume(const CShadowVolume&) = delete;
    CShadowVolume& operator=(const CShadowVolume&) = delete;

    // D3DERR_INVALIDCALL for an invalid model; E_FAIL, logged, for a model whose volume would need a buffer
    // of more than 4 GB (no shadow then); else the result of the vertex-buffer creation.
    HRESULT Create(Nolt3D* renderer, CModel* model);
    // The bytes of the vertex buffer for a model of that many faces (six vertices for each of its three
    // edges); false when they do not fit in 32 bits.
    static bool BufferBytes(uint32_t faces, UINT& bytes);
    // |light| is the light direction already scaled by minus the shadow length; the volume reaches 10 times
    // that far. Builds from frame 0, or from frames a and b blended by t.
    HRESULT Build(const D3DXVECTOR3& light);
    HRESULT BuildBlended(const D3DXVECTOR3& light, uint32_t frameA, uint32_t frameB, float t);
    // Draws the volume with the caller's transform and states; D3DERR_INVALIDCALL before Create.
    HRESULT Render(IDirect3DDevice8* device);
    void Release();

    uint32_t GetVertexCount() const { return m_nVertexCount; }
    IDirect3DVertexBuffer8* GetVertexBuffer() const { return m_pVB; }

private:
    struct Edge {
        uint16_t a, b;
    };
    HRESULT BuildFrom(const D3DXVECTOR3& light, uint32_t frameA, uint32_t frameB, float t, bool whole);
    void Toggle(uint16_t a, uint16_t b);

    CModel* m_pModel = nullptr;
    IDirect3DVertexBuffer8* m_pVB = nullptr;
    std::vector<Edge> m_Edges;
    // Where each listed edge stands in m_Edges, by its two vertex numbers in either order.
    std::unordered_map<uint32_t, size_t> m_EdgeIndex;
    uint32_t m_nVertexCount = 0;
};
