// The renderer: the Direct3D interface and device, the adapter's display modes, the presentation
// parameters, the three shared vertex buffers all immediate drawing goes through, the world matrix
// stack, the device's default material and the camera in use.
#pragma once

#include <d3d8.h>
#include <d3dx8.h>

#include <cstdint>

#include "engine/core/PointerList.h"
#include "engine/frame/Proto.h"
#include "engine/render/SharedBuffer.h"

class CBitmapFont;
class CCamera;
class CModel;
class CFrustum;

typedef CPointerListT<D3DDISPLAYMODE> CDisplayModeList;

class Nolt3D {
public:
    Nolt3D();
    virtual ~Nolt3D();
    Nolt3D(const Nolt3D&) = delete;
    Nolt3D& operator=(const Nolt3D&) = delete;

    // Builds everything; on a failure releases what it made and returns the failing code.
    HRESULT Create(HWND window, int32_t width, int32_t height, uint8_t bitsPerPixel, BOOL fullScreen,
                   D3DMULTISAMPLE_TYPE multiSample, BOOL vsync, uint32_t pnt1Count, uint32_t pct2Count,
                   uint32_t prc2t1Count, CProto* log, BOOL vertexShader, BOOL lockableBackBuffer);
    // Switches the device to another mode; the lockable-back-buffer choice of Create stays.
    HRESULT Reset(int32_t width, int32_t height, uint8_t bitsPerPixel, BOOL fullScreen, D3DMULTISAMPLE_TYPE multiSample,
                  BOOL vsync);
    // 1 usable, 0 lost (or its reset failed), -1 just reset.
    int CheckDevice();
    void ReleaseDeviceObjects();

    // The loaders of the resource handlers; each logs "loading FILE... OK" or "... FAILED (code)".
    HRESULT LoadTexture(const char* file, IDirect3DTexture8** texture);
    HRESULT LoadFont(const char* file, CBitmapFont** font);
    HRESULT LoadModel(const char* file, CModel** model);

    // The first list record of that size whose format belongs to the depth's format set, or null.
    const D3DDISPLAYMODE* FindDisplayMode(int32_t width, int32_t height, uint8_t bitsPerPixel) const;

    IDirect3DDevice8* GetDevice() const { return m_pDevice; }
    CProto* GetLog() const { return m_pLog; }
    ID3DXMatrixStack* GetMatrixStack() const { return m_pMatrixStack; }
    CCamera* GetCamera() const { return m_pCamera; }
    void SetCamera(CCamera* camera) { m_pCamera = camera; }
    D3DPRESENT_PARAMETERS* GetPresentParams() { return &m_PresentParams; }
    CDisplayModeList* GetDisplayModeList() { return &m_DisplayModes; }
    const D3DMATERIAL8& GetDefaultMaterial() const { return m_DefaultMaterial; }

    // Immediate drawing through the shared buffers: D3DERR_INVALIDCALL (nothing drawn) when the buffer holds
    // fewer vertices than the call needs, the code of a failed lock, else the result of the draw. Screen
    // quads are pre-transformed; the others use the device's world matrix unless said otherwise.
    HRESULT DrawQuad2D(const D3DXVECTOR3& position, float width, float height, D3DCOLOR colour, float uLeft, float vTop,
                       float uRight, float vBottom);
    HRESULT DrawRotatedQuad2D(const D3DXVECTOR3& centre, float width, float height, D3DCOLOR colour, float angle);
    // A camera-facing quad at the position; the device's world matrix is put back afterwards.
    HRESULT DrawBillboard(const D3DXVECTOR3& position, float halfWidth, float halfHeight, D3DCOLOR colour,
                          CCamera* camera);
    // Sets no texture on stage 0 and leaves it so.
    HRESULT DrawWireBox(const D3DXVECTOR3& centre, const D3DXVECTOR3& halfExtents, const D3DXVECTOR3& axis0,
                        const D3DXVECTOR3& axis1, const D3DXVECTOR3& axis2, D3DCOLOR colour);
    HRESULT DrawWireSphere(const D3DXVECTOR3& centre, float radius, D3DCOLOR colour, uint32_t segments);
    HRESULT DrawGridMesh(const void* points, uint32_t stride, uint32_t nx, uint32_t ny, int32_t smoothNormals,
                         int32_t backSide);

