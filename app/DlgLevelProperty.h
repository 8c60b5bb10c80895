// CDlgLevelProperty: the editor's properties of the current experiment: its instruction text (an
// editable memo, child 2), its number (5), a name field (6), its wall background (choice 7) and its
// gravity (choice 13). The background and the gravity take effect as they are stepped; the text and the
// number when the accept button (1) is pressed.
#pragma once

#include "app/DlgMemoBox.h"

class CBtnChoose;

class CDlgLevelProperty : public CDlgMemoBox {
    NOLT_DECLARE_CLASS(CDlgLevelProperty)

public:
    static constexpr int32_t kAcceptID = 1;
    static constexpr int32_t kNumberID = 5;
    static constexpr int32_t kNameID = 6;
    static constexpr int32_t kWallID = 7;
    static constexpr int32_t kGravityID = 13;

    void SetNumber(int32_t number);
    // The leading decimal number of the number field, 0 when there is none.
    int32_t GetNumber() const;
    void SetName(const char* name);
    const char* GetName() const;

    // Fills the two choices, selects the given wall and gravity (none when the index is unknown), shows
    // the dialog and focuses its first control.
    void Open(int32_t wall, int32_t gravity);
    void OnNotify(int32_t id, int32_t code) override;

private:
    CBtnChoose* Choice(int32_t id) const;
    void Fill(int32_t id, const char* const* keys, int32_t count, int32_t selected);
};
