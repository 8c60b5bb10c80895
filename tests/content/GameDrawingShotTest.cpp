// The game's drawing on the shipped game tree under the offscreen driver: a small experiment in the
// editor (a held element, goal and unlock symbols, a target line, a zone's stretch handle, the rubber
// band, the bar counts and the caption) and in a run (connector lines with their shadows, a burning
// fuze, additive and blended particles), compared with reference images.
#include <gtest/gtest.h>

#include <crtrand.h>

#include <algorithm>
#include <cstring>
#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include "DeviceFixture.h"
#include "NoltKeys.h"
#include "app/QORApp.h"
#include "engine/core/Vec3Array.h"
#include "engine/gui/NoltWnd.h"
#include "engine/render/BlendStates.h"
#include "engine/render/Camera.h"
#include "engine/render/Nolt3D.h"
#include "engine/render/ParticleEmitter.h"
#include "engine/render/SplinePath.h"
#include "engine/render/TextureHandle.h"
#include "engine/script/Lab.h"
#include "game/FlipCounter.h"
#include "game/Game.h"
#include "game/HoverHint.h"
#include "scene/level/Level.h"
#include "scene/objects/M3DOMParticleList.h"
#include "scene/objects/M3DOMWorld.h"
#include "scene/objects/M3DOManager.h"
#include "scene/objects/M3DObject.h"
#include "scene/objects/M3DObjectList.h"
#include "scene/objects/MO.h"
#include "scene/physics/ConnectorList.h"
#include "scene/physics/FuzeCurve.h"

