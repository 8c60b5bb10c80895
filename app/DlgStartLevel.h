// CDlgStartLevel: the start screen's choice of the unlocked experiment a game starts at. Child 3 lists
// them (filled by the game); 1 (or a double click) starts at the selected one, 2 goes back, 4 and 5 scroll.
#pragma once

#include "app/DlgSkinWood.h"

class CDlgStartLevel : public CDlgSkinWood {
    NOLT_DECLARE_CLASS(CDlgStartLevel)

public:
    static constexpr int32_t kStartID = 1;
    static constexpr int32_t kBackID = 2;
    static constexpr int32_t kListID = 3;
    static constexpr int32_t kUpID = 4;
    static constexpr int32_t kDownID = 5;

    CDlgStartLevel();

    void OnNotify(int32_t id, int32_t code) override;
};
