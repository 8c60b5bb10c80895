// Decoding of BMP, TGA, PNG and JPG files and the resampling the texture loader needs, over stb_image.
#pragma once

#include <d3d8.h>

#include <vector>

namespace d3dx8 {

// Pixels in A8R8G8B8 memory order (bytes B, G, R, A), top row first.
struct Image {
    UINT width = 0;
    UINT height = 0;
    bool hasAlpha = false;
    std::vector<BYTE> bgra;
};

bool DecodeImage(const BYTE* data, size_t size, Image* image);
// The image resampled to the given size.
Image Resize(const Image& image, UINT width, UINT height);
// The next level of a mip chain: each texel the mean of the 2 x 2 (or 2 x 1) block above it.
Image HalveImage(const Image& image);

}  // namespace d3dx8
