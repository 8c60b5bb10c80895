// CDlgStartLevel: the start-level choice's buttons and list.
#include "app/DlgStartLevel.h"

#include "app/QORApp.h"
#include "engine/gui/NoltListBox.h"
#include "engine/script/Lab.h"
#include "game/Game.h"

// Lets the player pick an experiment from a list and starts the game at its level. OnNotify
// handles every control: a double click on the list counts as Start, Back only hides the dialog,
// and Up and Down scroll.
NOLT_IMPLEMENT_CLASS(CDlgStartLevel, CDlgSkinWood);

CDlgStartLevel::CDlgStartLevel()
{
    ModifyStyle(0, kStyleDraggable | kStyleModal);
    Hide();
}

// An item without an experiment starts nothing.
void CDlgStartLevel::OnNotify(int32_t id, int32_t code)
{
    CQORApp* app = dynamic_cast<CQORApp*>(m_pGame);
    CNoltListBox* list = dynamic_cast<CNoltListBox*>(GetChildByID(kListID));
    if (!app || !app->m_pGame)
        return;
    if (id == kListID && code == kNotifyDoubleClick)
        id = kStartID;
    if (id == kStartID && list) {
        // Each item's data is the address of its experiment, which IndexOf turns into the level
        // number below.
        const CMemoryChunk* experiment =
            reinterpret_cast<const CMemoryChunk*>(list->GetItemData(list->GetSelectedItem()));
        if (!experiment)
            return;
        Hide();
        app->m_pGame->StartGameAtLevel(app->m_pGame->m_pLab->IndexOf(experiment));
    } else if (id == kBackID) {
        Hide();
    } else if ((id == kUpID || id == kDownID) && list) {
        list->Scroll(id == kDownID);
    }
}
