/*
 * Checks the Win32 file calls over a native file system: searches with patterns, drive letters,
 * full paths and the current directory. The fixture builds a small folder tree and points HOME at
 * it, so drive H: and the temporary folder name the same files. Each test compares results with
 * native paths or fixed listings.
 */
#include "TestFiles.h"

#include <windows.h>

#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <string>

namespace {

// "name/" for folders, "name" for files, in the order the search returns them.
std::string List(const std::string& pattern)
{
    WIN32_FIND_DATAA data;
    HANDLE search = FindFirstFileA(pattern.c_str(), &data);
    if (search == INVALID_HANDLE_VALUE)
        return "<none>";
    std::string out;
    // The first search call has already filled data, so the entry is added before the next one is
    // asked for.
    do {
        out += std::string(data.cFileName) + ((data.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) ? "/ " : " ");
    } while (FindNextFileA(search, &data));
    // A finished search keeps reporting the end until it is closed.
    EXPECT_FALSE(FindNextFileA(search, &data));
    EXPECT_TRUE(FindClose(search));
    return out;
}

class FileTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // The names probe the patterns: mixed case, a name without a dot, and a folder with .kvl
        // in the middle, which *.kvl must not match.
        std::filesystem::create_directories(dir.Path() / "labs");
        test_files::Write(dir / "labs/nolt.kvl", "12345");
        test_files::Write(dir / "labs/Mine.KVL", "");
        test_files::Write(dir / "labs/notes.txt", "");
        test_files::Write(dir / "labs/kvl", "");
        std::filesystem::create_directories(dir.Path() / "labs/old.kvl.d");
        const char* home = std::getenv("HOME");
        // Copied before setenv, which may invalidate the pointer that getenv returned.
        savedHome = home ? home : "";
        setenv("HOME", dir.Path().c_str(), 1);
    }
    void TearDown() override { setenv("HOME", savedHome.c_str(), 1); }
    test_files::TempDir dir;
    std::string savedHome;
};

}  // namespace

TEST_F(FileTest, ListingMatchesPatternsWithoutRegardToCase)
{
    std::string labs = dir / "labs";
    // *.* also lists names without a dot, and the order ignores case: Mine.KVL stands between kvl
    // and nolt.kvl. Drive letters work in either case and with both kinds of slash.
    struct Case {
        std::string pattern;
        std::string listed;
    } cases[] = {
        {labs + "/*.*", "./ ../ kvl Mine.KVL nolt.kvl notes.txt old.kvl.d/ "},
        {labs + "/*.kvl", "Mine.KVL nolt.kvl "},
        {labs + "/n?lt.*", "nolt.kvl "},
        {labs + "/*.bmp", "<none>"},
        {dir / "missing/*.*", "<none>"},
        {labs, "labs/ "},  // the path itself: does the folder exist?
        {labs + "/nolt.kvl", "nolt.kvl "},
        {dir / "missing", "<none>"},
        {"H:/labs/*.kvl", "Mine.KVL nolt.kvl "},
        {"h:\\labs\\*.txt", "notes.txt "},
    };
    for (const Case& c : cases)
        EXPECT_EQ(List(c.pattern), c.listed) << c.pattern;

    WIN32_FIND_DATAA data;
    HANDLE search = FindFirstFileA((labs + "/nolt.kvl").c_str(), &data);
    ASSERT_NE(search, INVALID_HANDLE_VALUE);
    EXPECT_EQ(data.nFileSizeLow, 5u);
    EXPECT_EQ(data.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY, 0u);
    FindClose(search);
}

