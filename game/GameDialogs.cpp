// CQORGame: the application's dialogs the game's notes and buttons open: options, instructions, level
// properties, the start-level and lab choices and the credits.
#include <cstring>

#include "app/QORApp.h"
#include "engine/gui/NoltListBox.h"
#include "game/Game.h"
#include "scene/level/Level.h"
#include "scene/objects/MO.h"

namespace {

const int32_t kLabChoiceDialog = 4;

void ShowFocused(CNoltWnd& dialog)
{
    dialog.Show();
    dialog.FocusFirstChild();
}

}  // namespace

void CQORGame::OpenOptionsDialog()
{
    if (m_pApp)
        m_pApp->m_DlgOptionMenu.Open();
}

void CQORGame::OpenCreditsDialog()
{
    if (m_pApp)
        m_pApp->m_DlgCreditsMenu.Open();
}

// The experiment's instructions, read-only.
void CQORGame::OpenInstructions()
{
    if (!m_pApp)
        return;
    CDlgMemoBox& box = m_pApp->m_DlgMemoBox;
    box.SetText(m_pLevel->m_TaskText.GetBuffer());
    box.SetEditable(false);
    ShowFocused(box);
}

// The level's text and number, its background (by the first child of the background object) and gravity;
// the text is editable.
void CQORGame::OpenLevelProperties()
{
    if (!m_pApp)
        return;
    CDlgLevelProperty& dialog = m_pApp->m_DlgLevelProperty;
    MO* background = m_pGameRoot ? m_pGameRoot->FindByName("mo_background", 0) : nullptr;
    MO* wall = background && background->GetChildCount() > 0 ? background->GetChild(0) : nullptr;
    dialog.SetText(m_pLevel->m_TaskText.GetBuffer());
    dialog.SetNumber(m_pLevel->m_nTimeAllowance);
    dialog.Open(BackgroundIndex(wall ? wall->NAME : nullptr), m_pLevel->m_nGravityType);
    dialog.SetEditable(true);
}

// Shown only when at least one experiment can be started.
void CQORGame::OpenStartLevelDialog()
{
    if (!m_pApp)
        return;
    CDlgStartLevel& dialog = m_pApp->m_DlgStartLevel;
    auto* list = dynamic_cast<CNoltListBox*>(dialog.GetChildByID(CDlgStartLevel::kListID));
    if (ListUnlockedExperiments(list) <= 0)
        return;
    m_bNewGame = 0;
    ShowFocused(dialog);
}

void CQORGame::OpenLabChoice()
{
    if (!m_pApp)
        return;
    CDlgLabChoose& dialog = m_pApp->m_DlgLabChoose;
    ListLabs(dynamic_cast<CNoltListBox*>(dialog.GetChildByID(CDlgLabChoose::kListID)));
    ShowFocused(dialog);
    m_nOpenDialog = kLabChoiceDialog;
}
