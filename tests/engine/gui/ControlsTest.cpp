// The engine controls: button notifications, list box rows, scrolling and selection, slider thumb, mouse
// and keys, and the edit field's allowed characters, length and notifications.
#include "GuiHarness.h"

#include <cstring>
#include <string>

#include "TestSwitches.h"
#include "engine/gui/NoltButton.h"
#include "engine/gui/NoltEdit.h"
#include "engine/gui/NoltListBox.h"
#include "engine/gui/NoltSlider.h"

namespace {

using Notes = std::vector<std::pair<int32_t, int32_t>>;

// Makes a visible control whose design and screen rectangles are equal, as at scale 1, so tests
// can aim the mouse with the numbers they pass in. The id is the first number of each pair in the
// parent's notes; the second is the notification code. The control belongs to the parent's child
// list and is deleted in TearDown unless a test deletes it earlier.
template <typename Control>
Control* Place(CNoltWnd* parent, int32_t id, RECT rect)
{
    Control* control = new Control;
    // Adds to the style the constructor set; replacing it would lose bits such as the button's
    // kStyleFocusable.
    control->SetStyle(control->GetStyle() | CNoltWnd::kStyleVisible);
    control->SetDesignRect(rect.left, rect.top, rect.right, rect.bottom);
    control->SetScreenRect(rect.left, rect.top, rect.right, rect.bottom);
    parent->AddChild(control, id);
    control->SetGame(parent->GetGame());
    return control;
}

class ControlsTest : public GuiTest {
protected:
    void SetUp() override
    {
        GuiTest::SetUp();
        parent = new RecordingWnd(root, RECT{0, 0, 640, 480}, CNoltWnd::kStyleVisible);
    }
    void TearDown() override
    {
        // Ends only because a deleted control takes itself out of the parent's list. The controls
        // go before the parent, and the parent before the base fixture is taken down.
        while (!parent->GetChildren().IsEmpty())
            delete parent->GetChildren().GetAt(parent->GetChildren().GetHeadPosition());
        delete parent;
        GuiTest::TearDown();
    }
    RecordingWnd* parent = nullptr;
};

TEST_F(ControlsTest, ButtonNotifiesOnLeftReleaseAndOnReturn)
{
    CNoltButton* button = Place<CNoltButton>(parent, 7, RECT{10, 10, 60, 30});
    EXPECT_TRUE(button->GetStyle() & CNoltWnd::kStyleFocusable);
    Press(20, 20);
    EXPECT_TRUE(parent->notes.empty());
    Release();
    Click(20, 20, 1);  // the right button does nothing
    EXPECT_EQ(parent->notes, (Notes{{7, 4}}));
    Key(DIK_RETURN);  // the left press gave it the focus
    Key(DIK_SPACE);
    // Return adds the notification 0; Space adds nothing.
    EXPECT_EQ(parent->notes, (Notes{{7, 4}, {7, 0}}));
}

// Item i has the data i * 10 and the second data 50 + i, which is the cursor shape shown over its
// row. A null position appends, so the index equals i.
CNoltListBox* FilledList(CNoltWnd* parent, int height, int count)
{
    CNoltListBox* list = Place<CNoltListBox>(parent, 3, RECT{100, 100, 200, 100 + height});
    for (int i = 0; i < count; ++i)
        list->AddItem(nullptr, ("item" + std::to_string(i)).c_str(), i * 10, 50 + i);
    return list;
}

TEST_F(ControlsTest, ListBoxClickSelectsTheWholeRowUnderTheCursor)
{
    CNoltListBox* list = FilledList(parent, 85, 9);  // five whole rows and a 5-pixel strip
    EXPECT_EQ(list->GetRowCount(), 5);
    const struct {
        int y;
        int selected;  // -1: none
    } clicks[] = {{100, 0}, {115, 0}, {116, 1}, {179, 4}, {182, -1}, {185, -1}};
    for (const auto& c : clicks) {
        Click(150, c.y);
        const CListBoxItemPos expected = c.selected < 0 ? nullptr : list->GetItems().FindIndex(c.selected);
        EXPECT_EQ(list->GetSelectedItem(), expected) << c.y;
    }
    EXPECT_EQ(parent->notes.size(), 6u);  // every left press notifies 3, also without a hit
    EXPECT_EQ(parent->notes.back(), (std::pair<int32_t, int32_t>{3, 3}));
    EXPECT_EQ(list->GetSelectedText(), nullptr);
    CNoltListBox* shortList = FilledList(parent, 80, 2);
    shortList->Move(0, 0);
    // 50 / 16 is row 3, but this list has two items. It covers the first list at the same place.
    Click(150, 150);  // below the last item, in the topmost list
    EXPECT_EQ(shortList->GetSelectedItem(), nullptr);
    MoveTo(150, 120);
    EXPECT_EQ(game.shapes.back(), 51);  // the item's data 2
}

TEST_F(ControlsTest, ListBoxScrollsAndKeepsTheSelectionInAWholeRow)
{
    // With five whole rows, a selection below them becomes the last whole row: 7 - 5 + 1 = 3, also
    // at height 85, where the strip does not count. A selection above the first row becomes the
    // first, and one already in a whole row moves nothing. At height 10 no row fits, so the
    // selected item itself comes first.
    const struct {
        int height, count;
        uint32_t first;
        int selected;
        uint32_t firstAfter;
    } cases[] = {
        {80, 10, 0, 7, 3}, {85, 10, 0, 7, 3}, {85, 10, 0, 4, 0}, {85, 10, 5, 2, 2},
        {85, 10, 2, 6, 2}, {85, 10, 2, 7, 3}, {10, 10, 0, 6, 6}, {80, 10, 0, 9, 5},
    };
    for (const auto& c : cases) {
        CNoltListBox* list = FilledList(parent, c.height, c.count);
        list->SetFirstVisible(c.first);
        list->SetSelectedItem(list->GetItems().FindIndex(c.selected));
        list->EnsureSelectionVisible();
        EXPECT_EQ(list->GetFirstVisible(), c.firstAfter) << c.height << " " << c.first << " " << c.selected;
        delete list;
    }
    CNoltListBox* list = FilledList(parent, 80, 3);
    EXPECT_EQ(list->Scroll(true), 0);  // three items, room for five rows
    CNoltListBox* longList = FilledList(parent, 80, 7);
    // Seven items in five rows can scroll by two, so the third call returns 0 and changes nothing.
    EXPECT_EQ(longList->Scroll(true), 1);
    EXPECT_EQ(longList->Scroll(true), 1);
    EXPECT_EQ(longList->Scroll(true), 0);
    EXPECT_EQ(longList->GetFirstVisible(), 2u);
    EXPECT_EQ(longList->Scroll(false), 1);
    EXPECT_EQ(longList->GetFirstVisible(), 1u);
}

TEST_F(ControlsTest, ListBoxDrawsWholeRowsAndFindsSortsAndNotifies)
{
    // Records each row as text, a star if selected, and top and bottom. failAt counts calls from
    // 1; 0 lets all succeed.
    struct Drawing : CNoltListBox {
        HRESULT DrawItem(CNoltGame*, CListBoxItem* item, const RECT& rect, bool selected) override
        {
            rows.push_back(std::string(item->text.GetBuffer()) + (selected ? "*" : "") + "@" +
                           std::to_string(rect.top) + "-" + std::to_string(rect.bottom));
            return failAt == static_cast<int>(rows.size()) ? E_FAIL : 0;
        }
        std::vector<std::string> rows;
        int failAt = 0;
    };
    Drawing* list = Place<Drawing>(parent, 4, RECT{0, 0, 50, 40});  // two whole rows and half a row
    list->AddItem(nullptr, "c", 2, 0);
    const CListBoxItemPos a = list->AddItem(nullptr, "a", 1, 0);
    // Goes in after the given position, which makes the order c, a, b; b would fall into the half
    // row and is not drawn.
    list->AddItem(a, "b", 1, 0);
    list->SetSelectedItem(a);
    EXPECT_EQ(list->DrawItems(&game), 0);
    EXPECT_EQ(list->rows, (std::vector<std::string>{"c@0-16", "a*@16-32"}));
    list->SortItems([](const CListBoxItem& x, const CListBoxItem& y) {
        return std::strcmp(x.text.GetBuffer(), y.text.GetBuffer());
    });
    // The selection follows the item, not the row: a moves from the second place to the head and
    // stays selected.
    EXPECT_STREQ(list->GetSelectedText(), "a");
    EXPECT_EQ(list->GetItems().GetHeadPosition(), list->GetSelectedItem());
    const CListBoxItemPos first1 = list->FindItemByData(nullptr, 1);
    EXPECT_STREQ(list->GetItemText(first1).GetBuffer(), "a");
    POSITION next = first1;
    // The search includes the position it starts from, so it has to step past the first hit to
    // find the next one.
    list->GetItems().GetNext(next);
    EXPECT_STREQ(list->GetItemText(list->FindItemByData(next, 1)).GetBuffer(), "b");
    EXPECT_EQ(list->FindItemByData(nullptr, 9), nullptr);
    EXPECT_EQ(list->GetItemData(nullptr), 0);
    list->rows.clear();
    list->failAt = 1;
    EXPECT_EQ(list->DrawItems(&game), E_FAIL);
    // The first failure stops the drawing; the second row is not tried.
    EXPECT_EQ(list->rows.size(), 1u);
    CNoltWnd::SetFocus(list);
    Key(DIK_RETURN);
    Key(DIK_DELETE);
    EXPECT_EQ(parent->notes, (Notes{{4, 10}, {4, 14}}));
    list->Clear();
    EXPECT_EQ(list->GetSelectedItem(), nullptr);
    EXPECT_EQ(list->GetFirstVisible(), 0u);
}

TEST_F(ControlsTest, ListBoxDoubleClickNotifiesFive)
{
    CNoltListBox* list = FilledList(parent, 80, 3);
    // The cursor is placed first because the injected button events carry no position.
    MoveTo(150, 110);
    for (int i = 0; i < 2; ++i) {
        platform::testing::InjectMouseButton(0, true);
        platform::testing::InjectMouseButton(0, false);
    }
    // Both clicks are routed in one go. Each press notifies 3, and 5 follows after the second.
    Route();
    EXPECT_EQ(parent->notes, (Notes{{3, 3}, {3, 3}, {3, 5}}));
    EXPECT_EQ(list->GetSelectedItem(), list->GetItems().GetHeadPosition());
}

TEST_F(ControlsTest, SliderFollowsTheCursorAndTheKeys)
{
    CNoltSlider* slider = Place<CNoltSlider>(parent, 5, RECT{100, 50, 216, 70});  // 116 wide, 16-pixel thumb
    slider->SetRange(0, 10);
    // The travel is 116 - 16 = 100 pixels for ten steps. The thumb is centred on the cursor: 58 -
    // 8 = 50 pixels gives position 5 and a left edge of 100 + 50.
    Press(158, 60);  // screen left + 58
    EXPECT_EQ(slider->GetPos(), 5);
    EXPECT_EQ(slider->GetThumbRect().left, 150);
    EXPECT_EQ(slider->GetThumbRect().right, 166);
    EXPECT_EQ(CNoltWnd::GetCapture(), slider);
    EXPECT_EQ(parent->notes, (Notes{{5, 0}}));
    // The cursor is below the slider here, but the capture taken by the press still brings it the
    // movement.
    MoveTo(208, 80);  // dragging: the last step, notified twice
    EXPECT_EQ(slider->GetPos(), 10);
    EXPECT_EQ(parent->notes.size(), 3u);
    MoveTo(300, 80);  // beyond the track: the position stays
    EXPECT_EQ(slider->GetPos(), 10);
    Release();
    EXPECT_EQ(CNoltWnd::GetCapture(), nullptr);
    parent->notes.clear();
    Key(DIK_RIGHT);  // at max: nothing
    Key(DIK_LEFT);
    EXPECT_EQ(slider->GetPos(), 9);
    EXPECT_EQ(slider->GetThumbRect().left, 190);
    EXPECT_EQ(parent->notes, (Notes{{5, 0}}));
    slider->SetPos(0);
    parent->notes.clear();
    Key(DIK_LEFT);  // at min: no notification, the thumb is placed again
    EXPECT_TRUE(parent->notes.empty());
    EXPECT_EQ(slider->GetThumbRect().left, 100);
    // Sizes and place are worked out again from the design values: the 16-pixel thumb becomes 32,
    // and left 100 becomes 200.
    slider->SetScale(2.0f, 2.0f);
    EXPECT_EQ(slider->GetThumbWidth(), 32);
    EXPECT_EQ(slider->GetThumbHeight(), 32);
    EXPECT_EQ(slider->GetScreenRect().left, 200);
}

TEST_F(ControlsTest, SliderWithAnOddThumbStopsAtItsMaximum)
{
    CNoltSlider* slider = Place<CNoltSlider>(parent, 6, RECT{100, 50, 200, 70});
    slider->SetThumbDesignSize(15, 16);  // travel 85, the cursor spans 86 pixels
    // Set again after the design size, since the thumb's size on screen is the design size times
    // the scale.
    slider->SetScale(1.0f, 1.0f);
    slider->SetRange(0, 100);
    // Half of 15 is 7 in whole numbers, so the cursor gives 93 - 7 = 86 pixels on a travel of 85.
    // 86 * 100 / 85 would be 101, past the range, so the position has to be held at 100.
    Press(193, 60);  // screen right - half the thumb
    EXPECT_EQ(slider->GetPos(), 100);
    EXPECT_EQ(slider->GetThumbRect().right, 200);
    Release();
}

TEST_F(ControlsTest, EditAcceptsAllowedCharactersUpToItsLength)
{
    CNoltEdit* edit = Place<CNoltEdit>(parent, 9, RECT{0, 0, 100, 20});
    CNoltWnd::SetFocus(edit);
    for (BYTE key : {DIK_A, DIK_COMMA, DIK_B, DIK_SPACE, DIK_1, DIK_F1})
        Key(key);
    EXPECT_STREQ(edit->GetEditText().GetBuffer(), "ab 1");  // the comma is not allowed
    EXPECT_TRUE(parent->notes.empty());
    edit->SetMaxLength(5);
    // The fifth character still fits without a notification; D is the first one refused.
    Key(DIK_C);
    Key(DIK_D);  // full: every further key notifies 11, Shift and arrows too
    platform::testing::InjectKey(DIK_LSHIFT, true);
    Route();
    platform::testing::InjectKey(DIK_LSHIFT, false);
    Key(DIK_LEFT);
    EXPECT_STREQ(edit->GetEditText().GetBuffer(), "ab 1c");
    EXPECT_EQ(parent->notes, (Notes{{9, 11}, {9, 11}, {9, 11}}));
    parent->notes.clear();
    // Backspace works on a full field without the notification 11. Six presses on five characters
    // give a single 12.
    for (int i = 0; i < 6; ++i)
        Key(DIK_BACK);
    Key(DIK_RETURN);
    EXPECT_TRUE(edit->GetEditText().IsEmpty());
    EXPECT_EQ(parent->notes, (Notes{{9, 12}, {9, 10}}));
}

TEST_F(ControlsTest, EditTakesUmlautsOfTheGermanLayoutWhenAllowed)
{
    ScopedKeyboardLayout german(platform::testing::LayoutGerman());
    CNoltEdit* edit = Place<CNoltEdit>(parent, 1, RECT{0, 0, 100, 20});
    edit->SetAllowedChars("abcxyz\xE4\xF6\xFC\xC4\xD6\xDC");
    CNoltWnd::SetFocus(edit);
    Key(DIK_APOSTROPHE);
    // Key codes name places on the keyboard, so the German layout makes this one a z.
    Key(DIK_Y);
    platform::testing::InjectKey(DIK_LSHIFT, true);
    // Shift is routed on its own before the next key, so that it already counts as held when the
    // capital letter is typed.
    Route();
    Key(DIK_LBRACKET);
    platform::testing::InjectKey(DIK_LSHIFT, false);
    Route();
    Key(DIK_MINUS);  // sharp s: not allowed
    EXPECT_STREQ(edit->GetEditText().GetBuffer(), "\xE4z\xDC");
}

}  // namespace
