#include "d3d8/Resources.h"

#include <SDL.h>

#include <algorithm>
#include <cstring>

#include "d3d8/Device.h"
#include "d3d8/DxtDecode.h"
#include "d3d8/Formats.h"

namespace d3d8gl {

ContextHolder::~ContextHolder()
{
    if (context) {
        if (SDL_GL_GetCurrentContext() == context)
            SDL_GL_MakeCurrent(window, nullptr);
        SDL_GL_DeleteContext(static_cast<SDL_GLContext>(context));
    }
}

void ContextHolder::MakeCurrent() const
{
    if (context && SDL_GL_GetCurrentContext() != context)
        SDL_GL_MakeCurrent(window, static_cast<SDL_GLContext>(context));
}

template <class Interface>
HRESULT Resource<Interface>::GetDevice(IDirect3DDevice8** device)
{
    if (!device)
        return D3DERR_INVALIDCALL;
    *device = holder_->device;
    if (!*device)
        return D3DERR_INVALIDCALL;
    (*device)->AddRef();
    return S_OK;
}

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
    *desc = {D3DFMT_VERTEXDATA, D3DRTYPE_VERTEXBUFFER, usage_, pool_, Size(), fvf_};
    return S_OK;
}

HRESULT IndexBuffer::GetDesc(D3DINDEXBUFFER_DESC* desc)
{
    if (!desc)
        return D3DERR_INVALIDCALL;
    *desc = {format_, D3DRTYPE_INDEXBUFFER, usage_, pool_, Size()};
    return S_OK;
}

Texture::Texture(std::shared_ptr<ContextHolder> holder, UINT width, UINT height, UINT levels, DWORD usage,
                 D3DFORMAT format, D3DPOOL pool)
    : Resource(std::move(holder)), format_(format), usage_(usage), pool_(pool)
{
    for (UINT i = 0; i < levels; ++i) {
        levels_.push_back({width, height, std::vector<BYTE>(LevelBytes(format, width, height)), true});
        width = std::max(1u, width / 2);
        height = std::max(1u, height / 2);
    }
}

Texture::~Texture()
{
    if (name_) {
        holder_->MakeCurrent();
        glDeleteTextures(1, &name_);
    }
}

DWORD Texture::SetLOD(DWORD lodNew)
{
    const DWORD old = lod_;
    // Only managed textures have a level of detail; the value is clamped to the last level.
    if (pool_ == D3DPOOL_MANAGED) {
        lod_ = std::min<DWORD>(lodNew, static_cast<DWORD>(levels_.size()) - 1);
        holder_->stagesDirty = true;
    }
    return old;
}

HRESULT Texture::GetLevelDesc(UINT level, D3DSURFACE_DESC* desc)
{
    if (!desc || level >= levels_.size())
        return D3DERR_INVALIDCALL;
    const Level& l = levels_[level];
    *desc = {format_, D3DRTYPE_SURFACE, usage_, pool_, static_cast<UINT>(l.bits.size()), D3DMULTISAMPLE_NONE,
             l.width, l.height};
    return S_OK;
}

HRESULT Texture::LockRect(UINT level, D3DLOCKED_RECT* lockedRect, const RECT* rect, DWORD flags)
{
    if (!lockedRect || level >= levels_.size())
        return D3DERR_INVALIDCALL;
    Level& l = levels_[level];
    const UINT pitch = RowPitch(format_, l.width);
    size_t offset = 0;
    if (rect) {
        if (rect->left < 0 || rect->top < 0 || rect->right > static_cast<LONG>(l.width) ||
            rect->bottom > static_cast<LONG>(l.height) || rect->left >= rect->right || rect->top >= rect->bottom)
            return D3DERR_INVALIDCALL;
        const TextureFormat f = DescribeFormat(format_);
        offset = f.compressed ? static_cast<size_t>(rect->top / 4) * pitch + (rect->left / 4) * f.blockBytes
                              : static_cast<size_t>(rect->top) * pitch + rect->left * f.blockBytes;
    }
    lockedRect->Pitch = static_cast<INT>(pitch);
    lockedRect->pBits = l.bits.data() + offset;
    if (!(flags & D3DLOCK_READONLY))
        l.dirty = true;
    return S_OK;
}

HRESULT Texture::UnlockRect(UINT level)
{
    if (level >= levels_.size())
        return D3DERR_INVALIDCALL;
    if (levels_[level].dirty) {
        dirty_ = true;
        holder_->stagesDirty = true;
    }
    return S_OK;
}

void Texture::Upload()
{
    const TextureFormat f = DescribeFormat(format_);
    std::vector<uint8_t> decoded;  // DXT levels as RGBA when the driver has no S3TC
    glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
    for (size_t i = 0; i < levels_.size(); ++i) {
        Level& l = levels_[i];
        if (!l.dirty)
            continue;
        const GLint level = static_cast<GLint>(i);
        if (f.compressed && !holder_->features.s3tc) {
            DecodeDxt(format_, l.bits.data(), l.width, l.height, &decoded);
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
    dirty_ = false;
}

void Texture::Bind(const Sampler& sampler)
{
    if (!name_) {
        glGenTextures(1, &name_);
        glBindTexture(GL_TEXTURE_2D, name_);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAX_LEVEL, static_cast<GLint>(levels_.size()) - 1);
    } else {
        glBindTexture(GL_TEXTURE_2D, name_);
    }
    if (dirty_)
        Upload();
    const GLenum minFilter = levels_.size() > 1 ? sampler.minFilter
                             : sampler.minFilter == GL_NEAREST || sampler.minFilter == GL_NEAREST_MIPMAP_NEAREST ||
                                     sampler.minFilter == GL_NEAREST_MIPMAP_LINEAR
                                 ? GL_NEAREST
                                 : GL_LINEAR;
    if (applied_.minFilter != minFilter) {
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, static_cast<GLint>(minFilter));
        applied_.minFilter = minFilter;
    }
    if (applied_.magFilter != sampler.magFilter) {
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, static_cast<GLint>(sampler.magFilter));
        applied_.magFilter = sampler.magFilter;
    }
    if (applied_.wrapS != sampler.wrapS) {
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, static_cast<GLint>(sampler.wrapS));
        applied_.wrapS = sampler.wrapS;
    }
    if (applied_.wrapT != sampler.wrapT) {
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, static_cast<GLint>(sampler.wrapT));
        applied_.wrapT = sampler.wrapT;
    }
    if (applied_.border != sampler.border) {
        float color[4];
        ColorToFloats(sampler.border, color);
        glTexParameterfv(GL_TEXTURE_2D, GL_TEXTURE_BORDER_COLOR, color);
        applied_.border = sampler.border;
    }
    // The most detailed level used is the larger of the texture's level of detail and the stage's limit.
    const GLint base = static_cast<GLint>(
        std::min<DWORD>(std::max(lod_, sampler.maxMipLevel), static_cast<DWORD>(levels_.size()) - 1));
    if (applied_.baseLevel != base) {
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_BASE_LEVEL, base);
        applied_.baseLevel = base;
    }
    if (applied_.anisotropy != sampler.anisotropy && holder_->features.anisotropy) {
        glTexParameterf(GL_TEXTURE_2D, GL_TEXTURE_MAX_ANISOTROPY_EXT, sampler.anisotropy);
        applied_.anisotropy = sampler.anisotropy;
    }
}

}  // namespace d3d8gl
