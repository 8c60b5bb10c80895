// CDlgInputBox: asks the player for an experiment name: a wooden box with a caption, a wrapped question,
// an edit field (ID 10) and buttons as the message box has them. On Yes, or Return in the field, it saves
// the level under the name, renames the experiment of an experiment-list item, or reports the clash with
// another experiment (by the game's input mode); then it closes and answers its owner as the message box
// does.
#pragma once

#include "app/DlgQuestion.h"

class CEditBound;

class CDlgInputBox : public CDlgQuestion {
    NOLT_DECLARE_CLASS(CDlgInputBox)

public:
    static constexpr int32_t kEditID = 10;
    // The game's input modes as the box reads and writes them.
    static constexpr int32_t kModeSaveAs = 0;
    static constexpr int32_t kModeOverwriteAsked = 1;
    static constexpr int32_t kModeRename = 2;

    // 0, or E_FAIL as the message box's Create.
    HRESULT Create(const char* text, CNoltString* bound, uint32_t maxLength, CNoltWnd* owner, uint32_t flags,
                   const char* caption, const char* allowedChars, const char* initialText, CQORApp* app);
    void OnNotify(int32_t id, int32_t code) override;

    CEditBound* GetEdit() const;

private:
    void Accept(int32_t childID);
    // True when the box may close.
    bool SaveAs(CQORApp* app, const char* name);
    bool Rename(CQORApp* app, const char* name);
};
