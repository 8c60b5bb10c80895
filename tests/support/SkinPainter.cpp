/*
 * Turns a text description into pixels in two passes: PaintTexture first reads the text into a
 * list of layers, then sends the centre of each pixel through that list. The colour starts as
 * opaque black, and Painter::Apply hands it from one layer to the next, so the order of the
 * statements decides what covers what. Size and seed apply to the whole picture, wherever they
 * stand. The noise depends on nothing but position and seed, so the same text paints the same
 * picture again.
 */
#include "SkinPainter.h"

#include <algorithm>
#include <cmath>
#include <sstream>

namespace {

constexpr float kPi = 3.14159265f;

// Channels are nominally 0 to 1, but glow can push them higher; Byte clamps them when the pixel is
// packed.
struct Colour {
    float r, g, b, a;
};

uint32_t Hash(uint32_t x, uint32_t y, uint32_t seed)
{
    // Unsigned products wrap modulo 2^32, which is well defined and part of the mixing.
    uint32_t h = (x * 73856093u) ^ (y * 19349663u) ^ (seed * 83492791u);
    h ^= h >> 13;
    h *= 0x5bd1e995u;
    h ^= h >> 15;
    return h;
}

// Takes the low 16 bits, so both ends are reachable: 0 gives 0.0 and 0xFFFF gives 1.0.
float Unit(uint32_t h) { return static_cast<float>(h & 0xFFFFu) / 65535.0f; }
float Smooth(float t) { return t * t * (3.0f - 2.0f * t); }
float Fract(float x) { return x - std::floor(x); }
float SmoothStep(float a, float b, float x)
{
    // An empty or reversed range becomes a hard step at a, which also avoids dividing by zero.
    return b <= a ? (x < a ? 0.0f : 1.0f) : Smooth(std::clamp((x - a) / (b - a), 0.0f, 1.0f));
}

// Value noise on cu x cv cells that wraps at the texture's edges.
float Lattice(float u, float v, int cu, int cv, uint32_t seed)
{
    cu = std::max(cu, 1);
    cv = std::max(cv, 1);
    const float x = Fract(u) * cu;
    const float y = Fract(v) * cv;
    const int x0 = static_cast<int>(x);
    const int y0 = static_cast<int>(y);
    const float tx = Smooth(x - x0);
    const float ty = Smooth(y - y0);
    auto at = [&](int i, int j) {
        // The modulo joins the last cell to the first: with cu = 4 and u = 0.9, x is 3.6, so the
        // noise blends column 3 with column 4 % 4 = 0.
        return Unit(Hash(static_cast<uint32_t>(i % cu), static_cast<uint32_t>(j % cv), seed));
    };
    const float top = at(x0, y0) + (at(x0 + 1, y0) - at(x0, y0)) * tx;
    const float bottom = at(x0, y0 + 1) + (at(x0 + 1, y0 + 1) - at(x0, y0 + 1)) * tx;
    return top + (bottom - top) * ty;
}

// Sums octaves that double the cell count and halve the weight, then divides by the total weight
// to stay within 0 to 1; four octaves weigh 0.9375 together. Cell counts are cut to whole numbers,
// which keeps the pattern tiling.
float Fbm(float u, float v, float su, float sv, int octaves, uint32_t seed)
{
    float sum = 0.0f, weight = 0.5f, total = 0.0f;
    for (int o = 0; o < octaves; ++o) {
        const int scale = 1 << o;
        sum += weight * Lattice(u, v, static_cast<int>(su) * scale, static_cast<int>(sv) * scale, seed + o);
        total += weight;
        weight *= 0.5f;
    }
    return total > 0.0f ? sum / total : 0.0f;
}

Colour Mix(Colour c, float r, float g, float b, float t)
{
    // Clamping keeps a strength above 1 from overshooting the target colour; alpha passes through
    // unchanged.
    t = std::clamp(t, 0.0f, 1.0f);
    return {c.r + (r - c.r) * t, c.g + (g - c.g) * t, c.b + (b - c.b) * t, c.a};
}

float Band(float distance, float width, float pixel)
{
    // Full strength up to half the width, then a fade over one pixel: width 0.1 and pixel 0.01
    // give 1 up to 0.05 and 0 from 0.06.
    return 1.0f - SmoothStep(width * 0.5f, width * 0.5f + pixel, distance);
}

float WrapDistance(float a, float b)
{
    // Measures the shorter way round the tile: 0.95 and 0.05 are 0.1 apart, not 0.9.
    const float d = std::fabs(Fract(a) - Fract(b));
    return std::min(d, 1.0f - d);
}

struct Layer {
    std::string op;
    std::vector<float> a;
};

class Painter {
public:
    Painter(int w, int h, uint32_t seed) : m_w(w), m_h(h), m_seed(seed) {}

