// The base of every GUI element. Windows form a tree; each has a rectangle in design units and one in
// window pixels derived from it by the GUI scale. The root window routes every input event: to the window
// that holds the mouse capture, else key events to the focus window and mouse events to the topmost
// visible window under the cursor. Focus, capture and the modal depth are process-wide.
#pragma once

#include <windows.h>

#include <cstdint>
#include <vector>

#include "engine/core/NoltString.h"
#include "engine/core/PointerList.h"
#include "engine/gui/NoltObject.h"

class CNoltGame;
struct CInputEvent;
class CNoltWnd;

typedef CPointerListT<CNoltWnd*> CNoltWndList;

// Notification codes of the engine controls (OnNotify of the parent).
enum NoltNotify : int32_t {
    kNotifyReturn = 0,       // button: Return; slider: position changed
    kNotifyLbuttonDown = 3,  // list box: left press inside it
    kNotifyClick = 4,        // button: left release over it
    kNotifyDoubleClick = 5,  // list box: left double click
    kNotifyEnter = 10,       // list box or edit: Return
    kNotifyFull = 11,        // edit: a key while at maximum length
    kNotifyEmpty = 12,       // edit: Backspace while empty
    kNotifyDelete = 14,      // list box: Delete
};

class CNoltWnd : public CNoltObject {
    NOLT_DECLARE_CLASS(CNoltWnd)

public:
    enum Style : uint32_t {
        kStyleDraggable = 1,
        kStyleVisible = 2,
        kStyleKeepOrder = 4,
        kStyleFocusable = 16,
        kStyleModal = 32,
        kStyleNoCursorChange = 64,
    };

    CNoltWnd();
    ~CNoltWnd() override;
    CNoltWnd(const CNoltWnd&) = delete;
    CNoltWnd& operator=(const CNoltWnd&) = delete;

    void Serialize(CNoltArchive*) override {}
    virtual void OnCreate() {}
    virtual void Move(int32_t dx, int32_t dy);
    virtual HRESULT Update(double dt);
    virtual HRESULT Render(CNoltGame* game);
    virtual void OnSize(float, float) {}
    virtual void OnMouse(CInputEvent*) {}
    virtual void OnKey(CInputEvent*) {}
    virtual int HitTest(int32_t x, int32_t y);
    virtual void OnNotify(int32_t, int32_t) {}

    // Tree.
    CNoltWnd* AddChild(CNoltWnd* child, int32_t id);
    CNoltWnd* AddChild(CNoltWnd* child) { return AddChild(child, m_nLastChildID + 1); }
    CNoltWnd* GetChildByID(int32_t id) const;
    void RemoveChildLinks();
    void RemoveChildNode(POSITION node);
    // Unlinks the window, gives up its modal state, clears focus and capture that lie in its subtree and
    // deletes it; its children are not deleted (they are left without a parent).
    void Destroy();

    // Fields.
    void SetID(int32_t id) { m_nID = id; }
    int32_t GetID() const { return m_nID; }
    void SetText(const char* text) { m_Text = text; }
    const CNoltString& GetText() const { return m_Text; }
    void SetParent(CNoltWnd* parent) { m_pParent = parent; }
    CNoltWnd* GetParent() const { return m_pParent; }
    void SetGame(CNoltGame* game);
    void AttachGame(CNoltGame* game) { m_pGame = game; }
    CNoltGame* GetGame() const { return m_pGame; }
    void SetScreenRect(int32_t left, int32_t top, int32_t right, int32_t bottom);
    void SetDesignRect(int32_t left, int32_t top, int32_t right, int32_t bottom);
    const RECT& GetScreenRect() const { return m_rcScreen; }
    const RECT& GetDesignRect() const { return m_rcDesign; }
    uint32_t GetStyle() const { return m_dwStyle; }
    void SetStyle(uint32_t style) { m_dwStyle = style; }
    void ModifyStyle(uint32_t remove, uint32_t add) { m_dwStyle = (m_dwStyle & ~remove) | add; }
    bool IsVisible() const { return (m_dwStyle & kStyleVisible) != 0; }
    bool IsActive() const { return m_bActive != 0; }
    void SetCursorShape(int32_t shape) { m_nCursorShape = shape; }
    int32_t GetLastChildID() const { return m_nLastChildID; }
    void SetLastChildID(int32_t id) { m_nLastChildID = id; }
    CNoltWndList& GetChildren() { return m_Children; }

    // Geometry.
    void SetScale(float scaleX, float scaleY);
    void BringChildToFront(CNoltWnd* child);
    void BringToTop();

    // Focus among the direct children.
    void FocusFirstChild();
    void FocusNextChild();
    void FocusPrevChild();
    bool HasFocus() const { return s_pFocus == this; }
    static void SetFocus(CNoltWnd* window) { s_pFocus = window; }
    static void SetFocusWindow(CNoltWnd* window) { SetFocus(window); }
    static CNoltWnd* GetFocus() { return s_pFocus; }
    static void SetCapture(CNoltWnd* window);
    static CNoltWnd* GetCapture() { return s_pCapture; }
    static int32_t GetModalDepth() { return s_nModalDepth; }

    // Activation and modality.
    void SetActive(int32_t active, CNoltWnd* skipChild, bool propagate);
    void Show();
    void Hide();

    // Input.
    void ProcessInput(CInputEvent* event);
    CNoltWnd* FindWindowAt();
    void PreHandleMouse(CInputEvent* event);
    void PreHandleKey(CInputEvent* event);

protected:
    CNoltGame* m_pGame;
    CNoltWndList m_Children;
    RECT m_rcScreen;
    RECT m_rcDesign;
    CNoltString m_Text;
    int32_t m_nID;
    CNoltWnd* m_pParent;
    POSITION m_OwnNode;
    uint32_t m_dwStyle;
    int32_t m_bActive;
    CNoltWnd* m_pSavedFocus;
    int32_t m_nCursorShape;
    int32_t m_nLastChildID;

private:
    bool IsFocusCandidate() const;
    bool Contains(const CNoltWnd* window) const;
    void SetVisibleTree(bool visible);
    void LeaveModalState();
    void ForgetSubtree();
    CNoltWnd* FindWindowAt(const POINT& cursor);
    bool DragStep(const CInputEvent* event);

    bool m_bModalShown;  // counted in the modal depth

    static CNoltWnd* s_pFocus;
    static CNoltWnd* s_pCapture;
    static int32_t s_nModalDepth;
    static float s_fDragRest[2];  // the part of a drag step below one design unit, per axis
    // The modal windows shown now, each holding a saved focus. Never destroyed, so that a window that
    // outlives the GUI's statics (a dialog of a global object) can still leave its modal state at exit.
    static std::vector<CNoltWnd*>& ModalShown();
};

// Translates a DirectInput key code with the current keyboard layout and the system's shift state; the
// number of characters written (1 for an ordinary character), 0 when none or the keyboard state cannot be
// read.
int ScanCodeToAscii(int scanCode, WORD* buffer);
