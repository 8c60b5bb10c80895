// A board of the shipped game: the application initialised over the real game tree, elements placed
// from the real templates onto the level, a run started as the player starts it (the level's StartStop,
// which restores the board from its snapshot and builds the game's physics world) and stepped as the
// game steps it: the scene update, the element rules, two physics half-steps, then the after-physics rules.
#pragma once

#include <gtest/gtest.h>

#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "DeviceFixture.h"
#include "NoltKeys.h"
#include "app/QORApp.h"
#include "game/Game.h"
#include "scene/level/Level.h"
#include "scene/objects/M3DOMParticleList.h"
#include "scene/objects/M3DOMWorld.h"
#include "scene/objects/M3DOManager.h"
#include "scene/objects/M3DObject.h"
#include "scene/objects/MO.h"
#include "scene/physics/ClothList.h"
#include "scene/physics/ConnectorList.h"
#include "scene/physics/PhysicsBody.h"
#include "scene/physics/PhysicsWorld.h"

namespace kinds_board {

class KindsBoardTest : public ::testing::Test {
public:
    static constexpr double kStep = 0.01;

protected:
    void SetUp() override
    {
        m_Previous = std::filesystem::current_path();
        const ::testing::TestInfo* test = ::testing::UnitTest::GetInstance()->current_test_info();
        const std::string log = (m_Previous / ("kinds_" + std::string(test->name()) + ".log")).string();
        std::filesystem::current_path(NOLT_GAME_TREE);
        m_pWindow = std::make_unique<HiddenWindow>(64, 64);
        app = std::make_unique<CQORApp>();
        app->GetLog()->Open(log.c_str());
        ASSERT_EQ(app->GetRenderer()->Create(*m_pWindow, 64, 64, 32, FALSE, D3DMULTISAMPLE_NONE, FALSE, 16384, 8192,
                                             4096, nullptr, FALSE, FALSE),
                  S_OK);
        app->m_GfxGame.Init(app->GetRenderer());
        ASSERT_EQ(app->m_GfxGame.LoadScript("scripts/gfx/gfx.vsc", nullptr), S_OK);
        app->m_ShaderLoader.SetRenderer(app->GetRenderer());
        ASSERT_EQ(app->m_ShaderLoader.Load("scripts/shaders/shaders.shd", &app->m_GfxGame), S_OK);
        app->SetLoaderKey(NOLT_LOADER_KEY);
        game = app->m_pGame;
        game->InitEffects();
        game->Init();
        ASSERT_TRUE(game->IsInitialised());
        level = game->m_pLevel;
        manager = app->m_pM3DOManager;
        world = manager->GetSceneWorld();
        app->m_dStepTime = kStep;
    }

    void TearDown() override
    {
        if (level && level->m_bRunning)
            level->StartStop();
        game = nullptr;
        level = nullptr;
        if (app) {
            app->m_GfxGame.Clear();
            app->GetRenderer()->ReleaseDeviceObjects();
        }
        app.reset();
        m_pWindow.reset();
        std::filesystem::current_path(m_Previous);
    }

    // A connector (a rope, a cable, a belt) laid between two points of placed elements, made when the run
    // starts.
    void Link(CTag* a, CTag* b)
    {
        ASSERT_TRUE(a && b);
        a->connected = b;
        b->connected = a;
        level->m_nConnectionEnds += 2;
    }

    // A copy of the shipped template on the level at (x, y), as the player places it.
    MO* Place(const char* name, float x, float y)
    {
        MO* source = manager->GetTemplateWorld()->FindMO(name);
        EXPECT_NE(source, nullptr) << name;
        if (!source)
            return nullptr;
        MO* placed = manager->CloneMO(source, world);
        placed->COUNT = 1;
        level->m_pElementsRoot->AddChild(placed);
        placed->POS = D3DXVECTOR3(x, y, 0);
        placed->m_bRelativePosition = 0;
        placed->SyncTarget();
        placed->SetVisible(1);
        placed->SetHit(1);
        world->Refresh(nullptr);
        level->CreateElementEffects(level->m_pElementsRoot);
        return placed;
    }

    // Starts the run; the board is made anew from its snapshot, so elements are found again by name.
    void Start()
    {
        // The world matrices as a drawn frame leaves them: the game's static bodies are built from them.
        world->Update();
        for (MO* desk : {game->m_pBarsPult, game->m_pBarsSignal})
            for (int i = 0; desk && desk->GetO(i); ++i)
                desk->GetO(i)->UpdateWorldMatrix();
        level->StartStop();
        ASSERT_EQ(level->m_bRunning, 1);
        ASSERT_NE(game->m_pPhysicsWorld, nullptr);
    }

    // The n-th placed element of that template name, on the running board.
    MO* Find(const char* name, int n = 0)
    {
        for (int i = 0; i < level->m_pElementsRoot->GetChildCount(); ++i) {
            MO* e = level->m_pElementsRoot->GetChild(i);
            if (std::strcmp(e->NAME, name) == 0 && n-- == 0)
                return e;
        }
        return nullptr;
    }

    // A static floor through the world at height y, for the run's physics world.
    void Floor(float y)
    {
        CGfxResource* plane = app->m_GfxGame.GetOrLoad("data/models/test_plane.ukv", CGfxResource::kModel);
        ASSERT_TRUE(plane && plane->GetModel());
        D3DXMATRIX at;
        D3DXMatrixTranslation(&at, 0, y, 0);
        ASSERT_NE(game->m_pPhysicsWorld->AddBody(plane->GetModel(), nullptr, 1, &at, -1, 0), nullptr);
    }

    // Steps of the run as the game makes them: the scene update that places the 3D objects where the rules
    // test rays against them, the particles (the fuze's flames, the flask's gas), the element rules, the
    // connectors and cloths, two physics half-steps and the after-physics rules.
    void Run(int steps)
    {
        for (int i = 0; i < steps; ++i) {
            app->m_dMainTime += kStep;
            world->Update();
            manager->GetParticleList()->Update(kStep);
            level->UpdateElements();
            if (game->m_pConnectorList)
                game->m_pConnectorList->Step(kStep, level->m_bRunning);
            if (game->m_pClothList)
                game->m_pClothList->Step(kStep);
            game->m_pPhysicsWorld->Step(kStep / 2);
            game->m_pPhysicsWorld->Step(kStep / 2);
            level->UpdateElementsAfterPhysics();
        }
    }

    std::unique_ptr<CQORApp> app;
    CQORGame* game = nullptr;
    CQORLevel* level = nullptr;
    M3DOManager* manager = nullptr;
    M3DOMWorld* world = nullptr;

private:
    std::filesystem::path m_Previous;
    std::unique_ptr<HiddenWindow> m_pWindow;
};

}  // namespace kinds_board
