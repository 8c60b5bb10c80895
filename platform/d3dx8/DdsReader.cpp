/*
 * Turns a DDS file held in memory into a DdsImage. ReadDds checks the magic, the header fields and
 * the size limits, FormatOf picks a Direct3D format from the pixel layout, and a loop then copies
 * the mip levels, which lie one after another behind the header. Refusals leave the image
 * untouched, except that missing level 0 data is noticed after the format and size are set and the
 * levels cleared. Blocks stay compressed; the one change made to the bytes is the red and blue
 * swap for files in R, G, B, A order.
 */
#include "d3dx8/DdsReader.h"

#include <cstring>

#include "d3d8/Formats.h"

namespace d3dx8 {

namespace {

constexpr size_t kHeaderSize = 128;  // magic and the 124-byte header
// Shares its value with kLuminance below, but this one is tested against the header flags and that
// one against the pixel format flags.
constexpr DWORD kMipMapCountFlag = 0x20000;
constexpr DWORD kAlphaPixels = 0x1, kAlphaOnly = 0x2, kFourCC = 0x4, kRgb = 0x40, kLuminance = 0x20000;
constexpr DWORD kCubeMap = 0x200, kVolume = 0x200000;
constexpr UINT kMaxSize = 4096;

// The copy avoids an unaligned read and takes the bytes in host order, so it fits little-endian
// machines. There is no bounds check: ReadDds first makes sure that the whole header is present.
DWORD Read32(const BYTE* data, size_t offset)
{
    DWORD value;
    std::memcpy(&value, data + offset, 4);
    return value;
}

struct PixelFormat {
    DWORD flags, fourCC, bits, red, green, blue, alpha;
};

// The Direct3D format of the pixel layout; swizzle is set when the bytes are R, G, B, A and must be
// reordered into A8R8G8B8.
D3DFORMAT FormatOf(const PixelFormat& pf, bool* swizzle)
{
    *swizzle = false;
    if (pf.flags & kFourCC) {
        // The D3DFMT_DXT values are the four characters packed into a DWORD, so a match can be
        // cast directly.
        switch (pf.fourCC) {
            case D3DFMT_DXT1:
            case D3DFMT_DXT2:
            case D3DFMT_DXT3:
            case D3DFMT_DXT4:
            case D3DFMT_DXT5:
                return static_cast<D3DFORMAT>(pf.fourCC);
            default:
                return D3DFMT_UNKNOWN;
        }
    }
    const bool alpha = (pf.flags & kAlphaPixels) != 0;
    // The bit count alone is ambiguous, so the colour masks must match exactly: 16 bits with red
    // 0x7C00 is a 5-5-5 layout, with red 0xF800 a 5-6-5 one. The alpha flag then picks between the
    // A and X variants.
    if (pf.flags & kRgb) {
        if (pf.bits == 32 && pf.red == 0xFF0000 && pf.green == 0xFF00 && pf.blue == 0xFF)
            return alpha ? D3DFMT_A8R8G8B8 : D3DFMT_X8R8G8B8;
        if (pf.bits == 32 && pf.red == 0xFF && pf.green == 0xFF00 && pf.blue == 0xFF0000) {
            *swizzle = true;
            return alpha ? D3DFMT_A8R8G8B8 : D3DFMT_X8R8G8B8;
        }
        if (pf.bits == 24 && pf.red == 0xFF0000 && pf.green == 0xFF00 && pf.blue == 0xFF)
            return D3DFMT_R8G8B8;
        if (pf.bits == 16 && pf.red == 0xF800 && pf.green == 0x7E0 && pf.blue == 0x1F)
            return D3DFMT_R5G6B5;
        if (pf.bits == 16 && pf.red == 0x7C00 && pf.green == 0x3E0 && pf.blue == 0x1F)
            return alpha ? D3DFMT_A1R5G5B5 : D3DFMT_X1R5G5B5;
        if (pf.bits == 16 && pf.red == 0xF00 && pf.green == 0xF0 && pf.blue == 0xF)
            return alpha ? D3DFMT_A4R4G4B4 : D3DFMT_X4R4G4B4;
        return D3DFMT_UNKNOWN;
    }
    if ((pf.flags & kLuminance) && pf.bits == 8)
        return D3DFMT_L8;
    if ((pf.flags & kLuminance) && pf.bits == 16 && alpha)
        return D3DFMT_A8L8;
    if ((pf.flags & kAlphaOnly) && pf.bits == 8)
        return D3DFMT_A8;
    return D3DFMT_UNKNOWN;
}

}  // namespace

bool IsDds(const BYTE* data, size_t size) { return size >= 4 && std::memcmp(data, "DDS ", 4) == 0; }

bool ReadDds(const BYTE* data, size_t size, DdsImage* image, std::string* error)
{
    if (!IsDds(data, size) || size < kHeaderSize) {
        *error = "not a DDS file or header cut short";
        return false;
    }
    if (Read32(data, 4) != 124 || Read32(data, 76) != 32) {
        *error = "bad DDS header size";
        return false;
    }
    const DWORD flags = Read32(data, 8);
    const UINT height = Read32(data, 12), width = Read32(data, 16);
    const DWORD mipCount = Read32(data, 28);
    const PixelFormat pf = {Read32(data, 80), Read32(data, 84),  Read32(data, 88), Read32(data, 92),
                            Read32(data, 96), Read32(data, 100), Read32(data, 104)};
    const DWORD caps2 = Read32(data, 112);
    if (caps2 & (kCubeMap | kVolume)) {
        *error = "cube and volume DDS textures are not supported";
        return false;
    }
    if (width == 0 || height == 0 || width > kMaxSize || height > kMaxSize) {
        *error = "DDS size out of range";
        return false;
    }
    bool swizzle = false;
    const D3DFORMAT format = FormatOf(pf, &swizzle);
    if (format == D3DFMT_UNKNOWN) {
        *error = "unsupported DDS pixel format";
        return false;
    }
    const UINT full = d3d8::FullMipCount(width, height);
    // Without the flag, or with a count of 0, just level 0 is read. A count beyond the full chain
    // is cut to it.
    UINT levels = (flags & kMipMapCountFlag) && mipCount > 0 ? mipCount : 1;
    if (levels > full)
        levels = full;
    image->format = format;
    image->width = width;
    image->height = height;
    image->levels.clear();
    size_t offset = kHeaderSize;
    UINT w = width, h = height;
    for (UINT level = 0; level < levels; ++level) {
        const size_t bytes = d3d8::LevelBytes(format, w, h);
        // The subtraction cannot wrap: size is at least 128 here, and offset grows only by amounts
        // that passed this test. With 72 bytes after the header, a 4 x 4 A8R8G8B8 image gets its
        // 64-byte level 0, and the 16-byte level 1 no longer fits.
        if (bytes > size - offset) {
            if (level == 0) {
                *error = "DDS data cut short";
                return false;
            }
            break;  // keep the complete levels
        }
        image->levels.emplace_back(data + offset, data + offset + bytes);
        if (swizzle) {
            std::vector<BYTE>& bits = image->levels.back();
            for (size_t i = 0; i + 3 < bits.size(); i += 4)
                std::swap(bits[i], bits[i + 2]);
        }
        offset += bytes;
        // Each side halves, rounding down, and stops at 1, so 8 x 2 is followed by 4 x 1, 2 x 1
        // and 1 x 1.
        w = w > 1 ? w / 2 : 1;
        h = h > 1 ? h / 2 : 1;
    }
    return true;
}

}  // namespace d3dx8
