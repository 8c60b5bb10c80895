// UKV1 file images for tests, written field by field so that any count or section can be broken.
#pragma once

#include <cstdint>
#include <fstream>
#include <string>
#include <vector>

// Writes UKV1 images field by field, so that tests can break any count or section.
struct ModelBytes {
    uint32_t version = 2, frames = 2, faces = 1, vertices = 3, tags = 1, weights = 1;
    uint32_t spheres = 1, boxes = 1;
    std::vector<uint32_t> indices{0, 1, 2};
    const char* magic = "UKV1";
    char tagName[16] = "Hook";
    std::vector<float> geometry;      // F x V x 8 floats; empty: numbered values
    std::vector<float> sphereValues;  // S x 4 floats; empty: numbered values

    // The header states the counts; the sections hold at most 1024 records of each, so that a huge count
    // meets a short file.
    std::vector<uint8_t> Build() const
    {
        const uint32_t frames = Few(this->frames), vertices = Few(this->vertices), tags = Few(this->tags);
        const uint32_t spheres = Few(this->spheres), boxes = Few(this->boxes);
        std::vector<uint8_t> out;
        out.insert(out.end(), magic, magic + 4);
        U32(out, version);
        out.insert(out.end(), 64, 0xAB);
        for (uint32_t v : {this->frames, faces, this->vertices, this->tags, weights})
            U32(out, v);
        for (uint32_t i : indices)
            U32(out, i);
        for (uint32_t f = 0; f < frames; ++f)
            for (uint32_t v = 0; v < vertices; ++v)
                for (int k = 0; k < 8; ++k)
                    F32(out, geometry.empty() ? f * 100.0f + v * 10.0f + k : geometry[(f * vertices + v) * 8 + k]);
        for (uint32_t t = 0; t < tags; ++t)
            out.insert(out.end(), tagName, tagName + 16);
        for (uint32_t i = 0; i < tags * frames * 16; ++i)
            F32(out, static_cast<float>(i));
        if (weights)
            for (uint32_t v = 0; v < vertices; ++v) {
                U32(out, v);  // vertex v has v pairs
                for (uint32_t p = 0; p < v; ++p) {
                    U32(out, p);
                    U32(out, 7);
                }
            }
        if (version > 1) {
            U32(out, this->spheres);
            U32(out, this->boxes);
            for (uint32_t i = 0; i < spheres * 4; ++i)
                F32(out, sphereValues.empty() ? 0.5f + i : sphereValues[i]);
            for (uint32_t i = 0; i < boxes * 15; ++i)
                F32(out, 1.5f + i);
        }
        return out;
    }
    static uint32_t Few(uint32_t count) { return count < 1024 ? count : 1024; }
    static void U32(std::vector<uint8_t>& out, uint32_t v)
    {
        const auto* b = reinterpret_cast<const uint8_t*>(&v);
        out.insert(out.end(), b, b + 4);
    }
    static void F32(std::vector<uint8_t>& out, float v)
    {
        const auto* b = reinterpret_cast<const uint8_t*>(&v);
        out.insert(out.end(), b, b + 4);
    }
};

inline void WriteModelFile(const std::string& path, const ModelBytes& model)
{
    const std::vector<uint8_t> bytes = model.Build();
    std::ofstream(path, std::ios::binary)
        .write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
}
