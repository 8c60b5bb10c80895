// Shared pieces of the sound tests: WAVE and Ogg files made by the test, the reference decode of an Ogg
// file, mixing pulled by the test with the stream workers brought to rest after every slice, and a sound
// manager on a manually mixed device at 22,050 Hz stereo with its log in a scratch folder.
#pragma once

#include <gtest/gtest.h>
#include <vorbis/vorbisfile.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <string>
#include <vector>

#include "SoundWriters.h"
#include "TestFiles.h"
#include "TestSwitches.h"
#include "engine/frame/Proto.h"
#include "engine/sound/SoundManager.h"
#include "testing/SoundTesting.h"

namespace sound_test {

inline void Put32(std::string& s, uint32_t v)
{
    for (int i = 0; i < 4; ++i)
        s += static_cast<char>(v >> (8 * i));
}

inline std::string Chunk(const char* id, const std::string& body, uint32_t claimedSize)
{
    std::string s(id, 4);
    Put32(s, claimedSize);
    s += body;
    if (body.size() & 1)
        s += '\0';
    return s;
}

inline std::string Chunk(const char* id, const std::string& body)
{
    return Chunk(id, body, static_cast<uint32_t>(body.size()));
}

inline std::string FormatBody(int channels, int bits, int rate)
{
    std::string s;
    const int align = channels * bits / 8;
    s += static_cast<char>(1);
    s += '\0';
    s += static_cast<char>(channels);
    s += '\0';
    Put32(s, static_cast<uint32_t>(rate));
    Put32(s, static_cast<uint32_t>(rate * align));
    s += static_cast<char>(align);
    s += '\0';
    s += static_cast<char>(bits);
    s += '\0';
    return s;
}

inline std::string Riff(const std::string& chunks)
{
    std::string s = "RIFF";
    Put32(s, static_cast<uint32_t>(4 + chunks.size()));
    return s + "WAVE" + chunks;
}

inline std::string Wave(int channels, int bits, int rate, const std::string& samples)
{
    return Riff(Chunk("fmt ", FormatBody(channels, bits, rate)) + Chunk("data", samples));
}

inline std::string Samples16(const std::vector<int16_t>& values)
{
    std::string s;
    for (int16_t v : values) {
        s += static_cast<char>(v & 0xFF);
        s += static_cast<char>((v >> 8) & 0xFF);
    }
    return s;
}

// A mono Ogg Vorbis file of frames samples, written by the sound builder's writer: a tone whose pitch rises,
// so that any misplaced stretch shows.
inline void WriteRisingToneOgg(const std::string& path, int rate, int frames)
{
    std::vector<float> samples(static_cast<size_t>(frames));
    double phase = 0;
    for (int i = 0; i < frames; ++i) {
        phase += (300.0 + 900.0 * i / frames) / rate;
        samples[static_cast<size_t>(i)] = static_cast<float>(0.5 * std::sin(6.283185307179586 * phase));
    }
    ASSERT_TRUE(WriteOgg(path, samples, rate, 1, 0.1));
}

// libvorbisfile's own decode of the whole file: 16-bit little-endian signed samples.
inline std::vector<int16_t> DecodeOgg(const std::string& path)
{
    std::vector<int16_t> samples;
    FILE* file = std::fopen(path.c_str(), "rb");
    OggVorbis_File vf;
    if (!file || ov_open(file, &vf, nullptr, 0) < 0) {
        ADD_FAILURE() << "cannot decode " << path;
        if (file)
            std::fclose(file);
        return samples;
    }
    char block[4096];
    int bitstream = 0;
    long n;
    while ((n = ov_read(&vf, block, sizeof block, 0, 2, 1, &bitstream)) > 0)
        samples.insert(samples.end(), reinterpret_cast<int16_t*>(block), reinterpret_cast<int16_t*>(block + n));
    ov_clear(&vf);
    return samples;
}

// The left channel of frames mixed in slices of 200 frames, each followed by the workers' reaction.
inline std::vector<int16_t> MixLeft(uint32_t frames)
{
    std::vector<int16_t> left;
    while (frames > 0) {
        const uint32_t n = std::min<uint32_t>(frames, 200);
        const std::vector<int16_t> out = platform::testing::Mix(n);
        for (uint32_t i = 0; i < n; ++i)
            left.push_back(out[2 * i]);
        EXPECT_TRUE(platform::testing::WaitForWorkersAtRest());
        frames -= n;
    }
    return left;
}

class SoundManagerFixture : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(log.Open((dir / "sound.log").c_str()));
        ASSERT_EQ(manager.Init(1, nullptr, 0, 2, 22050, 16, &log), 1);
    }
    void TearDown() override
    {
        manager.ReleaseAll();
        EXPECT_EQ(platform::testing::LiveBufferCount(), 0);
    }

    std::string WriteFile(const std::string& name, const std::string& bytes)
    {
        const std::string path = dir / name;
        test_files::Write(path, bytes);
        return path;
    }
    std::string LogText() { return test_files::Read(dir / "sound.log"); }

    ScopedManualMixing mixing;  // first: outlives the manager's device
    test_files::TempDir dir;
    CProto log;
    SoundManager manager;
};

}  // namespace sound_test
