// CDlgMessageBox: a question or a message to the player: a wooden box with a caption, a wrapped text and
// one to three buttons of Yes (2), No (4), OK (8) and Cancel (16). Made by CQORApp::ShowMessageBox for each
// question; when a button answers, the box closes itself and its owner receives OnNotify(box ID, button
// flag | 0x80000000).
#pragma once

#include "app/DlgQuestion.h"

class CDlgMessageBox : public CDlgQuestion {
    NOLT_DECLARE_CLASS(CDlgMessageBox)

public:
    // 0, or E_FAIL for a null text or owner, flags 0, or an application without a renderer.
    HRESULT Create(const char* text, const char* caption, CNoltWnd* owner, uint32_t flags, CQORApp* app);
    void OnNotify(int32_t id, int32_t code) override;
};
