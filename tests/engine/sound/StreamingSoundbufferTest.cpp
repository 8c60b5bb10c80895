#include "engine/sound/StreamingSoundbuffer.h"

#include <gtest/gtest.h>

#include "engine/sound/SoundFixtures.h"

namespace {

using namespace sound_test;

// 22,050 Hz mono clips on a buffer of 1 second in 10 segments of 2,205 frames.
class StreamTest : public SoundManagerFixture {
protected:
    static constexpr uint32_t kBufferFrames = 22050;
    static constexpr uint32_t kSegmentFrames = 2205;

    void TearDown() override
    {
        stream.Close();
        SoundManagerFixture::TearDown();
    }

    std::string Clip(const std::string& name, int frames)
    {
        const std::string path = WriteFile(name, EncodeOgg(22050, frames));
        decoded = DecodeOgg(path);
        return path;
    }
    void Open(const std::string& path)
    {
        ASSERT_EQ(stream.Open(manager.GetDirectSound(), path.c_str(), 1.0f, 10), S_OK);
        ASSERT_EQ(stream.GetSegmentSize(), kSegmentFrames * 2);
    }
    // Mixes until the stream has stopped by itself (at most limit frames) and returns what was heard.
    std::vector<int16_t> HearUntilStopped(uint32_t limit)
    {
        std::vector<int16_t> heard;
        while (stream.IsPlaying() && heard.size() < limit) {
            const std::vector<int16_t> part = MixLeft(kSegmentFrames / 5);
            heard.insert(heard.end(), part.begin(), part.end());
        }
        return heard;
    }
    static std::vector<int16_t> Silence(size_t n) { return std::vector<int16_t>(n, 0); }