    // Bitmap-font text, six vertices per byte (a line feed starts a new line on the screen; in the scene it
    // is drawn as its own cell). Texture and blending are the caller's. An empty text succeeds at once.
    HRESULT DrawText2D(const D3DXVECTOR3& position, const char* text, uint32_t length, CBitmapFont* font,
                       uint32_t textureWidth, uint32_t textureHeight, D3DCOLOR colour, float scaleX, float scaleY,
                       float spacing);
    // The screen text laid out as DrawText2D does, every vertex then transformed by the matrix.
    HRESULT DrawTextTransformed(const D3DXVECTOR3& position, const D3DXMATRIX& matrix, const char* text,
                                uint32_t length, CBitmapFont* font, uint32_t textureWidth, uint32_t textureHeight,
                                D3DCOLOR colour, float scaleX, float scaleY, float spacing);
    // The sum over all bytes of (cell width x scale + spacing x scale).
    float GetTextWidth(const char* text, uint32_t length, CBitmapFont* font, float scale, float spacing);
    // Camera-facing text whose bottom-left corner is the position; leaves its own world matrix set.
    HRESULT DrawText3D(const D3DXVECTOR3& position, CCamera* camera, const char* text, uint32_t length,
                       CBitmapFont* font, uint32_t textureWidth, uint32_t textureHeight, D3DCOLOR colour, float scaleX,
                       float scaleY, float spacing);

    // The ray under a screen point and the selection volume of a dragged rectangle, through the device's
    // viewport, view and projection (the camera must have been applied since it last changed).
    void GetPickRay(CCamera* camera, int x, int y, D3DXVECTOR3* origin, D3DXVECTOR3* direction);
    void BuildFrustumFromRect(CCamera* camera, int left, int top, int right, int bottom, CFrustum* frustum);

    SharedBuffer SharedPNT1() const { return SharedBuffer{m_pVBPNT1, m_nPNT1Count, kFvfPNT1}; }
    SharedBuffer SharedPCT2() const { return SharedBuffer{m_pVBPCT2, m_nPCT2Count, kFvfPCT2}; }
    SharedBuffer SharedPRC2T1() const { return SharedBuffer{m_pVBPRC2T1, m_nPRC2T1Count, kFvfPRC2T1}; }

    // The largest shared-buffer count accepted; larger requests are cut to it.
    static constexpr uint32_t kMaxSharedVertices = 1u << 20;

    // Read directly by the drawing code.
    D3DCAPS8 m_Caps;
    IDirect3DVertexBuffer8* m_pVBPNT1;
    uint32_t m_nPNT1Count;
    IDirect3DVertexBuffer8* m_pVBPCT2;
    uint32_t m_nPCT2Count;
    IDirect3DVertexBuffer8* m_pVBPRC2T1;
    uint32_t m_nPRC2T1Count;

private:
    struct RequestedMode {
        int32_t width;
        int32_t height;
        uint8_t bitsPerPixel;
        BOOL fullScreen;
        D3DMULTISAMPLE_TYPE multiSample;
        BOOL vsync;
        BOOL lockable;
    };

    HRESULT InitPresentParams();
    void ListDisplayModes();
    HRESULT CreateSharedBuffer(const char* name, uint32_t count, DWORD fvf, IDirect3DVertexBuffer8** buffer,
                               uint32_t* capacity);
    void SetSamplerDefaults();
    // Logs "<step>... FAILED" (level 3), the code and an empty line, releases everything, returns the code.
    HRESULT Fail(const char* step, HRESULT code);
    // Logs the outcome of loading a file and returns the code.
    HRESULT LogLoad(const char* file, HRESULT code);
    // A new object loaded by load(object); null in *out and the code on failure.
    template <class T, class Load>
    HRESULT LoadObject(const char* file, T** out, Load load);

    CProto* m_pLog;
    IDirect3D8* m_pD3D;
    IDirect3DDevice8* m_pDevice;
    D3DPRESENT_PARAMETERS m_PresentParams;
    D3DMATERIAL8 m_DefaultMaterial;
    ID3DXMatrixStack* m_pMatrixStack;
    CCamera* m_pCamera;
    CDisplayModeList m_DisplayModes;
    RequestedMode m_Requested;
};
