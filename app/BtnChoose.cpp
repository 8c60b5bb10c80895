// CBtnChoose and CBtnChooseScroll: items and stepping, the end buttons, drawing and focus.
#include "app/BtnChoose.h"

#include <dinput.h>

#include <new>

#include "app/SkinDraw.h"
#include "engine/input/NoltMiniInput.h"

// Draws a one-line choice control with a button at each end and moves an index through its list of
// items. Arrow keys arrive in OnKey and end-button clicks in OnNotify; both go through Step, which
// moves m_nCurrent and then tells the parent. Render asks for the current item on every call, so a
// new selection shows at the next drawing without further work. m_nCurrent is either -1 or a valid
// position in m_Items, and the code that changes the list or the selection has to keep it so.
// Bindings and textures are file-level statics, shared by all instances of a class.
NOLT_IMPLEMENT_CLASS(CBtnChoose, CNoltButton);
NOLT_IMPLEMENT_CLASS(CBtnChooseScroll, CNoltButton);

namespace {

struct ChooseResources {
    CGfxResource* border = nullptr;
    CGfxResource* middle = nullptr;
    CGfxResource* glow = nullptr;
};

CSkinBinding s_Binding;
ChooseResources s_Choose;
// Each entry ties a name to the pointer that receives the texture. The flag is true for the entry
// given as a file path and false for the skin names.
const CSkinResourceName kChooseNames[] = {
    {"TEXTURE_GUI_CONTROL_BORDER", &s_Choose.border, false},
    {"TEXTURE_GUI_CONTROL_BORDER_MIDDLE_H", &s_Choose.middle, false},
    {"data/textures/light_glow.tga", &s_Choose.glow, true},
};

CSkinBinding s_EndBinding;
CGfxResource* s_pBlue = nullptr;
const CSkinResourceName kEndNames[] = {{"TEXTURE_GUI_CONTROL_BLUE", &s_pBlue, false}};

// The left end button's label: an en dash in Windows-1252.
const char kDash[] = "\x96";

bool IsMotion(const CInputEvent* event)
{
    return event->type == CInputEvent::kMotionX || event->type == CInputEvent::kMotionY;
}

}  // namespace

HRESULT CBtnChooseScroll::Render(CNoltGame* owner)
{
    bool fresh = false;
    if (!CSkinDraw::Bind(owner, &s_EndBinding, &fresh))
        return E_FAIL;
    if (fresh)
        CSkinDraw::LookUp(s_EndBinding.pApp, kEndNames);
    const CSkinDraw draw(s_EndBinding);
    const float l = static_cast<float>(m_rcDesign.left);
    const float t = static_cast<float>(m_rcDesign.top);
    const float w = static_cast<float>(m_rcDesign.right - m_rcDesign.left);
    const float h = static_cast<float>(m_rcDesign.bottom - m_rcDesign.top);
    draw.Texture(s_pBlue);
    // The face is inset by 3 units on every side, so a button 25 wide gets a face 19 wide.
    draw.Quad(l + 3, t + 3, w - 6, h - 6, CSkinDraw::kWhite, 0, 0, 0.609375f, 0.609375f);
    draw.BlendAlpha();
    const float scale = 0.6f;
    const char* label = m_Text.GetBuffer();
    draw.Texture(draw.MenuFontTexture());
    draw.Text(label, l + (w - draw.TextWidth(label, scale)) * 0.5f, t - 1, CSkinDraw::kLabelColour, scale, scale);
    draw.End();
    return 0;
}

void CBtnChooseScroll::OnMouse(CInputEvent* event)
{
    // The base class handles the event first, so a click is dealt with before the focus moves to
    // the choice control, whose OnKey then gets the arrow keys.
    CNoltButton::OnMouse(event);
    if (m_pParent)
        SetFocusWindow(m_pParent);
}

CBtnChoose::~CBtnChoose()
{
    // The loop variable is a reference to the array element, so the null is written into m_pEnds
    // itself and not into a copy.
    for (CBtnChooseScroll*& end : m_pEnds) {
        delete end;
        end = nullptr;
    }
}

void CBtnChoose::OnCreate()
{
    const RECT rect = m_rcScreen;
    // The ends lie inside the control: a control from 100 to 400 gets them at 100 to 125 and 375
    // to 400.
    const RECT places[2] = {{rect.left, rect.top, rect.left + kEndWidth, rect.bottom},
                            {rect.right - kEndWidth, rect.top, rect.right, rect.bottom}};
    const char* labels[2] = {kDash, "+"};
    for (int i = 0; i < 2; ++i) {
        // An end that exists is kept, so a second call makes only what is missing, such as an end
        // whose allocation failed before.
        if (m_pEnds[i])
            continue;
        CBtnChooseScroll* end = new (std::nothrow) CBtnChooseScroll;
        if (!end)
            return;
        end->SetGame(m_pGame);
        end->SetText(labels[i]);
        end->SetScreenRect(places[i].left, places[i].top, places[i].right, places[i].bottom);
        end->SetDesignRect(places[i].left, places[i].top, places[i].right, places[i].bottom);
        // The ID given here is what OnNotify later receives, and it alone decides the direction of
        // the step.
        AddChild(end, i == 0 ? kPrevID : kNextID);
        m_pEnds[i] = end;
    }
}

