// DirectInput over SDL events: buffered keys and mouse entries in order, state snapshots, the wheel,
// foreground acquisition, and bursts larger than the buffer that keep every transition.
#include <gtest/gtest.h>

#include <optional>
#include <vector>

#include <dinput.h>
#include <windows.h>

#include "TestSwitches.h"
#include "testing/InputTesting.h"
#include "testing/Win32Testing.h"

namespace {

// The window needs a procedure only to exist. Every message gets default handling, because the
// tests read input through devices and not through messages.
LRESULT CALLBACK Proc(HWND w, UINT m, WPARAM wp, LPARAM lp) { return DefWindowProcA(w, m, wp, lp); }

// Fixture that gives each test a shown window plus a keyboard and a mouse already acquired for it,
// so a test can inject an event and read it back at once.
class DirectInputTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        WNDCLASSA wc = {};
        wc.lpfnWndProc = Proc;
        wc.lpszClassName = "InputTestClass";
        RegisterClassA(&wc);
        window = CreateWindowExA(0, "InputTestClass", "input", WS_CAPTION, 0, 0, 200, 100, nullptr, nullptr, nullptr,
                                 nullptr);
        ASSERT_NE(window, nullptr);
        ShowWindow(window, SW_SHOW);
        inputState.emplace();
        HMODULE module = LoadLibraryA("dinput8.dll");
        // GetProcAddress returns a generic function pointer. Taking the type from the header's
        // declaration keeps the call below type checked without linking to the function by name.
        auto create = reinterpret_cast<decltype(&DirectInput8Create)>(
            reinterpret_cast<void (*)()>(GetProcAddress(module, "DirectInput8Create")));
        ASSERT_EQ(create(nullptr, 0x0800, IID_IDirectInput8A, reinterpret_cast<void**>(&input), nullptr), DI_OK);
        keyboard = MakeDevice(GUID_SysKeyboard, c_dfDIKeyboard);
        mouse = MakeDevice(GUID_SysMouse, c_dfDIMouse);
    }
    void TearDown() override
    {
        // TearDown also runs when an ASSERT ended SetUp early, so any of these pointers may still
        // be null. The devices go before the window they were bound to.
        if (keyboard)
            keyboard->Release();
        if (mouse)
            mouse->Release();
        if (input)
            input->Release();
        DestroyWindow(window);
        UnregisterClassA("InputTestClass", nullptr);
        // Empties the thread's queue so that messages left over from this window do not reach the
        // next test.
        MSG msg;
        while (PeekMessageA(&msg, nullptr, 0, 0, PM_REMOVE)) {
        }
    }
    // Format, cooperative level and buffer size are set before Acquire, since DirectInput refuses
    // to change them on an acquired device. The caller owns the returned reference.
    IDirectInputDevice8A* MakeDevice(const GUID& guid, const DIDATAFORMAT& format)
    {
        IDirectInputDevice8A* device = nullptr;
        EXPECT_EQ(input->GetDeviceStatus(guid), DI_OK);
        EXPECT_EQ(input->CreateDevice(guid, &device, nullptr), DI_OK);
        EXPECT_EQ(device->SetDataFormat(&format), DI_OK);
        EXPECT_EQ(device->SetCooperativeLevel(window, DISCL_NONEXCLUSIVE | DISCL_FOREGROUND), DI_OK);
        // A buffer of eight entries for the device as a whole. Without a size DirectInput buffers
        // nothing and GetDeviceData fails.
        DIPROPDWORD size = {{sizeof(DIPROPDWORD), sizeof(DIPROPHEADER), 0, DIPH_DEVICE}, 8};
        EXPECT_EQ(device->SetProperty(DIPROP_BUFFERSIZE, &size.diph), DI_OK);
        EXPECT_EQ(device->Acquire(), DI_OK);
        return device;
    }
    // One read of up to 8 entries as (offset, data) pairs.
    std::vector<std::pair<DWORD, LONG>> Read(IDirectInputDevice8A* device)
    {
        DIDEVICEOBJECTDATA data[8];
        // Goes in as the capacity of the array and comes back as the number of entries filled.
        // With flags 0 the entries read are also removed from the buffer.
        DWORD count = 8;
        EXPECT_EQ(device->GetDeviceData(sizeof(DIDEVICEOBJECTDATA), data, &count, 0), DI_OK);
        std::vector<std::pair<DWORD, LONG>> out;
        // dwData is unsigned, so the cast restores the sign of relative motion: 0xFFFFFFFD becomes
        // -3.
        for (DWORD i = 0; i < count; ++i)
            out.push_back({data[i].dwOfs, static_cast<LONG>(data[i].dwData)});
        return out;
    }
    // Optional so that construction can wait for SetUp. It is destroyed with the fixture, after
    // TearDown has run.
    std::optional<ScopedInputState> inputState;  // reset once the window is shown, and after the test
    HWND window = nullptr;
    IDirectInput8A* input = nullptr;
    IDirectInputDevice8A* keyboard = nullptr;
    IDirectInputDevice8A* mouse = nullptr;
};

