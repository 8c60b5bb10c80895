// The input poll: buffered keys and buttons become events in order, key repeat, characters through the
// keyboard layout, double clicks, an inactive window, and bursts larger than the device buffer.
#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

#include "TestFiles.h"
#include "TestSwitches.h"
#include "TestWindow.h"
#include "engine/frame/Proto.h"
#include "engine/input/NoltMiniInput.h"

namespace {

using platform::testing::InjectKey;
using platform::testing::InjectMouseButton;
using Events = std::vector<std::pair<uint32_t, int32_t>>;

// Gives each test a fresh input object on its own window. In the expected lists, type 0 is a key
// down, 1 a key up, 2 a character, 3 a button down, 4 a button up, 5 a double click, 6 and 7
// motion along X and Y, and 8 the wheel.
class InputTest : public ::testing::Test {
protected:
    // A failed assertion in SetUp keeps the test body from running, so no test polls an input that
    // was not initialised.
    void SetUp() override { ASSERT_EQ(input.Init(nullptr, window.Get(), nullptr, 1), 1); }
    // Runs one update at a made-up time in seconds and copies type and code of its events. Tests
    // choose the times themselves, so delays are checked without waiting.
    Events Poll(double time)
    {
        input.Update(time);
        Events out;
        for (POSITION pos = input.GetEvents().GetHeadPosition(); pos;) {
            const CInputEvent& e = input.GetEvents().GetNext(pos);
            out.push_back({e.type, e.code});
        }
        return out;
    }
    TestWindow window;
    NoltMiniInput input;
};

TEST_F(InputTest, KeysBecomeDownCharacterAndUpEventsInOrder)
{
    InjectKey(DIK_A, true);
    InjectKey(DIK_F1, true);
    InjectKey(DIK_A, false);
    // A is already up when the poll happens, yet its press, character and release all arrive. The
    // character directly follows its own key down, and F1 has none.
    EXPECT_EQ(Poll(10.0), (Events{{0, DIK_A}, {2, 'a'}, {0, DIK_F1}, {1, DIK_A}}));
    // A held key reads as negative, a released one as 0.
    EXPECT_LT(input.GetKeyState(DIK_F1), 0);
    EXPECT_EQ(input.GetKeyState(DIK_A), 0);
    InjectKey(DIK_LSHIFT, true);
    InjectKey(DIK_2, true);
    EXPECT_EQ(Poll(10.1), (Events{{0, DIK_LSHIFT}, {0, DIK_2}, {2, '@'}}));
}

TEST_F(InputTest, GermanLayoutGivesUmlauts)
{
    ScopedKeyboardLayout german(platform::testing::LayoutGerman());
    // DIK codes name key positions, not letters: the semicolon position carries o umlaut on a
    // German keyboard, 0xF6 in the Windows code page.
    InjectKey(DIK_SEMICOLON, true);
    InjectKey(DIK_SEMICOLON, false);
    EXPECT_EQ(Poll(10.0), (Events{{0, DIK_SEMICOLON}, {2, 0xF6}, {1, DIK_SEMICOLON}}));
    // Characters follow the shift state at the time of the poll.
    InjectKey(DIK_LSHIFT, true);
    InjectKey(DIK_APOSTROPHE, true);
    // Y and Z change places on the German layout, so this position gives 'Z' with Shift held.
    InjectKey(DIK_Y, true);
    EXPECT_EQ(Poll(10.1), (Events{{0, DIK_LSHIFT}, {0, DIK_APOSTROPHE}, {2, 0xC4}, {0, DIK_Y}, {2, 'Z'}}));
}

// AltGr of the German layout is the Right Alt key: the system shift state holds Ctrl and Alt with it.
TEST_F(InputTest, RightAltIsAltGrOnTheGermanLayout)
{
    ScopedKeyboardLayout german(platform::testing::LayoutGerman());
    // Right Alt stays down over the next two polls, so the E below is still combined with it.
    InjectKey(DIK_RMENU, true);
    InjectKey(DIK_Q, true);
    EXPECT_EQ(Poll(10.0), (Events{{0, DIK_RMENU}, {0, DIK_Q}, {2, '@'}}));
    InjectKey(DIK_E, true);
    // 0x80 is the euro sign in Windows code page 1252; characters arrive as code page bytes, not
    // as Unicode values.
    EXPECT_EQ(Poll(10.1), (Events{{0, DIK_E}, {2, 0x80}}));
    InjectKey(DIK_RMENU, false);
    // Q has to go up before it can give a new key down. With Right Alt released first, the same
    // key now yields a plain 'q'.
    InjectKey(DIK_Q, false);
    InjectKey(DIK_Q, true);
    EXPECT_EQ(Poll(10.2), (Events{{1, DIK_RMENU}, {1, DIK_Q}, {0, DIK_Q}, {2, 'q'}}));
}

TEST_F(InputTest, ALayoutSwitchAtTheDesktopReachesTheGame)
{
    // The layout changes after Init, and the input is not initialised again; the next character
    // must follow the new layout anyway.
    platform::testing::InjectKeymapChange(platform::testing::LayoutGerman());
    InjectKey(DIK_Y, true);
    EXPECT_EQ(Poll(10.0), (Events{{0, DIK_Y}, {2, 'z'}}));
    platform::testing::InjectKeymapChange(platform::testing::LayoutUS());
    InjectKey(DIK_Y, false);
    InjectKey(DIK_Y, true);
    EXPECT_EQ(Poll(10.1), (Events{{1, DIK_Y}, {0, DIK_Y}, {2, 'y'}}));
}

TEST_F(InputTest, HeldKeyRepeatsAfterTheDelayThenEveryInterval)
{
    InjectKey(DIK_B, true);
    EXPECT_EQ(Poll(10.0), (Events{{0, DIK_B}, {2, 'b'}}));
    // The first repeat needs more than 0.5 s since the press, so 10.5 gives none and 10.51 does.
    // Later ones need about 0.033 s since the poll that last repeated: 10.577 is 0.032 s after
    // 10.545 and too early, 10.579 is 0.034 s and enough. The long gap up to 11.5 gives one
    // repeat, not a series to catch up.
    const struct {
        double time;
        bool repeat;
    } polls[] = {{10.3, false},   {10.5, false},  {10.51, true}, {10.53, false}, {10.545, true},
                 {10.577, false}, {10.579, true}, {11.5, true},  {11.51, false}};
    for (const auto& poll : polls) {
        // A repeat looks just like a new press: a key down and its character.
        EXPECT_EQ(Poll(poll.time), poll.repeat ? (Events{{0, DIK_B}, {2, 'b'}}) : Events{}) << poll.time;
    }
    InjectKey(DIK_B, false);
    EXPECT_EQ(Poll(12.0), (Events{{1, DIK_B}}));
    EXPECT_TRUE(Poll(13.0).empty());
}

TEST_F(InputTest, SecondKeyTakesTheRepeatAndItsReleaseEndsIt)
{
    InjectKey(DIK_C, true);
    Poll(10.0);
    InjectKey(DIK_D, true);
    EXPECT_EQ(Poll(10.2), (Events{{0, DIK_D}, {2, 'd'}}));
    // D repeats 0.51 s after its own press at 10.2. C would have been due since 10.5, but the
    // later key has taken over the repeat.
    EXPECT_EQ(Poll(10.71), (Events{{0, DIK_D}, {2, 'd'}}));
    InjectKey(DIK_D, false);
    EXPECT_EQ(Poll(10.8), (Events{{1, DIK_D}}));
    EXPECT_TRUE(Poll(11.5).empty());  // C is still down but no longer repeats
    EXPECT_LT(input.GetKeyState(DIK_C), 0);
}

TEST_F(InputTest, PressesWithinTheDoubleClickTimeGiveDoubleClicks)
{
    // Press and release fall into the same poll, so the poll's time counts as the time of the
    // click.
    const auto click = [&](double time) {
        InjectMouseButton(0, true);
        InjectMouseButton(0, false);
        return Poll(time);
    };
    EXPECT_EQ(click(10.0), (Events{{3, 0}, {4, 0}}));
    // The double click comes in addition to the button down, between it and the button up, so a
    // handler sees both.
    EXPECT_EQ(click(10.3), (Events{{3, 0}, {5, 0}, {4, 0}}));
    EXPECT_EQ(click(10.6), (Events{{3, 0}, {5, 0}, {4, 0}}));  // a third press within 0.33 s of the second
    EXPECT_EQ(click(11.0), (Events{{3, 0}, {4, 0}}));          // 0.4 s later
    // Only 0.1 s after the last press of button 0, but on another button, so no double click
    // follows.
    InjectMouseButton(1, true);
    EXPECT_EQ(Poll(11.1), (Events{{3, 1}}));  // each button keeps its own time
    EXPECT_TRUE(input.GetMouseButton(1) & 0x80);
}

TEST_F(InputTest, MouseMotionWheelAndCursorPosition)
{
    platform::testing::InjectMouseMoveTo(30, 40);
    platform::testing::InjectWheel(1);
    // One wheel notch is reported as 120, the usual Windows unit.
    EXPECT_EQ(Poll(10.0), (Events{{6, 30}, {7, 40}, {8, 120}}));
    POINT point;
    input.GetMousePos(&point);
    EXPECT_EQ(point.x, 30);
    EXPECT_EQ(point.y, 40);
}

TEST_F(InputTest, InactiveWindowSeesNothingUntilItIsActiveAgain)
{
    InjectKey(DIK_E, true);
    platform::testing::InjectMouseMoveTo(10, 20);
    Poll(10.0);
    platform::testing::InjectWindowFocus(window.Get(), false);
    InjectKey(DIK_F, true);
    EXPECT_TRUE(Poll(10.1).empty());
    // E is still held, but the key state is cleared while the window is inactive, and the cursor
    // position reads as 0, 0 and not 10, 20.
    EXPECT_EQ(input.GetKeyState(DIK_E), 0);
    POINT point;
    input.GetMousePos(&point);
    EXPECT_EQ(point.x, 0);
    EXPECT_EQ(point.y, 0);
    EXPECT_FALSE(NoltMiniInput::IsAcquired());
    platform::testing::InjectWindowFocus(window.Get(), true);
    EXPECT_TRUE(Poll(10.2).empty());  // the devices are acquired again; what happened meanwhile is gone
    EXPECT_TRUE(NoltMiniInput::IsAcquired());
    // The held E is back in the key state although no event announced it, so the state cannot be
    // rebuilt from events alone.
    EXPECT_LT(input.GetKeyState(DIK_E), 0);
    // The press of F fell into the inactive time, so its release arrives without a key down before
    // it. Handlers must cope with that.
    InjectKey(DIK_F, false);
    EXPECT_EQ(Poll(10.3), (Events{{1, DIK_F}}));
}

// The layer releases the devices when the focus goes; it is back before the next poll.
TEST_F(InputTest, FocusLostAndRegainedBetweenPollsAcquiresAgainQuietly)
{
    test_files::TempDir dir;
    const std::string path = dir / "input.log";
    CProto log(path.c_str(), nullptr);
    // Initialises the fixture's input a second time, now with a log, so that failures to acquire
    // would leave a trace.
    ASSERT_EQ(input.Init(nullptr, window.Get(), &log, 1), 1);
    platform::testing::InjectWindowFocus(window.Get(), false);
    platform::testing::InjectWindowFocus(window.Get(), true);
    // These polls give the input time to acquire the devices again; their events do not matter
    // here.
    Poll(10.0);
    Poll(10.1);
    InjectKey(DIK_H, true);
    EXPECT_EQ(Poll(10.2), (Events{{0, DIK_H}, {2, 'h'}}));
    EXPECT_TRUE(NoltMiniInput::IsAcquired());
    EXPECT_EQ(test_files::Read(path).find("failed"), std::string::npos);
}

TEST_F(InputTest, BurstLargerThanTheBufferLosesNoTransition)
{
    for (int i = 0; i < 6; ++i) {
        // Six neighbouring key codes from DIK_Q on are pressed and released, which makes 12
        // transitions in one go.
        InjectKey(DIK_Q + i, true);
        InjectKey(DIK_Q + i, false);
    }
    for (int i = 0; i < 30; ++i)
        platform::testing::InjectMouseMotion(1, 1);
    InjectMouseButton(0, true);
    InjectMouseButton(0, false);
    Events all = Poll(10.0);
    // What did not fit into the first poll arrives in the second. Only 0.01 s passes between them,
    // far below the repeat delay, so no repeats mix in.
    const Events second = Poll(10.01);
    all.insert(all.end(), second.begin(), second.end());
    Events keys, buttons;
    int motionX = 0;
    for (const auto& e : all) {
        if (e.first <= 1)
            keys.push_back(e);
        if (e.first == 3 || e.first == 4)
            buttons.push_back(e);
        // Motion is summed and not counted, so the check holds however the 30 steps are grouped
        // into events.
        if (e.first == 6)
            motionX += e.second;
    }
    // Must be fatal, because the loop below indexes all 12 entries.
    ASSERT_EQ(keys.size(), 12u);
    // Even entries are presses and odd ones releases: entry 5 is the release of DIK_Q + 2.
    for (int i = 0; i < 12; ++i)
        EXPECT_EQ(keys[i], (std::pair<uint32_t, int32_t>{i % 2 ? 1u : 0u, DIK_Q + i / 2}));
    EXPECT_EQ(buttons, (Events{{3, 0}, {4, 0}}));
    EXPECT_EQ(motionX, 30);
}

TEST_F(InputTest, AMissingKeyboardIsSimplyAbsent)
{
    NoltMiniInput other;
    {
        // The inner block limits the detaching to Init, which must succeed with the mouse alone.
        ScopedDeviceAttached detached(GUID_SysKeyboard, false);
        EXPECT_EQ(other.Init(nullptr, window.Get(), nullptr, 1), 1);
    }
    InjectKey(DIK_G, true);
    InjectMouseButton(2, true);
    other.Update(10.0);
    // Only the mouse button gets through; the key leaves neither an event nor a key state.
    ASSERT_EQ(other.GetEvents().GetCount(), 1);
    EXPECT_EQ(other.GetEvents().GetAt(other.GetEvents().GetHeadPosition()).type, 3u);
    EXPECT_EQ(other.GetKeyState(DIK_G), 0);
}

}  // namespace
