/*
 * Measures a line of text in a first pass over its characters, then renders it into a mask of that
 * size in a second. Each call opens and closes its own FreeType library and face, so calls share
 * no state.
 */
#include "TextMask.h"

#include <ft2build.h>
#include FT_FREETYPE_H

bool RenderText(const char* fontFile, int pixelSize, const std::string& text, TextMask* out)
{
    FT_Library lib = nullptr;
    FT_Face face = nullptr;
    if (FT_Init_FreeType(&lib) || FT_New_Face(lib, fontFile, 0, &face) ||
        FT_Set_Pixel_Sizes(face, 0, static_cast<FT_UInt>(pixelSize))) {
        // Closing the library also frees a face that was opened before the size was refused. The
        // caller's mask is untouched on this path.
        if (lib)
            FT_Done_FreeType(lib);
        return false;
    }
    *out = TextMask();
    const int ascent = static_cast<int>(face->size->metrics.ascender >> 6);
    // The descender is negative, so subtracting it adds the depth below the baseline.
    out->height = static_cast<int>((face->size->metrics.ascender - face->size->metrics.descender) >> 6);
    // The cast keeps bytes above 127 from becoming negative codes; each byte is one character
    // code.
    for (char c : text)
        if (!FT_Load_Char(face, static_cast<unsigned char>(c), FT_LOAD_DEFAULT))
            out->width += static_cast<int>(face->glyph->advance.x >> 6);
    out->mask.assign(static_cast<size_t>(out->width) * out->height, 0);
    int pen = 0;
    for (char c : text) {
        if (FT_Load_Char(face, static_cast<unsigned char>(c), FT_LOAD_RENDER))
            continue;
        const FT_GlyphSlot g = face->glyph;
        for (unsigned row = 0; row < g->bitmap.rows; ++row) {
            for (unsigned col = 0; col < g->bitmap.width; ++col) {
                const int x = pen + g->bitmap_left + static_cast<int>(col);
                const int y = ascent - g->bitmap_top + static_cast<int>(row);
                // Ink that overhangs the measured box, such as a negative left bearing at the
                // start, is cut off.
                if (x >= 0 && y >= 0 && x < out->width && y < out->height)
                    out->mask[static_cast<size_t>(y) * out->width + x] = g->bitmap.buffer[row * g->bitmap.pitch + col];
            }
        }
        pen += static_cast<int>(g->advance.x >> 6);
    }
    FT_Done_Face(face);
    FT_Done_FreeType(lib);
    return true;
}
