// CNoltMemoField: layout, caret placement, clicks and scrolling.
#include "app/NoltMemoField.h"

#include <cmath>

#include "engine/frame/NoltGame.h"
#include "engine/input/NoltMiniInput.h"
#include "engine/render/GfxResource.h"
#include "engine/render/Nolt3D.h"

// Cuts the text into lines that remember where they start in it, and keeps a caret in three forms:
// an index into the text, a line with a column, and a pixel position with a row. Layout rebuilds
// the lines from the text. CaretFromIndex derives the second form from the first and CaretGeometry
// the third from the second, so after a change they run in that order. Scrolling moves only the
// first visible line.
NOLT_IMPLEMENT_CLASS(CNoltMemoField, CNoltWnd);

CNoltMemoField::CNoltMemoField() { ModifyStyle(kStyleDraggable, kStyleFocusable); }

void CNoltMemoField::SetFontScale(float scaleX, float scaleY, float spacing)
{
    // The two scales reach the measuring and drawing only through the next OnSize; the spacing
    // counts at once.
    m_fDesignScaleX = scaleX;
    m_fDesignScaleY = scaleY;
    m_fSpacing = spacing;
}

float CNoltMemoField::Width(const std::string& text, size_t length) const
{
    CBitmapFont* font = m_pFont ? m_pFont->GetFont() : nullptr;
    // With no font or renderer every width is 0, so in a field of positive width each paragraph
    // stays one line.
    if (!font || !m_pRenderer || length == 0)
        return 0.0f;
    return m_pRenderer->GetTextWidth(text.c_str(), static_cast<uint32_t>(length), font, m_fScaleX, m_fSpacing);
}

void CNoltMemoField::SetText(const char* text)
{
    m_Text = text ? text : "";
    // Set before Layout, which otherwise would carry over the old text's top line.
    m_nFirstVisible = 0;
    Layout();
    m_nCaretLine = m_nCaretColumn = m_nCaretIndex = m_nCaretRow = 0;
    m_fCaretX = 0.0f;
    m_nFirstVisible = m_Lines.empty() ? -1 : 0;
}

// A word wider than the field is cut after the last character that fits, but never before its first, so
// that every line takes at least one character and the layout always ends.
void CNoltMemoField::BreakParagraph(size_t start, size_t end, float width)
{
    size_t s = start;
    while (s < end) {
        // The rest must be strictly narrower than the field; it then becomes the paragraph's last
        // line.
        if (Width(m_Text.substr(s, end - s), end - s) < width) {
            m_Lines.push_back(CMemoLine{m_Text.substr(s, end - s), static_cast<uint32_t>(s)});
            return;
        }
        std::string trial;
        size_t position = s;
        size_t lastWord = s;
        int words = 0;
        // Adds word after word until the trial is too wide or the paragraph ends; lastWord is the
        // start of the word added last.
        while (position <= end) {
            size_t blank = m_Text.find(' ', position);
            if (blank == std::string::npos || blank > end)
                blank = end;
            lastWord = position;
            trial += m_Text.substr(position, blank - position) + " ";
            ++words;
            position = blank + 1;
            if (Width(trial, trial.size()) >= width || blank >= end)
                break;
        }
        // The last word moves to the next line and the blank before it is dropped. If "one two
        // three" gets too wide with "three", lastWord is 8, the line is "one two" and the next one
        // starts at 8. This holds at the paragraph's end too, as the whole rest was found too wide
        // above.
        if (words > 1) {
            m_Lines.push_back(CMemoLine{m_Text.substr(s, lastWord - 1 - s), static_cast<uint32_t>(s)});
            s = lastWord;
            continue;
        }
        size_t wordEnd = m_Text.find(' ', s);
        if (wordEnd == std::string::npos || wordEnd > end)
            wordEnd = end;
        size_t length = wordEnd - s;
        if (length == 0) {
            ++s;  // a blank that does not fit alone belongs to no line
            continue;
        }
        while (length > 1 && Width(m_Text.substr(s, length), length) >= width)
            --length;
        m_Lines.push_back(CMemoLine{m_Text.substr(s, length), static_cast<uint32_t>(s)});
        s += length;
    }
}

// An edit that leaves the remembered top line past the end shows the last line in the top row.
void CNoltMemoField::Layout()
{
    const int32_t remembered = m_nFirstVisible;
    m_Lines.clear();
    m_nVisibleRows = 0;
    if (m_Text.empty()) {
        m_nFirstVisible = -1;
        return;
    }
    const float width = static_cast<float>(m_rcScreen.right - m_rcScreen.left);
    // "ab\n\ncd" gives "ab" at 0, an empty line at 3 and "cd" at 4; the line breaks themselves
    // belong to no line.
    for (size_t p = 0; p < m_Text.size();) {
        size_t end = m_Text.find('\n', p);
        if (end == std::string::npos)
            end = m_Text.size();
        if (end == p)
            m_Lines.push_back(CMemoLine{std::string(), static_cast<uint32_t>(p)});
        else
            BreakParagraph(p, end, width);
        p = end + 1;
    }
    // The last line ends in an extra blank or is an empty line at the end of the text. The extra
    // blank is not in m_Text, which OnMouse allows for.
    if (m_Text.back() == ' ' && !m_Lines.empty())
        m_Lines.back().text += ' ';
    else
        m_Lines.push_back(CMemoLine{std::string(), static_cast<uint32_t>(m_Text.size())});
    const int32_t last = static_cast<int32_t>(m_Lines.size()) - 1;
    m_nFirstVisible = remembered < 0 ? 0 : (remembered > last ? last : remembered);
    // Counts whole rows only: 105 pixels at height 10 give 10. A line height of 0, possible at
    // small scales, leaves no rows and avoids a division by zero.
    if (m_nLineHeight > 0)
        m_nVisibleRows = static_cast<uint32_t>(m_rcScreen.bottom - m_rcScreen.top) / m_nLineHeight;
}

