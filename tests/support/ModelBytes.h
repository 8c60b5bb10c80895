// The tests' one builder of UKV1 model images, written field by field so that any count or section can be
// broken; by default numbered values, or the geometry, tags and shapes a test gives.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

struct ModelBytes {
    uint32_t version = 2, frames = 2, faces = 1, vertices = 3, tags = 1, weights = 1;
    uint32_t spheres = 1, boxes = 1;
    std::vector<uint32_t> indices{0, 1, 2};
    const char* magic = "UKV1";
    char tagName[16] = "Hook";          // the 16 bytes of every tag's name, unless tagNames is set
    std::vector<std::string> tagNames;  // one per tag, zero-padded to 16 bytes
    std::vector<float> geometry;        // F x V x 8 floats; empty: numbered values
    std::vector<float> tagMatrices;     // F x T x 16 floats, frame by frame; empty: numbered values
    std::vector<float> sphereValues;    // S x 4 floats; empty: numbered values

    // The header states the counts; the sections hold at most 1024 records of each, so that a huge count
    // meets a short file.
    std::vector<uint8_t> Build() const;
};

void WriteModelFile(const std::string& path, const ModelBytes& model);
