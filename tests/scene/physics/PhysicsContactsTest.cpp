// The near callback: which pairs reach the contact callback, the record it reads, what its answer does,
// and the surface values of the contacts.
#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "PhysicsFixture.h"

using namespace physics_test;

// Sets up bodies that already overlap or touch, takes a step, and reads the records the contact
// callback left in g_RecordedContacts, or runs on to see whether the pair was really held apart.
// The callback answers with g_nRecordAnswer, where zero lets the pair pass. Records pile up from
// step to step, so a test that counts them exactly takes a single step first.
class PhysicsContactsTest : public RecordingPhysicsTest {};

TEST_F(PhysicsContactsTest, PairRulesDecideWhichPairsReachTheCallback)
{
    auto wallModel = MakeModel({}, {Box(0, 0, 0.5f, 3.0f)});
    CPhysicsBody* floor = Floor();
    // The wall reaches from -3 to 3 in height and so cuts into the floor; the pair is left out by
    // rule and not for lack of overlap.
    const D3DXMATRIX wallAt = At(-5.0f, 0.0f);
    CPhysicsBody* wall = world.AddBody(wallModel.get(), nullptr, 1, &wallAt, -1, 0);
    CPhysicsBody* ball1 = Dynamic(ball.get(), 0.0f, 0.45f);
    CPhysicsBody* special = Dynamic(ball.get(), 2.0f, 0.45f, 2);
    // The crate's underside is at 0.9 and the ball's top at 0.95, so they overlap. The ball's
    // category of 2 shares no contact with static geometry but does with dynamic bodies.
    CPhysicsBody* boxOnSpecial = Dynamic(crate.get(), 2.0f, 1.2f);
    CPhysicsBody* hingedA = Dynamic(crate.get(), 4.0f, 2.0f);
    CPhysicsBody* hingedB = Dynamic(crate.get(), 4.5f, 2.0f);
    // The crates are 0.8 wide and 0.5 apart, so they overlap by 0.3 and only the shared joint
    // keeps the pair from the callback.
    world.AddHinge(hingedA, hingedB, D3DXVECTOR3(4.25f, 2.0f, 0), 0, 0, 0, 0);
    world.Step(0.005);

    const struct {
        const char* name;
        const CPhysicsBody* a;
        const CPhysicsBody* b;
        bool touches;
    } cases[] = {
        {"static wall and static floor", wall, floor, false},
        {"dynamic ball on the floor", ball1, floor, true},
        {"special ball on the floor", special, floor, false},
        {"special ball under a dynamic box", special, boxOnSpecial, true},
        {"hinged pair", hingedA, hingedB, false},
    };
    for (const auto& c : cases)
        EXPECT_EQ(Touched(c.a, c.b), c.touches) << c.name;
    // The first body of a record is one that can move, since the geoms of a static body belong to
    // no ODE body. Code reading a record may rely on that order.
    for (const CPhysicsContact& c : g_RecordedContacts)
        EXPECT_NE(dGeomGetBody(c.pBody1->GetGeom(0)), nullptr);

    Run(200);
    EXPECT_LT(Pos(special).y, -1.0f);
    EXPECT_NEAR(Pos(ball1).y, 0.5f, 0.01f);
}

