/*
 * Keeps the picture as float colours and runs each layer over all pixels, in order, before the
 * next one starts. Apply stores the layer's numbers and seed in members, then Pixel picks the
 * formula by keyword and the shape helpers read those members by index. Positions are u and v from
 * 0 to 1, v growing downwards, so widths and radii do not depend on the size. Values are clamped
 * to 0..1 and turned into bytes only at the end, so a colour may pass 1 in between and be darkened
 * again by a later layer.
 */
#include "TexturePainter.h"

#include <algorithm>
#include <cmath>

namespace {

constexpr float kPi = 3.14159265358979f;

// The defaults make the picture opaque black before the first layer.
struct Rgba {
    float r = 0, g = 0, b = 0, a = 1;
};

// Keeps no state, so the result depends on the three inputs alone and not on the order of calls.
// The products wrap at 32 bits by design, and changing a constant changes every noise texture.
uint32_t Hash(uint32_t x, uint32_t y, uint32_t seed)
{
    uint32_t h = x * 0x8da6b343u ^ y * 0xd8163841u ^ seed * 0xcb1ab31fu;
    h ^= h >> 15;
    h *= 0x2c1b3c6du;
    h ^= h >> 12;
    h *= 0x297a2d39u;
    h ^= h >> 15;
    return h;
}

// Uses 24 bits because a float holds whole numbers of that size exactly; both 0 and 1 can come
// out.
float Unit(uint32_t h) { return static_cast<float>(h & 0xffffff) / static_cast<float>(0xffffff); }

// Its slope is 0 at both ends, so neighbouring noise cells meet without a visible crease.
float Smooth(float t) { return t * t * (3 - 2 * t); }

// An empty or reversed range becomes a hard step at a, which also avoids dividing by zero, as for
// spots with a softness of 0.
float SmoothStep(float a, float b, float x)
{
    if (b <= a)
        return x < a ? 0.0f : 1.0f;
    return Smooth(std::clamp((x - a) / (b - a), 0.0f, 1.0f));
}

// Rounding down keeps negative input in range too: -0.25 gives 0.75.
float Fract(float x) { return x - std::floor(x); }

// Value noise on a lattice of cu x cv cells that wraps at the texture's edges.
float Lattice(float u, float v, int cu, int cv, uint32_t seed)
{
    const float x = Fract(u) * cu, y = Fract(v) * cv;
    const int x0 = static_cast<int>(std::floor(x)), y0 = static_cast<int>(std::floor(y));
    const float tx = Smooth(x - x0), ty = Smooth(y - y0);
    // Wrapping the corner indices is what makes the noise tile: with cu 4 and u 0.9, x is 3.6, and
    // its right-hand corner 4 becomes column 0.
    auto at = [&](int i, int j) {
        return Unit(Hash(static_cast<uint32_t>((i % cu + cu) % cu), static_cast<uint32_t>((j % cv + cv) % cv), seed));
    };
    const float a = at(x0, y0), b = at(x0 + 1, y0), c = at(x0, y0 + 1), d = at(x0 + 1, y0 + 1);
    return (a + (b - a) * tx) * (1 - ty) + (c + (d - c) * tx) * ty;
}

// Fractal sum of octaves, each of twice the cells and half the weight, scaled back to 0..1.
float Fbm(float u, float v, float scaleU, float scaleV, int octaves, uint32_t seed)
{
    float sum = 0, weight = 1, total = 0;
    // Only whole cells can wrap without a seam, so the scales are rounded, to 1 at least: 2.4
    // gives 2 cells.
    int cu = std::max(1, static_cast<int>(std::lround(scaleU))),
        cv = std::max(1, static_cast<int>(std::lround(scaleV)));
    for (int o = 0; o < octaves; ++o) {
        // Each octave gets its own seed, or the finer ones would repeat the values of the coarser
        // ones.
        sum += weight * Lattice(u, v, cu, cv, seed + 977u * o);
        total += weight;
        weight *= 0.5f;
        cu *= 2;
        cv *= 2;
    }
    return total > 0 ? sum / total : 0;
}

// Alpha is left as it is. Clamping t means that a large amount stops at the target colour instead
// of overshooting it.
Rgba Mix(Rgba a, float r, float g, float b, float t)
{
    t = std::clamp(t, 0.0f, 1.0f);
    a.r += (r - a.r) * t;
    a.g += (g - a.g) * t;
    a.b += (b - a.b) * t;
    return a;
}

// Coverage of a band of |width| around distance 0, softened over one pixel of |pixel| size.
float Band(float distance, float width, float pixel)
{
    // With a width of 0.1 and a pixel of 0.01, coverage is 1 at distance 0.045, one half at 0.05
    // and 0 at 0.055.
    return std::clamp((width * 0.5f - distance) / pixel + 0.5f, 0.0f, 1.0f);
}

// Measures the shorter way round the texture: 0.95 and 0.05 are 0.1 apart. A line at 0 therefore
// shows on both opposite edges.
float WrapDistance(float a, float b)
{
    const float d = std::fabs(Fract(a - b));
    return std::min(d, 1 - d);
}

// Holds a reference to the description and, from Apply on, a pointer into the layer's numbers, so
// both must outlive their use here.
class Painter {
public:
    explicit Painter(const TextureDescription& desc) : m_desc(desc), m_pixels(desc.width * desc.height) {}

