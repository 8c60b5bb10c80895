// A frame, a shown window with started input and helpers that inject mouse and key events, poll the
// input and route the events through the root window, as the frame's Update does.
#pragma once

#include <gtest/gtest.h>

#include <utility>
#include <vector>

#include "TestWindow.h"
#include "engine/frame/NoltGame.h"

// A frame that records the cursor shapes it is asked for and can forbid dragging.
class TestGame : public CNoltGame {
public:
    bool IsDragEnabled() override { return dragEnabled; }
    void SetCursorShape(int shape) override { shapes.push_back(shape); }
    bool dragEnabled = true;
    std::vector<int> shapes;
};

// A window that records what reaches it.
class RecordingWnd : public CNoltWnd {
public:
    RecordingWnd(CNoltWnd* parent, RECT rect, uint32_t style = kStyleVisible | kStyleFocusable)
    {
        SetStyle(style);
        SetDesignRect(rect.left, rect.top, rect.right, rect.bottom);
        SetScreenRect(rect.left, rect.top, rect.right, rect.bottom);
        if (parent) {
            parent->AddChild(this);
            SetGame(parent->GetGame());
        }
    }
    void OnMouse(CInputEvent* event) override { mouse.push_back(event->type); }
    void OnKey(CInputEvent* event) override { keys.push_back(event->type); }
    void OnNotify(int32_t id, int32_t code) override { notes.push_back({id, code}); }
    HRESULT Render(CNoltGame* game) override
    {
        if (renderLog)
            renderLog->push_back(this);
        return CNoltWnd::Render(game);
    }
    std::vector<uint32_t> mouse;
    std::vector<uint32_t> keys;
    std::vector<std::pair<int32_t, int32_t>> notes;
    std::vector<CNoltWnd*>* renderLog = nullptr;
};

class GuiTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_EQ(game.GetInput()->Init(nullptr, window.Get(), nullptr, 1), 1);
        root = game.GetRootWnd();
        root->SetGame(&game);
        CNoltWnd::SetFocus(nullptr);
        CNoltWnd::SetCapture(nullptr);
    }
    void TearDown() override
    {
        CNoltWnd::SetFocus(nullptr);
        CNoltWnd::SetCapture(nullptr);
        EXPECT_EQ(CNoltWnd::GetModalDepth(), 0);
    }
    // Polls the input (a second later each time, so presses never make double clicks) and routes.
    void Route()
    {
        m_dTime += 1.0;
        game.GetInput()->Update(m_dTime);
        for (POSITION pos = game.GetInput()->GetEvents().GetHeadPosition(); pos;) {
            CInputEvent event = game.GetInput()->GetEvents().GetNext(pos);
            root->ProcessInput(&event);
        }
    }
    void MoveTo(int x, int y)
    {
        platform::testing::InjectMouseMoveTo(x, y);
        Route();
    }
    void Press(int x, int y, int button = 0)
    {
        MoveTo(x, y);
        platform::testing::InjectMouseButton(button, true);
        Route();
    }
    void Release(int button = 0)
    {
        platform::testing::InjectMouseButton(button, false);
        Route();
    }
    void Click(int x, int y, int button = 0)
    {
        Press(x, y, button);
        Release(button);
    }
    void Key(BYTE dik)
    {
        platform::testing::InjectKey(dik, true);
        platform::testing::InjectKey(dik, false);
        Route();
    }

    TestWindow window;
    TestGame game;
    CNoltWnd* root = nullptr;

private:
    double m_dTime = 10.0;
};
