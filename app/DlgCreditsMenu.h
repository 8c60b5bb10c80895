// CDlgCreditsMenu: the page of credit lines shown on the way out. Button 1 ends the program, button 2
// goes back to the start screen.
#pragma once

#include "app/DlgSkinWood.h"

class CDlgCreditsMenu : public CDlgSkinWood {
    NOLT_DECLARE_CLASS(CDlgCreditsMenu)

public:
    static constexpr int32_t kQuitID = 1;
    static constexpr int32_t kBackID = 2;
    static constexpr uint32_t kTextColour = 0xFFC0C0C0;

    CDlgCreditsMenu();

    void Open();
    void Close();
    HRESULT Render(CNoltGame* owner) override;
    void OnNotify(int32_t id, int32_t code) override;
};
