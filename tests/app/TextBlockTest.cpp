// The text block's wrapping with a font whose every character is 10 units wide and 20 high: lines as a
// table of texts, widths and heights, and the drawing scales it keeps.
#include <gtest/gtest.h>

#include <fstream>
#include <string>
#include <vector>

#include "TestFiles.h"
#include "app/TextBlock.h"
#include "engine/render/BitmapFont.h"
#include "engine/render/Nolt3D.h"

namespace {

class TextBlockTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        std::string metrics(CBitmapFont::kFileSize, '\0');
        metrics[0] = 20;  // cell height
        for (int code = 0; code < 256; ++code)
            metrics[2 + code * 6 + 4] = 10;  // width
        const std::string path = m_Dir / "fixed.fnt";
        test_files::Write(path, metrics);
        ASSERT_EQ(m_Font.Load(path.c_str()), 0);
    }
    std::vector<std::string> Lines(const char* text, float width, float height)
    {
        CTextBlock block;
        block.Layout(&m_Renderer, text, &m_Font, 1.0f, 1.0f, 0.0f, 0.0f, width, height);
        std::vector<std::string> lines;
        for (int32_t i = 0; i < block.GetLineCount(); ++i)
            lines.push_back(block.GetLine(i).text);
        return lines;
    }

    test_files::TempDir m_Dir;
    Nolt3D m_Renderer;
    CBitmapFont m_Font;
};

struct WrapCase {
    const char* text;
    float width;
    float height;
    std::vector<std::string> lines;
};

TEST_F(TextBlockTest, WrapsAtBlanksCutsLongWordsAndDropsWhatTheHeightCannotHold)
{
    const WrapCase cases[] = {
        {"ab cd ef", 60, 100, {"ab cd ", "ef "}},      // "ab cd " is 60 wide: the blank counts
        {"ab  cd", 100, 100, {"ab cd "}},              // two blanks are one separator
        {"abcdefghij xy", 50, 100, {"abcde", "xy "}},  // the cut word loses its tail
        {"a\nb c", 100, 100, {"a\nb c "}},             // a line feed stays inside its word
        {"ab cd ef gh", 30, 45, {"ab ", "cd "}},       // room for two lines only
        {"ab cd", 30, 20, {}},                         // a height of one line holds none
        {"ab cd", 30, 21, {"ab "}},                    // a little more holds one
        {"   ", 100, 100, {}},
        {"", 100, 100, {}},
        {"ab", 0, 100, {}},
    };
    for (const WrapCase& c : cases) {
        SCOPED_TRACE(c.text);
        EXPECT_EQ(Lines(c.text, c.width, c.height), c.lines);
    }
}

TEST_F(TextBlockTest, LinesNeededCountsEveryLineWithoutAHeightLimit)
{
    EXPECT_EQ(CTextBlock::LinesNeeded(&m_Renderer, "ab cd ef gh", &m_Font, 1.0f, 0.0f, 30), 4);
    EXPECT_EQ(CTextBlock::LinesNeeded(&m_Renderer, "   ", &m_Font, 1.0f, 0.0f, 30), 0);
}

TEST_F(TextBlockTest, KeepsTheMeasuredWidthsAndTakesTheDrawingScales)
{
    CTextBlock block;
    block.Layout(&m_Renderer, "ab cd", &m_Font, 0.5f, 0.5f, 0.0f, 0.0f, 100, 100);
    ASSERT_EQ(block.GetLineCount(), 1);
    EXPECT_EQ(block.GetLine(0).width, 30.0f);  // six characters at half width
    EXPECT_EQ(block.GetLineHeight(), 10.0f);
    EXPECT_EQ(block.Draw(nullptr, 0, 0, 0, 256, 256, 0.5f, 0xFFFFFFFF, 2.0f, 3.0f), 0);
    EXPECT_EQ(block.GetScaleX(), 2.0f);
    EXPECT_EQ(block.GetScaleY(), 3.0f);
}

}  // namespace
