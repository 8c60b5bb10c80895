#include "TestSwitches.h"
#include "testing/MessageBoxTesting.h"

#include <gtest/gtest.h>

#include <string>

TEST(MessageBoxes, DefaultAnswerIsTheDefaultButtonOfTheSet)
{
    struct Case {
        UINT type;
        int answer;
    } cases[] = {
        {MB_OK, IDOK},
        {MB_OKCANCEL, IDOK},
        {MB_OKCANCEL | MB_DEFBUTTON2, IDCANCEL},
        {MB_YESNO | MB_ICONQUESTION, IDYES},
        {MB_YESNO | MB_DEFBUTTON2, IDNO},
        {MB_YESNOCANCEL | MB_DEFBUTTON3, IDCANCEL},
        {MB_ABORTRETRYIGNORE | MB_DEFBUTTON2, IDRETRY},
        {MB_RETRYCANCEL, IDRETRY},
        {MB_OK | MB_DEFBUTTON3, IDOK},  // a default beyond the set falls back to the first button
        {0xE, IDOK},                    // an unknown set is taken for OK
    };
    for (const Case& c : cases)
        EXPECT_EQ(platform::testing::MessageBoxDefaultAnswer(c.type), c.answer) << std::hex << c.type;
}

// The tests run with the offscreen video driver: a box must not wait for a user there.
TEST(MessageBoxes, WithoutDisplayAnswersAtOnceWithTheDefault)
{
    EXPECT_EQ(MessageBoxA(nullptr, "Speicher voll \xE4\x80", "Test", MB_YESNO | MB_DEFBUTTON2), IDNO);
    EXPECT_EQ(MessageBox(nullptr, nullptr, nullptr, MB_OK), IDOK);
}

namespace {
std::string g_seen;
int Recorder(const char* text, const char* caption, UINT type)
{
    g_seen = std::string(caption) + "|" + text + "|" + std::to_string(type);
    return IDCANCEL;
}
}  // namespace

TEST(MessageBoxes, HookSeesTheBoxAndAnswers)
{
    {
        ScopedMessageBoxHook hook(Recorder);
        EXPECT_EQ(MessageBoxA(nullptr, "text", "caption", MB_OKCANCEL), IDCANCEL);
    }
    EXPECT_EQ(g_seen, "caption|text|1");
}
