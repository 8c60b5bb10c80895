// Paints a texture description into RGBA pixels: tileable seeded value noise and the layers of README.md,
// each applied over what the layers before it left.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "TextureDescription.h"

// Eight-bit RGBA pixels, top row first.
struct RgbaImage {
    int width = 0;
    int height = 0;
    std::vector<uint8_t> pixels;  // width * height * 4
};

// The same description and seed give the same pixels on every run.
bool PaintTexture(const TextureDescription& desc, RgbaImage& out, std::string& error);
