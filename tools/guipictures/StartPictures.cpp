/*
 * Paints the start screen's pictures from procedural textures and rendered lettering. Hash feeds
 * Noise, and Noise gives wood, slate and paper their uneven tone. Each picture is built back to
 * front on its own Canvas: ground, then frame or lines, then text, then the file.
 * PaintStartPictures runs them in turn and stops at the first failure. Fixed seeds make the
 * textures the same on every run.
 */
#include "StartPictures.h"

#include <cmath>
#include <cstdint>
#include <cstdio>

#include "Canvas.h"
#include "TextMask.h"

namespace {

// A repeatable value in 0..1 for a lattice point.
float Hash(int x, int y, int seed)
{
    // Unsigned arithmetic wraps by definition, so negative coordinates and large products are fine
    // here.
    uint32_t h = static_cast<uint32_t>(x) * 374761393u + static_cast<uint32_t>(y) * 668265263u +
                 static_cast<uint32_t>(seed) * 2246822519u;
    h = (h ^ (h >> 13)) * 1274126177u;
    // The low 16 bits divided by 65535 reach both 0 and 1.
    return static_cast<float>((h ^ (h >> 16)) & 0xFFFF) / 65535.0f;
}

// Smooth value noise with cells of the given size in pixels.
float Noise(float x, float y, float cell, int seed)
{
    const float fx = x / cell, fy = y / cell;
    // Floor, not a plain cast, keeps the cells even across zero: -0.5 belongs to cell -1 with a
    // fraction of 0.5, where a cast would give cell 0.
    const int ix = static_cast<int>(std::floor(fx)), iy = static_cast<int>(std::floor(fy));
    float tx = fx - ix, ty = fy - iy;
    // Smoothstep flattens the slope at the lattice points, so that cell borders do not show as
    // creases; 0.25 becomes about 0.156, while 0, 0.5 and 1 stay.
    tx = tx * tx * (3 - 2 * tx);
    ty = ty * ty * (3 - 2 * ty);
    const float a = Hash(ix, iy, seed), b = Hash(ix + 1, iy, seed);
    const float c = Hash(ix, iy + 1, seed), d = Hash(ix + 1, iy + 1, seed);
    // Blends along x on the upper and the lower edge of the cell, then between the two along y.
    // The result stays within the range of the four corner values.
    return (a + (b - a) * tx) + ((c + (d - c) * tx) - (a + (b - a) * tx)) * ty;
}

// The result is opaque whatever the alphas of a and b. t is not clamped, so callers keep it in
// 0..1.
Rgba Mix(Rgba a, Rgba b, float t)
{
    return Rgba{a.r + (b.r - a.r) * t, a.g + (b.g - a.g) * t, a.b + (b.b - a.b) * t, 1};
}

// The shape that covers the whole canvas, for grounds and overall tints.
bool All(float, float) { return true; }

// Horizontal boards of oiled wood with grain along x.
void PaintWood(Canvas& canvas, int seed)
{
    const Rgba light{0.62f, 0.42f, 0.22f, 1}, dark{0.36f, 0.22f, 0.10f, 1};
    canvas.Paint(All, [&](float x, float y) {
        // Shifts the grain by up to 10 pixels, so the sine's straight stripes turn into wavy ones.
        const float bend = Noise(x, y, 40.0f, seed) * 10.0f;
        const float grain = 0.5f + 0.5f * std::sin((y + bend) * 0.9f + Noise(x, y, 9.0f, seed + 1) * 3.0f);
        // One tone per board: rows 0 to 42 share board 0, row 50 lies in board 1. The 43 has to
        // match the spacing of the joints below. Together the terms keep the mix between 0.25 and
        // 0.85.
        const float board = Hash(0, static_cast<int>(y / 43.0f), seed) * 0.25f;
        return Mix(light, dark, 0.25f + grain * 0.35f + board);
    });
    const float h = static_cast<float>(canvas.Height());
    // On a canvas 256 high this draws joints at 43, 86, 129, 172 and 215, each about 2.4 pixels
    // thick and centred on the change of tone.
    for (float joint = 43.0f; joint < h; joint += 43.0f)
        canvas.Paint([&](float, float y) { return std::fabs(y - joint) < 1.2f; },
                     [](float, float) {
                         return Rgba{0.18f, 0.10f, 0.04f, 0.8f};
                     });
}

// A dark frame round the picture with a screw in each corner.
void PaintFrame(Canvas& canvas, float width, Rgba colour)
{
    const float w = static_cast<float>(canvas.Width()), h = static_cast<float>(canvas.Height());
    // The inner minimum chain is the distance to the nearest edge, so one test covers all four
    // sides.
    canvas.Paint([&](float x, float y) { return std::fmin(std::fmin(x, y), std::fmin(w - x, h - y)) < width; },
                 [&](float, float) { return colour; });
    // Screw positions scale with the frame: width 10 on a 1024 x 256 board puts the centres at x =
    // 22 and 1002, y = 22 and 234, with a radius of 9.
    for (float cx : {width * 2.2f, w - width * 2.2f})
        for (float cy : {width * 2.2f, h - width * 2.2f}) {
            canvas.Paint([&](float x, float y) { return std::hypot(x - cx, y - cy) < width * 0.9f; },
                         [](float, float) {
                             return Rgba{0.72f, 0.70f, 0.64f, 1};
                         });
            // The screw's slot is a vertical strip 1.8 pixels wide, kept inside the head by the
            // smaller radius. It has to follow the head, which would cover it.
            canvas.Paint(
                [&](float x, float y) { return std::fabs(x - cx) < 0.9f && std::hypot(x - cx, y - cy) < width * 0.8f; },
                [](float, float) {
                    return Rgba{0.2f, 0.2f, 0.2f, 1};
                });
        }
}

// The text centred on x at the top row given, with a soft dark offset behind it.
bool Letter(Canvas& canvas, const char* font, int size, const char* text, float cx, int top, Rgba colour, int shadow)
{
    TextMask mask;
    if (!RenderText(font, size, text, &mask))
        return false;
    // cx is the middle of the text, so half the mask's width is taken off to find its left edge.
    const int left = static_cast<int>(cx) - mask.width / 2;
    // Stamped before the letters, so that they cover the part of the shadow beneath them.
    if (shadow > 0)
        canvas.Stamp(mask.mask, mask.width, mask.height, left + shadow, top + shadow, Rgba{0.08f, 0.04f, 0.02f, 0.75f});
    canvas.Stamp(mask.mask, mask.width, mask.height, left, top, colour);
    return true;
}

// A failed lettering skips the rest, so no file is written for an incomplete board. The negative
// top of the first text moves up the empty space above its letters; rows outside the canvas are
// clipped by Canvas.
bool TitleBoard(const char* font, const char* hand, const std::string& path)
{
    Canvas c(1024, 256);
    PaintWood(c, 11);
    PaintFrame(c, 10.0f, Rgba{0.16f, 0.14f, 0.13f, 1});
    bool ok = Letter(c, font, 176, "QOR", 512, -8, Rgba{0.98f, 0.80f, 0.36f, 1}, 6);
    ok = ok && Letter(c, hand, 44, "the chain reaction workshop", 512, 186, Rgba{0.98f, 0.92f, 0.78f, 1}, 3);
    return ok && c.WritePng(path);
}

// A slate in a wooden frame with its heading chalked on; the lab's name is written below by the game.
bool LabSlate(const char* hand, const std::string& path)
{
    Canvas c(256, 128);
    c.Paint(All, [](float x, float y) {
        // Coarse and fine noise, weighted to a sum within 0..1, so each channel rises by at most
        // 0.05.
        const float n = Noise(x, y, 14.0f, 5) * 0.5f + Noise(x, y, 4.0f, 6) * 0.5f;
        return Rgba{0.15f + 0.05f * n, 0.19f + 0.05f * n, 0.18f + 0.05f * n, 1};
    });
    // Wiped chalk clouds.
    c.Paint(All, [](float x, float y) { return Rgba{0.8f, 0.82f, 0.8f, 0.10f * Noise(x, y, 30.0f, 7)}; });
    PaintFrame(c, 7.0f, Rgba{0.45f, 0.28f, 0.13f, 1});
    bool ok = Letter(c, hand, 22, "Laboratory", 128, 9, Rgba{0.92f, 0.93f, 0.90f, 0.92f}, 0);
    // A chalk line under the heading: it swings 2 pixels about y = 38 and runs from x = 70 to 186,
    // centred on 128 like the text.
    c.Paint(
        [](float x, float y) { return std::fabs(y - 38.0f - 2.0f * std::sin(x * 0.08f)) < 1.1f && x > 70 && x < 186; },
        [](float, float) {
            return Rgba{0.9f, 0.9f, 0.88f, 0.7f};
        });
    return ok && c.WritePng(path);
}

// The look of one kind of sheet. The alpha of line sets how faint the ruling is; squared chooses a
// grid instead of rows.
struct NotePaper {
    Rgba paper;
    Rgba line;
    bool squared;
};

// A pinned sheet: paper with ruled or squared lines, a margin, soft edges and the label in ink.
bool Note(const char* hand, const char* text, const NotePaper& look, int seed, const std::string& path)
{
    Canvas c(256, 128);
    c.Paint(All, [&](float x, float y) {
        // Recentred to -0.03..0.03, so the paper keeps its mean colour.
        const float n = Noise(x, y, 16.0f, seed) * 0.06f - 0.03f;
        return Rgba{look.paper.r + n, look.paper.g + n, look.paper.b + n, 1};
    });
    // The grid repeats every 16 pixels from the corner. Ruled sheets leave the top 30 pixels free,
    // so their first line is at 44, the second multiple of 22.
    if (look.squared)
        c.Paint([](float x, float y) { return std::fmod(x, 16.0f) < 0.8f || std::fmod(y, 16.0f) < 0.8f; },
                [&](float, float) { return look.line; });
    else
        c.Paint([](float, float y) { return y > 30.0f && std::fmod(y, 22.0f) < 1.0f; },
                [&](float, float) { return look.line; });
    c.Paint([](float x, float) { return x > 30.0f && x < 31.5f; },
            [](float, float) {
                return Rgba{0.85f, 0.3f, 0.3f, 0.55f};
            });
    // Edges yellowed and a little torn.
    c.Paint(All, [&](float x, float y) {
        // Distance to the nearest edge. The tint has alpha 0.35 at the edge and fades out 7 pixels
        // inside (7 * 0.05 = 0.35).
        const float d = std::fmin(std::fmin(x, y), std::fmin(256.0f - x, 128.0f - y));
        return Rgba{0.45f, 0.35f, 0.2f, std::fmax(0.0f, 0.35f - d * 0.05f)};
    });
    TextMask mask;
    int size = 52;
    // Shrinks the label in steps of 2 until it is at most 220 pixels wide or the size is 20. A
    // failed rendering ends the loop as well.
    while (size > 20 && RenderText(hand, size, text, &mask) && mask.width > 220)
        size -= 2;
    // Needed after the loop: when size 22 is still too wide, size drops to 20 while the mask holds
    // the rendering at 22. It also reports the failure that ended the loop.
    if (!RenderText(hand, size, text, &mask))
        return false;
    // Centred, then moved 6 right, away from the margin line, and 4 down. A mask of 200 x 60 lands
    // at (34, 38).
    const int left = 128 - mask.width / 2 + 6, top = 64 - mask.height / 2 + 4;
    c.Stamp(mask.mask, mask.width, mask.height, left, top, Rgba{0.08f, 0.12f, 0.42f, 0.95f});
    // A stroke under the word.
    const float x0 = static_cast<float>(left), x1 = static_cast<float>(left + mask.width);
    const float base = static_cast<float>(top + mask.height) - 4.0f;
    // The sine is measured from x0, so the stroke starts at the same height under any word.
    c.Paint([&](float x,
                float y) { return x > x0 && x < x1 && std::fabs(y - base - 3.0f * std::sin((x - x0) * 0.03f)) < 1.4f; },
            [](float, float) {
                return Rgba{0.08f, 0.12f, 0.42f, 0.7f};
            });
    return c.WritePng(path);
}

}  // namespace

