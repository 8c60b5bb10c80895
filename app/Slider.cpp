// CSlider: drawing, focus on mouse motion and focus travel by keys.
#include "app/Slider.h"

#include <dinput.h>

#include "app/SkinDraw.h"
#include "engine/input/NoltMiniInput.h"

NOLT_IMPLEMENT_CLASS(CSlider, CNoltSlider);

namespace {

struct SliderResources {
    CGfxResource* border = nullptr;
    CGfxResource* middle = nullptr;
    CGfxResource* blue = nullptr;
    CGfxResource* glow = nullptr;
};

// Binding and resources are shared by all sliders, so the names are looked up once per application
// and not once per control.
CSkinBinding s_Binding;
SliderResources s_Slider;
const CSkinResourceName kSliderNames[] = {
    {"TEXTURE_GUI_CONTROL_BORDER", &s_Slider.border, false},
    {"TEXTURE_GUI_CONTROL_BORDER_MIDDLE_H", &s_Slider.middle, false},
    {"TEXTURE_GUI_CONTROL_BLUE", &s_Slider.blue, false},
    {"data/textures/light_glow.tga", &s_Slider.glow, true},
};

}  // namespace

CSlider::CSlider() { SetRange(0, kDefaultMax); }

// The thumb is drawn 3 units inside the engine's 16-unit thumb on each side, from the slider's top + 3
// to its bottom - 3. Drawing ends with no texture bound, whether focused or not.
HRESULT CSlider::Render(CNoltGame* owner)
{
    bool fresh = false;
    if (!CSkinDraw::Bind(owner, &s_Binding, &fresh))
        return E_FAIL;
    if (fresh)
        CSkinDraw::LookUp(s_Binding.pApp, kSliderNames);
    const CSkinDraw draw(s_Binding);
    draw.BlendAlpha();
    draw.ControlBacking(m_rcDesign);
    draw.ControlBorder(m_rcDesign, s_Slider.border, s_Slider.middle);
    // The thumb is drawn opaque, so blending goes off after the border and must be switched on
    // again for the glow.
    draw.Device()->SetRenderState(D3DRS_ALPHABLENDENABLE, FALSE);
    draw.Texture(s_Slider.blue);
    // The thumb rectangle is in screen pixels, but Quad scales design units, so it is divided by
    // the scale first. At 0.5, a thumb at pixel 100 becomes 200, plus 3 is 203, and is drawn at
    // 101.5. A scale of zero is replaced by 1 to avoid dividing by it.
    const float sx = draw.ScaleX() != 0.0f ? draw.ScaleX() : 1.0f;
    const float sy = draw.ScaleY() != 0.0f ? draw.ScaleY() : 1.0f;
    const float height = static_cast<float>(m_rcDesign.bottom - m_rcDesign.top);
    draw.Quad(m_rcThumb.left / sx + 3.0f, m_rcThumb.top / sy + 3.0f, 10.0f, height - 6.0f, CSkinDraw::kWhite, 0.0f,
              0.0f, 0.3125f, 0.609375f);
    if (HasFocus()) {
        draw.Device()->SetRenderState(D3DRS_ALPHABLENDENABLE, TRUE);
        draw.FocusGlow(m_rcDesign, height + 32.0f, s_Slider.glow);
    }
    draw.End();
    return 0;
}

void CSlider::OnMouse(CInputEvent* event)
{
    CNoltSlider::OnMouse(event);
    const bool motion = event->type == CInputEvent::kMotionX || event->type == CInputEvent::kMotionY;
    // A slider that already has the focus stops here, so moving over it does not set the focus
    // again and again.
    if (!motion || HasFocus() || !m_pGame)
        return;
    POINT cursor;
    m_pGame->GetInput()->GetMousePos(&cursor);
    // The cursor position is read from the input, as a motion event concerns one axis only.
    if (HitTest(cursor.x, cursor.y) == 2)
        SetFocusWindow(this);
}

void CSlider::OnKey(CInputEvent* event)
{
    CNoltSlider::OnKey(event);
    // Only the press counts; acting on the release too would move the focus twice per key stroke.
    if (event->type != CInputEvent::kKeyDown || !m_pParent)
        return;
    if (event->code == DIK_UP)
        m_pParent->FocusPrevChild();
    else if (event->code == DIK_DOWN || event->code == DIK_TAB)
        m_pParent->FocusNextChild();
}
