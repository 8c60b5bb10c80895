// CQORApp: the question boxes (ShowMessageBox, ShowInputBox) and the registry of the game's GUI classes.
#include "app/QORApp.h"

#include <new>

#include "app/BtnChoose.h"
#include "app/BtnMessageBox.h"
#include "app/BtnScroll.h"
#include "app/DlgChooseLevel.h"
#include "app/DlgCreditsMenu.h"
#include "app/DlgFileOpen.h"
#include "app/DlgInputBox.h"
#include "app/DlgLabChoose.h"
#include "app/DlgLevelDone.h"
#include "app/DlgLevelProperty.h"
#include "app/DlgMemoBox.h"
#include "app/DlgMessageBox.h"
#include "app/DlgOptionMenu.h"
#include "app/DlgStartLevel.h"
#include "app/EditSkinWood.h"
#include "app/ListBoxLevelChoose.h"
#include "app/Memo.h"
#include "app/Slider.h"
#include "app/StaticText.h"
#include "app/WndDesktop.h"
#include "engine/gui/NoltObject.h"

namespace {

// A box whose Create failed has no place among its owner's children: it is deleted and never shown, so
// that no unreachable modal window can hold the GUI.
template <typename Box>
int32_t ShowBox(Box* box, CProto* log, bool created)
{
    if (!created) {
        log->Log(3, "CQORApp - the question box could not be made");
        delete box;
        return 0;
    }
    box->Show();
    box->FocusFirstChild();
    return box->GetID();
}

}  // namespace

int32_t CQORApp::ShowMessageBox(const char* text, const char* caption, CNoltWnd* owner, uint32_t flags)
{
    if (!text || !owner)
        return 0;
    CDlgMessageBox* box = new (std::nothrow) CDlgMessageBox;
    if (!box)
        return 0;
    box->AttachGame(this);
    return ShowBox(box, GetLog(), SUCCEEDED(box->Create(text, caption, owner, flags, this)));
}

int32_t CQORApp::ShowInputBox(const char* caption, const char* text, CNoltString* bound, uint32_t maxLength,
                              CNoltWnd* owner, uint32_t flags, const char* initialText, const char* allowedChars)
{
    if (!caption || !text || !owner || !bound || !allowedChars || !initialText)
        return 0;
    *bound = initialText;
    CDlgInputBox* box = new (std::nothrow) CDlgInputBox;
    if (!box)
        return 0;
    box->AttachGame(this);
    const HRESULT created = box->Create(text, bound, maxLength, owner, flags, caption, allowedChars, initialText, this);
    return ShowBox(box, GetLog(), SUCCEEDED(created));
}

// Naming each record here also keeps its unit in the program, so that the layouts find the class.
CNoltClass* const* CQORApp::GetGUIClasses(int* count)
{
    static CNoltClass* const kClasses[] = {
        CWndDesktop::GetThisClass(),      CDlgSkinWood::GetThisClass(),      CBtnMessageBox::GetThisClass(),
        CDlgMessageBox::GetThisClass(),   CDlgInputBox::GetThisClass(),      CDlgLevelDone::GetThisClass(),
        CEditSkinWood::GetThisClass(),    CEditNumber::GetThisClass(),       CEditString::GetThisClass(),
        CStaticText::GetThisClass(),      CSlider::GetThisClass(),           CBtnChoose::GetThisClass(),
        CBtnChooseScroll::GetThisClass(), CBtnScroll::GetThisClass(),        CListBoxLevelChoose::GetThisClass(),
        CDlgFileOpen::GetThisClass(),     CNoltMemoField::GetThisClass(),    CMemo::GetThisClass(),
        CDlgCreditsMenu::GetThisClass(),  CDlgLabChoose::GetThisClass(),     CDlgChooseLevel::GetThisClass(),
        CDlgMemoBox::GetThisClass(),      CDlgLevelProperty::GetThisClass(), CDlgStartLevel::GetThisClass(),
        CDlgOptionMenu::GetThisClass(),
    };
    if (count)
        *count = static_cast<int>(sizeof kClasses / sizeof kClasses[0]);
    return kClasses;
}
