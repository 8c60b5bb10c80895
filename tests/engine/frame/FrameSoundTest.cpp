// Sound at the frame's start-up: a device gives an initialised 3D sound manager; without one the start-up
// goes on and the program runs silently.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "TestFiles.h"
#include "TestSwitches.h"
#include "engine/frame/NoltGame.h"
#include "testing/SoundTesting.h"

namespace {

class FrameSoundTest : public ::testing::Test {
protected:
    ScopedManualMixing m_Mixing;
    test_files::WorkingFolder m_Dir{"scripts/config"};
};

TEST_F(FrameSoundTest, StartsSoundWhenThereIsADeviceAndGoesOnSilentlyWithoutOne)
{
    // The passes share one folder, so the second game must start Game.log afresh: a listener line
    // left over from the pass with a device would fail the check without one.
    for (bool device : {true, false}) {
        SCOPED_TRACE(device);
        // Declared before the game so that it outlives it; the game is destroyed first at the end
        // of each pass.
        ScopedSoundDevice available(device);
        CNoltGame game;
        ASSERT_EQ(game.Init(102), 0);
        SoundManager* manager = game.GetSoundManager();
        ASSERT_NE(manager, nullptr);
        EXPECT_EQ(manager->IsInitialised(), device ? 1 : 0);
        EXPECT_EQ(manager->GetDirectSound() != nullptr, device);
        EXPECT_EQ(manager->GetSound().GetListener() != nullptr, device);
        // Init returned 0 in both passes; only a direct call to InitSound reports the missing
        // device, as E_FAIL.
        EXPECT_EQ(game.InitSound(), device ? S_OK : E_FAIL);
        const std::string log = test_files::Read("Game.log");
        EXPECT_EQ(log.find("3D-Listener-object succesful created") != std::string::npos, device);
        EXPECT_EQ(log.find("running without sound") != std::string::npos, !device);
        EXPECT_EQ(platform::testing::MixRate(), device ? 22050u : 0u);
    }
}

}  // namespace
