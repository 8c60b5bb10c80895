#include "engine/script/ValueScript.h"
#include "TestFiles.h"
#include "engine/script/Scrambler.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

namespace {

// Our own keys for the tests; the game's key is a build setting the tests never see.
const char* kTestKey = "tk5Ar7Zq";
const char* kOtherKey = "tk5Ar7Zr";

const std::string kHead = "# NOLT Software Value Script\r\n\r\n";

std::string Scrambled(const std::string& plain, const char* key)
{
    std::string out(std::strlen(key) + plain.size(), '\0');
    CScrambler().Transform(CScrambler::kScramble, reinterpret_cast<const uint8_t*>(plain.data()),
                           static_cast<uint32_t>(plain.size()), reinterpret_cast<uint8_t*>(&out[0]), key,
                           static_cast<uint32_t>(std::strlen(key)));
    return out;
}

std::string Text(const CNoltString& s) { return s.GetBuffer() ? s.GetBuffer() : "<null>"; }

// "key=value|" for every entry, text entries as key="value".
std::string Entries(const CValueScript& script)
{
    std::string out;
    const CPointerListT<CValueScriptEntry*>& list = script.GetEntries();
    for (POSITION pos = list.GetHeadPosition(); pos;) {
        const CValueScriptEntry* e = list.GetNext(pos);
        out += Text(e->m_Key) + "=" + (e->m_bIsText ? "\"" + Text(e->m_Value) + "\"" : Text(e->m_Value)) + "|";
    }
    return out;
}

class ValueScriptTest : public ::testing::Test {
protected:
    void SetUp() override { SetScriptKey(kTestKey); }
    test_files::TempDir dir;
    std::string path = dir / "settings.vsc";
};

}  // namespace

TEST_F(ValueScriptTest, MissingFileIsCreatedAndGetsTheKeysAskedFor)
{
    CValueScript script;
    EXPECT_EQ(script.Load(path.c_str(), "3DInit"), S_OK);
    EXPECT_EQ(test_files::Read(path), kHead);
    EXPECT_EQ(script.GetFloat("Width", 640.0f), 640.0f);
    EXPECT_EQ(Text(script.GetString("Title", "Lab 7")), "Lab 7");
    EXPECT_EQ(script.Save(path.c_str()), S_OK);
    EXPECT_EQ(test_files::Read(path), kHead + "[3DInit]\r\nWidth = 640.000000\r\nTitle = \"Lab 7\"\r\n\r\n");

    CValueScript again;
    again.Load(path.c_str(), "3DInit");
    EXPECT_EQ(again.GetFloat("Width", 1.0f), 640.0f);
    EXPECT_EQ(Entries(again), "Width=640.000000|Title=\"Lab 7\"|");
    // Nothing but the target is left in the folder: the temporary files of the saves are gone.
    EXPECT_EQ(std::distance(std::filesystem::directory_iterator(dir.Path()), {}), 1);
}

TEST_F(ValueScriptTest, LineRules)
{
    std::string file = kHead + "[S]\n"
                               "a = 1\r"
                               "b=2.5\r\n\r\n"
                               "c\t=\t\"x [y] = z\"\n"
                               "d = \"one quote\n"
                               "e\n"
                               "   \n"
                               "# comment\n"
                               "f = 3 4\n"
                               "g = \"\"\n"
                               "h = -7e1\n";
    test_files::Write(path, file);
    CValueScript script;
    script.Load(path.c_str(), "S");
    EXPECT_EQ(Entries(script), "a=1|b=2.5|c=\"x [y] = z\"|#=comment|f=3|g=\"\"|h=-7e1|");
    EXPECT_EQ(script.GetFloat("b", 0.0f), 2.5f);
    EXPECT_EQ(script.GetFloat("h", 0.0f), -70.0f);
    EXPECT_EQ(script.GetFloat("c", 9.0f), 0.0f);  // a text that is no number reads as 0
    EXPECT_EQ(script.FindEntry("A"), nullptr);    // keys are case-sensitive
    EXPECT_EQ(test_files::Read(path), file);      // reading never changes a file that exists
}

// Saving one section rewrites only that section; every byte before and after it stays as it was, odd
// spacing and lone LF line ends included.
TEST_F(ValueScriptTest, SaveReplacesOnlyItsSection)
{
    std::string before = "notes outside any section\n" + kHead + "[A]\n  x =\t1  \nname = \"[B] is not here\"\n";
    std::string middle = "[B]\r\nw = 3\r\nt = \"old\"\r\n\r\n";
    std::string after = "[C]\ny = 2\n[D]\nz=1";
    test_files::Write(path, before + middle + after);

    CValueScript b;
    b.Load(path.c_str(), "B");
    EXPECT_EQ(Entries(b), "w=3|t=\"old\"|");
    b.SetString("w", "four");  // a number entry stays unquoted
    b.SetFloat("t", 1.5f);     // a text entry stays quoted
    b.SetString("u", "new");
    EXPECT_EQ(b.Save(path.c_str()), S_OK);
    std::string written = "[B]\r\nw = four\r\nt = \"1.500000\"\r\nu = \"new\"\r\n\r\n";
    EXPECT_EQ(test_files::Read(path), before + written + after);

    CValueScript a;
    a.Load(path.c_str(), "A");
    EXPECT_EQ(Entries(a), "x=1|name=\"[B] is not here\"|");
    a.SetFloat("x", 2.0f);
    a.Save(path.c_str());
    EXPECT_EQ(test_files::Read(path), "notes outside any section\n" + kHead +
                                          "[A]\r\nx = 2.000000\r\nname = \"[B] is not here\"\r\n\r\n" + written +
                                          after);
}

