// guipictures FONT.ttf OUTDIR: paints the loading screen's loading.png (its picture, 512 x 512), gear_big.png
// (128 x 128) and gear_small.png (64 x 64, drawn additively, so on black) into OUTDIR.
// guipictures --start BOARDFONT.ttf HANDFONT.ttf OUTDIR: paints the start screen's lettered pictures.
#include <cmath>
#include <cstdio>
#include <string>
#include <vector>

#include "Canvas.h"
#include "StartPictures.h"
#include "TextMask.h"

namespace {

const float kPi = 3.14159265f;

// A gear of the given tooth count centred at (cx, cy): outer and root radius, and a round hole.
bool InGear(float x, float y, float cx, float cy, float outer, float root, float hole, int teeth)
{
    const float dx = x - cx;
    const float dy = y - cy;
    const float r = std::sqrt(dx * dx + dy * dy);
    // The hole and everything beyond the tips are outside, whatever the angle.
    if (r < hole || r > outer)
        return false;
    // Below the root circle the gear is solid. Past this line root < r <= outer holds, so the
    // division by outer - root cannot be by zero.
    if (r <= root)
        return true;
    // The angle, shifted to 0..2 pi, becomes a count of teeth whose fraction is the place within
    // one pitch; 0.5 is the middle of a tooth. Pointing right, 9 teeth give 4.5 and thus a tooth,
    // 14 give 7.0 and thus a gap.
    const float phase = std::fmod((std::atan2(dy, dx) + kPi) * teeth / (2.0f * kPi), 1.0f);
    // Teeth narrow towards their tips.
    const float half = 0.28f - 0.1f * (r - root) / (outer - root);
    // half falls from 0.28 at the root to 0.18 at the tip, so a tooth takes 56 and then 36 percent
    // of its pitch.
    return std::fabs(phase - 0.5f) < half;
}

// Scales one brass tone, so lit and dark parts keep their hue.
Rgba Brass(float shade) { return Rgba{0.80f * shade, 0.62f * shade, 0.25f * shade, 1.0f}; }

// Layers a gear and a darker ring on a square canvas, with sizes taken from its width. Without
// onBlack the surroundings stay transparent; with it they are opaque black, which adds nothing in
// additive drawing, and the brass is dimmed.
void PaintGear(Canvas& canvas, int teeth, bool onBlack)
{
    const float size = static_cast<float>(canvas.Width());
    const float c = size * 0.5f;
    if (onBlack)
        canvas.Paint([](float, float) { return true; }, [](float, float) { return Rgba{0, 0, 0, 1}; });
    canvas.Paint([&](float x, float y) { return InGear(x, y, c, c, size * 0.48f, size * 0.38f, size * 0.1f, teeth); },
                 [&](float x, float y) {
                     // Lit from the top left.
                     const float light = 0.75f + 0.35f * ((c - x) + (c - y)) / size;
                     return Brass(onBlack ? light * 0.9f : light);
                 });
    canvas.Paint(
        [&](float x, float y) {
            const float r = std::hypot(x - c, y - c);
            // The ring lies between the hole (0.1) and the root circle (0.38), so it never touches
            // the teeth.
            return r > size * 0.2f && r < size * 0.26f;
        },
        [&](float, float) { return Brass(onBlack ? 0.45f : 0.55f); });
}

// The ground scales with the canvas, but gears and text use fixed positions laid out for 512 x
// 512.
void PaintLoadingPicture(Canvas& canvas, const char* font)
{
    const float size = static_cast<float>(canvas.Width());
    canvas.Paint([](float, float) { return true; },
                 [&](float, float y) {
                     const float t = y / size;
                     return Rgba{0.05f + 0.05f * t, 0.16f + 0.08f * t, 0.30f + 0.10f * t, 1.0f};
                 });
    // The grid of a drawing board.
    canvas.Paint([](float x, float y) { return std::fmod(x, 32.0f) < 1.0f || std::fmod(y, 32.0f) < 1.0f; },
                 [](float, float) {
                     return Rgba{0.55f, 0.75f, 0.95f, 0.25f};
                 });
    canvas.Paint(
        [&](float x, float y) {
            // Distance to the nearest edge, which makes the border a closed frame 6 pixels wide.
            const float inset = std::fmin(std::fmin(x, y), std::fmin(size - x, size - y));
            return inset > 10.0f && inset < 16.0f;
        },
        [](float, float) {
            return Rgba{0.85f, 0.92f, 1.0f, 0.9f};
        });
    // Centres at x = 150, 256 and 362, with the middle gear larger and 20 pixels higher.
    // Neighbours are about 107.9 apart while their outer radii add up to 118, so the toothed rings
    // overlap as if in mesh.
    for (int i = 0; i < 3; ++i) {
        const float cx = 150.0f + 106.0f * i;
        const float cy = i == 1 ? 330.0f : 350.0f;
        const float r = i == 1 ? 70.0f : 48.0f;
        canvas.Paint([&](float x, float y) { return InGear(x, y, cx, cy, r, r * 0.8f, r * 0.25f, i == 1 ? 16 : 11); },
                     [](float, float) {
                         return Rgba{0.85f, 0.92f, 1.0f, 0.35f};
                     });
    }
    TextMask title;
    TextMask line;
    // Lettering that cannot be rendered is left out, and the rest of the picture is still painted.
    if (RenderText(font, 150, "QOR", &title))
        canvas.Stamp(title.mask, title.width, title.height, (canvas.Width() - title.width) / 2, 60,
                     Rgba{1.0f, 0.86f, 0.45f, 1.0f});
    if (RenderText(font, 30, "Loading the laboratory", &line))
        canvas.Stamp(line.mask, line.width, line.height, (canvas.Width() - line.width) / 2, 440,
                     Rgba{0.9f, 0.95f, 1.0f, 1.0f});
}

}  // namespace

int main(int argc, char** argv)
{
    // The start mode needs exactly three arguments after the switch; with fewer or more, the usual
    // count check below decides.
    if (argc == 5 && std::string(argv[1]) == "--start")
        return PaintStartPictures(argv[2], argv[3], argv[4]) ? 0 : 1;
    if (argc != 3) {
        std::fprintf(stderr,
                     "usage: guipictures FONT.ttf OUTDIR | guipictures --start BOARDFONT.ttf HANDFONT.ttf OUTDIR\n");
        return 2;
    }
    const std::string dir = argv[2];
    Canvas loading(512, 512), big(128, 128), small(64, 64);
    PaintLoadingPicture(loading, argv[1]);
    PaintGear(big, 14, false);
    PaintGear(small, 9, true);
    // Writing stops at the first file that fails. Exit code 1 means a failed picture, 2 a wrong
    // command line.
    bool ok = loading.WritePng(dir + "/loading.png") && big.WritePng(dir + "/gear_big.png") &&
              small.WritePng(dir + "/gear_small.png");
    if (!ok) {
        std::fprintf(stderr, "guipictures: cannot write into %s\n", dir.c_str());
        return 1;
    }
    return 0;
}
