/*
 * Builds a dialog from the sections of a layout file. LoadLayout reads the first section into the
 * dialog's own rectangle, then hands each further one to CreateControl, which offsets the control
 * by that rectangle, so this order matters. Created controls go into both the child list and
 * m_CreatedControls, and the destructor compares the two to decide what it still has to delete.
 */
#include "engine/gui/NoltDlg.h"

#include "engine/frame/NoltGame.h"
#include "engine/script/ValueScript.h"

namespace {

const char* const kUnnamed = "<unnamed>";

struct LayoutRect {
    float x, y, w, h;
};

LayoutRect ReadRect(CValueScript* section)
{
    LayoutRect rect;
    rect.x = section->GetFloat("RectX", 0.0f);
    rect.y = section->GetFloat("RectY", 0.0f);
    rect.w = section->GetFloat("RectW", 0.0f);
    rect.h = section->GetFloat("RectH", 0.0f);
    return rect;
}

}  // namespace

CNoltDlg::CNoltDlg() : m_CreatedControls(1) { SetStyle(kStyleDraggable | kStyleKeepOrder | kStyleFocusable); }

CNoltDlg::~CNoltDlg()
{
    // Controls that someone else already took away or destroyed are no longer children of the dialog.
    for (CNoltWnd* control : m_CreatedControls) {
        if (m_Children.Find(control))
            delete control;
    }
    m_CreatedControls.RemoveAll();
}

// The sections belong to this method, which deletes them after use. OnCreate of the dialog runs
// once the controls exist, while the sections are still alive.
HRESULT CNoltDlg::LoadLayout(const char* path)
{
    CPointerList sections(1);
    CValueScript::LoadAll(path, &sections);
    if (sections.IsEmpty()) {
        if (m_pGame)
            NoltLog(m_pGame->GetLog(), LogLevel::kError, "CNoltDlg::LoadLayout - %s: no section", path);
        return E_FAIL;
    }
    POSITION pos = sections.GetHeadPosition();
    ReadDialogSection(static_cast<CValueScript*>(sections.GetNext(pos)));
    // The result of CreateControl is ignored on purpose here: one bad section does not stop the
    // ones after it.
    while (pos)
        CreateControl(static_cast<CValueScript*>(sections.GetNext(pos)));
    OnCreate();
    for (pos = sections.GetHeadPosition(); pos;)
        delete static_cast<CValueScript*>(sections.GetNext(pos));
    return 0;
}

HRESULT CNoltDlg::ReadDialogSection(CValueScript* section)
{
    const LayoutRect rect = ReadRect(section);
    SetText(section->GetString("Name", kUnnamed).GetBuffer());
    // The far edge is summed as float and then truncated: RectX 10.5 with RectW 20.5 gives left 10
    // and right 31, not 30.
    SetDesignRect(static_cast<int32_t>(rect.x), static_cast<int32_t>(rect.y), static_cast<int32_t>(rect.x + rect.w),
                  static_cast<int32_t>(rect.y + rect.h));
    m_rcScreen = m_rcDesign;
    return 0;
}

void CNoltDlg::LogSkipped(CValueScript* section, const char* reason)
{
    if (m_pGame) {
        NoltLog(m_pGame->GetLog(), LogLevel::kError, "CNoltDlg::CreateControl - section [%s] skipped: %s",
                section->GetName().Text(), reason);
    }
}

HRESULT CNoltDlg::CreateControl(CValueScript* section)
{
    CNoltClass* record = CNoltClass::FromName(section->GetString("Class", ""));
    if (!record) {
        LogSkipped(section, "class not registered");
        return E_FAIL;
    }
    CNoltObject* object = record->CreateObject();
    CNoltWnd* control = dynamic_cast<CNoltWnd*>(object);
    // The cast gives null both for a null object and for one of another class; deleting null does
    // nothing, so one branch serves both.
    if (!control) {
        delete object;
        LogSkipped(section, "class is no window class");
        return E_FAIL;
    }
    // The default of -1 makes a missing ID look like a negative one. The test comes before the
    // control is attached to anything, so a plain delete is enough.
    const float id = section->GetFloat("ID", -1.0f);
    if (id < 0.0f) {
        delete control;
        LogSkipped(section, "ID missing or negative");
        return E_FAIL;
    }
    const LayoutRect rect = ReadRect(section);
    const int32_t controlId = static_cast<int32_t>(id);
    m_nLastChildID = controlId;
    control->SetGame(m_pGame);
    control->SetText(section->GetString("Name", kUnnamed).GetBuffer());
    control->SetParent(this);
    // Layout positions are relative to the dialog: with the dialog at left 100, RectX 10 puts the
    // control at 110, in the design rectangle as well.
    const int32_t left = m_rcScreen.left;
    const int32_t top = m_rcScreen.top;
    control->SetScreenRect(left + static_cast<int32_t>(rect.x), top + static_cast<int32_t>(rect.y),
                           left + static_cast<int32_t>(rect.x + rect.w), top + static_cast<int32_t>(rect.y + rect.h));
    control->SetDesignRect(left + static_cast<int32_t>(rect.x), top + static_cast<int32_t>(rect.y),
                           left + static_cast<int32_t>(rect.x + rect.w), top + static_cast<int32_t>(rect.y + rect.h));
    // Game, text, parent and both rectangles are set by now, so OnCreate can use them; the control
    // joins the child list only afterwards.
    control->OnCreate();
    AddChild(control, controlId);
    m_CreatedControls.AddTail(control);
    return 0;
}
