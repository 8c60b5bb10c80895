/*
 * Renders one atlas from a real font for the whole suite and checks it from three sides: the
 * geometry of the cells, which characters leave ink, and the bytes of the metrics file. The
 * fixture's tests only read the shared atlas, so their order does not matter. The missing-file
 * test renders into an atlas of its own and leaves the shared one alone.
 */
#include <gtest/gtest.h>

#include "FontAtlas.h"

namespace {

bool Inked(const FontAtlas& a, int c)
{
    const FontCell& cell = a.cells[c];
    for (int y = cell.y; y < cell.y + a.cellHeight; ++y)
        for (int x = cell.x; x < cell.x + cell.width; ++x)
            if (a.rgba[(static_cast<size_t>(y) * a.width + x) * 4 + 3])
                return true;
    return false;
}

class FontAtlasTest : public ::testing::Test {
protected:
    static void SetUpTestSuite()
    {
        std::string error;
        ASSERT_TRUE(atlas.Render(NOLT_TEST_FONT, 20, error)) << error;
    }
    static FontAtlas atlas;
};
FontAtlas FontAtlasTest::atlas;

TEST_F(FontAtlasTest, TextureIsAPowerOfTwoAndCellsStayInsideApart)
{
    // A power of two shares no bit with its predecessor: 256 & 255 is 0, while 384 & 383 is 256.
    EXPECT_EQ(0, atlas.width & (atlas.width - 1));
    EXPECT_EQ(0, atlas.height & (atlas.height - 1));
    EXPECT_GT(atlas.cellHeight, 20);
    for (int c = 32; c < 256; ++c) {
        const FontCell& a = atlas.cells[c];
        ASSERT_GT(a.width, 0) << c;
        ASSERT_LE(a.x + a.width, atlas.width) << c;
        ASSERT_LE(a.y + atlas.cellHeight, atlas.height) << c;
        for (int d = 32; d < c; ++d) {
            const FontCell& b = atlas.cells[d];
            // Cells that merely touch count as apart, since the right and bottom ends are
            // exclusive.
            const bool apart = a.x + a.width <= b.x || b.x + b.width <= a.x || a.y + atlas.cellHeight <= b.y ||
                               b.y + atlas.cellHeight <= a.y;
            ASSERT_TRUE(apart) << c << " overlaps " << d;
        }
    }
    for (int c = 0; c < 32; ++c)
        EXPECT_EQ(0, atlas.cells[c].width);
}

TEST_F(FontAtlasTest, GlyphsFollowWindows1252)
{
    // Ink where a character exists, none for the space and the bytes without a character.
    for (int c : {int('A'), int('g'), int('0'), 0x80 /* euro */, 0x9F /* Y diaeresis */, 0xC4, 0xDF, 0xFC})
        EXPECT_TRUE(Inked(atlas, c)) << c;
    for (int c : {int(' '), 0x81, 0x8D, 0x8F, 0x90, 0x9D, 0xA0})
        EXPECT_FALSE(Inked(atlas, c)) << c;
    // A byte without a character still gets a cell, as wide as the space.
    EXPECT_EQ(atlas.cells[0x20].width, atlas.cells[0x81].width);
    EXPECT_GT(atlas.cells[int('W')].width, atlas.cells[int('i')].width);
}

TEST_F(FontAtlasTest, MetricsFileHasTheEngineLayout)
{
    const std::vector<uint8_t> m = atlas.Metrics();
    // Two bytes of cell height, then x, y and width for each of 256 characters: 2 + 256 * 6 =
    // 1538.
    ASSERT_EQ(1538u, m.size());
    auto u16 = [&m](size_t at) { return static_cast<int>(m[at] | m[at + 1] << 8); };
    EXPECT_EQ(atlas.cellHeight, u16(0));
    // 'A' is 65, so its x stands at 392; the width of 0xFF fills the last two bytes, 1536 and
    // 1537.
    for (int c : {int('A'), 0xFF}) {
        EXPECT_EQ(atlas.cells[c].x, u16(2 + 6 * c));
        EXPECT_EQ(atlas.cells[c].y, u16(4 + 6 * c));
        EXPECT_EQ(atlas.cells[c].width, u16(6 + 6 * c));
    }
}

TEST(FontAtlas, MissingFontFileIsAFault)
{
    FontAtlas atlas;
    std::string error;
    EXPECT_FALSE(atlas.Render("no/such/font.ttf", 20, error));
    EXPECT_NE(std::string::npos, error.find("cannot open the font"));
}

}  // namespace