bool PaintStartPictures(const char* boardFont, const char* handFont, const std::string& dir)
{
    const NotePaper cream{{0.96f, 0.93f, 0.84f, 1}, {0.45f, 0.6f, 0.85f, 0.45f}, false};
    const NotePaper yellow{{0.98f, 0.92f, 0.55f, 1}, {0.6f, 0.55f, 0.3f, 0.25f}, false};
    const NotePaper squared{{0.93f, 0.95f, 0.97f, 1}, {0.4f, 0.55f, 0.75f, 0.35f}, true};
    // look points at the local papers above, which outlive the table.
    struct Row {
        const char* file;
        const char* text;
        const NotePaper* look;
    };
    const Row notes[] = {
        {"note_new_game", "New game", &yellow},
        {"note_continue", "Continue", &cream},
        {"note_start_level", "Start level", &squared},
        {"note_choose_lab", "Choose lab", &cream},
        {"note_editor", "Editor", &squared},
        {"note_options", "Options", &yellow},
        {"note_quit", "Quit", &cream},
    };
    // The first failure skips everything after it; pictures already written stay in the folder.
    bool ok = TitleBoard(boardFont, handFont, dir + "/sign_title.png") && LabSlate(handFont, dir + "/sign_lab.png");
    int seed = 20;
    for (const Row& row : notes)
        ok = ok && Note(handFont, row.text, *row.look, ++seed, dir + "/" + row.file + ".png");
    if (!ok)
        std::fprintf(stderr, "guipictures: the start screen's pictures cannot be painted into %s\n", dir.c_str());
    return ok;
}
