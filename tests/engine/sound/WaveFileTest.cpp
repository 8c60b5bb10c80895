/*
 * Feeds ParseWave a table of RIFF images built in memory, sound and malformed, and checks that
 * each is accepted or refused as listed and that accepted ones yield the same four data bytes and
 * format.
 */
#include "engine/sound/WaveFile.h"

#include <gtest/gtest.h>

#include "engine/sound/SoundFixtures.h"

namespace {

using namespace sound_test;

TEST(WaveFile, ParsesTheFirstFormatAndDataChunksAndRefusesWhatLies)
{
    const std::string fmt = Chunk("fmt ", FormatBody(1, 16, 22050));
    const std::string data = Chunk("data", "abcd");
    std::string bigRiff = Riff(fmt + data);
    // Index 4 is the lowest byte of the little-endian size, so the claim is at least 127 bytes.
    bigRiff[4] = '\x7F';  // the RIFF size claims far more than the file holds; the chunks are all there
    struct Case {
        const char* name;
        std::string image;
        bool ok;
        uint32_t dataSize;
    };
    // Of the short format chunks, 14 bytes pass because they reach the end of nBlockAlign, which
    // 12 bytes cut off. The sizes given with refused cases are not compared.
    const std::vector<Case> cases = {
        {"plain", Riff(fmt + data), true, 4},
        {"odd chunk with its pad byte before data", Riff(fmt + Chunk("LIST", "xyz") + data), true, 4},
        {"data before fmt", Riff(data + fmt), true, 4},
        {"second data chunk ignored", Riff(fmt + data + Chunk("data", "zz")), true, 4},
        {"riff size beyond the file", bigRiff, true, 4},
        {"fmt of 12 bytes", Riff(Chunk("fmt ", FormatBody(1, 16, 22050).substr(0, 12)) + data), false, 0},
        {"fmt of 14 bytes", Riff(Chunk("fmt ", FormatBody(1, 16, 22050).substr(0, 14)) + data), true, 4},
        {"data size beyond the file", Riff(fmt + Chunk("data", "abcd", 4000)), false, 0},
        {"fmt size beyond the file", Riff(Chunk("fmt ", FormatBody(1, 16, 22050), 0xFFFFFFF0u)), false, 0},
        {"no data chunk", Riff(fmt), false, 0},
        {"riff size ends before data", Riff(fmt + data).substr(0, 8) + "WAVE" + fmt + data, true, 4},
        {"not RIFF", "RIFX" + Riff(fmt + data).substr(4), false, 0},
        {"cut inside a chunk header", Riff(fmt + data).substr(0, 40), false, 0},
        {"empty", "", false, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        WaveImage wave;
        const auto* bytes = reinterpret_cast<const uint8_t*>(c.image.data());
        ASSERT_EQ(ParseWave(bytes, c.image.size(), wave), c.ok);
        if (!c.ok)
            continue;
        EXPECT_EQ(wave.dataSize, c.dataSize);
        // Holds for each accepted case, so taking the second data chunk, "zz", would show here.
        EXPECT_EQ(std::string(reinterpret_cast<const char*>(wave.data), wave.dataSize), "abcd");
        EXPECT_EQ(wave.format.nChannels, 1);
        EXPECT_EQ(wave.format.nSamplesPerSec, 22050u);
        // The 14-byte format chunk ends before this field, so the parser has to set it to zero
        // itself.
        EXPECT_EQ(wave.format.cbSize, 0);
    }
}

}  // namespace
