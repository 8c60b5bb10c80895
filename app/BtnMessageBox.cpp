// CBtnMessageBox: drawing of the bar, label and glow; focus travel and the parent's notifications.
#include "app/BtnMessageBox.h"

#include <dinput.h>

#include "app/SkinDraw.h"
#include "engine/input/NoltMiniInput.h"

// Draws a dialog push button from two end pieces, a repeated middle and a translated label, and
// links it to the focus and the mouse. The pressed look is not stored: Render asks IsPressed each
// time, which polls the mouse button and the cursor. Mouse and key events go to CNoltButton first,
// and only then does this class move the focus.
NOLT_IMPLEMENT_CLASS(CBtnMessageBox, CNoltButton);

namespace {

struct ButtonResources {
    CGfxResource* end = nullptr;
    CGfxResource* endPressed = nullptr;
    CGfxResource* middle = nullptr;
    CGfxResource* middlePressed = nullptr;
    CGfxResource* glow = nullptr;
};

CSkinBinding s_Binding;
ButtonResources s_Button;

const CSkinResourceName kButtonNames[] = {
    {"TEXTURE_GUI_BUTTON", &s_Button.end, false},
    {"TEXTURE_GUI_BUTTON_PRESSED", &s_Button.endPressed, false},
    {"TEXTURE_GUI_BUTTON_MIDDLE", &s_Button.middle, false},
    {"TEXTURE_GUI_BUTTON_PRESSED_MIDDLE", &s_Button.middlePressed, false},
    {"data/textures/light_glow.tga", &s_Button.glow, true},
};

}  // namespace

CBtnMessageBox::CBtnMessageBox() : m_fLabelScaleX(0.6f), m_fLabelScaleY(0.6f) {}

bool CBtnMessageBox::IsPressed() const
{
    if (!HasFocus() || !m_pGame)
        return false;
    NoltMiniInput* input = m_pGame->GetInput();
    if (!input->GetMouseButton(0))
        return false;
    POINT cursor;
    input->GetMousePos(&cursor);
    // HitTest is not const, hence the cast; a result of 2 means that the point lies on the button.
    return const_cast<CBtnMessageBox*>(this)->HitTest(cursor.x, cursor.y) == 2;
}

HRESULT CBtnMessageBox::Render(CNoltGame* owner)
{
    bool fresh = false;
    if (!CSkinDraw::Bind(owner, &s_Binding, &fresh))
        return E_FAIL;
    if (fresh)
        CSkinDraw::LookUp(s_Binding.pApp, kButtonNames);
    const CSkinDraw draw(s_Binding);
    if (!draw.MenuFont() || !draw.MenuFontTexture())
        return E_FAIL;
    draw.BlendAlpha();
    const bool pressed = IsPressed();
    const float l = static_cast<float>(m_rcDesign.left);
    const float t = static_cast<float>(m_rcDesign.top);
    const float w = static_cast<float>(m_rcDesign.right - m_rcDesign.left);
    draw.Texture(pressed ? s_Button.middlePressed : s_Button.middle);
    // The middle leaves 16 units free at each side for the ends. At a width of 200 it is 168 wide
    // and its texture runs to 180 / 32 = 5.625, so the image repeats instead of stretching. The
    // pressed start of -0.09375 is 3/32 of an image.
    draw.Quad(l + 16, t, w - 32, 32, CSkinDraw::kWhite, pressed ? -0.09375f : 0.0f, 0, (w - 20) / 32, 1);
    draw.Texture(pressed ? s_Button.endPressed : s_Button.end);
    // Both ends come from one texture, the left half for the left end and the right half for the
    // right.
    draw.Quad(l, t, 16, 32, CSkinDraw::kWhite, 0, 0, 0.5f, 1);
    draw.Quad(l + w - 16, t, 16, 32, CSkinDraw::kWhite, 0.5f, 0, 1, 1);
    // Translated before measuring, because the centring needs the width of the text that is really
    // drawn.
    const char* label = draw.Translate(m_Text.GetBuffer());
    const float centre = l + (w - draw.TextWidth(label, m_fLabelScaleX)) * 0.5f;
    draw.Texture(draw.MenuFontTexture());
    // Pressing shifts the label by 2 units right and 2 down.
    draw.Text(label, pressed ? centre : centre - 2, pressed ? t + 3 : t + 1, CSkinDraw::kLabelColour, m_fLabelScaleX,
              m_fLabelScaleY);
    if (HasFocus())
        draw.FocusGlow(m_rcDesign, 64.0f, s_Button.glow);
    draw.End();
    return 0;
}

void CBtnMessageBox::OnMouse(CInputEvent* event)
{
    CNoltButton::OnMouse(event);
    const bool motion = event->type == CInputEvent::kMotionX || event->type == CInputEvent::kMotionY;
    if (motion && !HasFocus())
        SetFocusWindow(this);
}

void CBtnMessageBox::OnKey(CInputEvent* event)
{
    CNoltButton::OnKey(event);
    if (event->type != CInputEvent::kKeyDown || !m_pParent)
        return;
    if (event->code == DIK_TAB || event->code == DIK_DOWN)
        m_pParent->FocusNextChild();
    else if (event->code == DIK_UP)
        m_pParent->FocusPrevChild();
}
