// CMemo: the memo field of the game's dialogs: the text in a dark box with the skin's border and a
// blinking caret; an editable memo takes typed characters, line breaks, Backspace and Delete.
#pragma once

#include "app/NoltMemoField.h"

class CMemo : public CNoltMemoField {
    NOLT_DECLARE_CLASS(CMemo)

public:
    HRESULT Render(CNoltGame* owner) override;
    void OnKey(CInputEvent* event) override;

private:
    void Edit(const CInputEvent* event);
    void MoveVertically(bool down);
};
