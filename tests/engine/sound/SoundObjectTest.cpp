/*
 * Loads sound-effect scripts through CSoundFXHandler and checks the sound objects that come out,
 * both by their answers and by the buffers they drive. A section of the script becomes an object
 * found by its name; its Type picks a 2D buffer, a 3D buffer or an Ogg stream, and the manager
 * supplies the static buffers. The handler must be initialised with the manager, then loaded and
 * enabled, before Play starts anything. For effects with several voices, Play returns the voice
 * number to pass to IsPlaying and Stop. Objects without a usable sound still exist, and answer -1
 * when played.
 */
#include "engine/sound/SoundObject.h"

#include <gtest/gtest.h>

#include "TestSwitches.h"
#include "engine/script/ValueScript.h"
#include "engine/sound/SoundFixtures.h"
#include "engine/sound/StaticSoundbuffer.h"

namespace {

using namespace sound_test;

class SoundObjectTest : public SoundManagerFixture {
protected:
    // The base brings up the manager first, because the handler is given a pointer to it. The wave
    // holds a constant 1000, so a mixed sample divided by 1000 counts the voices sounding.
    void SetUp() override
    {
        SoundManagerFixture::SetUp();
        WriteFile("blip.wav", Wave(1, 16, 22050, Samples16({1000, 1000, 1000, 1000})));
        WriteRisingToneOgg(dir / "tune.ogg", 22050, 4000);
        ASSERT_EQ(handler.Init(&manager), S_OK);
    }
    // The handler's objects use buffers that belong to the manager, so they go before the base
    // class releases those and counts what is left.
    void TearDown() override
    {
        handler.Clear();
        SoundManagerFixture::TearDown();
    }
    // A sound-effect script whose File values name files in the scratch folder.
    std::string Script(const std::string& body)
    {
        std::string text = std::string(CValueScript::kHeader) + "\n" + body;
        // Replaces the marker until none is left, so a body may name several files.
        for (size_t at; (at = text.find("DIR/")) != std::string::npos;)
            text.replace(at, 4, dir.Path().string() + "/");
        // The same file name is used on each call, so a script has to be loaded before the next
        // one is made.
        return WriteFile("soundfx.vsc", text);
    }
    static LONG VolumeOf(CStaticSoundbuffer* buffer)
    {
        // DirectSound volumes run from -10000 to 0, so a 1 that survives shows that the volume was
        // not read.
        LONG volume = 1;
        buffer->GetBuffer()->GetVolume(&volume);
        return volume;
    }

