// CEditBound: the input box's edit field: a wooden edit field whose text is copied into a string of the
// caller's after every key-down, and which takes the focus when the mouse moves over it.
#pragma once

#include "app/EditSkinWood.h"

class CEditBound : public CEditSkinWood {
public:
    CEditBound();

    void OnKey(CInputEvent* event) override;
    void OnMouse(CInputEvent* event) override;

    void SetBoundString(CNoltString* bound) { m_pBound = bound; }

private:
    CNoltString* m_pBound;
};