using Entries = std::vector<std::pair<DWORD, LONG>>;

TEST_F(DirectInputTest, KeysArriveInOrderAndTheStateShowsWhatIsDown)
{
    platform::testing::InjectKey(DIK_A, true);
    platform::testing::InjectKey(DIK_LSHIFT, true);
    platform::testing::InjectKey(DIK_A, false);
    EXPECT_EQ(Read(keyboard), (Entries{{DIK_A, 0x80}, {DIK_LSHIFT, 0x80}, {DIK_A, 0}}));
    EXPECT_TRUE(Read(keyboard).empty());
    BYTE keys[256];
    ASSERT_EQ(keyboard->GetDeviceState(sizeof keys, keys), DI_OK);
    EXPECT_EQ(keys[DIK_LSHIFT], 0x80);
    // The snapshot holds only what is down now, so A, pressed and released again, reads 0.
    EXPECT_EQ(keys[DIK_A], 0);
    BYTE vk[256];
    ASSERT_TRUE(GetKeyboardState(vk));
    // The left shift key must also show under the generic VK_SHIFT code.
    EXPECT_TRUE(vk[VK_SHIFT] & 0x80);
}

TEST_F(DirectInputTest, MouseGivesRelativeAxesButtonsAndWheelNotches)
{
    platform::testing::InjectMouseMotion(5, -3);
    platform::testing::InjectMouseButton(0, true);
    platform::testing::InjectWheel(-2);
    platform::testing::InjectMouseButton(0, false);
    // One wheel notch counts 120, so -2 notches arrive as -240 on the Z axis.
    EXPECT_EQ(Read(mouse),
              (Entries{{DIMOFS_X, 5}, {DIMOFS_Y, -3}, {DIMOFS_BUTTON0, 0x80}, {DIMOFS_Z, -240}, {DIMOFS_BUTTON0, 0}}));
    DIMOUSESTATE state;
    // The buffered read above does not use up the relative motion that the state reports.
    ASSERT_EQ(mouse->GetDeviceState(sizeof state, &state), DI_OK);
    EXPECT_EQ(state.lX, 5);
    EXPECT_EQ(state.lY, -3);
    EXPECT_EQ(state.lZ, -240);
    EXPECT_EQ(state.rgbButtons[0], 0);
    POINT cursor;
    GetCursorPos(&cursor);
    ScreenToClient(window, &cursor);
    // The injected motion moves the system cursor too. It ends at the motion itself, so it began
    // at the client origin; -3 lies above the client area.
    EXPECT_EQ(cursor.x, 5);
    EXPECT_EQ(cursor.y, -3);
}

TEST_F(DirectInputTest, BurstBeyondTheBufferKeepsEveryKeyTransition)
{
    // Six keys give twelve transitions against a buffer of eight, so one read returns eight and
    // the next the remaining four.
    for (int i = 0; i < 6; ++i) {
        platform::testing::InjectKey(DIK_1 + i, true);
        platform::testing::InjectKey(DIK_1 + i, false);
    }
    const Entries first = Read(keyboard);
    const Entries second = Read(keyboard);
    ASSERT_EQ(first.size(), 8u);
    ASSERT_EQ(second.size(), 4u);
    Entries all = first;
    all.insert(all.end(), second.begin(), second.end());
    for (int i = 0; i < 12; ++i) {
        // Entries come in press and release pairs: i = 5 is the release of the third key, DIK_1 +
        // 2.
        EXPECT_EQ(all[i].first, static_cast<DWORD>(DIK_1 + i / 2));
        EXPECT_EQ(all[i].second, i % 2 ? 0 : 0x80);
    }
}

