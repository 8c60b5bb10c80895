#include "win32/cp1252.h"

#include <gtest/gtest.h>

TEST(Cp1252, Utf8OfEachByteRange)
{
    struct Case {
        const char* cp1252;
        const char* utf8;
    };
    const Case cases[] = {
        {"Lab 1", "Lab 1"},
        {"\x80", "\xE2\x82\xAC"},              // euro sign from the 0x80..0x9F block
        {"\x9F", "\xC5\xB8"},                  // Y with diaeresis
        {"Gr\xFC\xDF", "Gr\xC3\xBC\xC3\x9F"},  // Latin-1 range: u umlaut, sharp s
        {"a\x81z", "a?z"},                     // undefined byte
        {"", ""},
    };
    for (const Case& c : cases)
        EXPECT_EQ(win32::Utf8FromCp1252(c.cp1252), c.utf8) << c.cp1252;
    EXPECT_EQ(win32::Utf8FromCp1252(nullptr), "");
    EXPECT_EQ(win32::UnicodeFromCp1252(0x80), 0x20ACu);
    EXPECT_EQ(win32::UnicodeFromCp1252(0xE9), 0xE9u);
    EXPECT_EQ(win32::UnicodeFromCp1252(0x81), 0u);
}

TEST(Cp1252, FromUtf8MapsWhatTheCodePageHasAndMarksTheRest)
{
    struct Case {
        const char* utf8;
        const char* cp1252;
    };
    const Case cases[] = {
        {"Lab 1", "Lab 1"},
        {"\xE2\x82\xAC", "\x80"},              // euro sign into the 0x80..0x9F block
        {"Gr\xC3\xBC\xC3\x9F", "Gr\xFC\xDF"},  // Latin-1 range
        {"\xE4\xB8\xAD", "?"},                 // no Windows-1252 form
        {"\xF0\x9F\x98\x80!", "?!"},           // four-byte sequence
        {"a\x80z", "a?z"},                     // a stray continuation byte
        {"\xC3", "?"},                         // cut short by the end
        {"\xE2\x82z", "?z"},                   // cut short by an ordinary character
    };
    for (const Case& c : cases)
        EXPECT_EQ(win32::Cp1252FromUtf8(c.utf8), c.cp1252) << c.utf8;
    EXPECT_EQ(win32::Cp1252FromUtf8(nullptr), "");
}
