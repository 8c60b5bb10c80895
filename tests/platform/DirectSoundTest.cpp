/*
 * Runs the DirectSound interface with the mixing done by hand: a test builds buffers, plays them,
 * pulls an exact number of frames with Mix and compares the samples. The fixture opens the device
 * and a looping primary buffer whose format sets the mix rate, Make hands out filled secondary
 * buffers, and TearDown releases them before the device and checks that no buffer is left alive.
 * The global allocation operators are replaced so that allocations on one thread can be counted
 * while a flag is set, which the audio callback test relies on. The last two tests do without the
 * fixture, because they are about opening the device itself.
 */
#include <gtest/gtest.h>

#include <dsound.h>
#include <windows.h>

#include <cmath>
#include <cstdlib>
#include <cstring>
#include <new>
#include <vector>

#include "TestSwitches.h"
#include "testing/SoundTesting.h"

// Allocations through operator new on the thread that counts. The whole unaligned family is replaced, so
// that every pair of allocation and release takes the C library's heap, which the sanitizers watch.
namespace {
// Both are per thread, so allocations made by other threads during the measured stretch don't
// enter the count.
thread_local bool t_counting = false;
thread_local int t_allocations = 0;

// Shared by the throwing and the nothrow forms. It returns null on failure and leaves the reaction
// to its caller; the count goes up before malloc, so a failed attempt counts too.
void* Allocate(std::size_t size)
{
    if (t_counting)
        ++t_allocations;
    // malloc(0) may return null, which the callers would take for exhausted memory, so an empty
    // request asks for one byte.
    return std::malloc(size ? size : 1);
}

// The plain forms of operator new must not return null. This one ends the process where the
// standard one would throw std::bad_alloc.
void* AllocateOrDie(std::size_t size)
{
    void* memory = Allocate(size);
    if (!memory)
        std::abort();
    return memory;
}
}  // namespace

// Replacements for the global operators have to stand in the global namespace, hence the break
// between the two unnamed namespaces.
void* operator new(std::size_t size) { return AllocateOrDie(size); }
void* operator new[](std::size_t size) { return AllocateOrDie(size); }
void* operator new(std::size_t size, const std::nothrow_t&) noexcept { return Allocate(size); }
void* operator new[](std::size_t size, const std::nothrow_t&) noexcept { return Allocate(size); }
void operator delete(void* memory) noexcept { std::free(memory); }
void operator delete[](void* memory) noexcept { std::free(memory); }
// The sized forms ignore the size: free needs only the pointer.
void operator delete(void* memory, std::size_t) noexcept { std::free(memory); }
void operator delete[](void* memory, std::size_t) noexcept { std::free(memory); }
void operator delete(void* memory, const std::nothrow_t&) noexcept { std::free(memory); }
void operator delete[](void* memory, const std::nothrow_t&) noexcept { std::free(memory); }

