/*
 * Checks CNoltString by what it returns: its two empty states, copying, number conversion,
 * editing, searching, formatting and splitting into tokens. Most tests feed a table of cases to
 * fresh strings and compare through Str, which keeps a string without a block apart from one
 * holding empty text. Searches and tokenizers share one convention: -1 means nothing was found or
 * nothing is left, and another tokenizer result is the start index for the next call.
 */
#include "engine/core/NoltString.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <string>

namespace {

// The length is passed along, so a wrong length or a terminator inside the text shows in the
// comparison instead of being cut off.
std::string Str(const CNoltString& s) { return s.GetBuffer() ? std::string(s.GetBuffer(), s.GetLength()) : "<null>"; }

}  // namespace

// The two empty states (no block, empty text) behave alike when read, and differ only in the buffer and in
// what assigning from them does.
TEST(NoltString, NullBufferAndEmptyTextAreDistinctEmptyStates)
{
    CNoltString none;
    CNoltString fromNull(static_cast<const char*>(nullptr));
    CNoltString emptyText("");
    for (const CNoltString* s : {&none, &fromNull, &emptyText}) {
        EXPECT_TRUE(s->IsEmpty());
        EXPECT_EQ(s->GetLength(), 0u);
        EXPECT_TRUE(*s == "");
        EXPECT_TRUE(*s == CNoltString(""));
        EXPECT_EQ(s->ToInt(), 0);
        EXPECT_EQ(s->ToFloat(), 0.0);
        // Even an empty search text is not found in an empty string.
        EXPECT_EQ(s->Find(0, ""), -1);
        EXPECT_STREQ(s->Text(), "");
    }
    EXPECT_EQ(none.GetBuffer(), nullptr);
    EXPECT_EQ(fromNull.GetBuffer(), nullptr);
    ASSERT_NE(emptyText.GetBuffer(), nullptr);
    // A copy keeps the state of its source: no block stays no block, and empty text gets a block
    // of its own.
    EXPECT_EQ(CNoltString(none).GetBuffer(), nullptr);
    EXPECT_NE(CNoltString(emptyText).GetBuffer(), nullptr);

    // Assigning from a string without a block, or from a null pointer, leaves the target as it
    // was. To clear a string, assign empty text or call Empty, which also gives up the block.
    CNoltString target("keep");
    target = none;
    EXPECT_EQ(Str(target), "keep");
    target = static_cast<const char*>(nullptr);
    EXPECT_EQ(Str(target), "keep");
    target = emptyText;
    EXPECT_EQ(Str(target), "");
    target = "x";
    target.Empty();
    EXPECT_EQ(target.GetBuffer(), nullptr);
}

TEST(NoltString, ConstructionCopyAndComparison)
{
    CNoltString a("abc");
    CNoltString b(a);
    // Each copy owns its buffer, so the insertion into b must not show in a.
    EXPECT_NE(a.GetBuffer(), b.GetBuffer());
    b.Insert(3, "d");
    EXPECT_EQ(Str(a), "abc");
    EXPECT_TRUE(b == "abcd");
    EXPECT_FALSE(a == "ab");
    EXPECT_FALSE(a == "ABC");
    EXPECT_FALSE(a == b);
    EXPECT_EQ(Str(CNoltString('z')), "z");
    const CNoltString& same = a;
    a = same;
    EXPECT_EQ(Str(a), "abc");
    // The source points into the string's own buffer, so the assignment has to take the text from
    // there before that buffer is freed or overwritten.
    a = a.GetBuffer() + 1;
    EXPECT_EQ(Str(a), "bc");
}

TEST(NoltString, NumberConversion)
{
    // ToInt stops at the first character that is no digit, while ToFloat also reads a fraction and
    // an exponent: "1e2" is 1 for the one and 100.0 for the other. Text that starts with no number
    // gives 0.
    struct Case {
        const char* text;
        int i;
        double f;
    } cases[] = {
        {"  42abc", 42, 42.0}, {"-7", -7, -7.0}, {"+3.75", 3, 3.75}, {"x1", 0, 0.0}, {"1e2", 1, 100.0},
    };
    for (const Case& c : cases) {
        CNoltString s(c.text);
        EXPECT_EQ(s.ToInt(), c.i) << c.text;
        EXPECT_DOUBLE_EQ(s.ToFloat(), c.f) << c.text;
    }
    CNoltString f;
    // Assigning a float writes it with six decimals, as %f does.
    f = 2.0f;
    EXPECT_EQ(Str(f), "2.000000");
    f = 1.5f;
    EXPECT_EQ(Str(f), "1.500000");
}

