// The window and message layer: class and window creation, user data and styles, the close road
// (WM_CLOSE, DefWindowProc, WM_DESTROY, WM_QUIT), activation and moves, the counter and modules.
#include <gtest/gtest.h>

#include <algorithm>
#include <vector>

#include <windows.h>

#include "TestSwitches.h"
#include "testing/InputTesting.h"
#include "testing/Win32Testing.h"

namespace {

std::vector<UINT> g_seen;
std::vector<WPARAM> g_activations;

// Logs the message before handling it, so nested messages appear after the one that caused them.
// WM_CLOSE falls through to DefWindowProcA, which destroys the window; the WM_DESTROY sent from
// there posts quit code 7.
LRESULT CALLBACK RecordingProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam)
{
    g_seen.push_back(message);
    if (message == WM_ACTIVATE)
        g_activations.push_back(wParam);
    if (message == WM_DESTROY)
        PostQuitMessage(7);
    return DefWindowProcA(window, message, wParam, lParam);
}

class WindowTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        g_seen.clear();
        WNDCLASSA wc = {};
        wc.style = CS_HREDRAW | CS_VREDRAW;
        wc.lpfnWndProc = RecordingProc;
        wc.hCursor = LoadCursorA(nullptr, IDC_ARROW);
        wc.lpszClassName = "TestClass";
        ASSERT_NE(RegisterClassA(&wc), 0);
        // The rectangle first describes the wanted client area of 320 x 200. AdjustWindowRect
        // grows it by the frame, and only its size is used below; the position passed on is still
        // 10, 20.
        RECT rect = {10, 20, 10 + 320, 20 + 200};
        AdjustWindowRect(&rect, WS_CAPTION | WS_SYSMENU, FALSE);
        window = CreateWindowExA(WS_EX_APPWINDOW, "TestClass", "Titel \xE4", WS_CAPTION | WS_SYSMENU, 10, 20,
                                 rect.right - rect.left, rect.bottom - rect.top, nullptr, nullptr, nullptr, nullptr);
        ASSERT_NE(window, nullptr);
        ShowWindow(window, SW_SHOW);
        // Creating and showing the window produce messages of their own. They are dispatched first
        // and the records cleared after that, so a test sees just the messages it caused.
        Drain();
        g_seen.clear();
        g_activations.clear();
    }
    void TearDown() override
    {
        // A test that closes its window has destroyed it already. Otherwise DestroyWindow runs
        // RecordingProc, which posts WM_QUIT, and the loop below removes that message so it can't
        // end the next test's first Drain. The class goes last, since it can't be unregistered
        // while a window still uses it.
        if (IsWindow(window))
            DestroyWindow(window);
        MSG msg;
        while (PeekMessageA(&msg, nullptr, 0, 0, PM_REMOVE)) {
        }
        UnregisterClassA("TestClass", nullptr);
    }
    // Dispatches everything queued; returns the quit code or -1.
    int Drain()
    {
        MSG msg;
        while (PeekMessageA(&msg, nullptr, 0, 0, PM_REMOVE)) {
            // The quit message is taken from the queue but not dispatched, as it belongs to no
            // window.
            if (msg.message == WM_QUIT)
                return static_cast<int>(msg.wParam);
            TranslateMessage(&msg);
            DispatchMessageA(&msg);
        }
        return -1;
    }
    // One pass of the application's run loop: at most one message taken and dispatched; WM_NULL when none.
    UINT TakeOne()
    {
        MSG msg;
        if (!PeekMessageA(&msg, nullptr, 0, 0, PM_REMOVE))
            return WM_NULL;
        if (msg.message != WM_QUIT) {
            TranslateMessage(&msg);
            DispatchMessageA(&msg);
        }
        // Stored after the dispatch and also for WM_QUIT, so a test can read the quit code from
        // wParam. When the queue is empty, the previous message stays here.
        lastTaken = msg;
        return msg.message;
    }
    HWND window = nullptr;
    MSG lastTaken = {};
};