    void Apply(const TextureLayer& layer, uint32_t seed)
    {
        m_args = layer.args.data();
        m_count = layer.args.size();
        m_seed = seed;
        for (int y = 0; y < m_desc.height; ++y)
            for (int x = 0; x < m_desc.width; ++x) {
                // Samples at pixel centres: the first of 128 columns has u = 0.5 / 128, and the
                // pattern lies evenly between both edges.
                const float u = (x + 0.5f) / m_desc.width, v = (y + 0.5f) / m_desc.height;
                Rgba& c = m_pixels[y * m_desc.width + x];
                c = Pixel(layer.op, c, u, v);
            }
    }

    void Write(RgbaImage& out) const
    {
        out.width = m_desc.width;
        out.height = m_desc.height;
        out.pixels.resize(m_pixels.size() * 4);
        for (size_t i = 0; i < m_pixels.size(); ++i) {
            const float values[4] = {m_pixels[i].r, m_pixels[i].g, m_pixels[i].b, m_pixels[i].a};
            // Clamping comes before the cast so that values outside 0..1 do not wrap round in a
            // byte; 0.5 becomes 128.
            for (int k = 0; k < 4; ++k)
                out.pixels[i * 4 + k] = static_cast<uint8_t>(std::lround(std::clamp(values[k], 0.0f, 1.0f) * 255));
        }
    }

private:
    float A(int i) const { return m_args[i]; }
    // One row's height, used as the softening width in both directions except by vline.
    float Px() const { return 1.0f / m_desc.height; }
    // Gives 0 at the centre, 1 at the middle of each edge and about 1.41 in the corners.
    float Radius(float u, float v) const { return 2 * std::hypot(u - 0.5f, v - 0.5f); }

