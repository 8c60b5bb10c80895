// CDlgMessageBox: building the box and answering the owner.
#include "app/DlgMessageBox.h"

#include "app/QORApp.h"

// Builds a text box with buttons and closes it with the ID of the button pressed. Create stops
// when Place fails, before any button is made, and attaches the box to its owner last.
NOLT_IMPLEMENT_CLASS(CDlgMessageBox, CDlgSkinWood);

namespace {

const float kExtraHeight = 110.0f;

}  // namespace

HRESULT CDlgMessageBox::Create(const char* text, const char* caption, CNoltWnd* owner, uint32_t flags, CQORApp* app)
{
    if (!text || !owner || flags == 0)
        return E_FAIL;
    if (!Place(text, caption, owner, flags, app, kExtraHeight))
        return E_FAIL;
    MakeButtons(app, false);
    Attach(owner, app);
    return 0;
}

void CDlgMessageBox::OnNotify(int32_t id, int32_t)
{
    if (!m_pGame)
        return;
    // Button IDs are the flag values themselves, so the ID can go to Close as the answer.
    if (id == static_cast<int32_t>(kYes) || id == static_cast<int32_t>(kNo) || id == static_cast<int32_t>(kOK) ||
        id == static_cast<int32_t>(kCancel)) {
        Close(id);
    }
}