namespace {

WAVEFORMATEX Format(WORD channels, WORD bits, DWORD rate)
{
    WAVEFORMATEX f{};
    f.wFormatTag = WAVE_FORMAT_PCM;
    f.nChannels = channels;
    f.wBitsPerSample = bits;
    f.nSamplesPerSec = rate;
    // The block is one frame across all channels: 2 channels of 16 bits give 4 bytes, and at
    // 22,050 Hz an average of 88,200 bytes a second.
    f.nBlockAlign = static_cast<WORD>(channels * bits / 8);
    f.nAvgBytesPerSec = f.nBlockAlign * rate;
    return f;
}

// A manually mixed device whose primary buffer runs at 22,050 Hz stereo 16-bit.
class DirectSoundTest : public ::testing::Test {
protected:
    // The assertions are fatal because each step uses what an earlier one made. The priority level
    // comes before SetFormat, since DirectSound lets only that level or a higher one change the
    // primary format.
    void SetUp() override
    {
        ASSERT_EQ(DirectSoundCreate(nullptr, &m_ds, nullptr), DS_OK);
        ASSERT_EQ(m_ds->SetCooperativeLevel(nullptr, DSSCL_PRIORITY), DS_OK);
        // A primary buffer is described with no size and no format; its format follows through
        // SetFormat. The 3D flag is what lets a test ask this buffer for the listener.
        DSBUFFERDESC desc{sizeof(DSBUFFERDESC), DSBCAPS_PRIMARYBUFFER | DSBCAPS_CTRL3D, 0, 0, nullptr, {}};
        ASSERT_EQ(m_ds->CreateSoundBuffer(&desc, &m_primary, nullptr), DS_OK);
        WAVEFORMATEX f = Format(2, 16, 22050);
        ASSERT_EQ(m_primary->SetFormat(&f), DS_OK);
        ASSERT_EQ(m_primary->Play(0, 0, DSBPLAY_LOOPING), DS_OK);
        // The tests' buffers are created at this same rate, so one mixed frame uses up one source
        // frame and the expected samples need no resampling.
        ASSERT_EQ(platform::testing::MixRate(), 22050u);
    }
    // Secondary buffers go first, then the primary buffer, then the device. The live count is read
    // last, so a reference that a test forgot shows up here.
    void TearDown() override
    {
        for (IUnknown* object : m_release)
            object->Release();
        m_primary->Release();
        m_ds->Release();
        EXPECT_EQ(platform::testing::LiveBufferCount(), 0);
    }

    // Creates a buffer, fills it through a single lock and keeps it for TearDown, so a caller must
    // not release it. The bytes have to be whole frames of the format. If creation fails, the
    // failure is recorded and null is returned.
    IDirectSoundBuffer* Make(const WAVEFORMATEX& format, const std::vector<uint8_t>& bytes, DWORD flags)
    {
        // The description takes a pointer to a format that isn't const, so it gets a local copy.
        WAVEFORMATEX f = format;
        DSBUFFERDESC desc{sizeof(DSBUFFERDESC), flags, static_cast<DWORD>(bytes.size()), 0, &f, {}};
        IDirectSoundBuffer* buffer = nullptr;
        EXPECT_EQ(m_ds->CreateSoundBuffer(&desc, &buffer, nullptr), DS_OK);
        if (!buffer)
            return nullptr;
        void* p1;
        DWORD n1;
        void* p2;
        DWORD n2;
        // With DSBLOCK_ENTIREBUFFER the byte count of 0 is ignored. A lock of everything from
        // offset 0 doesn't wrap, so the first part covers all bytes and the second is empty.
        EXPECT_EQ(buffer->Lock(0, 0, &p1, &n1, &p2, &n2, DSBLOCK_ENTIREBUFFER), DS_OK);
        EXPECT_EQ(n1, bytes.size());
        EXPECT_EQ(n2, 0u);
        std::memcpy(p1, bytes.data(), n1);
        buffer->Unlock(p1, n1, p2, n2);
        m_release.push_back(buffer);
        return buffer;
    }

    // Turns samples into bytes in the host's byte order, two for each sample.
    static std::vector<uint8_t> Words(const std::vector<int16_t>& samples)
    {
        std::vector<uint8_t> bytes(samples.size() * 2);
        std::memcpy(bytes.data(), samples.data(), bytes.size());
        return bytes;
    }

