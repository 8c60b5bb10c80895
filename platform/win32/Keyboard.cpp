// Keyboard layouts: scan codes to virtual keys and virtual keys to Windows-1252 characters for the US and
// the German layout. The current layout is the one SDL's key map shows (a German map swaps Y and Z) unless
// a test chose one. The German accent keys give their spacing characters at once (no dead keys).
#include <dinput.h>

#include <cstring>
#include <vector>

#include "testing/Win32Testing.h"
#include "win32/Events.h"

namespace win32 {
namespace {

const HKL kUs = reinterpret_cast<HKL>(static_cast<UINT_PTR>(0x04090409u));
const HKL kGerman = reinterpret_cast<HKL>(static_cast<UINT_PTR>(0x04070407u));

HKL g_layout = nullptr;         // null until first asked for or set by a test
HKL g_desktopLayout = nullptr;  // what a test made the desktop report; null: SDL's key map tells

// One key that produces characters: its scan code, virtual key, plain, shifted and AltGr characters, and
// whether Caps Lock shifts it.
struct CharKey {
    BYTE scan;
    BYTE vk;
    BYTE plain;
    BYTE shifted;
    BYTE altGr;
    bool caps;
};

void AddLetters(std::vector<CharKey>& keys, BYTE firstScan, const char* letters)
{
    for (BYTE scan = firstScan; *letters; ++letters, ++scan) {
        const BYTE lower = static_cast<BYTE>(*letters);
        keys.push_back(
            {scan, static_cast<BYTE>(lower - 'a' + 'A'), lower, static_cast<BYTE>(lower - 'a' + 'A'), 0, true});
    }
}

std::vector<CharKey> MakeUs()
{
    std::vector<CharKey> keys = {
        {0x02, '1', '1', '!', 0, false},          {0x03, '2', '2', '@', 0, false},
        {0x04, '3', '3', '#', 0, false},          {0x05, '4', '4', '$', 0, false},
        {0x06, '5', '5', '%', 0, false},          {0x07, '6', '6', '^', 0, false},
        {0x08, '7', '7', '&', 0, false},          {0x09, '8', '8', '*', 0, false},
        {0x0A, '9', '9', '(', 0, false},          {0x0B, '0', '0', ')', 0, false},
        {0x0C, VK_OEM_MINUS, '-', '_', 0, false}, {0x0D, VK_OEM_PLUS, '=', '+', 0, false},
        {0x1A, VK_OEM_4, '[', '{', 0, false},     {0x1B, VK_OEM_6, ']', '}', 0, false},
        {0x27, VK_OEM_1, ';', ':', 0, false},     {0x28, VK_OEM_7, '\'', '"', 0, false},
        {0x29, VK_OEM_3, '`', '~', 0, false},     {0x2B, VK_OEM_5, '\\', '|', 0, false},
        {0x33, VK_OEM_COMMA, ',', '<', 0, false}, {0x34, VK_OEM_PERIOD, '.', '>', 0, false},
        {0x35, VK_OEM_2, '/', '?', 0, false},     {0x39, VK_SPACE, ' ', ' ', 0, false},
        {0x56, VK_OEM_102, '\\', '|', 0, false},
    };
    AddLetters(keys, 0x10, "qwertyuiop");
    AddLetters(keys, 0x1E, "asdfghjkl");
    AddLetters(keys, 0x2C, "zxcvbnm");
    return keys;
}

std::vector<CharKey> MakeGerman()
{
    std::vector<CharKey> keys = {
        {0x02, '1', '1', '!', 0, false},          {0x03, '2', '2', '"', 0xB2, false},
        {0x04, '3', '3', 0xA7, 0xB3, false},      {0x05, '4', '4', '$', 0, false},
        {0x06, '5', '5', '%', 0, false},          {0x07, '6', '6', '&', 0, false},
        {0x08, '7', '7', '/', '{', false},        {0x09, '8', '8', '(', '[', false},
        {0x0A, '9', '9', ')', ']', false},        {0x0B, '0', '0', '=', '}', false},
        {0x0C, VK_OEM_4, 0xDF, '?', '\\', false}, {0x0D, VK_OEM_6, 0xB4, '`', 0, false},
        {0x1A, VK_OEM_1, 0xFC, 0xDC, 0, true},    {0x1B, VK_OEM_PLUS, '+', '*', '~', false},
        {0x27, VK_OEM_3, 0xF6, 0xD6, 0, true},    {0x28, VK_OEM_7, 0xE4, 0xC4, 0, true},
        {0x29, VK_OEM_5, '^', 0xB0, 0, false},    {0x2B, VK_OEM_2, '#', '\'', 0, false},
        {0x33, VK_OEM_COMMA, ',', ';', 0, false}, {0x34, VK_OEM_PERIOD, '.', ':', 0, false},
        {0x35, VK_OEM_MINUS, '-', '_', 0, false}, {0x39, VK_SPACE, ' ', ' ', 0, false},
        {0x56, VK_OEM_102, '<', '>', '|', false},
    };
    AddLetters(keys, 0x10, "qwertzuiop");
    AddLetters(keys, 0x1E, "asdfghjkl");
    AddLetters(keys, 0x2C, "yxcvbnm");
    for (CharKey& key : keys) {
        if (key.vk == 'Q')
            key.altGr = '@';
        if (key.vk == 'E')
            key.altGr = 0x80;  // the euro sign
        if (key.vk == 'M')
            key.altGr = 0xB5;
    }
    return keys;
}

const std::vector<CharKey>& CharKeys(HKL layout)
{
    static const std::vector<CharKey> kUsKeys = MakeUs();
    static const std::vector<CharKey> kGermanKeys = MakeGerman();
    return layout == kGerman ? kGermanKeys : kUsKeys;
}

// Keys without characters of their own, the same in both layouts (scan codes below 0x80).
struct ScanVk {
    BYTE scan;
    BYTE vk;
};
constexpr ScanVk kControlKeys[] = {
    {0x01, VK_ESCAPE},   {0x0E, VK_BACK},    {0x0F, VK_TAB},      {0x1C, VK_RETURN}, {0x1D, VK_CONTROL},
    {0x2A, VK_SHIFT},    {0x36, VK_SHIFT},   {0x37, VK_MULTIPLY}, {0x38, VK_MENU},   {0x3A, VK_CAPITAL},
    {0x45, VK_NUMLOCK},  {0x46, VK_SCROLL},  {0x47, VK_HOME},     {0x48, VK_UP},     {0x49, VK_PRIOR},
    {0x4A, VK_SUBTRACT}, {0x4B, VK_LEFT},    {0x4C, 0x0C},        {0x4D, VK_RIGHT},  {0x4E, VK_ADD},
    {0x4F, VK_END},      {0x50, VK_DOWN},    {0x51, VK_NEXT},     {0x52, VK_INSERT}, {0x53, VK_DELETE},
    {0x57, VK_F1 + 10},  {0x58, VK_F1 + 11},
};

// Extended keys (DirectInput codes with 0x80), for the virtual-key state only.
constexpr ScanVk kExtendedKeys[] = {
    {DIK_NUMPADENTER, VK_RETURN}, {DIK_RCONTROL, VK_CONTROL}, {DIK_DIVIDE, VK_DIVIDE}, {DIK_SYSRQ, VK_SNAPSHOT},
    {DIK_RMENU, VK_MENU},         {DIK_PAUSE, VK_PAUSE},      {DIK_HOME, VK_HOME},     {DIK_UP, VK_UP},
    {DIK_PRIOR, VK_PRIOR},        {DIK_LEFT, VK_LEFT},        {DIK_RIGHT, VK_RIGHT},   {DIK_END, VK_END},
    {DIK_DOWN, VK_DOWN},          {DIK_NEXT, VK_NEXT},        {DIK_INSERT, VK_INSERT}, {DIK_DELETE, VK_DELETE},
    {DIK_LWIN, VK_LWIN},          {DIK_RWIN, VK_RWIN},        {DIK_APPS, VK_APPS},
};

UINT Lookup(const ScanVk* table, size_t count, UINT scan)
{
    for (size_t i = 0; i < count; ++i) {
        if (table[i].scan == scan)
            return table[i].vk;
    }
    return 0;
}

UINT ScanToVk(UINT scan, HKL layout)
{
    if (scan >= 0x3B && scan <= 0x44)
        return VK_F1 + (scan - 0x3B);
    for (const CharKey& key : CharKeys(layout)) {
        if (key.scan == scan)
            return key.vk;
    }
    return Lookup(kControlKeys, sizeof kControlKeys / sizeof kControlKeys[0], scan);
}

HKL LayoutFromSdl()
{
    if (g_desktopLayout)
        return g_desktopLayout;
    if (SDL_WasInit(SDL_INIT_VIDEO) && SDL_GetKeyFromScancode(SDL_SCANCODE_Y) == SDLK_z)
        return kGerman;
    return kUs;
}

bool Down(const BYTE* state, int vk) { return (state[vk] & 0x80) != 0; }

// The character of a key without one of its own in the layout tables.
WORD ControlCharacter(UINT vk)
{
    switch (vk) {
        case VK_BACK:
            return 8;
        case VK_TAB:
            return 9;
        case VK_RETURN:
            return 13;
        case VK_ESCAPE:
            return 27;
        case VK_MULTIPLY:
            return '*';
        case VK_ADD:
            return '+';
        case VK_SUBTRACT:
            return '-';
        default:
            return 0;
    }
}

}  // namespace

UINT VirtualKeyFromDik(BYTE dik, HKL layout)
{
    if (dik & 0x80)
        return Lookup(kExtendedKeys, sizeof kExtendedKeys / sizeof kExtendedKeys[0], dik);
    return ScanToVk(dik, layout);
}

bool LayoutHasAltGr(HKL layout) { return layout == kGerman; }

void ReloadKeyboardLayout() { g_layout = LayoutFromSdl(); }

}  // namespace win32

