// CBtnScroll: a button that repeats while held. A short click tells the parent once (4); holding the
// left button tells it again and again (0), first once the hold passes half a second and then every
// further 0.02 s, at most once a frame, while the button keeps the focus and the cursor stays on it.
// Tab passes over it; a click focuses it, and Return then sends 0.
#pragma once

#include "engine/gui/NoltButton.h"

class CBtnScroll : public CNoltButton {
    NOLT_DECLARE_CLASS(CBtnScroll)

public:
    static constexpr double kFirstRepeat = 0.5;
    static constexpr double kAfterRepeat = 0.48;

    CBtnScroll();

    HRESULT Update(double dt) override;
    HRESULT Render(CNoltGame* owner) override;
    void OnMouse(CInputEvent* event) override;
    void OnKey(CInputEvent* event) override;
    // A hit test with the cursor outside the button ends a hold without a click.
    int HitTest(int32_t x, int32_t y) override;

    bool IsHeld() const { return m_bHeld; }
    bool IsRepeating() const { return m_bRepeating; }
    double GetHoldTime() const { return m_dHoldTime; }

private:
    bool m_bHeld = false;
    bool m_bRepeating = false;
    double m_dHoldTime = 0.0;
};
