/*
 * Keeps the rows in a linked list and names each item by its list position, the selection
 * included. What is on screen follows from m_nFirstVisible and GetRowCount: drawing, hit testing
 * and scrolling share these two, so a click finds the same item that was drawn in that row. Mouse
 * and key events change the selection or the cursor shape and tell the parent, which reads the
 * details back from the list.
 */
#include "engine/gui/NoltListBox.h"

#include <algorithm>
#include <cstdint>
#include <vector>

#include <dinput.h>

#include "engine/frame/NoltGame.h"
#include "engine/input/NoltMiniInput.h"

// The item height divides in GetRowCount and ItemAt, so it must never be 0; SetItemHeight keeps it
// at 1 or more.
CNoltListBox::CNoltListBox() : m_nFirstVisible(0), m_pSelection(nullptr), m_Items(64), m_nItemHeight(16) {}

CListBoxItemPos CNoltListBox::AddItem(CListBoxItemPos after, const char* text, intptr_t data1, intptr_t data2)
{
    return AddItemAfter(after, CListBoxItem{CNoltString(text), data1, data2});
}

CListBoxItemPos CNoltListBox::AddItemAfter(CListBoxItemPos after, const CListBoxItem& item)
{
    return m_Items.InsertAfter(after, item);
}

void CNoltListBox::Clear()
{
    m_Items.RemoveAll();
    m_nFirstVisible = 0;
    m_pSelection = nullptr;
}

// Sorts indices rather than items, so the selected one can be recognised by its old index. For C,
// A, B with C selected, the order becomes 1, 2, 0 and the third new node takes the selection. The
// list is rebuilt, so positions obtained before the call are no longer valid.
void CNoltListBox::SortItems(int (*compare)(const CListBoxItem& a, const CListBoxItem& b))
{
    std::vector<CListBoxItem> items;
    // Matches no index, so without a selection none is set afterwards.
    size_t selected = SIZE_MAX;
    for (POSITION pos = m_Items.GetHeadPosition(); pos;) {
        if (pos == m_pSelection)
            selected = items.size();
        items.push_back(m_Items.GetNext(pos));
    }
    std::vector<size_t> order(items.size());
    for (size_t i = 0; i < order.size(); ++i)
        order[i] = i;
    std::stable_sort(order.begin(), order.end(), [&](size_t a, size_t b) { return compare(items[a], items[b]) < 0; });
    m_Items.RemoveAll();
    m_pSelection = nullptr;
    for (size_t index : order) {
        POSITION pos = m_Items.AddTail(items[index]);
        if (index == selected)
            m_pSelection = pos;
    }
}

void CNoltListBox::SelectFirst()
{
    if (!m_Items.IsEmpty())
        m_pSelection = m_Items.GetHeadPosition();
}

const char* CNoltListBox::GetSelectedText() const
{
    return m_pSelection ? m_Items.GetAt(m_pSelection).text.GetBuffer() : nullptr;
}

// The search includes the start item itself; a null start means the whole list.
CListBoxItemPos CNoltListBox::FindItemByData(CListBoxItemPos start, intptr_t value) const
{
    for (POSITION pos = start ? start : m_Items.GetHeadPosition(); pos;) {
        POSITION current = pos;
        if (m_Items.GetNext(pos).data1 == value)
            return current;
    }
    return nullptr;
}

int32_t CNoltListBox::GetRowCount() const
{
    const int32_t height = m_rcScreen.bottom - m_rcScreen.top;
    // 100 pixels at item height 16 give 6 rows; an empty or inverted rectangle gives 0.
    return height > 0 ? height / m_nItemHeight : 0;
}

int CNoltListBox::Scroll(bool down)
{
    const int32_t count = m_Items.GetCount();
    if (down) {
        const int64_t fromFirst = static_cast<int64_t>(count) - m_nFirstVisible;
        // With 10 items and 6 rows, scrolling down stops at first visible 4, where the last item
        // fills the last row. The second test matters when no whole row fits: it stops at the last
        // item.
        if (fromFirst > GetRowCount() && static_cast<int64_t>(m_nFirstVisible) < count - 1) {
            ++m_nFirstVisible;
            return 1;
        }
        return 0;
    }
    if (m_nFirstVisible > 0) {
        --m_nFirstVisible;
        return 1;
    }
    return 0;
}

