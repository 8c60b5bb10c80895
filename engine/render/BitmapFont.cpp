/*
 * Decodes a metrics file from one fixed buffer into the cell table, clearing the table first so
 * that a failed load leaves no cells of an earlier font.
 */
#include "engine/render/BitmapFont.h"

#include <cstdio>
#include <cstring>

CBitmapFont::CBitmapFont() { Clear(); }

void CBitmapFont::Clear() { std::memset(m_Cells, 0, sizeof m_Cells); }

HRESULT CBitmapFont::Load(const char* file)
{
    Clear();
    FILE* in = std::fopen(file, "rb");
    if (!in)
        return E_FAIL;
    uint8_t bytes[kFileSize];
    const size_t got = std::fread(bytes, 1, sizeof bytes, in);
    std::fclose(in);
    if (got < sizeof bytes)
        return E_FAIL;
    auto u16 = [&bytes](size_t at) { return static_cast<uint16_t>(bytes[at] | bytes[at + 1] << 8); };
    const uint16_t height = u16(0);
    // Code 65 has its x, y and width at bytes 392, 394 and 396.
    for (size_t c = 0; c < 256; ++c)
        m_Cells[c] = {u16(2 + 6 * c), u16(4 + 6 * c), u16(6 + 6 * c), height};
    return S_OK;
}
