// Characters of the two keyboard layouts: scan code to virtual key, then the character under the shift,
// Caps Lock and AltGr states, as Windows-1252 bytes.
#include <gtest/gtest.h>

#include <dinput.h>
#include <windows.h>

#include "TestSwitches.h"
#include "testing/Win32Testing.h"

namespace {

// Bit flags, so that states combine: kShift | kCaps is 3.
enum Mods { kNone = 0, kShift = 1, kCaps = 2, kAltGr = 4 };

struct CharCase {
    bool german;
    BYTE dik;
    int mods;
    int expected;  // 0: no character
};

// Returns the character of a key pressed with the given modifiers, or 0 if it has none.
int CharOf(HKL layout, BYTE dik, int mods)
{
    // In a key state array the high bit, 0x80, means held down and the low bit, 0x01, means
    // toggled on. Caps Lock therefore sets the low bit, and AltGr is Ctrl and Alt held together.
    BYTE state[256] = {};
    if (mods & kShift)
        state[VK_SHIFT] = 0x80;
    if (mods & kCaps)
        state[VK_CAPITAL] = 0x01;
    if (mods & kAltGr)
        state[VK_CONTROL] = state[VK_MENU] = 0x80;
    const UINT vk = MapVirtualKeyExA(dik, MAPVK_VSC_TO_VK, layout);
    WORD c = 0;
    // Only a result of 1 means exactly one character; any other result counts as none.
    return ToAsciiEx(vk, dik, state, &c, 0, layout) == 1 ? c : 0;
}

TEST(KeyboardLayout, CharactersFollowLayoutAndModifiers)
{
    // DIK codes name positions on a US keyboard, so DIK_Y gives z on the German layout. Shift and
    // Caps Lock cancel out on letters, and Caps Lock leaves the US digit 1 alone. Values above
    // 0x7F are Windows-1252 bytes: 0x80 is the euro sign.
    const CharCase cases[] = {
        {false, DIK_A, kNone, 'a'},          {false, DIK_A, kShift, 'A'},
        {false, DIK_A, kCaps, 'A'},          {false, DIK_A, kShift | kCaps, 'a'},
        {false, DIK_Y, kNone, 'y'},          {false, DIK_1, kShift, '!'},
        {false, DIK_1, kCaps, '1'},          {false, DIK_SEMICOLON, kNone, ';'},
        {false, DIK_SPACE, kNone, ' '},      {false, DIK_RETURN, kNone, 13},
        {false, DIK_BACK, kNone, 8},         {false, DIK_F1, kNone, 0},
        {false, DIK_LSHIFT, kNone, 0},       {false, DIK_DELETE, kNone, 0},
        {false, DIK_NUMPAD7, kNone, 0},      {true, DIK_Y, kNone, 'z'},
        {true, DIK_Z, kShift, 'Y'},          {true, DIK_SEMICOLON, kNone, 0xF6},
        {true, DIK_SEMICOLON, kShift, 0xD6}, {true, DIK_APOSTROPHE, kNone, 0xE4},
        {true, DIK_LBRACKET, kCaps, 0xDC},   {true, DIK_MINUS, kNone, 0xDF},
        {true, DIK_3, kShift, 0xA7},         {true, DIK_Q, kAltGr, '@'},
        {true, DIK_E, kAltGr, 0x80},         {true, DIK_OEM_102, kNone, '<'},
        {true, DIK_COMMA, kShift, ';'},      {true, DIK_A, kAltGr, 0},
    };
    for (const CharCase& c : cases) {
        const HKL layout = c.german ? platform::testing::LayoutGerman() : platform::testing::LayoutUS();
        EXPECT_EQ(CharOf(layout, c.dik, c.mods), c.expected)
            << (c.german ? "German" : "US") << " key " << int(c.dik) << " mods " << c.mods;
    }
}

TEST(KeyboardLayout, TestsChooseTheCurrentLayout)
{
    ScopedKeyboardLayout us(platform::testing::LayoutUS());
    {
        // The inner scope ends before the last checks, which show that the US layout is current
        // again.
        ScopedKeyboardLayout german(platform::testing::LayoutGerman());
        EXPECT_EQ(GetKeyboardLayout(0), platform::testing::LayoutGerman());
        // The virtual key follows the layout too: the same scan code gives Y here and Z under the
        // US layout.
        EXPECT_EQ(MapVirtualKeyExA(DIK_Z, MAPVK_VSC_TO_VK, GetKeyboardLayout(0)), static_cast<UINT>('Y'));
    }
    EXPECT_EQ(GetKeyboardLayout(0), platform::testing::LayoutUS());
    EXPECT_EQ(MapVirtualKeyExA(DIK_Z, MAPVK_VSC_TO_VK, GetKeyboardLayout(0)), static_cast<UINT>('Z'));
}

}  // namespace
