/*
 * Maps a horizontal slider's position to a thumb rectangle and back. SetPos, the arrow keys and
 * resizing go from position to pixels through UpdateThumb, while mouse input goes from the cursor
 * to a position through TrackCursor. The position stays between m_nMin and m_nMax, and the parent
 * hears of changes made by input, not of those made by SetRange or SetPos.
 */
#include "engine/gui/NoltSlider.h"

#include <algorithm>

#include <dinput.h>

#include "engine/frame/NoltGame.h"
#include "engine/input/NoltMiniInput.h"

CNoltSlider::CNoltSlider()
    : m_nMin(0), m_nMax(1), m_nPos(0), m_nThumbDesignWidth(16), m_nThumbDesignHeight(16), m_rcThumb{0, 0, 0, 0},
      m_nThumbWidth(16), m_nThumbHeight(16)
{
    // Without the draggable style, PreHandleMouse leaves the window in place while the thumb is
    // pulled.
    ModifyStyle(kStyleDraggable, kStyleFocusable);
    UpdateThumb(0);
}

void CNoltSlider::Notify()
{
    if (m_pParent)
        m_pParent->OnNotify(m_nID, kNotifyReturn);
}

void CNoltSlider::SetRange(int32_t min, int32_t max)
{
    m_nMin = min;
    // A reversed range collapses to its minimum: SetRange(5, 2) gives 5 to 5.
    m_nMax = std::max(min, max);
    SetPos(m_nPos);
}

void CNoltSlider::SetPos(int32_t position)
{
    m_nPos = std::min(std::max(position, m_nMin), m_nMax);
    UpdateThumb(m_nPos - m_nMin);
}

// The new size takes effect at the next OnSize, which derives the pixel size from it.
void CNoltSlider::SetThumbDesignSize(int32_t width, int32_t height)
{
    m_nThumbDesignWidth = width;
    m_nThumbDesignHeight = height;
}

void CNoltSlider::UpdateThumb(int32_t offset)
{
    // An empty range would divide by zero below; the thumb keeps its last rectangle.
    if (m_nMax == m_nMin)
        return;
    // The product is taken in 64 bits so that a large range cannot overflow it. With a window from
    // 100 to 300, a thumb 20 wide and offset 5 of 10, travel is 180 and x is 190.
    const int64_t travel = static_cast<int64_t>(m_rcScreen.right - m_rcScreen.left) - m_nThumbWidth;
    const LONG x = m_rcScreen.left + static_cast<LONG>(travel * offset / (static_cast<int64_t>(m_nMax) - m_nMin));
    m_rcThumb = RECT{x, m_rcScreen.top, x + m_nThumbWidth, m_rcScreen.bottom};
}

void CNoltSlider::TrackCursor()
{
    const int32_t travel = (m_rcScreen.right - m_rcScreen.left) - m_nThumbWidth;
    const int32_t range = m_nMax - m_nMin;
    if (travel == 0 || range == 0 || !m_pGame)
        return;
    POINT cursor;
    m_pGame->GetInput()->GetMousePos(&cursor);
    const int32_t half = m_nThumbWidth / 2;
    // The cursor stands for the thumb's centre, so within half a thumb of either end the position
    // is left as it is.
    if (cursor.x < m_rcScreen.left + half || cursor.x > m_rcScreen.right - half)
        return;
    // With an odd thumb width the cursor's span is one pixel wider than the travel, so the right end would
    // give more steps than the range: the position never goes past the maximum.
    const int32_t steps = std::min(
        range, static_cast<int32_t>(static_cast<double>(cursor.x - (m_rcScreen.left + half)) / travel * range + 0.5));
    if (m_nMin + steps != m_nPos) {
        m_nPos = m_nMin + steps;
        Notify();
    }
    UpdateThumb(steps);
}

void CNoltSlider::Move(int32_t dx, int32_t dy)
{
    CNoltWnd::Move(dx, dy);
    UpdateThumb(m_nPos - m_nMin);
}

void CNoltSlider::OnSize(float scaleX, float scaleY)
{
    m_rcScreen = RECT{static_cast<LONG>(static_cast<float>(m_rcDesign.left) * scaleX),
                      static_cast<LONG>(static_cast<float>(m_rcDesign.top) * scaleY),
                      static_cast<LONG>(static_cast<float>(m_rcDesign.right) * scaleX),
                      static_cast<LONG>(static_cast<float>(m_rcDesign.bottom) * scaleY)};
    // The thumb width must be scaled before UpdateThumb, which subtracts it from the travel.
    m_nThumbWidth = static_cast<int32_t>(static_cast<float>(m_nThumbDesignWidth) * scaleX);
    m_nThumbHeight = static_cast<int32_t>(static_cast<float>(m_nThumbDesignHeight) * scaleY);
    UpdateThumb(m_nPos - m_nMin);
}

void CNoltSlider::OnMouse(CInputEvent* event)
{
    if (event->type == CInputEvent::kButtonDown && event->code == 0) {
        TrackCursor();
        // With the capture the slider keeps getting motion after the cursor leaves it, until the
        // left button is released.
        SetCapture(this);
    } else if (event->type == CInputEvent::kButtonUp && event->code == 0) {
        SetCapture(nullptr);
    } else if (event->type == CInputEvent::kMotionX && m_pGame && (m_pGame->GetInput()->GetMouseButton(0) & 0x80) &&
               GetCapture() == this) {
        TrackCursor();
        Notify();
    }
}

void CNoltSlider::OnKey(CInputEvent* event)
{
    if (event->type != CInputEvent::kKeyDown)
        return;
    if (event->code == DIK_LEFT) {
        if (m_nPos > m_nMin) {
            --m_nPos;
            Notify();
        }
        UpdateThumb(m_nPos - m_nMin);
    } else if (event->code == DIK_RIGHT) {
        if (m_nPos < m_nMax) {
            ++m_nPos;
            Notify();
        }
        UpdateThumb(m_nPos - m_nMin);
    }
}
