// The program as the system starts it: its exit code is the low byte of the run's result.
#include "game/GameTree.h"

#include <sys/wait.h>

#include <cstdlib>
#include <filesystem>

namespace {

using game_tree::GameTreeTest;

int RunProgram()
{
    const int status = std::system((std::string("\"") + NOLT_PROGRAM + "\" >program.out 2>&1").c_str());
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

TEST_F(GameTreeTest, TheProgramEndsWith255WithoutItsElementScriptAndWith0WhenStartUpFails)
{
    std::filesystem::remove("scripts/elements/elements.fsc");
    EXPECT_EQ(RunProgram(), 255) << Read("program.out");
    EXPECT_FALSE(std::filesystem::exists("scripts/config/config.vsc") &&
                 Read("scripts/config/config.vsc").find("UserName") != std::string::npos);
    std::filesystem::remove("scripts/shaders/shaders.shd");
    EXPECT_EQ(RunProgram(), 0) << Read("program.out");
}

}  // namespace
