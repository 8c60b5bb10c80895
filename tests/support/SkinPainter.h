// Paints a texture description (the texture builder's text format: one statement a line, colours as
// fractions, positions as fractions of the texture) into 0xAARRGGBB pixels, so that tests can make the
// dialog skin from its descriptions while the game tree is built without them. Supports size, seed, fill,
// gradient, noise, streaks, rings, hline, vline, rect, disc, edge, radial and glow.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

struct PaintedTexture {
    int width = 128;
    int height = 128;
    std::vector<uint32_t> argb;
};

// False (with the offending line in *error) for an unknown statement or a size outside 4 to 1024.
bool PaintTexture(const std::string& description, PaintedTexture* out, std::string* error);
