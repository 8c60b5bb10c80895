// The texture description: the text format of README.md read into a size, a seed and a list of layers
// that the painter applies in order.
#pragma once

#include <istream>
#include <string>
#include <vector>

// One layer: its keyword and its numbers, checked against the keyword's argument count.
struct TextureLayer {
    std::string op;
    std::vector<float> args;
    int line = 0;
};

struct TextureDescription {
    int width = 128;
    int height = 128;
    unsigned seed = 1;
    std::vector<TextureLayer> layers;
};

// Reads a description; on a fault |error| holds "line N: what".
bool ParseTextureDescription(std::istream& in, TextureDescription& out, std::string& error);
