/*
 * Edits a text one key press at a time. Return and Backspace are handled before the length test,
 * so both still work when the field is full.
 */
#include "engine/gui/NoltEdit.h"

#include <cstring>

#include <dinput.h>

#include "engine/input/NoltMiniInput.h"

CNoltEdit::CNoltEdit()
    : m_AllowedChars(" abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ1234567890"), m_nMaxLength(16)
{
    ModifyStyle(kStyleDraggable, kStyleFocusable);
}

void CNoltEdit::OnKey(CInputEvent* event)
{
    if (event->type != CInputEvent::kKeyDown)
        return;
    if (event->code == DIK_RETURN) {
        if (m_pParent)
            m_pParent->OnNotify(m_nID, kNotifyEnter);
        return;
    }
    if (event->code == DIK_BACK) {
        if (m_EditText.IsEmpty()) {
            if (m_pParent)
                m_pParent->OnNotify(m_nID, kNotifyEmpty);
        } else {
            m_EditText.Delete(m_EditText.GetLength() - 1, 1);
        }
        return;
    }
    // With the limit of 16, the sixteenth character is still appended and the next key notifies
    // instead, whatever character it stands for.
    if (static_cast<int64_t>(m_EditText.GetLength()) >= m_nMaxLength) {
        if (m_pParent)
            m_pParent->OnNotify(m_nID, kNotifyFull);
        return;
    }
    WORD character = 0;
    if (ScanCodeToAscii(event->code, &character) != 1)
        return;
    const char c = static_cast<char>(character & 0xFF);
    // strchr also finds the terminator, so a zero character has to be ruled out first.
    if (c != 0 && std::strchr(m_AllowedChars.Text(), c))
        m_EditText += c;
}
