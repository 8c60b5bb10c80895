// Classes: VertexPNT1, VertexPCT2, VertexPRC2T1.
// The three vertex layouts of the renderer's shared buffers, 32 bytes each, with their vertex formats.
#pragma once

#include <d3d8/mathtypes.h>

#include <cstdint>

// Position, normal, one texture pair: models, blended frames, grid meshes.
struct VertexPNT1 {
    float x, y, z;
    float nx, ny, nz;
    float u, v;
};
// Position, diffuse colour, two texture pairs: billboards, particles, ribbons, 3D text, debug shapes.
struct VertexPCT2 {
    float x, y, z;
    D3DCOLOR color;
    float u0, v0;
    float u1, v1;
};
// Screen position with rhw, diffuse and specular colour, one texture pair: 2D quads, sprites and text.
struct VertexPRC2T1 {
    float x, y, z, rhw;
    D3DCOLOR color;
    D3DCOLOR specular;
    float u, v;
};

static_assert(sizeof(VertexPNT1) == 32 && sizeof(VertexPCT2) == 32 && sizeof(VertexPRC2T1) == 32,
              "shared-buffer vertices are 32 bytes");

const uint32_t kFvfPNT1 = 0x112;    // XYZ | NORMAL | TEX1
const uint32_t kFvfPCT2 = 0x242;    // XYZ | DIFFUSE | TEX2
const uint32_t kFvfPRC2T1 = 0x1C4;  // XYZRHW | DIFFUSE | SPECULAR | TEX1
const uint32_t kVertexStride = 32;
