// The game-logic object: construction, Init over a small game tree with complete content, with the element
// script missing and with named objects missing, the owner block, the tag types and the context menu.
#include "game/GameTree.h"

#include <cmath>
#include <cstring>

#include "engine/core/Vec3Array.h"
#include "game/FlipCounter.h"
#include "game/MessageList.h"
#include "scene/level/Level.h"
#include "scene/objects/M3DOMTagTypeList.h"
#include "scene/objects/M3DOMWorld.h"
#include "scene/objects/M3DOManager.h"
#include "scene/objects/M3DObject.h"
#include "scene/objects/MO.h"
#include "scene/physics/ClothList.h"
#include "scene/physics/PhysicsWorld.h"

namespace {

using game_tree::GameTreeTest;

// Takes the quit message a test made the game post, so that it reaches no later test.
int TakeQuitCode()
{
    // Messages ahead of the quit message are removed and dropped. The exit code travels in wParam;
    // 0 also stands for no quit message at all, so a quit with code 0 would go unnoticed.
    MSG msg;
    while (PeekMessageA(&msg, nullptr, 0, 0, PM_REMOVE))
        if (msg.message == WM_QUIT)
            return static_cast<int>(msg.wParam);
    return 0;
}

// Looks at the game as its constructor leaves it, with Init not yet run, so the values here are
// the ones Init starts from.
TEST_F(GameTreeTest, ConstructionOwnsTheLevelLabListsAndWorldWithTheStartValues)
{
    CQORGame& game = Game();
    EXPECT_EQ(game.m_pApp, &App());
    EXPECT_FLOAT_EQ(game.m_fGravity, -9.81f);
    EXPECT_EQ(game.m_nMusicTheme, -1);
    ASSERT_NE(game.m_pLevel, nullptr);
    EXPECT_EQ(game.m_pLevel->GetHost(), game.GetLevelHost());
    EXPECT_NE(game.m_pLab, nullptr);
    EXPECT_NE(game.m_pClothList, nullptr);
    ASSERT_NE(game.m_pPhysicsWorld, nullptr);
    // The contact callback is the game's: a pair without owning objects collides.
    CPhysicsContact contact{};
    // The contact is zero-initialised and therefore names no objects. A result of 1 lets the pair
    // collide.
    EXPECT_EQ(game.m_pPhysicsWorld->InvokeContactCallback(&contact), 1);
    ASSERT_NE(game.m_pTargetLine, nullptr);
    ASSERT_EQ(game.m_pTargetLine->GetCount(), 2);
    EXPECT_FLOAT_EQ(game.m_pTargetLine->GetAt(1).x, -1.0f);
    EXPECT_NE(game.m_pLightningPoints, nullptr);
    EXPECT_EQ(game.m_bLabGame, 1);
    EXPECT_EQ(game.m_bGameMode, 0);
    EXPECT_EQ(game.m_bStartScreen, 1);
    EXPECT_STREQ(game.m_szCertificateStatus, "certificate_status_trainee");
    // Both lists are still null at this stage; after Init the next tests expect them to exist, so
    // code that runs earlier has to allow for null.
    EXPECT_EQ(game.m_pMessageList, nullptr);
    EXPECT_EQ(game.m_pConnectorList, nullptr);
}

TEST_F(GameTreeTest, OwnerBlockHoldsUserVersionAndFormatWithZerosBehind)
{
    CQORGame& game = Game();
    // The block is read as raw bytes because the position of each field matters: the user name at
    // 0, the version at 40, the format at 50. The pointer stays valid across SetUserName, as the
    // block is a member of the game.
    const auto* bytes = reinterpret_cast<const uint8_t*>(&game.m_OwnerUser);
    EXPECT_STREQ(reinterpret_cast<const char*>(bytes), "USER");
    EXPECT_STREQ(reinterpret_cast<const char*>(bytes + 40), "V1.12");
    EXPECT_STREQ(reinterpret_cast<const char*>(bytes + 50), "0.02");
    // The format text fills bytes 50 to 53, so its terminator and the rest up to byte 63 must be
    // zero.
    for (int i = 50 + 4; i < 64; ++i)
        EXPECT_EQ(bytes[i], 0) << i;
    // A 63-character name is cut to the 39 characters of the field; version and format stay intact.
    const std::string name(63, 'N');
    game.SetUserName(name.c_str());
    EXPECT_EQ(std::string(reinterpret_cast<const char*>(bytes)), std::string(39, 'N'));
    // Byte 39 is the last of the name field and must hold the terminator; without it the name
    // would run on into the version at 40.
    EXPECT_EQ(bytes[39], 0);
    EXPECT_STREQ(reinterpret_cast<const char*>(bytes + 40), "V1.12");
    EXPECT_STREQ(reinterpret_cast<const char*>(bytes + 50), "0.02");
}

TEST_F(GameTreeTest, InitWithCompleteContentFindsAndPreparesTheNamedObjects)
{
    CQORGame& game = InitGame();
    ASSERT_TRUE(game.IsInitialised());
    // Init reports a fatal lack of content by posting a quit message, so with complete content
    // there must be none.
    EXPECT_EQ(TakeQuitCode(), 0);
    for (MO* mo : {game.m_pGameRoot, game.m_pMenuRoot, game.m_pElementBars, game.m_pBarsTabs, game.m_pContextMenu,
                   game.m_pCursor, game.m_pSelection, game.m_pCameraLookAt, game.m_pButtonBoard, game.m_pBarsOscillator,
                   game.m_pBarsSignal, game.m_pBarsPult, game.m_pBeltFlag, game.m_pPowerPlugTemplate, game.m_pProf,
                   game.m_pScoreBoard, game.m_pElementCountBoard})
        EXPECT_NE(mo, nullptr);
    EXPECT_NE(game.m_pLevel->m_pElementsRoot, nullptr);
    EXPECT_NE(game.m_pLevel->m_pBarRoot, nullptr);
    // The game tree is found but starts hidden.
    EXPECT_EQ(game.m_pGameRoot->m_bVisible, 0);
    ASSERT_NE(game.m_pElementSymbol, nullptr);
    EXPECT_EQ(game.m_pElementSymbol->VISIBLE, 0);
    // The symbol must be neither drawn nor hit by the mouse when Init is done.
    EXPECT_EQ(game.m_pElementSymbol->HIT, 0);
    // Init keeps the starting position in m_vGameA: the script places element_bars at 1 2 3, so y
    // is 2, and mo_prof at 4 5 6, so z is 6.
    EXPECT_FLOAT_EQ(game.m_pElementBars->m_vGameA.y, 2.0f);
    EXPECT_FLOAT_EQ(game.m_pProf->m_vGameA.z, 6.0f);
    MO* gears = game.m_pMenuRoot->FindByName("mo_startmenu_gears", 0);
    ASSERT_NE(gears, nullptr);
    // The two gears turn against each other, the second at half the speed of the first. They come
    // from menu_pipes.fsc, not from the element script.
    EXPECT_FLOAT_EQ(gears->GetChild(0)->m_vAngularVelocity.z, 2.0f);
    EXPECT_FLOAT_EQ(gears->GetChild(1)->m_vAngularVelocity.z, -1.0f);
    EXPECT_STREQ(game.m_pLab->GetDirectory(), "data/labs/");
    EXPECT_STREQ(game.m_pLab->GetExtension(), ".kvl");
    // Init replaces the constructor's "USER" with the application's user name, which the fixture
    // sets to "Tester".
    EXPECT_STREQ(game.m_OwnerUser.szUserName, "Tester");
    ASSERT_NE(game.m_pScoreCounter, nullptr);
    EXPECT_EQ(game.m_pScoreCounter->GetDigitCount(), 6);
    EXPECT_EQ(game.m_pHighscoreCounter->GetDigitCount(), 6);
    EXPECT_EQ(game.m_pElementCounter->GetDigitCount(), 2);
    EXPECT_FLOAT_EQ(game.m_pElementCountBoard->VELOCITY, 10.0f);
    EXPECT_NE(game.GetMessageList(), nullptr);
    EXPECT_NE(game.m_pConnectorList, nullptr);
    // The hammer template of the fixture has no tags: its reach stays 0 and the log says why.
    EXPECT_FLOAT_EQ(game.m_fHammerReach, 0.0f);
    EXPECT_NE(Log().find("'tmo_hammer' lacks"), std::string::npos);
    // An element without two tags gives no power cable.
    EXPECT_EQ(game.CreatePowerCable(game.m_pProf), nullptr);
    // A null element is accepted and gives no cable either.
    EXPECT_EQ(game.CreatePowerCable(nullptr), nullptr);
}

TEST_F(GameTreeTest, ContextMenuChildrenGoTopRightBottomLeftAndTheMenuIsHidden)
{
    CQORGame& game = InitGame();
    ASSERT_NE(game.m_pContextMenu, nullptr);
    // The script gives the menu a VALF of 2, which is the radius here. The four children stand a
    // quarter turn apart, clockwise from the top.
    const float expected[4][2] = {{0, 2}, {2, 0}, {0, -2}, {-2, 0}};
    for (int i = 0; i < 4; ++i) {
        // The tolerance covers rounding where a coordinate should come out as 0.
        EXPECT_NEAR(game.m_pContextMenu->GetChild(i)->POSREL.x, expected[i][0], 1e-5f) << i;
        EXPECT_NEAR(game.m_pContextMenu->GetChild(i)->POSREL.y, expected[i][1], 1e-5f) << i;
    }
    EXPECT_EQ(game.m_pContextMenu->m_bVisible, 0);
}

TEST_F(GameTreeTest, TagTypesAreRegisteredOnceInTheirOrder)
{
    CQORGame& game = InitGame();
    M3DOMTagTypeList* types = App().m_pM3DOManager->GetTagTypes();
    // A second registration of the same types would raise this count.
    EXPECT_EQ(types->GetCount(), 12);
    // Tags are longer than the type names they are matched with, so several tags share a code:
    // Rope02 and FireRope both give 253. PowerRope contains both Power and Rope and must give 254
    // like Power01, which makes the order of registration matter.
    const struct {
        const char* tag;
        BYTE code;
    } cases[] = {
        {"Pipe01", 1},    {"Gear02", 5},   {"Mechanic02", 10}, {"Magnetic", 11},   {"FireRope", 253},
        {"Power01", 254}, {"Rope02", 253}, {"Wheel", 255},     {"PowerRope", 254}, {"Light", 2},
        {"Heat01", 3},    {"Wind01", 4},   {"Force", 12},
    };
    for (const auto& c : cases) {
        M3DOMTagType* type = types->FindInName(c.tag);
        ASSERT_NE(type, nullptr) << c.tag;
        EXPECT_EQ(type->code, c.code) << c.tag;
    }
    (void)game;
}

TEST_F(GameTreeTest, MissingElementScriptQuitsWithMinusOneBeforeAnyObjectIsSet)
{
    // SetUp has written the script, so it has to be removed before InitGame reads the tree.
    std::filesystem::remove("scripts/elements/elements.fsc");
    CQORGame& game = InitGame();
    EXPECT_FALSE(game.IsInitialised());
    // Taking the code also empties the queue, so the quit does not leak into a later test.
    EXPECT_EQ(TakeQuitCode(), CQORGame::kExitElementsMissing);
    EXPECT_EQ(game.m_pGameRoot, nullptr);
    EXPECT_EQ(game.m_pCursor, nullptr);
    EXPECT_EQ(game.m_pScoreCounter, nullptr);
    // The name is still the constructor's, which shows that Init stopped before it filled in the
    // owner block.
    EXPECT_STREQ(game.m_OwnerUser.szUserName, "USER");
    EXPECT_NE(Log().find("scripts/elements/elements.fsc"), std::string::npos);
}

TEST_F(GameTreeTest, MissingNamedObjectsAreLoggedByNameAndLeftNull)
{
    // Replaces the complete script with four bare objects. The symbol has no 3D object, the signal
    // has none of its parts, and mo_game has neither the pult nor the level below it.
    Write("scripts/elements/elements.fsc", std::string(game_tree::kPlain) +
                                               "mo_menu\n{\n}\nmo_element_symbol\n{\n}\n"
                                               "tmo_element_bars_signal\n{\n}\nmo_game\n{\n}\n");
    std::filesystem::remove("scripts/elements/menu_pipes.fsc");
    CQORGame& game = InitGame();
    // Missing objects are not fatal, unlike a missing element script: Init runs to its end and
    // leaves the pointers null, so their users must check them.
    EXPECT_TRUE(game.IsInitialised());
    EXPECT_EQ(game.m_pCursor, nullptr);
    EXPECT_EQ(game.m_pContextMenu, nullptr);
    EXPECT_EQ(game.m_pElementSymbol, nullptr);
    EXPECT_EQ(game.m_pScoreBoard, nullptr);
    // The counter exists even without its board, but has no digits.
    ASSERT_NE(game.m_pScoreCounter, nullptr);
    EXPECT_EQ(game.m_pScoreCounter->GetDigitCount(), 0);
    // Updating a counter with no digits and no board must do nothing harmful; a crash here would
    // end the test run.
    game.m_pScoreCounter->Update(0.01, 123);
    const std::string log = Log();
    // The texts cover the different kinds of lack: an object missing altogether, one missing below
    // a given parent or among the templates, and one that is present but without the 3D objects it
    // needs.
    for (const char* text :
         {"'cursor' is missing", "'selection' is missing", "'mo_gui_menu_context' is missing",
          "'tmo_element_bars_pult' below 'mo_game' is missing", "'tmo_power_plug' is missing",
          "'to_level_bar_board' of the templates is missing", "'mo_element_symbol' has no 3D",
          "'tmo_element_bars_signal' lacks", "'mo_startmenu_gears' is missing", "'level_elements' is missing"})
        EXPECT_NE(log.find(text), std::string::npos) << text;
}

}  // namespace
