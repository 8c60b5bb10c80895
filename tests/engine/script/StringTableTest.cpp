/*
 * Checks a table of named texts that is filled from files of name and brace block pairs, or entry
 * by entry, and then searched by key. Loads add to what the table already holds, and broken pairs
 * are left out without stopping the good ones. A lookup succeeds when a stored name occurs
 * anywhere inside the key, so the order of the entries affects the result.
 */
#include "engine/script/StringTable.h"

#include "ScriptTestFiles.h"
#include "TestFiles.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>

namespace {
struct Expected {
    const char* key;
    const char* text;  // null: the lookup finds nothing
};

// Looks up each key and compares the text. Null is handled apart from the comparison, so an
// unexpected miss is reported as "no text" under the key's trace.
void ExpectTexts(const CStringTable& table, std::initializer_list<Expected> expected)
{
    for (const Expected& e : expected) {
        SCOPED_TRACE(e.key);
        const char* text = table.Lookup(e.key);
        if (!e.text)
            EXPECT_EQ(text, nullptr);
        else if (!text)
            ADD_FAILURE() << "no text";
        else
            EXPECT_STREQ(text, e.text);
    }
}
}  // namespace

TEST(StringTable, EntriesKeepTheirRawTextWithoutTheLastLineEnd)
{
    const test_files::TempDir folder;
    CStringTable table;
    folder.Write("crlf.txt",
                 "exit_q\r\n{\r\nReally leave the lab?\r\n}\r\n"
                 "help_text\r\n{\r\nFirst line, with a comma // and slashes\r\n  indented  second\r\n}\r\n");
    // The cut at the end depends on the line end: CR LF loses two characters, a lone LF one, so
    // "second line" stays whole. In the last entry "Hello " stands before the brace and loses its
    // blank and the "o".
    folder.Write("lf.txt", "lf_entry\n{\nWritten with LF only\nsecond line\n}\n"
                           "one_line { Hello }\n");
    // Load returns the entries added by this call, not the total: 2 and 2 here, 4 in the table.
    EXPECT_EQ(table.Load(folder.Path("crlf.txt").c_str()), 2);
    EXPECT_EQ(table.Load(folder.Path("lf.txt").c_str()), 2);
    EXPECT_EQ(table.GetCount(), 4);
    ExpectTexts(table, {
                           {"exit_q", "Really leave the lab?"},
                           {"help_text", "First line, with a comma // and slashes\r\n  indented  second"},
                           {"lf_entry", "Written with LF only\nsecond line"},
                           // A closing brace on the text's own line cuts the two characters in front of it.
                           {"one_line", "Hell"},
                           {"no_such_key", nullptr},
                       });
}

TEST(StringTable, MalformedPairsAreSkipped)
{
    const test_files::TempDir folder;
    CStringTable table;
    // Of these, "stray" is followed by a word instead of a block, "empty" has a block without
    // text, and "unclosed" never reaches its closing brace. That leaves one entry.
    folder.Write("strings.txt", "stray word\r\n"
                                "empty\r\n{\r\n}\r\n"
                                "good\r\n{\r\nkept\r\n}\r\n"
                                "unclosed\r\n{\r\nnever ends\r\n");
    EXPECT_EQ(table.Load(folder.Path("strings.txt").c_str()), 1);
    ExpectTexts(table, {{"good", "kept"}, {"empty", nullptr}, {"unclosed", nullptr}, {"stray", nullptr}});

    // A name token that starts with a zero byte (a file in a wide encoding) would match every key.
    folder.Write("zero.txt", std::string(1, '\0') + "name\r\n{\r\nwrong\r\n}\r\n");
    EXPECT_EQ(table.Load(folder.Path("zero.txt").c_str()), 0);
    ExpectTexts(table, {{"good", "kept"}, {"any_key", nullptr}});
}

TEST(StringTable, LookupFindsTheFirstNameInsideTheKey)
{
    CStringTable table;
    const char first[] = "exit";
    const char second[] = "exit_q";
    // "exit" occurs inside "exit_q", so being added first it answers for that key too and hides
    // the longer name. A name that contains another one has to be added before it to be found. The
    // lengths passed do not count the terminating zero.
    table.Add(first, "short name", 10);
    table.Add(second, "long name", 9);
    table.Add("level_done", "Done!", 5);
    ExpectTexts(table, {
                           {"exit_q", "short name"},
                           {"menu_exit_title", "short name"},
                           {"level_done", "Done!"},
                           {"Exit", nullptr},
                           {"", nullptr},
                       });
    EXPECT_EQ(table.Lookup(nullptr), nullptr);
    table.Clear();
    EXPECT_EQ(table.Lookup("exit"), nullptr);
}

TEST(StringTable, LongNamesAndTokensStayInsideTheirBuffers)
{
    const test_files::TempDir folder;
    CStringTable table;
    // The lookup key below is exactly 127 characters long. A stored name has to fit inside the
    // key, so a name kept any longer would not be found.
    const std::string name(300, 'n');
    const std::string word(500, 'w');
    folder.Write("long.txt", name + "\r\n{\r\n" + word + " end\r\n}\r\n");
    EXPECT_EQ(table.Load(folder.Path("long.txt").c_str()), 1);
    // The name is cut to 127 characters; the text keeps every raw character.
    ExpectTexts(table, {{name.substr(0, 127).c_str(), (word + " end").c_str()}});
}

TEST(StringTable, MissingFileAddsNothing)
{
    const test_files::TempDir folder;
    CStringTable table;
    // A missing file counts as zero entries, not as a negative error value, and the table can
    // still be searched.
    EXPECT_EQ(table.Load(folder.Path("missing.txt").c_str()), 0);
    EXPECT_EQ(table.GetCount(), 0);
    EXPECT_EQ(table.Lookup("exit_q"), nullptr);
}

TEST(StringTable, StarterFileOfTheGameLoads)
{
    CStringTable table;
    const std::string path = test_files::ContentPath("scripts/strings/main.txt");
    // Stops here if nothing was loaded, since the lookups below would then all fail. The exact
    // count is left open, so the file can gain entries.
    ASSERT_GT(table.Load(path.c_str()), 0);
    for (const char* key : {"could_not_be_load", "successfully_exported", "exporting_failed", "successfully_imported",
                            "importing_failed", "experiment_deleted"}) {
        SCOPED_TRACE(key);
        const char* text = table.Lookup(key);
        // Has to end the test on null, because strlen on the next line needs a valid pointer.
        ASSERT_NE(text, nullptr);
        EXPECT_GT(std::strlen(text), 0u);
    }
}
