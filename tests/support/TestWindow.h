// A shown top-level window for tests of the input and the GUI, with the input state and keyboard layout
// reset; destroyed with its messages at the end.
#pragma once

#include <windows.h>

#include "testing/InputTesting.h"
#include "testing/Win32Testing.h"

class TestWindow {
public:
    TestWindow()
    {
        static const bool registered = [] {
            WNDCLASSA wc = {};
            wc.lpfnWndProc = DefWindowProcA;
            wc.lpszClassName = "EngineTestWindow";
            return RegisterClassA(&wc) != 0;
        }();
        (void)registered;
        m_hWnd = CreateWindowExA(0, "EngineTestWindow", "test", WS_CAPTION, 0, 0, 640, 480, nullptr, nullptr, nullptr,
                                 nullptr);
        ShowWindow(m_hWnd, SW_SHOW);
        platform::testing::ResetInputState();
        platform::testing::SetKeyboardLayout(platform::testing::LayoutUS());
    }
    ~TestWindow()
    {
        DestroyWindow(m_hWnd);
        MSG msg;
        while (PeekMessageA(&msg, nullptr, 0, 0, PM_REMOVE)) {
        }
        platform::testing::ResetInputState();
    }
    TestWindow(const TestWindow&) = delete;
    TestWindow& operator=(const TestWindow&) = delete;
    HWND Get() const { return m_hWnd; }

private:
    HWND m_hWnd;
};