// The system root and the home folder are the fixed drives; their roots list no "." or "..".
TEST_F(FileTest, DrivesAreTheRootAndTheHomeFolder)
{
    DWORD drives = GetLogicalDrives();
    // One bit for each letter from A: C is bit 2 and H is bit 7, together 132.
    EXPECT_EQ(drives, (1u << ('C' - 'A')) | (1u << ('H' - 'A')));
    // A root is a letter and a colon with an optional slash. A folder below it is no root, even if
    // it exists.
    struct Case {
        const char* root;
        UINT type;
    } cases[] = {
        {"C:", DRIVE_FIXED},
        {"h:", DRIVE_FIXED},
        {"H:/", DRIVE_FIXED},
        {"D:", DRIVE_NO_ROOT_DIR},
        {"H:/labs", DRIVE_NO_ROOT_DIR},
        {"", DRIVE_NO_ROOT_DIR},
    };
    for (const Case& c : cases)
        EXPECT_EQ(GetDriveTypeA(c.root), c.type) << c.root;

    // Room for three characters and the terminator.
    char label[4];
    EXPECT_TRUE(GetVolumeInformationA("H:", label, sizeof label, nullptr, nullptr, nullptr, nullptr, 0));
    EXPECT_EQ(std::string(label), "Hom");  // cut to the buffer
    EXPECT_FALSE(GetVolumeInformationA("D:", label, sizeof label, nullptr, nullptr, nullptr, nullptr, 0));

    EXPECT_EQ(List("H:/*.*"), "labs/ ");
    EXPECT_EQ(List("H:"), "H:/ ");
    EXPECT_EQ(List("C:/*.*").find("./ "), std::string::npos);
}

TEST_F(FileTest, FullPathsAreNative)
{
    char buffer[512];
    char* part = nullptr;
    std::string home = dir.Path().string();
    struct Case {
        const char* path;
        std::string full;
    } cases[] = {
        {"C:/usr/share", "/usr/share"},
        {"C:", "/"},
        {"H:/labs/x.kve", home + "/labs/x.kve"},
        {"/tmp/a", "/tmp/a"},
        {"rel/b", std::filesystem::current_path().string() + "/rel/b"},
    };
    for (const Case& c : cases) {
        // On success the result is the length without the terminator.
        EXPECT_EQ(GetFullPathNameA(c.path, sizeof buffer, buffer, &part), c.full.size()) << c.path;
        EXPECT_EQ(std::string(buffer), c.full) << c.path;
    }
    // Asked again because the loop's last case moved part. It points into buffer, at the last
    // component.
    GetFullPathNameA("H:/labs/x.kve", sizeof buffer, buffer, &part);
    EXPECT_STREQ(part, "x.kve");
    char tiny[4];
    // /usr/share has 10 characters; a buffer that is too small gets the size with the terminator,
    // 11.
    EXPECT_EQ(GetFullPathNameA("C:/usr/share", sizeof tiny, tiny, nullptr), 11u);  // the size needed
}

TEST_F(FileTest, CurrentDirectoryIsTheNativeWorkingFolderWithTheBufferRulesOfTheSystem)
{
    // The working folder belongs to the whole process, so it is put back at the end for the other
    // tests.
    const std::filesystem::path saved = std::filesystem::current_path();
    std::filesystem::current_path(dir.Path() / "labs");
    // Read back from the system instead of joined from dir, since the temporary path may contain
    // links that the system resolves.
    const std::string folder = std::filesystem::current_path().string();
    const DWORD length = static_cast<DWORD>(folder.size());
    EXPECT_EQ(GetCurrentDirectoryA(0, nullptr), length + 1);  // the size needed, with the terminator
    char exact[1024];
    // Filled with x, so the terminator has to come from the call.
    std::memset(exact, 'x', sizeof exact);
    EXPECT_EQ(GetCurrentDirectoryA(length + 1, exact), length);  // the length written, without it
    EXPECT_EQ(std::string(exact), folder);
    char small[1024];
    std::memset(small, 'x', sizeof small);
    // One byte short: the text would fit, but not its terminator.
    EXPECT_EQ(GetCurrentDirectoryA(length, small), length + 1);
    EXPECT_EQ(small[0], 'x');  // a buffer too small is left as it was
    std::filesystem::current_path(saved);
}
