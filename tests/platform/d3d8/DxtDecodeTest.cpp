// Decoding of DXT blocks for drivers without S3TC: both DXT1 modes, explicit and interpolated alpha, and
// a level smaller than its block.
#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

#include "d3d8/DxtDecode.h"

namespace {

using d3d8::DecodeDxt;

// The texel as 0xAARRGGBB.
uint32_t At(const std::vector<uint8_t>& rgba, UINT width, UINT x, UINT y)
{
    const uint8_t* t = &rgba[(y * width + x) * 4];
    return (static_cast<uint32_t>(t[3]) << 24) | (t[0] << 16) | (t[1] << 8) | t[2];
}

TEST(DxtDecode, Dxt1WithThreeColoursHasTransparentBlack)
{
    // Colour 0 blue is below colour 1 red: the third colour is their mean, the fourth transparent black.
    const uint8_t block[8] = {0x1F, 0x00, 0x00, 0xF8, 0xE4, 0, 0, 0};  // row 0: indices 0, 1, 2, 3
    std::vector<uint8_t> rgba;
    DecodeDxt(D3DFMT_DXT1, block, 4, 4, &rgba);
    EXPECT_EQ(At(rgba, 4, 0, 0), 0xFF0000FFu);
    EXPECT_EQ(At(rgba, 4, 1, 0), 0xFFFF0000u);
    EXPECT_EQ(At(rgba, 4, 2, 0), 0xFF7F007Fu);
    EXPECT_EQ(At(rgba, 4, 3, 0), 0x00000000u);
}

TEST(DxtDecode, Dxt3AndDxt5Alpha)
{
    // Explicit alpha: four bits a texel, low nibble first; the colour half is white.
    uint8_t dxt3[16] = {0x0F, 0x8F, 0, 0, 0, 0, 0, 0, 0xFF, 0xFF, 0xFF, 0xFF, 0, 0, 0, 0};
    std::vector<uint8_t> rgba;
    DecodeDxt(D3DFMT_DXT3, dxt3, 4, 4, &rgba);
    EXPECT_EQ(At(rgba, 4, 0, 0), 0xFFFFFFFFu);
    EXPECT_EQ(At(rgba, 4, 1, 0), 0x00FFFFFFu);
    EXPECT_EQ(At(rgba, 4, 2, 0), 0xFFFFFFFFu);
    EXPECT_EQ(At(rgba, 4, 3, 0), 0x88FFFFFFu);
    // Interpolated alpha: texels 0 to 3 take indices 0, 1, 2 and 7 of three bits each.
    const uint8_t indices[3] = {0x88, 0x0E, 0x00};  // 0b000, 0b001, 0b010, 0b111 from the low bit on
    for (const bool eight : {true, false}) {
        uint8_t dxt5[16] = {eight ? uint8_t(210) : uint8_t(0), eight ? uint8_t(0) : uint8_t(210)};
        dxt5[2] = indices[0];
        dxt5[3] = indices[1];
        dxt5[4] = indices[2];
        for (int i = 8; i < 12; ++i)
            dxt5[i] = 0xFF;
        DecodeDxt(D3DFMT_DXT5, dxt5, 4, 4, &rgba);
        EXPECT_EQ(At(rgba, 4, 0, 0) >> 24, eight ? 210u : 0u);
        EXPECT_EQ(At(rgba, 4, 1, 0) >> 24, eight ? 0u : 210u);
        EXPECT_EQ(At(rgba, 4, 2, 0) >> 24, eight ? 180u : 42u);  // 6/7 and 1/5 of the way
        EXPECT_EQ(At(rgba, 4, 3, 0) >> 24, eight ? 30u : 255u);  // 1/7, or the opaque end of six
    }
}

TEST(DxtDecode, ALevelSmallerThanItsBlockKeepsItsOwnSize)
{
    const uint8_t block[8] = {0x00, 0xF8, 0x1F, 0x00, 0x00, 0x55, 0, 0};
    std::vector<uint8_t> rgba;
    DecodeDxt(D3DFMT_DXT1, block, 2, 2, &rgba);
    ASSERT_EQ(rgba.size(), 16u);
    EXPECT_EQ(At(rgba, 2, 1, 0), 0xFFFF0000u);
    EXPECT_EQ(At(rgba, 2, 0, 1), 0xFF0000FFu);
}

}  // namespace
