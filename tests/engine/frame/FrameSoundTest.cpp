// Sound at the frame's start-up: a device gives an initialised 3D sound manager; without one the start-up
// goes on and the program runs silently.
#include <gtest/gtest.h>

#include <unistd.h>

#include <climits>
#include <filesystem>
#include <string>

#include "TestFiles.h"
#include "engine/frame/NoltGame.h"
#include "testing/SoundTesting.h"

namespace {

class FrameSoundTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        char here[PATH_MAX];
        ASSERT_NE(getcwd(here, sizeof here), nullptr);
        m_Previous = here;
        std::filesystem::create_directories(m_Dir.Path() / "scripts/config");
        ASSERT_EQ(chdir(m_Dir.Path().c_str()), 0);
        platform::testing::SetManualMixing(true);
    }
    void TearDown() override
    {
        platform::testing::SetDeviceAvailable(true);
        ASSERT_EQ(chdir(m_Previous.c_str()), 0);
    }
    test_files::TempDir m_Dir;
    std::string m_Previous;
};

TEST_F(FrameSoundTest, StartsSoundWhenThereIsADeviceAndGoesOnSilentlyWithoutOne)
{
    for (bool device : {true, false}) {
        SCOPED_TRACE(device);
        platform::testing::SetDeviceAvailable(device);
        CNoltGame game;
        ASSERT_EQ(game.Init(102), 0);
        SoundManager* manager = game.GetSoundManager();
        ASSERT_NE(manager, nullptr);
        EXPECT_EQ(manager->IsInitialised(), device ? 1 : 0);
        EXPECT_EQ(manager->GetDirectSound() != nullptr, device);
        EXPECT_EQ(manager->GetSound().GetListener() != nullptr, device);
        EXPECT_EQ(game.InitSound(), device ? S_OK : E_FAIL);
        const std::string log = test_files::Read("Game.log");
        EXPECT_EQ(log.find("3D-Listener-object succesful created") != std::string::npos, device);
        EXPECT_EQ(log.find("running without sound") != std::string::npos, !device);
        EXPECT_EQ(platform::testing::MixRate(), device ? 22050u : 0u);
    }
}

}  // namespace
