/*
 * Rasterises a font's characters with FreeType, packs them into the smallest power-of-two square
 * from 64 up that holds them, and serialises the cell table. Render works in passes: it copies the
 * glyph bitmaps and advances, doubles the side until Pack succeeds, then writes coverage into the
 * alpha channel. Metrics reads the cells and cell height that Render left in the object, so Render
 * has to succeed first.
 */
#include "FontAtlas.h"

#include "win32/cp1252.h"

#include <ft2build.h>
#include FT_FREETYPE_H

#include <algorithm>
#include <memory>

namespace {

constexpr int kFirst = 32;
constexpr int kGap = 2;  // empty texels between cells, so that filtering never reaches a neighbour

// A copy of FreeType's result, needed because the next FT_Load_Char overwrites the glyph slot;
// coverage holds rows * cols bytes without padding.
struct Glyph {
    int advance = 0, left = 0, top = 0;
    int rows = 0, cols = 0;
    std::vector<uint8_t> coverage;
};

struct FtLibrary {
    FT_Library lib = nullptr;
    ~FtLibrary()
    {
        if (lib)
            FT_Done_FreeType(lib);
    }
};

// Render declares this after the FtLibrary, so it is destroyed first: FT_Done_FreeType frees the
// library's faces too, and FT_Done_Face must not follow it.
struct FtFace {
    FT_Face face = nullptr;
    ~FtFace()
    {
        if (face)
            FT_Done_Face(face);
    }
};

bool Pack(const Glyph* glyphs, int height, int side, FontCell* cells)
{
    int x = kGap, y = kGap;
    for (int c = kFirst; c < 256; ++c) {
        const int w = glyphs[c].advance;
        // With side 64 and widths of 20, cells start at x = 2, 24 and then 46; 46 + 20 + 2 exceeds
        // 64, so the third opens a new row.
        if (x + w + kGap > side) {
            x = kGap;
            y += height + kGap;
        }
        if (y + height + kGap > side || w + 2 * kGap > side)
            return false;
        cells[c] = {static_cast<uint16_t>(x), static_cast<uint16_t>(y), static_cast<uint16_t>(w)};
        x += w + kGap;
    }
    return true;
}

}  // namespace

bool FontAtlas::Render(const char* fontFile, int pixelSize, std::string& error)
{
    FtLibrary lib;
    FtFace face;
    if (FT_Init_FreeType(&lib.lib) || FT_New_Face(lib.lib, fontFile, 0, &face.face)) {
        error = std::string("cannot open the font ") + fontFile;
        return false;
    }
    if (FT_Set_Pixel_Sizes(face.face, 0, static_cast<FT_UInt>(pixelSize))) {
        error = "the font has no size " + std::to_string(pixelSize);
        return false;
    }
    const FT_Size_Metrics& m = face.face->size->metrics;
    // FreeType gives 1/64 pixels. Both roundings go outwards: an ascender of 928 (14.5) becomes
    // 15, a descender of -224 (-3.5) becomes -4, and the cell is 19 high.
    const int ascender = static_cast<int>((m.ascender + 63) >> 6);
    const int descender = static_cast<int>(m.descender >> 6);  // negative
    cellHeight = static_cast<uint16_t>(ascender - descender);

    std::vector<Glyph> glyphs(256);
    for (int c = kFirst; c < 256; ++c) {
        const uint32_t code = win32::UnicodeFromCp1252(static_cast<unsigned char>(c));
        // Bytes without a character get the space's width and no ink.
        if (FT_Load_Char(face.face, code ? code : ' ', FT_LOAD_RENDER)) {
            error = "cannot render character " + std::to_string(c);
            return false;
        }
        const FT_GlyphSlot slot = face.face->glyph;
        Glyph& g = glyphs[c];
        // Rounded to the nearest pixel: 608 (9.5) gives 10.
        g.advance = static_cast<int>((slot->advance.x + 32) >> 6);
        if (!code)
            continue;
        g.left = slot->bitmap_left;
        g.top = slot->bitmap_top;
        g.rows = static_cast<int>(slot->bitmap.rows);
        g.cols = static_cast<int>(slot->bitmap.width);
        for (int r = 0; r < g.rows; ++r) {
            // The pitch is the distance between rows in bytes and may exceed the width.
            const uint8_t* row = slot->bitmap.buffer + r * slot->bitmap.pitch;
            g.coverage.insert(g.coverage.end(), row, row + g.cols);
        }
    }

    int side = 64;
    while (!Pack(glyphs.data(), cellHeight, side, cells))
        if ((side *= 2) > 4096) {
            error = "the characters do not fit into a 4096 x 4096 texture";
            return false;
        }
    width = height = side;
    rgba.assign(static_cast<size_t>(side) * side * 4, 0);
    // Transparent texels are white too, so filtering at a glyph's edge does not mix in a dark
    // colour.
    for (size_t i = 0; i < rgba.size(); i += 4)
        rgba[i] = rgba[i + 1] = rgba[i + 2] = 255;

    // Each glyph sits on the baseline of its cell, cut to the cell's own rectangle.
    for (int c = kFirst; c < 256; ++c) {
        const Glyph& g = glyphs[c];
        const FontCell& cell = cells[c];
        for (int r = 0; r < g.rows; ++r)
            for (int k = 0; k < g.cols; ++k) {
                // With ascender 15 and top 11, the glyph's first row lands in row 4 of the cell.
                const int cx = g.left + k, cy = ascender - g.top + r;
                if (cx < 0 || cx >= cell.width || cy < 0 || cy >= cellHeight)
                    continue;
                const size_t at = (static_cast<size_t>(cell.y + cy) * side + cell.x + cx) * 4;
                rgba[at + 3] = std::max(rgba[at + 3], g.coverage[static_cast<size_t>(r) * g.cols + k]);
            }
    }
    return true;
}

std::vector<uint8_t> FontAtlas::Metrics() const
{
    std::vector<uint8_t> out;
    // Low byte first on every host: 300 is written as 2C 01.
    auto put = [&out](uint16_t v) {
        out.push_back(static_cast<uint8_t>(v & 0xFF));
        out.push_back(static_cast<uint8_t>(v >> 8));
    };
    put(cellHeight);
    for (const FontCell& cell : cells) {
        put(cell.x);
        put(cell.y);
        put(cell.width);
    }
    return out;
}
