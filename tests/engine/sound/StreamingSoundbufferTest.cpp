/*
 * Checks streamed playback by comparing what the mixer puts out with a separate decode of the same
 * Ogg file, sample by sample. In the usual path Clip writes a tone file and fills decoded, Open
 * builds the stream on it, Play starts it, and MixLeft or HearUntilStopped pulls the sound the
 * test then compares. Counts of running threads and live buffers show that the stream's worker and
 * buffer are gone after an end, Stop or Close. Two wrapper classes stand between stream and device
 * to make Play fail, and two helpers rewrite the sample rate in an Ogg header.
 */
#include "engine/sound/StreamingSoundbuffer.h"

#include <gtest/gtest.h>

#include "TestSwitches.h"
#include "engine/sound/SoundFixtures.h"

namespace {

using namespace sound_test;

// 22,050 Hz mono clips on a buffer of 1 second in 10 segments of 2,205 frames.
class StreamTest : public SoundManagerFixture {
protected:
    static constexpr uint32_t kBufferFrames = 22050;
    static constexpr uint32_t kSegmentFrames = 2205;

    // The stream's buffer comes from the manager's device, so it is closed before the base tears
    // down. As a member, stream would otherwise be destroyed only after the base TearDown had run.
    void TearDown() override
    {
        stream.Close();
        SoundManagerFixture::TearDown();
    }

