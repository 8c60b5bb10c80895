// Connections between tags: the dummy codes, the tag under the cursor, starting, completing, detaching and
// abandoning cables, belts and ropes with their plugs and bar units, the 3.0 length limit, the run's
// physics world and the lightning arc.
#include "game/GameBoard.h"

#include <cmath>

#include "app/QORApp.h"
#include "engine/core/Vec3Array.h"
#include "engine/render/Model.h"
#include "game/ModelDevice.h"
#include "scene/physics/ConnectorList.h"
#include "scene/physics/PhysicsBody.h"
#include "scene/physics/PhysicsRope.h"
#include "scene/physics/PhysicsWorld.h"

namespace {

using game_board::GameBoardTest;

const float kTolerance = 1e-5f;

// A tag's firstSlot holds its connector and its secondSlot the plug object, both cast back to
// their types here, while connected points to the tag at the other end. A complete connection
// counts as two in the level's m_nConnectionEnds. The tests check these links together, because a
// connection that is made or taken off has to change all of them.
class GameConnectionsTest : public GameBoardTest {
protected:
    // Two elements with a power, a rope and a wheel tag each, two units apart; a second power tag on A.
    void SetUp() override
    {
        GameBoardTest::SetUp();
        a = Element("tmo_a", 1, 0, 0, 0);
        b = Element("tmo_b", 1, 0, 2, 0);
        std::vector<CTag*> ta = Tags(a, {{"Power01", D3DXVECTOR3(0.1f, 0, 0)},
                                         {"Rope01", D3DXVECTOR3(0, 0.1f, 0)},
                                         {"Power02", D3DXVECTOR3(-0.1f, 0, 0)}});
        // Tag positions are world positions, so B's tags include its offset of 2. The power tags
        // and the rope tags thus lie 2 apart, inside the length limit of 3.0.
        std::vector<CTag*> tb = Tags(b, {{"Power01", D3DXVECTOR3(2.1f, 0, 0)}, {"Rope01", D3DXVECTOR3(2, 0.1f, 0)}});
        powerA = ta[0];
        ropeA = ta[1];
        powerA2 = ta[2];
        powerB = tb[0];
        ropeB = tb[1];
        world->Refresh(nullptr);
    }
    CConnectorList* List() { return game->m_pConnectorList; }
    // A press on a tag of the element under the cursor.
    int32_t Press(MO* element, CTag* tag)
    {
        // The state decides what a press does: on a free tag it starts a connector and gives 0,
        // with a connector being laid it completes that one, and on a connected tag it takes the
        // end off and gives 1. The cursor is put on the tag first, since the free end follows it.
        game->m_pHoveredElement = element;
        game->m_pHoveredMO = element;
        CursorAt(tag->position.x, tag->position.y);
        return game->ConnectAtTag(element, tag);
    }
    CConnector* Cable()
    {
        Press(a, powerA);
        Press(b, powerB);
        // Completing clears m_pConnection, so the finished connector is fetched from the tag.
        return static_cast<CConnector*>(powerA->firstSlot);
    }