namespace {

constexpr int kWidth = 640;
constexpr int kHeight = 480;
constexpr int kTolerance = 24;

class GameDrawingShotTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        m_Previous = std::filesystem::current_path();
        m_Log = (m_Previous / "game_drawing_shots.log").string();
        std::filesystem::current_path(NOLT_GAME_TREE);
        app.reset(new CQORApp());
        app->GetLog()->Open(m_Log.c_str());
        Nolt3D* renderer = app->GetRenderer();
        ASSERT_EQ(renderer->Create(window, kWidth, kHeight, 32, FALSE, D3DMULTISAMPLE_NONE, FALSE, 65536, 65536, 4096,
                                   nullptr, FALSE, FALSE),
                  S_OK);
        // The graphics as the application's start-up sets them up.
        app->m_GfxGUI.Init(renderer);
        ASSERT_EQ(app->m_GfxGUI.LoadScript("scripts/gfx/gui.vsc", nullptr), S_OK);
        app->m_GfxGame.Init(renderer);
        ASSERT_EQ(app->m_GfxGame.LoadScript("scripts/gfx/gfx.vsc", nullptr), S_OK);
        app->m_ShaderLoader.SetRenderer(renderer);
        ASSERT_EQ(app->m_ShaderLoader.Load("scripts/shaders/shaders.shd", &app->m_GfxGame), S_OK);
        app->m_pCamera =
            new CCamera(10.0f, 10.0f, -100.0f, 0.0f, 0.0f, 0.0f, 1.0f, 0.1f, 1000.0f, 40.0f, 0.5235988f, 1.3333334f, 0);
        app->m_pCamera->SetPosition(D3DXVECTOR3(0.0f, 0.0f, -12.8f));
        app->m_pCamera->SetTarget(D3DXVECTOR3(0.0f, 0.0f, 0.0f));
        renderer->SetCamera(app->m_pCamera);
        app->m_pMenuFont = app->m_GfxGUI.FindByName("FONT_MENU_FONT");
        app->m_pMenuFontTexture = app->m_GfxGUI.FindByName("FONT_MENU_TEXTURE");
        app->SetGUIScale(kWidth / 1024.0f, kHeight / 768.0f);
        app->SetLoaderKey(NOLT_LOADER_KEY);
        crt_srand(7);
        game = app->m_pGame;
        game->InitEffects();
        game->Init();
        ASSERT_TRUE(game->IsInitialised());
        level = game->m_pLevel;
        manager = app->m_pM3DOManager;
        world = manager->GetSceneWorld();
        game->m_pGameRoot->SetVisible(1);
        game->m_pCertificate->SetVisible(0);
        if (game->m_pMenuRoot)
            game->m_pMenuRoot->SetVisible(0);
        game->m_bStartScreen = 0;
        app->m_dGameTime = app->m_dMainTime = 1.0;
    }
    void TearDown() override
    {
        for (MO* fuze : m_Fuzes) {
            delete fuze->m_pFuzeCurve;
            fuze->m_pFuzeCurve = nullptr;
        }
        if (app) {
            app->m_GfxGame.Clear();
            app->m_GfxGUI.Clear();
            app->GetRenderer()->ReleaseDeviceObjects();
        }
        app.reset();
        std::filesystem::current_path(m_Previous);
    }

    // A copy of the template on the board at (x, y).
    MO* Place(const char* name, float x, float y, MO* parent = nullptr)
    {
        MO* element = manager->CloneMO(manager->GetTemplateWorld()->FindMO(name), world);
        EXPECT_NE(element, nullptr) << name;
        if (!element)
            return nullptr;
        (parent ? parent : level->m_pElementsRoot)->AddChild(element);
        element->m_bRelativePosition = 0;
        element->POS = element->m_vPosTarget = D3DXVECTOR3(x, y, 0);
        return element;
    }
    // A fuze through the points, its curve made as the level makes it.
    MO* Fuze(const std::vector<D3DXVECTOR3>& points)
    {
        MO* fuze = Place("tmo_fuze", points[0].x, points[0].y);
        fuze->DeleteChildren();
        for (const D3DXVECTOR3& p : points) {
            MO* key = world->CreateMO("tmo_fuze_key_1");
            fuze->AddChild(key);
            key->m_bRelativePosition = 0;
            key->POS = key->m_vPosTarget = p;
        }
        fuze->m_pFuzeCurve = new CFuzeCurve(level->GetFuzeHost(), fuze, game->m_pMatFuze);
        m_Fuzes.push_back(fuze);
        for (const D3DXVECTOR3& p : points)
            fuze->m_pFuzeCurve->GetPath()->AddKey(p, D3DXVECTOR3(0, 0, 0), D3DXVECTOR3(0, 0, 0));
        return fuze;
    }
    // The bar of the experiment with two entries and the flap turned out.
    void Bar()
    {
        MO* bar = level->m_pBarRoot;
        bar->m_bRelativePosition = 0;
        bar->POS = D3DXVECTOR3(3.8f, 2.2f, 0.0f);
        const int counts[] = {7, 12};
        for (int i = 0; i < 2; ++i) {
            MO* entry = Place(i == 0 ? "tmo_crate" : "tmo_domino", 3.9f, 2.2f - 0.9f * static_cast<float>(i), bar);
            entry->COUNT = counts[i];
        }
        game->m_pLevelBarPlank->ROT.y = 1.5f;  // turned out
    }
    // The furniture at rest for the mode: the button board on its face (the other face hidden) and, in the
    // editor, the bar of the tab raised on the shelf with the others lowered out of view.
    void RestFurniture(int32_t tab)
    {
        MO* board = game->m_pButtonBoard;
        board->ROT.x = game->m_bGameMode ? 3.1415927f : 0.0f;
        board->m_vAngularVelocity.x = game->m_bGameMode ? 1.0f : -1.0f;
        game->UpdateButtonBoard();
        game->SelectElementBar(game->m_bGameMode ? -1 : tab);
        for (MO* slides : {game->m_pElementBars, game->m_pBarsTabs})
            for (MO* slide : slides->GetChildren()) {
                slide->POSREL = slide->m_vPosRelTarget;
                slide->m_bArrived = 1;
            }
        game->UpdateBarVisibility();
    }
    // The frame in the application's pass order: the scene, the lines, their shadows darkened, the
    // overlay, the late pass and the hint.
    std::vector<uint32_t> Frame(const std::function<void()>& late = nullptr)
    {
        Nolt3D* renderer = app->GetRenderer();
        IDirect3DDevice8* device = renderer->GetDevice();
        world->Update();
        game->PreRender();
        device->Clear(0, nullptr, D3DCLEAR_TARGET | D3DCLEAR_ZBUFFER | D3DCLEAR_STENCIL, 0xFF303840, 1.0f, 0);
        device->BeginScene();
        RestoreRenderStates(device);
        world->GetObjectList()->Render(app->m_dGameTime, 0);
        game->RenderConnectors();
        game->RenderConnectorShadows();
        Darken(device);
        game->RenderOverlay();
        world->GetObjectList()->Render(app->m_dGameTime, 10);
        game->RenderHoverHint();
        if (late)
            late();
        device->EndScene();
        int width = 0, height = 0;
        std::vector<uint32_t> pixels = platform::testing::ReadBackBuffer(device, &width, &height);
        if (!m_bWarm) {
            // The first frame after the console is shown still has the objects the overlay alone draws.
            m_bWarm = true;
            return Frame(late);
        }
        EXPECT_EQ(width, kWidth);
        EXPECT_EQ(height, kHeight);
        return pixels;
    }
    // The light and the material the application sets before each frame.
    void RestoreRenderStates(IDirect3DDevice8* device)
    {
        app->m_pCamera->Apply(app->GetRenderer());
        D3DLIGHT8 light = {};
        light.Type = D3DLIGHT_DIRECTIONAL;
        light.Diffuse = light.Specular = light.Ambient = {1, 1, 1, 1};
        D3DXVECTOR3 direction(0.4f, -0.5f, 1.0f);
        D3DXVec3Normalize(&direction, &direction);
        light.Direction = direction;
        device->SetLight(0, &light);
        device->LightEnable(0, TRUE);
        D3DMATERIAL8 material = {};
        material.Diffuse = material.Specular = {1, 1, 1, 1};
        material.Ambient = {0.502f, 0.502f, 0.502f, 1};
        material.Emissive = {0, 0, 0, 1};
        material.Power = 32;
        device->SetMaterial(&material);
        device->SetRenderState(D3DRS_SPECULARENABLE, TRUE);
        device->SetRenderState(D3DRS_ZFUNC, D3DCMP_LESSEQUAL);
        device->SetRenderState(D3DRS_CULLMODE, D3DCULL_CCW);
    }
    // What the application does after the shadows: a dark quad over every pixel of stencil value 1 or more.
    void Darken(IDirect3DDevice8* device)
    {
        device->SetRenderState(D3DRS_STENCILENABLE, TRUE);
        device->SetRenderState(D3DRS_STENCILFUNC, D3DCMP_LESSEQUAL);
        device->SetRenderState(D3DRS_STENCILREF, 1);
        device->SetRenderState(D3DRS_STENCILPASS, D3DSTENCILOP_KEEP);
        device->SetRenderState(D3DRS_ZENABLE, FALSE);
        device->SetRenderState(D3DRS_ALPHABLENDENABLE, TRUE);
        device->SetRenderState(D3DRS_SRCBLEND, D3DBLEND_SRCALPHA);
        device->SetRenderState(D3DRS_DESTBLEND, D3DBLEND_INVSRCALPHA);
        device->SetTexture(0, nullptr);
        app->GetRenderer()->DrawQuad2D(D3DXVECTOR3(0, 0, 0.5f), kWidth, kHeight, 0x60000000, 0, 0, 1, 1);
        device->SetRenderState(D3DRS_ALPHABLENDENABLE, FALSE);
        device->SetRenderState(D3DRS_ZENABLE, TRUE);
        device->SetRenderState(D3DRS_STENCILENABLE, FALSE);
    }

    HiddenWindow window{kWidth, kHeight};
    std::unique_ptr<CQORApp> app;
    CQORGame* game = nullptr;
    CQORLevel* level = nullptr;
    M3DOManager* manager = nullptr;
    M3DOMWorld* world = nullptr;

    std::filesystem::path m_Previous;  // where the test was started: the build's test folder

