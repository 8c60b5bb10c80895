// CDlgLabChoose: the start screen's choice of the lab the game plays. Child 3 is the list of lab files
// the game fills; 1 (or a double click in the list) plays the selected lab, 2 goes back, 4 and 5 scroll.
#pragma once

#include <string>

#include "app/DlgSkinWood.h"

class CDlgLabChoose : public CDlgSkinWood {
    NOLT_DECLARE_CLASS(CDlgLabChoose)

public:
    static constexpr int32_t kChooseID = 1;
    static constexpr int32_t kBackID = 2;
    static constexpr int32_t kListID = 3;
    static constexpr int32_t kUpID = 4;
    static constexpr int32_t kDownID = 5;

    CDlgLabChoose();

    void OnNotify(int32_t id, int32_t code) override;

    // The lab name of a listed text: only a final ".kvl" is cut, so "my.lab.kvl" names the lab "my.lab".
    static std::string LabNameOf(const char* text);
};
