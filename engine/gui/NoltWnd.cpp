/*
 * Implements the window tree and the input, focus, capture and modal state its windows share. In
 * each child list the head is the frontmost window: hit tests run from the head, drawing runs from
 * the tail, and raising a window moves its node to the head. ProcessInput picks one target for an
 * event, lets the PreHandle step do the common work such as raising, focusing and dragging, and
 * then calls the target's own handler. Moving changes design rectangles only, and SetScale must
 * follow to bring the pixel rectangles up to date.
 */
#include "engine/gui/NoltWnd.h"

#include <algorithm>

#include "engine/frame/NoltGame.h"
#include "engine/input/NoltMiniInput.h"

// Neither pointer owns its window; ForgetSubtree clears them when the window or an ancestor of it
// is destroyed.
CNoltWnd* CNoltWnd::s_pFocus = nullptr;
CNoltWnd* CNoltWnd::s_pCapture = nullptr;
int32_t CNoltWnd::s_nModalDepth = 0;
float CNoltWnd::s_fDragRest[2] = {0.0f, 0.0f};

namespace {

bool IsMotion(const CInputEvent* event)
{
    return event->type == CInputEvent::kMotionX || event->type == CInputEvent::kMotionY;
}

bool IsLeft(const CInputEvent* event, uint32_t type) { return event->type == type && event->code == 0; }

// Truncates toward zero: 15 at scale 1.5 gives 22, and -15 gives -22.
int32_t Scaled(int32_t value, float scale) { return static_cast<int32_t>(static_cast<float>(value) * scale); }

}  // namespace

int ScanCodeToAscii(int scanCode, WORD* buffer) { return NoltMiniInput::TranslateKey(scanCode, buffer); }

std::vector<CNoltWnd*>& CNoltWnd::ModalShown()
{
    static std::vector<CNoltWnd*>* const shown = new std::vector<CNoltWnd*>;
    return *shown;
}

CNoltWnd::CNoltWnd()
    : m_pGame(nullptr), m_Children(1), m_rcScreen{0, 0, 0, 0}, m_rcDesign{0, 0, 0, 0}, m_nID(0), m_pParent(nullptr),
      m_OwnNode(nullptr), m_dwStyle(0), m_bActive(0), m_pSavedFocus(nullptr), m_nCursorShape(0), m_nLastChildID(0),
      m_bModalShown(false)
{}

// A window that goes away takes with it every reference the GUI keeps to it: its node in the parent's
// list, the focus and capture when they lie in its subtree, its modal state and its children's links.
CNoltWnd::~CNoltWnd()
{
    // The order matters. Leaving the modal state puts back a saved focus that may lie in this
    // subtree, so ForgetSubtree has to come after it. ForgetSubtree in turn climbs parent links,
    // so it has to run before RemoveChildLinks cuts them.
    LeaveModalState();
    ForgetSubtree();
    if (m_pParent)
        m_pParent->RemoveChildNode(m_OwnNode);
    RemoveChildLinks();
}

void CNoltWnd::Destroy() { delete this; }

void CNoltWnd::ForgetSubtree()
{
    if (s_pFocus && Contains(s_pFocus))
        s_pFocus = nullptr;
    if (s_pCapture && Contains(s_pCapture))
        s_pCapture = nullptr;
    // A modal window still shown would hand the focus back to a window that is gone.
    for (CNoltWnd* modal : ModalShown()) {
        if (modal->m_pSavedFocus && Contains(modal->m_pSavedFocus))
            modal->m_pSavedFocus = nullptr;
    }
}

// Climbs from the given window to the root. A window contains itself, and null is contained in
// nothing.
bool CNoltWnd::Contains(const CNoltWnd* window) const
{
    for (; window; window = window->m_pParent) {
        if (window == this)
            return true;
    }
    return false;
}

CNoltWnd* CNoltWnd::AddChild(CNoltWnd* child, int32_t id)
{
    // A window sits in one child list at a time, so it leaves its old parent before joining this
    // one.
    if (child->m_pParent)
        child->m_pParent->RemoveChildNode(child->m_OwnNode);
    child->m_pParent = this;
    child->m_nID = id;
    // The new child goes behind its siblings. Ids are not checked for duplicates; GetChildByID
    // returns the frontmost match.
    child->m_OwnNode = m_Children.AddTail(child);
    // The one-argument AddChild continues from here: after id 100 the next child gets 101.
    m_nLastChildID = id;
    return child;
}

