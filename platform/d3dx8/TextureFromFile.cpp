// D3DXCreateTextureFromFileA: image files through stb_image, DDS files through our own reader.
#include <d3dx8tex.h>

#include <SDL.h>

#include <algorithm>
#include <cstring>
#include <fstream>
#include <iterator>
#include <string>

#include "d3d8/Formats.h"
#include "d3dx8/DdsReader.h"
#include "d3dx8/ImageDecode.h"

namespace {

// Loads an image file into a managed texture. The whole file is read into memory, tested for DDS
// first and otherwise decoded as an ordinary image. Decoded images are scaled to power-of-two
// sides and get a full mip chain, while DDS files mostly keep their stored levels and size. Both
// paths end in FillLevel, which copies one level at a time, and both release the texture if a
// level fails.
constexpr UINT kMaxTextureSize = 4096;

// Doubles from 1 until the value is reached or the cap is hit: 300 gives 512, 0 gives 1, and 5000
// stops at 4096, so a larger image is scaled down.
UINT NextPowerOfTwo(UINT value)
{
    UINT result = 1;
    while (result < value && result < kMaxTextureSize)
        result <<= 1;
    return result;
}

bool ReadFile(const char* path, std::vector<BYTE>* bytes)
{
    std::ifstream file(path, std::ios::binary);
    if (!file)
        return false;
    bytes->assign(std::istreambuf_iterator<char>(file), std::istreambuf_iterator<char>());
    return !file.bad();
}

// Copies one level's rows into the locked texture level.
HRESULT FillLevel(IDirect3DTexture8* texture, UINT level, const BYTE* bits, D3DFORMAT format, UINT width, UINT height)
{
    D3DLOCKED_RECT locked;
    const HRESULT result = texture->LockRect(level, &locked, nullptr, 0);
    if (FAILED(result))
        return result;
    // Source rows are tightly packed, while the locked surface may have a wider pitch, so the two
    // sides advance by different strides and the copy goes row by row.
    const UINT pitch = d3d8::RowPitch(format, width), rows = d3d8::RowCount(format, height);
    for (UINT row = 0; row < rows; ++row)
        std::memcpy(static_cast<BYTE*>(locked.pBits) + static_cast<size_t>(row) * locked.Pitch,
                    bits + static_cast<size_t>(row) * pitch, pitch);
    return texture->UnlockRect(level);
}

HRESULT CreateFromImage(IDirect3DDevice8* device, d3dx8::Image image, IDirect3DTexture8** texture)
{
    const UINT width = NextPowerOfTwo(image.width), height = NextPowerOfTwo(image.height);
    if (width != image.width || height != image.height)
        image = d3dx8::Resize(image, width, height);
    const D3DFORMAT format = image.hasAlpha ? D3DFMT_A8R8G8B8 : D3DFMT_X8R8G8B8;
    const UINT levels = d3d8::FullMipCount(width, height);
    HRESULT result = device->CreateTexture(width, height, levels, 0, format, D3DPOOL_MANAGED, texture);
    if (FAILED(result))
        return result;
    for (UINT level = 0; level < levels && SUCCEEDED(result); ++level) {
        // Each level is halved from the one before it, so the levels must be filled in order,
        // starting from the full-size image.
        if (level > 0)
            image = d3dx8::HalveImage(image);
        result = FillLevel(*texture, level, image.bgra.data(), format, image.width, image.height);
    }
    // A partly filled texture is released and the pointer cleared, so the caller does not receive
    // one on failure.
    if (FAILED(result)) {
        (*texture)->Release();
        *texture = nullptr;
    }
    return result;
}

HRESULT CreateFromDds(IDirect3DDevice8* device, const d3dx8::DdsImage& dds, IDirect3DTexture8** texture)
{
    // A single-level uncompressed 32-bit file gets its mip chain built; otherwise the stored levels are used.
    const bool buildChain = dds.levels.size() == 1 && (dds.format == D3DFMT_A8R8G8B8 || dds.format == D3DFMT_X8R8G8B8);
    if (buildChain) {
        // The alpha flag mirrors the DDS format, so CreateFromImage picks the same format again;
        // it also scales sides that are not powers of two.
        d3dx8::Image image{dds.width, dds.height, dds.format == D3DFMT_A8R8G8B8, dds.levels[0]};
        return CreateFromImage(device, image, texture);
    }
    const UINT levels = static_cast<UINT>(dds.levels.size());
    HRESULT result = device->CreateTexture(dds.width, dds.height, levels, 0, dds.format, D3DPOOL_MANAGED, texture);
    if (FAILED(result))
        return result;
    UINT width = dds.width, height = dds.height;
    for (UINT level = 0; level < levels && SUCCEEDED(result); ++level) {
        result = FillLevel(*texture, level, dds.levels[level].data(), dds.format, width, height);
        // Sides halve separately and stop at 1, so 8x2 goes to 4x1, 2x1 and 1x1.
        width = std::max(1u, width / 2);
        height = std::max(1u, height / 2);
    }
    if (FAILED(result)) {
        (*texture)->Release();
        *texture = nullptr;
    }
    return result;
}

}  // namespace

HRESULT WINAPI D3DXCreateTextureFromFileA(IDirect3DDevice8* device, LPCSTR srcFile, IDirect3DTexture8** texture)
{
    if (!device || !srcFile || !texture)
        return D3DERR_INVALIDCALL;
    *texture = nullptr;
    std::vector<BYTE> bytes;
    if (!ReadFile(srcFile, &bytes))
        return D3DERR_INVALIDCALL;
    if (d3dx8::IsDds(bytes.data(), bytes.size())) {
        d3dx8::DdsImage dds;
        std::string error;
        if (!d3dx8::ReadDds(bytes.data(), bytes.size(), &dds, &error)) {
            SDL_Log("D3DX: %s: %s", srcFile, error.c_str());
            return D3DXERR_INVALIDDATA;
        }
        return CreateFromDds(device, dds, texture);
    }
    d3dx8::Image image;
    if (!d3dx8::DecodeImage(bytes.data(), bytes.size(), &image))
        return D3DXERR_INVALIDDATA;
    return CreateFromImage(device, std::move(image), texture);
}
