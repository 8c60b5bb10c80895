// PNG files and contact sheets: images laid out in labelled cells, translucent ones over a checkerboard
// so that their soft alpha shows. The catalogue of element templates uses the same sheet.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "TexturePainter.h"

// The PNG file image of |image| (the same pixels always give the same bytes).
std::vector<uint8_t> EncodePng(const RgbaImage& image);
bool WritePng(const std::string& path, const RgbaImage& image);

// Writes |text| with its top left corner at (x, y) in a small bitmap font, |scale| pixels per dot.
void DrawLabel(RgbaImage& image, int x, int y, const std::string& text, uint32_t rgb, int scale = 1);

class CContactSheet {
public:
    // Cells of |cell| pixels square with a label strip below, |columns| to a row.
    CContactSheet(int cell, int columns);
    // Adds an image scaled to the cell (nearest texel), composited over a checkerboard, and its label.
    void Add(const RgbaImage& image, const std::string& label);
    RgbaImage Build() const;

private:
    struct Entry {
        RgbaImage image;
        std::string label;
    };
    int m_cell;
    int m_columns;
    std::vector<Entry> m_entries;
};
