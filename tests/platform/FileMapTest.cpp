/*
 * Checks read-only file mapping through the Win32 calls on files in a temporary folder: open, map,
 * view, then close and unmap. The tests follow how long each object lives, since views outlast the
 * mapping handle and the mapping outlasts the file handle. They also cover a file that shrinks
 * under an open mapping, and requests that must be refused.
 */
#include "TestFiles.h"

#include <windows.h>

#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>
#include <string>

namespace {

// Opens existing files only. Failure is INVALID_HANDLE_VALUE and not null, and the caller closes
// the handle.
HANDLE OpenRead(const std::string& path)
{
    return CreateFileA(path.c_str(), GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL,
                       nullptr);
}

// Whether this process still holds a descriptor of path.
bool DescriptorOpen(const std::string& path)
{
    // The links under /proc/self/fd name the real file, so path is resolved first; canonical
    // throws if the file doesn't exist.
    const auto target = std::filesystem::canonical(path);
    for (const auto& entry : std::filesystem::directory_iterator("/proc/self/fd")) {
        // With an error code, a link that can't be read gives an empty path, which doesn't match,
        // instead of an exception.
        std::error_code error;
        if (std::filesystem::read_symlink(entry.path(), error) == target)
            return true;
    }
    return false;
}

class FileMapTest : public ::testing::Test {
protected:
    test_files::TempDir dir;
};

TEST_F(FileMapTest, MapsTheFileBytesWhichOutliveTheHandlesUntilUnmapped)
{
    // Longer than 65536 bytes, so that a second view can start at that offset. The i / 256 term
    // makes each block of 256 bytes differ from the next.
    std::string bytes(70000, '\0');
    for (size_t i = 0; i < bytes.size(); ++i)
        bytes[i] = static_cast<char>(i * 7 + i / 256);
    const std::string path = dir / "sound.wav";
    test_files::Write(path, bytes);

    HANDLE file = OpenRead("C:" + path);  // a drive path names the same file
    ASSERT_NE(file, INVALID_HANDLE_VALUE);
    // A start value other than 0 shows that the call writes the high half.
    DWORD high = 123;
    EXPECT_EQ(GetFileSize(file, &high), 70000u);
    EXPECT_EQ(high, 0u);
    HANDLE mapping = CreateFileMappingA(file, nullptr, PAGE_READONLY, 0, 0, nullptr);
    ASSERT_NE(mapping, nullptr);
    EXPECT_EQ(GetFileSize(mapping, nullptr), INVALID_FILE_SIZE);
    EXPECT_TRUE(CloseHandle(file));
    EXPECT_FALSE(CloseHandle(file));
    EXPECT_TRUE(DescriptorOpen(path)) << "the mapping keeps its file open";

    const void* whole = MapViewOfFile(mapping, FILE_MAP_READ, 0, 0, 0);
    // View offsets must be multiples of the allocation granularity, 64 KB on Windows.
    const void* tail = MapViewOfFile(mapping, FILE_MAP_READ, 0, 65536, 4);
    ASSERT_TRUE(whole && tail);
    // The views remain readable without either handle, although the file's descriptor is already
    // gone.
    EXPECT_TRUE(CloseHandle(mapping));
    EXPECT_FALSE(DescriptorOpen(path));
    EXPECT_EQ(std::memcmp(whole, bytes.data(), bytes.size()), 0);
    EXPECT_EQ(std::memcmp(tail, bytes.data() + 65536, 4), 0);
    EXPECT_TRUE(UnmapViewOfFile(whole));
    EXPECT_FALSE(UnmapViewOfFile(whole));
    EXPECT_TRUE(UnmapViewOfFile(tail));
}

// A file that shrinks while it is open: a view made before keeps its bytes (reading it never faults), a
// view made after the file became shorter than the mapping is refused.
TEST_F(FileMapTest, AFileThatShrinksWhileOpenNeitherFaultsNorGivesAShortView)
{
    std::string bytes(200000, '\0');
    for (size_t i = 0; i < bytes.size(); ++i)
        bytes[i] = static_cast<char>(i * 13 + 1);
    const std::string path = dir / "shrinking.wav";
    test_files::Write(path, bytes);
    HANDLE file = OpenRead(path);
    ASSERT_NE(file, INVALID_HANDLE_VALUE);
    HANDLE mapping = CreateFileMappingA(file, nullptr, PAGE_READONLY, 0, 0, nullptr);
    ASSERT_NE(mapping, nullptr);
    const auto* view = static_cast<const char*>(MapViewOfFile(mapping, FILE_MAP_READ, 0, 0, 0));
    ASSERT_NE(view, nullptr);

    std::filesystem::resize_file(path, 100);
    // Reads all 200,000 bytes although the file now has 100. On POSIX systems, touching file pages
    // beyond the end raises SIGBUS, so the view can't depend on the file's current length.
    EXPECT_EQ(std::string(view, bytes.size()), bytes);
    EXPECT_EQ(MapViewOfFile(mapping, FILE_MAP_READ, 0, 0, 0), nullptr);
    // A length of 0 means up to the end of the mapping, and this offset lies beyond what is left
    // of the file.
    EXPECT_EQ(MapViewOfFile(mapping, FILE_MAP_READ, 0, 65536, 0), nullptr);
    EXPECT_TRUE(UnmapViewOfFile(view));
    EXPECT_TRUE(CloseHandle(mapping));
    EXPECT_TRUE(CloseHandle(file));
}

TEST_F(FileMapTest, RefusesWhatCannotBeOpenedOrMapped)
{
    EXPECT_EQ(OpenRead(dir / "missing.wav"), INVALID_HANDLE_VALUE);
    EXPECT_EQ(OpenRead(dir.Path().string()), INVALID_HANDLE_VALUE);  // a folder
    EXPECT_EQ(OpenRead(""), INVALID_HANDLE_VALUE);

    const std::string empty = dir / "empty.wav";
    test_files::Write(empty, "");
    // An empty file opens and reports size 0, but there is nothing to map.
    HANDLE file = OpenRead(empty);
    ASSERT_NE(file, INVALID_HANDLE_VALUE);
    EXPECT_EQ(GetFileSize(file, nullptr), 0u);
    EXPECT_EQ(CreateFileMappingA(file, nullptr, PAGE_READONLY, 0, 0, nullptr), nullptr);
    EXPECT_TRUE(CloseHandle(file));

    const std::string small = dir / "small.wav";
    test_files::Write(small, "RIFF");
    file = OpenRead(small);
    ASSERT_NE(file, INVALID_HANDLE_VALUE);
    EXPECT_EQ(CreateFileMappingA(file, nullptr, PAGE_READONLY, 0, 5, nullptr), nullptr);  // beyond the file
    // A valid handle of the wrong kind is refused both as a file and as a mapping.
    HANDLE event = CreateEventA(nullptr, TRUE, FALSE, nullptr);
    EXPECT_EQ(CreateFileMappingA(event, nullptr, PAGE_READONLY, 0, 0, nullptr), nullptr);
    EXPECT_EQ(MapViewOfFile(event, FILE_MAP_READ, 0, 0, 0), nullptr);
    HANDLE mapping = CreateFileMappingA(file, nullptr, PAGE_READONLY, 0, 0, nullptr);
    ASSERT_NE(mapping, nullptr);
    // The mapping has 4 bytes: 5 are too many, and offset 4 leaves none.
    EXPECT_EQ(MapViewOfFile(mapping, FILE_MAP_READ, 0, 0, 5), nullptr);
    EXPECT_EQ(MapViewOfFile(mapping, FILE_MAP_READ, 0, 4, 0), nullptr);
    EXPECT_TRUE(CloseHandle(mapping));
    EXPECT_TRUE(CloseHandle(file));
    EXPECT_TRUE(CloseHandle(event));
    EXPECT_FALSE(UnmapViewOfFile(nullptr));
}

}  // namespace