    Rgba Pixel(const std::string& op, Rgba c, float u, float v) const
    {
        // Replaces colour and alpha alike, so nothing of the layers before it remains.
        if (op == "fill")
            return {A(0), A(1), A(2), m_count > 3 ? A(3) : 1.0f};
        if (op == "gradient")
            return Mix({A(0), A(1), A(2), c.a}, A(3), A(4), A(5), v);
        if (op == "noise")
            return Mix(c, A(3), A(4), A(5), A(2) * Fbm(u, v, A(0), A(0), static_cast<int>(A(1)), m_seed));
        if (op == "streaks")
            return Mix(c, A(3), A(4), A(5), A(2) * Fbm(u, v, A(0), A(1), 4, m_seed));
        if (op == "rings")
            return Rings(c, u, v);
        if (op == "planks")
            return Planks(c, v);
        if (op == "bricks")
            return Bricks(c, u, v);
        // With a threshold of 0.6 and a softness of 0.1, noise up to 0.6 leaves the colour alone,
        // 0.65 mixes half and 0.7 mixes fully.
        if (op == "spots")
            return Mix(c, A(3), A(4), A(5), SmoothStep(A(1), A(1) + A(2), Fbm(u, v, A(0), A(0), 4, m_seed)));
        if (op == "weave")
            return Weave(c, u, v);
        if (op == "hline")
            return Mix(c, A(2), A(3), A(4), Band(WrapDistance(v, A(0)), A(1), Px()));
        if (op == "vline")
            return Mix(c, A(2), A(3), A(4), Band(WrapDistance(u, A(0)), A(1), 1.0f / m_desc.width));
        // The distance is taken straight up or down, so steep parts of the curve look thinner. A
        // whole FREQUENCY makes the left and right edges meet.
        if (op == "wave")
            return Mix(c, A(4), A(5), A(6),
                       Band(std::fabs(v - (A(0) + A(1) * std::sin(2 * kPi * A(2) * u))), A(3), Px()));
        if (op == "diagonal") {
            const float t = Fract((u + v) * A(0));
            return Mix(c, A(2), A(3), A(4), Band(std::min(t, 1 - t) / A(0), A(1), Px()));
        }
        // The far sides are excluded, so two rectangles that share a side never both cover a
        // pixel.
        if (op == "rect")
            return Over(c, (u >= A(0) && u < A(2) && v >= A(1) && v < A(3)) ? 1.0f : 0.0f, 4);
        // The soft rim lies inside the radius: radius 0.4 with softness 0.1 is full up to 0.3 and
        // gone at 0.4.
        if (op == "disc")
            return Over(c, 1 - SmoothStep(A(2) - A(3), A(2), std::hypot(u - A(0), v - A(1))), 4);
        if (op == "triangle")
            return Over(c, Triangle(u, v), 6);
        if (op == "ring")
            return Over(c, Band(std::fabs(std::hypot(u - A(0), v - A(1)) - A(2)), A(3), Px()), 4);
        if (op == "line")
            return Over(c, Band(SegmentDistance(u, v), A(4), Px()), 5);
        if (op == "arc")
            return Over(c, Band(ArcDistance(u, v), A(3), Px()), 6);
        if (op == "edge") {
            const float d = std::min({u, 1 - u, v, 1 - v});
            // With WIDTH 0.1 and AMOUNT 0.5, a pixel 0.05 from the border gets k = 0.25 and keeps
            // three quarters of its colour.
            const float k = d < A(0) ? A(1) * (1 - d / A(0)) : 0;
            return {c.r * (1 - k), c.g * (1 - k), c.b * (1 - k), c.a};
        }
        if (op == "radial") {
            c.a *= 1 - SmoothStep(A(0), A(1), Radius(u, v));
            return c;
        }
        if (op == "star")
            return Star(c, u, v);
        // premultiply: the colour scaled by the alpha, for sprites drawn added (ONE, ONE), where the alpha is
        // not applied and only dark pixels leave the scene as it is.
        if (op == "premultiply")
            return {c.r * c.a, c.g * c.a, c.b * c.a, c.a};
        if (op == "alphanoise") {
            // The factor runs from 1 - AMOUNT to 1, so an amount of 0.4 keeps at least 0.6 of the
            // alpha.
            c.a *= 1 - A(2) + A(2) * Fbm(u, v, A(0), A(0), static_cast<int>(A(1)), m_seed);
            return c;
        }
        // glow: brightens towards the centre
        const float k = 1 - SmoothStep(0, A(0), Radius(u, v));
        return {c.r + A(1) * k, c.g + A(2) * k, c.b + A(3) * k, c.a};
    }

    // Alpha-blends the layer colour at args[first..first+3] over c with the given coverage.
    Rgba Over(Rgba c, float coverage, int first) const
    {
        const float t = coverage * A(first + 3);
        Rgba out = Mix(c, A(first), A(first + 1), A(first + 2), t);
        // For t within 0..1 this can only raise alpha: 0.5 under a t of 0.5 becomes 0.75.
        out.a = c.a + (1 - c.a) * t;
        return out;
    }

