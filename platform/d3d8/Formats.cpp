/*
 * Maps each Direct3D texture format to its GL upload form and derives storage sizes from it.
 * RowPitch and RowCount both go through DescribeFormat, and LevelBytes multiplies them, so
 * allocation, locking and upload agree as long as blockBytes is right.
 */
#include "d3d8/Formats.h"

namespace d3d8 {

TextureFormat DescribeFormat(D3DFORMAT format)
{
    switch (format) {
        case D3DFMT_A8R8G8B8:
            // The _REV types read each texel as one packed word with blue in the low bits, which
            // is the A8R8G8B8 layout.
            return {true, false, 4, GL_RGBA8, GL_BGRA, GL_UNSIGNED_INT_8_8_8_8_REV};
        // X formats upload into alpha-less internal formats, so sampling reads alpha 1.
        case D3DFMT_X8R8G8B8:
            return {true, false, 4, GL_RGB8, GL_BGRA, GL_UNSIGNED_INT_8_8_8_8_REV};
        case D3DFMT_R8G8B8:
            return {true, false, 3, GL_RGB8, GL_BGR, GL_UNSIGNED_BYTE};
        case D3DFMT_R5G6B5:
            return {true, false, 2, GL_RGB5, GL_RGB, GL_UNSIGNED_SHORT_5_6_5};
        case D3DFMT_X1R5G5B5:
            return {true, false, 2, GL_RGB5, GL_BGRA, GL_UNSIGNED_SHORT_1_5_5_5_REV};
        case D3DFMT_A1R5G5B5:
            return {true, false, 2, GL_RGB5_A1, GL_BGRA, GL_UNSIGNED_SHORT_1_5_5_5_REV};
        case D3DFMT_A4R4G4B4:
            return {true, false, 2, GL_RGBA4, GL_BGRA, GL_UNSIGNED_SHORT_4_4_4_4_REV};
        case D3DFMT_X4R4G4B4:
            return {true, false, 2, GL_RGB4, GL_BGRA, GL_UNSIGNED_SHORT_4_4_4_4_REV};
        case D3DFMT_A8:
            return {true, false, 1, GL_ALPHA8, GL_ALPHA, GL_UNSIGNED_BYTE};
        case D3DFMT_L8:
            return {true, false, 1, GL_LUMINANCE8, GL_LUMINANCE, GL_UNSIGNED_BYTE};
        case D3DFMT_A8L8:
            return {true, false, 2, GL_LUMINANCE8_ALPHA8, GL_LUMINANCE_ALPHA, GL_UNSIGNED_BYTE};
        case D3DFMT_DXT1:
            // Compressed uploads take only the internal format, so format and type stay 0.
            return {true, true, 8, GL_COMPRESSED_RGBA_S3TC_DXT1_EXT, 0, 0};
        case D3DFMT_DXT2:
        case D3DFMT_DXT3:
            return {true, true, 16, GL_COMPRESSED_RGBA_S3TC_DXT3_EXT, 0, 0};
        case D3DFMT_DXT4:
        case D3DFMT_DXT5:
            return {true, true, 16, GL_COMPRESSED_RGBA_S3TC_DXT5_EXT, 0, 0};
        default:
            // With blockBytes 0, the pitch and level size of an unsupported format come out as 0.
            return {false, false, 0, 0, 0, 0};
    }
}

UINT RowPitch(D3DFORMAT format, UINT width)
{
    const TextureFormat f = DescribeFormat(format);
    // Partial blocks count as whole ones: DXT1 at width 5 is 2 blocks, 16 bytes.
    return f.compressed ? ((width + 3) / 4) * f.blockBytes : width * f.blockBytes;
}

UINT RowCount(D3DFORMAT format, UINT height) { return DescribeFormat(format).compressed ? (height + 3) / 4 : height; }

UINT LevelBytes(D3DFORMAT format, UINT width, UINT height)
{
    return RowPitch(format, width) * RowCount(format, height);
}

// Each side halves and stops at 1 until both are there: 8 x 2, 4 x 1, 2 x 1, 1 x 1 gives 4. A zero
// side counts as 1.
UINT FullMipCount(UINT width, UINT height)
{
    UINT levels = 1;
    while (width > 1 || height > 1) {
        width = width > 1 ? width / 2 : 1;
        height = height > 1 ? height / 2 : 1;
        ++levels;
    }
    return levels;
}

}  // namespace d3d8
