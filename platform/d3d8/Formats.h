// Texel layouts of the Direct3D texture formats and their GL upload forms.
#pragma once

#include <d3d8.h>

#include "d3d8/GL.h"

namespace d3d8 {

struct TextureFormat {
    bool supported;
    bool compressed;
    UINT blockBytes;  // bytes per texel, or per 4 x 4 block when compressed
    GLenum internalFormat;
    GLenum format;
    GLenum type;
};

TextureFormat DescribeFormat(D3DFORMAT format);
// Bytes of one row of texels (of 4-texel-high blocks when compressed).
UINT RowPitch(D3DFORMAT format, UINT width);
// Rows of the level as stored (block rows when compressed).
UINT RowCount(D3DFORMAT format, UINT height);
UINT LevelBytes(D3DFORMAT format, UINT width, UINT height);
// Levels of the full mip chain down to 1 x 1.
UINT FullMipCount(UINT width, UINT height);

}  // namespace d3d8
