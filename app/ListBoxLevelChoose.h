// CListBoxLevelChoose: the engine's list box in the wooden skin, for the lists of experiments and files:
// a dark box with the skin's border, the items in the menu font with a blue bar behind the selected one,
// and an item height that follows the GUI scale.
#pragma once

#include <d3d8.h>

#include "engine/gui/NoltListBox.h"

class CListBoxLevelChoose : public CNoltListBox {
    NOLT_DECLARE_CLASS(CListBoxLevelChoose)

public:
    static constexpr int32_t kItemHeight = 16;
    static constexpr D3DCOLOR kSelectionColour = 0xFF679ABA;

    HRESULT Render(CNoltGame* owner) override;
    void OnSize(float scaleX, float scaleY) override;
    HRESULT DrawItem(CNoltGame* owner, CListBoxItem* item, const RECT& rect, bool selected) override;
};