    Colour Apply(const Layer& l, Colour c, float u, float v) const
    {
        const std::vector<float>& a = l.a;
        // A missing number reads as 0, so rect and disc need their eighth number, the alpha, to
        // paint anything; fill alone defaults its alpha to 1.
        auto arg = [&a](size_t i) { return i < a.size() ? a[i] : 0.0f; };
        const float px = 1.0f / static_cast<float>(m_h);
        if (l.op == "fill")
            return {arg(0), arg(1), arg(2), a.size() > 3 ? arg(3) : 1.0f};
        if (l.op == "gradient")
            return Mix({arg(0), arg(1), arg(2), c.a}, arg(3), arg(4), arg(5), v);
        if (l.op == "noise")
            return Mix(c, arg(3), arg(4), arg(5), arg(2) * Fbm(u, v, arg(0), arg(0), static_cast<int>(arg(1)), m_seed));
        if (l.op == "streaks")
            return Mix(c, arg(3), arg(4), arg(5), arg(2) * Fbm(u, v, arg(0), arg(1), 4, m_seed));
        if (l.op == "rings") {
            const float bend = arg(1) * (Fbm(u, v, 2, 4, 3, m_seed) - 0.5f);
            // The fourth power narrows the crests of the sine, leaving thin rings with wide gaps;
            // arg(0) is the number of rings over the height.
            const float ring = std::pow(0.5f + 0.5f * std::sin(2.0f * kPi * (v + bend) * arg(0)), 4.0f);
            const float fine = Fbm(u, v, 4, 64, 2, m_seed + 7) * 0.35f;
            return Mix(c, arg(3), arg(4), arg(5), arg(2) * std::min(1.0f, ring + fine));
        }
        if (l.op == "hline")
            return Mix(c, arg(2), arg(3), arg(4), Band(WrapDistance(v, arg(0)), arg(1), px));
        if (l.op == "vline")
            return Mix(c, arg(2), arg(3), arg(4),
                       Band(WrapDistance(u, arg(0)), arg(1), 1.0f / static_cast<float>(m_w)));
        if (l.op == "rect")
            return Over(c, u >= arg(0) && u < arg(2) && v >= arg(1) && v < arg(3) ? 1.0f : 0.0f, arg(4), arg(5), arg(6),
                        arg(7));
        if (l.op == "disc")
            return Over(c, 1.0f - SmoothStep(arg(2) - arg(3), arg(2), std::hypot(u - arg(0), v - arg(1))), arg(4),
                        arg(5), arg(6), arg(7));
        if (l.op == "edge") {
            // Distance to the nearest border. With arg(0) = 0.1, arg(1) = 0.5 and d = 0.05, k is
            // 0.25 and the colour keeps three quarters of its brightness. Pixel centres keep d
            // above 0, so arg(0) = 0 skips the division.
            const float d = std::min({u, 1.0f - u, v, 1.0f - v});
            const float k = d < arg(0) ? arg(1) * (1.0f - d / arg(0)) : 0.0f;
            return {c.r * (1.0f - k), c.g * (1.0f - k), c.b * (1.0f - k), c.a};
        }
        // Reaches 1 at the middle of each side and about 1.41 in the corners.
        const float radius = 2.0f * std::hypot(u - 0.5f, v - 0.5f);
        if (l.op == "radial") {
            c.a *= 1.0f - SmoothStep(arg(0), arg(1), radius);
            return c;
        }
        // The last case has no test of its own and relies on Known having refused other names; a
        // new statement needs a branch above and an entry in Known.
        const float k = 1.0f - SmoothStep(0.0f, arg(0), radius);  // glow
        return {c.r + arg(1) * k, c.g + arg(2) * k, c.b + arg(3) * k, c.a};
    }

private:
    static Colour Over(Colour c, float coverage, float r, float g, float b, float alpha)
    {
        const float t = coverage * alpha;
        Colour out = Mix(c, r, g, b, t);
        // Coverage adds to the alpha already there: 0.5 under t = 0.5 gives 0.75.
        out.a = c.a + (1.0f - c.a) * t;
        return out;
    }

