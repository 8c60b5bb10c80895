// Reader of DDS image files: 2D textures, uncompressed RGB, luminance and alpha layouts and DXT1-5
// blocks, with their stored mip levels. Every size is checked against the bytes present.
#pragma once

#include <d3d8.h>

#include <string>
#include <vector>

namespace d3dx8 {

struct DdsImage {
    D3DFORMAT format = D3DFMT_UNKNOWN;
    UINT width = 0;
    UINT height = 0;
    std::vector<std::vector<BYTE>> levels;  // level 0 first, rows as the format stores them
};

bool IsDds(const BYTE* data, size_t size);
// False with the reason in *error for a file this reader refuses.
bool ReadDds(const BYTE* data, size_t size, DdsImage* image, std::string* error);

}  // namespace d3dx8
