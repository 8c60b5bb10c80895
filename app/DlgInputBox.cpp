// CDlgInputBox: building the box, the buttons' and the field's notifications, save-as and rename.
#include "app/DlgInputBox.h"

#include <cstdio>
#include <cstring>
#include <new>

#include "app/EditBound.h"
#include "app/QORApp.h"
#include "engine/gui/NoltListBox.h"
#include "engine/script/Lab.h"
#include "engine/script/MemoryChunk.h"
#include "game/Game.h"
#include "scene/level/Level.h"

// Builds a box with an edit field and turns its answer into a saved or renamed experiment. Create
// lays out the box, and OnNotify sends Yes or Return to Accept, which reads the field and picks
// SaveAs or Rename by the game's m_nInputMode. Both return whether the box may close, so a name
// that clashes leaves it open for another try. The mode lives in the game, not in the box, and the
// ways that finish set it back to kModeSaveAs.
NOLT_IMPLEMENT_CLASS(CDlgInputBox, CDlgSkinWood);

namespace {

// Handed to Place, 50 more than the message box's 110; the edit field sits in the lower part of
// the box.
const float kExtraHeight = 160.0f;
const uint32_t kOverwriteFlags = CDlgQuestion::kYes | CDlgQuestion::kNo;

// Puts the quoted name between two translated texts, so a translation can change the words but not
// their order.
CNoltString Clash(CQORGame* game, const char* name, const char* key)
{
    CNoltString text;
    text.Format("%s '%s' %s", game->Text("experiment_named"), name, game->Text(key));
    return text;
}

}  // namespace

HRESULT CDlgInputBox::Create(const char* text, CNoltString* bound, uint32_t maxLength, CNoltWnd* owner, uint32_t flags,
                             const char* caption, const char* allowedChars, const char* initialText, CQORApp* app)
{
    if (!text || !owner || flags == 0)
        return E_FAIL;
    // Place comes first because the field's position below is worked out from m_rcDesign.
    if (!Place(text, caption, owner, flags, app, kExtraHeight))
        return E_FAIL;
    MakeButtons(app, true);
    CEditBound* edit = new (std::nothrow) CEditBound;
    if (!edit)
        return E_FAIL;
    edit->SetBoundString(bound);
    edit->SetEditText(initialText ? initialText : "");
    edit->SetText("Edit");
    edit->SetMaxLength(static_cast<int32_t>(maxLength));
    edit->SetAllowedChars(allowedChars ? allowedChars : "");
    // The field is inset 30 on both sides and is 20 high. A box with left 100, right 500 and
    // bottom 400 gets a field from 130 to 470 and from 300 to 320.
    const int32_t left = m_rcDesign.left + 30;
    const int32_t top = m_rcDesign.bottom - 100;
    const int32_t right = m_rcDesign.left + (m_rcDesign.right - m_rcDesign.left - 30);
    edit->SetScreenRect(left, top, right, top + 20);
    edit->SetDesignRect(left, top, right, top + 20);
    edit->OnCreate();
    edit->SetGame(app);
    // The ID given here is what GetEdit looks up and what OnNotify compares for Return.
    AddChild(edit, kEditID);
    Attach(owner, app);
    return 0;
}

CEditBound* CDlgInputBox::GetEdit() const { return dynamic_cast<CEditBound*>(GetChildByID(kEditID)); }

void CDlgInputBox::OnNotify(int32_t id, int32_t code)
{
    CQORApp* app = dynamic_cast<CQORApp*>(m_pGame);
    if (!app || !app->m_pGame)
        return;
    // Return passes on the field's own ID, so Close then receives 10 instead of the Yes flag.
    if (id == static_cast<int32_t>(kYes) || (id == kEditID && code == kNotifyEnter)) {
        Accept(id);
    } else if (id == static_cast<int32_t>(kNo)) {
        // A refused save is reported to the game as answer 0 before the box closes; a refused
        // rename only closes the box.
        if (app->m_pGame->m_nInputMode != kModeRename)
            app->m_pGame->OnQuestionAnswer(0);
        Close(id);
    } else if (id == static_cast<int32_t>(kOK) || id == static_cast<int32_t>(kCancel)) {
        Close(id);
    }
}