TEST_F(PhysicsContactsTest, ContactRecordDescribesTheFirstBodyAgainstTheSecond)
{
    world.SetGravity(0);
    CPhysicsBody* floor = Floor();
    CPhysicsBody* falling = Dynamic(ball.get(), 1.0f, 0.49f);
    dBodySetLinearVel(falling->GetBody(), 2.0, -1.0, 0.0);
    CPhysicsBody* left = Dynamic(crate.get(), -3.0f, 3.0f);
    CPhysicsBody* right = Dynamic(crate.get(), -2.21f, 3.0f);
    dBodySetLinearVel(left->GetBody(), 1.0, 0.0, 0.0);
    dBodySetLinearVel(right->GetBody(), -0.5, 0.25, 0.0);
    world.Step(0.005);
    // One record per touching pair, however many contact points the boxes have.
    ASSERT_EQ(g_RecordedContacts.size(), 2u);
    dMass ballMass, floorMass, crateMass;
    falling->GetMass(&ballMass);
    floor->GetMass(&floorMass);
    left->GetMass(&crateMass);

    // The order in which ODE reports pairs is not fixed, so the records are told apart by their
    // first body. For the two crates either may come first, and sign, other, v1x and v1y adapt the
    // expected values to that.
    const CPhysicsContact& onFloor =
        g_RecordedContacts[0].pBody1 == falling ? g_RecordedContacts[0] : g_RecordedContacts[1];
    const CPhysicsContact& boxes =
        g_RecordedContacts[0].pBody1 == falling ? g_RecordedContacts[1] : g_RecordedContacts[0];
    const float sign = boxes.pBody1 == left ? 1.0f : -1.0f;
    const CPhysicsBody* other = boxes.pBody1 == left ? right : left;
    const float v1x = boxes.pBody1 == left ? 1.0f : -0.5f, v1y = boxes.pBody1 == left ? 0.0f : 0.25f;
    // The normal points from the second body toward the first. The normal speed is the first
    // body's velocity along it, so approach is negative: (2, -1) against (0, 1) gives -1, and the
    // squared speed is 5. The second body's motion is left out: with the left crate first the
    // value is -1, not the closing speed of -1.5. Points lie midway through the overlap, such as
    // -0.005 for a ball sunk by 0.01.
    const struct {
        const char* name;
        const CPhysicsContact& contact;
        const CPhysicsBody* body2;
        D3DXVECTOR3 normal, point, velocity1, velocity2;
        float normalSpeed, pointSpeedSq;
        double mass1, mass2;
    } cases[] = {
        {"ball on floor", onFloor, floor, D3DXVECTOR3(0, 1, 0), D3DXVECTOR3(1.0f, -0.005f, 0), D3DXVECTOR3(2, -1, 0),
         D3DXVECTOR3(0, 0, 0), -1.0f, 5.0f, ballMass.mass, floorMass.mass},
        {"box against box", boxes, other, D3DXVECTOR3(-sign, 0, 0), D3DXVECTOR3(-2.605f, 3.0f, 0),
         D3DXVECTOR3(v1x, v1y, 0), boxes.pBody1 == left ? D3DXVECTOR3(-0.5f, 0.25f, 0) : D3DXVECTOR3(1, 0, 0),
         -sign * v1x, v1x * v1x + v1y * v1y, crateMass.mass, crateMass.mass},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(c.contact.pBody2, c.body2);
        EXPECT_NEAR(c.contact.vNormal.x, c.normal.x, 1e-5f);
        EXPECT_NEAR(c.contact.vNormal.y, c.normal.y, 1e-5f);
        EXPECT_EQ(c.contact.vNormal.z, 0.0f);
        EXPECT_NEAR(c.contact.vPoint.x, c.point.x, 0.01f);
        EXPECT_NEAR(c.contact.vPoint.y, c.point.y, 0.01f);
        EXPECT_EQ(c.contact.vPoint.z, 0.0f);
        EXPECT_NEAR(c.contact.vVelocity1.x, c.velocity1.x, 1e-5f);
        EXPECT_NEAR(c.contact.vVelocity1.y, c.velocity1.y, 1e-5f);
        EXPECT_NEAR(c.contact.vVelocity2.x, c.velocity2.x, 1e-5f);
        EXPECT_NEAR(c.contact.vVelocity2.y, c.velocity2.y, 1e-5f);
        EXPECT_NEAR(c.contact.fNormalSpeed, c.normalSpeed, 1e-5f);
        EXPECT_NEAR(c.contact.fPointSpeedSq, c.pointSpeedSq, 1e-4f);
        EXPECT_DOUBLE_EQ(c.contact.mass1.mass, c.mass1);
        EXPECT_DOUBLE_EQ(c.contact.mass2.mass, c.mass2);
    }
}

TEST_F(PhysicsContactsTest, ZeroAnswerLetsThePairPassThroughAndTheNextStepAsksAgain)
{
    Floor();
    CPhysicsBody* falling = Dynamic(ball.get(), 0.0f, 0.45f);
    // The answer applies to one step only: the pair gets no contacts now, but is not remembered as
    // passing.
    g_nRecordAnswer = 0;
    world.Step(0.005);
    const size_t asked = g_RecordedContacts.size();
    EXPECT_GE(asked, 1u);
    world.Step(0.005);
    EXPECT_GT(g_RecordedContacts.size(), asked);
    Run(60);
    // A ball held by the floor would rest at 0.5, so this height proves that it sank in.
    EXPECT_LT(Pos(falling).y, 0.3f);

    // Without a callback no pair gets contacts.
    CPhysicsWorld bare;
    auto floorModel2 = MakeModel({}, {Box(0, 0, 10.0f, 0.5f)});
    const D3DXMATRIX floorAt = At(0, -0.5f), ballAt = At(0, 0.5f);
    // The ball starts exactly on the floor's surface, so any contact made would hold it there.
    bare.AddBody(floorModel2.get(), nullptr, 1, &floorAt, -1, 0);
    CPhysicsBody* loose = bare.AddBody(ball.get(), nullptr, 0, &ballAt, -1, 0);
    for (int i = 0; i < 100; ++i)
        bare.Step(0.005);
    EXPECT_LT(Pos(loose).y, 0.0f);
}

TEST_F(PhysicsContactsTest, BeltCarriesABoxAlongItsSurface)
{
    CPhysicsBody* belt = Floor();
    // The belt itself stays still; its surface speed enters through the contacts, and friction
    // drags the crate along.
    belt->SetSurfaceSpeed(2.0f);
    CPhysicsBody* carried = Dynamic(crate.get(), 0.0f, 0.3f);
    carried->SetFriction(2.0f);
    Run(200);
    D3DXVECTOR3 v;
    carried->GetLinearVel(&v);
    // Only the size of the speed is checked, which leaves the direction of travel open. It settles
    // at the belt's speed because friction stops pulling once the two agree.
    EXPECT_NEAR(std::fabs(v.x), 2.0f, 0.05f);
    EXPECT_NEAR(v.y, 0.0f, 0.05f);
    EXPECT_NEAR(Pos(carried).y, 0.3f, 0.01f);
}