void CNoltMemoField::CaretFromIndex()
{
    for (size_t i = 0; i < m_Lines.size(); ++i) {
        const CMemoLine& line = m_Lines[i];
        // Both ends count as inside, so where a long word was cut the same index fits two lines:
        // "abcd" at 0 and "ef" at 4 share index 4. The loop goes on and the later line wins.
        if (m_nCaretIndex < line.start || m_nCaretIndex > line.start + line.text.size())
            continue;
        m_nCaretLine = static_cast<uint32_t>(i);
        m_nCaretColumn = m_nCaretIndex - line.start;
        if (i + 1 < m_Lines.size() && m_Lines[i + 1].text.empty())
            break;
    }
}

void CNoltMemoField::CaretGeometry()
{
    if (m_nCaretLine >= m_Lines.size()) {
        m_fCaretX = 0.0f;
        return;
    }
    m_fCaretX = Width(m_Lines[m_nCaretLine].text, m_nCaretColumn);
    m_nCaretRow = m_nCaretLine - static_cast<uint32_t>(m_nFirstVisible < 0 ? 0 : m_nFirstVisible);
}

uint32_t CNoltMemoField::NearestColumn(const std::string& text, float x) const
{
    uint32_t best = 0;
    float distance = std::fabs(x);
    for (size_t length = 1; length <= text.size(); ++length) {
        const float next = std::fabs(x - std::floor(Width(text, length)));
        // Stops when the distance no longer shrinks; a tie keeps the shorter prefix. With prefix
        // widths 6, 12 and 18, x = 14 gives the distances 14, 8, 2, 4 and so column 2, while x = 9
        // gives column 1.
        if (next >= distance)
            break;
        distance = next;
        best = static_cast<uint32_t>(length);
    }
    return best;
}

void CNoltMemoField::ScrollUp()
{
    if (!m_Lines.empty() && m_nFirstVisible > 0)
        --m_nFirstVisible;
}

void CNoltMemoField::ScrollDown()
{
    const int32_t last = static_cast<int32_t>(m_Lines.size()) - 1;
    if (m_Lines.empty() || m_nFirstVisible < 0 || m_nFirstVisible >= last)
        return;
    // Goes one line further than a full view: of 10 lines in 4 rows the top line can reach 7,
    // where 3 lines remain and scrolling stops.
    if (static_cast<uint32_t>(m_Lines.size() - static_cast<size_t>(m_nFirstVisible)) >= m_nVisibleRows)
        ++m_nFirstVisible;
}

void CNoltMemoField::OnSize(float scaleX, float scaleY)
{
    // Computed from the design values each time, so repeated resizing does not add up. The height
    // is truncated: 10 at scale 1.25 gives 12.
    m_nLineHeight = static_cast<uint32_t>(m_nDesignLineHeight * scaleY);
    m_fScaleX = scaleX * m_fDesignScaleX;
    m_fScaleY = scaleY * m_fDesignScaleY;
}

// A row is the first whose bottom edge lies at or below the cursor; a click below the last line leaves
// the caret where it was.
void CNoltMemoField::OnMouse(CInputEvent* event)
{
    if (event->type != CInputEvent::kButtonDown || event->code != 0 || m_nVisibleRows == 0 || !m_pGame)
        return;
    POINT cursor;
    m_pGame->GetInput()->GetMousePos(&cursor);
    uint32_t target = m_nCaretLine;
    for (uint32_t r = 0; r < m_nVisibleRows; ++r) {
        // With the field's top at 100 and height 10, a cursor at 115 lies past the first bottom
        // edge, 110, and within the second, 120: row 1.
        if (m_rcScreen.top + static_cast<LONG>((r + 1) * m_nLineHeight) >= cursor.y) {
            target = static_cast<uint32_t>(m_nFirstVisible < 0 ? 0 : m_nFirstVisible) + r;
            break;
        }
    }
    if (target >= m_Lines.size())
        return;
    m_nCaretLine = target;
    const CMemoLine& line = m_Lines[m_nCaretLine];
    uint32_t column = NearestColumn(line.text, static_cast<float>(cursor.x - m_rcScreen.left));
    // Makes up for the blank that Layout added: "ab " is held as "ab  ", and a click at its far
    // right gives column 4, reduced to 3, the end of the text.
    if (m_nCaretLine + 1 == m_Lines.size() && !line.text.empty() && line.text.back() == ' ' && column > 0)
        --column;
    m_nCaretIndex = line.start + column;
    // Run again because an index at a cut inside a word belongs to the following line.
    CaretFromIndex();
    CaretGeometry();
}
