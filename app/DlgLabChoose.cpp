// CDlgLabChoose: the lab choice's buttons and list.
#include "app/DlgLabChoose.h"

#include <cstdio>
#include <cstring>

#include "app/QORApp.h"
#include "engine/gui/NoltListBox.h"
#include "game/Game.h"

// Takes the lab picked in the list, stores its name in the application's LabNameGame and has the
// game load it. OnNotify handles the buttons and the list alike, and LabNameOf turns the listed
// file into a lab name.
NOLT_IMPLEMENT_CLASS(CDlgLabChoose, CDlgSkinWood);

namespace {

const char kLabExtension[] = ".kvl";

}  // namespace

CDlgLabChoose::CDlgLabChoose()
{
    ModifyStyle(0, kStyleDraggable | kStyleModal);
    Hide();
}

std::string CDlgLabChoose::LabNameOf(const char* text)
{
    std::string name = text ? text : "";
    // The array's size counts the terminator, so the length is 4. The comparison is
    // case-sensitive: "a.kvl" gives "a", while "a.KVL" stays whole.
    const size_t length = sizeof kLabExtension - 1;
    if (name.size() >= length && name.compare(name.size() - length, length, kLabExtension) == 0)
        name.resize(name.size() - length);
    return name;
}

// The chosen name is cut to the settings' field, with a logged warning when it does not fit.
void CDlgLabChoose::OnNotify(int32_t id, int32_t code)
{
    CQORApp* app = dynamic_cast<CQORApp*>(m_pGame);
    if (!app || !app->m_pGame || code < 0)
        return;
    CNoltListBox* list = dynamic_cast<CNoltListBox*>(GetChildByID(kListID));
    // A double click becomes the choose button, so both pass the same selection check.
    if (id == kListID && code == kNotifyDoubleClick)
        id = kChooseID;
    if (id == kChooseID) {
        if (!list || !list->GetSelectedItem())
            return;
        Hide();
        const std::string name = LabNameOf(list->GetSelectedText());
        // A name as long as the field is already too long, since the terminator needs a byte.
        if (name.size() >= sizeof app->LabNameGame)
            app->GetLog()->Log(2, "CDlgLabChoose - the lab name %s is cut to %zu characters", name.c_str(),
                               sizeof app->LabNameGame - 1);
        // The name must be in place before LoadLab is called.
        std::snprintf(app->LabNameGame, sizeof app->LabNameGame, "%s", name.c_str());
        app->m_pGame->LoadLab();
    } else if (id == kBackID) {
        app->m_pGame->m_nOpenDialog = 0;
        Hide();
    } else if ((id == kUpID || id == kDownID) && list) {
        list->Scroll(id == kDownID);
    }
}