    // Declared in the derived class, the handler is destroyed before the base fixture's manager.
    CSoundFXHandler handler;
};

TEST_F(SoundObjectTest, EffectsByNameOfEachTypeWithVoicesMarksAndTheEnableSwitch)
{
    // CLICK leaves out the voice count and so gets the default of 10. ODD and NOFILE do not fail
    // the load: their objects exist but hold no sound, which is why the count is 5.
    const std::string script =
        Script("[CLICK]\nType = \"NOLTSOUND_SOUND_2D\"\nFile = \"DIR/blip.wav\"\nMultiStatic = 1\n\n"
               "[HIT]\nType = \"NOLTSOUND_SOUND_3D\"\nFile = \"DIR/blip.wav\"\nDistanceMin = 3\nPositionX = 5\n\n"
               "[TUNE]\nType = \"NOLTSOUND_MUSIC\"\nFile = \"DIR/tune.ogg\"\nLoop = 1\n\n"
               "[ODD]\nType = \"SOMETHING_ELSE\"\nFile = \"DIR/blip.wav\"\n\n"
               "[NOFILE]\nType = \"NOLTSOUND_SOUND_2D\"\nFile = \"DIR/none.wav\"\n");
    ASSERT_EQ(handler.Load(script.c_str()), S_OK);
    EXPECT_EQ(handler.GetCount(), 5);
    CSoundObject* click = handler.Find("CLICK");
    CSoundObject* hit = handler.Find("HIT");
    CSoundObject* tune = handler.Find("TUNE");
    ASSERT_TRUE(click && hit && tune);
    EXPECT_EQ(handler.Find("click"), nullptr);
    EXPECT_EQ(handler.Find("ODD")->IsCreated(), 0);
    EXPECT_EQ(handler.Find("NOFILE")->IsCreated(), 0);  // silent, the manager logged why
    EXPECT_EQ(click->GetVoiceCount(), 10);
    EXPECT_TRUE(tune->IsCreated());

    EXPECT_EQ(click->Play(-1), -1);  // the handler is not enabled yet
    handler.Enable(1);
    // With -1 the voices are used in turn, and the returned number is the handle for that one
    // voice.
    std::vector<int> voices;
    for (int i = 0; i < 6; ++i)
        voices.push_back(click->Play(-1));
    EXPECT_EQ(voices, (std::vector<int>{0, 1, 2, 3, 4, 5}));
    EXPECT_EQ(click->IsPlaying(2), 1);
    EXPECT_EQ(click->IsPlaying(-1), 0);
    EXPECT_EQ(click->IsPlaying(7), 0);
    click->Stop(2);
    EXPECT_EQ(click->IsPlaying(2), 0);
    EXPECT_EQ(click->IsPlaying(3), 1);
    EXPECT_EQ(handler.Find("ODD")->Play(-1), -1);
    // A sound with a single buffer hands back the number it was given, so a return of -1 from it
    // does not by itself mean failure.
    EXPECT_EQ(hit->Play(4), 4);
    EXPECT_EQ(tune->Play(-1), -1);
    EXPECT_EQ(hit->IsPlaying(4), 0);  // single buffers have no marks

    // Five clicks and the 3D hit sound at once (the 3D settings are deferred, so the hit is at full level).
    tune->Stop(-1);
    EXPECT_EQ(platform::testing::Mix(1)[0], 6 * 1000);
    handler.StopAll();
    EXPECT_EQ(click->IsPlaying(3), 0);

    handler.Enable(0);
    EXPECT_EQ(hit->Play(-1), -1);
}

TEST_F(SoundObjectTest, ALoopingVoiceSoundsUntilItsHandleIsStoppedAndAStoppedBufferIsRewound)
{
    WriteFile("ramp.wav", Wave(1, 16, 22050, Samples16({100, 200, 300, 400})));
    ASSERT_EQ(handler.Load(Script("[HUM]\nType = \"NOLTSOUND_SOUND_2D\"\nFile = \"DIR/blip.wav\"\nLoop = 1\n"
                                  "MultiStatic = 1\nMultiStaticCount = 2\n\n"
                                  "[ONCE]\nType = \"NOLTSOUND_SOUND_2D\"\nFile = \"DIR/ramp.wav\"\n")
                               .c_str()),
              S_OK);
    handler.Enable(1);
    CSoundObject* hum = handler.Find("HUM");
    CSoundObject* once = handler.Find("ONCE");
    const int handle = hum->Play(-1);
    const int other = hum->Play(-1);
    ASSERT_EQ(handle, 0);
    ASSERT_EQ(other, 1);
    // The file holds 4 frames: the loops go on well past them.
    EXPECT_EQ(platform::testing::Mix(40)[78], 2000);
    // In the mix above, value 78 is the left sample of frame 39, where both voices give 1000.
    // Stopping one handle has to leave the other looping, so the next frame mixed holds 1000.
    hum->Stop(handle);
    EXPECT_EQ(hum->IsPlaying(handle), 0);
    EXPECT_EQ(hum->IsPlaying(other), 1);
    EXPECT_EQ(platform::testing::Mix(1)[0], 1000);
    hum->Stop(other);
    EXPECT_EQ(platform::testing::Mix(1)[0], 0);

    once->Play(-1);
    EXPECT_EQ(platform::testing::Mix(2), (std::vector<int16_t>{100, 100, 200, 200}));
    // Stopped after two of four frames; without a rewind the next play would begin with 300 rather
    // than 100.
    once->Stop(-1);
    once->Play(-1);
    EXPECT_EQ(platform::testing::Mix(1)[0], 100);
}

TEST_F(SoundObjectTest, ThreeDKeysOfTheScriptAreSetDeferredOnTheBuffer)
{
    const std::string script =
        Script("[HIT]\nType = \"NOLTSOUND_SOUND_3D\"\nFile = \"DIR/blip.wav\"\nDistanceMin = 3\nDistanceMax = 40\n"
               "PositionX = 5\nVelocityY = 2\nConeOrientZ = 1\nConeAngleInside = 30.7\nConeAngleOutside = 120\n"
               "ConeOutsideVolume = -700\nFrequency = 11025\n");
    ASSERT_EQ(handler.Load(script.c_str()), S_OK);
    // With no MultiStatic key the object plays the base buffer of the 3D entry. Entries are found
    // by the path as written in the script, so it has to be spelt the same here.
    CStaticSoundbuffer* buffer = manager.GetEntries(1).Find((dir / "blip.wav").c_str())->m_pBase;
    platform::testing::Params3D applied, pending;
    ASSERT_TRUE(platform::testing::Get3DState(buffer->Get3DBuffer(), &applied, &pending));
    EXPECT_EQ(pending.minDistance, 3.0f);
    EXPECT_EQ(pending.maxDistance, 40.0f);
    EXPECT_EQ(pending.position.x, 5.0f);
    EXPECT_EQ(pending.velocity.y, 2.0f);
    EXPECT_EQ(pending.coneOrientation.z, 1.0f);
    // 30.7 loses its fraction, as cone angles are whole degrees in DirectSound.
    EXPECT_EQ(pending.coneInside, 30u);
    EXPECT_EQ(pending.coneOutside, 120u);
    EXPECT_EQ(pending.coneOutsideVolume, -700);
    EXPECT_EQ(applied.position.x, 0.0f);
    // Unlike the 3D settings, the frequency belongs to the sound buffer itself and applies at
    // once.
    DWORD frequency = 0;
    buffer->GetBuffer()->GetFrequency(&frequency);
    EXPECT_EQ(frequency, 11025u);
    handler.Find("HIT")->SetPosition(1, 1, 1);
    ASSERT_TRUE(platform::testing::Get3DState(buffer->Get3DBuffer(), nullptr, &pending));
    EXPECT_EQ(pending.position.z, 1.0f);
}

TEST_F(SoundObjectTest, VolumeIsTheScaleBetweenSilenceAndTheMasterVolume)
{
    ASSERT_EQ(handler.Load(Script("[A]\nType = \"NOLTSOUND_SOUND_2D\"\nFile = \"DIR/blip.wav\"\n").c_str()), S_OK);
    CSoundObject* a = handler.Find("A");
    CStaticSoundbuffer* buffer = manager.GetEntries(0).Find((dir / "blip.wav").c_str())->m_pBase;
    struct Case {
        LONG master;
        float scale;
        LONG volume;
    };
    // The scale runs linearly over hundredths of a decibel, from -10000 up to the master: -10000 +
    // scale * (master + 10000). For master -1000 and scale 0.25 that is -10000 + 0.25 * 9000 =
    // -7750. With the master at -10000 the range is empty, so 0.7 is as silent as 0.
    const Case cases[] = {{0, 1.0f, 0},           {0, 0.5f, -5000},  {-2000, 0.5f, -6000}, {-2000, 1.0f, -2000},
                          {-10000, 0.7f, -10000}, {0, 0.0f, -10000}, {-1000, 0.25f, -7750}};
    for (const Case& c : cases) {
        handler.SetVolume(c.master);
        a->SetVolumeScale(c.scale);
        EXPECT_EQ(VolumeOf(buffer), c.volume) << c.master << " " << c.scale;
    }
}

TEST_F(SoundObjectTest, AMissingTypeOrFileStopsTheLoadAndKeepsWhatCameBefore)
{
    struct Case {
        const char* body;
        int objects;
    };
    // B has no Type, so loading ends there: A stays and C is not reached, which makes 1. The other
    // two fail in their first section, one for want of a File, the other because a wave file
    // cannot be opened as music.
    const Case cases[] = {
        {"[A]\nType = \"NOLTSOUND_SOUND_2D\"\nFile = \"DIR/blip.wav\"\n\n[B]\nFile = \"DIR/blip.wav\"\n\n"
         "[C]\nType = \"NOLTSOUND_SOUND_2D\"\nFile = \"DIR/blip.wav\"\n",
         1},
        {"[A]\nType = \"NOLTSOUND_SOUND_3D\"\n", 0},
        {"[A]\nType = \"NOLTSOUND_MUSIC\"\nFile = \"DIR/blip.wav\"\n", 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.body);
        // Empties the handler so that the count covers this case alone.
        handler.Clear();
        EXPECT_EQ(handler.Load(Script(c.body).c_str()), E_FAIL);
        EXPECT_EQ(handler.GetCount(), c.objects);
    }
}

// The voice count of a multi-voice effect comes from the script: the game needs a handful, so counts
// above 32 are cut (logged), counts below 1 make no effect, and values beyond the int range are safe.
TEST_F(SoundObjectTest, TheVoiceCountOfTheScriptIsBounded)
{
    // Counts are given as text, so that values an int cannot hold reach the script reader. 33 is
    // cut to 32, 0 and negative numbers give an object without a sound, and nan falls back to 10,
    // as if the key were left out.
    const struct {
        const char* count;
        int voices;
    } cases[] = {{"3", 3}, {"32", 32}, {"33", 32},   {"2000000000", 32}, {"1e30", 32},
                 {"0", 0}, {"-5", 0},  {"-1e30", 0}, {"nan", 10}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.count);
        handler.Clear();
        ASSERT_EQ(handler.Load(Script(std::string("[MANY]\nType = \"NOLTSOUND_SOUND_2D\"\nFile = \"DIR/blip.wav\"\n"
                                                  "MultiStatic = 1\nMultiStaticCount = ") +
                                      c.count + "\n")
                                   .c_str()),
                  S_OK);
        CSoundObject* many = handler.Find("MANY");
        ASSERT_NE(many, nullptr);
        EXPECT_EQ(many->IsCreated(), c.voices > 0 ? 1 : 0);
        EXPECT_EQ(many->GetVoiceCount(), c.voices);
    }
    // The log gathers the messages of all cases, so it is enough to search it once after the loop.
    EXPECT_NE(LogText().find("2000000000 copies of"), std::string::npos);
    EXPECT_NE(LogText().find("cut to 32"), std::string::npos);
}