private:
    std::string m_Log;
    std::vector<MO*> m_Fuzes;
    bool m_bWarm = false;
};

TEST_F(GameDrawingShotTest, TheEditorShowsSelectionSymbolsTargetLinesHandlesRubberBandAndCaption)
{
    std::snprintf(level->m_szName, sizeof level->m_szName, "%s", "Crate and domino");
    CMemoryChunk* third = nullptr;
    for (int i = 0; i < 5; ++i) {
        CMemoryChunk* e = game->m_pLab->AddExperiment("e");
        third = i == 2 ? e : third;
    }
    game->m_pLab->SetCurrentExperiment(third);
    game->m_bGameMode = 0;
    RestFurniture(2);
    MO* goal = Place("tmo_crate", -2.0f, -1.0f);
    goal->GOAL = 1;
    MO* unlocked = Place("tmo_domino", 0.0f, -1.2f);
    unlocked->UNLOCKED = 1;
    unlocked->m_pLinkedMO = goal;
    MO* zone = Place("tmo_zone", 1.8f, 0.8f);
    zone->GetO(0)->SCAL = D3DXVECTOR3(1.6f, 1.2f, 1.0f);
    Bar();
    MO* held = Place("tmo_crate", -1.2f, 1.2f, game->m_pSelection);
    held->POS = held->m_vPosTarget = D3DXVECTOR3(-1.2f, 1.2f, 0);
    world->Update();
    // The cursor rests on the zone's top-left corner.
    game->m_pHoveredElement = zone;
    game->m_pHoveredMO = zone;
    game->m_pCursor->m_bRelativePosition = 0;
    game->m_pCursor->POS = game->m_pCursor->m_vPosTarget =
        D3DXVECTOR3(zone->GetO(0)->m_vWorldPos.x - 0.75f, zone->GetO(0)->m_vWorldPos.y + 0.55f, 0);
    game->m_bRectSelect = 1;
    game->m_pDragBarEntry = held;  // taken from the bar: the placement is checked
    game->m_nRectStartX = 470;
    game->m_nRectStartY = 360;
    game->m_nReleaseX = 390;
    game->m_nReleaseY = 300;
    // It has rested there long enough for its hint, which carries the editor's counts.
    app->ToolTips = 1;
    CNoltWnd::SetFocus(app->GetDesktop());
    game->m_pContextElement = zone;
    game->m_nHoverCountUsed = 1;
    game->m_nHoverCountMax = 3;
    app->m_nCursorX = 393;
    app->m_nCursorY = 145;
    const double rested = app->m_dGameTime - 1.5;
    game->m_pHoverHint->Update("tmo_zone", 0, 0, 0, &rested);
    game->m_pHoverHint->Update("tmo_zone", 0, 0, 0, &app->m_dGameTime);
    std::vector<uint32_t> pixels = Frame();
    CNoltWnd::SetFocus(nullptr);
    ExpectMatchesReference(pixels, kWidth, kHeight, "game_editor", kTolerance);
    EXPECT_EQ(game->m_pMatSelection, game->m_pMatSelectionValid) << "the held crate overlaps nothing";
    EXPECT_EQ(level->m_pBarRoot->GetChild(0)->m_bVisible, 1);
}

