// CSlider: the engine's slider in the wooden skin: the control frame, a blue thumb and the focus glow.
// The focus follows the mouse onto it, and Up, Down and Tab move the dialog's focus on.
#pragma once

#include "engine/gui/NoltSlider.h"

class CSlider : public CNoltSlider {
    NOLT_DECLARE_CLASS(CSlider)

public:
    static constexpr int32_t kDefaultMax = 100;

    CSlider();

    HRESULT Render(CNoltGame* owner) override;
    void OnMouse(CInputEvent* event) override;
    void OnKey(CInputEvent* event) override;
};
