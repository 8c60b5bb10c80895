// A horizontal slider: a position between min and max shown by a thumb; the left button and the Left and
// Right keys move it, and every change notifies the parent (0).
#pragma once

#include "engine/gui/NoltWnd.h"

class CNoltSlider : public CNoltWnd {
    NOLT_DECLARE_CLASS(CNoltSlider)

public:
    CNoltSlider();

    void Move(int32_t dx, int32_t dy) override;
    void OnSize(float scaleX, float scaleY) override;
    void OnMouse(CInputEvent* event) override;
    void OnKey(CInputEvent* event) override;

    void UpdateThumb(int32_t offset);
    void TrackCursor();

    // The range and the position (kept within the range); the thumb follows.
    void SetRange(int32_t min, int32_t max);
    void SetPos(int32_t position);
    int32_t GetPos() const { return m_nPos; }
    int32_t GetMin() const { return m_nMin; }
    int32_t GetMax() const { return m_nMax; }
    void SetThumbDesignSize(int32_t width, int32_t height);
    const RECT& GetThumbRect() const { return m_rcThumb; }
    int32_t GetThumbWidth() const { return m_nThumbWidth; }
    int32_t GetThumbHeight() const { return m_nThumbHeight; }

protected:
    int32_t m_nMin;
    int32_t m_nMax;
    int32_t m_nPos;
    int32_t m_nThumbDesignWidth;
    int32_t m_nThumbDesignHeight;
    RECT m_rcThumb;
    int32_t m_nThumbWidth;
    int32_t m_nThumbHeight;

private:
    void Notify();
};
