// The Direct3D 8 device over one OpenGL 2.1 context: a shadow copy of every state with Direct3D's
// defaults, translated into GL at draw time.
#pragma once

#include <d3d8.h>

#include <map>
#include <memory>
#include <vector>

#include "d3d8/GL.h"
#include "d3d8/Resources.h"
#include "d3d8/StateMapping.h"

namespace d3d8 {

// Matches the eight texture matrices D3DTS_TEXTURE0 to D3DTS_TEXTURE7, which index the per-stage
// arrays directly.
constexpr DWORD kStages = 8;
// States index the shadow table by their raw enum value, so this is also the bound that
// SetRenderState and GetRenderState check.
constexpr DWORD kRenderStateCount = 256;
constexpr DWORD kStageStateCount = 32;

// Reference counted, and made only through Create. It holds references to its parent and its bound
// resources, and shares the GL context holder with the resources it creates. Getters answer from
// the shadow copy, not from GL, so they return exactly what was set or defaulted.
class Device : public RefCounted<IDirect3DDevice8> {
public:
    // Creates the GL context on the window and sets the device up; null with *result set on failure.
    static Device* Create(IDirect3D8* parent, SDL_Window* window, DWORD behaviorFlags,
                          D3DPRESENT_PARAMETERS* presentParameters, HRESULT* result);
    ~Device() override;

    HRESULT TestCooperativeLevel() override;
    HRESULT GetDeviceCaps(D3DCAPS8* caps) override;
    HRESULT GetDisplayMode(D3DDISPLAYMODE* mode) override;
    HRESULT Reset(D3DPRESENT_PARAMETERS* presentParameters) override;
    HRESULT Present(const RECT*, const RECT*, HWND, const void*) override;
    HRESULT CreateTexture(UINT width, UINT height, UINT levels, DWORD usage, D3DFORMAT format, D3DPOOL pool,
                          IDirect3DTexture8** texture) override;
    HRESULT CreateVertexBuffer(UINT length, DWORD usage, DWORD fvf, D3DPOOL pool,
                               IDirect3DVertexBuffer8** vertexBuffer) override;
    HRESULT CreateIndexBuffer(UINT length, DWORD usage, D3DFORMAT format, D3DPOOL pool,
                              IDirect3DIndexBuffer8** indexBuffer) override;
    HRESULT BeginScene() override;
    HRESULT EndScene() override;
    HRESULT Clear(DWORD count, const D3DRECT* rects, DWORD flags, D3DCOLOR color, float z, DWORD stencil) override;
    HRESULT SetTransform(D3DTRANSFORMSTATETYPE state, const D3DMATRIX* matrix) override;
    HRESULT GetTransform(D3DTRANSFORMSTATETYPE state, D3DMATRIX* matrix) override;
    HRESULT MultiplyTransform(D3DTRANSFORMSTATETYPE state, const D3DMATRIX* matrix) override;
    HRESULT SetViewport(const D3DVIEWPORT8* viewport) override;
    HRESULT GetViewport(D3DVIEWPORT8* viewport) override;
    HRESULT SetMaterial(const D3DMATERIAL8* material) override;
    HRESULT GetMaterial(D3DMATERIAL8* material) override;
    HRESULT SetLight(DWORD index, const D3DLIGHT8* light) override;
    HRESULT GetLight(DWORD index, D3DLIGHT8* light) override;
    HRESULT LightEnable(DWORD index, BOOL enable) override;
    HRESULT GetLightEnable(DWORD index, BOOL* enable) override;
    HRESULT SetRenderState(D3DRENDERSTATETYPE state, DWORD value) override;
    HRESULT GetRenderState(D3DRENDERSTATETYPE state, DWORD* value) override;
    HRESULT GetTexture(DWORD stage, IDirect3DBaseTexture8** texture) override;
    HRESULT SetTexture(DWORD stage, IDirect3DBaseTexture8* texture) override;
    HRESULT GetTextureStageState(DWORD stage, D3DTEXTURESTAGESTATETYPE type, DWORD* value) override;
    HRESULT SetTextureStageState(DWORD stage, D3DTEXTURESTAGESTATETYPE type, DWORD value) override;
    HRESULT DrawPrimitive(D3DPRIMITIVETYPE type, UINT startVertex, UINT primitiveCount) override;
    HRESULT DrawIndexedPrimitive(D3DPRIMITIVETYPE type, UINT minIndex, UINT numVertices, UINT startIndex,
                                 UINT primitiveCount) override;
    HRESULT DrawPrimitiveUP(D3DPRIMITIVETYPE type, UINT primitiveCount, const void* data, UINT stride) override;
    HRESULT DrawIndexedPrimitiveUP(D3DPRIMITIVETYPE type, UINT minVertexIndex, UINT numVertexIndices,
                                   UINT primitiveCount, const void* indexData, D3DFORMAT indexFormat,
                                   const void* vertexData, UINT stride) override;
    HRESULT SetVertexShader(DWORD handle) override;
    HRESULT GetVertexShader(DWORD* handle) override;
    HRESULT SetStreamSource(UINT streamNumber, IDirect3DVertexBuffer8* streamData, UINT stride) override;
    HRESULT GetStreamSource(UINT streamNumber, IDirect3DVertexBuffer8** streamData, UINT* stride) override;
    HRESULT SetIndices(IDirect3DIndexBuffer8* indexData, UINT baseVertexIndex) override;
    HRESULT GetIndices(IDirect3DIndexBuffer8** indexData, UINT* baseVertexIndex) override;

