// A shown top-level window for tests of the input and the GUI, with the input state reset and the US keyboard
// layout for its lifetime; destroyed with its messages at the end, then the input state is reset again.
#pragma once

#include <windows.h>

#include "TestSwitches.h"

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
        platform::testing::ResetInputState();  // what showing the window left behind
    }
    ~TestWindow()
    {
        DestroyWindow(m_hWnd);
        MSG msg;
        while (PeekMessageA(&msg, nullptr, 0, 0, PM_REMOVE)) {
        }
    }
    TestWindow(const TestWindow&) = delete;
    TestWindow& operator=(const TestWindow&) = delete;
    HWND Get() const { return m_hWnd; }

private:
    ScopedInputState m_Input;
    ScopedKeyboardLayout m_Layout{platform::testing::LayoutUS()};
    HWND m_hWnd;
};
