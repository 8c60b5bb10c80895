// The window tree: geometry and scaling, routing to the capture, focus and topmost window, modal show and
// hide, keep-order parents, dragging, focus moves, cursor shapes, and Destroy leaving nothing dangling.
#include "GuiHarness.h"

#include <cstdlib>

namespace {

using Types = std::vector<uint32_t>;
constexpr uint32_t kVisibleFocusable = CNoltWnd::kStyleVisible | CNoltWnd::kStyleFocusable;

TEST(WindowGeometry, HitTestIncludesEdgesAndScaleTruncates)
{
    RecordingWnd w(nullptr, RECT{10, 10, 21, 15});
    const struct {
        int x, y, hit;
    } points[] = {{10, 10, 2}, {21, 15, 2}, {15, 12, 2}, {22, 15, 1}, {9, 12, 1}, {15, 16, 1}};
    for (const auto& p : points)
        EXPECT_EQ(w.HitTest(p.x, p.y), p.hit) << p.x << "," << p.y;
    RecordingWnd child(&w, RECT{-3, 4, 7, 9});
    w.SetScale(1.5f, 2.0f);
    EXPECT_EQ(w.GetScreenRect().left, 15);
    EXPECT_EQ(w.GetScreenRect().top, 20);
    EXPECT_EQ(w.GetScreenRect().right, 31);
    EXPECT_EQ(w.GetScreenRect().bottom, 30);
    EXPECT_EQ(child.GetScreenRect().left, -4);  // truncated towards zero
    EXPECT_EQ(child.GetScreenRect().right, 10);
    w.Move(5, -2);
    EXPECT_EQ(child.GetDesignRect().left, 2);
    EXPECT_EQ(child.GetDesignRect().top, 2);
}

TEST_F(GuiTest, TopmostSiblingReceivesTheClickAndClicksBringWindowsToTheFront)
{
    RecordingWnd parent(root, RECT{0, 0, 400, 400});
    RecordingWnd a(&parent, RECT{0, 0, 100, 100});
    RecordingWnd b(&parent, RECT{50, 50, 150, 150});
    Click(75, 75);
    EXPECT_EQ(a.mouse, (Types{6, 7, 3, 4}));  // the motion to the point, then the click
    EXPECT_TRUE(b.mouse.empty());
    EXPECT_TRUE(a.HasFocus());
    Click(140, 140);
    EXPECT_TRUE(b.HasFocus());
    EXPECT_EQ(parent.GetChildren().GetAt(parent.GetChildren().GetHeadPosition()), &b);
    b.mouse.clear();
    Click(75, 75);
    EXPECT_EQ(b.mouse, (Types{6, 7, 3, 4}));
    std::vector<CNoltWnd*> drawn;
    a.renderLog = b.renderLog = &drawn;
    root->Render(&game);
    EXPECT_EQ(drawn, (std::vector<CNoltWnd*>{&a, &b}));  // the head last, on top
    Click(300, 300);                                     // the parent itself
    EXPECT_TRUE(parent.HasFocus());
}

TEST_F(GuiTest, KeysGoToTheFocusAndEverythingToTheCapture)
{
    RecordingWnd a(root, RECT{0, 0, 100, 100});
    RecordingWnd b(root, RECT{200, 0, 300, 100});
    Key(DIK_X);  // no focus: dropped
    EXPECT_TRUE(a.keys.empty());
    CNoltWnd::SetFocus(&a);
    Key(DIK_X);
    EXPECT_EQ(a.keys, (Types{0, 2, 1}));
    CNoltWnd::SetCapture(&b);
    Click(50, 50);
    Key(DIK_X);
    EXPECT_EQ(b.mouse, (Types{6, 7, 3, 4}));
    EXPECT_EQ(b.keys, (Types{0, 2, 1}));
    EXPECT_TRUE(a.mouse.empty());
}

TEST_F(GuiTest, ModalWindowTakesTheInputUntilItIsHidden)
{
    RecordingWnd a(root, RECT{0, 0, 100, 100});
    RecordingWnd dialog(root, RECT{200, 200, 300, 300}, CNoltWnd::kStyleModal | CNoltWnd::kStyleFocusable);
    RecordingWnd inside(&dialog, RECT{210, 210, 250, 250}, CNoltWnd::kStyleFocusable);
    CNoltWnd::SetFocus(&a);
    dialog.Show();
    dialog.Show();  // shown twice, counted once
    EXPECT_EQ(CNoltWnd::GetModalDepth(), 1);
    EXPECT_TRUE(inside.IsVisible());
    EXPECT_EQ(game.shapes, (std::vector<int>{0}));
    Click(50, 50);
    EXPECT_TRUE(a.mouse.empty());
    Click(220, 220);
    EXPECT_EQ(inside.mouse, (Types{6, 7, 3, 4}));
    EXPECT_TRUE(inside.HasFocus());
    dialog.Hide();
    EXPECT_EQ(CNoltWnd::GetModalDepth(), 0);
    EXPECT_FALSE(inside.IsVisible());
    EXPECT_TRUE(a.HasFocus());  // the focus saved at Show
    Click(50, 50);
    EXPECT_EQ(a.mouse, (Types{6, 7, 3, 4}));
}

TEST_F(GuiTest, ClosingANestedModalWindowHandsTheInputBackToItsParent)
{
    RecordingWnd outer(root, RECT{0, 0, 300, 300}, CNoltWnd::kStyleModal);
    RecordingWnd field(&outer, RECT{10, 10, 50, 50});
    RecordingWnd inner(&outer, RECT{100, 100, 200, 200}, CNoltWnd::kStyleModal);
    outer.Show();
    inner.Hide();  // Show of the outer window showed its children; the inner is shown on its own below
    CNoltWnd::SetFocus(&field);
    inner.Show();
    EXPECT_EQ(CNoltWnd::GetModalDepth(), 2);
    Click(20, 20);
    EXPECT_TRUE(field.mouse.empty());
    inner.Hide();
    EXPECT_EQ(CNoltWnd::GetModalDepth(), 1);
    EXPECT_TRUE(field.HasFocus());
    Click(20, 20);
    EXPECT_EQ(field.mouse, (Types{3, 4}));  // the cursor is there already
    outer.Hide();
}

TEST_F(GuiTest, KeepOrderParentMovesOnlyModalChildrenToTheFront)
{
    RecordingWnd parent(root, RECT{0, 0, 400, 400});
    parent.SetStyle(CNoltWnd::kStyleVisible | CNoltWnd::kStyleKeepOrder);
    RecordingWnd x(&parent, RECT{0, 0, 100, 100});
    RecordingWnd y(&parent, RECT{200, 0, 300, 100});
    RecordingWnd modal(&parent, RECT{0, 200, 100, 300}, CNoltWnd::kStyleModal);
    Click(250, 50);
    EXPECT_EQ(parent.GetChildren().GetAt(parent.GetChildren().GetHeadPosition()), &x);
    modal.Show();
    EXPECT_EQ(parent.GetChildren().GetAt(parent.GetChildren().GetHeadPosition()), &modal);
    modal.Hide();
}

TEST_F(GuiTest, DraggingMovesTheDesignRectByTheMotionInDesignUnits)
{
    struct Case {
        float scale;
        int steps;  // motions of one pixel each, or one motion of 30 pixels when 1
        int32_t moved;
    } cases[] = {{1.5f, 1, 20}, {1.0f, 30, 30}, {1.6f, 30, 18}, {1.5f, 30, 20}};
    for (const Case& c : cases) {
        game.SetGUIScale(c.scale, c.scale);
        RecordingWnd w(root, RECT{100, 100, 200, 150}, kVisibleFocusable | CNoltWnd::kStyleDraggable);
        w.SetScale(c.scale, c.scale);
        const RECT before = w.GetScreenRect();
        Press(before.left + 5, before.top + 5);
        EXPECT_EQ(CNoltWnd::GetCapture(), &w);
        for (int i = 0; i < c.steps; ++i) {
            platform::testing::InjectMouseMotion(30 / c.steps, 0);
            Route();
        }
        EXPECT_EQ(w.GetDesignRect().left, 100 + c.moved) << c.scale << " " << c.steps;
        EXPECT_EQ(w.GetDesignRect().top, 100);
        EXPECT_EQ(w.GetScreenRect().left, static_cast<int32_t>((100 + c.moved) * c.scale));
        Release();
        EXPECT_EQ(CNoltWnd::GetCapture(), nullptr);
    }
}

TEST_F(GuiTest, NoDragWithoutTheButtonOrWhenTheFrameForbidsIt)
{
    RecordingWnd w(root, RECT{100, 100, 200, 150}, kVisibleFocusable | CNoltWnd::kStyleDraggable);
    game.dragEnabled = false;
    Press(110, 110);
    MoveTo(150, 110);
    EXPECT_EQ(w.GetDesignRect().left, 100);
    game.dragEnabled = true;
    Release();
    MoveTo(170, 110);
    EXPECT_EQ(w.GetDesignRect().left, 100);
}

TEST_F(GuiTest, MotionSetsTheCursorShapeUnlessTheWindowSaysNo)
{
    RecordingWnd a(root, RECT{0, 0, 100, 100});
    RecordingWnd b(root, RECT{200, 0, 300, 100}, kVisibleFocusable | CNoltWnd::kStyleNoCursorChange);
    a.SetCursorShape(7);
    b.SetCursorShape(9);
    MoveTo(50, 50);
    MoveTo(250, 50);
    EXPECT_EQ(game.shapes, (std::vector<int>{7, 7}));
}

TEST_F(GuiTest, FocusMovesAmongVisibleFocusableChildren)
{
    RecordingWnd parent(root, RECT{0, 0, 10, 10});
    RecordingWnd a(&parent, RECT{0, 0, 1, 1});
    RecordingWnd b(&parent, RECT{0, 0, 1, 1}, CNoltWnd::kStyleFocusable);  // invisible
    RecordingWnd c(&parent, RECT{0, 0, 1, 1});
    const struct {
        CNoltWnd* focus;
        bool next;
        CNoltWnd* expected;
    } cases[] = {
        {&a, true, &c},  {&c, true, &a},       {nullptr, true, &a}, {&a, false, &c},
        {&c, false, &a}, {nullptr, false, &c}, {&b, true, &c},      {&parent, true, nullptr},
    };
    for (const auto& k : cases) {
        CNoltWnd::SetFocus(k.focus);
        k.next ? parent.FocusNextChild() : parent.FocusPrevChild();
        EXPECT_EQ(CNoltWnd::GetFocus(), k.expected);
    }
    c.SetStyle(CNoltWnd::kStyleVisible);  // only A stays a candidate
    CNoltWnd::SetFocus(&a);
    parent.FocusNextChild();
    EXPECT_EQ(CNoltWnd::GetFocus(), &a);
    parent.FocusFirstChild();
    EXPECT_EQ(CNoltWnd::GetFocus(), &a);
}

TEST_F(GuiTest, TabHeldWhileAnotherKeyIsReleasedMovesTheFocus)
{
    RecordingWnd parent(root, RECT{0, 0, 10, 10});
    RecordingWnd a(&parent, RECT{0, 0, 1, 1});
    RecordingWnd b(&parent, RECT{0, 0, 1, 1});
    CNoltWnd::SetFocus(&a);
    Key(DIK_TAB);  // Tab is up again when its own release is routed
    EXPECT_TRUE(a.HasFocus());
    platform::testing::InjectKey(DIK_TAB, true);
    Route();
    Key(DIK_X);
    EXPECT_TRUE(b.HasFocus());
    platform::testing::InjectKey(DIK_TAB, false);
    Route();
}

TEST_F(GuiTest, DestroyLeavesNoFocusCaptureOrModalStateBehind)
{
    RecordingWnd keep(root, RECT{0, 0, 50, 50});
    CNoltWnd::SetFocus(&keep);
    auto* dialog = new RecordingWnd(root, RECT{100, 100, 200, 200}, CNoltWnd::kStyleModal | CNoltWnd::kStyleFocusable);
    RecordingWnd child(dialog, RECT{110, 110, 150, 150});
    dialog->Show();
    Press(120, 120);
    CNoltWnd::SetCapture(&child);
    EXPECT_TRUE(child.HasFocus());
    dialog->Destroy();
    EXPECT_EQ(CNoltWnd::GetModalDepth(), 0);
    EXPECT_EQ(CNoltWnd::GetCapture(), nullptr);
    EXPECT_TRUE(keep.HasFocus());  // the focus saved at Show
    EXPECT_EQ(child.GetParent(), nullptr);
    EXPECT_EQ(root->GetChildren().GetCount(), 1);
    Release();
    Click(120, 120);  // nothing reaches freed memory
    auto* plain = new RecordingWnd(root, RECT{0, 0, 10, 10});
    CNoltWnd::SetFocus(plain);
    delete plain;
    EXPECT_EQ(CNoltWnd::GetFocus(), nullptr);
    // A window deleted while a modal window holds it as the focus to return to is not given the focus.
    auto* panel = new RecordingWnd(root, RECT{0, 0, 40, 40});
    CNoltWnd::SetFocus(panel);
    RecordingWnd question(root, RECT{60, 60, 90, 90}, CNoltWnd::kStyleModal | CNoltWnd::kStyleFocusable);
    question.Show();
    panel->Destroy();
    question.Hide();
    EXPECT_EQ(CNoltWnd::GetFocus(), nullptr);
    EXPECT_EQ(CNoltWnd::GetModalDepth(), 0);
}

TEST_F(GuiTest, UpdateStopsAtTheFirstFailingChild)
{
    struct Failing : RecordingWnd {
        using RecordingWnd::RecordingWnd;
        HRESULT Update(double) override
        {
            ++updates;
            return fail ? E_FAIL : 0;
        }
        bool fail = false;
        int updates = 0;
    };
    Failing first(root, RECT{0, 0, 1, 1});
    Failing second(root, RECT{0, 0, 1, 1}, 0);  // invisible windows are updated too
    EXPECT_EQ(root->Update(0.1), 0);
    EXPECT_EQ(second.updates, 1);
    first.fail = true;
    EXPECT_EQ(root->Update(0.1), E_FAIL);
    EXPECT_EQ(second.updates, 1);
}

// A modal window that lives as long as the program, like a dialog of the global application object: it is
// built before the GUI's own statics and destroyed after them, and must still leave its modal state then.
RecordingWnd g_LastingDialog(nullptr, RECT{0, 0, 10, 10}, CNoltWnd::kStyleModal);

TEST(ModalWindowAtExit, ADialogStillShownAtExitLeavesItsModalStateSafely)
{
    // In a child process that ends with the dialog shown: its destructor runs after every static of the GUI.
    EXPECT_EXIT(
        {
            g_LastingDialog.Show();
            std::exit(CNoltWnd::GetModalDepth() == 1 ? 0 : 2);
        },
        ::testing::ExitedWithCode(0), "");
}

}  // namespace
