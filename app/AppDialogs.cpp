// CQORApp: the question boxes (ShowMessageBox, ShowInputBox) and the registry of the game's GUI classes.
#include "app/QORApp.h"

#include "app/WndDesktop.h"
#include "engine/gui/NoltObject.h"

int32_t CQORApp::ShowMessageBox(const char*, const char*, CNoltWnd*, uint32_t) { return 0; }

int32_t CQORApp::ShowInputBox(const char*, const char*, CNoltString*, uint32_t, CNoltWnd*, uint32_t, const char*,
                              const char*)
{
    return 0;
}

// Naming each record here also keeps its unit in the program, so that the layouts find the class.
CNoltClass* const* CQORApp::GetGUIClasses(int* count)
{
    static CNoltClass* const kClasses[] = {
        CWndDesktop::GetThisClass(),
    };
    if (count)
        *count = static_cast<int>(sizeof kClasses / sizeof kClasses[0]);
    return kClasses;
}
