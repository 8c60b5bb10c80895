/*
 * Checks the text reader from its smallest step upwards: cutting tokens out of a character range,
 * matching braces into blocks, reading vectors, and loading or writing whole script files. The
 * reading calls share a cursor that moves through the text, so consecutive calls continue where
 * the last one stopped. Failures are checked twice, by the return value and by the message in a
 * log file. The load tests also cover how a key, a plain marker and the file's contents decide
 * whether the text is deciphered.
 */
#include "engine/script/ScriptFile.h"

#include "ScriptTestFiles.h"
#include "engine/frame/Proto.h"
#include "engine/script/Scrambler.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

namespace {
// Collects tokens until GetToken returns null. Text left in the buffer by that last call is not
// collected, which is why an unterminated final token is missing from the results.
std::vector<std::string> Tokens(const std::string& text, const char* const* table = nullptr, int count = 0)
{
    CScriptFile reader;
    std::vector<std::string> tokens;
    const char* cursor = text.c_str();
    const char* end = cursor + text.size();
    char token[64];
    while (reader.GetToken(token, cursor, end, table, count))
        tokens.push_back(token);
    return tokens;
}

// A reader whose log goes to a file of the test folder.
struct LoggedReader {
    // Readers made from one folder use the same log file name. The reader gets the address of the
    // log member, so that member has to stay in place while the reader is used.
    explicit LoggedReader(const test_files::TempDir& folder)
        : logPath(folder.Path("test.log")), log(logPath.c_str(), nullptr)
    {
        reader.SetLog(&log);
    }
    // Opens the file afresh while the log object is still alive, so a check sees just the messages
    // that have already reached the file.
    std::string LogText() const
    {
        std::ifstream in(logPath, std::ios::binary);
        return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
    }
    // The order of these members matters: log is built from logPath, and reader is destroyed
    // before the log it points to.
    std::string logPath;
    CProto log;
    CScriptFile reader;
};
}  // namespace

