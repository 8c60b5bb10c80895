// Classes: CNoltListBox, CListBoxItem.
// A list of text rows with one selection. Row k shows the item first visible + k; rows are item height
// pixels high from the top of the screen rect, and the last row is cut at the bottom. Only whole rows are
// drawn, selected by a click and scrolled into view.
#pragma once

#include <cstdint>

#include "engine/gui/NoltWnd.h"

struct CListBoxItem {
    CNoltString text;
    intptr_t data1;  // owner's value (pointer-sized)
    intptr_t data2;  // owner's value; also the cursor shape over the item
};

typedef CPointerListT<CListBoxItem> CListBoxItemList;
typedef POSITION CListBoxItemPos;

class CNoltListBox : public CNoltWnd {
    NOLT_DECLARE_CLASS(CNoltListBox)

public:
    CNoltListBox();

    // Items are identified by their list position; null means none.
    CListBoxItemPos AddItem(CListBoxItemPos after, const char* text, intptr_t data1, intptr_t data2);
    CListBoxItemPos AddItemTail(const CListBoxItem& item) { return AddItemAfter(nullptr, item); }
    CListBoxItemPos AddItemAfter(CListBoxItemPos after, const CListBoxItem& item);
    void Clear();
    // Orders the items by the comparator (negative: a before b); equal items keep their order. The
    // selection stays on its item.
    void SortItems(int (*compare)(const CListBoxItem& a, const CListBoxItem& b));

    void SelectFirst();
    CListBoxItemPos GetSelectedItem() const { return m_pSelection; }
    void SetSelectedItem(CListBoxItemPos item) { m_pSelection = item; }
    const char* GetSelectedText() const;
    CListBoxItemPos FindItemByData(CListBoxItemPos start, intptr_t value) const;
    intptr_t GetItemData(CListBoxItemPos item) const { return item ? m_Items.GetAt(item).data1 : 0; }
    const CNoltString& GetItemText(CListBoxItemPos item) const { return m_Items.GetAt(item).text; }
    CListBoxItem& GetItem(CListBoxItemPos item) { return m_Items.GetAt(item); }
    CListBoxItemList& GetItems() { return m_Items; }

    uint32_t GetFirstVisible() const { return m_nFirstVisible; }
    void SetFirstVisible(uint32_t index) { m_nFirstVisible = index; }
    int32_t GetItemHeight() const { return m_nItemHeight; }
    void SetItemHeight(int32_t height) { m_nItemHeight = height > 0 ? height : 1; }

    int Scroll(bool down);
    void EnsureSelectionVisible();
    // Calls DrawItem for each whole row; E_FAIL when a DrawItem fails.
    HRESULT DrawItems(CNoltGame* game);
    virtual HRESULT DrawItem(CNoltGame*, CListBoxItem*, const RECT&, bool) { return 0; }

    void OnMouse(CInputEvent* event) override;
    void OnKey(CInputEvent* event) override;

    // The number of whole rows that fit.
    int32_t GetRowCount() const;

private:
    // The item in the whole row under the point; null when none.
    CListBoxItemPos ItemAt(const POINT& point) const;

    uint32_t m_nFirstVisible;
    CListBoxItemPos m_pSelection;
    CListBoxItemList m_Items;
    int32_t m_nItemHeight;
};
