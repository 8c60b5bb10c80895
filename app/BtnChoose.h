// CBtnChoose: the one-line choice control. It shows the text of its current item inside the control
// frame, between two end buttons (CBtnChooseScroll, a dash and a plus) that it makes itself; Left and
// Right or a click on an end button step through the items without wrapping, and every step tells the
// parent that the choice changed (1), whether or not the current item moved.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "engine/gui/NoltButton.h"

// One item of a choice control. The value may hold a pointer, so it is pointer-sized.
struct CChooseItem {
    std::string text;
    int32_t index = 0;
    intptr_t value = 0;
};

class CBtnChooseScroll : public CNoltButton {
    NOLT_DECLARE_CLASS(CBtnChooseScroll)

public:
    HRESULT Render(CNoltGame* owner) override;
    // The choice control takes the focus for every mouse event that reaches an end button.
    void OnMouse(CInputEvent* event) override;
};

class CBtnChoose : public CNoltButton {
    NOLT_DECLARE_CLASS(CBtnChoose)

public:
    static constexpr int32_t kNotifyChanged = 1;
    static constexpr int32_t kPrevID = 1;
    static constexpr int32_t kNextID = 2;
    static constexpr int32_t kEndWidth = 25;

    CBtnChoose() = default;
    ~CBtnChoose() override;

    void OnCreate() override;
    HRESULT Render(CNoltGame* owner) override;
    void OnMouse(CInputEvent* event) override;
    void OnKey(CInputEvent* event) override;
    void OnNotify(int32_t id, int32_t code) override;

    void RemoveAllItems();
    // Appends an item; the current item does not change.
    void AddItem(const char* text, int32_t index, intptr_t value);
    // The first matching item from the head becomes current; without a match the current item stays.
    void SelectByText(const char* text);
    void SelectByIndex(int32_t index);
    void SelectByValue(intptr_t value);
    void SelectFirst();
    void SelectNext();
    void SelectPrev();
    // Null while no item is current.
    const CChooseItem* GetCurrentItem() const;
    size_t GetItemCount() const { return m_Items.size(); }

private:
    void Step(bool forward);

    std::vector<CChooseItem> m_Items;
    int32_t m_nCurrent = -1;
    CBtnChooseScroll* m_pEnds[2] = {nullptr, nullptr};
};
