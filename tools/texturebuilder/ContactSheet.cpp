/*
 * Draws a labelled grid of images into one RGBA picture and encodes pictures as PNG, in memory or
 * to a file. The sheet's size follows from the number of entries, then each entry is scaled into
 * its square cell over a checkerboard and its label is drawn beneath. Cell pixels and label dots
 * go through one clipped pixel setter, so drawing past an edge is harmless. The file writer builds
 * on the in-memory encoder and takes an empty result as failure.
 */
#include "ContactSheet.h"

#include <algorithm>
#include <fstream>

#define STB_IMAGE_WRITE_STATIC
#define STB_IMAGE_WRITE_IMPLEMENTATION
#if defined(__GNUC__)
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wmissing-field-initializers"
#endif
#include <stb_image_write.h>
#if defined(__GNUC__)
#pragma GCC diagnostic pop
#endif
#include <stb_easy_font.h>

namespace {

constexpr int kLabelHeight = 16;
constexpr int kGap = 4;

// Callback for the PNG writer; context is the vector that EncodePng passes in, and appending keeps
// the bytes in order however many calls deliver them.
void Append(void* context, void* data, int size)
{
    auto* out = static_cast<std::vector<uint8_t>*>(context);
    const auto* bytes = static_cast<const uint8_t*>(data);
    out->insert(out->end(), bytes, bytes + size);
}

// Takes 0xRRGGBB and makes the pixel opaque, replacing what was there without blending.
void Put(RgbaImage& image, int x, int y, uint32_t rgb)
{
    if (x < 0 || y < 0 || x >= image.width || y >= image.height)
        return;
    uint8_t* p = &image.pixels[(static_cast<size_t>(y) * image.width + x) * 4];
    p[0] = static_cast<uint8_t>(rgb >> 16);
    p[1] = static_cast<uint8_t>(rgb >> 8);
    p[2] = static_cast<uint8_t>(rgb);
    p[3] = 255;
}

}  // namespace

std::vector<uint8_t> EncodePng(const RgbaImage& image)
{
    std::vector<uint8_t> out;
    // The last argument is the row stride in bytes: four per pixel, with no padding between rows.
    stbi_write_png_to_func(Append, &out, image.width, image.height, 4, image.pixels.data(), image.width * 4);
    return out;
}

bool WritePng(const std::string& path, const RgbaImage& image)
{
    const std::vector<uint8_t> bytes = EncodePng(image);
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
    // Flushing before the stream is tested lets errors from the buffered bytes count too.
    return !bytes.empty() && static_cast<bool>(out.flush());
}

void DrawLabel(RgbaImage& image, int x, int y, const std::string& text, uint32_t rgb, int scale)
{
    // The font hands out quads of four vertices (x, y, z floats and a colour), axis-aligned, one dot each.
    static char buffer[64 * 1024];
    // The font function takes a non-const char pointer, hence the copy. The static buffer is
    // shared between calls, so labels must be drawn by one thread at a time.
    std::string copy = text;
    const int quads = stb_easy_font_print(0, 0, copy.data(), nullptr, buffer, sizeof buffer);
    const float* v = reinterpret_cast<const float*>(buffer);
    // A quad is four vertices of 16 bytes, or 16 floats. Floats 0 and 1 are one corner, 8 and 9
    // the opposite one.
    for (int q = 0; q < quads; ++q, v += 16) {
        const int x0 = static_cast<int>(v[0]), y0 = static_cast<int>(v[1]);
        const int x1 = static_cast<int>(v[8]), y1 = static_cast<int>(v[9]);
        for (int py = y0 * scale; py < y1 * scale; ++py)
            for (int px = x0 * scale; px < x1 * scale; ++px)
                Put(image, x + px, y + py, rgb);
    }
}

// At least one column, since Build divides by the column count.
CContactSheet::CContactSheet(int cell, int columns) : m_cell(cell), m_columns(std::max(1, columns)) {}

void CContactSheet::Add(const RgbaImage& image, const std::string& label) { m_entries.push_back({image, label}); }

RgbaImage CContactSheet::Build() const
{
    const int count = static_cast<int>(m_entries.size());
    const int columns = std::min(m_columns, std::max(1, count));
    // Rounded up: 7 entries in 3 columns give (7 + 2) / 3 = 3 rows. An empty sheet has 0 here and
    // is given the height of one row below.
    const int rows = (count + columns - 1) / columns;
    const int pitchX = m_cell + kGap, pitchY = m_cell + kLabelHeight + kGap;
    RgbaImage sheet;
    // The pitch holds one gap per cell; the extra one closes the far edge. Three columns of 64
    // make 3 * 68 + 4 = 208.
    sheet.width = columns * pitchX + kGap;
    sheet.height = std::max(1, rows) * pitchY + kGap;
    sheet.pixels.assign(static_cast<size_t>(sheet.width) * sheet.height * 4, 0);
    for (size_t i = 0; i < sheet.pixels.size(); i += 4) {
        sheet.pixels[i] = sheet.pixels[i + 1] = sheet.pixels[i + 2] = 40;
        sheet.pixels[i + 3] = 255;
    }
    for (int n = 0; n < count; ++n) {
        const Entry& e = m_entries[n];
        // With 3 columns and a cell of 64, entry 4 lands in column 1, row 1, at x = 4 + 68 = 72
        // and y = 4 + 84 = 88.
        const int ox = kGap + (n % columns) * pitchX, oy = kGap + (n / columns) * pitchY;
        for (int y = 0; y < m_cell; ++y)
            for (int x = 0; x < m_cell; ++x) {
                const bool light = ((x / 8) + (y / 8)) % 2 == 0;
                const float back = light ? 200.0f : 120.0f;
                // Nearest-pixel scaling, separate for each axis, so an image that is not square is
                // stretched to fill the cell. As x stays below m_cell, sx stays below the width.
                const int sx = e.image.width ? x * e.image.width / m_cell : 0;
                const int sy = e.image.height ? y * e.image.height / m_cell : 0;
                uint32_t rgb = 0;
                if (!e.image.pixels.empty()) {
                    const uint8_t* p = &e.image.pixels[(static_cast<size_t>(sy) * e.image.width + sx) * 4];
                    const float a = p[3] / 255.0f;
                    // Blends over the checkerboard and rounds by adding 0.5: alpha 0 shows the
                    // square's grey, 255 the image alone. Red is shifted in first and ends up on
                    // top, as Put expects.
                    for (int k = 0; k < 3; ++k)
                        rgb = rgb << 8 | static_cast<uint32_t>(p[k] * a + back * (1 - a) + 0.5f);
                }
                Put(sheet, ox + x, oy + y, rgb);
            }
        DrawLabel(sheet, ox + 1, oy + m_cell + 3, e.label, 0xF0F0F0);
    }
    return sheet;
}
