// Classes: CModelHeader, CCollisionSphere, CModelWeight.
// Record layouts of the UKV1 model file: little-endian, no padding between sections. The model loader
// (ModelData.cpp) and the model builder tool (tools/modelbuilder) share them, so both read and write the
// same bytes.
#pragma once

#include <cstdint>

#include <d3dx8math.h>

#include "engine/render/Frustum.h"
#include "engine/render/Vertices.h"

namespace ukv1 {

constexpr char kMagic[4] = {'U', 'K', 'V', '1'};
constexpr uint32_t kHeaderSize = 92;
constexpr uint32_t kIndexSize = 4;     // one file index; three per triangle
constexpr uint32_t kVertexSize = 32;   // position, normal, u, v
constexpr uint32_t kTagNameSize = 16;  // zero-terminated, at most 15 characters
constexpr uint32_t kMatrixSize = 64;   // 16 floats in row-major order
constexpr uint32_t kWeightPairSize = 8;
constexpr uint32_t kSphereSize = 16;
constexpr uint32_t kBoxSize = 60;
// Draw calls add frame x V as base vertex to 16-bit indices.
constexpr uint32_t kMaxVertices = 65536;
// Versions above 1 carry the collision section.
constexpr uint32_t kCollisionVersion = 2;

}  // namespace ukv1

// The first 92 bytes of the file.
struct CModelHeader {
    char magic[4];
    uint32_t version;
    uint8_t reserved[64];  // not interpreted
    uint32_t frameCount;   // F
    uint32_t faceCount;    // T
    uint32_t vertexCount;  // V, per frame
    uint32_t tagCount;     // G
    uint32_t weightsFlag;  // W: non-zero when a weight section follows the tag matrices
};
static_assert(sizeof(CModelHeader) == ukv1::kHeaderSize, "UKV1 header is 92 bytes");

// Vertices are stored in the renderer's PNT1 layout.
static_assert(sizeof(VertexPNT1) == ukv1::kVertexSize, "UKV1 vertex is 32 bytes");

struct CCollisionSphere {
    float x, y, z;
    float radius;
};
static_assert(sizeof(CCollisionSphere) == ukv1::kSphereSize, "UKV1 sphere is 16 bytes");

// A collision box is stored as an OrientedBox: centre, half extents and the three unit axes.
static_assert(sizeof(OrientedBox) == ukv1::kBoxSize, "UKV1 box is 60 bytes");

// One weight pair of a vertex; the file gives no meaning to the two values.
struct CModelWeight {
    uint32_t first;
    uint32_t second;
};
static_assert(sizeof(CModelWeight) == ukv1::kWeightPairSize, "UKV1 weight pair is 8 bytes");

static_assert(sizeof(D3DXMATRIX) == ukv1::kMatrixSize, "UKV1 tag matrix is a D3DXMATRIX");