    int m_w;
    int m_h;
    uint32_t m_seed;
};

bool Known(const std::string& op)
{
    static const char* const kOps[] = {"fill",  "gradient", "noise", "streaks", "rings",  "hline",
                                       "vline", "rect",     "disc",  "edge",    "radial", "glow"};
    return std::find_if(std::begin(kOps), std::end(kOps), [&op](const char* k) { return op == k; }) != std::end(kOps);
}

uint8_t Byte(float x) { return static_cast<uint8_t>(std::lround(std::clamp(x, 0.0f, 1.0f) * 255.0f)); }

}  // namespace

// On failure the pixels in *out stay as they were, but its width and height may already have
// changed.
bool PaintTexture(const std::string& description, PaintedTexture* out, std::string* error)
{
    std::istringstream lines(description);
    std::string line;
    std::vector<Layer> layers;
    uint32_t seed = 1;
    out->width = out->height = 128;
    while (std::getline(lines, line)) {
        std::istringstream words(line);
        Layer layer;
        if (!(words >> layer.op) || layer.op[0] == '#')
            continue;
        // Reading stops at the first word that is not a number, and the rest of the line is
        // ignored.
        for (float x; words >> x;)
            layer.a.push_back(x);
        // Known lists neither size nor seed, so one with missing numbers ends up in the error
        // branch.
        if (layer.op == "size" && layer.a.size() == 2) {
            out->width = static_cast<int>(layer.a[0]);
            out->height = static_cast<int>(layer.a[1]);
        } else if (layer.op == "seed" && !layer.a.empty()) {
            seed = static_cast<uint32_t>(layer.a[0]);
        } else if (Known(layer.op)) {
            layers.push_back(layer);
        } else {
            *error = line;
            return false;
        }
    }
    // Checked after the loop because a later size line replaces an earlier one.
    if (out->width < 4 || out->width > 1024 || out->height < 4 || out->height > 1024) {
        *error = "size";
        return false;
    }
    const Painter painter(out->width, out->height, seed);
    out->argb.assign(static_cast<size_t>(out->width) * static_cast<size_t>(out->height), 0);
    for (int y = 0; y < out->height; ++y) {
        for (int x = 0; x < out->width; ++x) {
            // Samples at pixel centres, so u and v stay strictly between 0 and 1: the first of 4
            // columns lies at 0.125.
            const float u = (static_cast<float>(x) + 0.5f) / static_cast<float>(out->width);
            const float v = (static_cast<float>(y) + 0.5f) / static_cast<float>(out->height);
            Colour c{0, 0, 0, 1};
            for (const Layer& layer : layers)
                c = painter.Apply(layer, c, u, v);
            out->argb[static_cast<size_t>(y) * static_cast<size_t>(out->width) + static_cast<size_t>(x)] =
                (uint32_t{Byte(c.a)} << 24) | (uint32_t{Byte(c.r)} << 16) | (uint32_t{Byte(c.g)} << 8) | Byte(c.b);
        }
    }
    return true;
}