TEST_F(GameDrawingShotTest, ARunShowsConnectorsWithShadowsABurningFuzeAndParticles)
{
    game->m_bGameMode = 1;
    RestFurniture(-1);
    std::snprintf(level->m_szName, sizeof level->m_szName, "%s", "Burning");
    Place("tmo_crate", -2.5f, -1.5f);
    MO* fuze = Fuze({D3DXVECTOR3(-2.0f, 1.5f, 0), D3DXVECTOR3(-0.5f, 2.0f, 0), D3DXVECTOR3(1.0f, 1.0f, 0),
                     D3DXVECTOR3(2.0f, 1.8f, 0)});
    ASSERT_NE(fuze->m_pFuzeCurve, nullptr);
    ASSERT_NE(fuze->m_pFuzeCurve->Ignite(0.5f, 0.5f, D3DXVECTOR3(-0.5f, 2.0f, 0)), nullptr);
    CConnector* rope = game->m_pConnectorList->Add(nullptr, nullptr, app->m_ShaderLoader.FindShader("rope"));
    for (int i = 0; i <= 10; ++i) {
        const float t = static_cast<float>(i) / 10.0f;
        rope->m_Points.Add(D3DXVECTOR3(-1.5f + 3.0f * t, -0.5f - 0.8f * t * (1 - t) * 4, 0));
    }
    CTag flame{}, steam{};
    flame.position = D3DXVECTOR3(1.5f, -1.8f, 0);
    flame.direction = D3DXVECTOR3(0, 1, 0);
    steam.position = D3DXVECTOR3(-3.0f, 0.5f, 0);
    steam.direction = D3DXVECTOR3(0, 1, 0);
    M3DOMParticleEntry* fire = game->CreateFlame(&flame);
    ASSERT_TRUE(fire && fire->cone);
    fire->cone->SetEmitting(1);  // as a fire that has caught sets it
    game->CreateSteamJet(Place("tmo_stone", -3.0f, 0.4f), steam.position, D3DXVECTOR3(0, 1, 0), 1);
    level->m_bRunning = 1;
    M3DOMParticleList* particles = manager->GetParticleList();
    for (int i = 0; i < 40; ++i) {
        app->m_dGameTime += 0.01;
        app->m_dMainTime += 0.01;
        fuze->m_pFuzeCurve->Update(0.01);
        particles->Update(0.01);
    }
    std::vector<uint32_t> pixels = Frame();
    ExpectMatchesReference(pixels, kWidth, kHeight, "game_run", kTolerance);
    level->m_bRunning = 0;
}

