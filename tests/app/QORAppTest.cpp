// The application object: what construction builds, the exit code of a run that ends by the window's
// destruction, and a shut-down after a complete start-up with the game logic set up over the scene.
#include "game/GameTree.h"

#include "engine/frame/Proto.h"
#include "scene/objects/M3DOMParticleList.h"
#include "scene/objects/M3DOManager.h"
#include "scene/objects/M3DObject.h"

namespace {

using game_tree::GameTreeTest;

// Destroys its window in its first frame, as the system does when the window is closed.
class ClosedApp : public CQORApp {
public:
    HRESULT Update(double elapsed) override
    {
        ++m_nFrames;
        if (m_nFrames == 1)
            DestroyWindow(GetWindow());
        return CQORApp::Update(elapsed);
    }
    int m_nFrames = 0;
};

TEST_F(GameTreeTest, ConstructionBuildsTheSceneManagerAndTheGameWithClocksAtZero)
{
    CQORApp& app = App();
    EXPECT_NE(app.m_pM3DOManager, nullptr);
    ASSERT_NE(app.m_pGame, nullptr);
    EXPECT_EQ(app.m_pGame->m_pApp, &app);
    EXPECT_EQ(app.m_nCDTrack, 1);
    EXPECT_EQ(app.m_dGameTime, 0.0);
    EXPECT_EQ(app.m_dMainTime, 0.0);
    EXPECT_EQ(app.m_pCamera, nullptr);
    EXPECT_EQ(app.m_pGame->m_dNextMenuClipTime, 0.0);
    EXPECT_FALSE(app.IsStartedUp());
}

TEST_F(GameTreeTest, ADestroyedWindowEndsTheRunWithExitCodeOne)
{
    ClosedApp app;
    app.SetLoaderKey(game_tree::kLoaderKey);
    EXPECT_EQ(app.Run(nullptr, "ab123456", ""), 1);
    EXPECT_EQ(app.m_nFrames, 1);
    EXPECT_TRUE(app.IsStartedUp());
    EXPECT_NE(Read("scripts/config/config.vsc").find("CommentFrequency"), std::string::npos);
}

TEST_F(GameTreeTest, ACompleteStartUpSetsUpTheGameAndLogsItsSteps)
{
    PostQuitMessage(0);
    ASSERT_EQ(App().Run(nullptr, "ab123456", ""), 0);
    EXPECT_TRUE(App().m_pGame->IsInitialised());
    EXPECT_NE(App().m_pCamera, nullptr);
    EXPECT_NE(App().m_pGame->m_pGameRoot, nullptr);
    const std::string log = Read("Test.log");
    const size_t start = log.find("Game::Init -------- Start");
    const size_t end = log.find("Game::Init -------- End");
    ASSERT_NE(start, std::string::npos);
    ASSERT_NE(end, std::string::npos);
    EXPECT_LT(start, end);
}

// An uncompressed 2 x 2 true-colour TGA picture.
std::string TinyTga()
{
    std::string bytes(18, '\0');
    bytes[2] = 2;
    bytes[12] = 2;
    bytes[14] = 2;
    bytes[16] = 32;
    bytes += std::string(16, '\x7f');
    return bytes;
}

TEST_F(GameTreeTest, EffectTexturesComeFromTheGameGraphicsScript)
{
    Write("data/flame.tga", TinyTga());
    Write("scripts/gfx/gfx.vsc",
          std::string(game_tree::kValueHeader) +
              "[TEXTURE_FLAME2]\r\nType = \"NOLT3D_GFX_TEXTURE\"\r\nFile = \"data/flame.tga\"\r\n");
    PostQuitMessage(0);
    ASSERT_EQ(App().Run(nullptr, "ab123456", ""), 0);
    CGfxResource* flame = App().m_GfxGame.FindByName("TEXTURE_FLAME2");
    ASSERT_NE(flame, nullptr);
    CQORGame& game = *App().m_pGame;
    EXPECT_EQ(game.GetEffectParts().m_apTextures[kTextureFlame], flame);
    CTag point{};
    EXPECT_EQ(game.CreateFlame(&point)->texture, flame);
    EXPECT_EQ(game.GetEffectParts().m_apTextures[kTextureSparkle], nullptr);
}

}  // namespace