TEST(SoundObjectsWithoutDevice, EverySoundIsCreatedSilentAndTheLoadSucceeds)
{
    test_files::TempDir dir;
    CProto log;
    ASSERT_TRUE(log.Open((dir / "sound.log").c_str()));
    SoundManager manager;
    {
        // The device is missing just while Init runs, which leaves the manager uninitialised for
        // the rest of the test.
        ScopedSoundDevice missing(false);
        EXPECT_EQ(manager.Init(1, nullptr, 0, 2, 22050, 16, &log), 0);
    }
    // The test writes neither sound file; with the manager uninitialised that does not fail the
    // load, not even for the music section.
    test_files::Write(dir / "fx.vsc", std::string(CValueScript::kHeader) +
                                          "\n[A]\nType = \"NOLTSOUND_SOUND_2D\"\nFile = \"a.wav\"\n"
                                          "[M]\nType = \"NOLTSOUND_MUSIC\"\nFile = \"missing.ogg\"\n");
    CSoundFXHandler handler;
    handler.Init(&manager);
    handler.Enable(1);
    EXPECT_EQ(handler.Load((dir / "fx.vsc").c_str()), S_OK);
    ASSERT_EQ(handler.GetCount(), 2);
    EXPECT_EQ(handler.Find("A")->Play(-1), -1);
    EXPECT_EQ(handler.Find("M")->Play(-1), -1);
    // Neither call may depend on a buffer, since both objects are silent here.
    handler.SetVolume(-300);
    handler.StopAll();
}

}  // namespace