void CBtnChoose::RemoveAllItems()
{
    m_Items.clear();
    // Must go together with the clearing, or GetCurrentItem would index into an empty vector.
    m_nCurrent = -1;
}

void CBtnChoose::AddItem(const char* text, int32_t index, intptr_t value)
{
    // A null text is stored as an empty string, because std::string cannot be built from null.
    m_Items.push_back(CChooseItem{text ? text : "", index, value});
}

void CBtnChoose::SelectByText(const char* text)
{
    for (size_t i = 0; text && i < m_Items.size(); ++i) {
        if (m_Items[i].text == text) {
            m_nCurrent = static_cast<int32_t>(i);
            return;
        }
    }
}

// The index is the number the caller gave in AddItem, not the position in the list. With items
// numbered 10, 20 and 30, SelectByIndex(20) sets m_nCurrent to 1.
void CBtnChoose::SelectByIndex(int32_t index)
{
    for (size_t i = 0; i < m_Items.size(); ++i) {
        if (m_Items[i].index == index) {
            m_nCurrent = static_cast<int32_t>(i);
            return;
        }
    }
}

void CBtnChoose::SelectByValue(intptr_t value)
{
    for (size_t i = 0; i < m_Items.size(); ++i) {
        if (m_Items[i].value == value) {
            m_nCurrent = static_cast<int32_t>(i);
            return;
        }
    }
}

void CBtnChoose::SelectFirst()
{
    if (!m_Items.empty())
        m_nCurrent = 0;
}

void CBtnChoose::SelectNext()
{
    // The test for >= 0 has to come first: -1 cast to size_t and raised by 1 wraps to 0 and would
    // pass the size test. With three items, position 2 stays, since 2 + 1 is not below 3.
    if (m_nCurrent >= 0 && static_cast<size_t>(m_nCurrent) + 1 < m_Items.size())
        ++m_nCurrent;
}

void CBtnChoose::SelectPrev()
{
    if (m_nCurrent > 0)
        --m_nCurrent;
}

const CChooseItem* CBtnChoose::GetCurrentItem() const
{
    // The pointer leads into the vector, so a later AddItem or RemoveAllItems can make it invalid.
    return m_nCurrent >= 0 ? &m_Items[static_cast<size_t>(m_nCurrent)] : nullptr;
}

void CBtnChoose::Step(bool forward)
{
    if (forward)
        SelectNext();
    else
        SelectPrev();
    // Sent after the move, so that a parent calling GetCurrentItem from its handler sees the new
    // choice.
    if (m_pParent)
        m_pParent->OnNotify(m_nID, kNotifyChanged);
}

// Without a current item the frame is drawn with no label.
HRESULT CBtnChoose::Render(CNoltGame* owner)
{
    bool fresh = false;
    if (!CSkinDraw::Bind(owner, &s_Binding, &fresh))
        return E_FAIL;
    if (fresh)
        CSkinDraw::LookUp(s_Binding.pApp, kChooseNames);
    const CSkinDraw draw(s_Binding);
    if (!draw.MenuFont() || !draw.MenuFontTexture())
        return E_FAIL;
    const float l = static_cast<float>(m_rcDesign.left);
    const float w = static_cast<float>(m_rcDesign.right - m_rcDesign.left);
    const float h = static_cast<float>(m_rcDesign.bottom - m_rcDesign.top);
    draw.BlendAlpha();
    draw.ControlBacking(m_rcDesign);
    draw.ControlBorder(m_rcDesign, s_Choose.border, s_Choose.middle);
    if (const CChooseItem* item = GetCurrentItem()) {
        const float scale = 0.5f;
        draw.Texture(draw.MenuFontTexture());
        draw.Text(item->text.c_str(), l + (w - draw.TextWidth(item->text.c_str(), scale)) * 0.5f,
                  static_cast<float>(m_rcDesign.top + 1), CSkinDraw::kLabelColour, scale, scale);
    }
    if (HasFocus())
        draw.FocusGlow(m_rcDesign, h + 32.0f, s_Choose.glow);
    draw.End();
    return FAILED(CNoltWnd::Render(owner)) ? E_FAIL : 0;
}

void CBtnChoose::OnMouse(CInputEvent* event)
{
    CNoltButton::OnMouse(event);
    if (!IsMotion(event) || HasFocus() || !m_pGame)
        return;
    POINT cursor;
    // A motion event reports one axis only, so the full cursor position is read from the input
    // object.
    m_pGame->GetInput()->GetMousePos(&cursor);
    if (HitTest(cursor.x, cursor.y) == 2)
        SetFocusWindow(this);
}

void CBtnChoose::OnKey(CInputEvent* event)
{
    if (event->type != CInputEvent::kKeyDown)
        return;
    if (event->code == DIK_LEFT)
        Step(false);
    else if (event->code == DIK_RIGHT)
        Step(true);
    else if (event->code == DIK_TAB && m_pParent)
        m_pParent->FocusNextChild();
}

void CBtnChoose::OnNotify(int32_t id, int32_t)
{
    if (id == kPrevID)
        Step(false);
    else if (id == kNextID)
        Step(true);
}
