/*
 * Writes through CProto into a temporary folder and compares what is on disk with regular
 * expressions, because the date and times differ from run to run. Most checks match the whole
 * file, so a surplus or missing line fails as surely as a wrong one. Message boxes go to
 * RecordBox, which collects them in g_boxes for the tests to compare. The last test needs no file
 * and looks up error names alone.
 */
#include "engine/frame/Proto.h"
#include "TestFiles.h"
#include "TestSwitches.h"
#include "testing/MessageBoxTesting.h"

#include <gtest/gtest.h>

#include <regex>
#include <string>

namespace {

std::string g_boxes;
// Answers IDOK at once, so a failed open does not wait for a user.
int RecordBox(const char* text, const char* caption, UINT)
{
    g_boxes += std::string(caption) + ": " + text + "\n";
    return IDOK;
}

const char* kHeader = "\r\n\\*{17} Protokollierung gestartet am : \\d\\d/\\d\\d/\\d\\d \\*{23}\r\n";
const char* kTime = "\\d\\d:\\d\\d:\\d\\d";

class ProtoTest : public ::testing::Test {
protected:
    void SetUp() override { g_boxes.clear(); }
    // A member, so the hook is in place before the test body builds a log and stays until after
    // that log is destroyed.
    ScopedMessageBoxHook hook{RecordBox};
    test_files::TempDir dir;
};

}  // namespace

// Every line is on disk as soon as the call returns, which is what makes the log useful after a crash.
TEST_F(ProtoTest, HeaderAndLinesAreOnDiskAtOnce)
{
    std::string path = dir / "Game.log";
    // Stays open while the file is read below; lines still held in a buffer would be missing from
    // the comparison.
    CProto log(path.c_str(), nullptr);
    ASSERT_TRUE(log.IsOpen());
    EXPECT_TRUE(std::regex_match(test_files::Read(path), std::regex(kHeader)));

    // Six calls but four lines: levels -1 and 0 write nothing, 1 to 4 do.
    for (int level = -1; level <= 4; ++level)
        log.Log(level, "level %d %s", level, "text");
    log.LogAt(3, "Frame.cpp", 42, "bad %s", "thing");
    log.LogDSError(4, "CreateSoundBuffer", static_cast<HRESULT>(0x88780096u));
    log.Log(1, "two\nlines");
    std::string expect = std::string(kHeader);
    for (int level = 1; level <= 4; ++level)
        expect += std::string(kTime) + " : level " + std::to_string(level) + " text\r\n";
    // LogAt and LogDSError put a space before the line end; Log does not.
    expect += std::string(kTime) + " : File: Frame\\.cpp, Line: 42: bad thing \r\n";
    expect += std::string(kTime) + " : Error DSERR_BUFFERLOST: CreateSoundBuffer \r\n";
    // A line feed inside a message becomes a carriage return and line feed, and the second half
    // gets no time of its own.
    expect += std::string(kTime) + " : two\r\nlines\r\n";
    EXPECT_TRUE(std::regex_match(test_files::Read(path), std::regex(expect))) << test_files::Read(path);
    EXPECT_EQ(g_boxes, "");
}

TEST_F(ProtoTest, SecondOpenStartsAfresh)
{
    std::string path = dir / "Game.log";
    CProto log;
    ASSERT_EQ(log.Open(path.c_str()), 1);
    log.Log(1, "old");
    // Opened again without a Close: the file is emptied and gets a single new header.
    ASSERT_EQ(log.Open(path.c_str()), 1);
    log.Log(1, "new");
    log.Close();
    log.Log(1, "after close");
    EXPECT_TRUE(std::regex_match(test_files::Read(path), std::regex(std::string(kHeader) + kTime + " : new\r\n")));
}

TEST_F(ProtoTest, FailedOpenTellsTheUserAndDropsLines)
{
    CProto log((dir / "missing/folder/Game.log").c_str(), nullptr);
    EXPECT_FALSE(log.IsOpen());
    EXPECT_EQ(g_boxes, "CProto::CProto(...): Could not open Protofile\n");
    log.Log(4, "dropped %d", 1);
    log.LogAt(4, "x.cpp", 1, "dropped");
    log.LogDSError(4, "dropped", 0);
    EXPECT_EQ(log.Open((dir / "missing/other.log").c_str()), 0);
}

// Paths and messages far beyond the sizes the log was once built with neither overflow nor fail.
TEST_F(ProtoTest, LongPathAndMessageAreSafe)
{
    // Three names of about 200 characters keep each part within the usual limit for one name while
    // the whole path passes 600.
    std::string folder = dir / std::string(200, 'd');
    std::filesystem::create_directories(folder + "/" + std::string(200, 'e'));
    std::string path = folder + "/" + std::string(200, 'e') + "/" + std::string(200, 'a') + ".log";
    CProto log(path.c_str(), nullptr);
    ASSERT_TRUE(log.IsOpen());
    EXPECT_EQ(std::string(log.GetPath()), path);

    std::string huge(10000, 'm');
    log.Log(1, "%s", huge.c_str());
    log.LogAt(1, huge.c_str(), 7, "%s", huge.c_str());
    log.LogDSError(1, huge.c_str(), 0);
    std::string text = test_files::Read(path);
    std::smatch m;
    // Only the line from Log has the m's right after the time; the LogAt line has "File:" there.
    // The line end in the pattern makes the match cover the whole message, cut from 10000
    // characters to kMaxMessage.
    ASSERT_TRUE(std::regex_search(text, m, std::regex(std::string(kTime) + " : (m+)\r\n")));
    EXPECT_EQ(m[1].length(), static_cast<long>(CProto::kMaxMessage));
    EXPECT_NE(text.find("Error Unknown HRESULT: " + std::string(CProto::kMaxMessage, 'm') + " \r\n"),
              std::string::npos);
}

TEST(ProtoNames, DirectSoundErrorNames)
{
    struct Case {
        uint32_t code;
        const char* name;
    } cases[] = {
        {0x88780096u, "DSERR_BUFFERLOST"},   {0x80004005u, "DSERR_GENERIC"}, {0x887800AAu, "DSERR_UNINITIALIZED"},
        {0x80070057u, "DSERR_INVALIDPARAM"}, {0u, "Unknown HRESULT"},        {0x88780097u, "Unknown HRESULT"},
    };
    for (const Case& c : cases)
        EXPECT_STREQ(CProto::DSErrorName(static_cast<HRESULT>(c.code)), c.name);
}
