/*
 * Owns one texture at a time: Load releases the old one, then takes the new texture's size from
 * level 0.
 */
#include "engine/render/TextureHandle.h"

#include "engine/core/SafeRelease.h"

#include "engine/render/Nolt3D.h"

CTextureHandle::~CTextureHandle() { Release(); }

HRESULT CTextureHandle::Load(Nolt3D* renderer, const char* file)
{
    Release();
    // A success code without a texture counts as failure.
    if (FAILED(renderer->LoadTexture(file, &m_pTexture)) || !m_pTexture) {
        m_pTexture = nullptr;
        return E_FAIL;
    }
    D3DSURFACE_DESC desc;
    m_pTexture->GetLevelDesc(0, &desc);
    m_nHeight = desc.Height;
    m_nWidth = desc.Width;
    return S_OK;
}

void CTextureHandle::Release() { SafeRelease(m_pTexture); }