    MO *a = nullptr, *b = nullptr;
    CTag *powerA = nullptr, *powerA2 = nullptr, *ropeA = nullptr, *powerB = nullptr, *ropeB = nullptr;
};

TEST_F(GameConnectionsTest, DummyCodesAndTheTagUnderTheCursor)
{
    const struct {
        const char* name;
        int32_t code;
    } dummies[] = {{"tmo_power_plug_dummy", 254},
                   {"tmo_belt_dummy", 255},
                   {"tmo_rope_dummy", 253},
                   {"tmo_belt_dummy2", -1},
                   {"tmo_block", -1}};
    // Kind and bits are 0 for every row, so the name alone decides, and it must match exactly: a
    // trailing 2 already gives -1.
    for (const auto& row : dummies)
        EXPECT_EQ(CQORGame::ConnectorCode(Element(row.name, 0, 0)), row.code) << row.name;
    EXPECT_EQ(CQORGame::ConnectorCode(nullptr), -1);

    // Wheel tags 0.02, 0.1 and 0.16 from the cursor: the defaults take the last within 0.125, the belt
    // gear's ring between 0.03 and 0.17 the last beyond 0.03.
    MO* gear = Element("tmo_belt_gear", 1, 0);
    std::vector<CTag*> w = Tags(gear, {{"Wheel1", D3DXVECTOR3(0.02f, 0, 0)},
                                       {"Wheel2", D3DXVECTOR3(0.1f, 0, 0)},
                                       {"Wheel3", D3DXVECTOR3(0.16f, 0, 0)}});
    CursorAt(0, 0);
    // Zero for both distances selects the defaults. The tags at 0.02 and 0.1 lie within 0.125 and
    // the later one is taken, not the nearest.
    EXPECT_EQ(game->FindConnectorTag(gear, 255, 0, 0), w[1]);
    EXPECT_EQ(game->FindConnectorTag(gear, 255, 0.17f, 0.03f), w[2]);
    // Within an outer distance of 0.05 the first qualifies, beyond it the second within 0.125: the last wins.
    EXPECT_EQ(game->FindConnectorTag(gear, 255, 0.05f, 0.0f), w[1]);
    // The gear has wheel tags alone, so the code of a power plug finds nothing even with the
    // cursor on them.
    EXPECT_EQ(game->FindConnectorTag(gear, 254, 0, 0), nullptr);
    CursorAt(1, 1);
    EXPECT_EQ(game->FindConnectorTag(gear, 255, 0, 0), nullptr);
}

TEST_F(GameConnectionsTest, APowerCableStartsWithAPlugAndCompletesAtAnotherElementsPowerTag)
{
    // The count is compared with its value at the start, so the test does not depend on what the
    // level already holds.
    const int32_t ends = level->m_nConnectionEnds;
    EXPECT_EQ(Press(a, powerA), 0);
    CConnector* cable = game->m_pConnection;
    ASSERT_NE(cable, nullptr);
    EXPECT_EQ(List()->GetCount(), 1);
    EXPECT_EQ(powerA->firstSlot, cable);
    EXPECT_EQ(cable->m_pTagA, powerA);
    EXPECT_EQ(cable->m_pTagB, nullptr);
    // The plug hangs below the element that owns the tag, so its place is relative to it. A stands
    // at the origin, which makes the relative x equal to the tag's 0.1.
    auto* plugA = static_cast<MO*>(powerA->secondSlot);
    ASSERT_NE(plugA, nullptr);
    EXPECT_EQ(plugA->GetParent(), a);
    EXPECT_NEAR(plugA->POSREL.x, 0.1f, kTolerance);
    EXPECT_GT(cable->m_Points.GetCount(), 0);

    // Refused: a tag of the same element, a tag of another type, a press while the end is held at 3.0.
    EXPECT_EQ(game->CompleteConnection(powerA2), 0);
    EXPECT_EQ(game->CompleteConnection(ropeB), 0);
    // LimitConnectorLength raises this flag when the free end is too far away; it is set by hand
    // here to test the refusal alone.
    game->m_bPlacementHit = 1;
    EXPECT_EQ(game->CompleteConnection(powerB), 0);
    game->m_bPlacementHit = 0;
    // A refusal leaves the cable being laid, so the same cable can still be completed afterwards.
    EXPECT_EQ(game->m_pConnection, cable);

    game->m_pHoveredMO = b;
    EXPECT_EQ(game->CompleteConnection(powerB), 1);
    EXPECT_EQ(game->m_pConnection, nullptr);
    EXPECT_EQ(powerA->connected, powerB);
    EXPECT_EQ(powerB->connected, powerA);
    EXPECT_EQ(powerB->firstSlot, cable);
    EXPECT_EQ(level->m_nConnectionEnds, ends + 2);
    ASSERT_NE(powerB->secondSlot, nullptr);
    EXPECT_EQ(static_cast<MO*>(powerB->secondSlot)->GetParent(), b);
    // Completing fills in the second end of the existing connector and adds no new one to the
    // list.
    EXPECT_EQ(List()->GetCount(), 1);
}

TEST_F(GameConnectionsTest, APlugBelowAMirroredElementIsMirroredWithIt)
{
    a->SCAL = D3DXVECTOR3(-1, 1, 1);
    Press(a, powerA);
    auto* plug = static_cast<MO*>(powerA->secondSlot);
    ASSERT_NE(plug, nullptr);
    // The tag's world x of 0.1 divided by the element's scale of -1 gives -0.1, which the mirrored
    // parent turns back into 0.1.
    EXPECT_NEAR(plug->POSREL.x, -0.1f, kTolerance);
    EXPECT_FLOAT_EQ(plug->SCAL.x, -1.0f);
}

TEST_F(GameConnectionsTest, DetachingTheFirstEndSwapsTheEndsAndTheRadii)
{
    CConnector* cable = Cable();
    ASSERT_NE(cable, nullptr);
    // The radii differ so that the swap can be seen.
    cable->m_fRadiusA = 0.2f;
    cable->m_fRadiusB = 0.3f;
    const int32_t ends = level->m_nConnectionEnds;
    // Cleared first, so that the 1 found below must come from the detaching.
    game->m_bDummyFromBar = 0;
    EXPECT_EQ(Press(a, powerA), 1);
    EXPECT_EQ(game->m_pConnection, cable);
    // While a connector is being laid, m_pTagA is its fixed end and m_pTagB is null. Taking off
    // the first end therefore moves B's tag into m_pTagA, and the radii have to change places with
    // the tags.
    EXPECT_EQ(cable->m_pTagA, powerB);
    EXPECT_EQ(cable->m_pTagB, nullptr);
    EXPECT_FLOAT_EQ(cable->m_fRadiusA, 0.3f);
    EXPECT_FLOAT_EQ(cable->m_fRadiusB, 0.2f);
    // This records which end was taken off: 1 for the first, 0 for the second, as the next test
    // shows.
    EXPECT_EQ(game->m_bCableStartEnd, 1);
    EXPECT_EQ(game->m_bDummyFromBar, 1);
    EXPECT_EQ(powerA->firstSlot, nullptr);
    EXPECT_EQ(powerA->secondSlot, nullptr);  // the plug of the taken end is gone
    EXPECT_NE(powerB->secondSlot, nullptr);
    EXPECT_EQ(powerA->connected, nullptr);
    EXPECT_EQ(powerB->connected, nullptr);
    EXPECT_EQ(level->m_nConnectionEnds, ends - 2);

    // Re-attached with the dummy of the detach: the dummy goes, the selection is empty, no bar unit used.
    MO* dummy = Select(Element("tmo_power_plug_dummy", 0, 0));
    ASSERT_EQ(dummy->GetParent(), game->m_pSelection);
    Press(a, powerA);
    EXPECT_EQ(powerA->connected, powerB);
    EXPECT_EQ(game->m_pSelection->GetChildCount(), 0);
    EXPECT_EQ(game->m_pDragOrigin, level->m_pElementsRoot);
    EXPECT_EQ(cable->m_bTakenFromBar, 0);
}

TEST_F(GameConnectionsTest, DetachingTheSecondEndKeepsTheFirst)
{
    CConnector* cable = Cable();
    EXPECT_EQ(Press(b, powerB), 1);
    // The fixed end already stands in m_pTagA, so nothing is swapped here.
    EXPECT_EQ(cable->m_pTagA, powerA);
    EXPECT_EQ(cable->m_pTagB, nullptr);
    EXPECT_EQ(game->m_bCableStartEnd, 0);
    EXPECT_EQ(powerB->secondSlot, nullptr);
}

// Between runs the world keeps the last run's bodies: a plug taken off with its cable end takes its body
// out of the world, so that no body is left owned by a deleted plug.
TEST_F(GameConnectionsTest, ATakenOffPlugTakesItsBodyOfTheLastRunWithIt)
{
    ASSERT_NE(Cable(), nullptr);
    auto* plug = static_cast<MO*>(powerB->secondSlot);
    ASSERT_NE(plug, nullptr);
    CModel model;
    model.SetCollisionShapes({{0, 0, 0, 0.1f}}, {});
    D3DXMATRIX at;
    D3DXMatrixTranslation(&at, 2.1f, 0, 0);
    // The body is added by hand and stored in the plug, in the place of one left by a run. Its
    // owner is the plug, the link by which it must go when the plug is deleted.
    plug->m_pPhysicsBody = game->m_pPhysicsWorld->AddBody(&model, plug, 0, &at, -1, 0);
    ASSERT_NE(plug->m_pPhysicsBody, nullptr);
    const int bodies = game->m_pPhysicsWorld->GetBodies()->GetCount();
    EXPECT_EQ(Press(b, powerB), 1);
    EXPECT_EQ(powerB->secondSlot, nullptr);
    EXPECT_EQ(game->m_pPhysicsWorld->GetBodies()->GetCount(), bodies - 1);
}

TEST_F(GameConnectionsTest, AbandoningRemovesTheConnectorThePlugAndADummyNotFromABar)
{
    Select(Element("tmo_power_plug_dummy", 0, 0));
    Press(a, powerA);
    ASSERT_NE(game->m_pConnection, nullptr);
    // An origin that is not the bar marks the dummy as not taken from there, so aborting removes
    // it from the selection and sets the origin back to the elements' root.
    game->m_pDragOrigin = nullptr;
    game->AbortConnection();
    EXPECT_EQ(game->m_pConnection, nullptr);
    EXPECT_EQ(List()->GetCount(), 0);
    EXPECT_EQ(powerA->firstSlot, nullptr);
    EXPECT_EQ(powerA->secondSlot, nullptr);
    EXPECT_EQ(game->m_pSelection->GetChildCount(), 0);
    EXPECT_EQ(game->m_pDragOrigin, level->m_pElementsRoot);
    game->AbortConnection();  // nothing being laid: nothing happens
}

TEST_F(GameConnectionsTest, ABeltCompletesOnTheHoveredElementsFirstWheelWithItsRadius)
{
    MO* wheelA = Part(a, "wheel");
    // The belt takes its radius at each end from VALF of the wheel object that holds the tag.
    wheelA->VALF = 0.2f;
    MO* wheelB = Part(b, "wheel");
    wheelB->VALF = 0.4f;
    CTag* hubA = Tag(wheelA, "Wheel", 0, -0.5f);
    CTag* hubB = Tag(wheelB, "Wheel", 2, -0.5f);
    game->m_pHoveredMO = a;
    CursorAt(1, -0.5f);
    game->ConnectAtTag(a, hubA);
    CConnector* belt = game->m_pConnection;
    ASSERT_NE(belt, nullptr);
    EXPECT_FLOAT_EQ(belt->m_fRadiusA, 0.2f);
    // The free end has no wheel yet and uses 0.125 until the belt is completed, when B's 0.4
    // replaces it.
    EXPECT_FLOAT_EQ(belt->m_fRadiusB, 0.125f);
    EXPECT_EQ(belt->m_Points.GetCount(), 32);
    // A press on B's power tag finds B's wheel.
    game->m_pHoveredElement = b;
    // A power tag would be refused for a cable of another type, but a belt looks for the first
    // wheel of the hovered element instead.
    EXPECT_EQ(game->CompleteConnection(powerB), 1);
    EXPECT_EQ(belt->m_pTagB, hubB);
    EXPECT_FLOAT_EQ(belt->m_fRadiusB, 0.4f);
    EXPECT_EQ(hubA->connected, hubB);
}

TEST_F(GameConnectionsTest, ADummyFromTheLevelsBarUsesUpOneUnitAndTheLastUnitEndsTheCarrying)
{
    // With two units one is left, so the dummy stays in the selection for another rope. With one
    // unit the entry leaves the bar and the carrying ends.
    for (int count : {2, 1}) {
        MO* entry = Element("tmo_rope_dummy", 0, 0, 4, 2, level->m_pBarRoot);
        entry->COUNT = count;
        Select(Element("tmo_rope_dummy", 0, 0));
        game->m_pDragOrigin = level->m_pBarRoot;
        game->m_pDragBarEntry = entry;
        Press(a, ropeA);
        Press(b, ropeB);
        auto* rope = static_cast<CConnector*>(ropeA->firstSlot);
        ASSERT_NE(rope, nullptr) << count;
        EXPECT_EQ(rope->m_bTakenFromBar, 1) << count;
        if (count == 2) {
            EXPECT_EQ(entry->COUNT, 1);
            EXPECT_EQ(game->m_pSelection->GetChildCount(), 1);
            // The second pass uses the same two tags and looks up the entry by name, so the rope,
            // the dummy and this entry all have to go first.
            level->RemoveConnector(rope);
            game->m_pLevel->RemoveElements(game->m_pSelection);
            level->m_pBarRoot->RemoveChild(entry, 1);
        } else {
            // The entry is looked up by name and not through its pointer, because using the last
            // unit has removed it from the bar.
            EXPECT_EQ(level->m_pBarRoot->FindByName("tmo_rope_dummy", 0), nullptr);
            EXPECT_EQ(game->m_pDragBarEntry, nullptr);
            EXPECT_EQ(game->m_pSelection->GetChildCount(), 0);
            EXPECT_EQ(game->m_pDragOrigin, level->m_pElementsRoot);
        }
    }
}

TEST_F(GameConnectionsTest, TheFreeEndStaysWithinThreeOfTheFixedEnd)
{
    Select(Element("tmo_power_plug_dummy", 0, 0));
    Press(a, powerA);
    CConnector* cable = game->m_pConnection;
    // The ends are set 5 apart, 2 over the limit of 3, so the selection is moved back by 2 towards
    // the fixed end and the flag that refuses completion is raised.
    cable->m_vLastA = D3DXVECTOR3(0, 0, 0);
    cable->m_vLastB = D3DXVECTOR3(5, 0, 0);
    CursorAt(5, 0);
    game->LimitConnectorLength();
    EXPECT_EQ(game->m_bPlacementHit, 1);
    EXPECT_EQ(game->m_bPlacementHitLast, 1);
    EXPECT_NEAR(game->m_pSelection->POSREL.x, -2.0f, kTolerance);
    EXPECT_NEAR(game->m_pSelection->POSREL.y, 0.0f, kTolerance);
    EXPECT_EQ(game->CompleteConnection(powerB), 0);

    // At a distance of 2 the limit no longer applies: the flag is cleared and the earlier shift is
    // taken back to exactly zero.
    cable->m_vLastB = D3DXVECTOR3(2, 0, 0);
    game->LimitConnectorLength();
    EXPECT_EQ(game->m_bPlacementHit, 0);
    EXPECT_EQ(game->m_pSelection->POSREL, D3DXVECTOR3(0, 0, 0));
}

TEST_F(GameConnectionsTest, ASelectedElementIsHeldBackSoThatItsRopeStaysThreeLong)
{
    MO* far = Element("tmo_far", 1, 0, 4, 0);
    // The rope tags lie at x = 0 and x = 4, both at y = 0.1. That is 1 too long, so the whole
    // selection is pushed 1 towards the far element. B is selected as well, but its rope tag is
    // not connected and adds no limit.
    Link(ropeA, Tag(far, "Rope09", 4, 0.1f));
    Select(a);
    Select(b);
    CursorAt(0, 0);
    game->LimitConnectorLength();
    EXPECT_EQ(game->m_bPlacementHit, 1);
    EXPECT_NEAR(game->m_pSelection->POSREL.x, 1.0f, kTolerance);
    EXPECT_NEAR(game->m_pSelection->POSREL.y, 0.0f, kTolerance);
}

TEST_F(GameConnectionsTest, TheRunsWorldHasTheGravityOfTheTypeAndARopePerCompleteRopeConnector)
{
    Press(a, ropeA);
    Press(b, ropeB);
    auto* rope = static_cast<CConnector*>(ropeA->firstSlot);
    ASSERT_NE(rope, nullptr);
    ASSERT_NE(rope->m_pPhysicsRope, nullptr);
    // A rope laid from a second element only to its start: no physics rope.
    MO* c = Element("tmo_c", 1, 0, -2, 0);
    Press(c, Tag(c, "Rope05", -2, 0));
    CConnector* open = game->m_pConnection;
    ASSERT_NE(open, nullptr);
    const struct {
        int32_t type;
        float gravity;
        int32_t applied;
    } types[] = {{0, -9.81f, 0}, {1, -1.7f, 1}, {2, 0.0f, 2}, {3, -9.81f, 0}, {-1, -9.81f, 0}};
    for (const auto& row : types) {
        level->m_nGravityType = row.type;
        game->BuildPhysicsWorld();
        EXPECT_FLOAT_EQ(game->m_pPhysicsWorld->GetGravity(), row.gravity) << row.type;
        EXPECT_EQ(level->m_nRunGravityType, row.applied) << row.type;
        // Still six segments after each build, so the rope is laid anew and not added to. The open
        // connector has a rope object too, but one with no segments.
        EXPECT_EQ(rope->m_pPhysicsRope->GetSegmentCount(), 6u);
        EXPECT_EQ(open->m_pPhysicsRope->GetSegmentCount(), 0u);
    }
    // The rope hangs from B's tag to A's.
    EXPECT_EQ(rope->m_pPhysicsRope->GetStartPoint(), ropeB->position);
    EXPECT_EQ(rope->m_pPhysicsRope->GetEndPoint(), ropeA->position);
    // The desk and the signal of the fixture have no models: no bodies, and the log names them.
    EXPECT_EQ(game->m_pBarsPult->m_pPhysicsBody, nullptr);
    EXPECT_NE(Log().find("'tmo_element_bars_signal' has no model"), std::string::npos);
    EXPECT_NE(Log().find("Gravity type 3 is unknown"), std::string::npos);
}

TEST_F(GameConnectionsTest, TheDeskAndTheSignalBecomeStaticBodiesOfTheirModels)
{
    game_models::ModelDevice device;
    ASSERT_TRUE(device.Ready());
    CGfxResource* model = device.Sphere("m_desk", 0.2f, 0.5f);
    ASSERT_NE(model, nullptr);
    M3DObject* desk = Object(game->m_pBarsPult, "desk");
    // The signal already has a 3D object that can take the model, while the desk is given one
    // above.
    M3DObject* lamp = game->m_pBarsSignal->GetO(1);
    ASSERT_NE(lamp, nullptr);
    desk->m_pModel = model;
    lamp->m_pModel = model;
    world->Refresh(nullptr);
    game->BuildPhysicsWorld();
    for (MO* mo : {game->m_pBarsPult, game->m_pBarsSignal}) {
        ASSERT_NE(mo->m_pPhysicsBody, nullptr) << mo->NAME;
        EXPECT_EQ(mo->m_pPhysicsBody->GetOwner(), mo);
        EXPECT_EQ(mo->m_pPhysicsBody->IsStatic(), 1);
    }
    // Just these two bodies: the elements A and B have no models and add none.
    EXPECT_EQ(game->m_pPhysicsWorld->GetBodies()->GetCount(), 2);
    // The model device is a local and goes before the fixture's tree does. The world is cleared
    // first, then the pointers to bodies and models are taken out of the tree, so that its
    // teardown finds none left over.
    game->m_pPhysicsWorld->Clear();
    game->m_pBarsPult->m_pPhysicsBody = nullptr;
    game->m_pBarsSignal->m_pPhysicsBody = nullptr;
    desk->m_pModel = nullptr;
    lamp->m_pModel = nullptr;
}

TEST_F(GameConnectionsTest, TheLightningArcRunsFromItsLowToItsHighFormWithOneShakeForItsInnerPoints)
{
    CVec3Array points;
    const D3DXVECTOR3 origin(1, 2, 3);
    game->BuildLightningArc(-0.5f, origin, &points);
    // A negative form value gives an empty arc.
    EXPECT_EQ(points.GetCount(), 0);
    // The shake k = n x 0.002 - 0.0001 with n = trunc(sin T x 8123 x cos T) mod 100, sign of the dividend.
    const struct {
        double time;
        float t;
        float k;
    } cases[] = {{0.0, 0.0f, -0.0001f}, {0.0, 1.0f, -0.0001f}, {1.0, 1.0f, 0.1859f}, {-1.0, 0.5f, -0.1861f}};
    // The low form is flat at 0.15 and the high form is a bow that is highest in the middle. A
    // value t between 0 and 1 blends each point from one to the other.
    const float lowY = 0.15f, highY[7] = {0.7f, 0.8f, 0.85f, 0.86f, 0.85f, 0.8f, 0.7f};
    for (const auto& c : cases) {
        App().m_dMainTime = c.time;
        game->BuildLightningArc(c.t, origin, &points);
        // The same array serves every case and still holds seven points, so each call refills it.
        ASSERT_EQ(points.GetCount(), 7);
        for (int i = 0; i < 7; ++i) {
            const float span = highY[i] - lowY;
            // The two end points are not shaken and stay in place. An inner point moves in
            // proportion to its span: the middle one at T = 1 and t = 1 has a span of 0.71, a
            // shake of 0.132 and a height of 0.15 + 0.71 + 2 + 0.132 = 2.992, where 2 is the y of
            // the origin.
            const float shake = (i == 0 || i == 6) ? 0.0f : span * c.k;
            EXPECT_NEAR(points.GetAt(i).y, lowY + span * c.t + 2.0f + shake, 1e-4f) << c.time << " " << i;
        }
        EXPECT_NEAR(points.GetAt(3).x, 1.0f, 1e-5f);
    }
}

}  // namespace