// A section header inside a value (after the '=' of its line) is no section: loading and saving the real
// section behind it must not touch the value's line.
TEST_F(ValueScriptTest, SectionIsFoundOnlyWhereASectionStarts)
{
    std::string file = kHead + "[A]\r\nlink = \"[B]\"\r\nnote = [B]\r\n\r\n[B]\r\nv = 5\r\n\r\n";
    test_files::Write(path, file);
    CValueScript b;
    b.Load(path.c_str(), "B");
    EXPECT_EQ(Entries(b), "v=5|");
    b.SetFloat("v", 6.0f);
    b.Save(path.c_str());
    EXPECT_EQ(test_files::Read(path), kHead + "[A]\r\nlink = \"[B]\"\r\nnote = [B]\r\n\r\n[B]\r\nv = 6.000000\r\n\r\n");

    CPointerList scripts(4);
    CValueScript::LoadAll(path.c_str(), &scripts);
    std::string all;
    for (POSITION pos = scripts.GetHeadPosition(); pos;) {
        CValueScript* s = static_cast<CValueScript*>(scripts.GetNext(pos));
        all += Text(s->GetName()) + ":" + Entries(*s) + " ";
        delete s;
    }
    EXPECT_EQ(all, "A:link=\"[B]\"|note=[B]| B:v=6.000000| ");
}

// The file format has no escapes: a value with a double quote or a line break must not be able to end
// its line early and add lines or sections to the file.
TEST_F(ValueScriptTest, ValuesCannotBreakTheFileStructure)
{
    CValueScript script;
    script.Load(path.c_str(), "Config");
    script.SetString("UserName", "a\"b\r\n[Labs]\r\nLabNameGame = \"x");
    script.SetFloat("Num", 1.0f);
    script.SetString("Num", "2\n[Evil]");
    script.SetFloat("Quoted", 1.0f);
    script.SetString("Quoted", "5\"x");
    ASSERT_EQ(script.Save(path.c_str()), S_OK);

    CPointerList scripts(4);
    CValueScript::LoadAll(path.c_str(), &scripts);
    ASSERT_EQ(scripts.GetCount(), 1);
    CValueScript* back = static_cast<CValueScript*>(scripts.GetAt(scripts.GetHeadPosition()));
    EXPECT_EQ(Entries(*back), "UserName=\"a'b  [Labs]  LabNameGame = 'x\"|Num=2|Quoted=5'x|");
    delete back;
}

TEST_F(ValueScriptTest, EmptyFileAndLastLineWithoutLineEnd)
{
    test_files::Write(path, "");
    CValueScript first;
    first.Load(path.c_str(), "S");
    first.GetFloat("k", 1.0f);
    first.Save(path.c_str());
    EXPECT_EQ(test_files::Read(path), kHead + "[S]\r\nk = 1.000000\r\n\r\n");

    test_files::Write(path, kHead + "[S]\r\nk = 1");
    CValueScript second;
    second.Load(path.c_str(), "T");
    second.GetFloat("m", 2.0f);
    second.Save(path.c_str());
    CValueScript t;
    t.Load(path.c_str(), "T");
    EXPECT_EQ(Entries(t), "m=2.000000|");
}

TEST_F(ValueScriptTest, ScrambledFileLoadsAndSavesScrambled)
{
    std::string plain = "[Config]\r\nSound = 80\r\nLab = \"nolt\"\r\n\r\n[Other]\r\nq = 1\r\n\r\n";
    test_files::Write(path, Scrambled(plain, kTestKey));
    EXPECT_TRUE(CValueScript::IsScrambled(path.c_str()));

    CValueScript script;
    script.Load(path.c_str(), "Config");
    EXPECT_EQ(Entries(script), "Sound=80|Lab=\"nolt\"|");
    script.SetFloat("Sound", 50.0f);
    ASSERT_EQ(script.Save(path.c_str()), S_OK);
    EXPECT_EQ(test_files::Read(path),
              Scrambled("[Config]\r\nSound = 50.000000\r\nLab = \"nolt\"\r\n\r\n[Other]\r\nq = 1\r\n\r\n", kTestKey));

    // A key of odd length or of more than 16 characters is ignored: the file still opens.
    SetScriptKey("abc");
    SetScriptKey("0123456789abcdefgh");
    CValueScript again;
    again.Load(path.c_str(), "Config");
    EXPECT_EQ(Entries(again), "Sound=50.000000|Lab=\"nolt\"|");
}

