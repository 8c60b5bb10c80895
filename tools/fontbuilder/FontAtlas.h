// Classes: FontAtlas, FontCell.
// Renders the Windows-1252 characters 32 to 255 of a TrueType font into one texture and measures their
// cells in the layout of the engine's bitmap-font metrics file.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

struct FontCell {
    uint16_t x = 0, y = 0, width = 0;
};

struct FontAtlas {
    uint16_t cellHeight = 0;
    FontCell cells[256];        // codes below 32 stay empty
    int width = 0, height = 0;  // texture size, powers of two
    std::vector<uint8_t> rgba;  // white, alpha = glyph coverage, top row first

    // Renders |fontFile| at |pixelSize| pixels per em; false with |error| on a fault.
    bool Render(const char* fontFile, int pixelSize, std::string& error);
    // The metrics file: cell height, then x, y and width of the 256 characters (1538 bytes).
    std::vector<uint8_t> Metrics() const;
};