    Rgba Rings(Rgba c, float u, float v) const
    {
        // Growth rings run along u; noise bends them so that they read as grain, not as stripes.
        const float bend = A(1) * (Fbm(u, v, 2, 4, 3, m_seed) - 0.5f);
        const float t = (v + bend) * A(0);
        // The fourth power narrows the crests into thin rings: the half-way value 0.5 drops to
        // 0.0625.
        const float ring = std::pow(0.5f + 0.5f * std::sin(2 * kPi * t), 4.0f);
        // Few cells along u and many along v give fine lengthwise fibres; the shifted seed keeps
        // them independent of the bend.
        const float fine = Fbm(u, v, 4, 64, 2, m_seed + 7) * 0.35f;
        return Mix(c, A(3), A(4), A(5), A(2) * std::min(1.0f, ring + fine));
    }

    Rgba Planks(Rgba c, float v) const
    {
        const float t = v * A(0);
        const int board = static_cast<int>(std::floor(t));
        // Hashing the board number gives the whole board one tone; a VARIATION of 0.2 spreads
        // tones from 0.8 to 1.2.
        const float tone = 1 + A(2) * (Unit(Hash(static_cast<uint32_t>(board), 17, m_seed)) * 2 - 1);
        c = {c.r * tone, c.g * tone, c.b * tone, c.a};
        const float edge = std::min(Fract(t), 1 - Fract(t)) / A(0);  // distance to the nearest joint
        // Darkens to 0.65 at the joint and fades out three gap widths away. The joint colour is
        // mixed in afterwards and so stays unshaded.
        const float shade = 1 - 0.35f * (1 - SmoothStep(0, 3 * A(1), edge));
        c = {c.r * shade, c.g * shade, c.b * shade, c.a};
        return Mix(c, A(3), A(4), A(5), Band(edge, A(1), Px()));
    }

    Rgba Bricks(Rgba c, float u, float v) const
    {
        const float rows = A(0), cols = A(1);
        const int row = static_cast<int>(std::floor(v * rows));
        // Odd rows move by half a brick, so an even number of ROWS is needed for the bond to
        // continue from bottom to top.
        const float shifted = u * cols + (row % 2 ? 0.5f : 0.0f);
        const int col = static_cast<int>(std::floor(shifted));
        // The remainder joins the half bricks at the two sides: with 4 columns, u 0.95 in an odd
        // row gives column 4, which takes the tone of column 0.
        const float tone = 1 + A(3) * (Unit(Hash(static_cast<uint32_t>(col % static_cast<int>(cols)),
                                                 static_cast<uint32_t>(row), m_seed)) *
                                           2 -
                                       1);
        c = {c.r * tone, c.g * tone * 0.98f, c.b * tone * 0.96f, c.a};
        // Both distances are scaled back to texture units, so the mortar has one width whatever
        // the brick's shape.
        const float dv = std::min(Fract(v * rows), 1 - Fract(v * rows)) / rows;
        const float du = std::min(Fract(shifted), 1 - Fract(shifted)) / cols;
        return Mix(c, A(4), A(5), A(6), Band(std::min(du, dv), A(2), Px()));
    }

    Rgba Weave(Rgba c, float u, float v) const
    {
        const float n = A(0);
        // Cells alternate like a chessboard between threads along u and along v; an even COUNT
        // carries the pattern on across the edges.
        const bool across = (static_cast<int>(std::floor(u * n)) + static_cast<int>(std::floor(v * n))) % 2 == 0;
        const float shade = std::sin(kPi * Fract((across ? v : u) * n));
        const float k = A(1) * (1 - shade);
        return {c.r * (1 - k), c.g * (1 - k), c.b * (1 - k), c.a};
    }