// A scrambled file that does not open with the key (wrong key, cut short, or a hand-edited file whose
// header was removed) reads as empty and is never written over. (Damage inside the data cannot be told
// from data; the fuzz target shows such files are read safely.)
TEST_F(ValueScriptTest, UnreadableScrambledFilesAreLeftAlone)
{
    std::string good = Scrambled("[Config]\r\nSound = 80\r\n\r\n", kTestKey);
    struct Case {
        const char* what;
        std::string bytes;
        const char* key;
    } cases[] = {
        {"wrong key", good, kOtherKey},
        {"cut short", good.substr(0, good.size() - 3), kTestKey},
        {"shorter than the key", good.substr(0, 5), kTestKey},
        {"header removed", "[Config]\r\nSound = 80\r\n", kTestKey},
    };
    for (const Case& c : cases) {
        test_files::Write(path, c.bytes);
        SetScriptKey(c.key);
        CValueScript script;
        EXPECT_EQ(script.Load(path.c_str(), "Config"), S_OK) << c.what;
        EXPECT_EQ(Entries(script), "") << c.what;
        EXPECT_EQ(script.GetFloat("Sound", 100.0f), 100.0f) << c.what;
        EXPECT_EQ(script.Save(path.c_str()), E_FAIL) << c.what;
        EXPECT_EQ(test_files::Read(path), c.bytes) << c.what;
    }
}

TEST_F(ValueScriptTest, FileThatCannotBeCreated)
{
    std::string nowhere = dir / "no/such/folder/x.vsc";
    CValueScript script;
    EXPECT_EQ(script.Load(nowhere.c_str(), "S"), S_OK);
    EXPECT_EQ(script.GetFloat("k", 3.0f), 3.0f);
    EXPECT_EQ(script.Save(nowhere.c_str()), E_FAIL);
    EXPECT_FALSE(std::filesystem::exists(dir / "no"));
}

TEST_F(ValueScriptTest, GettersAndSettersKeepOrderAndFlags)
{
    CValueScript script;
    CNoltString& title = script.GetString("Title", "12abc");
    EXPECT_EQ(script.GetFloat("Title", 0.0f), 12.0f);  // a text's number is its text read as one
    script.SetString("Title", "other");
    EXPECT_EQ(Text(title), "other");  // the reference stays the entry's text
    script.SetFloat("Speed", 0.25f);
    script.GetFloat("Speed", 9.0f);
    script.SetString("Name", nullptr);
    EXPECT_EQ(Entries(script), "Title=\"other\"|Speed=0.250000|Name=\"\"|");
    script.Clear();
    EXPECT_EQ(Entries(script), "");
    EXPECT_EQ(script.FindEntry("Title"), nullptr);
}

// LoadAll gives one script per section start, each holding what Load of its name finds: a name used twice
// reads its first section both times, "[[B]" starts two sections, a '[' after '=' starts none, and a
// name may run over a line end. A script of 20,000 sections loads whole.
TEST_F(ValueScriptTest, LoadAllReadsEverySectionAsLoadOfItsNameDoes)
{
    const std::string tricky = kHead +
                               "[A]\r\nx = 1\r\nlink = \"[B]\"\r\n[[B]\r\ny = 2\r\n[B]\r\nz = 3\r\n[A]\r\nw = 4\r\n"
                               "[C\r\nmore]\r\nq = \"5\"\r\nk = [D]\r\n[E]";
    std::string large = kHead;
    for (int i = 0; i < 20000; ++i)
        large += "[S" + std::to_string(i) + "]\r\nv = " + std::to_string(i) + "\r\n";
    for (const bool isLarge : {false, true}) {
        test_files::Write(path, isLarge ? large : tricky);
        CPointerList scripts(64);
        CValueScript::LoadAll(path.c_str(), &scripts);
        std::vector<std::string> names;
        int index = 0;
        for (POSITION pos = scripts.GetHeadPosition(); pos; ++index) {
            CValueScript* script = static_cast<CValueScript*>(scripts.GetNext(pos));
            names.push_back(Text(script->GetName()));
            // Load of every name of the small script, of a few of the large one.
            if (!isLarge || index % 4999 == 0) {
                CValueScript one;
                one.Load(path.c_str(), names.back().c_str());
                EXPECT_EQ(Entries(*script), Entries(one)) << names.back();
            }
            if (isLarge) {
                EXPECT_EQ(Entries(*script), "v=" + std::to_string(index) + "|");
            }
            delete script;
        }
        if (!isLarge) {
            EXPECT_EQ(names, (std::vector<std::string>{"A", "[B", "B", "B", "A", "C\r\nmore", "E"}));
        } else {
            EXPECT_EQ(names.size(), 20000u);
        }
    }
}
