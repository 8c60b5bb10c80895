// CDlgLevelProperty: the fields, the choices and their live effect on the level.
#include "app/DlgLevelProperty.h"

#include <cstdlib>
#include <string>

#include "app/BtnChoose.h"
#include "app/QORApp.h"
#include "engine/gui/NoltEdit.h"
#include "game/Game.h"
#include "scene/level/Level.h"

// Moves an experiment's properties between the dialog's controls and the current level. Open fills
// the choices from the key tables, and each item's index is the value the level receives. OnNotify
// writes a stepped wall or gravity at once, holds back the text and the number until accept, and
// leaves the rest to the memo box.
NOLT_IMPLEMENT_CLASS(CDlgLevelProperty, CDlgMemoBox);

namespace {

// The position is the wall number given to SetBackground, from 0 for "Brick" to 13 for "Metal3".
// Reordering the keys would change the wall that a number selects.
const char* const kWalls[] = {"Brick",    "Sandstone", "Scale_paper", "Wall_paper", "Metal", "Granite", "Cork",
                              "Bathroom", "Dungeon",   "Ingrain",     "Marble",     "Moon",  "Space",   "Metal3"};
// The position is stored as the level's m_nGravityType: 0 Earth, 1 Moon, 2 None.
const char* const kGravities[] = {"Earth", "Moon", "None"};

}  // namespace

void CDlgLevelProperty::SetNumber(int32_t number)
{
    if (CNoltEdit* edit = dynamic_cast<CNoltEdit*>(GetChildByID(kNumberID)))
        edit->SetEditText(std::to_string(number).c_str());
}

int32_t CDlgLevelProperty::GetNumber() const
{
    CNoltEdit* edit = dynamic_cast<CNoltEdit*>(GetChildByID(kNumberID));
    const char* text = edit ? edit->GetEditText().GetBuffer() : nullptr;
    // Text after the digits is ignored: "12a" gives 12, "abc" gives 0.
    return text ? static_cast<int32_t>(std::strtol(text, nullptr, 10)) : 0;
}

void CDlgLevelProperty::SetName(const char* name)
{
    if (CNoltEdit* edit = dynamic_cast<CNoltEdit*>(GetChildByID(kNameID)))
        edit->SetEditText(name ? name : "");
}

const char* CDlgLevelProperty::GetName() const
{
    CNoltEdit* edit = dynamic_cast<CNoltEdit*>(GetChildByID(kNameID));
    const char* text = edit ? edit->GetEditText().GetBuffer() : nullptr;
    return text ? text : "";
}

CBtnChoose* CDlgLevelProperty::Choice(int32_t id) const { return dynamic_cast<CBtnChoose*>(GetChildByID(id)); }

void CDlgLevelProperty::Fill(int32_t id, const char* const* keys, int32_t count, int32_t selected)
{
    CBtnChoose* choice = Choice(id);
    CQORApp* app = dynamic_cast<CQORApp*>(m_pGame);
    if (!choice)
        return;
    // The dialog can be opened repeatedly; without this, the items would pile up.
    choice->RemoveAllItems();
    for (int32_t i = 0; i < count; ++i)
        choice->AddItem(app && app->m_pGame ? app->m_pGame->Text(keys[i]) : keys[i], i, 0);
    choice->SelectByIndex(selected);
}

void CDlgLevelProperty::Open(int32_t wall, int32_t gravity)
{
    Fill(kWallID, kWalls, static_cast<int32_t>(sizeof kWalls / sizeof kWalls[0]), wall);
    Fill(kGravityID, kGravities, static_cast<int32_t>(sizeof kGravities / sizeof kGravities[0]), gravity);
    Show();
    FocusFirstChild();
}

// A choice without a current item changes nothing in the level.
void CDlgLevelProperty::OnNotify(int32_t id, int32_t code)
{
    CQORApp* app = dynamic_cast<CQORApp*>(m_pGame);
    CQORLevel* level = app && app->m_pGame ? app->m_pGame->m_pLevel : nullptr;
    // Message box answers have the top bit set, which makes them negative, so they stop here.
    if (!level || code < 0)
        return;
    // Null for controls that are not choices, such as the accept button.
    const CBtnChoose* choice = Choice(id);
    const CChooseItem* item = choice ? choice->GetCurrentItem() : nullptr;
    // The memo box uses the same ID, 1, for closing. Handling it here first stores the text and
    // the number before the dialog hides.
    if (id == kAcceptID) {
        level->m_TaskText = GetText();
        level->m_nTimeAllowance = GetNumber();
        Hide();
    } else if (id == kWallID && item) {
        level->SetBackground(item->index);
    } else if (id == kGravityID && item) {
        level->m_nGravityType = item->index;
    } else {
        // Scroll buttons 3 and 4 are handled there. A choice without a current item also ends up
        // there and is ignored.
        CDlgMemoBox::OnNotify(id, code);
    }
}
