/*
 * Keeps the picture as float RGBA with straight, not premultiplied, alpha. Paint and Stamp both
 * turn their input into a coverage per pixel and hand it to Blend, the one place that changes
 * pixels after construction. Later calls lie over earlier ones, so the order of calls is the order
 * of layers. WritePng converts to bytes only at the end.
 */
#include "Canvas.h"

#include <algorithm>
#include <cmath>

#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wmissing-field-initializers"
#define STB_IMAGE_WRITE_IMPLEMENTATION
#include <stb_image_write.h>
#pragma GCC diagnostic pop

namespace {

// Samples per axis, so coverage moves in steps of 1/16.
const int kSamples = 4;

}  // namespace

Canvas::Canvas(int width, int height)
    : m_nWidth(width), m_nHeight(height), m_Pixels(static_cast<size_t>(width) * height, Rgba{0, 0, 0, 0})
{}

// Source over destination, with the coverage as a factor of the source's alpha.
void Canvas::Blend(int x, int y, Rgba colour, float coverage)
{
    // This clipping lets Stamp place a mask partly outside the picture.
    if (x < 0 || y < 0 || x >= m_nWidth || y >= m_nHeight || coverage <= 0.0f)
        return;
    Rgba& d = m_Pixels[static_cast<size_t>(y) * m_nWidth + x];
    const float a = colour.a * coverage;
    const float outA = a + d.a * (1.0f - a);
    if (outA <= 0.0f)
        return;
    // Dividing by the new alpha keeps the colour straight: white at half coverage over opaque
    // black gives a = 0.5, outA = 1 and a grey of 0.5.
    d.r = (colour.r * a + d.r * d.a * (1.0f - a)) / outA;
    d.g = (colour.g * a + d.g * d.a * (1.0f - a)) / outA;
    d.b = (colour.b * a + d.b * d.a * (1.0f - a)) / outA;
    d.a = outA;
}

void Canvas::Paint(const std::function<bool(float, float)>& inside, const std::function<Rgba(float, float)>& colour)
{
    for (int y = 0; y < m_nHeight; ++y) {
        for (int x = 0; x < m_nWidth; ++x) {
            int hits = 0;
            for (int sy = 0; sy < kSamples; ++sy)
                for (int sx = 0; sx < kSamples; ++sx)
                    hits += inside(x + (sx + 0.5f) / kSamples, y + (sy + 0.5f) / kSamples) ? 1 : 0;
            // The colour is asked for once, at the pixel's centre, which may lie just outside the
            // shape.
            if (hits > 0)
                Blend(x, y, colour(x + 0.5f, y + 0.5f), static_cast<float>(hits) / (kSamples * kSamples));
        }
    }
}

void Canvas::Stamp(const std::vector<uint8_t>& mask, int maskWidth, int maskHeight, int left, int top, Rgba colour)
{
    for (int y = 0; y < maskHeight; ++y)
        for (int x = 0; x < maskWidth; ++x)
            Blend(left + x, top + y, colour, mask[static_cast<size_t>(y) * maskWidth + x] / 255.0f);
}

bool Canvas::WritePng(const std::string& path) const
{
    std::vector<uint8_t> bytes(m_Pixels.size() * 4);
    // Painted channels may leave 0..1, so they are clamped before rounding.
    auto byte = [](float v) { return static_cast<uint8_t>(std::lround(std::clamp(v, 0.0f, 1.0f) * 255.0f)); };
    for (size_t i = 0; i < m_Pixels.size(); ++i) {
        bytes[i * 4 + 0] = byte(m_Pixels[i].r);
        bytes[i * 4 + 1] = byte(m_Pixels[i].g);
        bytes[i * 4 + 2] = byte(m_Pixels[i].b);
        bytes[i * 4 + 3] = byte(m_Pixels[i].a);
    }
    return stbi_write_png(path.c_str(), m_nWidth, m_nHeight, 4, bytes.data(), m_nWidth * 4) != 0;
}
