// The engine's mesh model, loaded from a UKV1 file: animation frames in one managed vertex buffer, the
// triangles in a 16-bit index buffer, tags with a matrix per frame, optional weights and the collision
// spheres and oriented boxes that picking, visibility and contact tests use.
#pragma once

#include <d3d8.h>
#include <d3dx8math.h>

#include <string>
#include <vector>

#include "engine/render/ModelData.h"

class CFrustum;
class Nolt3D;

class CModel {
public:
    CModel();
    virtual ~CModel();
    CModel(const CModel&) = delete;
    CModel& operator=(const CModel&) = delete;

    // D3DERR_INVALIDCALL without a device; E_FAIL for a file that cannot be read or whose sections do not
    // fit (GetLoadError says why); the failing code of a buffer creation or lock.
    HRESULT Load(IDirect3DDevice8* device, const char* file);
    // Magic "UKV1", a version above 0, the vertex buffer and the tag table.
    bool IsValid() const;
    HRESULT Release();

    // Draws frame |frame| (clamped to the last frame) with the caller's transform and states.
    HRESULT Render(IDirect3DDevice8* device, uint32_t frame);
    // Draws the blend of two frames by t through the renderer's shared PNT1 buffer.
    HRESULT RenderBlended(Nolt3D* renderer, uint32_t frameA, uint32_t frameB, float t);
    // Axis-aligned bounds of the frame's positions; nothing for an invalid model.
    HRESULT GetBoundingBox(D3DXVECTOR3* minimum, D3DXVECTOR3* maximum, uint32_t frame);

    // Tests against the collision shapes placed by the world matrix.
    bool IntersectRay(const D3DXVECTOR3& origin, const D3DXVECTOR3& direction, const D3DXMATRIX& world,
                      float* distance) const;
    bool IsVisible(const D3DXMATRIX& world, const CFrustum& frustum) const;
    // Contact with the other model in the X-Y play plane.
    bool Intersects(const D3DXMATRIX& world, const CModel& other, const D3DXMATRIX& otherWorld) const;

    const CModelHeader* GetHeader() const { return &m_Header; }
    uint32_t GetFrameCount() const { return m_Header.frameCount; }
    uint32_t GetTagCount() const { return m_Header.tagCount; }
    // Null for an index past the tags; the frame is clamped to the last frame.
    const char* GetTagName(uint32_t tag) const;
    const D3DXMATRIX* GetTagMatrix(uint32_t tag, uint32_t frame) const;
    uint32_t GetSphereCount() const { return static_cast<uint32_t>(m_Spheres.size()); }
    uint32_t GetBoxCount() const { return static_cast<uint32_t>(m_Boxes.size()); }
    const CCollisionSphere* GetSphere(uint32_t index) const;
    const OrientedBox* GetBox(uint32_t index) const;
    // Replaces the collision shapes alone, for tools and tests that need them without a device.
    void SetCollisionShapes(const std::vector<CCollisionSphere>& spheres, const std::vector<OrientedBox>& boxes);
    IDirect3DVertexBuffer8* GetVertexBuffer() const { return m_pVB; }
    IDirect3DIndexBuffer8* GetIndexBuffer() const { return m_pIB; }
    const std::string& GetLoadError() const { return m_LoadError; }

private:
    HRESULT CreateBuffers(IDirect3DDevice8* device, const CModelData& data);
    uint32_t ClampFrame(uint32_t frame) const;
    void PlaceSphere(const CCollisionSphere& s, const D3DXMATRIX& m, D3DXVECTOR3* centre, float* radius) const;

    CModelHeader m_Header;
    IDirect3DIndexBuffer8* m_pIB;
    IDirect3DVertexBuffer8* m_pVB;
    std::vector<std::string> m_TagNames;
    std::vector<D3DXMATRIX> m_TagMatrices;  // frame after frame, G each
    bool m_bTagTable;
    std::vector<std::vector<CModelWeight>> m_Weights;
    std::vector<CCollisionSphere> m_Spheres;
    std::vector<OrientedBox> m_Boxes;
    std::string m_LoadError;
};
