// The game's start-up on the shipped game tree: the element script loads and every named scene object
// and template the game looks up at Init is found, but the flag of the bars, which the second half of the
// element content brings; the start screen has every object the game moves and clicks, as it needs it,
// each drawn with its model and material; the editor's shelf shows the bar of the tab alone.
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <filesystem>
#include <functional>
#include <sstream>
#include <string>

#include "DeviceFixture.h"
#include "NoltKeys.h"
#include "TestFiles.h"
#include "app/QORApp.h"
#include "game/Game.h"
#include "scene/objects/M3DOMWorld.h"
#include "scene/objects/M3DOManager.h"
#include "scene/objects/M3DObject.h"
#include "scene/objects/MO.h"

namespace {

// The graphics as the application's start-up loads them, on a renderer of a hidden window, and the
// game's Init.
void InitGame(CQORApp& app, HiddenWindow& window, const std::string& log)
{
    app.GetLog()->Open(log.c_str());
    ASSERT_EQ(app.GetRenderer()->Create(window, 64, 64, 32, FALSE, D3DMULTISAMPLE_NONE, FALSE, 4096, 4096, 256, nullptr,
                                        FALSE, FALSE),
              S_OK);
    app.m_GfxGame.Init(app.GetRenderer());
    ASSERT_EQ(app.m_GfxGame.LoadScript("scripts/gfx/gfx.vsc", nullptr), S_OK);
    app.m_ShaderLoader.SetRenderer(app.GetRenderer());
    ASSERT_EQ(app.m_ShaderLoader.Load("scripts/shaders/shaders.shd", &app.m_GfxGame), S_OK);
    app.SetLoaderKey(NOLT_LOADER_KEY);
    app.m_pGame->InitEffects();
    app.m_pGame->Init();
}

// What the start screen's object must be for the game: the text says what fails.
struct StartScreenRow {
    const char* name;
    const char* (*check)(MO* mo);
};

// The first 3D object, which the game swings, turns or picks.
const char* NoObject(MO* mo) { return mo->GetOCount() > 0 ? nullptr : "has no 3D object"; }

const char* Pickable(MO* mo)
{
    M3DObject* o = mo->GetO(0);
    return o && o->HIT && o->GetModel() ? nullptr : "owns no 3D object the picking can hit";
}

// Every 3D object of the subtree has its model and its material.
void ExpectDrawable(MO* mo)
{
    for (int i = 0; i < mo->GetOCount(); ++i) {
        M3DObject* o = mo->GetO(i);
        EXPECT_NE(o->GetModel(), nullptr) << mo->NAME << " / " << o->m_szName << " has no model";
        EXPECT_NE(o->m_pShader, nullptr) << mo->NAME << " / " << o->m_szName << " has no material";
    }
    for (int i = 0; i < mo->GetChildCount(); ++i)
        ExpectDrawable(mo->GetChild(i));
}

const StartScreenRow kStartScreen[] = {
    {"mo_startmenu_gears",
     [](MO* mo) -> const char* {
         if (mo->GetChildCount() < 2)
             return "has fewer than two gears";
         for (int i = 0; i < 2; ++i)
             if (std::strcmp(mo->GetChild(i)->NAME, "mo_gear") != 0 || Pickable(mo->GetChild(i)))
                 return "has a gear that is not a pickable 'mo_gear'";
         return mo->VALN ? nullptr : "does not turn at the start";
     }},
    {"mo_pipe_ventil_lever_menu",
     [](MO* mo) -> const char* {
         if (const char* fault = Pickable(mo))
             return fault;
         return mo->ROT.z >= 3.1415f && mo->ROT.z <= 4.7125f ? nullptr : "stands outside its turn";
     }},
    {"mo_pipe_distributor_steam", NoObject},
    {"tmo_startscreen_menu_main",
     [](MO* mo) -> const char* {
         if (mo->GetChildCount() == 0)
             return "has no signs";
         for (int i = 0; i < mo->GetChildCount(); ++i)
             if (Pickable(mo->GetChild(i)))
                 return "has a sign without a 3D object to swing";
         return nullptr;
     }},
    {"mo_startscreen_zeppelin",
     [](MO* mo) -> const char* {
         if (const char* fault = NoObject(mo))
             return fault;
         if (mo->GetChildCount() < 1 || NoObject(mo->GetChild(0)))
             return "has no propeller";
         return mo->VELOCITY > 0 ? nullptr : "cannot fly";
     }},
    {"mo_startmenu_bt",
     [](MO* mo) -> const char* {
         if (const char* fault = Pickable(mo))
             return fault;
         return mo->FindTagInSubtree(3, 0) ? nullptr : "has no heat point for its flame";
     }},
    {"mo_startscreen_note_new_game", Pickable},
    {"mo_startscreen_note_start_level", Pickable},
    {"mo_startscreen_note_continue", Pickable},
    {"mo_startscreen_note_choose_lab", Pickable},
    {"mo_startscreen_note_editor", Pickable},
    {"mo_startscreen_note_options", Pickable},
    {"mo_startscreen_note_quit", Pickable},
};

// Runs the body over the game initialised on the shipped tree, in the tree's folder, and returns the path
// of the log the start-up wrote.
std::string WithShippedGame(const char* logName, const std::function<void(CQORApp&)>& body)
{
    const std::filesystem::path previous = std::filesystem::current_path();
    const std::string log = (previous / logName).string();
    std::filesystem::current_path(NOLT_GAME_TREE);
    {
        HiddenWindow window(64, 64);
        CQORApp app;
        InitGame(app, window, log);
        if (!::testing::Test::HasFatalFailure())
            body(app);
        app.m_GfxGame.Clear();
        app.GetRenderer()->ReleaseDeviceObjects();
    }
    std::filesystem::current_path(previous);
    return log;
}

TEST(GameInitTest, InitOnTheShippedTreeFindsTheNamedObjects)
{
    const std::string log =
        WithShippedGame("game_init.log", [](CQORApp& app) { EXPECT_TRUE(app.m_pGame->IsInitialised()); });
    std::istringstream lines(test_files::Read(log));
    std::string line;
    while (std::getline(lines, line))
        if (line.find("missing") != std::string::npos || line.find("lacks") != std::string::npos)
            ADD_FAILURE() << line;
}

TEST(GameInitTest, TheStartScreenHasEveryObjectTheGameMovesAndClicks)
{
    WithShippedGame("game_init_start_screen.log", [](CQORApp& app) {
        MO* menu = app.m_pGame->m_pMenuRoot;
        ASSERT_NE(menu, nullptr);
        EXPECT_TRUE(app.m_pGame->m_bStartScreen);
        for (const StartScreenRow& row : kStartScreen) {
            MO* mo = menu->FindByName(row.name, 0);
            if (!mo) {
                ADD_FAILURE() << row.name << " is missing below mo_menu";
                continue;
            }
            if (const char* fault = row.check(mo))
                ADD_FAILURE() << row.name << " " << fault;
        }
        ExpectDrawable(menu);
    });
}

// In the editor a tab raises its bar onto the shelf, in view below the level, and the other bars slide
// down out of view and hide; no tab lowers them all.
TEST(GameInitTest, TheEditorsShelfShowsTheBarOfTheTabAlone)
{
    // The game's camera, 12.8 before the board with a view 30 degrees high, sees this far up and down.
    const float kViewEdge = 12.8f * std::tan(0.2617994f);
    const float kLevelBottom = -2.2f;
    WithShippedGame("game_init_shelf.log", [&](CQORApp& app) {
        CQORGame* game = app.m_pGame;
        M3DOMWorld* world = app.m_pM3DOManager->GetSceneWorld();
        game->m_bStartScreen = 0;
        game->m_bGameMode = 0;
        app.m_dStepTime = 0.01;
        for (int32_t tab : {1, 5, -1}) {
            SCOPED_TRACE(tab);
            game->SelectBarTab(tab);
            for (int step = 0; step < 100; ++step) {
                world->Update();
                game->UpdateBarVisibility();
            }
            MO* bars = game->m_pElementBars;
            ASSERT_GT(bars->GetChildCount(), 5);
            for (int i = 0; i < bars->GetChildCount(); ++i) {
                MO* bar = bars->GetChild(i);
                EXPECT_EQ(bar->m_bVisible != 0, i == tab) << bar->NAME;
                for (MO* entry : bar->GetChildren()) {
                    if (i == tab) {
                        EXPECT_GT(entry->POS.y, -kViewEdge) << entry->NAME << " is in view";
                        EXPECT_LT(entry->POS.y, kLevelBottom) << entry->NAME << " is on the shelf";
                    } else {
                        EXPECT_LT(entry->POS.y, -kViewEdge) << entry->NAME << " is out of view";
                    }
                }
            }
            MO* tabs = game->m_pBarsTabs;
            for (int i = 0; tab >= 0 && i < tabs->GetChildCount(); ++i) {
                if (i != tab) {
                    EXPECT_LT(tabs->GetChild(i)->POS.y, tabs->GetChild(tab)->POS.y) << "the raised tab stands out";
                }
            }
        }
    });
}

}  // namespace
