// CEditBound: the bound string and the focus on mouse motion.
#include "app/EditBound.h"

#include "engine/frame/NoltGame.h"
#include "engine/input/NoltMiniInput.h"

namespace {

// Keeps the caller's string equal to the field's text after each key-down, and pulls the focus to
// the field on mouse motion.
const int32_t kInitialMaxLength = 8;

}  // namespace

CEditBound::CEditBound() : m_pBound(nullptr) { SetMaxLength(kInitialMaxLength); }

void CEditBound::OnKey(CInputEvent* event)
{
    // The base class handles the key first, so the copy below already holds the new text.
    CEditSkinWood::OnKey(event);
    if (event->type == CInputEvent::kKeyDown && m_pBound)
        *m_pBound = m_EditText.GetBuffer();
}

void CEditBound::OnMouse(CInputEvent* event)
{
    const bool motion = event->type == CInputEvent::kMotionX || event->type == CInputEvent::kMotionY;
    if (HasFocus() || !motion || !m_pGame)
        return;
    POINT cursor;
    m_pGame->GetInput()->GetMousePos(&cursor);
    if (HitTest(cursor.x, cursor.y) == 2)
        SetFocusWindow(this);
}
