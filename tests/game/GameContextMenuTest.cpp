// The context menu's enable table and its placement, the deletion of the selection in both modes, and
// the looks and motors of switchable elements.
#include "game/GameBoard.h"

#include <ode/ode.h>

#include <string>

#include "engine/render/Shader.h"
#include "game/ModelDevice.h"
#include "scene/physics/PhysicsBody.h"
#include "scene/physics/PhysicsWorld.h"

namespace {

using game_board::GameBoardTest;

// The order matters: SetUp creates the buttons in this order, and the digits returned by Enabled()
// follow it, so the fourth digit is the turn button.
const char* const kButtons[] = {"mo_button_context_delete",  "mo_button_context_lock", "mo_button_context_flip",
                                "mo_button_context_turn_cc", "mo_button_context_goal", "mo_button_context_target",
                                "mo_button_context_on_off"};

class GameContextMenuTest : public GameBoardTest {
protected:
    void SetUp() override
    {
        GameBoardTest::SetUp();
        // Two passes, because the menu colours both; the tests read pass 0 and pass 1.
        material.GetPasses().InsertCopy(CShaderPass());
        material.GetPasses().InsertCopy(CShaderPass());
        menu = game->m_pContextMenu;
        ASSERT_NE(menu, nullptr);
        // The menu's own children go first, so that child i is the button kButtons[i]. The buttons
        // all share one material, which therefore shows the button coloured last.
        menu->DeleteChildren();
        for (const char* name : kButtons)
            Object(Part(menu, name), "face")->m_pShader = &material;
        menu->SetVisible(0);
        CursorAt(0, 0);
    }
    void TearDown() override
    {
        // The faces point to the fixture's material, so the buttons are removed before the board
        // is taken down.
        menu->DeleteChildren();
        GameBoardTest::TearDown();
    }
    // The enabled (1) and disabled (0) buttons, in the order of kButtons.
    std::string Enabled()
    {
        std::string states;
        for (int i = 0; i < menu->GetChildCount(); ++i)
            states += menu->GetChild(i)->VALN ? '1' : '0';
        return states;
    }
    // Returns the pass stored in the shader and not a copy, so a test sees what the game has
    // written there. The index has to be one of the shader's passes.
    static CShaderPass& Pass(CShader& shader, int index)
    {
        return shader.GetPasses().GetAt(shader.GetPasses().FindIndex(index));
    }

