// A dialog: a window whose rectangle and controls come from a layout file, a value script whose first
// section places the dialog and whose further sections each create one control by its registered class
// name. The dialog owns the controls its layout created and deletes them with itself.
#pragma once

#include "engine/gui/NoltWnd.h"

class CValueScript;

class CNoltDlg : public CNoltWnd {
    NOLT_DECLARE_CLASS(CNoltDlg)

public:
    CNoltDlg();
    ~CNoltDlg() override;

    // 0, or E_FAIL when the file holds no section; a bad control section is skipped (and logged).
    HRESULT LoadLayout(const char* path);
    HRESULT ReadDialogSection(CValueScript* section);
    HRESULT CreateControl(CValueScript* section);

private:
    void LogSkipped(CValueScript* section, const char* reason);

    CNoltWndList m_CreatedControls;
};