TEST_F(WindowTest, WindowHasItsClientSizePositionUserDataAndASystemWindow)
{
    RECT client, placed;
    ASSERT_TRUE(GetClientRect(window, &client));
    ASSERT_TRUE(GetWindowRect(window, &placed));
    // Client coordinates start at 0, 0, so right and bottom are the width and height. The window
    // rectangle is in screen coordinates and includes the frame.
    EXPECT_EQ(client.right, 320);
    EXPECT_EQ(client.bottom, 200);
    EXPECT_EQ(placed.left, 10);
    EXPECT_EQ(placed.top, 20);
    EXPECT_EQ(GetActiveWindow(), window);

    int frame = 0;
    SetWindowLongPtrA(window, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(&frame));
    EXPECT_EQ(reinterpret_cast<int*>(GetWindowLongPtrA(window, GWLP_USERDATA)), &frame);

    int w = 0, h = 0;
    ASSERT_TRUE(platform::testing::SystemWindowSize(window, &w, &h));
    EXPECT_EQ(w, 320);
    EXPECT_EQ(h, 200);
    EXPECT_EQ(platform::testing::SystemWindowTitle(window), "Titel \xC3\xA4");  // Windows-1252 to UTF-8

    SetWindowLongA(window, GWL_STYLE, WS_POPUP | WS_VISIBLE);
    EXPECT_EQ(static_cast<DWORD>(GetWindowLongA(window, GWL_STYLE)), static_cast<DWORD>(WS_POPUP | WS_VISIBLE));
    // SWP_NOMOVE makes the call ignore the two zeros, so left stays 10. The size given is the
    // outer one, which is why it is compared with the window rectangle.
    ASSERT_TRUE(SetWindowPos(window, nullptr, 0, 0, 640, 480, SWP_NOMOVE | SWP_NOZORDER));
    GetWindowRect(window, &placed);
    EXPECT_EQ(placed.left, 10);
    EXPECT_EQ(placed.right - placed.left, 640);
    EXPECT_EQ(placed.bottom - placed.top, 480);
}

TEST_F(WindowTest, ClosingSendsCloseThenDestroyAndTheQuitCodeComesLast)
{
    platform::testing::InjectWindowClose(window);
    // Dispatching WM_CLOSE destroys the window and posts the quit, so the 7 returned here comes
    // from the WM_DESTROY branch of RecordingProc.
    EXPECT_EQ(Drain(), 7);
    EXPECT_FALSE(IsWindow(window));
    ASSERT_GE(g_seen.size(), 2u);
    EXPECT_EQ(g_seen[0], static_cast<UINT>(WM_CLOSE));
    EXPECT_EQ(g_seen[1], static_cast<UINT>(WM_DESTROY));
    EXPECT_FALSE(platform::testing::HasSystemWindow(window));
    EXPECT_EQ(platform::testing::SystemWindowTitle(window), "");
}

TEST_F(WindowTest, PostedMessagesComeBeforeTheQuitMessage)
{
    // The quit is posted first but read last, because Windows reports it only once no posted
    // message is waiting. PM_NOREMOVE shows it without using it up, the next read takes it, and
    // then the queue is empty.
    PostQuitMessage(0);
    PostMessageA(window, WM_USER, 1, 2);
    MSG msg;
    ASSERT_TRUE(PeekMessageA(&msg, nullptr, 0, 0, PM_REMOVE));
    EXPECT_EQ(msg.message, static_cast<UINT>(WM_USER));
    ASSERT_TRUE(PeekMessageA(&msg, nullptr, 0, 0, PM_NOREMOVE));
    EXPECT_EQ(msg.message, static_cast<UINT>(WM_QUIT));
    ASSERT_TRUE(PeekMessageA(&msg, nullptr, 0, 0, PM_REMOVE));
    EXPECT_EQ(msg.message, static_cast<UINT>(WM_QUIT));
    EXPECT_FALSE(PeekMessageA(&msg, nullptr, 0, 0, PM_REMOVE));
}

TEST_F(WindowTest, FocusAndMovesBecomeActivationAndSizeMoveMessages)
{
    platform::testing::InjectWindowFocus(window, false);
    // The active window has changed before any message is read. The messages themselves are
    // checked after Drain.
    EXPECT_EQ(GetActiveWindow(), nullptr);
    platform::testing::InjectWindowFocus(window, true);
    EXPECT_EQ(GetActiveWindow(), window);
    platform::testing::InjectWindowMove(window, 50, 60);
    Drain();
    std::vector<UINT> expected = {WM_ACTIVATE, WM_ACTIVATE, WM_ENTERSIZEMOVE, WM_MOVE, WM_EXITSIZEMOVE};
    EXPECT_EQ(g_seen, expected);
    RECT placed;
    GetWindowRect(window, &placed);
    EXPECT_EQ(placed.left, 50);
    EXPECT_EQ(placed.top, 60);
}

TEST_F(WindowTest, FocusLostAndRegainedBeforeAReadLeavesTheWindowActive)
{
    platform::testing::InjectWindowFocus(window, false);
    platform::testing::InjectWindowFocus(window, true);
    EXPECT_EQ(GetActiveWindow(), window);
    Drain();
    // Both changes must be reported in order, although the window ends up as active as it began. A
    // procedure that pauses on WA_INACTIVE needs the second message to resume.
    EXPECT_EQ(g_activations, (std::vector<WPARAM>{WA_INACTIVE, WA_ACTIVE}));
}

