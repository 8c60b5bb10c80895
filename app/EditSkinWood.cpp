// CEditSkinWood, CEditNumber, CEditString: drawing, focus travel on Tab and the variants' character sets.
#include "app/EditSkinWood.h"

#include <dinput.h>

#include <cmath>

#include "app/SkinDraw.h"
#include "engine/input/NoltMiniInput.h"

// Draws the edit field in design coordinates through a skin binding that every field shares, and
// passes the focus on when Tab is pressed. The two variants only narrow the length and the
// characters in their constructors.
NOLT_IMPLEMENT_CLASS(CEditSkinWood, CNoltEdit);
NOLT_IMPLEMENT_CLASS(CEditNumber, CEditSkinWood);
NOLT_IMPLEMENT_CLASS(CEditString, CEditSkinWood);

namespace {

// Windows-1252: a-umlaut, o-umlaut, u-umlaut, A-umlaut, O-umlaut, U-umlaut.
const char* const kStringChars =
    " abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ1234567890\xE4\xF6\xFC\xC4\xD6\xDC";
const char* const kNumberChars = "1234567890";
const int32_t kStringLength = 32;
const int32_t kNumberLength = 4;

struct EditResources {
    CGfxResource* border = nullptr;
    CGfxResource* middle = nullptr;
};

CSkinBinding s_Binding;
EditResources s_Edit;
const CSkinResourceName kEditNames[] = {
    {"TEXTURE_GUI_CONTROL_BORDER", &s_Edit.border, false},
    {"TEXTURE_GUI_CONTROL_BORDER_MIDDLE_H", &s_Edit.middle, false},
};

}  // namespace

bool CEditSkinWood::IsCaretShown(double totalTime) const
{
    // At 1.1 s the remainder is 0.1, so the caret shows; at 1.3 s it is 0.3 and the caret is
    // hidden.
    return HasFocus() && std::fmod(totalTime, kBlinkPeriod) < kBlinkOn;
}

HRESULT CEditSkinWood::Render(CNoltGame* owner)
{
    bool fresh = false;
    if (!CSkinDraw::Bind(owner, &s_Binding, &fresh))
        return E_FAIL;
    // The pointers in s_Edit outlive the frame, so the names are looked up again only when Bind
    // reports a fresh binding.
    if (fresh)
        CSkinDraw::LookUp(s_Binding.pApp, kEditNames);
    const CSkinDraw draw(s_Binding);
    const float l = static_cast<float>(m_rcDesign.left);
    const float t = static_cast<float>(m_rcDesign.top);
    draw.BlendAlpha();
    draw.ControlBacking(m_rcDesign);
    draw.Texture(draw.MenuFontTexture());
    draw.Text(m_EditText.GetBuffer(), l + 4, t + 1, CSkinDraw::kLabelColour, kTextScale, kTextScale);
    draw.ControlBorder(m_rcDesign, s_Edit.border, s_Edit.middle);
    draw.End();
    if (IsCaretShown(owner->GetTotalTime())) {
        const float caret = draw.TextWidth(m_EditText.GetBuffer(), kTextScale);
        // The 4 is the text's own inset, which puts the caret right behind the last character:
        // left 100 and a text 30 wide give 134.
        draw.Quad(l + caret + 4, t + 5, 2, 15, CSkinDraw::kLabelColour, 0, 0, 1, 1);
    }
    return 0;
}

void CEditSkinWood::OnKey(CInputEvent* event)
{
    CNoltEdit::OnKey(event);
    // The base class sees Tab too, before the focus moves; without a parent the focus stays.
    if (event->type == CInputEvent::kKeyDown && event->code == DIK_TAB && m_pParent)
        m_pParent->FocusNextChild();
}

CEditNumber::CEditNumber()
{
    SetMaxLength(kNumberLength);
    SetAllowedChars(kNumberChars);
}

CEditString::CEditString()
{
    SetMaxLength(kStringLength);
    SetAllowedChars(kStringChars);
}
