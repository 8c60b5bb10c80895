// CBtnScroll: the hold timer, the mouse and keys, and the flat blue face with its label.
#include "app/BtnScroll.h"

#include <dinput.h>

#include "app/SkinDraw.h"
#include "engine/input/NoltMiniInput.h"

// Turns a held mouse button into a stream of notifications. OnMouse starts and ends the hold,
// Update counts its time and sends the repeats, and HitTest cancels it when the tested point is
// off the button. All three share m_bHeld, m_bRepeating and m_dHoldTime, so a change to one has to
// be checked against the others.
NOLT_IMPLEMENT_CLASS(CBtnScroll, CNoltButton);

namespace {

CSkinBinding s_Binding;
CGfxResource* s_pBlue = nullptr;
const CSkinResourceName kScrollNames[] = {{"TEXTURE_GUI_CONTROL_BLUE", &s_pBlue, false}};

}  // namespace

// The first argument removes styles and the second adds them, so this takes the focusable style
// away.
CBtnScroll::CBtnScroll() { ModifyStyle(kStyleFocusable, 0); }

HRESULT CBtnScroll::Update(double dt)
{
    if (HasFocus() && m_bHeld) {
        m_dHoldTime += dt;
    } else {
        m_bHeld = false;
        m_bRepeating = false;
    }
    if (m_bHeld && m_dHoldTime > kFirstRepeat) {
        // Set just below the limit instead of to zero. With frames of 0.016 s the time goes 0.48,
        // 0.496, 0.512, so a repeat is sent every second frame.
        m_dHoldTime = kAfterRepeat;
        m_bRepeating = true;
        if (m_pParent)
            m_pParent->OnNotify(m_nID, kNotifyReturn);
    }
    return CNoltButton::Update(dt);
}

// An interrupted hold also starts its time afresh, so that a later press waits the full half second.
int CBtnScroll::HitTest(int32_t x, int32_t y)
{
    // This query changes state: testing any point off the button ends a running hold.
    const int hit = CNoltButton::HitTest(x, y);
    if (hit != 2) {
        m_bHeld = false;
        m_bRepeating = false;
        m_dHoldTime = 0.0;
    }
    return hit;
}

void CBtnScroll::OnMouse(CInputEvent* event)
{
    if (event->code != 0)
        return;
    if (event->type == CInputEvent::kButtonDown) {
        m_bHeld = true;
        m_dHoldTime = 0.0;
    } else if (event->type == CInputEvent::kButtonUp) {
        // Read before the flags are cleared: a hold that has already repeated must not send a
        // click as well on release.
        const bool click = !m_bRepeating;
        m_bHeld = false;
        m_bRepeating = false;
        m_dHoldTime = 0.0;
        if (click && m_pParent)
            m_pParent->OnNotify(m_nID, kNotifyClick);
    }
}

void CBtnScroll::OnKey(CInputEvent* event)
{
    CNoltButton::OnKey(event);
    if (event->type != CInputEvent::kKeyDown || !m_pParent)
        return;
    if (event->code == DIK_UP)
        m_pParent->FocusPrevChild();
    else if (event->code == DIK_DOWN)
        m_pParent->FocusNextChild();
}

HRESULT CBtnScroll::Render(CNoltGame* owner)
{
    bool fresh = false;
    if (!CSkinDraw::Bind(owner, &s_Binding, &fresh))
        return E_FAIL;
    if (fresh)
        CSkinDraw::LookUp(s_Binding.pApp, kScrollNames);
    const CSkinDraw draw(s_Binding);
    const float l = static_cast<float>(m_rcDesign.left);
    const float t = static_cast<float>(m_rcDesign.top);
    const float w = static_cast<float>(m_rcDesign.right - m_rcDesign.left);
    const float h = static_cast<float>(m_rcDesign.bottom - m_rcDesign.top);
    draw.Texture(s_pBlue);
    // The texture repeats with the width: a button 64 wide runs to 2.0.
    draw.Quad(l, t, w, h, CSkinDraw::kWhite, 0, 0, w / 32.0f, 0.609375f);
    draw.BlendAlpha();
    const float scale = 0.5f;
    const char* label = draw.Translate(m_Text.GetBuffer());
    draw.Texture(draw.MenuFontTexture());
    draw.Text(label, l + (w - draw.TextWidth(label, scale)) * 0.5f, t - 1, CSkinDraw::kLabelColour, scale, scale);
    draw.End();
    return 0;
}
