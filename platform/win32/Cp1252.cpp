#include "win32/cp1252.h"

namespace win32 {

namespace {
// The characters 0x80 to 0x9F as Unicode code points (0 where the code page has none); the other bytes
// are the Latin-1 code points of the same value.
const uint16_t kCp1252High[32] = {
    0x20AC, 0,      0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021, 0x02C6, 0x2030, 0x0160,
    0x2039, 0x0152, 0,      0x017D, 0,      0,      0x2018, 0x2019, 0x201C, 0x201D, 0x2022,
    0x2013, 0x2014, 0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0,      0x017E, 0x0178,
};
unsigned char Cp1252FromUnicode(uint32_t code)
{
    if (code < 0x80 || (code >= 0xA0 && code <= 0xFF))
        return static_cast<unsigned char>(code);
    for (int i = 0; i < 32; ++i) {
        if (kCp1252High[i] != 0 && kCp1252High[i] == code)
            return static_cast<unsigned char>(0x80 + i);
    }
    return '?';
}

// The code point of the UTF-8 sequence at text[*at], advancing *at; 0xFFFFFFFF for a malformed one.
uint32_t DecodeUtf8(const unsigned char* text, size_t* at)
{
    const unsigned char lead = text[(*at)++];
    const int trail = lead >= 0xF0 ? 3 : lead >= 0xE0 ? 2 : lead >= 0xC0 ? 1 : lead >= 0x80 ? -1 : 0;
    if (trail < 0)
        return 0xFFFFFFFFu;
    uint32_t code = trail == 0 ? lead : lead & (0x3F >> trail);
    for (int i = 0; i < trail; ++i) {
        if ((text[*at] & 0xC0) != 0x80)
            return 0xFFFFFFFFu;  // a terminator or a new lead byte: not consumed
        code = (code << 6) | (text[(*at)++] & 0x3F);
    }
    return code;
}

}  // namespace

uint32_t UnicodeFromCp1252(unsigned char byte) { return byte >= 0x80 && byte < 0xA0 ? kCp1252High[byte - 0x80] : byte; }

std::string Utf8FromCp1252(const char* text)
{
    std::string out;
    for (const unsigned char* p = reinterpret_cast<const unsigned char*>(text ? text : ""); *p; ++p) {
        uint32_t code = UnicodeFromCp1252(*p);
        if (code == 0)
            code = '?';
        if (code < 0x80) {
            out += static_cast<char>(code);
        } else if (code < 0x800) {
            out += static_cast<char>(0xC0 | (code >> 6));
            out += static_cast<char>(0x80 | (code & 0x3F));
        } else {
            out += static_cast<char>(0xE0 | (code >> 12));
            out += static_cast<char>(0x80 | ((code >> 6) & 0x3F));
            out += static_cast<char>(0x80 | (code & 0x3F));
        }
    }
    return out;
}

std::string Cp1252FromUtf8(const char* text)
{
    const unsigned char* bytes = reinterpret_cast<const unsigned char*>(text ? text : "");
    std::string out;
    for (size_t at = 0; bytes[at];)
        out += static_cast<char>(Cp1252FromUnicode(DecodeUtf8(bytes, &at)));
    return out;
}

}  // namespace win32
