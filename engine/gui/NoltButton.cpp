#include "engine/gui/NoltButton.h"

#include <dinput.h>

#include "engine/input/NoltMiniInput.h"

CNoltButton::CNoltButton() { ModifyStyle(STYLE_DRAGGABLE, STYLE_FOCUSABLE); }

void CNoltButton::OnMouse(CInputEvent* event)
{
    if (event->type == CInputEvent::ButtonUp && event->code == 0 && m_pParent)
        m_pParent->OnNotify(m_nID, NOLT_NOTIFY_CLICK);
}

void CNoltButton::OnKey(CInputEvent* event)
{
    if (event->type == CInputEvent::KeyDown && event->code == DIK_RETURN && m_pParent) {
        m_pParent->OnNotify(m_nID, NOLT_NOTIFY_RETURN);
    }
}
