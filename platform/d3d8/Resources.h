// The device's resources: vertex and index buffers and textures, each held in memory (readable whatever
// the usage flags) and, for textures, mirrored in a GL texture object uploaded when it is next bound.
#pragma once

#include <d3d8.h>

#include <memory>
#include <vector>

#include "d3d8/GL.h"
#include "d3d8/GLFeatures.h"
#include "win32/RefCounted.h"

struct SDL_Window;

namespace d3d8 {

class Device;

// The GL context of one device. Resources keep it alive so that they can delete their GL objects after
// the device itself is gone.
struct ContextHolder {
    SDL_Window* window = nullptr;
    void* context = nullptr;   // SDL_GLContext
    Device* device = nullptr;  // null once the device is released
    bool stagesDirty = true;   // a bound texture's contents or level of detail changed
    GLuint whiteTexture = 0;   // one opaque white texel, bound to stages that have no texture
    GLFeatures features;       // what the driver offers, found when the device was created
    ~ContextHolder();
    void MakeCurrent() const;
};

using win32::RefCounted;

template <class Interface>
class Resource : public RefCounted<Interface> {
public:
    explicit Resource(std::shared_ptr<ContextHolder> holder) : m_pHolder(std::move(holder)) {}
    HRESULT GetDevice(IDirect3DDevice8** device) override;

protected:
    std::shared_ptr<ContextHolder> m_pHolder;
};

// The last sampler values applied to a GL texture object, so that only changes are sent.
struct SamplerState {
    GLenum minFilter = 0, magFilter = 0, wrapS = 0, wrapT = 0;
    DWORD border = 0xFFFFFFFF;
    GLint baseLevel = -1;
    float anisotropy = -1.0f;
};

class Texture : public Resource<IDirect3DTexture8> {
public:
    Texture(std::shared_ptr<ContextHolder> holder, UINT width, UINT height, UINT levels, DWORD usage, D3DFORMAT format,
            D3DPOOL pool);
    ~Texture() override;

    D3DRESOURCETYPE GetType() override { return D3DRTYPE_TEXTURE; }
    DWORD SetLOD(DWORD lodNew) override;
    DWORD GetLOD() override { return m_dwLod; }
    DWORD GetLevelCount() override { return static_cast<DWORD>(m_Levels.size()); }
    HRESULT GetLevelDesc(UINT level, D3DSURFACE_DESC* desc) override;
    HRESULT LockRect(UINT level, D3DLOCKED_RECT* lockedRect, const RECT* rect, DWORD flags) override;
    HRESULT UnlockRect(UINT level) override;

    // Binds the GL texture to the active unit, uploading changed levels and applying the sampler states
    // given (Direct3D keeps them per stage, GL per texture). Needs the device's context current.
    struct Sampler {
        GLenum minFilter, magFilter, wrapS, wrapT;
        DWORD border;
        DWORD maxMipLevel;
        float anisotropy;
    };
    void Bind(const Sampler& sampler);

private:
    struct Level {
        UINT width, height;
        std::vector<BYTE> bits;
        bool dirty;
    };
    void Upload();

    D3DFORMAT m_Format;
    DWORD m_dwUsage;
    D3DPOOL m_Pool;
    std::vector<Level> m_Levels;
    DWORD m_dwLod = 0;
    GLuint m_nName = 0;
    bool m_bDirty = true;
    SamplerState m_Applied;
};

// Vertex and index buffers differ only in their descriptions.
template <class Interface>
class MemoryBuffer : public Resource<Interface> {
public:
    MemoryBuffer(std::shared_ptr<ContextHolder> holder, UINT length, DWORD usage, D3DPOOL pool)
        : Resource<Interface>(std::move(holder)), m_Data(length), m_dwUsage(usage), m_Pool(pool)
    {}

    D3DRESOURCETYPE GetType() override;
    HRESULT Lock(UINT offsetToLock, UINT sizeToLock, BYTE** data, DWORD /*flags*/) override
    {
        if (!data)
            return D3DERR_INVALIDCALL;
        *data = nullptr;
        if (offsetToLock > m_Data.size() || sizeToLock > m_Data.size() - offsetToLock)
            return D3DERR_INVALIDCALL;
        *data = m_Data.data() + offsetToLock;
        ++m_nLocks;
        return S_OK;
    }
    HRESULT Unlock() override
    {
        if (m_nLocks == 0)
            return D3DERR_INVALIDCALL;
        --m_nLocks;
        return S_OK;
    }
    const BYTE* Data() const { return m_Data.data(); }
    UINT Size() const { return static_cast<UINT>(m_Data.size()); }

protected:
    std::vector<BYTE> m_Data;
    DWORD m_dwUsage;
    D3DPOOL m_Pool;
    UINT m_nLocks = 0;
};

class VertexBuffer : public MemoryBuffer<IDirect3DVertexBuffer8> {
public:
    VertexBuffer(std::shared_ptr<ContextHolder> holder, UINT length, DWORD usage, DWORD fvf, D3DPOOL pool)
        : MemoryBuffer(std::move(holder), length, usage, pool), m_dwFvf(fvf)
    {}
    HRESULT GetDesc(D3DVERTEXBUFFER_DESC* desc) override;

private:
    DWORD m_dwFvf;
};

class IndexBuffer : public MemoryBuffer<IDirect3DIndexBuffer8> {
public:
    IndexBuffer(std::shared_ptr<ContextHolder> holder, UINT length, DWORD usage, D3DFORMAT format, D3DPOOL pool)
        : MemoryBuffer(std::move(holder), length, usage, pool), m_Format(format)
    {}
    HRESULT GetDesc(D3DINDEXBUFFER_DESC* desc) override;
    UINT IndexSize() const { return m_Format == D3DFMT_INDEX32 ? 4 : 2; }

private:
    D3DFORMAT m_Format;
};

}  // namespace d3d8