    SDL_Window* Window() const { return m_pHolder->window; }
    // Needed before direct GL work, since another device's context may be the current one.
    void MakeCurrent() const { m_pHolder->MakeCurrent(); }

private:
    // Private because a constructed device is not yet usable: Create still has to run InitGL,
    // ApplyPresentParameters and SetDefaultState, in that order.
    Device(IDirect3D8* parent, std::shared_ptr<ContextHolder> holder, DWORD behaviorFlags);

    // The enabled flag is kept beside the light's values so that setting a light again does not
    // switch it on or off.
    struct LightSlot {
        D3DLIGHT8 light;
        bool enabled;
    };

    // Set-up and reset.
    HRESULT ApplyPresentParameters(D3DPRESENT_PARAMETERS* pp);
    // Reads m_Pp, so it has to run after ApplyPresentParameters.
    void SetDefaultState();
    void ReleaseBindings();
    // Runs once for each context, with that context current.
    void InitGL();

    // Draw-time translation (DeviceDraw.cpp).
    HRESULT Draw(DWORD type, UINT primitiveCount, const BYTE* vertices, UINT vertexCount, UINT stride,
                 const void* indices, UINT indexSize);
    void ApplyRenderStates();
    void ApplyTransforms(bool pretransformed);
    void ApplyLighting(const FvfLayout& layout);
    void ApplyLights();
    void ApplyMaterial();
    void ApplyStages(const FvfLayout& layout);
    void ApplyStage(DWORD unit, const FvfLayout& layout);
    void BindStageTexture(DWORD unit);
    void SetupArrays(const FvfLayout& layout, const BYTE* vertices, UINT vertexCount, UINT stride);
    void SetClientState(GLenum array, bool enable, bool* current);

    // Holds a counted reference, taken in the constructor and given back in the destructor.
    IDirect3D8* m_pParent;
    // Shared with textures and buffers, and may therefore outlive the device.
    std::shared_ptr<ContextHolder> m_pHolder;
    // Kept because each reset derives the default of the software vertex processing state from it.
    DWORD m_dwBehaviorFlags;
    // The parameters in force, with the real drawable size in place of the requested one. Viewport
    // limits and the row flip in Clear depend on it.
    D3DPRESENT_PARAMETERS m_Pp{};
    // Filled once in InitGL; CreateTexture checks sizes against it.
    D3DCAPS8 m_Caps{};
    bool m_bInScene = false;

    // The shadow state.
    DWORD m_dwRenderStates[kRenderStateCount];
    // This table, the render states and the matrices have no initial value here. SetDefaultState
    // fills them before Create returns the device.
    DWORD m_dwStageStates[kStages][kStageStateCount];
    D3DMATRIX m_World, m_View, m_Projection, m_TextureTransforms[kStages];
    D3DVIEWPORT8 m_Viewport{};
    D3DMATERIAL8 m_Material{};
    // Keyed by the caller's index, which may be sparse or large. An entry appears when a light is
    // first set, enabled or disabled, and a reset removes them all.
    std::map<DWORD, LightSlot> m_Lights;
    // A non-null entry owns one reference; change it through Rebind to keep the count right. The
    // stream and index buffers below follow the same rule.
    Texture* m_pTextures[kStages] = {};
    VertexBuffer* m_pStream = nullptr;
    UINT m_nStreamStride = 0;
    IndexBuffer* m_pIndices = nullptr;
    // Direct3D 8 adds this to each index of an indexed draw from the bound buffers.
    UINT m_nBaseVertex = 0;
    // The vertex format code given to SetVertexShader; 0 until one is set and again after a reset.
    DWORD m_dwFvf = 0;

    // What has changed since it was last sent to GL.
    bool m_bRenderStatesDirty = true;
    bool m_bProjectionDirty = true;
    bool m_bModelViewDirty = true;
    // Raised by light changes and also by a new view matrix.
    bool m_bLightsDirty = true;
    bool m_bMaterialDirty = true;
    bool m_bViewportDirty = true;
    bool m_bStagesDirty = true;
    bool m_bTexturesDirty = true;  // only the bound textures changed
    // In this field and the next, -1 means that no mode is known to be applied.
    int m_nAppliedPretransformed = -1;
    int m_nAppliedLighting = -1;
    GLenum m_nAppliedColorMaterial = 0;
    // A reset puts this value back, so no format counts as applied.
    DWORD m_dwAppliedStageFvf = 0xFFFFFFFF;
    DWORD m_dwAppliedUnits = kStages;
    // The number of texture units in use, between 1 and kStages once InitGL has asked the driver.
    // It can be smaller than the number of stages in the shadow tables.
    DWORD m_dwMaxUnits = kStages;
    bool m_bArrays[4] = {};  // vertex, normal, colour, secondary colour
    bool m_bTexArrays[kStages] = {};
    std::vector<float> m_Positions;  // pre-transformed positions with rhw folded in
    // Identifies a vertex array set-up by its inputs. The base is a plain address without a
    // reference, so it does not keep the memory behind it alive.
    struct ArrayKey {
        const BYTE* base;
        UINT stride;
        DWORD fvf;
        int lighting;
        DWORD units;
        DWORD texIndex[kStages];
    };
    ArrayKey m_AppliedArrays{};
};

}  // namespace d3d8