CNoltWnd* CNoltWnd::GetChildByID(int32_t id) const
{
    for (CNoltWnd* child : m_Children) {
        if (child->m_nID == id)
            return child;
    }
    return nullptr;
}

// Takes the whole subtree apart, not just its first level: grandchildren lose their parents too.
// No window is deleted.
void CNoltWnd::RemoveChildLinks()
{
    for (CNoltWnd* child : m_Children) {
        child->RemoveChildLinks();
        child->m_pParent = nullptr;
        child->m_OwnNode = nullptr;
    }
    m_Children.RemoveAll();
}

void CNoltWnd::RemoveChildNode(POSITION node)
{
    // A window given its parent through SetParent alone has no node, so null is an ordinary case
    // here.
    if (!node)
        return;
    CNoltWnd* child = m_Children.RemoveAt(node);
    if (child->m_OwnNode == node) {
        child->m_OwnNode = nullptr;
        child->m_pParent = nullptr;
    }
}

void CNoltWnd::SetGame(CNoltGame* game)
{
    m_pGame = game;
    for (auto* item : m_Children)
        item->SetGame(game);
}

void CNoltWnd::SetScreenRect(int32_t left, int32_t top, int32_t right, int32_t bottom)
{
    m_rcScreen = RECT{left, top, right, bottom};
}

void CNoltWnd::SetDesignRect(int32_t left, int32_t top, int32_t right, int32_t bottom)
{
    m_rcDesign = RECT{left, top, right, bottom};
}

void CNoltWnd::Move(int32_t dx, int32_t dy)
{
    m_rcDesign.left += dx;
    m_rcDesign.right += dx;
    m_rcDesign.top += dy;
    m_rcDesign.bottom += dy;
    // Children's design rectangles are not relative to the parent, so they shift by the same
    // amount.
    for (auto* item : m_Children)
        item->Move(dx, dy);
}

// The first child that fails ends the pass, and the siblings after it are not updated.
HRESULT CNoltWnd::Update(double dt)
{
    for (CNoltWnd* child : m_Children)
        if (FAILED(child->Update(dt)))
            return E_FAIL;
    return 0;
}

HRESULT CNoltWnd::Render(CNoltGame* game)
{
    // Back to front, so that the frontmost child is painted last. A hidden child is skipped
    // together with its subtree, and a child's result is ignored.
    for (POSITION pos = m_Children.GetTailPosition(); pos;) {
        CNoltWnd* child = m_Children.GetPrev(pos);
        if (child->IsVisible())
            child->Render(game);
    }
    return 0;
}

int CNoltWnd::HitTest(int32_t x, int32_t y)
{
    // All four edges count as inside, so windows that share an edge both match there and the one
    // in front wins.
    const bool inside = x >= m_rcScreen.left && x <= m_rcScreen.right && y >= m_rcScreen.top && y <= m_rcScreen.bottom;
    return inside ? 2 : 1;
}

void CNoltWnd::SetScale(float scaleX, float scaleY)
{
    // The pixels are computed from the design rectangle each time, so rounding does not build up
    // over repeated calls. They are set before OnSize so that overrides see the new rectangle.
    m_rcScreen = RECT{Scaled(m_rcDesign.left, scaleX), Scaled(m_rcDesign.top, scaleY), Scaled(m_rcDesign.right, scaleX),
                      Scaled(m_rcDesign.bottom, scaleY)};
    OnSize(scaleX, scaleY);
    for (auto* item : m_Children)
        item->SetScale(scaleX, scaleY);
}

void CNoltWnd::BringChildToFront(CNoltWnd* child)
{
    if (!child || child->m_pParent != this || !child->m_OwnNode)
        return;
    // A parent that keeps its order still lets a modal child come to the front.
    if ((m_dwStyle & kStyleKeepOrder) && !(child->m_dwStyle & kStyleModal))
        return;
    m_Children.RemoveAt(child->m_OwnNode);
    child->m_OwnNode = m_Children.AddHead(child);
}

// Raises the window among its siblings and then each ancestor among its own, up to the root.
void CNoltWnd::BringToTop()
{
    for (CNoltWnd* window = this; window->m_pParent; window = window->m_pParent) {
        window->m_pParent->BringChildToFront(window);
    }
}

bool CNoltWnd::IsFocusCandidate() const
{
    const uint32_t wanted = kStyleVisible | kStyleFocusable;
    return (m_dwStyle & wanted) == wanted;
}