TEST(NoltString, InsertDeleteMid)
{
    // The meaning of a and b depends on op. For insert, a is the index and b is unused; for
    // delete, a is the index and b a count, so 1, 2 on "abcd" leaves "ad"; for mid, b is the index
    // after the last character, so 1, 3 gives "bc". An end at or before the start gives empty
    // text.
    struct Case {
        const char* text;
        const char* op;
        uint32_t a, b;
        const char* insert;
        const char* expect;
    } cases[] = {
        {"abcd", "insert", 0, 0, "XY", "XYabcd"},
        {"abcd", "insert", 2, 0, "XY", "abXYcd"},
        {"abcd", "insert", 4, 0, "XY", "abcdXY"},
        {"abcd", "insert", 2, 0, "", "abcd"},
        {"abcd", "insert", 2, 0, nullptr, "abcd"},
        {nullptr, "insert", 7, 0, "new", "new"},  // no block: the index is taken as 0
        {"abcd", "delete", 1, 2, nullptr, "ad"},
        {"abcd", "delete", 0, 4, nullptr, ""},
        {"abcd", "delete", 3, 0, nullptr, "abcd"},
        {nullptr, "delete", 0, 1, nullptr, "<null>"},
        {"abcd", "mid", 1, 3, nullptr, "bc"},
        {"abcd", "mid", 0, 4, nullptr, "abcd"},
        {"abcd", "mid", 3, 3, nullptr, ""},
        {"abcd", "mid", 3, 1, nullptr, ""},
        {nullptr, "mid", 0, 0, nullptr, ""},
    };
    for (const Case& c : cases) {
        CNoltString s(c.text);
        std::string op = c.op;
        if (op == "insert")
            s.Insert(c.a, c.insert);
        else if (op == "delete")
            s.Delete(c.a, c.b);
        else
            s = s.Mid(c.a, c.b);
        EXPECT_EQ(Str(s), c.expect) << op << " on " << (c.text ? c.text : "<null>");
        // Whatever the edit, a string that has a block must stay terminated right after its
        // length.
        if (s.GetBuffer()) {
            EXPECT_EQ(s.GetBuffer()[s.GetLength()], '\0');
        }
    }
    // Mid always gives a block, even for an empty result.
    EXPECT_NE(CNoltString("abcd").Mid(3, 3).GetBuffer(), nullptr);
}

TEST(NoltString, InsertFromOwnBuffer)
{
    CNoltString s("abc");
    // The inserted text is the very buffer being changed, so it must be kept intact while the tail
    // moves: "a", then "abc", then "bc".
    s.Insert(1, s.GetBuffer());
    EXPECT_EQ(Str(s), "aabcbc");
    s += s;
    EXPECT_EQ(Str(s), "aabcbcaabcbc");
}

TEST(NoltString, FindAndFindEnd)
{
    // Both results count from the beginning of the text, not from start. findEnd is the index of
    // the last matching character: "abc" found at 3 ends at 3 + 3 - 1 = 5.
    struct Case {
        const char* text;
        uint32_t start;
        const char* what;
        int find;
        int findEnd;
    } cases[] = {
        {"abcd", 0, "bc", 1, 2},      {"abcabc", 1, "abc", 3, 5}, {"abcabc", 0, "abc", 0, 2},
        {"abcd", 4, "d", -1, -1},     {"abcd", 3, "d", 3, 3},     {"abcd", 0, "x", -1, -1},
        {"abcd", 0, nullptr, -1, -1}, {"", 0, "a", -1, -1},       {"abcd", 2, "ab", -1, -1},
    };
    for (const Case& c : cases) {
        CNoltString s(c.text);
        EXPECT_EQ(s.Find(c.start, c.what), c.find) << c.text << " " << c.start;
        EXPECT_EQ(s.FindEnd(c.start, c.what), c.findEnd) << c.text << " " << c.start;
    }
    // The last argument is how many characters of the set are looked at. With 1 only the space
    // counts, and with 2 on "," the terminator belongs to the set as well.
    EXPECT_TRUE(CNoltString::IsDelimiter(',', " ,", 2));
    EXPECT_FALSE(CNoltString::IsDelimiter(',', " ,", 1));
    EXPECT_FALSE(CNoltString::IsDelimiter(' ', " ,", 0));
    EXPECT_TRUE(CNoltString::IsDelimiter('\0', ",", 2));
}

TEST(NoltString, ConcatenationLeavesOperandsAlone)
{
    CNoltString a("ab");
    CNoltString none;
    EXPECT_EQ(Str(a + "cd"), "abcd");
    EXPECT_EQ(Str("cd" + a), "cdab");
    EXPECT_EQ(Str(static_cast<const char*>(nullptr) + a), "ab");
    EXPECT_EQ(Str(a + a), "abab");
    EXPECT_EQ(Str(a + 'x'), "abx");
    EXPECT_EQ(Str('x' + a), "xab");
    // A zero character adds nothing, so the length never counts a terminator as text.
    EXPECT_EQ(Str(a + '\0'), "ab");
    EXPECT_EQ(Str(a + none), "ab");
    EXPECT_EQ(Str(none + "q"), "q");
    EXPECT_EQ(Str(a), "ab");
    CNoltString b;
    b += 'k';
    b += "lm";
    b += static_cast<const char*>(nullptr);
    b += none;
    b += '\0';
    EXPECT_EQ(Str(b), "klm");
}

