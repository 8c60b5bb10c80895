// CTextBlock: word wrapping at a width and drawing of the kept lines.
#include "app/TextBlock.h"

#include <d3dx8.h>

#include <cstring>
#include <string>

#include "engine/frame/Nolt3DGame.h"
#include "engine/render/BitmapFont.h"
#include "engine/render/Nolt3D.h"

// The wrapping shared by Layout and LinesNeeded: words in order, each line ending with one blank except
// a cut word; a line that would start below the height limit ends the text.
struct CTextBlock::Breaker {
    Nolt3D* renderer;
    CBitmapFont* font;
    float scale;
    float spacing;
    float maxWidth;

    float Width(const std::string& text) const
    {
        return renderer->GetTextWidth(text.c_str(), static_cast<uint32_t>(text.size()), font, scale, spacing);
    }

    // Calls take(line, width) for each line while it returns true.
    template <typename Take>
    void Run(const char* text, Take take) const
    {
        std::string line;
        // Tells "no line begun" from an empty line: text of blanks alone yields no line, while a
        // word cut down to nothing still yields one.
        bool open = false;
        float remaining = 0.0f;
        for (const char* p = text; *p;) {
            // Runs of blanks collapse, and only the blank separates words; a tab or line break
            // stays inside its word.
            if (*p == ' ') {
                ++p;
                continue;
            }
            const char* end = std::strchr(p, ' ');
            std::string word = end ? std::string(p, end) : std::string(p);
            // Moves past the whole word before any cutting, so the cut-off end of an overlong word
            // is dropped and not carried to the next line.
            p += word.size();
            const float w = Width(word);
            // The word is tested without its trailing blank: with 70 units left, a word 70 wide
            // still fits. The blank may then push the remainder below zero, which sends the next
            // word to a new line.
            if (open && w <= remaining) {
                line += word + " ";
            } else {
                if (open && !take(line, Width(line)))
                    return;
                line.clear();
                open = true;
                if (w <= maxWidth) {
                    line = word + " ";
                } else {
                    // Drops one character at a time until the word fits. The empty check ends the
                    // loop when even a single character is too wide.
                    while (!word.empty() && Width(word) > maxWidth)
                        word.pop_back();
                    line = word;
                }
            }
            // The line is measured as a whole, so its trailing blank and the spacing count too.
            remaining = maxWidth - Width(line);
        }
        // A line is otherwise handed over only when the next word does not fit, so the last one is
        // delivered here.
        if (open)
            take(line, Width(line));
    }
};

CTextBlock::CTextBlock()
    : m_pFont(nullptr), m_pRenderer(nullptr), m_fScaleX(1.0f), m_fScaleY(1.0f), m_fSpacing(0.0f), m_fLineGap(0.0f),
      m_fMaxWidth(0.0f), m_fMaxHeight(0.0f), m_fLineHeight(0.0f)
{}

CTextBlock::~CTextBlock() { Clear(); }

// The block owns its records and their text arrays, so a line given to Append must come from new,
// with its text from new[].
void CTextBlock::Clear()
{
    for (CTextLine* line : m_Lines) {
        delete[] line->text;
        delete line;
    }
    m_Lines.clear();
}

void CTextBlock::Append(CTextLine* line) { m_Lines.push_back(line); }