void CNoltWnd::FocusFirstChild()
{
    if (m_Children.IsEmpty())
        return;
    // When no child qualifies the focus ends up null; a window without children leaves it
    // untouched.
    s_pFocus = nullptr;
    for (CNoltWnd* child : m_Children) {
        if (child->IsFocusCandidate()) {
            s_pFocus = child;
            break;
        }
    }
}

void CNoltWnd::FocusNextChild()
{
    if (m_Children.GetCount() < 2)
        return;
    if (!s_pFocus)
        return FocusFirstChild();
    // The focus belongs to another parent's child, so it is only cleared; the next call then
    // starts from the first candidate.
    if (s_pFocus->m_pParent != this || !s_pFocus->m_OwnNode) {
        s_pFocus = nullptr;
        return;
    }
    POSITION pos = s_pFocus->m_OwnNode;
    // GetNext returns the element and advances, so this call steps over the focused window itself.
    m_Children.GetNext(pos);
    while (pos) {
        CNoltWnd* child = m_Children.GetNext(pos);
        if (child->IsFocusCandidate())
            return SetFocus(child);
    }
    FocusFirstChild();
}

void CNoltWnd::FocusPrevChild()
{
    if (m_Children.GetCount() < 2)
        return;
    // Searches from the given node toward the head; null when no candidate is found.
    auto lastCandidate = [this](POSITION pos) -> CNoltWnd* {
        while (pos) {
            CNoltWnd* child = m_Children.GetPrev(pos);
            if (child->IsFocusCandidate())
                return child;
        }
        return nullptr;
    };
    if (!s_pFocus)
        return SetFocus(lastCandidate(m_Children.GetTailPosition()));
    if (s_pFocus->m_pParent != this || !s_pFocus->m_OwnNode) {
        s_pFocus = nullptr;
        return;
    }
    POSITION pos = s_pFocus->m_OwnNode;
    m_Children.GetPrev(pos);
    CNoltWnd* previous = lastCandidate(pos);
    // Past the head the search wraps round to the tail, and can come back to the window that had
    // the focus.
    SetFocus(previous ? previous : lastCandidate(m_Children.GetTailPosition()));
}

void CNoltWnd::SetCapture(CNoltWnd* window)
{
    s_pCapture = window;
    // A fraction left over from an earlier drag must not leak into the next one.
    s_fDragRest[0] = s_fDragRest[1] = 0.0f;
}

// With propagate set, each ancestor is made inactive along with its other branches, while
// skipChild spares the branch the call came from. Only this window's subtree then keeps the given
// value.
void CNoltWnd::SetActive(int32_t active, CNoltWnd* skipChild, bool propagate)
{
    m_bActive = active;
    if (propagate && m_pParent)
        m_pParent->SetActive(0, this, propagate);
    for (CNoltWnd* child : m_Children) {
        if (child != skipChild)
            child->SetActive(active, nullptr, false);
    }
}

void CNoltWnd::SetVisibleTree(bool visible)
{
    ModifyStyle(kStyleVisible, visible ? static_cast<uint32_t>(kStyleVisible) : 0u);
    for (auto* item : m_Children)
        item->SetVisibleTree(visible);
}

// A modal window that is already shown is not counted again, so one Hide always undoes one Show.
void CNoltWnd::Show()
{
    SetVisibleTree(true);
    if (!(m_dwStyle & kStyleModal) || m_bModalShown)
        return;
    m_bModalShown = true;
    ModalShown().push_back(this);
    // The focus is saved so that LeaveModalState can give it back.
    m_pSavedFocus = s_pFocus;
    ++s_nModalDepth;
    if (m_pParent)
        m_pParent->BringChildToFront(this);
    m_bActive = 1;
    if (m_pGame)
        m_pGame->SetCursorShape(0);
    SetActive(1, nullptr, true);
}

void CNoltWnd::Hide()
{
    SetVisibleTree(false);
    LeaveModalState();
}

