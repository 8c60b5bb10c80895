// Message boxes over SDL's message box, or on stderr when no display is there.

#include "testing/MessageBoxTesting.h"
#include "win32/cp1252.h"

#include <SDL.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

namespace {

// While set, it answers in place of both the SDL box and the stderr fallback.
platform::testing::MessageBoxHook g_hook = nullptr;

struct ButtonSet {
    int count;
    int ids[3];
    const char* labels[3];
};

// The low bits of type index the rows directly, so the rows must stay in the numeric order of the
// MB_ constants: MB_YESNO is 4 and picks the fifth row. A value past the table, such as 6, gets
// the plain OK row.
const ButtonSet& ButtonsOf(UINT type)
{
    static const ButtonSet kSets[] = {
        {1, {IDOK}, {"OK"}},
        {2, {IDOK, IDCANCEL}, {"OK", "Cancel"}},
        {3, {IDABORT, IDRETRY, IDIGNORE}, {"Abort", "Retry", "Ignore"}},
        {3, {IDYES, IDNO, IDCANCEL}, {"Yes", "No", "Cancel"}},
        {2, {IDYES, IDNO}, {"Yes", "No"}},
        {2, {IDRETRY, IDCANCEL}, {"Retry", "Cancel"}},
    };
    UINT set = type & MB_TYPEMASK;
    return kSets[set < sizeof kSets / sizeof kSets[0] ? set : 0];
}

// MB_DEFBUTTON2 is 0x100 and shifts down to index 1. MB_DEFBUTTON3 on a two-button box gives index
// 2, which is out of range and falls back to the first button.
int DefaultIndex(UINT type)
{
    int index = static_cast<int>((type & MB_DEFMASK) >> 8);
    return index < ButtonsOf(type).count ? index : 0;
}

bool HasDisplay()
{
    // A running video driver takes precedence; before SDL video starts, the environment variable
    // tells which one is requested.
    const char* driver = SDL_GetCurrentVideoDriver();
    if (!driver)
        driver = std::getenv("SDL_VIDEODRIVER");
    if (driver && (std::strcmp(driver, "offscreen") == 0 || std::strcmp(driver, "dummy") == 0))
        return false;
    return std::getenv("DISPLAY") || std::getenv("WAYLAND_DISPLAY");
}

Uint32 SdlFlags(UINT type)
{
    switch (type & MB_ICONMASK) {
        case MB_ICONERROR:
            return SDL_MESSAGEBOX_ERROR;
        case MB_ICONWARNING:
            return SDL_MESSAGEBOX_WARNING;
        default:
            return SDL_MESSAGEBOX_INFORMATION;
    }
}

// Shows the box through SDL; returns 0 when SDL could not show it. Closing the box without a button
// answers as Escape would.
int ShowSdlBox(const std::string& text, const std::string& caption, UINT type)
{
    const ButtonSet& set = ButtonsOf(type);
    int defaultIndex = DefaultIndex(type);
    // The last button doubles as the Escape answer: Cancel, No or Ignore, or OK when it stands
    // alone.
    int escapeIndex = set.count - 1;
    SDL_MessageBoxButtonData buttons[3];
    for (int i = 0; i < set.count; ++i) {
        Uint32 flags = 0;
        if (i == defaultIndex)
            flags |= SDL_MESSAGEBOX_BUTTON_RETURNKEY_DEFAULT;
        if (i == escapeIndex)
            flags |= SDL_MESSAGEBOX_BUTTON_ESCAPEKEY_DEFAULT;
        buttons[i] = SDL_MessageBoxButtonData{flags, set.ids[i], set.labels[i]};
    }
    SDL_MessageBoxData data{SdlFlags(type), nullptr, caption.c_str(), text.c_str(), set.count, buttons, nullptr};
    int pressed = -1;
    if (SDL_ShowMessageBox(&data, &pressed) != 0)
        return 0;
    // SDL reports -1 when no button was pressed, while the ids in the table are all positive.
    return pressed > 0 ? pressed : set.ids[escapeIndex];
}

}  // namespace

namespace platform {
namespace testing {

void SetMessageBoxHook(MessageBoxHook hook) { g_hook = hook; }

int MessageBoxDefaultAnswer(UINT type) { return ButtonsOf(type).ids[DefaultIndex(type)]; }

}  // namespace testing
}  // namespace platform

int WINAPI MessageBoxA(HWND, LPCSTR text, LPCSTR caption, UINT type)
{
    if (!text)
        text = "";
    if (!caption)
        caption = "Error";
    // The hook gets the text still in Windows-1252, after the null defaults but before the UTF-8
    // conversion.
    if (g_hook)
        return g_hook(text, caption, type);
    std::string utf8Text = win32::Utf8FromCp1252(text);
    std::string utf8Caption = win32::Utf8FromCp1252(caption);
    if (HasDisplay()) {
        int answer = ShowSdlBox(utf8Text, utf8Caption, type);
        // Zero is no button id, so it can only mean that SDL failed, and the stderr path below
        // answers instead.
        if (answer)
            return answer;
    }
    int answer = platform::testing::MessageBoxDefaultAnswer(type);
    std::fprintf(stderr, "[message box] %s: %s (answered %d)\n", utf8Caption.c_str(), utf8Text.c_str(), answer);
    return answer;
}