void CTextBlock::Layout(Nolt3D* renderer, const char* text, CBitmapFont* font, float scaleX, float scaleY,
                        float spacing, float lineGap, float maxWidth, float maxHeight)
{
    // Clearing comes before the checks, so a refused layout leaves an empty block and not the
    // previous text.
    Clear();
    if (!renderer || !font || !text)
        return;
    // The height of cell 0 stands for every line, whichever characters it holds.
    m_fLineHeight = static_cast<float>(font->GetCell(0).height) * scaleY;
    if (maxWidth <= 0.0f || maxHeight <= 0.0f || maxHeight <= m_fLineHeight)
        return;
    m_pRenderer = renderer;
    m_pFont = font;
    m_fScaleX = scaleX;
    m_fScaleY = scaleY;
    m_fSpacing = spacing;
    m_fLineGap = lineGap;
    m_fMaxWidth = maxWidth;
    m_fMaxHeight = maxHeight;
    float remainingHeight = maxHeight;
    const Breaker breaker{renderer, font, scaleX, spacing, maxWidth};
    breaker.Run(text, [&](const std::string& line, float width) {
        // Returning false ends the breaking. With a limit of 45, lines of 20 and a gap of 5, the
        // remainder goes 45, 20, -5: two lines are kept and a third is refused.
        if (remainingHeight < m_fLineHeight)
            return false;
        // One extra character holds the terminating zero, which length does not count.
        CTextLine* record = new CTextLine{new char[line.size() + 1], static_cast<uint32_t>(line.size()), width};
        std::memcpy(record->text, line.c_str(), line.size() + 1);
        Append(record);
        remainingHeight -= lineGap * scaleY + m_fLineHeight;
        return true;
    });
}

// Uses the same breaking as Layout but keeps nothing and knows no height limit, so it also counts
// lines that Layout would leave out. The counts agree only for the same font, scale, spacing and
// width.
int32_t CTextBlock::LinesNeeded(Nolt3D* renderer, const char* text, CBitmapFont* font, float scaleX, float spacing,
                                float maxWidth)
{
    if (!renderer || !font || !text || maxWidth <= 0.0f)
        return 0;
    int32_t count = 0;
    const Breaker breaker{renderer, font, scaleX, spacing, maxWidth};
    breaker.Run(text, [&count](const std::string&, float) {
        ++count;
        return true;
    });
    return count;
}

HRESULT CTextBlock::Draw(CNoltGame* owner, float x, float y, float angle, uint32_t textureWidth, uint32_t textureHeight,
                         float depth, D3DCOLOR colour, float scaleX, float scaleY)
{
    m_fScaleX = scaleX;
    m_fScaleY = scaleY;
    CNolt3DGame* game = dynamic_cast<CNolt3DGame*>(owner);
    // Without a successful Layout there is no font, and the call returns 0 with nothing drawn.
    if (!game || !m_pFont)
        return 0;
    CGUIScale scale;
    owner->GetGUIScale(&scale);
    Nolt3D* renderer = game->GetRenderer();
    D3DXMATRIX toCentre, rotation, back, place;
    // These matrices turn the text about the centre of the layout area, given by the maximum width
    // and height and not by the lines' real extent.
    D3DXMatrixTranslation(&toCentre, -m_fMaxWidth * 0.5f, -m_fMaxHeight * 0.5f, 0.0f);
    D3DXMatrixRotationZ(&rotation, angle);
    D3DXMatrixTranslation(&back, m_fMaxWidth * 0.5f, m_fMaxHeight * 0.5f, 0.0f);
    D3DXMatrixTranslation(&place, x, y, 0.0f);
    float offset = 0.0f;
    for (const CTextLine* line : m_Lines) {
        D3DXMATRIX matrix;
        // The order matters: the line is first moved down to its row, then turned, so that all
        // lines rotate as one block. Shifting after the rotation would stack tilted lines straight
        // down.
        D3DXMatrixTranslation(&matrix, 0.0f, offset, 0.0f);
        D3DXMatrixMultiply(&matrix, &matrix, &toCentre);
        D3DXMatrixMultiply(&matrix, &matrix, &rotation);
        D3DXMatrixMultiply(&matrix, &matrix, &back);
        D3DXMatrixMultiply(&matrix, &matrix, &place);
        renderer->DrawTextTransformed(D3DXVECTOR3(0.0f, 0.0f, depth), matrix, line->text, line->length, m_pFont,
                                      textureWidth, textureHeight, colour, scaleX, scaleY, m_fSpacing);
        // The stored line height already contains Layout's vertical scale and takes the GUI scale
        // here, while the gap takes this call's scaleY. A height of 20 at GUI scale 0.5 and a gap
        // of 4 at scaleY 0.5 give 10 + 2 = 12 per line.
        offset += scale.fScaleY * m_fLineHeight + m_fLineGap * scaleY;
    }
    return 0;
}