    ScopedManualMixing m_Mixing;  // first: outlives the device
    IDirectSound* m_ds = nullptr;
    IDirectSoundBuffer* m_primary = nullptr;
    // One reference for each entry. Interfaces that a test queries for itself are not put here and
    // are released in that test.
    std::vector<IUnknown*> m_release;
};

TEST_F(DirectSoundTest, EachPcmLayoutPlaysOnceAsStereo16Bit)
{
    struct Case {
        WORD channels;
        WORD bits;
        std::vector<uint8_t> bytes;
        std::vector<int16_t> heard;
    };
    // 8-bit samples are unsigned around 128 and scaled by 256: 0xFF gives (255 - 128) * 256 =
    // 32512, 0x80 gives 0 and 0x00 gives -32768. A mono sample is heard twice, left and right.
    // 16-bit samples pass unchanged, including both extremes.
    const std::vector<Case> cases = {
        {1, 8, {0x80, 0xFF, 0x00, 0x80}, {0, 0, 127 * 256, 127 * 256, -32768, -32768, 0, 0}},
        {2, 8, {0x81, 0x7F, 0xC0, 0x40}, {256, -256, 64 * 256, -64 * 256}},
        {1, 16, Words({1000, -2000}), {1000, 1000, -2000, -2000}},
        {2, 16, Words({1, 2, -3, 4, 32767, -32768}), {1, 2, -3, 4, 32767, -32768}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.channels << " channels, " << c.bits << " bits");
        IDirectSoundBuffer* buffer = Make(Format(c.channels, c.bits, 22050), c.bytes, DSBCAPS_CTRLVOLUME);
        ASSERT_EQ(buffer->Play(0, 0, 0), DS_OK);
        // The expected list holds two samples a frame, so 8 samples make 4 frames. The 2 extra
        // frames show what follows the end, and they let the buffer finish so that it can't sound
        // in the next case.
        std::vector<int16_t> out = platform::testing::Mix(static_cast<uint32_t>(c.heard.size() / 2 + 2));
        std::vector<int16_t> expected = c.heard;
        expected.resize(out.size(), 0);  // the buffer ends and then silence
        EXPECT_EQ(out, expected);
        // Both start at 1, so the zeros expected below must have been written by the calls.
        DWORD status = 1, play = 1;
        buffer->GetStatus(&status);
        buffer->GetCurrentPosition(&play, nullptr);
        EXPECT_EQ(status, 0u);
        EXPECT_EQ(play, 0u);  // a buffer that played to its end is back at its start
    }
}

TEST_F(DirectSoundTest, VolumePanAndFrequencyShapeTheOutput)
{
    const std::vector<int16_t> ramp = {1000, 1000, 2000, 2000, 3000, 3000, 4000, 4000};
    struct Case {
        LONG volume;
        LONG pan;
        DWORD frequency;
        std::vector<int16_t> heard;
    };
    // Volume and pan are in hundredths of a decibel. -600 is -6 dB, a factor of about 0.501, so
    // 1000 becomes 501; a pan of -2000 lowers the right side by 20 dB, to a tenth. Frequency 0
    // means the buffer's own rate. 44,100 Hz steps two source frames at a time, hearing 1000 and
    // then 3000; 11,025 Hz steps half a frame, and the second value is the midpoint of 1000 and
    // 2000.
    const std::vector<Case> cases = {
        {0, 0, 0, {1000, 1000, 2000, 2000}},
        {-600, 0, 0, {501, 501, 1002, 1002}},
        {-10000, 0, 0, {0, 0, 0, 0}},
        {0, 10000, 0, {0, 1000, 0, 2000}},
        {0, -2000, 0, {1000, 100, 2000, 200}},
        {0, 0, 44100, {1000, 1000, 3000, 3000}},
        {0, 0, 11025, {1000, 1000, 1500, 1500}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "volume " << c.volume << " pan " << c.pan << " freq " << c.frequency);
        IDirectSoundBuffer* buffer =
            Make(Format(2, 16, 22050), Words(ramp), DSBCAPS_CTRLVOLUME | DSBCAPS_CTRLPAN | DSBCAPS_CTRLFREQUENCY);
        ASSERT_EQ(buffer->SetVolume(c.volume), DS_OK);
        ASSERT_EQ(buffer->SetPan(c.pan), DS_OK);
        ASSERT_EQ(buffer->SetFrequency(c.frequency), DS_OK);
        buffer->Play(0, 0, 0);
        std::vector<int16_t> out = platform::testing::Mix(2);
        ASSERT_EQ(out.size(), c.heard.size());
        // One step of tolerance leaves the rounding open: 1000 at -6 dB is about 501.19.
        for (size_t i = 0; i < out.size(); ++i)
            EXPECT_NEAR(out[i], c.heard[i], 1) << i;
        // The ramp has four frames and only two are mixed, so a buffer left playing would add to
        // the next case.
        buffer->Stop();
    }
}

TEST_F(DirectSoundTest, ControlsAndFormatsFollowTheCreationFlags)
{
    IDirectSoundBuffer* plain = Make(Format(1, 16, 22050), Words({0, 0}), 0);
    EXPECT_EQ(plain->SetVolume(-100), DSERR_CONTROLUNAVAIL);
    EXPECT_EQ(plain->SetPan(100), DSERR_CONTROLUNAVAIL);
    EXPECT_EQ(plain->SetFrequency(11025), DSERR_CONTROLUNAVAIL);
    // Starts as a non-null value, so the null check shows that a refused query clears the pointer.
    void* object = reinterpret_cast<void*>(1);
    EXPECT_EQ(plain->QueryInterface(IID_IDirectSound3DBuffer, &object), E_NOINTERFACE);
    EXPECT_EQ(object, nullptr);
    EXPECT_EQ(plain->QueryInterface(IID_IDirectSoundNotify, &object), E_NOINTERFACE);

    WAVEFORMATEX stereo = Format(2, 16, 22050);
    WAVEFORMATEX bad = Format(2, 16, 22050);
    bad.nBlockAlign = 3;
    struct Case {
        WAVEFORMATEX* format;
        DWORD flags;
        DWORD bytes;
        HRESULT result;
    };
    // Each refused row differs from the accepted last row in one field. 66 bytes are 16 frames of
    // 4 bytes with 2 left over, and a block alignment of 3 contradicts 2 * 16 / 8 = 4.
    const Case cases[] = {
        {&stereo, DSBCAPS_CTRL3D, 64, DSERR_INVALIDPARAM},  // 3D buffers are mono
        {&stereo, 0, 2, DSERR_INVALIDPARAM},                // below the smallest size
        {&stereo, 0, 66, DSERR_INVALIDPARAM},               // not whole frames
        {&bad, 0, 64, DSERR_BADFORMAT},
        {nullptr, 0, 64, DSERR_BADFORMAT},
        {&stereo, 0, 64, DS_OK},
    };
    for (const Case& c : cases) {
        DSBUFFERDESC desc{sizeof(DSBUFFERDESC), c.flags, c.bytes, 0, c.format, {}};
        IDirectSoundBuffer* buffer = nullptr;
        EXPECT_EQ(m_ds->CreateSoundBuffer(&desc, &buffer, nullptr), c.result) << c.flags << " " << c.bytes;
        if (buffer)
            buffer->Release();
    }
}

TEST_F(DirectSoundTest, NotificationsFireAsTheCursorPassesAndOnStop)
{
    // 8 frames of mono 16-bit (16 bytes) in two segments of 8 bytes.
    IDirectSoundBuffer* buffer =
        Make(Format(1, 16, 22050), Words({1, 2, 3, 4, 5, 6, 7, 8}), DSBCAPS_CTRLPOSITIONNOTIFY);
    IDirectSoundNotify* notify = nullptr;
    ASSERT_EQ(buffer->QueryInterface(IID_IDirectSoundNotify, reinterpret_cast<void**>(&notify)), DS_OK);
    // Auto-reset events: a successful wait consumes the signal, so a later success on the same
    // event proves that it fired again.
    HANDLE segment[2] = {CreateEvent(nullptr, FALSE, FALSE, nullptr), CreateEvent(nullptr, FALSE, FALSE, nullptr)};
    HANDLE stop = CreateEvent(nullptr, FALSE, FALSE, nullptr);
    // Offsets are in bytes and a frame has 2. Offset 8 is reached once four frames are mixed;
    // offset 15 lies inside the last frame and is passed with the eighth.
    const DSBPOSITIONNOTIFY positions[3] = {{8, segment[0]}, {15, segment[1]}, {DSBPN_OFFSETSTOP, stop}};
    ASSERT_EQ(notify->SetNotificationPositions(3, positions), DS_OK);
    // The positions stay with the buffer after this interface is gone, as the waits below show.
    notify->Release();

    ASSERT_EQ(buffer->Play(0, 0, DSBPLAY_LOOPING), DS_OK);
    platform::testing::Mix(3);
    // Waits for either event with a timeout of 0, so it polls without blocking and times out only
    // if neither has fired.
    EXPECT_EQ(WaitForMultipleObjects(2, segment, FALSE, 0), WAIT_TIMEOUT);
    platform::testing::Mix(1);  // the fourth frame ends the first segment
    EXPECT_EQ(WaitForSingleObject(segment[0], 0), WAIT_OBJECT_0);
    platform::testing::Mix(4);  // the second segment, then round to the start
    EXPECT_EQ(WaitForSingleObject(segment[1], 0), WAIT_OBJECT_0);
    std::vector<int16_t> out = platform::testing::Mix(6);  // loops: frames 0..5 again
    EXPECT_EQ(out[0], 1);
    // Two samples a frame: index 10 is the left side of frame 5, whose value is 6.
    EXPECT_EQ(out[10], 6);
    EXPECT_EQ(WaitForSingleObject(segment[0], 0), WAIT_OBJECT_0);
    // Going round the loop doesn't count as stopping.
    EXPECT_EQ(WaitForSingleObject(stop, 0), WAIT_TIMEOUT);

    EXPECT_EQ(buffer->Stop(), DS_OK);
    EXPECT_EQ(WaitForSingleObject(stop, 0), WAIT_OBJECT_0);
    DWORD play = 0;
    buffer->GetCurrentPosition(&play, nullptr);
    // 14 frames were mixed in an 8-frame loop, which leaves the cursor at frame 6, byte 12.
    EXPECT_EQ(play, 12u);  // Stop keeps the position
    for (HANDLE h : {segment[0], segment[1], stop})
        CloseHandle(h);
}

TEST_F(DirectSoundTest, DuplicatesShareDataButPlayOnTheirOwn)
{
    IDirectSoundBuffer* original = Make(Format(1, 16, 22050), Words({100, 200, 300, 400}), DSBCAPS_CTRLVOLUME);
    IDirectSoundBuffer* copy = nullptr;
    ASSERT_EQ(m_ds->DuplicateSoundBuffer(original, &copy), DS_OK);
    m_release.push_back(copy);
    original->Play(0, 0, 0);
    platform::testing::Mix(2);
    // Volume belongs to each duplicate: silencing the copy leaves the original at full level, and
    // the copy still advances and reports that it is playing.
    copy->SetVolume(-10000);
    copy->Play(0, 0, 0);
    std::vector<int16_t> out = platform::testing::Mix(2);  // only the original is heard, at frames 2 and 3
    EXPECT_EQ(out, (std::vector<int16_t>{300, 300, 400, 400}));
    DWORD status = 0;
    copy->GetStatus(&status);
    EXPECT_EQ(status, DSBSTATUS_PLAYING);
    // A primary buffer can't be duplicated. Reusing the variable loses nothing, since m_release
    // already holds the first copy.
    EXPECT_EQ(m_ds->DuplicateSoundBuffer(m_primary, &copy), DSERR_INVALIDCALL);
}

// The mixer runs on another thread: what a writer puts through a lock reaches the mix only at Unlock.
TEST_F(DirectSoundTest, LockedWritesAreHeardFromTheUnlockOn)
{
    IDirectSoundBuffer* buffer = Make(Format(1, 16, 22050), Words({1000, 1000, 1000, 1000}), 0);
    ASSERT_EQ(buffer->Play(0, 0, DSBPLAY_LOOPING), DS_OK);
    void* p1;
    void* p2;
    DWORD n1, n2;
    // The buffer has 8 bytes: 4 bytes from offset 6 are bytes 6 and 7, then bytes 0 and 1 as the
    // second part.
    ASSERT_EQ(buffer->Lock(6, 4, &p1, &n1, &p2, &n2, 0), DS_OK);  // the last frame and, wrapping, the first
    ASSERT_EQ(n1, 2u);
    ASSERT_EQ(n2, 2u);
    int16_t value = 0;
    std::memcpy(&value, p1, 2);
    EXPECT_EQ(value, 1000);  // the lock shows what the buffer holds
    const int16_t written = -7;
    std::memcpy(p1, &written, 2);
    std::memcpy(p2, &written, 2);
    // Four frames are one full round, so the next mix starts at frame 0 again and shows the
    // written frames first and last.
    EXPECT_EQ(platform::testing::Mix(4), (std::vector<int16_t>{1000, 1000, 1000, 1000, 1000, 1000, 1000, 1000}));
    ASSERT_EQ(buffer->Unlock(p1, n1, p2, n2), DS_OK);
    EXPECT_EQ(platform::testing::Mix(4), (std::vector<int16_t>{-7, -7, 1000, 1000, 1000, 1000, -7, -7}));
    int16_t other = 0;
    EXPECT_EQ(buffer->Unlock(&other, 2, nullptr, 0), DSERR_INVALIDPARAM);  // no lock handed this out
}

// The audio callback runs on SDL's audio thread many times a second: it allocates nothing.
TEST_F(DirectSoundTest, TheAudioCallbackAllocatesNothing)
{
    IDirectSoundBuffer* buffer = Make(Format(1, 16, 22050), Words({1, 2, 3, 4}), 0);
    ASSERT_EQ(buffer->Play(0, 0, DSBPLAY_LOOPING), DS_OK);
    std::vector<int16_t> out(512 * 2);
    platform::testing::RunAudioCallback(out.data(), 512);  // the first call may size what it keeps
    // The buffers and the output vector exist before counting starts, and the flag is cleared
    // before the assertions, which may allocate themselves.
    t_allocations = 0;
    t_counting = true;
    for (int i = 0; i < 4; ++i)
        platform::testing::RunAudioCallback(out.data(), 512);
    t_counting = false;
    EXPECT_EQ(t_allocations, 0);
    // 512 frames are 128 rounds of the 4-frame loop, so every call begins at the first sample
    // again.
    EXPECT_EQ(std::vector<int16_t>(out.begin(), out.begin() + 4), (std::vector<int16_t>{1, 1, 2, 2}));
}

TEST_F(DirectSoundTest, LostBuffersRefusePlayUntilRestoredAndLoseTheirData)
{
    IDirectSoundBuffer* buffer = Make(Format(1, 16, 22050), Words({500, 500}), 0);
    platform::testing::LoseAllBuffers();
    DWORD status = 0;
    buffer->GetStatus(&status);
    EXPECT_EQ(status, DSBSTATUS_BUFFERLOST);
    EXPECT_EQ(buffer->Play(0, 0, 0), DSERR_BUFFERLOST);
    void* p1;
    DWORD n1;
    // The range doesn't wrap, so the second part may be passed as null.
    EXPECT_EQ(buffer->Lock(0, 4, &p1, &n1, nullptr, nullptr, 0), DSERR_BUFFERLOST);
    EXPECT_EQ(buffer->Restore(), DS_OK);
    EXPECT_EQ(buffer->Play(0, 0, 0), DS_OK);
    // Restore makes the buffer playable but not its contents: silence is heard instead of 500, and
    // a caller has to write the data again.
    EXPECT_EQ(platform::testing::Mix(1), (std::vector<int16_t>{0, 0}));
}

TEST_F(DirectSoundTest, Deferred3DSettingsWaitForTheCommit)
{
    IDirectSound3DListener* listener = nullptr;
    ASSERT_EQ(m_primary->QueryInterface(IID_IDirectSound3DListener, reinterpret_cast<void**>(&listener)), DS_OK);
    // All frames are equal, so the level heard depends only on the 3D settings and not on the play
    // position.
    IDirectSoundBuffer* buffer = Make(Format(1, 16, 22050), Words({4000, 4000, 4000, 4000}), DSBCAPS_CTRL3D);
    IDirectSound3DBuffer* b3d = nullptr;
    ASSERT_EQ(buffer->QueryInterface(IID_IDirectSound3DBuffer, reinterpret_cast<void**>(&b3d)), DS_OK);

    EXPECT_EQ(b3d->SetPosition(0, 0, 4, DS3D_DEFERRED), DS_OK);
    EXPECT_EQ(b3d->SetMinDistance(1, DS3D_DEFERRED), DS_OK);
    EXPECT_EQ(listener->SetRolloffFactor(2, DS3D_DEFERRED), DS_OK);
    platform::testing::Params3D applied, pending;
    // Applied is what the mixer uses; pending holds the deferred values until the commit.
    ASSERT_TRUE(platform::testing::Get3DState(b3d, &applied, &pending));
    EXPECT_EQ(applied.position.z, 0.0f);
    EXPECT_EQ(pending.position.z, 4.0f);
    buffer->Play(0, 0, DSBPLAY_LOOPING);
    EXPECT_EQ(platform::testing::Mix(1)[0], 4000);  // nothing applied yet: heard at full level

    // One commit on the listener applies its own rolloff and the position deferred on the buffer.
    ASSERT_EQ(listener->CommitDeferredSettings(), DS_OK);
    ASSERT_TRUE(platform::testing::Get3DState(b3d, &applied, nullptr));
    EXPECT_EQ(applied.position.z, 4.0f);
    EXPECT_EQ(platform::testing::Mix(1)[0], 4000 / 7);  // 1 / (1 + 2 * (4 - 1))

    // To the listener's right (with the default orientation, front +z and top +y): heard on the right only.
    EXPECT_EQ(b3d->SetPosition(4, 0, 0, DS3D_IMMEDIATE), DS_OK);
    // The distance is still 4, so the attenuation stays at 1/7, 571 of 4000; only the side
    // changes.
    std::vector<int16_t> out = platform::testing::Mix(1);
    EXPECT_EQ(out[0], 0);
    EXPECT_EQ(out[1], 4000 / 7);
    // Turned round (front -z), the same source is on the left.
    EXPECT_EQ(listener->SetOrientation(0, 0, -1, 0, 1, 0, DS3D_IMMEDIATE), DS_OK);
    out = platform::testing::Mix(1);
    EXPECT_EQ(out[0], 4000 / 7);
    EXPECT_EQ(out[1], 0);

    EXPECT_EQ(b3d->SetMode(DS3DMODE_DISABLE, DS3D_IMMEDIATE), DS_OK);
    EXPECT_EQ(platform::testing::Mix(1)[0], 4000);
    platform::testing::Listener3D ear;
    ASSERT_TRUE(platform::testing::GetListenerState(listener, &ear, nullptr));
    // Switching off 3D for one buffer leaves the listener's committed rolloff in place.
    EXPECT_EQ(ear.rolloff, 2.0f);
    b3d->Release();
    listener->Release();
}

TEST(DirectSoundDevice, MissingDeviceIsReportedAsNoDriver)
{
    ScopedSoundDevice missing(false);
    // Non-null at first, so the check below shows that a failed creation clears the pointer.
    IDirectSound* ds = reinterpret_cast<IDirectSound*>(1);
    EXPECT_EQ(DirectSoundCreate(nullptr, &ds, nullptr), DSERR_NODRIVER);
    EXPECT_EQ(ds, nullptr);
}

TEST(DirectSoundDevice, OpensSdlOutputWhenNotMixedByTheTest)
{
    platform::testing::SetManualMixing(false);
    IDirectSound* ds = nullptr;
    ASSERT_EQ(DirectSoundCreate(nullptr, &ds, nullptr), DS_OK);  // SDL's dummy driver under ctest
    EXPECT_EQ(ds->SetCooperativeLevel(nullptr, DSSCL_PRIORITY), DS_OK);
    ds->Release();
}

}  // namespace
