/*
 * Tests how the manager hands out sound buffers, takes them back and reports failures. Short wave
 * files are written to a scratch folder, requested by path, played and then mixed by hand, so that
 * the samples heard can be compared exactly. Entries are kept apart for 2D and 3D requests, and
 * one entry holds a base buffer, its duplicates and its multistatic sets. Failures are checked
 * through the returned null and the text in the log. The last two tests build their own manager,
 * because the fixture's is already initialised with 3D, a log and a device.
 */
#include "engine/sound/SoundManager.h"

#include <gtest/gtest.h>

#include <filesystem>

#include "TestSwitches.h"
#include "engine/sound/SoundFixtures.h"

namespace {

using namespace sound_test;

class SoundManagerTest : public SoundManagerFixture {
protected:
    // Four mono frames at the device's own rate and depth, so no resampling changes the numbers:
    // one mixed frame is one file frame, given to both left and right. The returned path is also
    // the key of the manager's entry.
    std::string MonoFile(const std::string& name)
    {
        return WriteFile(name, Wave(1, 16, 22050, Samples16({1000, 2000, 3000, 4000})));
    }
};

TEST_F(SoundManagerTest, OneBaseBufferPerFileThenDuplicatesAndTheBaseAgainAfterItsRelease)
{
    const std::string file = MonoFile("a.wav");
    CStaticSoundbuffer* base = manager.GetStaticSoundbuffer(file.c_str(), 0);
    CStaticSoundbuffer* dup1 = manager.GetStaticSoundbuffer(file.c_str(), 0);
    CStaticSoundbuffer* dup2 = manager.GetStaticSoundbuffer(file.c_str(), 0);
    ASSERT_TRUE(base && dup1 && dup2);
    EXPECT_NE(base, dup1);
    EXPECT_NE(dup1, dup2);
    EXPECT_NE(dup1->GetBuffer(), base->GetBuffer());
    EXPECT_EQ(platform::testing::LiveBufferCount(), 3);

    manager.ReleaseStaticSoundbuffer(base, 0);
    // Released without deletion, the base stays in its entry and is the first choice for the next
    // request, ahead of a new duplicate.
    EXPECT_EQ(manager.GetStaticSoundbuffer(file.c_str(), 0), base);
    manager.ReleaseStaticSoundbuffer(dup1, 0);
    // Three live buffers become two: dup1 is destroyed on release even though no deletion was
    // asked for, while base and dup2 stay.
    EXPECT_EQ(platform::testing::LiveBufferCount(), 2);

    // A 3D request for the same file is a second entry with its own (3D) base buffer.
    CStaticSoundbuffer* base3D = manager.GetStaticSoundbuffer(file.c_str(), 1);
    ASSERT_NE(base3D, nullptr);
    EXPECT_NE(base3D, base);
    EXPECT_NE(base3D->Get3DBuffer(), nullptr);
    EXPECT_EQ(base->Get3DBuffer(), nullptr);

    // Released with deletion asked for, an entry goes once nothing of it is handed out.
    manager.ReleaseStaticSoundbuffer(dup2, 1);
    // The base is still handed out here, so the entry must survive the request to delete it.
    EXPECT_NE(manager.GetEntries(0).Find(file.c_str()), nullptr);
    manager.ReleaseStaticSoundbuffer(base, 1);
    EXPECT_EQ(manager.GetEntries(0).Find(file.c_str()), nullptr);
    // What is left is the base of the 3D entry; deleting the 2D entry does not touch it.
    EXPECT_EQ(platform::testing::LiveBufferCount(), 1);
}

TEST_F(SoundManagerTest, ReleasingAForeignBufferLogsItsFileName)
{
    CStaticSoundbuffer foreign;
    const std::string file = MonoFile("b.wav");
    // Created directly on the device, so no entry of the manager knows it. It is a local of the
    // test and is therefore destroyed before TearDown counts the live buffers.
    ASSERT_EQ(foreign.Create(manager.GetDirectSound(), 0, file.c_str(), &log), 1);
    manager.ReleaseStaticSoundbuffer(&foreign, 0);
    EXPECT_NE(LogText().find("Could not release StaticSoundbuffer '" + file + "', because the buffer was not found !"),
              std::string::npos);
    // A set without copies has no file name, which is why the log shows empty quotes.
    MultiStaticSoundbuffer set(&log);
    manager.ReleaseMultiStaticSoundbuffer(&set, 0);
    EXPECT_NE(LogText().find("Could not release MultiStaticSoundbuffer ''"), std::string::npos);
}

TEST_F(SoundManagerTest, MultistaticSetsPlayTheirCopiesRoundRobin)
{
    const std::string file = MonoFile("c.wav");
    MultiStaticSoundbuffer* set = manager.GetMultiStaticSoundbuffer(3, file.c_str(), 0);
    ASSERT_NE(set, nullptr);
    ASSERT_EQ(set->GetCount(), 3);
    std::vector<int> voices;
    for (int i = 0; i < 5; ++i) {
        // -1 asks for the next copy in turn, and Play writes the chosen index back. The fourth and
        // fifth calls come round to copies 0 and 1 before anything is mixed, so just three copies
        // sound.
        int voice = -1;
        ASSERT_EQ(set->Play(0, voice), DS_OK);
        voices.push_back(voice);
    }
    EXPECT_EQ(voices, (std::vector<int>{0, 1, 2, 0, 1}));
    // Valid indexes for three copies are 0 to 2, so 3 is one past the end and is refused.
    int voice = 3;
    EXPECT_EQ(set->Play(0, voice), DSERR_INVALIDPARAM);
    // Three copies overlap: each adds the same samples.
    EXPECT_EQ(platform::testing::Mix(1)[0], 3000);
    EXPECT_EQ(manager.GetMultiStaticSoundbuffer(0, file.c_str(), 0), nullptr);
    // A set leaves the base buffer free.
    EXPECT_EQ(manager.GetStaticSoundbuffer(file.c_str(), 0), manager.GetEntries(0).Find(file.c_str())->m_pBase);
    manager.ReleaseMultiStaticSoundbuffer(set, 0);
    // Releasing the set without deletion still drops it from the entry, but the entry itself
    // remains.
    EXPECT_TRUE(manager.GetEntries(0).Find(file.c_str())->m_Sets.IsEmpty());
}

TEST_F(SoundManagerTest, WaveFilesOfEachLayoutLoadAndPlayAndBadFilesAreRefused)
{
    struct Case {
        const char* name;
        std::string bytes;
        std::vector<int16_t> heardLeftRight;  // empty: refused
    };
    // 8-bit samples are unsigned around 0x80: 0xC0 is 64 above it and is heard as 64 * 256, 0x40
    // as -64 * 256. Mono samples appear twice, once per channel. The truncated file keeps 46
    // bytes, the 44 of headers and one 2-byte sample, although its data chunk claims 8 bytes; the
    // lying one claims 100000 and holds 2.
    const std::vector<Case> cases = {
        {"mono8.wav",
         Wave(1, 8, 22050, std::string("\x80\xC0\x40\x80", 4)),
         {0, 0, 64 * 256, 64 * 256, -64 * 256, -64 * 256, 0, 0}},
        {"stereo8.wav", Wave(2, 8, 22050, std::string("\x90\x70\x80\x80", 4)), {16 * 256, -16 * 256, 0, 0}},
        {"mono16.wav", Wave(1, 16, 22050, Samples16({-5, 7})), {-5, -5, 7, 7}},
        {"stereo16.wav", Wave(2, 16, 22050, Samples16({-5, 7, 9, -11})), {-5, 7, 9, -11}},
        {"truncated.wav", Wave(1, 16, 22050, Samples16({1, 2, 3, 4})).substr(0, 46), {}},
        {"lying.wav", Riff(Chunk("fmt ", FormatBody(1, 16, 22050)) + Chunk("data", "ab", 100000)), {}},
        {"text.wav", "just some text", {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const std::string file = WriteFile(c.name, c.bytes);
        CStaticSoundbuffer* buffer = manager.GetStaticSoundbuffer(file.c_str(), 0);
        if (c.heardLeftRight.empty()) {
            EXPECT_EQ(buffer, nullptr);
            EXPECT_NE(LogText().find("File " + file + " is no Wave-File"), std::string::npos);
            continue;
        }
        ASSERT_NE(buffer, nullptr);
        ASSERT_EQ(buffer->Play(0), DS_OK);
        // Mixing exactly the file's length plays the one-shot to its end, so nothing of it is
        // heard in the next case.
        EXPECT_EQ(platform::testing::Mix(static_cast<uint32_t>(c.heardLeftRight.size() / 2)), c.heardLeftRight);
    }
    const std::string missing = dir / "missing.wav";
    EXPECT_EQ(manager.GetStaticSoundbuffer(missing.c_str(), 0), nullptr);
    EXPECT_NE(LogText().find("CStaticSoundbuffer::Create(...) Could not open File " + missing), std::string::npos);
    const std::string empty = WriteFile("empty.wav", "");  // there is nothing to map
    EXPECT_EQ(manager.GetStaticSoundbuffer(empty.c_str(), 0), nullptr);
    EXPECT_NE(LogText().find("CStaticSoundbuffer::Create(...) Could create FileMap-Object of File " + empty),
              std::string::npos);
}

TEST_F(SoundManagerTest, ALostBufferIsRestoredFromItsFileAndPlays)
{
    const std::string file = MonoFile("lost.wav");
    CStaticSoundbuffer* buffer = manager.GetStaticSoundbuffer(file.c_str(), 0);
    ASSERT_NE(buffer, nullptr);
    platform::testing::LoseAllBuffers();
    // The samples are gone after the loss, so hearing 1000 and 2000 shows that Play has filled the
    // buffer from the file again and started at its beginning.
    EXPECT_EQ(buffer->Play(0), DS_OK);
    EXPECT_EQ(platform::testing::Mix(2), (std::vector<int16_t>{1000, 1000, 2000, 2000}));
    EXPECT_NE(LogText().find("PS: Lost of Soundbuffer: " + file), std::string::npos);
}

TEST_F(SoundManagerTest, ThreeDSettersReachTheLayerDeferredAndTheModeAtOnce)
{
    const std::string file = MonoFile("3d.wav");
    CStaticSoundbuffer* buffer = manager.GetStaticSoundbuffer(file.c_str(), 1);
    MultiStaticSoundbuffer* set = manager.GetMultiStaticSoundbuffer(2, file.c_str(), 1);
    ASSERT_TRUE(buffer && set);
    buffer->SetPosition(1, 2, 3, DS3D_DEFERRED);
    buffer->SetMinDistance(4, DS3D_DEFERRED);
    buffer->SetConeAngles(90, 180, DS3D_DEFERRED);
    set->SetMaxDistance(50, DS3D_DEFERRED);
    set->SetVelocity(0, 0, 9, DS3D_DEFERRED);
    set->SetConeOutsideVolume(-500, DS3D_DEFERRED);
    // Takes no apply flag, unlike the setters above, and so is looked for in the applied state
    // below.
    buffer->Set3DMode(0);

    platform::testing::Params3D applied, pending;
    ASSERT_TRUE(platform::testing::Get3DState(buffer->Get3DBuffer(), &applied, &pending));
    EXPECT_EQ(pending.position.z, 3.0f);
    EXPECT_EQ(pending.minDistance, 4.0f);
    EXPECT_EQ(pending.coneInside, 90u);
    EXPECT_EQ(pending.coneOutside, 180u);
    EXPECT_EQ(applied.position.z, 0.0f);  // deferred: nothing commits them
    EXPECT_EQ(applied.mode, DS3DMODE_DISABLE);
    // A setter of the set has to reach both copies, so the pending state of each is read.
    for (int i = 0; i < 2; ++i) {
        ASSERT_TRUE(platform::testing::Get3DState(set->GetCopy(i)->Get3DBuffer(), nullptr, &pending));
        EXPECT_EQ(pending.maxDistance, 50.0f);
        EXPECT_EQ(pending.velocity.z, 9.0f);
        EXPECT_EQ(pending.coneOutsideVolume, -500);
    }
    EXPECT_EQ(manager.Set3DMode(0), 0);
    EXPECT_EQ(manager.Set3DMode(1), 1);
    // The manager's switch reaches buffers already handed out: this one was disabled on its own
    // above and is normal again.
    ASSERT_TRUE(platform::testing::Get3DState(buffer->Get3DBuffer(), &applied, nullptr));
    EXPECT_EQ(applied.mode, DS3DMODE_NORMAL);
}

TEST(SoundManagerDevice, WithoutALogTheManagerWritesItsOwnAnd2DModeHasNoListener)
{
    ScopedManualMixing mixing;
    // The manager names its log without a folder, so the working folder decides where it lands.
    test_files::WorkingFolder dir;
    {
        SoundManager manager;
        ASSERT_EQ(manager.Init(0, nullptr, 0, 2, 22050, 16, nullptr), 1);
        EXPECT_EQ(manager.GetSound().GetListener(), nullptr);
        EXPECT_NE(manager.GetDirectSound(), nullptr);
        manager.GetSound().SetListenerRolloffFactor(0, DS3D_DEFERRED);  // nothing without a listener
        EXPECT_EQ(manager.Set3DMode(1), 1);
    }
    EXPECT_NE(test_files::Read("SoundManager.log").find("DirectSoundobject succesful created"), std::string::npos);
}

TEST(SoundManagerDevice, WithoutADeviceTheManagerStaysUninitialisedAndHandsOutNothing)
{
    test_files::TempDir dir;
    CProto log;
    ASSERT_TRUE(log.Open((dir / "sound.log").c_str()));
    SoundManager manager;
    {
        // Hides the device for Init alone; the manager stays uninitialised afterwards, since
        // nothing runs Init again.
        ScopedSoundDevice missing(false);
        EXPECT_EQ(manager.Init(1, nullptr, 0, 2, 22050, 16, &log), 0);
    }
    EXPECT_EQ(manager.IsInitialised(), 0);
    EXPECT_EQ(manager.GetDirectSound(), nullptr);
    EXPECT_EQ(manager.GetStaticSoundbuffer("any.wav", 0), nullptr);
    EXPECT_EQ(manager.GetMultiStaticSoundbuffer(2, "any.wav", 1), nullptr);
    EXPECT_NE(test_files::Read(dir / "sound.log").find("DirectSoundCreate(...) failed"), std::string::npos);
}

}  // namespace