    // Replaces decoded, so comparisons refer to the clip made last. The reference is the decoded
    // file and not the tone itself, because Vorbis coding is lossy.
    std::string Clip(const std::string& name, int frames)
    {
        const std::string path = dir / name;
        WriteRisingToneOgg(path, 22050, frames);
        decoded = DecodeOgg(path);
        return path;
    }
    void Open(const std::string& path)
    {
        ASSERT_EQ(stream.Open(manager.GetDirectSound(), path.c_str(), 1.0f, 10), S_OK);
        // Segment sizes are in bytes: 2,205 frames of one 16-bit sample make 4,410.
        ASSERT_EQ(stream.GetSegmentSize(), kSegmentFrames * 2);
    }
    // Mixes until the stream has stopped by itself (at most limit frames) and returns what was heard.
    std::vector<int16_t> HearUntilStopped(uint32_t limit)
    {
        std::vector<int16_t> heard;
        // The limit is tested before each step of 441 frames, so the result can exceed it by up to
        // 440. It also includes the silence played between the last sample and the stop.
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

// Buffers of a real device that refuse to start playing; everything else is the real buffer's.
class RefusingBuffer final : public IDirectSoundBuffer {
public:
    // Takes over the caller's reference to the inner buffer without an AddRef; the last Release
    // gives it back.
    explicit RefusingBuffer(IDirectSoundBuffer* inner) : m_inner(inner) {}
    // An interface obtained here belongs to the inner buffer and bypasses this wrapper, its
    // refused Play included.
    HRESULT QueryInterface(REFIID riid, void** object) override { return m_inner->QueryInterface(riid, object); }
    ULONG AddRef() override { return ++m_refs; }
    ULONG Release() override
    {
        if (--m_refs > 0)
            return m_refs;
        m_inner->Release();
        delete this;
        // A literal, because m_refs is gone once the object has deleted itself.
        return 0;
    }
    HRESULT GetCurrentPosition(LPDWORD play, LPDWORD write) override
    {
        return m_inner->GetCurrentPosition(play, write);
    }
    HRESULT GetVolume(LPLONG volume) override { return m_inner->GetVolume(volume); }
    HRESULT GetPan(LPLONG pan) override { return m_inner->GetPan(pan); }
    HRESULT GetFrequency(LPDWORD frequency) override { return m_inner->GetFrequency(frequency); }
    HRESULT GetStatus(LPDWORD status) override { return m_inner->GetStatus(status); }
    HRESULT Lock(DWORD offset, DWORD bytes, LPVOID* a1, LPDWORD n1, LPVOID* a2, LPDWORD n2, DWORD flags) override
    {
        return m_inner->Lock(offset, bytes, a1, n1, a2, n2, flags);
    }
    // Fails without reaching the inner buffer, which therefore stays stopped.
    HRESULT Play(DWORD, DWORD, DWORD) override { return DSERR_PRIOLEVELNEEDED; }
    HRESULT SetCurrentPosition(DWORD position) override { return m_inner->SetCurrentPosition(position); }
    HRESULT SetFormat(LPCWAVEFORMATEX format) override { return m_inner->SetFormat(format); }
    HRESULT SetVolume(LONG volume) override { return m_inner->SetVolume(volume); }
    HRESULT SetPan(LONG pan) override { return m_inner->SetPan(pan); }
    HRESULT SetFrequency(DWORD frequency) override { return m_inner->SetFrequency(frequency); }
    HRESULT Stop() override { return m_inner->Stop(); }
    HRESULT Unlock(LPVOID a1, DWORD n1, LPVOID a2, DWORD n2) override { return m_inner->Unlock(a1, n1, a2, n2); }
    HRESULT Restore() override { return m_inner->Restore(); }

private:
    IDirectSoundBuffer* m_inner;
    // Starts at one for the creator's reference, as COM objects do.
    ULONG m_refs = 1;
};

// Wraps each buffer the real device creates in a RefusingBuffer. It lives on the test's stack and
// borrows the inner device, so its reference counts are constant and Release deletes nothing.
class RefusingDevice final : public IDirectSound {
public:
    explicit RefusingDevice(IDirectSound* inner) : m_inner(inner) {}
    HRESULT QueryInterface(REFIID, void**) override { return E_NOINTERFACE; }
    ULONG AddRef() override { return 1; }
    ULONG Release() override { return 1; }
    HRESULT CreateSoundBuffer(LPCDSBUFFERDESC description, LPDIRECTSOUNDBUFFER* buffer, LPUNKNOWN outer) override
    {
        const HRESULT hr = m_inner->CreateSoundBuffer(description, buffer, outer);
        // Only a created buffer is wrapped; a failure passes through with its own code.
        if (SUCCEEDED(hr))
            *buffer = new RefusingBuffer(*buffer);
        return hr;
    }
    HRESULT GetCaps(LPDSCAPS caps) override { return m_inner->GetCaps(caps); }
    HRESULT DuplicateSoundBuffer(LPDIRECTSOUNDBUFFER, LPDIRECTSOUNDBUFFER*) override { return DSERR_INVALIDCALL; }
    HRESULT SetCooperativeLevel(HWND window, DWORD level) override
    {
        return m_inner->SetCooperativeLevel(window, level);
    }

private:
    IDirectSound* m_inner;
};

TEST(StreamSegments, SegmentSizeIsAWholeNumberOfBlocks)
{
    ScopedManualMixing mixing;
    test_files::TempDir dir;
    IDirectSound* ds = nullptr;
    ASSERT_EQ(DirectSoundCreate(nullptr, &ds, nullptr), DS_OK);
    ds->SetCooperativeLevel(nullptr, DSSCL_PRIORITY);
    // 0.1 s of 22,050 Hz mono with 1 second and 30 segments: 735 samples of 2 bytes per segment.
    WriteRisingToneOgg(dir / "mono.ogg", 22050, 2205);
    // One object is opened three times with no Close between, so each Open has to replace the
    // sizes of the one before.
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
    // The buffer grows with the rounding: 11 segments of 4,010 bytes are 10 more than one second's
    // 44,100.
    EXPECT_EQ(stream.GetBufferSize(), 44110u);
    // The stream lets go of its buffer before the device that made it is released.
    stream.Close();
    ds->Release();
}

// 51,715 frames fill 23 segments and 1,000 frames of the next, so the other 1,205 frames of that
// segment must be silence, not leftovers from an earlier turn.
TEST_F(StreamTest, ANonLoopingStreamPlaysEverySampleInOrderThenStops)
{
    // 2.35 turns of the buffer: the data ends inside a segment that the worker refilled.
    Open(Clip("long.ogg", 51715));
    ASSERT_EQ(decoded.size(), 51715u);
    ASSERT_EQ(stream.Play(0), S_OK);
    // The limit is 110,250 frames, above the 75,970 that the length check below accepts, so a
    // stream that never stops fails the test instead of hanging it.
    const std::vector<int16_t> heard = HearUntilStopped(5 * kBufferFrames);
    EXPECT_FALSE(stream.IsPlaying());
    // Must hold before the iterators below step decoded.size() samples into heard.
    ASSERT_GE(heard.size(), decoded.size());
    EXPECT_EQ(std::vector<int16_t>(heard.begin(), heard.begin() + decoded.size()), decoded);
    EXPECT_EQ(std::vector<int16_t>(heard.begin() + decoded.size(), heard.end()),
              Silence(heard.size() - decoded.size()));
    // It stops one turn after its last sample at the latest.
    EXPECT_LE(heard.size(), decoded.size() + kBufferFrames + kSegmentFrames);
    // Mix returns both channels, so 100 frames give 200 samples.
    EXPECT_EQ(platform::testing::Mix(100), std::vector<int16_t>(200, 0));
}

TEST_F(StreamTest, AClipShorterThanTheBufferIsHeardOnceAndAnEndedStreamPlaysAgainInFull)
{
    Open(Clip("short.ogg", 5000));
    // The second round plays without reopening, so Play itself has to return to the first sample.
    for (int round = 0; round < 2; ++round) {
        SCOPED_TRACE(round);
        ASSERT_EQ(stream.Play(0), S_OK);
        ASSERT_TRUE(stream.IsPlaying());
        const std::vector<int16_t> heard = HearUntilStopped(4 * kBufferFrames);
        EXPECT_FALSE(stream.IsPlaying());
        // The stream ended by itself, with no Stop call to wait for the worker, so the test waits
        // before it counts threads.
        EXPECT_TRUE(platform::testing::WaitForWorkersAtRest());
        EXPECT_EQ(platform::testing::RunningThreadCount(), 0);  // a stream that ended has no worker left
        // Even a clip of 5,000 frames keeps the stream playing for at least one turn of the
        // buffer, the rest being silence.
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
        // In 66,150 frames the long clip wraps twice, first at frame 30,000, which is 7,950 frames
        // into the second turn. The short one wraps inside segments, as 2,205 frames hold it more
        // than twice.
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
    // Runs past the first 22,050 frames, so the buffer already holds later data that the next Play
    // must replace.
    MixLeft(30000);
    EXPECT_EQ(platform::testing::RunningThreadCount(), 1);
    EXPECT_EQ(stream.Stop(), DS_OK);
    EXPECT_FALSE(stream.IsPlaying());
    EXPECT_EQ(platform::testing::RunningThreadCount(), 0);  // Stop returned after the worker ended
    EXPECT_EQ(stream.Stop(), S_OK);                         // not playing: nothing to do
    EXPECT_EQ(platform::testing::Mix(50), std::vector<int16_t>(100, 0));
    ASSERT_EQ(stream.Play(0), S_OK);
    // 27,050 frames reach beyond one turn, which also needs the new worker's refills, but stay
    // short of the clip's 40,000.
    const std::vector<int16_t> heard = MixLeft(kBufferFrames + 5000);
    EXPECT_EQ(heard, std::vector<int16_t>(decoded.begin(), decoded.begin() + heard.size()));
}

TEST_F(StreamTest, CloseWhilePlayingEndsTheWorkerAndReleasesTheBuffer)
{
    Open(Clip("close.ogg", 40000));
    // This is DirectSound's lowest volume, in hundredths of a decibel: the stream is silent but
    // still playing.
    stream.SetVolume(-10000);
    ASSERT_EQ(stream.Play(1), S_OK);
    MixLeft(5000);
    EXPECT_EQ(platform::testing::LiveBufferCount(), 1);
    stream.Close();
    EXPECT_FALSE(stream.IsPlaying());
    EXPECT_EQ(platform::testing::LiveBufferCount(), 0);
    EXPECT_EQ(platform::testing::RunningThreadCount(), 0);
    EXPECT_EQ(stream.Play(1), E_FAIL);  // closed
}

TEST_F(StreamTest, FilesThatDoNotOpenAreErrorsAndNoDeviceMeansSilence)
{
    EXPECT_EQ(stream.Open(manager.GetDirectSound(), (dir / "missing.ogg").c_str(), 1.0f, 10), E_FAIL);
    const std::string text = WriteFile("text.ogg", "this is not an ogg file at all, only words");
    // Any failure code will do here, since failing HRESULTs are negative; the missing file above
    // must give exactly E_FAIL.
    EXPECT_LT(stream.Open(manager.GetDirectSound(), text.c_str(), 1.0f, 10), 0);
    EXPECT_EQ(stream.GetBuffer(), nullptr);

    // Without a device, Open succeeds even on the text file refused above, and Play and Stop
    // report success while nothing plays.
    EXPECT_EQ(stream.Open(nullptr, 0, text.c_str(), 2.0f, 30), S_OK);
    EXPECT_EQ(stream.Play(1), S_OK);
    EXPECT_FALSE(stream.IsPlaying());
    EXPECT_EQ(stream.Stop(), S_OK);
}

// The Ogg page checksum: CRC-32 with the polynomial 0x04C11DB7, no reflection, starting from 0.
uint32_t OggCrc(const std::string& page)
{
    uint32_t crc = 0;
    for (unsigned char byte : page) {
        // Bits enter from the top, highest first. A page of the single byte 0x01 starts as
        // 0x01000000, reaches 0x80000000 after seven shifts, and the eighth leaves 0x04C11DB7.
        crc ^= static_cast<uint32_t>(byte) << 24;
        for (int bit = 0; bit < 8; ++bit)
            crc = crc & 0x80000000u ? (crc << 1) ^ 0x04C11DB7u : crc << 1;
    }
    return crc;
}

// The Ogg file with another sample rate in its identification header (the first page, one packet), and
// that page's checksum made good again.
std::string WithSampleRate(std::string ogg, uint32_t rate)
{
    // Byte 26 counts the entries of the segment table at 27, and their sum is the body length. One
    // entry of 30 puts the packet at 28 and makes the page 58 bytes long.
    const size_t segments = static_cast<unsigned char>(ogg[26]);
    size_t body = 0;
    for (size_t i = 0; i < segments; ++i)
        body += static_cast<unsigned char>(ogg[27 + i]);
    const size_t packet = 27 + segments;
    for (int i = 0; i < 4; ++i) {
        // Lowest byte first: 44,100 is 0xAC44 and is stored as 44 AC 00 00.
        ogg[packet + 12 + i] = static_cast<char>(rate >> (8 * i));
        // The checksum field must be zero while the checksum is computed over its own page.
        ogg[22 + i] = 0;
    }
    const uint32_t crc = OggCrc(ogg.substr(0, packet + body));
    for (int i = 0; i < 4; ++i)
        ogg[22 + i] = static_cast<char>(crc >> (8 * i));
    return ogg;
}

// A sample rate outside what a sound buffer can play refuses the file before the rate is used in any
// size (4,294,967,295 Hz would overflow the conversion of the segment size).
TEST_F(StreamTest, AnAbsurdSampleRateRefusesTheFile)
{
    const std::string good = test_files::Read(Clip("good.ogg", 5000));
    // Writing the true rate back must reproduce the file byte for byte. This proves the offsets
    // and checksum, so the refusals below come from the rate and not from a damaged page.
    ASSERT_EQ(WithSampleRate(good, 22050), good);
    for (uint32_t rate : {0xFFFFFFFFu, 0x7FFFFFFFu, 1000000u, 50u}) {
        SCOPED_TRACE(rate);
        const std::string path = WriteFile("rate.ogg", WithSampleRate(good, rate));
        EXPECT_EQ(stream.Open(manager.GetDirectSound(), path.c_str(), 1.0f, 10), E_FAIL);
        EXPECT_EQ(stream.GetBuffer(), nullptr);
    }
    // A changed but playable rate is accepted, and the segment follows the header: a tenth of
    // 44,100 frames, two bytes each.
    const std::string path = WriteFile("rate.ogg", WithSampleRate(good, 44100));
    EXPECT_EQ(stream.Open(manager.GetDirectSound(), path.c_str(), 1.0f, 10), S_OK);
    EXPECT_EQ(stream.GetSegmentSize(), 4410u * 2);
}

TEST_F(StreamTest, ABufferThatWillNotPlayFailsPlayAndLeavesNoWorker)
{
    const std::string path = Clip("refused.ogg", 5000);
    RefusingDevice device(manager.GetDirectSound());
    ASSERT_EQ(stream.Open(&device, path.c_str(), 1.0f, 10), S_OK);
    // The worker has started when the buffer refuses; Play stops the stream and waits for it.
    EXPECT_EQ(stream.Play(1), DSERR_PRIOLEVELNEEDED);
    EXPECT_FALSE(stream.IsPlaying());
    EXPECT_EQ(platform::testing::RunningThreadCount(), 0);
    // The device is a local of this test and is gone before TearDown, so the stream is closed
    // while it still exists.
    stream.Close();
}

}  // namespace
