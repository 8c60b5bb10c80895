#include "engine/core/AtomicFile.h"
#include "TestFiles.h"

#include <gtest/gtest.h>

#include <filesystem>

namespace {

size_t EntriesIn(const std::filesystem::path& folder)
{
    return static_cast<size_t>(std::distance(std::filesystem::directory_iterator(folder), {}));
}

}  // namespace

// Until Commit the old file is what every reader sees; a write that is abandoned or cannot be put in place
// leaves it as it was and leaves no temporary file behind.
TEST(AtomicFile, OldFileStaysUntilACompleteWriteIsCommitted)
{
    test_files::TempDir dir;
    std::string target = dir / "labs.vsc";
    test_files::Write(target, "old");
    {
        CAtomicFile file;
        FILE* out = file.Open(target.c_str());
        ASSERT_NE(out, nullptr);
        std::fputs("half of the new", out);
        std::fflush(out);
        EXPECT_EQ(test_files::Read(target), "old");
    }  // destroyed without Commit
    EXPECT_EQ(test_files::Read(target), "old");
    EXPECT_EQ(EntriesIn(dir.Path()), 1u);

    CAtomicFile file;
    std::fputs("new", file.Open(target.c_str()));
    file.Abandon();
    EXPECT_FALSE(file.Commit());
    EXPECT_EQ(test_files::Read(target), "old");

    EXPECT_TRUE(CAtomicFile::WriteAll(target.c_str(), "new", 3));
    EXPECT_EQ(test_files::Read(target), "new");
    EXPECT_EQ(EntriesIn(dir.Path()), 1u);
}

TEST(AtomicFile, FailuresAreReported)
{
    test_files::TempDir dir;
    std::filesystem::create_directories(dir.Path() / "taken" / "inside");
    // A folder stands where the file should go: the rename fails and the folder stays.
    EXPECT_FALSE(CAtomicFile::WriteAll((dir / "taken").c_str(), "x", 1));
    EXPECT_TRUE(std::filesystem::is_directory(dir.Path() / "taken" / "inside"));
    EXPECT_EQ(EntriesIn(dir.Path()), 1u);
    // No folder to write into.
    EXPECT_FALSE(CAtomicFile::WriteAll((dir / "missing/x.vsc").c_str(), "x", 1));
    CAtomicFile file;
    EXPECT_EQ(file.Open(""), nullptr);
    EXPECT_FALSE(file.Commit());
}
