/*
 * Serialises a model description into the bytes of a model file, section after section, in memory
 * or straight to disk. The header carries the counts as stated, while the section loops run on
 * capped copies of them. Values not supplied by the test are numbered by position, so a reader
 * that lands on the wrong field gets a visibly wrong number.
 */
#include "ModelBytes.h"

#include <cstring>
#include <fstream>

namespace {

uint32_t Few(uint32_t count) { return count < 1024 ? count : 1024; }

// Bytes go out in the machine's own order.
void U32(std::vector<uint8_t>& out, uint32_t v)
{
    const auto* b = reinterpret_cast<const uint8_t*>(&v);
    out.insert(out.end(), b, b + 4);
}

void F32(std::vector<uint8_t>& out, float v)
{
    const auto* b = reinterpret_cast<const uint8_t*>(&v);
    out.insert(out.end(), b, b + 4);
}

void TagName(std::vector<uint8_t>& out, const ModelBytes& model, uint32_t tag)
{
    char name[16];
    if (tag < model.tagNames.size()) {
        std::memset(name, 0, sizeof(name));
        // At most 15 characters are copied, so a zero always ends the name; the shared tagName is
        // copied raw and may fill all 16 bytes.
        std::strncpy(name, model.tagNames[tag].c_str(), sizeof(name) - 1);
    } else {
        std::memcpy(name, model.tagName, sizeof(name));
    }
    out.insert(out.end(), name, name + 16);
}

void Weights(std::vector<uint8_t>& out, uint32_t vertices)
{
    for (uint32_t v = 0; v < vertices; ++v) {
        // Three vertices have 0, 1 and 2 pairs: 3 counts and 6 pair words.
        U32(out, v);  // vertex v has v pairs
        for (uint32_t p = 0; p < v; ++p) {
            U32(out, p);
            U32(out, 7);
        }
    }
}

}  // namespace

std::vector<uint8_t> ModelBytes::Build() const
{
    // The locals hide the members of the same name; this-> reaches the stated count.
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
    // Frame 1, vertex 2, component 3 gets 123.
    for (uint32_t f = 0; f < frames; ++f)
        for (uint32_t v = 0; v < vertices; ++v)
            for (int k = 0; k < 8; ++k)
                F32(out, geometry.empty() ? f * 100.0f + v * 10.0f + k : geometry[(f * vertices + v) * 8 + k]);
    for (uint32_t t = 0; t < tags; ++t)
        TagName(out, *this, t);
    for (uint32_t i = 0; i < tags * frames * 16; ++i)
        F32(out, tagMatrices.empty() ? static_cast<float>(i) : tagMatrices[i]);
    if (weights)
        Weights(out, vertices);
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

void WriteModelFile(const std::string& path, const ModelBytes& model)
{
    const std::vector<uint8_t> bytes = model.Build();
    std::ofstream(path, std::ios::binary)
        .write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
}