// Formatting matches the C library's for every conversion, including those the system does not use, long
// output and arguments taken from the string's own text.
TEST(NoltString, FormatMatchesTheCLibrary)
{
    std::string longText(5000, 'w');
    char expect[6000];
    CNoltString s("previous text that is longer than the results");

    s.Format("%5.1f", 3.14159);
    EXPECT_EQ(Str(s), "  3.1");
    s.Format("%d|%5s|%-4x|%08.3f|%c|%%", -12, "ab", 255u, 2.5, 'q');
    EXPECT_EQ(Str(s), "-12|   ab|ff  |0002.500|q|%");
    // The text %a produces may differ between C libraries, so the expected value comes from
    // snprintf and not from a literal.
    s.Format("%E %lld %a", 12345.678, 123456789012345LL, 1.0);
    std::snprintf(expect, sizeof expect, "%E %lld %a", 12345.678, 123456789012345LL, 1.0);
    EXPECT_EQ(Str(s), expect);
    s.Format("%s%s", longText.c_str(), "!");
    EXPECT_EQ(Str(s), longText + "!");
    // 1e300 has 301 digits before the point and 300 after it, 602 characters from one short
    // conversion.
    s.Format("%.300f", 1e300);
    std::snprintf(expect, sizeof expect, "%.300f", 1e300);
    EXPECT_EQ(Str(s), expect);
    s.Format("%s", "");
    EXPECT_EQ(Str(s), "");

    CNoltString self("abc");
    // The arguments point into the string being written, so the old text must outlive the
    // formatting.
    self.Format("%s-%s-%s", self.GetBuffer(), self.GetBuffer(), self.GetBuffer());
    EXPECT_EQ(Str(self), "abc-abc-abc");
}

TEST(NoltString, Tokenize)
{
    // next is the index after the delimiter that ended the token, or length + 1 when the text
    // ended it: "ab" gives 3. A start past the length, or null delimiters, leaves the token
    // untouched; a start at the length, or only delimiters ahead, empties it.
    struct Case {
        const char* text;
        int start;
        const char* delims;
        const char* token;
        int next;
    } cases[] = {
        {"a,,b", 0, ",", "a", 2},     {"a,,b", 2, ",", "b", 5},       {"a,,b", 5, ",", "keep", -1},
        {"  x", 0, " ", "x", 4},      {"   ", 0, " ", "<null>", -1},  {"ab", 0, ",", "ab", 3},
        {"a b\tc", 2, " \t", "b", 4}, {"ab", 1, nullptr, "keep", -1}, {"", 0, ",", "<null>", -1},
        {"ab", 2, ",", "<null>", -1},
    };
    for (const Case& c : cases) {
        CNoltString text(c.text);
        CNoltString token("keep");
        EXPECT_EQ(text.Tokenize(token, c.start, c.delims), c.next) << c.text << " from " << c.start;
        EXPECT_EQ(Str(token), c.token) << c.text << " from " << c.start;
    }
}

TEST(NoltString, TokenizeKeepEmpty)
{
    // Here two delimiters in a row enclose an empty token: "a,,b" from 2 gives no block and 3. The
    // end of the text gives no block too, so only the index tells them apart. A delimiter at the
    // very end starts no further token.
    struct Case {
        const char* text;
        int start;
        const char* token;
        int next;
    } cases[] = {
        {"a,,b", 0, "a", 2},     {"a,,b", 2, "<null>", 3}, {"a,,b", 3, "b", 5},       {"a,,b", 5, "keep", -1},
        {"a,", 2, "<null>", -1}, {",", 0, "<null>", 1},    {"a,,b", 4, "<null>", -1},
    };
    for (const Case& c : cases) {
        CNoltString text(c.text);
        CNoltString token("keep");
        EXPECT_EQ(text.TokenizeKeepEmpty(token, c.start, ","), c.next) << c.text << " from " << c.start;
        EXPECT_EQ(Str(token), c.token) << c.text << " from " << c.start;
    }
}

// Walking a text with the returned indices yields every token once, as the value-script reader does.
TEST(NoltString, TokenizeWalk)
{
    CNoltString text("\r\nk = 1\r\n\r\nq = 2\n");
    CNoltString line;
    std::string seen;
    // After the last line break the index equals the length of the text, and the call from there
    // returns -1 and ends the loop.
    for (int pos = text.Tokenize(line, 0, "\r\n"); pos >= 0; pos = text.Tokenize(line, pos, "\r\n"))
        seen += Str(line) + "|";
    EXPECT_EQ(seen, "k = 1|q = 2|");
}