TEST_F(DirectInputTest, MotionMergesBeforeAnyButtonTransitionIsLost)
{
    platform::testing::InjectMouseButton(1, true);
    // Far more motion than eight entries can hold. Moves may be merged, but not across a button
    // transition, so the test compares sums on each side of the release and not the number of
    // entries.
    for (int i = 0; i < 20; ++i)
        platform::testing::InjectMouseMotion(1, 2);
    platform::testing::InjectMouseButton(1, false);
    for (int i = 0; i < 20; ++i)
        platform::testing::InjectMouseMotion(-1, 0);
    const Entries entries = Read(mouse);  // everything fits into one read of the buffer's size
    ASSERT_FALSE(entries.empty());
    EXPECT_EQ(entries.front(), (std::pair<DWORD, LONG>{DIMOFS_BUTTON1, 0x80}));
    LONG sums[2][2] = {};  // x and y, before and after the release
    // -1 before the press, 0 while the button is held, 1 after the release; it also selects the
    // row of sums.
    int phase = -1;
    for (const auto& entry : entries) {
        if (entry.first == DIMOFS_BUTTON1) {
            EXPECT_EQ(entry.second, phase < 0 ? 0x80 : 0);
            ++phase;
            continue;
        }
        // Motion ahead of the press would index row -1, so this check must end the test.
        ASSERT_GE(phase, 0);
        sums[phase][entry.first == DIMOFS_X ? 0 : 1] += entry.second;
    }
    EXPECT_EQ(phase, 1);
    EXPECT_EQ(sums[0][0], 20);
    EXPECT_EQ(sums[0][1], 40);
    EXPECT_EQ(sums[1][0], -20);
    EXPECT_EQ(sums[1][1], 0);
}

TEST_F(DirectInputTest, AnInactiveWindowLosesItsDevicesAndCannotAcquireThem)
{
    platform::testing::InjectKey(DIK_B, true);
    platform::testing::InjectWindowFocus(window, false);
    EXPECT_EQ(GetActiveWindow(), nullptr);
    DWORD count = 8;
    DIDEVICEOBJECTDATA data[8];
    EXPECT_EQ(keyboard->GetDeviceData(sizeof(DIDEVICEOBJECTDATA), data, &count, 0), DIERR_NOTACQUIRED);
    EXPECT_EQ(keyboard->Acquire(), DIERR_OTHERAPPHASPRIO);
    platform::testing::InjectWindowFocus(window, true);
    // Regaining focus does not bring the device back by itself; it has to be acquired again.
    EXPECT_EQ(keyboard->Acquire(), DI_OK);
    EXPECT_TRUE(Read(keyboard).empty());  // what happened before the acquisition is gone
    // The release is reported although its press was discarded.
    platform::testing::InjectKey(DIK_B, false);
    EXPECT_EQ(Read(keyboard), (Entries{{DIK_B, 0}}));
}

TEST_F(DirectInputTest, FocusLossReleasesEveryDeviceOfTheWindow)
{
    // A second device on the same mouse shows that losing focus reaches each device, not just one
    // per kind. The fixture does not track it, so the test releases it.
    IDirectInputDevice8A* second = MakeDevice(GUID_SysMouse, c_dfDIMouse);
    platform::testing::InjectWindowFocus(window, false);
    EXPECT_EQ(GetActiveWindow(), nullptr);
    DIMOUSESTATE state;
    BYTE keys[256];
    EXPECT_EQ(keyboard->GetDeviceState(sizeof keys, keys), DIERR_NOTACQUIRED);
    EXPECT_EQ(mouse->GetDeviceState(sizeof state, &state), DIERR_NOTACQUIRED);
    EXPECT_EQ(second->GetDeviceState(sizeof state, &state), DIERR_NOTACQUIRED);
    second->Release();
}

TEST_F(DirectInputTest, FlushingReadDiscardsTheBuffer)
{
    for (int i = 0; i < 5; ++i)
        platform::testing::InjectKey(DIK_C, i % 2 == 0);
    // A null array with an INFINITE count removes everything and returns how many entries were
    // dropped, here three presses and two releases.
    DWORD count = INFINITE;
    ASSERT_EQ(keyboard->GetDeviceData(sizeof(DIDEVICEOBJECTDATA), nullptr, &count, 0), DI_OK);
    EXPECT_EQ(count, 5u);
    EXPECT_TRUE(Read(keyboard).empty());
}

TEST_F(DirectInputTest, ADetachedDeviceIsReportedAndCannotBeCreated)
{
    {
        // The mouse counts as detached only until this object leaves the inner block.
        ScopedDeviceAttached detached(GUID_SysMouse, false);
        IDirectInputDevice8A* device = nullptr;
        // DI_NOTATTACHED is a success code, so a plain test for failure would miss it.
        EXPECT_EQ(input->GetDeviceStatus(GUID_SysMouse), DI_NOTATTACHED);
        EXPECT_LT(input->CreateDevice(GUID_SysMouse, &device, nullptr), 0);
        EXPECT_EQ(device, nullptr);
    }
    EXPECT_EQ(input->GetDeviceStatus(GUID_SysMouse), DI_OK);
}

}  // namespace
