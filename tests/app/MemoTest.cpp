// The memo field with the menu font: the layout table, the narrow field that still ends, the view after
// an edit that shortens the text, the caret keys and editing.
#include "app/Memo.h"

#include "DialogFixture.h"
#include "app/QORApp.h"
#include "engine/render/GfxResource.h"
#include "engine/render/Nolt3D.h"

namespace dialogs {
namespace {

// Opens the layout to the test, which sets the top line as a scrolled view had it.
class MemoProbe : public CMemo {
public:
    using CNoltMemoField::Layout;
    void SetFirstVisible(int32_t line) { m_nFirstVisible = line; }
};

class MemoTest : public DialogTest {
protected:
    void SetUp() override
    {
        DialogTest::SetUp();
        Desktop().AddChild(&m_Memo, 63);
        m_Memo.SetGame(&Started());
        m_Memo.SetFont(Started().GetMenuFont());
        m_Memo.SetRenderer(Started().GetRenderer());
        m_Memo.SetFontScale(0.5f, 0.5f, 0.0f);
        m_Memo.SetLineHeight(20);
        m_Memo.OnSize(1.0f, 1.0f);
        SetWidth(800);
        m_Memo.Show();
    }
    void TearDown() override
    {
        Desktop().RemoveChildNode(Desktop().GetChildren().Find(&m_Memo));
        DialogTest::TearDown();
    }
    void SetWidth(int32_t width)
    {
        m_Memo.SetDesignRect(100, 100, 100 + width, 160);
        m_Memo.SetScreenRect(100, 100, 100 + width, 160);
    }
    float Width(const char* text)
    {
        CBitmapFont* font = Started().GetMenuFont()->GetFont();
        return Started().GetRenderer()->GetTextWidth(text, static_cast<uint32_t>(std::strlen(text)), font, 0.5f, 0);
    }
    std::vector<std::string> Lines()
    {
        std::vector<std::string> texts;
        for (const CMemoLine& line : m_Memo.GetLines())
            texts.push_back(line.text);
        return texts;
    }
    MemoProbe m_Memo;
};

using Texts = std::vector<std::string>;

TEST_F(MemoTest, TheLayoutBreaksParagraphsAndEndsWithTheRightLastLine)
{
    const struct {
        const char* text;
        Texts lines;
    } kCases[] = {
        {"", {}},
        {"fits", {"fits", ""}},
        {"ends blank ", {"ends blank  "}},
        {"one\n\ntwo", {"one", "", "two", ""}},
        {"broken\n", {"broken", ""}},
    };
    for (const auto& c : kCases) {
        m_Memo.SetText(c.text);
        EXPECT_EQ(Lines(), c.lines) << c.text;
    }
    SetWidth(static_cast<int32_t>(Width("alpha beta")) + 1);
    m_Memo.SetText("alpha beta gamma");
    EXPECT_EQ(Lines(), (Texts{"alpha", "beta", "gamma", ""}));
    EXPECT_EQ(m_Memo.GetLines()[2].start, 11u);
}

// A word wider than the field is cut at the last character that fits; a field narrower than any one
// character still takes one character a line, and the layout ends.
TEST_F(MemoTest, WordsWiderThanTheFieldAreCutAndEveryLineTakesACharacter)
{
    SetWidth(static_cast<int32_t>(Width("abc")) + 1);
    m_Memo.SetText("abcdefg");
    EXPECT_EQ(Lines(), (Texts{"abc", "def", "g", ""}));
    SetWidth(1);
    m_Memo.SetText("ab cd");
    EXPECT_EQ(Lines(), (Texts{"a", "b", "c", "d", ""}));
}

TEST_F(MemoTest, AnEditThatShortensTheTextKeepsAVisibleLine)
{
    m_Memo.SetText("a\nb\nc\nd\ne");
    m_Memo.SetFirstVisible(5);
    m_Memo.SetText("a\nb");
    m_Memo.SetFirstVisible(4);  // as the view was before the text lost its lines
    m_Memo.Layout();
    EXPECT_EQ(m_Memo.GetFirstVisible(), 2);  // the last line
}

TEST_F(MemoTest, AnEditableMemoTakesCharactersBreaksAndDeletesButNoControlCharacters)
{
    m_Memo.SetEditable(true);
    m_Memo.SetText("");
    CNoltWnd::SetFocusWindow(&m_Memo);
    Type("hi");
    Key(DIK_RETURN);
    Type("x");
    Key(DIK_TAB);
    Key(DIK_ESCAPE);
    EXPECT_STREQ(m_Memo.GetText(), "hi\nx");
    EXPECT_EQ(m_Memo.GetCaretLine(), 1u);
    Key(DIK_UP);
    EXPECT_EQ(m_Memo.GetCaretIndex(), 1u);  // the column nearest the caret's x
    Key(DIK_BACK);
    Key(DIK_DELETE);
    EXPECT_STREQ(m_Memo.GetText(), "\nx");
    m_Memo.SetEditable(false);
    Type("zz");
    EXPECT_STREQ(m_Memo.GetText(), "\nx");
    Key(DIK_RIGHT);
    EXPECT_EQ(m_Memo.GetCaretIndex(), 1u);
}

TEST_F(MemoTest, AClickPlacesTheCaretAndARowBelowTheTextLeavesIt)
{
    m_Memo.SetText("first\nsecond");
    Click(100 + static_cast<int>(Width("sec")), 100 + 25);
    EXPECT_EQ(m_Memo.GetCaretLine(), 1u);
    EXPECT_EQ(m_Memo.GetCaretColumn(), 3u);
    m_Memo.SetText("one");
    Click(300, 100 + 45);  // the third row: below the two lines
    EXPECT_EQ(m_Memo.GetCaretIndex(), 0u);
    EXPECT_EQ(m_Memo.Render(nullptr), E_FAIL);
}

}  // namespace
}  // namespace dialogs
