/*
 * Keeps the memory copy of each resource and mirrors textures into GL on demand. LockRect hands
 * out the memory copy and marks the level, UnlockRect passes the mark on to the texture and the
 * shared holder, and the next Bind uploads the marked levels. GL names are made in the first Bind,
 * so creating, locking and describing a texture makes no GL calls. The holder is shared by the
 * resources, which lets a texture delete its GL object through the right context.
 */
#include "d3d8/Resources.h"

#include <SDL.h>

#include <algorithm>
#include <cstring>

#include "d3d8/Device.h"
#include "d3d8/DxtDecode.h"
#include "d3d8/Formats.h"

namespace d3d8 {

ContextHolder::~ContextHolder()
{
    // The context is released from this thread before it is deleted, if it is the current one.
    if (context) {
        if (SDL_GL_GetCurrentContext() == context)
            SDL_GL_MakeCurrent(window, nullptr);
        SDL_GL_DeleteContext(static_cast<SDL_GLContext>(context));
    }
}

void ContextHolder::MakeCurrent() const
{
    // Switching contexts is costly, so nothing happens when this one is already current.
    if (context && SDL_GL_GetCurrentContext() != context)
        SDL_GL_MakeCurrent(window, static_cast<SDL_GLContext>(context));
}

template <class Interface>
HRESULT Resource<Interface>::GetDevice(IDirect3DDevice8** device)
{
    if (!device)
        return D3DERR_INVALIDCALL;
    *device = m_pHolder->device;
    // The holder's device is null once the device is released. On success the caller owns the
    // added reference and must release it.
    if (!*device)
        return D3DERR_INVALIDCALL;
    (*device)->AddRef();
    return S_OK;
}

// The member template is defined only in this source file, so each interface that uses it needs an
// explicit instantiation here.
template class Resource<IDirect3DTexture8>;
template class Resource<IDirect3DVertexBuffer8>;
template class Resource<IDirect3DIndexBuffer8>;

template <>
D3DRESOURCETYPE MemoryBuffer<IDirect3DVertexBuffer8>::GetType()
{
    return D3DRTYPE_VERTEXBUFFER;
}
template <>
D3DRESOURCETYPE MemoryBuffer<IDirect3DIndexBuffer8>::GetType()
{
    return D3DRTYPE_INDEXBUFFER;
}

HRESULT VertexBuffer::GetDesc(D3DVERTEXBUFFER_DESC* desc)
{
    if (!desc)
        return D3DERR_INVALIDCALL;
    *desc = {D3DFMT_VERTEXDATA, D3DRTYPE_VERTEXBUFFER, m_dwUsage, m_Pool, Size(), m_dwFvf};
    return S_OK;
}

HRESULT IndexBuffer::GetDesc(D3DINDEXBUFFER_DESC* desc)
{
    if (!desc)
        return D3DERR_INVALIDCALL;
    *desc = {m_Format, D3DRTYPE_INDEXBUFFER, m_dwUsage, m_Pool, Size()};
    return S_OK;
}

Texture::Texture(std::shared_ptr<ContextHolder> holder, UINT width, UINT height, UINT levels, DWORD usage,
                 D3DFORMAT format, D3DPOOL pool)
    : Resource(std::move(holder)), m_Format(format), m_dwUsage(usage), m_Pool(pool)
{
    // Every level starts dirty, so the first Bind defines the whole chain even if nothing was
    // locked. Sides stop at 1: 8 x 2 is followed by 4 x 1, 2 x 1 and 1 x 1.
    for (UINT i = 0; i < levels; ++i) {
        m_Levels.push_back({width, height, std::vector<BYTE>(LevelBytes(format, width, height)), true});
        width = std::max(1u, width / 2);
        height = std::max(1u, height / 2);
    }
}

Texture::~Texture()
{
    // A texture that was never bound has no GL name and needs no context. Otherwise its own
    // context must be current, because names belong to a context.
    if (m_nName) {
        m_pHolder->MakeCurrent();
        glDeleteTextures(1, &m_nName);
    }
}

DWORD Texture::SetLOD(DWORD lodNew)
{
    const DWORD old = m_dwLod;
    // Only managed textures have a level of detail; the value is clamped to the last level.
    if (m_Pool == D3DPOOL_MANAGED) {
        m_dwLod = std::min<DWORD>(lodNew, static_cast<DWORD>(m_Levels.size()) - 1);
        // The new value reaches GL as the base level in Bind, so the stages have to be looked at
        // again.
        m_pHolder->stagesDirty = true;
    }
    return old;
}

HRESULT Texture::GetLevelDesc(UINT level, D3DSURFACE_DESC* desc)
{
    if (!desc || level >= m_Levels.size())
        return D3DERR_INVALIDCALL;
    const Level& l = m_Levels[level];
    *desc = {m_Format, D3DRTYPE_SURFACE, m_dwUsage, m_Pool, static_cast<UINT>(l.bits.size()), D3DMULTISAMPLE_NONE,
             l.width,  l.height};
    return S_OK;
}

HRESULT Texture::LockRect(UINT level, D3DLOCKED_RECT* lockedRect, const RECT* rect, DWORD flags)
{
    if (!lockedRect || level >= m_Levels.size())
        return D3DERR_INVALIDCALL;
    Level& l = m_Levels[level];
    const UINT pitch = RowPitch(m_Format, l.width);
    size_t offset = 0;
    // Without a rectangle the lock starts at the first texel. A rectangle is half-open, must lie
    // inside the level and may not be empty.
    if (rect) {
        if (rect->left < 0 || rect->top < 0 || rect->right > static_cast<LONG>(l.width) ||
            rect->bottom > static_cast<LONG>(l.height) || rect->left >= rect->right || rect->top >= rect->bottom)
            return D3DERR_INVALIDCALL;
        const TextureFormat f = DescribeFormat(m_Format);
        // Compressed offsets count whole blocks: in a DXT1 level 16 wide the pitch is 32, and a
        // rectangle at left 8, top 4 starts at 1 * 32 + 2 * 8 = 48.
        offset = f.compressed ? static_cast<size_t>(rect->top / 4) * pitch + (rect->left / 4) * f.blockBytes
                              : static_cast<size_t>(rect->top) * pitch + rect->left * f.blockBytes;
    }
    lockedRect->Pitch = static_cast<INT>(pitch);
    lockedRect->pBits = l.bits.data() + offset;
    // The whole level is marked, whatever the rectangle, and is uploaded in full later.
    if (!(flags & D3DLOCK_READONLY))
        l.dirty = true;
    return S_OK;
}

HRESULT Texture::UnlockRect(UINT level)
{
    if (level >= m_Levels.size())
        return D3DERR_INVALIDCALL;
    // A level locked only for reading stays unmarked, so unlocking it causes no upload.
    if (m_Levels[level].dirty) {
        m_bDirty = true;
        m_pHolder->stagesDirty = true;
    }
    return S_OK;
}

// Works on the texture bound to GL_TEXTURE_2D, so Bind binds before it calls this.
void Texture::Upload()
{
    const TextureFormat f = DescribeFormat(m_Format);
    std::vector<uint8_t> decoded;  // DXT levels as RGBA when the driver has no S3TC
    // Rows are stored without padding, while GL assumes 4-byte alignment by default: an R8G8B8 row
    // 5 wide is 15 bytes, and GL would step 16.
    glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
    for (size_t i = 0; i < m_Levels.size(); ++i) {
        Level& l = m_Levels[i];
        if (!l.dirty)
            continue;
        const GLint level = static_cast<GLint>(i);
        if (f.compressed && !m_pHolder->features.s3tc) {
            DecodeDxt(m_Format, l.bits.data(), l.width, l.height, &decoded);
            glTexImage2D(GL_TEXTURE_2D, level, GL_RGBA8, l.width, l.height, 0, GL_RGBA, GL_UNSIGNED_BYTE,
                         decoded.data());
        } else if (f.compressed) {
            glCompressedTexImage2D(GL_TEXTURE_2D, level, f.internalFormat, l.width, l.height, 0,
                                   static_cast<GLsizei>(l.bits.size()), l.bits.data());
        } else {
            glTexImage2D(GL_TEXTURE_2D, level, f.internalFormat, l.width, l.height, 0, f.format, f.type, l.bits.data());
        }
        l.dirty = false;
    }
    m_bDirty = false;
}

void Texture::Bind(const Sampler& sampler)
{
    if (!m_nName) {
        glGenTextures(1, &m_nName);
        glBindTexture(GL_TEXTURE_2D, m_nName);
        // GL's default maximum level is 1000. Without this limit a chain that stops before 1 x 1
        // would be incomplete and not be sampled under a mipmap filter.
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAX_LEVEL, static_cast<GLint>(m_Levels.size()) - 1);
    } else {
        glBindTexture(GL_TEXTURE_2D, m_nName);
    }
    if (m_bDirty)
        Upload();
    // A single level has no mipmaps to choose from, so only the nearest or linear part of the
    // filter is kept.
    const GLenum minFilter = m_Levels.size() > 1 ? sampler.minFilter
                             : sampler.minFilter == GL_NEAREST || sampler.minFilter == GL_NEAREST_MIPMAP_NEAREST ||
                                     sampler.minFilter == GL_NEAREST_MIPMAP_LINEAR
                                 ? GL_NEAREST
                                 : GL_LINEAR;
    // From here on each value is sent only when it differs from the one last applied to this
    // texture object; the cached copy must change together with the GL call.
    if (m_Applied.minFilter != minFilter) {
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, static_cast<GLint>(minFilter));
        m_Applied.minFilter = minFilter;
    }
    if (m_Applied.magFilter != sampler.magFilter) {
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, static_cast<GLint>(sampler.magFilter));
        m_Applied.magFilter = sampler.magFilter;
    }
    if (m_Applied.wrapS != sampler.wrapS) {
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, static_cast<GLint>(sampler.wrapS));
        m_Applied.wrapS = sampler.wrapS;
    }
    if (m_Applied.wrapT != sampler.wrapT) {
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, static_cast<GLint>(sampler.wrapT));
        m_Applied.wrapT = sampler.wrapT;
    }
    if (m_Applied.border != sampler.border) {
        float color[4];
        ColorToFloats(sampler.border, color);
        glTexParameterfv(GL_TEXTURE_2D, GL_TEXTURE_BORDER_COLOR, color);
        m_Applied.border = sampler.border;
    }
    // The most detailed level used is the larger of the texture's level of detail and the stage's limit.
    const GLint base = static_cast<GLint>(
        std::min<DWORD>(std::max(m_dwLod, sampler.maxMipLevel), static_cast<DWORD>(m_Levels.size()) - 1));
    // With 4 levels, a level of detail of 1 and a stage limit of 5, the base is min(5, 3) = 3, so
    // it always names an existing level.
    if (m_Applied.baseLevel != base) {
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_BASE_LEVEL, base);
        m_Applied.baseLevel = base;
    }
    // The parameter is unknown to a driver without the extension, so it is never sent there.
    if (m_Applied.anisotropy != sampler.anisotropy && m_pHolder->features.anisotropy) {
        glTexParameterf(GL_TEXTURE_2D, GL_TEXTURE_MAX_ANISOTROPY_EXT, sampler.anisotropy);
        m_Applied.anisotropy = sampler.anisotropy;
    }
}

}  // namespace d3d8
