// CBtnMessageBox: the push button of the game's dialogs: a wooden bar 32 units high with a centred
// label (its window text, or the string-table text of it), a pressed image while the left button is
// held on it, a glow while it has the focus. It takes the focus when the mouse moves over it, tells its
// parent of a click (4) and of Return (0), and moves the parent's focus on Tab, Down and Up.
#pragma once

#include "engine/gui/NoltButton.h"

class CBtnMessageBox : public CNoltButton {
    NOLT_DECLARE_CLASS(CBtnMessageBox)

public:
    CBtnMessageBox();

    HRESULT Render(CNoltGame* owner) override;
    void OnMouse(CInputEvent* event) override;
    void OnKey(CInputEvent* event) override;

    // True while it has the focus, the left button is down and the cursor lies on it.
    bool IsPressed() const;

    float m_fLabelScaleX;
    float m_fLabelScaleY;
};