// A lab game's board: the counters rolled to their values, then the certificate over it.
TEST_F(GameDrawingShotTest, TheCountersRollToTheirValuesAndTheCertificateShowsItsTexts)
{
    game->m_bGameMode = 1;
    RestFurniture(-1);
    std::snprintf(level->m_szName, sizeof level->m_szName, "%s", "Counting");
    Place("tmo_crate", -1.0f, -0.5f);
    struct Roll {
        CFlipCounter* counter;
        uint32_t value;
    };
    const Roll rolls[] = {{game->m_pScoreCounter, 4270},
                          {game->m_pHighscoreCounter, 93815},
                          {game->m_pLevelTimeCounter, 86},
                          {game->m_pBonusCounter, 350}};
    for (int step = 0; step < 4000; ++step)
        for (const Roll& roll : rolls) {
            ASSERT_NE(roll.counter, nullptr);
            roll.counter->Update(0.01, roll.value);
        }
    ExpectMatchesReference(Frame(), kWidth, kHeight, "game_counters", kTolerance);
    game->m_pCertificate->SetVisible(1);
    ExpectMatchesReference(Frame(), kWidth, kHeight, "game_certificate", kTolerance);
}

// The effects of a run side by side at the game's distance, each on the element that makes it in a labelled
// cell, written to "effects.png" for a developer to look at; a check that each one shows at all.
TEST_F(GameDrawingShotTest, TheEffectsOfARunSideBySide)
{
    game->m_bGameMode = 1;
    level->m_bRunning = 1;
    app->m_dStepTime = 0.01;
    struct Cell {
        const char* label;
        const char* element;
        D3DXVECTOR3 at = D3DXVECTOR3(0, 0, 0);
        MO* placed = nullptr;
    };
    std::vector<Cell> cells = {{"candle", "tmo_candle"},
                               {"blowtorch", "tmo_heat_blowtorch"},
                               {"boiler", "tmo_boiler"},
                               {"gas", "tmo_heat_flask"},
                               {"blower", "tmo_wind_blower"},
                               {"spark gap", "tmo_power_spark_gap"},
                               {"fuze", nullptr},
                               {"explosion", "tmo_heat_bomb_1"},
                               {"balloon", "tmo_balloon"},
                               {"bricks", "tmo_wall"},
                               {"switch", "tmo_power_switch"},
                               {"rocket", "tmo_heat_rocket"},
                               {"cannon", "tmo_heat_cannon"},
                               {"rocket burst", nullptr}};
    for (size_t i = 0; i < cells.size(); ++i) {
        Cell& c = cells[i];
        c.at = D3DXVECTOR3(-3.9f + 1.3f * static_cast<float>(i % 7), i < 7 ? 0.9f : -1.2f, 0);
        c.placed = c.element ? Place(c.element, c.at.x, c.at.y) : nullptr;
    }
    world->Update();
    level->CreateElementEffects(level->m_pElementsRoot);
    auto system = [](M3DOMParticleEntry* e) {
        return e ? (e->cone ? static_cast<CParticleSystem*>(e->cone) : e->box) : nullptr;
    };
    auto point = [&](int i, const char* name) {
        CTag* t = cells[static_cast<size_t>(i)].placed->FindTagByName(name);
        EXPECT_NE(t, nullptr) << name;
        return t;
    };
    // The running effects, at the rates the rules give them at full power or heat.
    for (int i : {0, 1})
        if (CParticleSystem* flame = system(static_cast<M3DOMParticleEntry*>(point(i, "Heat")->firstSlot)))
            flame->SetEmitting(1);
    CTag* pipe = point(2, "Pipe");
    if (CParticleSystem* jet = system(game->CreateSteamJet(cells[2].placed, pipe->position, pipe->direction, 0)
                                          ? cells[2].placed->GetParticleRecord(0)->entry
                                          : nullptr)) {
        jet->SetEmitRate(45.0f);
        jet->SetSpeed(0.9f);
    }
    if (CParticleSystem* gas = system(static_cast<M3DOMParticleEntry*>(point(3, "Gas")->firstSlot))) {
        gas->SetEmitRate(10.0f);
        gas->SetSpeed(0.8f);
    }
    CTag* wind = point(4, "Wind01");
    if (CParticleSystem* blow = system(static_cast<M3DOMParticleEntry*>(wind->firstSlot))) {
        static_cast<CParticleEmitterBox*>(blow)->SetDirection(wind->direction);
        static_cast<CParticleEmitterBox*>(blow)->SetYaw(0.4f);
        blow->SetEmitRate(100.0f);
        blow->SetSpeed(20.0f / 6.0f);
        blow->SetEmitting(1);
    }
    CTag* power = cells[5].placed->FindTagInSubtree(254, 0);
    ASSERT_NE(power, nullptr);
    power->connectorValue = 10.0f;
    if (CParticleSystem* sparks = system(game->CreateFuzeSparks(cells[6].at)))
        sparks->SetEmitting(1);
    if (CParticleSystem* exhaust = system(game->CreateRocketExhaust(point(11, "Engine"))))
        exhaust->SetEmitting(1);
    M3DOMParticleList* particles = manager->GetParticleList();
    auto advance = [&](int steps) {
        for (int i = 0; i < steps; ++i) {
            app->m_dGameTime += 0.01;
            app->m_dMainTime += 0.01;
            particles->Update(0.01);
        }
    };
    advance(100);
    // The bursts, seen a moment after they were set off: the explosion's fire and the balloon's shreds are
    // left emitting, the bricks' and the contact's sparks emit for one step as the rules leave them; what
    // burst is no longer shown.
    ASSERT_NE(game->CreateExplosion(point(7, "Explode")), nullptr);
    ASSERT_NE(game->CreateBalloonBurst(point(8, "Explode")), nullptr);
    for (int i : {7, 8})
        cells[static_cast<size_t>(i)].placed->GetO(0)->VISIBLE = 0;
    std::vector<M3DOMParticleEntry*> bursts;
    MO* wall = cells[9].placed;
    for (int i = 0; i < wall->GetChildCount(); i += 2) {
        bursts.push_back(game->CreateBrickBurst(wall->GetChild(i)));
        wall->GetChild(i)->SetVisible(0);
    }
    auto once = [&](std::vector<M3DOMParticleEntry*> set) {
        advance(1);
        for (M3DOMParticleEntry* e : set) {
            ASSERT_NE(system(e), nullptr);
            system(e)->SetEmitting(0);
        }
    };
    if (CTag* smoke = cells[12].placed->GetChild(0)->FindTagByName("Smoke"))
        bursts.push_back(game->CreateCannonSmoke(smoke));
    once(bursts);
    advance(14);
    once({game->CreateContactSparks(point(10, "Spark01"))});
    CTag sky{};
    sky.position = cells[13].at + D3DXVECTOR3(0, 0.4f, 0);
    ASSERT_NE(game->CreateRocketExplosion(&sky), nullptr);  // a burst flying apart fast: seen early
    advance(5);
    app->m_dMainTime = std::floor(app->m_dMainTime) + 0.6;  // the lightning halfway up its climb
    std::vector<uint32_t> pixels = Frame([&] {
        Nolt3D* renderer = app->GetRenderer();
        IDirect3DDevice8* device = renderer->GetDevice();
        CTextureHandle* texture = app->m_pMenuFontTexture->GetTexture();
        CBitmapFont* font = app->m_pMenuFont->GetFont();
        ASSERT_TRUE(texture && font);
        device->SetTexture(0, texture->GetTexture());
        device->SetRenderState(D3DRS_LIGHTING, FALSE);
        device->SetRenderState(D3DRS_ZENABLE, FALSE);
        SetAlphaBlendStates(device);
        const float scale = 0.004f;
        for (const Cell& c : cells) {
            const uint32_t n = static_cast<uint32_t>(std::strlen(c.label));
            const float w = renderer->GetTextWidth(c.label, n, font, scale, 0);
            renderer->DrawText3D(c.at + D3DXVECTOR3(-w / 2, -0.55f, 0), app->m_pCamera, c.label, n, font,
                                 texture->GetWidth(), texture->GetHeight(), 0xFFC0C0C0, scale, scale, 0);
        }
        device->SetRenderState(D3DRS_ZENABLE, TRUE);
        device->SetRenderState(D3DRS_LIGHTING, TRUE);
        device->SetRenderState(D3DRS_ALPHABLENDENABLE, FALSE);
        device->SetTexture(0, nullptr);
    });
    WriteImage((m_Previous / "effects.png").string(), kWidth, kHeight, pixels);
    // Each cell shows something bright above its label.
    for (const Cell& c : cells) {
        const int cx = static_cast<int>((c.at.x + 4.6f) / 9.2f * kWidth);
        const int cy = static_cast<int>((3.45f - c.at.y) / 6.9f * kHeight);
        int lit = 0;
        for (int y = std::max(0, cy - 100); y < std::min(kHeight, cy + 20); ++y)
            for (int x = std::max(0, cx - 40); x < std::min(kWidth, cx + 40); ++x) {
                const uint32_t p = pixels[static_cast<size_t>(y * kWidth + x)];
                lit += std::max({Channel(p, 0), Channel(p, 1), Channel(p, 2)}) > 0x90 ? 1 : 0;
            }
        EXPECT_GT(lit, 20) << c.label << " shows";
    }
    level->m_bRunning = 0;
    // The elements go with what their effects hold (cones of candles and blowers).
    level->RemoveElements(level->m_pElementsRoot);
}

}  // namespace
