// Decoding of DXT1 to DXT5 blocks into RGBA texels, for drivers that cannot take S3TC textures.
#pragma once

#include <d3d8.h>

#include <cstdint>
#include <vector>

namespace d3d8 {

// The level of width x height texels stored as 4 x 4 blocks (blocks holds every block of the level) as
// rows of R, G, B, A bytes, top row first. DXT2 and DXT4 decode as DXT3 and DXT5.
void DecodeDxt(D3DFORMAT format, const uint8_t* blocks, UINT width, UINT height, std::vector<uint8_t>* rgba);

}  // namespace d3d8