// Scrolls so that the selection lies in a whole row: a selection above the first row becomes the first
// row, one below the last whole row becomes the last whole row.
void CNoltListBox::EnsureSelectionVisible()
{
    if (!m_pSelection)
        return;
    int32_t index = 0;
    POSITION pos = m_Items.GetHeadPosition();
    while (pos && pos != m_pSelection) {
        m_Items.GetNext(pos);
        ++index;
    }
    if (!pos)
        return;  // not an item of this list
    const int32_t rows = GetRowCount();
    const int32_t first = static_cast<int32_t>(m_nFirstVisible);
    if (index < first) {
        m_nFirstVisible = static_cast<uint32_t>(index);
    } else if (index >= first + rows) {
        // Item 9 with 6 rows gives first visible 4. With no whole row, the inner max keeps the
        // offset at 0, so the item itself becomes the first.
        m_nFirstVisible = static_cast<uint32_t>(std::max(0, index - std::max(rows - 1, 0)));
    }
}

HRESULT CNoltListBox::DrawItems(CNoltGame* game)
{
    const int32_t rows = GetRowCount();
    POSITION pos = m_Items.FindIndex(static_cast<int32_t>(m_nFirstVisible));
    for (int32_t row = 0; row < rows && pos; ++row) {
        // Must be read before GetNext moves pos on to the following item.
        const bool selected = pos == m_pSelection;
        CListBoxItem& item = m_Items.GetNext(pos);
        const LONG top = m_rcScreen.top + row * m_nItemHeight;
        const RECT rect = {m_rcScreen.left, top, m_rcScreen.right, top + m_nItemHeight};
        if (FAILED(DrawItem(game, &item, rect, selected)))
            return E_FAIL;
    }
    return 0;
}

// A point in the strip below the last whole row hits no item: that row is not drawn.
CListBoxItemPos CNoltListBox::ItemAt(const POINT& point) const
{
    // A point above the list needs its own test, since division truncates toward zero and -5 / 16
    // would land in row 0. Points below are caught by the row count.
    if (point.x < m_rcScreen.left || point.x >= m_rcScreen.right || point.y < m_rcScreen.top)
        return nullptr;
    const int32_t row = (point.y - m_rcScreen.top) / m_nItemHeight;
    if (row >= GetRowCount())
        return nullptr;
    return m_Items.FindIndex(static_cast<int32_t>(m_nFirstVisible) + row);
}

void CNoltListBox::OnMouse(CInputEvent* event)
{
    // Starts just outside the rectangle, so without a game to ask for the mouse position ItemAt
    // finds nothing.
    POINT cursor = {m_rcScreen.left - 1, m_rcScreen.top - 1};
    if (m_pGame)
        m_pGame->GetInput()->GetMousePos(&cursor);
    switch (event->type) {
        case CInputEvent::kButtonDown:
            if (event->code != 0)
                return;
            // A click on no item clears the selection, and the parent is notified either way. The
            // selection is set first so that the parent already sees the new one.
            m_pSelection = ItemAt(cursor);
            if (m_pParent)
                m_pParent->OnNotify(m_nID, kNotifyLbuttonDown);
            break;
        case CInputEvent::kDoubleClick:
            if (event->code == 0 && m_pParent)
                m_pParent->OnNotify(m_nID, kNotifyDoubleClick);
            break;
        case CInputEvent::kMotionX:
        case CInputEvent::kMotionY:
            if (CListBoxItemPos item = ItemAt(cursor)) {
                if (m_pGame)
                    m_pGame->SetCursorShape(static_cast<int>(m_Items.GetAt(item).data2));
            }
            break;
        default:
            break;
    }
}

void CNoltListBox::OnKey(CInputEvent* event)
{
    if (event->type != CInputEvent::kKeyDown || !m_pParent)
        return;
    if (event->code == DIK_RETURN)
        m_pParent->OnNotify(m_nID, kNotifyEnter);
    if (event->code == DIK_DELETE)
        m_pParent->OnNotify(m_nID, kNotifyDelete);
}