void CDlgInputBox::Accept(int32_t childID)
{
    CQORApp* app = static_cast<CQORApp*>(m_pGame);
    CEditBound* edit = GetEdit();
    if (!edit)
        return;
    // The local string keeps the buffer valid for the whole save or rename.
    const CNoltString name = edit->GetEditText();
    const bool done =
        app->m_pGame->m_nInputMode == kModeRename ? Rename(app, name.GetBuffer()) : SaveAs(app, name.GetBuffer());
    if (done)
        Close(childID);
}

bool CDlgInputBox::SaveAs(CQORApp* app, const char* name)
{
    CQORGame* game = app->m_pGame;
    CLab* lab = game->m_pLab;
    CQORLevel* level = game->m_pLevel;
    // With no lab or level there is nothing to save, and true lets the box close.
    if (!lab || !level)
        return true;
    CMemoryChunk* current = lab->GetCurrentExperiment();
    if (CMemoryChunk* other = lab->FindExperiment(name, current)) {
        // The entry to overwrite and the new mode are stored before the question opens. The false
        // below keeps this box open meanwhile, and nothing is saved yet.
        lab->SetOverwriteEntry(other);
        game->m_nInputMode = kModeOverwriteAsked;
        const CNoltString question = Clash(game, name, "already_exsists_overwrite_q");
        app->GetDesktop()->m_nQuestionBoxID = app->ShowMessageBox(
            question.GetBuffer(), game->Text("name_already_exsists"), app->GetDesktop(), kOverwriteFlags);
        return false;
    }
    // This test must come before the copy below, which would make the names equal. Saving "Ramp"
    // as "Ramp" adds no experiment; saving it as "Bridge" does.
    if (!current || std::strcmp(level->m_szName, name) != 0)
        lab->AddExperiment(name);
    std::snprintf(level->m_szName, sizeof level->m_szName, "%s", name);
    level->SaveCurrent();
    // The mode is back to save-as before the game handles the positive answer.
    game->m_nInputMode = kModeSaveAs;
    game->OnQuestionAnswer(1);
    return true;
}

// A refused name keeps the box in rename mode, so that the next name typed renames the same experiment.
bool CDlgInputBox::Rename(CQORApp* app, const char* name)
{
    CQORGame* game = app->m_pGame;
    CListBoxItem* item = game->m_pExperimentToRename;
    CMemoryChunk* experiment = item ? reinterpret_cast<CMemoryChunk*>(item->data1) : nullptr;
    // The list item holds a plain pointer, so the lab must still contain the experiment before it
    // is used. Otherwise the rename is dropped and the box closes.
    if (!experiment || !game->m_pLab || game->m_pLab->IndexOf(experiment) < 0) {
        game->m_nInputMode = kModeSaveAs;
        return true;
    }
    if (game->m_pLab->FindExperiment(name, experiment)) {
        game->ShowMessage(Clash(game, name, "already_exsists").GetBuffer(), 1);
        return false;
    }
    // The item's text is a number and a name parted by a space. The first token is kept, so "12
    // Ramp" renamed to "Bridge" becomes "12 Bridge".
    CNoltString number;
    item->text.Tokenize(number, 0, " ");
    CNoltString text;
    text.Format("%s %s", number.GetBuffer(), name);
    experiment->SetName(name);
    // The list text and the message follow only when SaveEditorLab returns nonzero.
    if (game->SaveEditorLab() != 0) {
        game->ShowMessage(game->Text("lab_saved"), 0);
        item->text = text.GetBuffer();
    }
    game->m_nInputMode = kModeSaveAs;
    return true;
}