// A 500 Hz mouse under a run loop of 125 frames a second that takes one message per frame.
TEST_F(WindowTest, AFastMouseNeitherFloodsTheQueueNorHoldsBackCloseOrQuit)
{
    constexpr int kMovesPerFrame = 4;
    constexpr int kFrames = 100;
    platform::testing::ResetInputState();  // the cursor at (0, 0)
    // Four moves come in for each message taken. If every move were queued, the backlog would grow
    // by three a frame and reach 300 after 100 frames.
    const auto frame = [&] {
        for (int i = 0; i < kMovesPerFrame; ++i)
            platform::testing::InjectMouseMotion(1, 0);
        return TakeOne();
    };
    for (int i = 0; i < kFrames; ++i)
        frame();
    // WM_SETCURSOR reaches the window with every move, without waiting in the queue.
    EXPECT_EQ(std::count(g_seen.begin(), g_seen.end(), static_cast<UINT>(WM_SETCURSOR)), kFrames * kMovesPerFrame);
    PostQuitMessage(3);
    // This frame adds four more moves before it reads, and the quit is still returned first.
    EXPECT_EQ(frame(), static_cast<UINT>(WM_QUIT));
    EXPECT_EQ(lastTaken.wParam, 3u);

    // Once the mouse rests, one move with its last position is left.
    std::vector<MSG> left;
    while (TakeOne() != WM_NULL)
        left.push_back(lastTaken);
    ASSERT_EQ(left.size(), 1u);
    EXPECT_EQ(left[0].message, static_cast<UINT>(WM_MOUSEMOVE));
    // Each coordinate is a signed 16-bit half of lParam. The cast to short keeps the sign, which
    // matters for positions left of or above the client area.
    const POINT cursor = {static_cast<LONG>(static_cast<short>(left[0].lParam & 0xFFFF)),
                          static_cast<LONG>(static_cast<short>((left[0].lParam >> 16) & 0xFFFF))};
    // The 100 frames and the one that took the quit moved the cursor by 4 each: 101 * 4 = 404.
    EXPECT_EQ(cursor.x, (kFrames + 1) * kMovesPerFrame);
    EXPECT_EQ(cursor.y, 0);

    // The close box under the same mouse: WM_CLOSE is the next message, the quit follows the destruction.
    platform::testing::InjectWindowClose(window);
    // TakeOne dispatches what it takes, so the window is gone when this frame returns. The next
    // frame then finds the quit with code 7.
    EXPECT_EQ(frame(), static_cast<UINT>(WM_CLOSE));
    EXPECT_FALSE(IsWindow(window));
    EXPECT_EQ(frame(), static_cast<UINT>(WM_QUIT));
    EXPECT_EQ(lastTaken.wParam, 7u);
}

// The system cursor shows while the show count is not negative and a cursor shape is set.
TEST_F(WindowTest, SetCursorHidesTheSystemCursorWithoutAShapeAndReturnsThePreviousOne)
{
    const HCURSOR arrow = LoadCursorA(nullptr, IDC_ARROW);
    SetCursor(arrow);
    EXPECT_TRUE(platform::testing::SystemCursorShown());
    EXPECT_EQ(SetCursor(nullptr), arrow);
    EXPECT_FALSE(platform::testing::SystemCursorShown());
    EXPECT_EQ(SetCursor(arrow), nullptr);
    EXPECT_TRUE(platform::testing::SystemCursorShown());
    // The show count drops from 0 to -1, so setting a shape again isn't enough to show the cursor.
    // ShowCursor(TRUE) brings the count back to 0.
    ShowCursor(FALSE);
    SetCursor(arrow);
    EXPECT_FALSE(platform::testing::SystemCursorShown());
    ShowCursor(TRUE);
    EXPECT_TRUE(platform::testing::SystemCursorShown());
}

TEST(Win32Counter, ReportsTheFrequencyAndValueATestSets)
{
    {
        // The block limits the lifetime of the fixed values. The reads after it check only that
        // the counter doesn't run backwards; equal values are allowed because two reads may fall
        // into the same tick.
        ScopedCounter counter(3579545, 0x123456789LL);
        LARGE_INTEGER f, c;
        ASSERT_TRUE(QueryPerformanceFrequency(&f));
        ASSERT_TRUE(QueryPerformanceCounter(&c));
        EXPECT_EQ(f.QuadPart, 3579545);
        EXPECT_EQ(c.QuadPart, 0x123456789LL);
    }
    LARGE_INTEGER a, b;
    QueryPerformanceCounter(&a);
    QueryPerformanceCounter(&b);
    EXPECT_LE(a.QuadPart, b.QuadPart);
}

TEST(Win32Module, DirectInputIsKnownByNameWithoutRegardToCase)
{
    HMODULE module = LoadLibraryA("DInput8.DLL");
    ASSERT_NE(module, nullptr);
    EXPECT_NE(GetProcAddress(module, "DirectInput8Create"), nullptr);
    // A name the module doesn't export gives null, and so does loading a library the layer doesn't
    // offer, as the last check shows.
    EXPECT_EQ(GetProcAddress(module, "DirectInputCreate"), nullptr);
    EXPECT_TRUE(FreeLibrary(module));
    EXPECT_EQ(LoadLibraryA("d3d9.dll"), nullptr);
}

}  // namespace