    CShader material;
    MO* menu = nullptr;
};

TEST_F(GameContextMenuTest, ButtonsAreEnabledByTheElementsBitsAndTheMode)
{
    CConnector* connector = reinterpret_cast<CConnector*>(&material);  // only compared with null
    // The bits decide each button on its own, and the mode then takes some away: with 0xF8 the
    // editor enables all seven, while game mode leaves delete, flip and turn, which gives 1011000.
    // Delete stays enabled in every row. Rows with element 0 pass the connector instead.
    const struct {
        BYTE bits;
        BYTE element;
        BYTE gameMode;
        const char* enabled;
    } cases[] = {
        {0xF8, 1, 0, "1111111"},  // every bit, editor
        {0xF8, 1, 1, "1011000"},  // game mode: no lock, goal, target, switch
        {0x04, 1, 0, "1000000"},  // may not be locked, nothing else allowed
        {0x40, 1, 0, "1101000"},  // only turnable
        {0x00, 0, 0, "1100000"},  // a connector: delete and lock
        {0x00, 0, 1, "1000000"},
    };
    for (const auto& c : cases) {
        MO* e = c.element ? Element("tmo_crate", 1, c.bits) : nullptr;
        game->m_bGameMode = c.gameMode;
        // A call while the menu is open would close it, so each row starts with the menu hidden.
        menu->SetVisible(0);
        game->ShowContextMenu(D3DXVECTOR3(1, 1, 0), e, e ? nullptr : connector);
        ASSERT_EQ(menu->m_bVisible, 1);
        EXPECT_EQ(Enabled(), c.enabled) << static_cast<int>(c.bits) << " " << static_cast<int>(c.gameMode);
    }
    game->m_bGameMode = 0;
    // The material shows the state of the last button coloured: the on/off button, disabled.
    EXPECT_FLOAT_EQ(Pass(material, 0).m_Emissive[0].m_fAmplitude, 0.6f);
    EXPECT_FLOAT_EQ(Pass(material, 1).m_Emissive[2].m_fAmplitude, 0.3f);
    menu->SetVisible(0);
    // With every bit set in the editor the on/off button, coloured last, is enabled, so the same
    // material now shows the other set of colours.
    game->ShowContextMenu(D3DXVECTOR3(1, 1, 0), Element("tmo_crate", 1, 0xF8), nullptr);
    EXPECT_FLOAT_EQ(Pass(material, 0).m_Emissive[1].m_fAmplitude, 0.8f);
    EXPECT_FLOAT_EQ(Pass(material, 0).m_Emissive[2].m_fAmplitude, 0.0f);
    EXPECT_FLOAT_EQ(Pass(material, 1).m_Emissive[0].m_fAmplitude, 1.0f);
}

TEST_F(GameContextMenuTest, TheMenuStaysOnTheScreenClosesOnASecondCallAndOpensOnlyOverTheBoard)
{
    MO* e = Element("tmo_crate", 1, 0xF8);
    // The requested place is too far left and too high, so it is pulled in from (-5, 3.5) to
    // (-4.0, 2.9), and the menu gets its own depth of -0.05.
    game->ShowContextMenu(D3DXVECTOR3(-5, 3.5f, 0), e, nullptr);
    EXPECT_EQ(menu->m_bVisible, 1);
    EXPECT_EQ(menu->POS, D3DXVECTOR3(-4.0f, 2.9f, -0.05f));
    game->ShowContextMenu(D3DXVECTOR3(0, 0, 0), e, nullptr);
    EXPECT_EQ(menu->m_bVisible, 0);

    MO* pinned = Element("tmo_crate", 1, 0xF8);
    pinned->FIXED = 1;
    // Each row breaks one condition: no element, a fixed element, a running level, and a cursor
    // too far right or too low. The call after the loop puts the cursor just inside, at (3.15,
    // -2.19), and the menu opens.
    const struct {
        MO* element;
        float cursorX, cursorY;
        BYTE running;
    } closed[] = {{nullptr, 0, 0, 0}, {pinned, 0, 0, 0}, {e, 0, 0, 1}, {e, 3.2f, 0, 0}, {e, 0, -2.2f, 0}};
    for (const auto& c : closed) {
        CursorAt(c.cursorX, c.cursorY);
        level->m_bRunning = c.running;
        game->ShowContextMenu(D3DXVECTOR3(0, 0, 0), c.element, nullptr);
        EXPECT_EQ(menu->m_bVisible, 0) << c.cursorX << " " << c.cursorY;
    }
    level->m_bRunning = 0;
    CursorAt(3.15f, -2.19f);
    game->ShowContextMenu(D3DXVECTOR3(0, 0, 0), e, nullptr);
    EXPECT_EQ(menu->m_bVisible, 1);
}

TEST_F(GameContextMenuTest, DeletingRemovesTheSelectionInTheEditorAndReturnsItToTheBarInGameMode)
{
    MO* crate = Select(Element("tmo_crate", 1, 0));
    game->m_pContextElement = crate;
    menu->SetVisible(1);
    game->DeleteSelected();
    EXPECT_EQ(game->m_pSelection->GetChildCount(), 0);
    EXPECT_EQ(level->m_pBarRoot->FindByName("tmo_crate", 0), nullptr);
    // The game must not keep pointing to an element that has been deleted; the test does not use
    // crate after this either.
    EXPECT_EQ(game->m_pContextElement, nullptr);
    EXPECT_EQ(menu->m_bVisible, 0);

    game->m_bGameMode = 1;
    Element("tmo_block", 1, 0);
    MO* ball = Select(Element("tmo_ball", 13, 0));
    CTag* rope = Tag(ball, "Rope01", 0, 0);
    MO* post = Element("tmo_post", 1, 0, 2, 0);
    CTag* other = Tag(post, "Rope02", 2, 0);
    // The rope joins the selected ball to a post that stays on the board. Taking the ball away
    // therefore has to free the post's tag as well, both its connection and its first slot.
    level->CreateConnector(rope, other, "rope");
    Link(rope, other);
    game->DeleteSelected();
    EXPECT_EQ(game->m_pSelection->GetChildCount(), 0);
    // The element itself goes back to the bar, not a new one of the same name.
    EXPECT_EQ(level->m_pBarRoot->FindByName("tmo_ball", 0), ball);
    EXPECT_EQ(other->connected, nullptr);
    EXPECT_EQ(other->firstSlot, nullptr);
    EXPECT_EQ(game->m_nElementCount, static_cast<int32_t>(level->CountElementsExceptArrows()));
    game->m_bGameMode = 0;
}

TEST_F(GameContextMenuTest, ThePocketLampGlowsThroughItsOwnMaterials)
{
    MO* lamp = Element("tmo_light_pocketlamp", 74, 0x10);
    Object(lamp, "body");
    M3DObject* bulb = Object(lamp, "bulb");
    bulb->m_pShader = &material;
    M3DObject* glass = Object(Part(lamp, "tmo_light_pocketlamp_glass"), "glass");
    glass->m_pShader = &material;
    const float shared = Pass(material, 0).m_Emissive[0].m_fAmplitude;
    // When on, the bulb glows half as bright as the glass: 0.5, 0.5, 0.4 against 1.0, 1.0, 0.8.
    // When off, neither glows and the glass fades to an alpha of 0.3.
    const struct {
        float valf;
        float bulbRgb[3];
        float glassRgb[3];
        float alpha;
    } cases[] = {{1.0f, {0.5f, 0.5f, 0.4f}, {1.0f, 1.0f, 0.8f}, 1.0f}, {0.0f, {0, 0, 0}, {0, 0, 0}, 0.3f}};
    for (const auto& c : cases) {
        lamp->VALF = c.valf;
        game->UpdatePocketLamp(lamp);
        // Both objects started with the shared material, so a changed pointer shows that the lamp
        // got materials of its own. Without that, its glow would appear on whatever else uses the
        // shared one.
        ASSERT_NE(bulb->m_pShader, &material);
        ASSERT_NE(glass->m_pShader, &material);
        for (int i = 0; i < 3; ++i) {
            EXPECT_FLOAT_EQ(Pass(*bulb->m_pShader, 0).m_Emissive[i].m_fAmplitude, c.bulbRgb[i]);
            EXPECT_FLOAT_EQ(Pass(*glass->m_pShader, 0).m_Emissive[i].m_fAmplitude, c.glassRgb[i]);
        }
        EXPECT_FLOAT_EQ(Pass(*glass->m_pShader, 0).m_Diffuse[3].m_fAmplitude, c.alpha);
    }
    EXPECT_FLOAT_EQ(Pass(material, 0).m_Emissive[0].m_fAmplitude, shared);  // the shared material is untouched
}

// A robot of the run's physics with a body and two wheels made of a small sphere model, and its wheels
// hinged by the level, drives when it is on: its wheel motors turn the wheels against the body (an
// unmirrored robot at -10).
TEST_F(GameContextMenuTest, ARobotThatIsOnDrivesItsWheelsInTheRunsWorld)
{
    game_models::ModelDevice device;
    ASSERT_TRUE(device.Ready());
    CGfxResource* model = device.Sphere("m_round", 0.1f, 0.1f);
    ASSERT_NE(model, nullptr);
    auto solid = [&](MO* mo, const char* name) {
        M3DObject* o = Object(mo, name);
        o->m_bBillboard = 0;
        o->m_pModel = model;
        o->VALUE = 1.0f;
        return o;
    };
    MO* robot = Element("tmo_robot", 12, 0x10);
    solid(robot, "body");
    MO* wheels[2] = {Part(robot, "wheel_back"), Part(robot, "wheel_front")};
    for (int i = 0; i < 2; ++i) {
        solid(wheels[i], "wheel");
        wheels[i]->m_bRelativePosition = 1;
        wheels[i]->POSREL = D3DXVECTOR3(i == 0 ? -0.3f : 0.3f, -0.2f, 0);
    }
    // The robot is switched on before the physics is built, so its motors are already set when the
    // joints are first read.
    robot->VALF = 1.0f;
    level->m_nGravityType = 2;
    world->Refresh(nullptr);
    game->BuildPhysicsWorld();
    for (MO* wheel : wheels) {
        auto hinge = static_cast<dJointID>(level->FindWheelJoint(wheel));
        ASSERT_NE(hinge, nullptr) << wheel->NAME;
        EXPECT_FLOAT_EQ(static_cast<float>(dJointGetHingeParam(hinge, dParamVel)), -10.0f);
        EXPECT_FLOAT_EQ(static_cast<float>(dJointGetHingeParam(hinge, dParamFMax)), 0.1f);
    }
    // Twenty steps of 0.005 s make 0.1 s. The motor parameters are only a target speed and a force
    // limit; the angle rate read afterwards shows that the wheels really reach about -10.
    for (int i = 0; i < 20; ++i)
        game->m_pPhysicsWorld->Step(0.005);
    for (MO* wheel : wheels) {
        ASSERT_NE(wheel->m_pPhysicsBody, nullptr);
        EXPECT_NEAR(dJointGetHingeAngleRate(static_cast<dJointID>(level->FindWheelJoint(wheel))), -10.0, 0.5)
            << wheel->NAME << " turns against the body";
    }

    robot->VALF = 0.0f;
    game->UpdateRobot(robot);
    for (MO* wheel : wheels)
        EXPECT_FLOAT_EQ(
            static_cast<float>(dJointGetHingeParam(static_cast<dJointID>(level->FindWheelJoint(wheel)), dParamVel)),
            0.0f);
    // Clearing the world ends the bodies, so the elements' pointers to them are reset by hand. The
    // models come from the local device, which is gone at the end of this test while the elements
    // live on until TearDown.
    game->m_pPhysicsWorld->Clear();
    for (MO* mo : {robot, wheels[0], wheels[1]}) {
        mo->m_pPhysicsBody = nullptr;
        mo->GetO(0)->m_pModel = nullptr;
    }
}

TEST_F(GameContextMenuTest, TheDirectionalForceFollowsTheOnValue)
{
    MO* zeppelin = Element("tmo_zeppelin", 62, 0x10);
    MO* propeller = Part(zeppelin, "propeller");
    Tags(propeller, {{"Direction", D3DXVECTOR3(0, 0, 0), D3DXVECTOR3(0, 1, 0)}});
    // A value of 0.5 counts as off and sets the spin back to 0, so the propeller stops instead of
    // keeping its 30.
    for (float valf : {1.0f, 0.5f}) {
        zeppelin->VALF = valf;
        game->UpdateDirectionalForce(zeppelin);
        EXPECT_FLOAT_EQ(propeller->m_vAngularVelocity.x, valf == 1.0f ? 30.0f : 0.0f);
    }
    zeppelin->VALF = 1.0f;
    game->UpdateDirectionalForce(zeppelin);
    EXPECT_EQ(propeller->m_vGameB, D3DXVECTOR3(0, 1, 0));
}

TEST_F(GameContextMenuTest, TheTargetButtonClearsTheTargetOfTheSelectedElementsThatTakeOneInTheEditorOnly)
{
    MO* zone = Element("tmo_zone", 8, 0, 2, 0);
    MO* ball = Select(Element("tmo_ball", 13, 0x28));
    MO* crate = Select(Element("tmo_crate", 1, 0, 1, 0));
    // Both elements start with the same link, so a difference afterwards can only come from their
    // bits.
    for (MO* e : {ball, crate}) {
        e->m_pLinkedMO = zone;
        e->CONNECTED_TO = 3;
        e->UNLOCKED = 1;
    }
    game->m_bGameMode = 1;
    game->ChooseTargetFor();
    EXPECT_EQ(game->m_nLinkMode, nullptr);
    EXPECT_EQ(ball->m_pLinkedMO, zone);

    game->m_bGameMode = 0;
    game->ChooseTargetFor();
    // Despite its prefix, m_nLinkMode holds a pointer: the element that is waiting for its new
    // target.
    EXPECT_EQ(game->m_nLinkMode, ball);
    EXPECT_EQ(ball->m_pLinkedMO, nullptr);
    EXPECT_EQ(ball->CONNECTED_TO, -1);
    EXPECT_EQ(ball->UNLOCKED, 0);
    // The crate takes no target and keeps its link.
    EXPECT_EQ(crate->m_pLinkedMO, zone);
    EXPECT_EQ(crate->UNLOCKED, 1);
    game->m_nLinkMode = nullptr;
}

}  // namespace