    std::vector<int16_t> decoded;
    CStreamingSoundbuffer stream;
};

TEST(StreamSegments, SegmentSizeIsAWholeNumberOfBlocks)
{
    SoundTesting::SetManualMixing(true);
    test_files::TempDir dir;
    IDirectSound* ds = nullptr;
    ASSERT_EQ(DirectSoundCreate(nullptr, &ds, nullptr), DS_OK);
    ds->SetCooperativeLevel(nullptr, DSSCL_PRIORITY);
    // 0.1 s of 22,050 Hz mono with 1 second and 30 segments: 735 samples of 2 bytes per segment.
    test_files::Write(dir / "mono.ogg", EncodeOgg(22050, 2205));
    CStreamingSoundbuffer stream;
    ASSERT_EQ(stream.Open(ds, (dir / "mono.ogg").c_str(), 1.0f, 30), S_OK);
    EXPECT_EQ(stream.GetSegmentSize(), 1470u);
    EXPECT_EQ(stream.GetBufferSize(), 44100u);
    // 7 segments of 44,100 bytes: 6,300 bytes each, a whole number of 2-byte blocks.
    ASSERT_EQ(stream.Open(ds, (dir / "mono.ogg").c_str(), 1.0f, 7), S_OK);
    EXPECT_EQ(stream.GetSegmentSize(), 6300u);
    // 11 segments: 4,009.09 bytes rounded up to 4,010.
    ASSERT_EQ(stream.Open(ds, (dir / "mono.ogg").c_str(), 1.0f, 11), S_OK);
    EXPECT_EQ(stream.GetSegmentSize(), 4010u);
    EXPECT_EQ(stream.GetBufferSize(), 44110u);
    stream.Close();
    ds->Release();
}

TEST_F(StreamTest, ANonLoopingStreamPlaysEverySampleInOrderThenStops)
{
    // 2.35 turns of the buffer: the data ends inside a segment that the worker refilled.
    Open(Clip("long.ogg", 51715));
    ASSERT_EQ(decoded.size(), 51715u);
    ASSERT_EQ(stream.Play(0), S_OK);
    const std::vector<int16_t> heard = HearUntilStopped(5 * kBufferFrames);
    EXPECT_FALSE(stream.IsPlaying());
    ASSERT_GE(heard.size(), decoded.size());
    EXPECT_EQ(std::vector<int16_t>(heard.begin(), heard.begin() + decoded.size()), decoded);
    EXPECT_EQ(std::vector<int16_t>(heard.begin() + decoded.size(), heard.end()), Silence(heard.size() - decoded.size()));
    // It stops one turn after its last sample at the latest.
    EXPECT_LE(heard.size(), decoded.size() + kBufferFrames + kSegmentFrames);
    EXPECT_EQ(SoundTesting::Mix(100), std::vector<int16_t>(200, 0));
}

TEST_F(StreamTest, AClipShorterThanTheBufferIsHeardOnceAndAnEndedStreamPlaysAgainInFull)
{
    Open(Clip("short.ogg", 5000));
    for (int round = 0; round < 2; ++round) {
        SCOPED_TRACE(round);
        ASSERT_EQ(stream.Play(0), S_OK);
        ASSERT_TRUE(stream.IsPlaying());
        const std::vector<int16_t> heard = HearUntilStopped(4 * kBufferFrames);
        EXPECT_FALSE(stream.IsPlaying());
        EXPECT_TRUE(SoundTesting::WaitForWorkersAtRest());
        EXPECT_EQ(SoundTesting::RunningThreadCount(), 0);  // a stream that ended has no worker left
        ASSERT_GE(heard.size(), kBufferFrames);
        EXPECT_EQ(std::vector<int16_t>(heard.begin(), heard.begin() + decoded.size()), decoded);
        EXPECT_EQ(std::vector<int16_t>(heard.begin() + decoded.size(), heard.end()),
                  Silence(heard.size() - decoded.size()));
    }
}

TEST_F(StreamTest, ALoopingStreamRepeatsSeamlesslyAcrossFillsAndWithinOne)
{
    for (int frames : {30000, 1000}) {  // longer than the buffer, and shorter than one segment
        SCOPED_TRACE(frames);
        Open(Clip("loop" + std::to_string(frames) + ".ogg", frames));
        ASSERT_EQ(stream.Play(1), S_OK);
        const std::vector<int16_t> heard = MixLeft(3 * kBufferFrames);
        EXPECT_TRUE(stream.IsPlaying());
        for (size_t i = 0; i < heard.size(); ++i)
            ASSERT_EQ(heard[i], decoded[i % decoded.size()]) << "frame " << i;
        stream.Close();
    }
}

TEST_F(StreamTest, StopRewindsSoTheNextPlayStartsAtTheBeginning)
{
    Open(Clip("stop.ogg", 40000));
    ASSERT_EQ(stream.Play(0), S_OK);
    MixLeft(30000);
    EXPECT_EQ(SoundTesting::RunningThreadCount(), 1);
    EXPECT_EQ(stream.Stop(), DS_OK);
    EXPECT_FALSE(stream.IsPlaying());
    EXPECT_EQ(SoundTesting::RunningThreadCount(), 0);  // Stop returned after the worker ended
    EXPECT_EQ(stream.Stop(), S_OK);  // not playing: nothing to do
    EXPECT_EQ(SoundTesting::Mix(50), std::vector<int16_t>(100, 0));
    ASSERT_EQ(stream.Play(0), S_OK);
    const std::vector<int16_t> heard = MixLeft(kBufferFrames + 5000);
    EXPECT_EQ(heard, std::vector<int16_t>(decoded.begin(), decoded.begin() + heard.size()));
}

TEST_F(StreamTest, CloseWhilePlayingEndsTheWorkerAndReleasesTheBuffer)
{
    Open(Clip("close.ogg", 40000));
    stream.SetVolume(-10000);
    ASSERT_EQ(stream.Play(1), S_OK);
    MixLeft(5000);
    EXPECT_EQ(SoundTesting::LiveBufferCount(), 1);
    stream.Close();
    EXPECT_FALSE(stream.IsPlaying());
    EXPECT_EQ(SoundTesting::LiveBufferCount(), 0);
    EXPECT_EQ(SoundTesting::RunningThreadCount(), 0);
    EXPECT_EQ(stream.Play(1), E_FAIL);  // closed
}

TEST_F(StreamTest, FilesThatDoNotOpenAreErrorsAndNoDeviceMeansSilence)
{
    EXPECT_EQ(stream.Open(manager.GetDirectSound(), (dir / "missing.ogg").c_str(), 1.0f, 10), E_FAIL);
    const std::string text = WriteFile("text.ogg", "this is not an ogg file at all, only words");
    EXPECT_LT(stream.Open(manager.GetDirectSound(), text.c_str(), 1.0f, 10), 0);
    EXPECT_EQ(stream.GetBuffer(), nullptr);

    EXPECT_EQ(stream.Open(nullptr, 0, text.c_str(), 2.0f, 30), S_OK);
    EXPECT_EQ(stream.Play(1), S_OK);
    EXPECT_FALSE(stream.IsPlaying());
    EXPECT_EQ(stream.Stop(), S_OK);
}

}  // namespace
