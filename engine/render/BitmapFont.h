// The cells of a bitmap font: where each of the 256 character codes lies in the font's texture (a separate
// texture resource). The metrics file holds the cell height, then x, y and width of every character, as
// little-endian 16-bit values (1538 bytes).
#pragma once

#include <windows.h>

#include <cstdint>

#include "engine/render/FontCell.h"

class CBitmapFont {
public:
    static constexpr size_t kFileSize = 2 + 256 * 6;

    CBitmapFont();
    virtual ~CBitmapFont() = default;

    // E_FAIL when the file cannot be opened, or when it is shorter than a metrics file: the cells are
    // then all empty.
    HRESULT Load(const char* file);
    void Clear();
    const CFontCell& GetCell(uint8_t code) const { return m_Cells[code]; }

private:
    CFontCell m_Cells[256];
};
