/*
 * Software decoder for S3TC blocks that writes tightly packed RGBA bytes. DecodeDxt walks the 4 x
 * 4 blocks in rows, turns each into 16 texels on the stack and copies out those that lie inside
 * the level. The colour decoder fills all four channels, so an alpha decoder has to run after it
 * and replaces only the alpha. Nothing is kept between calls.
 */
#include "d3d8/DxtDecode.h"

#include <cstring>

namespace d3d8 {
namespace {

// Copied to the output as four raw bytes, so the field order is the byte order of the result.
struct Texel {
    uint8_t r, g, b, a;
};

uint16_t Word(const uint8_t* p) { return static_cast<uint16_t>(p[0] | (p[1] << 8)); }

// The top bits are repeated in the low ones so that full intensity stays full: 31 becomes 248 | 7
// = 255.
Texel Expand565(uint16_t c)
{
    const int r = (c >> 11) & 0x1F, g = (c >> 5) & 0x3F, b = c & 0x1F;
    return {static_cast<uint8_t>((r << 3) | (r >> 2)), static_cast<uint8_t>((g << 2) | (g >> 4)),
            static_cast<uint8_t>((b << 3) | (b >> 2)), 255};
}

Texel Mix(const Texel& a, const Texel& b, int wa, int wb, int total)
{
    return {static_cast<uint8_t>((a.r * wa + b.r * wb) / total), static_cast<uint8_t>((a.g * wa + b.g * wb) / total),
            static_cast<uint8_t>((a.b * wa + b.b * wb) / total), 255};
}

// The colour half of a block: 16 texels in rows. Three colours and transparent black when the first
// colour is not above the second, unless the format always has four.
void DecodeColours(const uint8_t* block, bool alwaysFour, Texel out[16])
{
    const uint16_t c0 = Word(block), c1 = Word(block + 2);
    Texel palette[4] = {Expand565(c0), Expand565(c1), {}, {}};
    if (c0 > c1 || alwaysFour) {
        palette[2] = Mix(palette[0], palette[1], 2, 1, 3);
        palette[3] = Mix(palette[0], palette[1], 1, 2, 3);
    } else {
        palette[2] = Mix(palette[0], palette[1], 1, 1, 2);
        palette[3] = {0, 0, 0, 0};
    }
    // Each row has one byte, lowest bits leftmost: texel 5 reads block[5] shifted right by 2.
    for (int i = 0; i < 16; ++i)
        out[i] = palette[(block[4 + i / 4] >> (2 * (i % 4))) & 3];
}

void DecodeExplicitAlpha(const uint8_t* block, Texel texels[16])
{
    for (int i = 0; i < 16; ++i) {
        const int nibble = (block[i / 2] >> (4 * (i % 2))) & 0xF;
        // 17 spreads 0..15 over 0..255 exactly: 15 * 17 = 255.
        texels[i].a = static_cast<uint8_t>(nibble * 17);
    }
}

void DecodeInterpolatedAlpha(const uint8_t* block, Texel texels[16])
{
    const int a0 = block[0], a1 = block[1];
    int palette[8] = {a0, a1};
    // The order of the end points picks the palette: six steps between them, or four steps plus
    // fixed 0 and 255.
    if (a0 > a1) {
        for (int i = 1; i < 7; ++i)
            palette[i + 1] = (a0 * (7 - i) + a1 * i) / 7;
    } else {
        for (int i = 1; i < 5; ++i)
            palette[i + 1] = (a0 * (5 - i) + a1 * i) / 5;
        palette[6] = 0;
        palette[7] = 255;
    }
    // The 3-bit indices cross byte borders (texel 2 uses bits 6 to 8), so the six bytes are joined
    // first.
    uint64_t bits = 0;
    for (int i = 0; i < 6; ++i)
        bits |= static_cast<uint64_t>(block[2 + i]) << (8 * i);
    for (int i = 0; i < 16; ++i)
        texels[i].a = static_cast<uint8_t>(palette[(bits >> (3 * i)) & 7]);
}

}  // namespace

void DecodeDxt(D3DFORMAT format, const uint8_t* blocks, UINT width, UINT height, std::vector<uint8_t>* rgba)
{
    const bool dxt1 = format == D3DFMT_DXT1;
    const bool explicitAlpha = format == D3DFMT_DXT2 || format == D3DFMT_DXT3;
    const UINT blockBytes = dxt1 ? 8 : 16;
    const UINT across = (width + 3) / 4, down = (height + 3) / 4;
    rgba->assign(static_cast<size_t>(width) * height * 4, 0);
    for (UINT by = 0; by < down; ++by) {
        for (UINT bx = 0; bx < across; ++bx) {
            const uint8_t* block = blocks + (static_cast<size_t>(by) * across + bx) * blockBytes;
            Texel texels[16];
            // In 16-byte blocks the alpha half comes first and the colours start at byte 8.
            DecodeColours(dxt1 ? block : block + 8, !dxt1, texels);
            if (explicitAlpha)
                DecodeExplicitAlpha(block, texels);
            else if (!dxt1)
                DecodeInterpolatedAlpha(block, texels);
            for (UINT i = 0; i < 16; ++i) {
                const UINT x = bx * 4 + i % 4, y = by * 4 + i / 4;
                // Edge blocks overhang: a level 5 wide has two blocks across, and the second gives
                // only column 4.
                if (x < width && y < height)
                    std::memcpy(rgba->data() + (static_cast<size_t>(y) * width + x) * 4, &texels[i], 4);
            }
        }
    }
}

}  // namespace d3d8
