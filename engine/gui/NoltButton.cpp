/*
 * Turns input events into notifications that carry the button's ID to the parent; without a
 * parent, or for other buttons and keys, the event has no effect.
 */
#include "engine/gui/NoltButton.h"

#include <dinput.h>

#include "engine/input/NoltMiniInput.h"

CNoltButton::CNoltButton() { ModifyStyle(kStyleDraggable, kStyleFocusable); }

void CNoltButton::OnMouse(CInputEvent* event)
{
    if (event->type == CInputEvent::kButtonUp && event->code == 0 && m_pParent)
        m_pParent->OnNotify(m_nID, kNotifyClick);
}

void CNoltButton::OnKey(CInputEvent* event)
{
    if (event->type == CInputEvent::kKeyDown && event->code == DIK_RETURN && m_pParent) {
        m_pParent->OnNotify(m_nID, kNotifyReturn);
    }
}
