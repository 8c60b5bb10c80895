// CWndDesktop: the full-screen window behind the 3D scene. It draws nothing of its own; it is the parent
// of the long-lived dialogs and of every question box the game opens, takes the GUI focus back when the
// mouse moves over the bare scene, and turns the file dialog's choice and the answers of the game's
// questions into the game logic's operations. Its Update also deletes the boxes that closed themselves
// since the last frame (CDeferredDestroy), before the children are updated.
#pragma once

#include <cstdint>

#include "engine/gui/NoltWnd.h"

class CQORApp;

class CWndDesktop : public CNoltWnd {
    NOLT_DECLARE_CLASS(CWndDesktop)

public:
    // The file dialog's desktop ID and the code it reports a choice with.
    static constexpr int32_t kFileDialogID = 9;
    static constexpr int32_t kExperimentDialogID = 5;
    static constexpr int32_t kExperimentListID = 3;
    // Bit 31 marks the answer of a question box; control notifications never carry it.
    static constexpr uint32_t kAnswerBit = 0x80000000u;

    CWndDesktop();
    ~CWndDesktop() override;

    HRESULT Update(double dt) override;
    void OnMouse(CInputEvent* event) override;
    void OnNotify(int32_t id, int32_t code) override;

    // The window ID of the message box whose answer the desktop waits for; 0 when none was asked.
    int32_t m_nQuestionBoxID;
    // The window ID of the open input box; 0 when none was opened.
    int32_t m_nInputBoxID;

private:
    CQORApp* App() const;
    void OnFileChosen(CQORApp* app);
    void OnYes(CQORApp* app);
    void OnNo(CQORApp* app);
    void CarryOutOverwrite(CQORApp* app);
};
