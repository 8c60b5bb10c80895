// An RGBA picture painted with anti-aliased shapes: each shape gives a coverage between 0 and 1 for a
// point, sampled 4 x 4 times per pixel, and its colour is laid over what the picture holds.
#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

struct Rgba {
    float r, g, b, a;
};

class Canvas {
public:
    Canvas(int width, int height);

    // Fills the inside of the shape (inside(x, y) true, pixel units, y down) with the colour that
    // colour(x, y) gives.
    void Paint(const std::function<bool(float, float)>& inside, const std::function<Rgba(float, float)>& colour);
    // Lays a coverage mask (one byte a pixel) at (left, top) in the colour.
    void Stamp(const std::vector<uint8_t>& mask, int maskWidth, int maskHeight, int left, int top, Rgba colour);
    bool WritePng(const std::string& path) const;

    int Width() const { return m_nWidth; }
    int Height() const { return m_nHeight; }

private:
    void Blend(int x, int y, Rgba colour, float coverage);

    int m_nWidth;
    int m_nHeight;
    std::vector<Rgba> m_Pixels;
};
