// The static text, the slider and the choice control inside a dialog-like parent: stepping without wrap,
// the notifications, focus travel and the drawing's end state.
#include "DialogFixture.h"
#include "app/BtnChoose.h"
#include "app/BtnScroll.h"
#include "app/QORApp.h"
#include "app/Slider.h"
#include "app/StaticText.h"

namespace dialogs {
namespace {

class ChoiceAndSliderTest : public DialogTest {
protected:
    void SetUp() override
    {
        DialogTest::SetUp();
        m_Parent.ModifyStyle(0, CNoltWnd::kStyleKeepOrder);
        m_Parent.SetDesignRect(100, 100, 900, 400);
        m_Parent.SetScreenRect(100, 100, 900, 400);
        Desktop().AddChild(&m_Parent, 60);
        m_Parent.SetGame(&Started());
        Place(&m_Label, 1, 150);
        Place(&m_Choice, 2, 200);
        Place(&m_Slider, 3, 250);
        Place(&m_Other, 4, 300);
        m_Choice.OnCreate();
        m_Slider.SetPos(0);  // the thumb follows the rectangle it now has
        m_Parent.Show();
    }
    void TearDown() override
    {
        Desktop().RemoveChildNode(Desktop().GetChildren().Find(&m_Parent));
        m_Parent.RemoveChildLinks();
        DialogTest::TearDown();
    }
    void Place(CNoltWnd* control, int32_t id, int32_t top)
    {
        control->SetDesignRect(200, top, 500, top + 25);
        control->SetScreenRect(200, top, 500, top + 25);
        m_Parent.AddChild(control, id);
        control->SetGame(&Started());
    }
    void Fill()
    {
        m_Choice.RemoveAllItems();
        m_Choice.AddItem("low", 0, 10);
        m_Choice.AddItem("middle", 1, 20);
        m_Choice.AddItem("high", 2, 30);
    }
    IDirect3DBaseTexture8* BoundAfterDrawing(CNoltWnd* control)
    {
        IDirect3DDevice8* device = Started().GetRenderer()->GetDevice();
        device->BeginScene();
        EXPECT_EQ(control->Render(&Started()), 0);
        device->EndScene();
        IDirect3DBaseTexture8* bound = nullptr;
        device->GetTexture(0, &bound);
        if (bound)
            bound->Release();
        return bound;
    }