void CNoltWnd::LeaveModalState()
{
    if (!m_bModalShown)
        return;
    m_bModalShown = false;
    std::vector<CNoltWnd*>& shown = ModalShown();
    shown.erase(std::find(shown.begin(), shown.end(), this));
    // Taken before the decrement. With two modal windows shown, closing one finds depth 2, so the
    // parent's subtree is made active again. When the last one closes this is not needed, since
    // FindWindowAt ignores activity at depth 0.
    const bool othersOpen = s_nModalDepth > 1;
    if (s_nModalDepth > 0)
        --s_nModalDepth;
    if (othersOpen) {
        if (m_pParent) {
            m_pParent->SetActive(1, nullptr, true);
        } else {
            SetActive(0, nullptr, true);
        }
    }
    s_pFocus = m_pSavedFocus;
    m_pSavedFocus = nullptr;
}

void CNoltWnd::ProcessInput(CInputEvent* event)
{
    // Relies on the keyboard event types being numbered up to kCharacter, before the mouse types.
    // A capture takes keys as well as mouse events.
    const bool key = event->type <= CInputEvent::kCharacter;
    CNoltWnd* target = s_pCapture ? s_pCapture : (key ? s_pFocus : FindWindowAt());
    if (!target)
        return;
    if (key) {
        target->PreHandleKey(event);
        target->OnKey(event);
    } else {
        target->PreHandleMouse(event);
        target->OnMouse(event);
    }
}

CNoltWnd* CNoltWnd::FindWindowAt()
{
    if (!m_pGame)
        return nullptr;
    POINT cursor;
    m_pGame->GetInput()->GetMousePos(&cursor);
    return FindWindowAt(cursor);
}

CNoltWnd* CNoltWnd::FindWindowAt(const POINT& cursor)
{
    // Children are asked first, front to back, and whatever this window's own rectangle is, so a
    // child reaching outside its parent can still be hit.
    for (CNoltWnd* child : m_Children)
        if (CNoltWnd* found = child->FindWindowAt(cursor))
            return found;
    // While a modal window is shown, only active windows can receive the mouse.
    const bool reachable = s_nModalDepth == 0 || m_bActive;
    return reachable && IsVisible() && HitTest(cursor.x, cursor.y) != 1 ? this : nullptr;
}

void CNoltWnd::PreHandleKey(CInputEvent* event)
{
    if (event->type != CInputEvent::kKeyUp || !m_pGame || !m_pParent)
        return;
    if (m_pGame->GetInput()->GetKeyState(DIK_TAB) < 0)
        m_pParent->FocusNextChild();
}

void CNoltWnd::PreHandleMouse(CInputEvent* event)
{
    if (IsLeft(event, CInputEvent::kButtonDown)) {
        BringToTop();
        s_pFocus = this;
    }
    if ((m_dwStyle & kStyleDraggable) && event->type >= CInputEvent::kButtonDown &&
        event->type <= CInputEvent::kMotionY) {
        if (IsLeft(event, CInputEvent::kButtonDown)) {
            SetCapture(this);
        } else if (IsLeft(event, CInputEvent::kButtonUp)) {
            SetCapture(nullptr);
        } else if (IsMotion(event) && !DragStep(event)) {
            return;
        }
    }
    if (!(m_dwStyle & kStyleNoCursorChange) && IsMotion(event) && m_pGame)
        m_pGame->SetCursorShape(m_nCursorShape);
}

// Moves the captured window by the motion in design units. The part of a step below one unit is kept for
// the next step, so slow drags at a GUI scale above 1 move the window too.
bool CNoltWnd::DragStep(const CInputEvent* event)
{
    if (!m_pGame || s_pCapture != this || !(m_pGame->GetInput()->GetMouseButton(0) & 0x80) ||
        !m_pGame->IsDragEnabled()) {
        return false;
    }
    CGUIScale scale;
    m_pGame->GetGUIScale(&scale);
    const int axis = event->type == CInputEvent::kMotionX ? 0 : 1;
    const float factor = axis == 0 ? scale.fScaleX : scale.fScaleY;
    // At scale 1.5 a motion of one pixel is 0.67 units: the first step is 0 and 0.67 is kept, the
    // second adds up to 1.33, moves one unit and keeps 0.33. Negative motion works the same way,
    // as the cast truncates toward zero.
    const float units = s_fDragRest[axis] + static_cast<float>(event->code) / factor;
    const int32_t step = static_cast<int32_t>(units);
    s_fDragRest[axis] = units - static_cast<float>(step);
    Move(axis == 0 ? step : 0, axis == 1 ? step : 0);
    // Move changed only design rectangles; this carries the step into the pixels of the window and
    // its children.
    SetScale(scale.fScaleX, scale.fScaleY);
    return true;
}
