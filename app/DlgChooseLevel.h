// CDlgChooseLevel: the editor's list of the experiments of its lab (child 3, filled by the game). Its
// buttons load the selected experiment (1, or a double click), go back to the start screen (2), delete
// (6, or Delete in the list, after a question), move the selected experiment up (7) or down (8), scroll
// (4, 5), start a new experiment (9), import (10) or export (11) one through the file dialog and rename
// the selected one (12).
#pragma once

#include "app/DlgSkinWood.h"

class CMemoryChunk;
class CNoltListBox;
class CQORApp;

class CDlgChooseLevel : public CDlgSkinWood {
    NOLT_DECLARE_CLASS(CDlgChooseLevel)

public:
    static constexpr int32_t kLoadID = 1;
    static constexpr int32_t kBackID = 2;
    static constexpr int32_t kListID = 3;
    static constexpr int32_t kUpID = 4;
    static constexpr int32_t kDownID = 5;
    static constexpr int32_t kDeleteID = 6;
    static constexpr int32_t kMoveUpID = 7;
    static constexpr int32_t kMoveDownID = 8;
    static constexpr int32_t kImportID = 10;
    static constexpr int32_t kNewID = 9;
    static constexpr int32_t kExportID = 11;
    static constexpr int32_t kRenameID = 12;
    // The game's pending actions the dialog starts.
    static constexpr int32_t kActionLoad = 1;
    static constexpr int32_t kActionNew = 2;
    static constexpr int32_t kActionStartScreen = 3;
    static constexpr int32_t kPendingDelete = 7;
    static constexpr uint32_t kYesNoCancel = 22;

    CDlgChooseLevel();

    void OnNotify(int32_t id, int32_t code) override;

private:
    CNoltListBox* List() const;
    CMemoryChunk* Selected() const;
    void AskDelete(CQORApp* app, const char* text, const char* caption);
    void Move(CQORApp* app, bool down);
    void OpenFileDialog(CQORApp* app, bool import);
    void Load(CQORApp* app);
    void Leave(CQORApp* app, int32_t action);
    void Rename(CQORApp* app);
};