namespace platform {
namespace testing {

// The control surface drives the backend's own event and key state.
using namespace win32;
HKL LayoutUS() { return kUs; }
HKL LayoutGerman() { return kGerman; }
// The desktop reports the chosen layout too, so that a key-map change event keeps it.
void SetKeyboardLayout(HKL layout) { g_layout = g_desktopLayout = layout; }

void InjectKeymapChange(HKL desktopLayout)
{
    g_desktopLayout = desktopLayout;
    SDL_Event event = {};
    event.type = SDL_KEYMAPCHANGED;
    if (EnsureSdlVideo())
        SDL_PushEvent(&event);
}
}  // namespace testing

}  // namespace platform

HKL WINAPI GetKeyboardLayout(DWORD)
{
    if (!win32::g_layout)
        win32::g_layout = win32::LayoutFromSdl();
    return win32::g_layout;
}

BOOL WINAPI GetKeyboardState(PBYTE keyState)
{
    if (!keyState)
        return FALSE;
    win32::PumpEvents();
    std::memcpy(keyState, win32::VirtualKeyStates(), 256);
    return TRUE;
}

UINT WINAPI MapVirtualKeyExA(UINT code, UINT mapType, HKL layout)
{
    if (mapType == MAPVK_VSC_TO_VK)
        return code < 0x80 ? win32::ScanToVk(code, layout) : 0;
    if (mapType == MAPVK_VK_TO_VSC) {
        for (UINT scan = 1; scan < 0x80; ++scan) {
            if (win32::ScanToVk(scan, layout) == code)
                return scan;
        }
    }
    return 0;
}

int WINAPI ToAsciiEx(UINT virtKey, UINT, const BYTE* keyState, LPWORD chars, UINT, HKL layout)
{
    if (!keyState || !chars)
        return 0;
    const bool control = win32::Down(keyState, VK_CONTROL);
    const bool alt = win32::Down(keyState, VK_MENU);
    const bool shift = win32::Down(keyState, VK_SHIFT);
    const bool capsLock = (keyState[VK_CAPITAL] & 1) != 0;
    for (const win32::CharKey& key : win32::CharKeys(layout)) {
        if (key.vk != virtKey)
            continue;
        BYTE c;
        if (control && alt) {
            c = key.altGr;
        } else if (control) {
            c = (key.vk >= 'A' && key.vk <= 'Z') ? static_cast<BYTE>(key.vk - 'A' + 1) : 0;
        } else {
            c = (shift != (capsLock && key.caps)) ? key.shifted : key.plain;
        }
        *chars = c;
        return c ? 1 : 0;
    }
    *chars = win32::ControlCharacter(virtKey);
    return *chars ? 1 : 0;
}
