/*
 * Checks that a byte buffer with a moving position drops its old tail when written in the middle,
 * and that it survives a trip through a keyed file. The tests fill a chunk, save it through a
 * scrambler and load the file into a second chunk. Saving and loading have to use the same key and
 * key length, which the shared helper ensures.
 */
#include "engine/script/MemoryChunk.h"

#include "ScriptTestFiles.h"
#include "engine/script/Scrambler.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>

namespace {
// Must equal the length of TestKey(), since the key is passed with an explicit length and the size
// checks below count with it.
const uint32_t kKeyLength = 20;

std::string Data(const CMemoryChunk& chunk)
{
    return std::string(reinterpret_cast<const char*>(chunk.GetData()), chunk.GetLength());
}

// Saves the chunk to a file and loads it into a fresh chunk; returns the two results.
std::pair<uint32_t, uint32_t> SaveAndLoad(const test_files::TempDir& folder, const CMemoryChunk& chunk,
                                          CMemoryChunk& loaded)
{
    const std::string path = folder.Path("chunk.bin");
    FILE* out = std::fopen(path.c_str(), "wb");
    const uint32_t saved = chunk.Save(out, TestKey(), kKeyLength);
    // Closing flushes the buffered bytes, so the second open sees the complete file.
    std::fclose(out);
    FILE* in = std::fopen(path.c_str(), "rb");
    const uint32_t read = loaded.Load(in, TestKey(), kKeyLength);
    std::fclose(in);
    return {saved, read};
}
}  // namespace

TEST(MemoryChunk, WritesEndTheDataAtTheNewPosition)
{
    CScrambler scrambler;
    CMemoryChunk chunk(&scrambler);
    EXPECT_EQ(chunk.Write("0123456789", 10), 10u);
    chunk.Seek(4);
    EXPECT_EQ(chunk.Write("ab", 2), 2u);
    EXPECT_EQ(chunk.GetPosition(), 6u);
    EXPECT_EQ(Data(chunk), "0123ab");

    chunk.Seek(1);
    char out[4] = {};
    EXPECT_EQ(chunk.Read(out, 3), 3u);
    EXPECT_EQ(std::string(out, 3), "123");
    // Reading past the end gives what is there and zeros for the rest.
    EXPECT_EQ(chunk.Read(out, 4), 2u);
    EXPECT_EQ(std::string(out, 4), std::string("ab\0\0", 4));
    chunk.Seek(100);
    EXPECT_EQ(chunk.GetPosition(), 6u);

    chunk.SetFlag(1);
    chunk.SetName("kept");
    chunk.Clear();
    EXPECT_EQ(chunk.GetPosition(), 0u);
    EXPECT_EQ(chunk.GetLength(), 0u);
    EXPECT_EQ(chunk.GetFlag(), 1);
    EXPECT_STREQ(chunk.GetName(), "kept");
}

TEST(MemoryChunk, SavesFourRecordsAndLoadsThemBack)
{
    const test_files::TempDir folder;
    CScrambler scrambler;
    CMemoryChunk chunk(&scrambler);
    chunk.SetFlag(1);
    chunk.SetName(std::string(100, 'n').c_str());
    chunk.Write("level stream", 12);
    CMemoryChunk loaded(&scrambler);
    const auto [saved, read] = SaveAndLoad(folder, chunk, loaded);
    // Each record is 20 bytes longer than its payload: 4 * 20 + 97 = 177 bytes saved, while Load
    // counts just the 97. The 80 name bytes hold 79 characters and a zero, hence the cut from 100.
    EXPECT_EQ(saved, 4 * kKeyLength + 1 + 4 + 80 + 12);
    EXPECT_EQ(read, 1u + 4 + 80 + 12);
    EXPECT_EQ(loaded.GetFlag(), 1);
    EXPECT_EQ(std::string(loaded.GetName()), std::string(79, 'n'));
    EXPECT_EQ(Data(loaded), "level stream");
    EXPECT_EQ(loaded.GetPosition(), 12u);
}

TEST(MemoryChunk, EmptyDataLoadsBack)
{
    const test_files::TempDir folder;
    CScrambler scrambler;
    const struct {
        const char* name;
        bool writeThenRewind;
    } cases[] = {{"never written", false}, {"position moved back to 0", true}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        CMemoryChunk chunk(&scrambler);
        chunk.SetName("empty");
        if (c.writeThenRewind) {
            chunk.Write("abc", 3);
            // Three bytes were written, but with the position back at 0 the saved data record is
            // empty.
            chunk.Seek(0);
        }
        CMemoryChunk loaded(&scrambler);
        // Old content in the target shows that loading an empty record replaces it instead of
        // keeping it.
        loaded.Write("old", 3);
        const auto [saved, read] = SaveAndLoad(folder, chunk, loaded);
        EXPECT_EQ(saved, 4 * kKeyLength + 85);
        EXPECT_EQ(read, 85u);
        EXPECT_STREQ(loaded.GetName(), "empty");
        EXPECT_EQ(loaded.GetLength(), 0u);
    }
}
