// A texture loaded through the renderer, with the size of its most detailed level.
#pragma once

#include <d3d8.h>

#include <cstdint>

class Nolt3D;

class CTextureHandle {
public:
    CTextureHandle() = default;
    virtual ~CTextureHandle();
    CTextureHandle(const CTextureHandle&) = delete;
    CTextureHandle& operator=(const CTextureHandle&) = delete;

    // E_FAIL when the renderer cannot load the file.
    HRESULT Load(Nolt3D* renderer, const char* file);
    void Release();

    IDirect3DTexture8* GetTexture() const { return m_pTexture; }
    uint32_t GetWidth() const { return m_nWidth; }
    uint32_t GetHeight() const { return m_nHeight; }

private:
    IDirect3DTexture8* m_pTexture = nullptr;
    uint32_t m_nHeight = 0;
    uint32_t m_nWidth = 0;
};