TEST(ScriptFileTokens, SeparatorsCommentsAndLineEnds)
{
    const char* const slash[] = {"/"};
    const char* const lineEnd[] = {"\r\n"};
    const struct {
        const char* name;
        // A std::string with an explicit length carries the zero byte case whole. There the token
        // runs up to the blank, but as a C string it compares as "a".
        std::string text;
        const char* const* table;
        // With a null table, 0 selects the default separators and 1 the line mode. With a table it
        // is the number of entries in use, so 0 leaves no separator and no token is ever
        // completed.
        int count;
        std::vector<std::string> tokens;
    } cases[] = {
        {"comma and CR LF", "a,b\r\n", nullptr, 0, {"a", "b"}},
        {"blanks and tabs run together", "  a \t\tb ,c\r\n", nullptr, 0, {"a", "b", "c"}},
        {"a final token without a separator is not returned", "a b", nullptr, 0, {"a"}},
        {"a lone LF ends a line", "a\nb\n", nullptr, 0, {"a", "b"}},
        {"a lone CR is an ordinary character", "a\rb\r\n", nullptr, 0, {"a\rb"}},
        {"comment line", "// a note, with words\r\nx\r\n", nullptr, 0, {"x"}},
        {"comment line ending in LF", "// note\nx\n", nullptr, 0, {"x"}},
        {"comment after a token", "x // note\r\ny\r\n", nullptr, 0, {"x", "y"}},
        {"comment at the end without a line end", "x\r\n// note", nullptr, 0, {"x"}},
        {"slashes inside a token", "x//y\r\n", nullptr, 0, {"x//y"}},
        {"the zero byte is no separator", std::string("a\0b c", 5), nullptr, 0, {std::string("a")}},
        {"line mode", "one two, three\r\nnext\nlast\r\n", nullptr, 1, {"one two, three", "next", "last"}},
        {"caller's table", "mo_a/mo_b/", slash, 1, {"mo_a", "mo_b"}},
        {"caller's CR LF also takes a lone LF", "a b\nc\r\n", lineEnd, 1, {"a b", "c"}},
        {"caller's table with no entries in use", "a b\r\n", slash, 0, {}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(Tokens(c.text, c.table, c.count), c.tokens);
    }
}

TEST(ScriptFileTokens, TokenPointsIntoTheTextAndCursorStopsOnTheSeparator)
{
    CScriptFile reader;
    const char text[] = "  alpha,beta\r\n";
    const char* cursor = text;
    char token[16];
    // The two leading blanks are skipped, so the token starts at index 2. Its five letters end at
    // 6, and the cursor rests on the comma at 7, which the next call has to skip.
    EXPECT_EQ(reader.GetToken(token, cursor, text + std::strlen(text)), text + 2);
    EXPECT_STREQ(token, "alpha");
    EXPECT_EQ(cursor, text + 7);
}

TEST(ScriptFileTokens, LastPathSegmentIsCopiedWhenTheRangeTakesInTheTerminator)
{
    // The path splitter passes a range that includes the terminating zero and reads the last segment
    // from the out buffer although no token is returned.
    CScriptFile reader;
    const char* const slash[] = {"/"};
    const char path[] = "mo_a/mo_b";
    const char* cursor = path;
    // sizeof counts the terminating zero, so the range is 10 characters for a path of 9.
    const char* end = path + sizeof path;
    char segment[32];
    ASSERT_NE(reader.GetToken(segment, cursor, end, slash, 1), nullptr);
    EXPECT_STREQ(segment, "mo_a");
    EXPECT_EQ(reader.GetToken(segment, cursor, end, slash, 1), nullptr);
    EXPECT_STREQ(segment, "mo_b");
}

TEST(ScriptFileTokens, LongTokenIsCutAndReadingGoesOn)
{
    CScriptFile reader;
    const std::string text = std::string(300, 'x') + " tail\r\n";
    const char* cursor = text.c_str();
    const char* end = cursor + text.size();
    // The guard directly follows the 8-byte token buffer, so a write past its end would change the
    // # characters.
    struct {
        char token[8];
        char guard[8];
    } buffer;
    std::memset(buffer.guard, '#', sizeof buffer.guard);
    // Seven characters and a zero fit. The cursor still passes all 300, otherwise the next call
    // would return more of the x run instead of "tail".
    ASSERT_EQ(reader.GetToken(buffer.token, cursor, end), text.c_str());
    EXPECT_STREQ(buffer.token, "xxxxxxx");
    EXPECT_EQ(std::string(buffer.guard, 8), "########");
    ASSERT_NE(reader.GetToken(buffer.token, cursor, end), nullptr);
    EXPECT_STREQ(buffer.token, "tail");

    // A final token without a separator is cut in the same way.
    const std::string open = std::string(100, 'y');
    cursor = open.c_str();
    EXPECT_EQ(reader.GetToken(buffer.token, cursor, open.c_str() + open.size()), nullptr);
    EXPECT_STREQ(buffer.token, "yyyyyyy");
}

TEST(ScriptFileTokens, FindTokenAndBraceValue)
{
    CScriptFile reader;
    const char text[] = "a {b} { x } \r\n";
    const char* cursor = text;
    const char* found = reader.FindToken("{", cursor, text + std::strlen(text));
    // Whole tokens are compared: the brace at index 2 belongs to the token "{b}" and is passed
    // over, and the lone brace at 6 is found.
    EXPECT_EQ(found, text + 6);
    EXPECT_EQ(reader.FindToken("missing", cursor, text + std::strlen(text)), nullptr);
    // Opening counts -1 and closing +1, so the values of a balanced block add up to 0. A brace
    // glued to other text counts as an ordinary word.
    EXPECT_EQ(CScriptFile::BraceValue("{"), -1);
    EXPECT_EQ(CScriptFile::BraceValue("}"), 1);
    EXPECT_EQ(CScriptFile::BraceValue("{b}"), 0);
}

TEST(ScriptFileBlocks, RangesOfBalancedBlocks)
{
    // A range starts right after the opening brace and ends right after its matching closing
    // brace, so it includes the latter. In the first case the braces stand at 0 and 12, giving 1
    // and 13; the inner pair at 4 and 8 does not end the block.
    const struct {
        const char* name;
        const char* text;
        int begin;
        int end;
    } cases[] = {
        {"nested block", "{ a { b } c }\r\n", 1, 13},
        {"nested block over LF lines", "{\na\n{\nb\n}\n}\n", 1, 11},
        {"a first token that is no brace", "word next\r\n", 4, 4},
        {"nothing left", "  \r\n", 4, 4},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        CScriptFile reader;
        CScriptRange range{nullptr, nullptr};
        // The call also succeeds when there is no block. A caller tells that from an empty range,
        // where begin equals end.
        EXPECT_TRUE(reader.GetNextBlock(range, c.text, c.text + std::strlen(c.text)));
        EXPECT_EQ(range.pBegin - c.text, c.begin);
        EXPECT_EQ(range.pEnd - c.text, c.end);
    }
}

TEST(ScriptFileBlocks, UnbalancedBlocksAreLogged)
{
    const test_files::TempDir folder;
    // The first text never closes its brace, the second closes one of two, and the third closes a
    // block that was never opened.
    const struct {
        const char* text;
        const char* message;
    } cases[] = {
        {"{ word", "GetNextBlock - ERROR: block end expected!"},
        {"{ a { b }\r\n", "GetNextBlock - ERROR: block end expected!"},
        {"}\r\n", "GetNextBlock - ERROR: block begin expected!"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        LoggedReader logged(folder);
        CScriptRange range{nullptr, nullptr};
        EXPECT_FALSE(logged.reader.GetNextBlock(range, c.text, c.text + std::strlen(c.text)));
        EXPECT_NE(logged.LogText().find(c.message), std::string::npos);
    }
}

TEST(ScriptFileVectors, ReadAndWrite)
{
    CScriptFile reader;
    const char text[] = "1.5, -2 abc\r\n7 8";
    const char* cursor = text;
    const char* end = text + std::strlen(text);
    float v[3] = {9, 9, 9};
    // "abc" is no number and is stored as 0. The cursor then stands behind it, so the next call
    // starts with the 7.
    EXPECT_TRUE(reader.GetVector3(v, cursor, end));
    EXPECT_FLOAT_EQ(v[0], 1.5f);
    EXPECT_FLOAT_EQ(v[1], -2.0f);
    EXPECT_FLOAT_EQ(v[2], 0.0f);
    // The last number has no separator after it: two components are stored, the third stays.
    float w[3] = {9, 9, 9};
    EXPECT_FALSE(reader.GetVector3(w, cursor, end));
    EXPECT_FLOAT_EQ(w[0], 7.0f);
    // The 8 runs into the end of the range and is not taken as a token, so this component keeps
    // its starting 9.
    EXPECT_FLOAT_EQ(w[1], 9.0f);

    char out[128];
    const float u[3] = {1.0f, 0.5f, -2.0f};
    CScriptFile::VectorToText(out, u);
    // Whole numbers are written without decimals, others with five.
    EXPECT_STREQ(out, "1, 0.50000, -2");
}

TEST(ScriptFileText, BuildWriteAndLoadBack)
{
    const test_files::TempDir folder;
    // Has to start as null: the append calls build the text in a buffer they put into this
    // pointer, and the caller releases it with delete[] at the end.
    char* text = nullptr;
    CScriptFile::AppendLine(text, "mo_box", 0);
    CScriptFile::AppendLine(text, "{", 1);
    CScriptFile::AppendText(text, "end\r\n");
    EXPECT_STREQ(text, "mo_box\r\n\t{\r\nend\r\n");

    LoggedReader logged(folder);
    EXPECT_EQ(logged.reader.WriteScript(folder.Path("out.fsc").c_str(), text), std::strlen(text));
    EXPECT_EQ(folder.ReadText("out.fsc"), text);
    // Here opening the file already fails, unlike the device case below, where opening works and
    // the bytes are lost later.
    EXPECT_EQ(logged.reader.WriteScript(folder.Path("no/such/dir.fsc").c_str(), text), 0u);
    EXPECT_NE(logged.LogText().find("WriteScript - writing failed"), std::string::npos);
    // A device that takes no bytes: the loss shows only when the buffer is flushed on close.
    LoggedReader full(folder);
    EXPECT_EQ(full.reader.WriteScript("/dev/full", text), 0u);
    EXPECT_NE(full.LogText().find("WriteScript - writing failed"), std::string::npos);
    EXPECT_EQ(full.LogText().find("writing successful"), std::string::npos);
    delete[] text;
}

TEST(ScriptFileLoad, PlainMarkedAndEncipheredFiles)
{
    const test_files::TempDir folder;
    const std::string body = "mo_ball\r\n{\r\n}\r\n";
    folder.Write("plain.fsc", body);
    // The marker makes the loader take the file as plain even though a key is given. It stays in
    // the text and counts towards the returned length.
    const std::string marked = std::string(CScriptFile::kPlainMarker) + "\r\n" + body;
    folder.Write("marked.fsc", marked);
    const char* key = TestKey();
    const uint32_t keyLength = static_cast<uint32_t>(std::strlen(key));
    // Scrambling adds as many bytes as the key has: 15 bytes of body become 35 with the
    // 20-character key.
    std::vector<uint8_t> enciphered(keyLength + body.size());
    CScrambler().Transform(1, reinterpret_cast<const uint8_t*>(body.data()), static_cast<uint32_t>(body.size()),
                           enciphered.data(), key, keyLength);
    folder.WriteBytes("enciphered.fsc", enciphered);

    {
        CScriptFile reader;
        // Without a key nothing is deciphered, so a plain file needs no marker here.
        EXPECT_EQ(reader.LoadScript(folder.Path("plain.fsc").c_str(), nullptr, 0), body.size());
        EXPECT_EQ(std::string(reader.GetText()), body);
    }
    {
        LoggedReader logged(folder);
        EXPECT_EQ(logged.reader.LoadScript(folder.Path("marked.fsc").c_str(), key, keyLength), marked.size());
        EXPECT_EQ(std::string(logged.reader.GetText()), marked);
        EXPECT_NE(logged.LogText().find("crypted = 0"), std::string::npos);
    }
    {
        LoggedReader logged(folder);
        EXPECT_EQ(logged.reader.LoadScript(folder.Path("enciphered.fsc").c_str(), key, keyLength), body.size());
        // The text keeps the file's length: the deciphered bytes, then zeros.
        EXPECT_EQ(logged.reader.GetTextLength(), enciphered.size());
        // Building the string stops at the first zero, so the 20 zeros behind the 15 bytes of body
        // do not disturb the comparison.
        EXPECT_EQ(std::string(logged.reader.GetText()), body);
        // One more zero follows the counted text, so the buffer is at least one byte longer than
        // GetTextLength() says.
        EXPECT_EQ(logged.reader.GetText()[logged.reader.GetTextLength()], '\0');
        EXPECT_NE(logged.LogText().find("crypted = 1"), std::string::npos);
    }
}

TEST(ScriptFileLoad, FailuresLeaveAnEmptyText)
{
    const test_files::TempDir folder;
    folder.Write("plain.fsc", "mo_ball\r\n");
    folder.Write("short.fsc", "abc");
    const char* key = TestKey();
    const uint32_t keyLength = static_cast<uint32_t>(std::strlen(key));
    // With a key given, plain.fsc is refused because it has neither the marker nor a valid
    // scrambled block, and short.fsc because its 3 bytes are fewer than the key's 20.
    const struct {
        const char* file;
        const char* message;
    } cases[] = {
        {"missing.fsc", "LoadScript - loading failed"},
        {"plain.fsc", "LoadScript - loading NOT successful! (decrypting)"},
        {"short.fsc", "LoadScript - loading NOT successful! (decrypting)"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.file);
        LoggedReader logged(folder);
        // A successful load first, so the empty text below proves that a failed load also discards
        // what was there before.
        logged.reader.LoadScript(folder.Path("plain.fsc").c_str(), nullptr, 0);
        EXPECT_EQ(logged.reader.LoadScript(folder.Path(c.file).c_str(), key, keyLength), 0u);
        EXPECT_EQ(logged.reader.GetTextLength(), 0u);
        EXPECT_STREQ(logged.reader.GetText(), "");
        EXPECT_NE(logged.LogText().find(c.message), std::string::npos);
    }
}