    // Coverage of the triangle of the first six arguments, softened over about a pixel at its edges.
    float Triangle(float u, float v) const
    {
        float inside = 1;
        // The sign tells which way round the corners are given, and flipping side by it lets them
        // come in either order.
        const float area = (A(2) - A(0)) * (A(5) - A(1)) - (A(3) - A(1)) * (A(4) - A(0));
        for (int e = 0; e < 3; ++e) {
            // The indices wrap at 6, so the third edge runs from the last corner back to the
            // first.
            const float ax = A(2 * e), ay = A(2 * e + 1), bx = A((2 * e + 2) % 6), by = A((2 * e + 3) % 6);
            const float length = std::hypot(bx - ax, by - ay);
            if (length <= 0)
                return 0;
            float side = ((bx - ax) * (v - ay) - (by - ay) * (u - ax)) / length;
            if (area < 0)
                side = -side;
            inside = std::min(inside, std::clamp(side / Px() + 0.5f, 0.0f, 1.0f));
        }
        return inside;
    }

    // Distance from (u, v) to the segment of the first four arguments: a stroke with round ends.
    float SegmentDistance(float u, float v) const
    {
        const float du = A(2) - A(0), dv = A(3) - A(1);
        const float length2 = du * du + dv * dv;
        // Clamping the projection makes points beyond an end measure to that end; a segment of no
        // length becomes a round dot.
        const float t = length2 > 0 ? std::clamp(((u - A(0)) * du + (v - A(1)) * dv) / length2, 0.0f, 1.0f) : 0;
        return std::hypot(u - A(0) - t * du, v - A(1) - t * dv);
    }

    // Distance from (u, v) to the arc around (A0, A1) of radius A2 from angle A4 to A5 in degrees, turning
    // from +u towards +v (clockwise as the texture is seen); beyond its ends, to the nearer end.
    float ArcDistance(float u, float v) const
    {
        // A TO below FROM gives a span of 0, so an arc across angle 0 is written as 350 to 370.
        const float span = std::clamp(A(5) - A(4), 0.0f, 360.0f);
        const float angle = std::atan2(v - A(1), u - A(0)) * 180 / kPi;
        // Adding 720 keeps the remainder positive for the usual angles: from 350 to 370, a pixel
        // at 5 degrees gives 375, then 15, which is within the span of 20.
        if (std::fmod(angle - A(4) + 720.0f, 360.0f) <= span)
            return std::fabs(std::hypot(u - A(0), v - A(1)) - A(2));
        float nearest = 1e9f;
        for (const float end : {A(4), A(4) + span}) {
            const float r = end * kPi / 180;
            nearest = std::min(nearest, std::hypot(u - A(0) - A(2) * std::cos(r), v - A(1) - A(2) * std::sin(r)));
        }
        return nearest;
    }

    Rgba Star(Rgba c, float u, float v) const
    {
        const float r = Radius(u, v);
        const float angle = std::atan2(v - 0.5f, u - 0.5f);
        // Half the angle is used because the absolute cosine peaks twice per turn, so RAYS is the
        // number of rays. They fade to nothing at radius 1.
        const float rays = std::pow(std::fabs(std::cos(angle * A(0) * 0.5f)), A(1)) * std::max(0.0f, 1 - r);
        const float core = A(2) * std::pow(std::max(0.0f, 1 - r), 3.0f);
        c.a *= std::clamp(rays + core, 0.0f, 1.0f);
        return c;
    }

    const TextureDescription& m_desc;
    std::vector<Rgba> m_pixels;
    const float* m_args = nullptr;
    uint32_t m_seed = 0;
    size_t m_count = 0;
};

}  // namespace

bool PaintTexture(const TextureDescription& desc, RgbaImage& out, std::string& error)
{
    if (desc.width <= 0 || desc.height <= 0) {
        error = "the texture has no pixels";
        return false;
    }
    Painter painter(desc);
    uint32_t layer = 0;
    for (const TextureLayer& l : desc.layers) {
        // Every layer gets its own seed, 7920 and 7921 for the first two at seed 1, so equal noise
        // layers differ. Inserting a layer shifts the seeds, and so the noise, of those after it.
        painter.Apply(l, desc.seed * 7919u + ++layer);
    }
    painter.Write(out);
    return true;
}
