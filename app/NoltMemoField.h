// CNoltMemoField: a text over several lines, wrapped at blanks to the field's width, with a caret that
// clicks and arrow keys place and scrolling by whole lines. It draws nothing of its own (CMemo does).
// Every line holds at least one character of a word too wide for the field, and after an edit that
// shortens the text the view keeps a visible line.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "engine/gui/NoltWnd.h"

class CGfxResource;
class Nolt3D;

struct CMemoLine {
    std::string text;
    uint32_t start = 0;
};

class CNoltMemoField : public CNoltWnd {
    NOLT_DECLARE_CLASS(CNoltMemoField)

public:
    CNoltMemoField();

    void SetFont(CGfxResource* font) { m_pFont = font; }
    void SetRenderer(Nolt3D* renderer) { m_pRenderer = renderer; }
    void SetFontScale(float scaleX, float scaleY, float spacing);
    void SetLineHeight(uint32_t height) { m_nDesignLineHeight = height; }
    void SetEditable(bool editable) { m_bEditable = editable; }
    bool IsEditable() const { return m_bEditable; }

    void SetText(const char* text);
    const char* GetText() const { return m_Text.c_str(); }
    void ScrollUp();
    void ScrollDown();

    void OnSize(float scaleX, float scaleY) override;
    void OnMouse(CInputEvent* event) override;

    const std::vector<CMemoLine>& GetLines() const { return m_Lines; }
    // The index of the line in the top row; -1 when there is none.
    int32_t GetFirstVisible() const { return m_nFirstVisible; }
    uint32_t GetVisibleRows() const { return m_nVisibleRows; }
    uint32_t GetCaretLine() const { return m_nCaretLine; }
    uint32_t GetCaretColumn() const { return m_nCaretColumn; }
    uint32_t GetCaretIndex() const { return m_nCaretIndex; }
    uint32_t GetLineHeight() const { return m_nLineHeight; }

protected:
    float Width(const std::string& text, size_t length) const;
    void Layout();
    void CaretFromIndex();
    void CaretGeometry();
    // The column of the prefix of the text nearest to x (pixels from the field's left).
    uint32_t NearestColumn(const std::string& text, float x) const;

    std::string m_Text;
    std::vector<CMemoLine> m_Lines;
    uint32_t m_nLineHeight = 10;
    uint32_t m_nDesignLineHeight = 10;
    CGfxResource* m_pFont = nullptr;
    Nolt3D* m_pRenderer = nullptr;
    uint32_t m_nVisibleRows = 0;
    int32_t m_nFirstVisible = -1;
    uint32_t m_nCaretLine = 0;
    uint32_t m_nCaretColumn = 0;
    float m_fCaretX = 0.0f;
    uint32_t m_nCaretIndex = 0;
    uint32_t m_nCaretRow = 0;
    float m_fScaleX = 0.3f;
    float m_fScaleY = 0.3f;
    float m_fSpacing = 0.0f;
    float m_fDesignScaleX = 0.3f;
    float m_fDesignScaleY = 0.3f;
    bool m_bEditable = false;

private:
    void BreakParagraph(size_t start, size_t end, float width);
};
