// One character's rectangle in a bitmap font's texture, in texels. A font holds 256 of them, one per
// character code; all cells of a font have the height of the cell of code 0.
#pragma once

#include <cstdint>

struct CFontCell {
    uint16_t x;
    uint16_t y;
    uint16_t width;
    uint16_t height;
};
static_assert(sizeof(CFontCell) == 8, "CFontCell is four 16-bit values");
