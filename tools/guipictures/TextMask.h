// A line of text rendered with FreeType into one coverage mask, its glyphs on one baseline.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

struct TextMask {
    int width = 0;
    int height = 0;
    std::vector<uint8_t> mask;
};

// False when the font cannot be read at that size.
bool RenderText(const char* fontFile, int pixelSize, const std::string& text, TextMask* out);
