// The game's start-up on the shipped game tree: the element script loads and every named scene object
// and template the game looks up at Init is found, but those the second half of the element content
// brings (the flag of the bars and the start screen; the start-screen and counter-digit scripts are not
// shipped yet and only log that they could not be read).
#include <gtest/gtest.h>

#include <filesystem>
#include <sstream>
#include <string>

#include "DeviceFixture.h"
#include "NoltKeys.h"
#include "TestFiles.h"
#include "app/QORApp.h"
#include "game/Game.h"

namespace {

TEST(GameInitTest, InitOnTheShippedTreeFindsTheNamedObjects)
{
    const std::filesystem::path previous = std::filesystem::current_path();
    const std::string log = (previous / "game_init.log").string();
    std::filesystem::current_path(NOLT_GAME_TREE);
    {
        HiddenWindow window(64, 64);
        CQORApp app;
        app.GetLog()->Open(log.c_str());
        // The graphics as the application's start-up loads them, on a renderer of a hidden window.
        ASSERT_EQ(app.GetRenderer()->Create(window, 64, 64, 32, FALSE, D3DMULTISAMPLE_NONE, FALSE, 4096, 4096, 256,
                                            nullptr, FALSE, FALSE),
                  S_OK);
        app.m_GfxGame.Init(app.GetRenderer());
        ASSERT_EQ(app.m_GfxGame.LoadScript("scripts/gfx/gfx.vsc", nullptr), S_OK);
        app.m_ShaderLoader.SetRenderer(app.GetRenderer());
        ASSERT_EQ(app.m_ShaderLoader.Load("scripts/shaders/shaders.shd", &app.m_GfxGame), S_OK);
        app.SetLoaderKey(NOLT_LOADER_KEY);
        app.m_pGame->InitEffects();
        app.m_pGame->Init();
        EXPECT_TRUE(app.m_pGame->IsInitialised());
        app.m_GfxGame.Clear();
        app.GetRenderer()->ReleaseDeviceObjects();
    }
    std::filesystem::current_path(previous);
    std::istringstream lines(test_files::Read(log));
    std::string line;
    // What the second half of the element content brings: the start screen below "mo_menu" (its own
    // scripts) and the flag of the bars (kind 60).
    const char* const kLater[] = {"'mo_menu'", "'tmo_belt_flag'"};
    while (std::getline(lines, line)) {
        if (line.find("missing") == std::string::npos && line.find("lacks") == std::string::npos)
            continue;
        bool later = false;
        for (const char* name : kLater)
            later = later || line.find(name) != std::string::npos;
        if (!later)
            ADD_FAILURE() << line;
    }
}

}  // namespace