    OwnerWnd m_Parent;
    CStaticText m_Label;
    CBtnChoose m_Choice;
    CSlider m_Slider;
    CBtnChoose m_Other;
};

TEST_F(ChoiceAndSliderTest, TheClassesAreRegisteredForTheLayouts)
{
    for (const char* name : {"CStaticText", "CSlider", "CBtnChoose", "CBtnChooseScroll", "CBtnScroll"})
        EXPECT_NE(CNoltClass::FromName(CNoltString(name)), nullptr) << name;
}

TEST_F(ChoiceAndSliderTest, SelectingKeepsTheCurrentItemUnlessAnItemMatches)
{
    Fill();
    EXPECT_EQ(m_Choice.GetCurrentItem(), nullptr);  // filling selects nothing
    m_Choice.SelectByValue(99);
    EXPECT_EQ(m_Choice.GetCurrentItem(), nullptr);
    m_Choice.AddItem("middle", 3, 40);
    m_Choice.SelectByText("middle");
    EXPECT_EQ(m_Choice.GetCurrentItem()->index, 1);  // the one nearer the head
    m_Choice.SelectByIndex(7);
    EXPECT_EQ(m_Choice.GetCurrentItem()->index, 1);
    m_Choice.SelectByValue(30);
    EXPECT_EQ(m_Choice.GetCurrentItem()->text, "high");
    int marker = 0;
    m_Choice.AddItem("pointer", 4, reinterpret_cast<intptr_t>(&marker));
    m_Choice.SelectByIndex(4);
    EXPECT_EQ(reinterpret_cast<int*>(m_Choice.GetCurrentItem()->value), &marker);  // a pointer survives whole
    m_Choice.RemoveAllItems();
    EXPECT_EQ(m_Choice.GetCurrentItem(), nullptr);
}

// Every step tells the parent 1, also at the ends, which do not wrap; Return sends nothing.
TEST_F(ChoiceAndSliderTest, StepsDoNotWrapAndAlwaysNotifyChanged)
{
    Fill();
    m_Choice.SelectFirst();
    CNoltWnd::SetFocusWindow(&m_Choice);
    const struct {
        BYTE key;
        const char* shown;
    } kSteps[] = {
        {DIK_LEFT, "low"}, {DIK_RIGHT, "middle"}, {DIK_RIGHT, "high"}, {DIK_RIGHT, "high"}, {DIK_LEFT, "middle"}};
    for (const auto& step : kSteps) {
        Key(step.key);
        EXPECT_EQ(m_Choice.GetCurrentItem()->text, step.shown);
    }
    Key(DIK_RETURN);
    EXPECT_EQ(m_Parent.notes, Notes(5, {2, 1}));
    Key(DIK_TAB);
    EXPECT_TRUE(m_Slider.HasFocus());
}

TEST_F(ChoiceAndSliderTest, EndButtonsStepAndHandTheFocusToTheControl)
{
    Fill();
    m_Choice.SelectByIndex(1);
    CNoltWnd* right = m_Choice.GetChildByID(CBtnChoose::kNextID);
    CNoltWnd* left = m_Choice.GetChildByID(CBtnChoose::kPrevID);
    ASSERT_NE(right, nullptr);
    ASSERT_NE(left, nullptr);
    EXPECT_EQ(right->GetScreenRect().left, 500 - CBtnChoose::kEndWidth);
    MoveTo(Centre(right).x, Centre(right).y);
    EXPECT_TRUE(m_Choice.HasFocus());
    ClickOn(right);
    EXPECT_EQ(m_Choice.GetCurrentItem()->text, "high");
    ClickOn(left);
    ClickOn(left);
    EXPECT_EQ(m_Choice.GetCurrentItem()->text, "low");
    ClickOn(&m_Choice);  // the middle part: a click, no step
    EXPECT_EQ(m_Choice.GetCurrentItem()->text, "low");
    EXPECT_EQ(m_Parent.notes, (Notes{{2, 1}, {2, 1}, {2, 1}, {2, 4}}));
}

// With no current item the control draws its frame and no label, and every drawer ends with no texture.
TEST_F(ChoiceAndSliderTest, DrawingWithoutACurrentItemAndWithoutFocusLeavesNoTextureBound)
{
    CNoltWnd::SetFocusWindow(&m_Other);
    EXPECT_EQ(BoundAfterDrawing(&m_Choice), nullptr);
    EXPECT_EQ(BoundAfterDrawing(&m_Slider), nullptr);
    CNoltWnd::SetFocusWindow(&m_Slider);
    EXPECT_EQ(BoundAfterDrawing(&m_Slider), nullptr);
    m_Label.SetText("");
    EXPECT_EQ(BoundAfterDrawing(&m_Label), nullptr);
    EXPECT_EQ(m_Label.Render(nullptr), E_FAIL);
    EXPECT_EQ(m_Slider.Render(nullptr), E_FAIL);
}

TEST_F(ChoiceAndSliderTest, TheSliderStopsAtItsEndsAndPassesTheFocusOn)
{
    EXPECT_EQ(m_Slider.GetMin(), 0);
    EXPECT_EQ(m_Slider.GetMax(), CSlider::kDefaultMax);
    EXPECT_EQ(m_Slider.GetThumbRect().left, 200);
    MoveTo(Centre(&m_Slider).x, Centre(&m_Slider).y);
    EXPECT_TRUE(m_Slider.HasFocus());
    Key(DIK_LEFT);  // at the minimum: no change, no note
    Key(DIK_RIGHT);
    EXPECT_EQ(m_Slider.GetPos(), 1);
    m_Slider.SetPos(CSlider::kDefaultMax);
    Key(DIK_RIGHT);
    EXPECT_EQ(m_Parent.notes, (Notes{{3, 0}}));
    Key(DIK_DOWN);
    EXPECT_TRUE(m_Other.HasFocus());
    CNoltWnd::SetFocusWindow(&m_Slider);
    Key(DIK_UP);
    EXPECT_TRUE(m_Choice.HasFocus());
    CNoltWnd::SetFocusWindow(&m_Slider);
    Key(DIK_TAB);
    EXPECT_TRUE(m_Other.HasFocus());
    EXPECT_EQ(m_Slider.GetPos(), CSlider::kDefaultMax);
}

// A scroll button beside the other controls; its hold timer runs on frame times the test gives.
class ScrollButtonTest : public ChoiceAndSliderTest {
protected:
    void SetUp() override
    {
        ChoiceAndSliderTest::SetUp();
        Place(&m_Scroll, 5, 350);
        m_Parent.Show();
    }
    void Press()
    {
        platform::testing::InjectMouseMoveTo(Centre(&m_Scroll).x, Centre(&m_Scroll).y);
        platform::testing::InjectMouseButton(0, true);
        Route();  // one fixture frame of 0.01 s is summed already
    }
    void Release()
    {
        platform::testing::InjectMouseButton(0, false);
        Route();
    }
    CBtnScroll m_Scroll;
};

TEST_F(ScrollButtonTest, AShortPressIsOneClick)
{
    Press();
    m_Scroll.Update(0.3);
    Release();
    EXPECT_EQ(m_Parent.notes, (Notes{{5, 4}}));
}

// The first repeat comes once the summed hold passes half a second (not at exactly half a second), then
// one per further 0.02 s, and never more than one per frame.
TEST_F(ScrollButtonTest, AHoldRepeatsOnItsTimerAndEndsWithoutAClick)
{
    Press();
    const struct {
        double dt;
        size_t notes;
    } kFrames[] = {{0.24, 0}, {0.25, 0}, {0.001, 1}, {0.5, 2}, {0.01, 2}, {0.011, 3}, {0.01, 3}};
    for (const auto& frame : kFrames) {
        m_Scroll.Update(frame.dt);
        EXPECT_EQ(m_Parent.notes.size(), frame.notes) << frame.dt;
    }
    Release();
    EXPECT_EQ(m_Parent.notes, Notes(3, {5, 0}));
    EXPECT_FALSE(m_Scroll.IsHeld());
}

TEST_F(ScrollButtonTest, LosingTheFocusOrTheCursorEndsTheHold)
{
    Press();
    CNoltWnd::SetFocusWindow(&m_Other);
    m_Scroll.Update(1.0);
    EXPECT_FALSE(m_Scroll.IsHeld());
    Press();
    MoveTo(Centre(&m_Other).x, Centre(&m_Other).y);  // the cursor leaves the button
    m_Scroll.Update(1.0);
    EXPECT_TRUE(m_Parent.notes.empty());
    Press();
    m_Scroll.Update(0.3);  // the interrupted holds left no time behind
    EXPECT_TRUE(m_Parent.notes.empty());
}

TEST_F(ScrollButtonTest, TabPassesOverItAndReturnRepeatsOnceFocused)
{
    CNoltWnd::SetFocusWindow(&m_Other);
    Key(DIK_TAB);
    EXPECT_FALSE(m_Scroll.HasFocus());
    CNoltWnd::SetFocusWindow(&m_Scroll);
    Key(DIK_RETURN);
    Key(DIK_UP);
    EXPECT_EQ(m_Parent.notes, (Notes{{5, 0}}));
    EXPECT_TRUE(m_Other.HasFocus());
}

}  // namespace
}  // namespace dialogs
