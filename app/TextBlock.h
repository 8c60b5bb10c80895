// CTextBlock: a text broken into lines that fit a width in a bitmap font, drawn one line under the
// other. Words are separated by blanks only; a word wider than the whole width is cut to what fits;
// lines that do not fit the height are dropped (LinesNeeded tells how many a text would need).
#pragma once

#include <d3d8.h>

#include <cstdint>
#include <vector>

class CBitmapFont;
class CNoltGame;
class Nolt3D;

struct CTextLine {
    char* text;       // owned, NUL-terminated
    uint32_t length;  // characters of the text
    float width;      // at the layout's scale and spacing
};

class CTextBlock {
public:
    CTextBlock();
    virtual ~CTextBlock();
    CTextBlock(const CTextBlock&) = delete;
    CTextBlock& operator=(const CTextBlock&) = delete;

    void Layout(Nolt3D* renderer, const char* text, CBitmapFont* font, float scaleX, float scaleY, float spacing,
                float lineGap, float maxWidth, float maxHeight);
    // Draws the kept lines with the owner's renderer; the caller has bound the font texture and set the
    // blending. x and y are the block's top-left corner in screen pixels.
    HRESULT Draw(CNoltGame* owner, float x, float y, float angle, uint32_t textureWidth, uint32_t textureHeight,
                 float depth, D3DCOLOR colour, float scaleX, float scaleY);
    void Clear();

    // The number of lines the text breaks into at that width, with no height limit.
    static int32_t LinesNeeded(Nolt3D* renderer, const char* text, CBitmapFont* font, float scaleX, float spacing,
                               float maxWidth);

    int32_t GetLineCount() const { return static_cast<int32_t>(m_Lines.size()); }
    const CTextLine& GetLine(int32_t index) const { return *m_Lines[static_cast<size_t>(index)]; }
    float GetScaleX() const { return m_fScaleX; }
    float GetScaleY() const { return m_fScaleY; }
    float GetLineHeight() const { return m_fLineHeight; }

private:
    struct Breaker;
    void Append(CTextLine* line);

    std::vector<CTextLine*> m_Lines;
    CBitmapFont* m_pFont;
    Nolt3D* m_pRenderer;
    float m_fScaleX;
    float m_fScaleY;
    float m_fSpacing;
    float m_fLineGap;
    float m_fMaxWidth;
    float m_fMaxHeight;
    float m_fLineHeight;
};
