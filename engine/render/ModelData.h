// The contents of one UKV1 model file, read and checked on the CPU side before any device object exists.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "engine/render/ModelFormat.h"

struct CModelData {
    CModelHeader header{};
    std::vector<uint16_t> indices;        // 3 T, each below V
    std::vector<VertexPNT1> vertices;     // F x V, frame after frame
    std::vector<std::string> tagNames;    // G names, at most 15 characters each
    std::vector<D3DXMATRIX> tagMatrices;  // F x G: all tags of frame 0, then frame 1, ...
    // Per vertex its weight pairs (only when the weights flag is set); no drawing uses them.
    std::vector<std::vector<CModelWeight>> weights;
    std::vector<CCollisionSphere> spheres;
    std::vector<OrientedBox> boxes;

    // Reads a whole file image. Every count, index and length is checked against the bytes present; on a
    // fault the result is false, |error| says what is wrong and this object is left empty. A wrong magic
    // or a version of 0 is not a fault of the bytes: such a file reads, and the model built from it is
    // invalid.
    bool Parse(const uint8_t* data, size_t size, std::string& error);
    // Reads the file |path| and parses it; a file that cannot be read is a fault too.
    bool ParseFile(const char* path, std::string& error);
    void Clear();

    const VertexPNT1* FrameVertices(uint32_t frame) const
    {
        return vertices.data() + static_cast<size_t>(frame) * header.vertexCount;
    }
    const D3DXMATRIX* FrameTagMatrices(uint32_t frame) const
    {
        return tagMatrices.data() + static_cast<size_t>(frame) * header.tagCount;
    }
};
