/*
 * Drives CCDAudio against a simulated multimedia layer and compares the MCI command strings it
 * sends with the expected ones. Replies set with SetMciReply play the part of a disc; without them
 * the queries come back as zero or empty. Volume goes through mixer lines instead, which are
 * checked by index.
 */
#include "engine/sound/CDAudio.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "TestSwitches.h"
#include "testing/SoundTesting.h"

namespace {

using Commands = std::vector<std::string>;

class CDAudioTest : public ::testing::Test {
protected:
    ScopedWinMM m_WinMM;
};

TEST_F(CDAudioTest, WithoutADriveEveryCallAnswersAsForAMissingDevice)
{
    {
        CCDAudio cd;
        EXPECT_EQ(cd.GetMixerCount(), 0);
        EXPECT_EQ(cd.GetTrackCount(), 0);
        EXPECT_EQ(cd.GetNumTracks(), 0);
        EXPECT_EQ(cd.IsPlaying(), 0);
        char* text = nullptr;
        EXPECT_EQ(cd.GetTrackLength(text, 2), 0);
        EXPECT_EQ(text, nullptr);
        EXPECT_EQ(cd.GetVolume(), 0u);
        cd.SetVolume(30000);
        cd.Play(1, 1);
        EXPECT_EQ(cd.GetTrack(), 1);
        EXPECT_EQ(cd.GetLoop(), 1);
        cd.Stop();
    }
    // The inner block ends before the comparison so that the destructor's commands are in the list
    // too. Play asks for the track count just before it starts; with 0 tracks the command has no
    // end position.
    EXPECT_EQ(platform::testing::MciCommands(),
              (Commands{"open cdaudio", "set cdaudio time format tmsf", "status cdaudio number of tracks",
                        "status cdaudio number of tracks", "status cdaudio mode", "status cdaudio length track 2",
                        "status cdaudio number of tracks", "play cdaudio from 1 notify", "stop cdaudio", "stop cdaudio",
                        "close cdaudio"}));
}

TEST_F(CDAudioTest, PlayAddressesOneTrackOrTheRestOfTheDisc)
{
    platform::testing::SetMciReply("status cdaudio number of tracks", "10");
    platform::testing::SetMciReply("status cdaudio mode", "playing");
    platform::testing::SetMciReply("status cdaudio length track 3", "04:12");
    CCDAudio cd;
    struct Case {
        int track;
        const char* command;
    };
    // On a disc of 10 tracks, track 9 ends where 10 begins, while 10 has no follower, so its
    // command names no end and runs to the end of the disc.
    for (const Case& c : {Case{3, "play cdaudio from 3 to 4 notify"}, Case{9, "play cdaudio from 9 to 10 notify"},
                          Case{10, "play cdaudio from 10 notify"}}) {
        cd.Play(c.track, 0);
        EXPECT_EQ(platform::testing::MciCommands().back(), c.command);
    }
    EXPECT_EQ(cd.GetTrackCount(), 10);
    EXPECT_EQ(cd.IsPlaying(), 1);
    char* text = nullptr;
    ASSERT_EQ(cd.GetTrackLength(text, 3), 1);
    EXPECT_STREQ(text, "04:12");
}

TEST_F(CDAudioTest, TheFirstTenCdLinesAreKeptAndSetTogether)
{
    platform::testing::SetMixerCdLines(12);
    CCDAudio cd;
    EXPECT_EQ(cd.GetMixerCount(), 10);
    cd.SetVolume(40000);
    EXPECT_EQ(cd.GetVolume(), 40000u);
    EXPECT_EQ(platform::testing::MixerCdVolume(9), 40000u);
    EXPECT_EQ(platform::testing::MixerCdVolume(10), 0u);
}

}  // namespace
