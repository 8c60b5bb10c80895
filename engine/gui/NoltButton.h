// A push button: notifies its parent when the left button is released over it (4) and on Return (0).
#pragma once

#include "engine/gui/NoltWnd.h"

class CNoltButton : public CNoltWnd {
    NOLT_DECLARE_CLASS(CNoltButton)

public:
    CNoltButton();
    void OnMouse(CInputEvent* event) override;
    void OnKey(CInputEvent* event) override;
};
