// The texture builder: descriptions read with line-numbered errors, the same description painting the
// same pixels and PNG bytes every time, and the shipped descriptions all painting, the particle sprites
// with soft alpha.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <sstream>

#include "ContactSheet.h"
#include "TextureDescription.h"
#include "TexturePainter.h"

namespace {

bool Parse(const std::string& text, TextureDescription& desc, std::string& error)
{
    std::istringstream in(text);
    return ParseTextureDescription(in, desc, error);
}

// EXPECT is used because ASSERT can't appear in a function that returns a value; a fault is
// reported and the test continues with the image as it is.
RgbaImage Paint(const std::string& text)
{
    TextureDescription desc;
    std::string error;
    RgbaImage image;
    EXPECT_TRUE(Parse(text, desc, error)) << error;
    EXPECT_TRUE(PaintTexture(desc, image, error)) << error;
    return image;
}

TEST(TextureDescriptionTest, FaultsNameTheirLine)
{
    const struct {
        const char* text;
        const char* error;
    } cases[] = {
        {"size 100 64\nfill 1 1 1\n", "line 1: size needs powers of two from 4 to 1024"},
        {"size 64\nfill 1 1 1\n", "line 1: size needs a width and a height"},
        {"seed -3\nfill 1 1 1\n", "line 1: seed needs a whole number from 0 to 1000000"},
        {"# a comment\nfill 1 1\n", "line 2: fill needs R G B [A]"},
        {"fill 1 1 1\nnoise 4 3 x 1 1 1\n", "line 2: noise: \"x\" is not a number"},
        {"fill 1 1 1\n\nblur 3\n", "line 3: unknown keyword \"blur\""},
        {"size 64 64\nseed 4\n", "the description has no layer"},
        {"bricks 8 4 0.02 0.1 1 1 1 1\n", "line 1: bricks needs ROWS COLUMNS MORTAR VARIATION R G B"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        TextureDescription desc;
        std::string error;
        EXPECT_FALSE(Parse(c.text, desc, error));
        EXPECT_EQ(error, c.error);
    }
}

TEST(TexturePainterTest, TheSameDescriptionPaintsTheSameBytesAndTheSeedChangesThem)
{
    // The noise and bricks are there to give the seed something to act on; a plain fill would look
    // the same with any seed.
    const std::string text = "size 32 16\nseed 5\nfill 0.5 0.4 0.3\nnoise 4 3 0.5 1 1 1\nbricks 4 2 0.05 0.1 0 0 0\n";
    const RgbaImage a = Paint(text), b = Paint(text);
    ASSERT_EQ(a.width, 32);
    ASSERT_EQ(a.height, 16);
    EXPECT_EQ(a.pixels, b.pixels);
    // Equal pixels must also encode to equal bytes, so the encoder may not add anything that
    // varies between calls, such as a time.
    EXPECT_EQ(EncodePng(a), EncodePng(b));
    const RgbaImage other =
        Paint("size 32 16\nseed 6\nfill 0.5 0.4 0.3\nnoise 4 3 0.5 1 1 1\nbricks 4 2 0.05 0.1 0 0 0\n");
    EXPECT_NE(a.pixels, other.pixels);
}

TEST(TexturePainterTest, NoiseWrapsAtTheEdgesSoThatTexturesTile)
{
    const RgbaImage image = Paint("size 64 64\nfill 0 0 0\nnoise 4 4 1 1 1 1\n");
    int worst = 0;
    for (int y = 0; y < 64; ++y) {
        // Pixels are four bytes each, red first, in rows from the top. The noise is white on
        // black, so red stands for all three colours.
        const int left = image.pixels[(y * 64) * 4], right = image.pixels[(y * 64 + 63) * 4];
        worst = std::max(worst, std::abs(left - right));
    }
    // Neighbouring columns of smooth noise differ a little, so the test allows a small step
    // instead of asking for equality.
    EXPECT_LT(worst, 24) << "the columns on both edges are neighbours once the texture repeats";
}

TEST(TexturePainterTest, ShapesCoverTheirAreaWhateverTheWindingOfATriangle)
{
    // Both lines give the same three corners in opposite order, followed by an opaque red.
    for (const char* triangle : {"triangle 0 0 0 1 1 1 1 0 0 1\n", "triangle 1 1 0 1 0 0 1 0 0 1\n"}) {
        SCOPED_TRACE(triangle);
        const RgbaImage image = Paint(std::string("size 16 16\nfill 0 0 0 0\n") + triangle);
        auto alpha = [&](int x, int y) { return image.pixels[(y * 16 + x) * 4 + 3]; };
        // y grows downwards, so (2, 13) lies inside and (13, 2) outside. Both are far from the
        // diagonal, where partial coverage could give values between 0 and 255.
        EXPECT_EQ(alpha(2, 13), 255) << "below the diagonal";
        EXPECT_EQ(image.pixels[(13 * 16 + 2) * 4], 255) << "red";
        EXPECT_EQ(alpha(13, 2), 0) << "above the diagonal";
    }
}

TEST(TexturePainterTest, StrokesCoverTheirPathWithRoundEndsAndArcsOnlyTheirAngles)
{
    // On 32 pixels a width of 0.2 reaches 3.2 pixels to either side. The line ends at x = 24: the
    // middle of pixel 26 is about 2.5 away and covered, that of pixel 28 about 4.5 away and not.
    // The arc has a radius of 9.6 and reaches 1.6 to either side; pixel (22, 22) is about 9.2 from
    // the centre. From 270 to 450 degrees it spans the right half, so pixel 25 lies on it and
    // pixel 6 does not.
    const struct {
        const char* stroke;
        int x, y;
        bool covered;
    } cases[] = {
        {"line 0.25 0.5 0.75 0.5 0.2", 16, 16, true},
        {"line 0.25 0.5 0.75 0.5 0.2", 16, 11, false},  // beyond half the width
        {"line 0.25 0.5 0.75 0.5 0.2", 26, 16, true},   // inside the round end
        {"line 0.25 0.5 0.75 0.5 0.2", 28, 16, false},
        {"line 0.5 0.5 0.5 0.5 0.2", 16, 16, true},  // a dot
        {"arc 0.5 0.5 0.3 0.1 0 90", 22, 22, true},  // 45 degrees: right and down
        {"arc 0.5 0.5 0.3 0.1 0 90", 9, 9, false},
        {"arc 0.5 0.5 0.3 0.1 0 90", 16, 16, false},    // the centre
        {"arc 0.5 0.5 0.3 0.1 270 450", 25, 16, true},  // across 360 degrees
        {"arc 0.5 0.5 0.3 0.1 270 450", 6, 16, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.stroke) + " at " + std::to_string(c.x) + "," + std::to_string(c.y));
        // The ground is clear black and the stroke opaque green, so both alpha and green are 255
        // when covered and 0 otherwise.
        const RgbaImage image = Paint(std::string("size 32 32\nfill 0 0 0 0\n") + c.stroke + " 0 1 0 1\n");
        EXPECT_EQ(image.pixels[(c.y * 32 + c.x) * 4 + 3], c.covered ? 255 : 0);
        EXPECT_EQ(image.pixels[(c.y * 32 + c.x) * 4 + 1], c.covered ? 255 : 0) << "green";
    }
}

TEST(TexturePainterTest, PremultiplyScalesTheColourByTheAlpha)
{
    const RgbaImage image = Paint("size 4 4\nfill 1 0.5 0 0.5\npremultiply\n");
    // 1 * 0.5 * 255 is 127.5 and 0.5 * 0.5 * 255 is 63.75; the tolerance of 1 accepts either way
    // of rounding.
    EXPECT_NEAR(image.pixels[0], 128, 1);
    EXPECT_NEAR(image.pixels[1], 64, 1);
    EXPECT_EQ(image.pixels[2], 0);
    EXPECT_NEAR(image.pixels[3], 128, 1) << "the alpha is kept";
}

std::vector<std::filesystem::path> Shipped()
{
    std::vector<std::filesystem::path> files;
    for (const auto& entry : std::filesystem::directory_iterator(TEXTUREBUILDER_TEXTURES))
        if (entry.path().extension() == ".tex")
            files.push_back(entry.path());
    // Directory order is unspecified; sorting makes the tests run through the files in the same
    // order everywhere.
    std::sort(files.begin(), files.end());
    return files;
}

TEST(ShippedTexturesTest, EveryDescriptionPaintsAndTheSpritesFadeOutToTheirEdges)
{
    const char* const sprites[] = {"sparkle",
                                   "rocket_effect",
                                   "fuze",
                                   "steam_effect",
                                   "flame2",
                                   "explosion_effect",
                                   "wind_effect",
                                   "balloon_explode_effect",
                                   "brick_expl_effect",
                                   "contact"};
    const auto files = Shipped();
    // Guards against a wrong or nearly empty folder, with which the loop would prove little.
    ASSERT_GT(files.size(), 30u);
    for (const auto& path : files) {
        SCOPED_TRACE(path.string());
        std::ifstream in(path);
        TextureDescription desc;
        RgbaImage image;
        std::string error;
        ASSERT_TRUE(ParseTextureDescription(in, desc, error)) << error;
        ASSERT_TRUE(PaintTexture(desc, image, error)) << error;
        const std::string name = path.stem().string();
        // Other textures need only parse and paint; the checks on alpha below are for the sprites
        // alone.
        if (std::find(std::begin(sprites), std::end(sprites), name) == std::end(sprites))
            continue;
        const int w = image.width, h = image.height;
        // Takes the strongest alpha in the four middle rows over the full width, so a sprite need
        // not be centred from left to right.
        int centre = 0;
        for (int y = h / 2 - 2; y < h / 2 + 2; ++y)
            for (int x = 0; x < w; ++x)
                centre = std::max<int>(centre, image.pixels[(y * w + x) * 4 + 3]);
        EXPECT_GT(centre, 100) << "visible in the middle";
        // Index 3 is the alpha of the first pixel, the top left corner.
        EXPECT_LT(image.pixels[3], 8) << "clear in the corner";
        int partial = 0;
        for (size_t i = 3; i < image.pixels.size(); i += 4)
            partial += image.pixels[i] > 8 && image.pixels[i] < 247;
        // More than a twentieth of the pixels must be neither nearly clear nor nearly opaque: over
        // 204 of them for a 64 by 64 sprite.
        EXPECT_GT(partial, w * h / 20) << "soft, not cut out";
        // The sprites the game draws added ignore their alpha: their colour must fade out with it.
        const char* const added[] = {"sparkle", "rocket_effect", "fuze", "flame2", "contact"};
        if (std::find(std::begin(added), std::end(added), name) != std::end(added)) {
            EXPECT_LT(std::max({image.pixels[0], image.pixels[1], image.pixels[2]}), 8) << "dark in the corner";
        }
    }
    // A sprite without a file would never come up in the loop above and its checks would be
    // skipped unnoticed, so each name is looked up here.
    for (const char* sprite : sprites)
        EXPECT_TRUE(
            std::filesystem::exists(std::filesystem::path(TEXTUREBUILDER_TEXTURES) / (std::string(sprite) + ".tex")))
            << sprite;
}

TEST(ContactSheetTest, CellsAreLaidOutInRowsWithTheirLabels)
{
    CContactSheet sheet(16, 2);
    const RgbaImage red = Paint("size 4 4\nfill 1 0 0\n");
    // Three cells in two columns force a second row that is only half filled.
    for (const char* label : {"a", "b", "c"})
        sheet.Add(red, label);
    const RgbaImage out = sheet.Build();
    // Each column takes 16 for the picture and 4 for the gap, with one more gap at the edge: 44. A
    // row adds 16 for the label: 2 * 36 + 4 = 76.
    EXPECT_EQ(out.width, 2 * 20 + 4);
    EXPECT_EQ(out.height, 2 * (16 + 16 + 4) + 4);
    // The first cell starts past the margin, at (4, 4).
    const uint8_t* firstCell = &out.pixels[(4 * out.width + 4) * 4];
    EXPECT_EQ(firstCell[0], 255);
    EXPECT_EQ(firstCell[1], 0);
    int labelDots = 0;
    // The label strip lies directly below the picture, in rows 20 to 35. Only a red value of
    // exactly 0xF0 counts, so the picture's own 255 can't be taken for text.
    for (int y = 4 + 16; y < 4 + 32; ++y)
        for (int x = 4; x < 20; ++x)
            labelDots += out.pixels[(y * out.width + x) * 4] == 0xF0;
    EXPECT_GT(labelDots, 3) << "the label \"a\" below the first cell";
}

}  // namespace
