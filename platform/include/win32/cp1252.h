// Windows-1252, the game's one code page: the code point of each byte (the font builder draws its glyphs
// by them) and the conversion to UTF-8, what SDL takes.
#pragma once

#include <cstdint>
#include <string>

namespace win32 {

// The Unicode code point of a Windows-1252 byte; 0 for the five bytes the code page leaves undefined.
uint32_t UnicodeFromCp1252(unsigned char byte);

// A Windows-1252 text as UTF-8; undefined bytes become '?'. A null text gives an empty string.
std::string Utf8FromCp1252(const char* text);
// A UTF-8 text as Windows-1252; characters the code page lacks and malformed bytes become '?'.
std::string Cp1252FromUtf8(const char* text);

}  // namespace win32
