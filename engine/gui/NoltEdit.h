// A one-line text field: appends the characters of pressed keys that are in its allowed set, up to its
// maximum length; Backspace removes the last one. Notifies its parent on Return (10), on a key while full
// (11) and on Backspace while empty (12).
#pragma once

#include "engine/gui/NoltWnd.h"

class CNoltEdit : public CNoltWnd {
    NOLT_DECLARE_CLASS(CNoltEdit)

public:
    CNoltEdit();

    void OnKey(CInputEvent* event) override;

    void SetAllowedChars(const char* chars) { m_AllowedChars = chars; }
    const CNoltString& GetAllowedChars() const { return m_AllowedChars; }
    void SetEditText(const char* text) { m_EditText = text; }
    CNoltString& GetEditText() { return m_EditText; }
    void SetMaxLength(int32_t length) { m_nMaxLength = length; }
    int32_t GetMaxLength() const { return m_nMaxLength; }

protected:
    CNoltString m_EditText;
    CNoltString m_AllowedChars;
    int32_t m_nMaxLength;
};
