// The skinned one-line edit fields: CEditSkinWood (the engine's edit field in the wooden skin: a dark
// half-transparent box under a bordered frame, the text in the menu font and a blinking caret), and its
// two ready-made variants CEditNumber (four digits) and CEditString (32 characters: letters, digits,
// blank and the German umlauts).
#pragma once

#include "engine/gui/NoltEdit.h"

class CEditSkinWood : public CNoltEdit {
    NOLT_DECLARE_CLASS(CEditSkinWood)

public:
    static constexpr float kTextScale = 0.5f;
    // The caret shows for the first half of every half second of the frame's total time.
    static constexpr double kBlinkPeriod = 0.5;
    static constexpr double kBlinkOn = 0.25;

    HRESULT Render(CNoltGame* owner) override;
    void OnKey(CInputEvent* event) override;

    // True when the caret is drawn at that total time.
    bool IsCaretShown(double totalTime) const;
};

class CEditNumber : public CEditSkinWood {
    NOLT_DECLARE_CLASS(CEditNumber)

public:
    CEditNumber();
};

class CEditString : public CEditSkinWood {
    NOLT_DECLARE_CLASS(CEditString)

public:
    CEditString();
};
