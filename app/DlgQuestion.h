// CDlgQuestion: what the message box and the input box share: the question text wrapped in a text block,
// the button flags, the placement of the box centred on the design screen with one to three buttons
// under the text, the drawing of the text over the wooden skin, and the closing that answers the owner.
// The box owns the controls it makes and deletes them with itself.
#pragma once

#include <cstdint>

#include "app/DlgSkinWood.h"
#include "app/TextBlock.h"

class CQORApp;

class CDlgQuestion : public CDlgSkinWood {
public:
    // Button flags, each also the button's window ID.
    static constexpr uint32_t kYes = 2;
    static constexpr uint32_t kNo = 4;
    static constexpr uint32_t kOK = 8;
    static constexpr uint32_t kCancel = 16;
    static constexpr uint32_t kAnswerBit = 0x80000000u;
    static constexpr float kTextWidth = 400.0f;
    static constexpr float kBoxWidth = 460.0f;
    static constexpr float kTextScale = 0.5f;

    CDlgQuestion();
    ~CDlgQuestion() override;

    HRESULT Render(CNoltGame* owner) override;

    const CNoltString& GetQuestion() const { return m_Question; }
    uint32_t GetFlags() const { return m_dwFlags; }
    const CTextBlock* GetTextBlock() const { return m_pTextBlock; }

protected:
    // Stores owner, text, caption and flags and lays the text out; sizes and places the box `extra` units
    // higher than its text area. False when the application has no renderer.
    bool Place(const char* text, const char* caption, CNoltWnd* owner, uint32_t flags, CQORApp* app, float extra);
    // Makes the buttons of the flags in the order Yes, No, OK, Cancel (Cancel only while fewer than three
    // were made), their tops 60 units above the box's bottom. Labels are the keys, or their string-table
    // texts when `translate` is set.
    void MakeButtons(CQORApp* app, bool translate);
    // Appends the box to the owner's children with the owner's next child ID and scales it to the GUI.
    void Attach(CNoltWnd* owner, CQORApp* app);
    // Hides and unlinks the box (deleted after the input routing), then answers the owner with the ID of
    // the child that closed it.
    void Close(int32_t childID);

    CNoltString m_Question;
    uint32_t m_dwFlags;
    CTextBlock* m_pTextBlock;
};
