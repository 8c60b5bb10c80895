// Physics ropes: their build, their hanging and their drawn curve.
#include <gtest/gtest.h>

#include <cmath>

#include "PhysicsFixture.h"
#include "engine/core/Vec3Array.h"
#include "scene/physics/PhysicsRope.h"

using namespace physics_test;

// Builds ropes in the fixture's world and checks them through ODE's own bodies and joints, first
// as laid out, then after stepping, and last as the curve made from them. The joint order matters
// throughout: joint 0 holds the start, joint 1 the end, and the inner joints follow from index 2,
// each between two neighbouring segments. No floor is added here, so only joints keep the ropes
// and weights from falling.
class PhysicsRopeTest : public PhysicsTest {};

TEST_F(PhysicsRopeTest, RopeOfNInnerJointsHasNPlusOneSegmentsAndNPlusTwoJoints)
{
    const struct {
        const char* name;
        D3DXVECTOR3 end;
        // The distance shared among six segments: 1.2 / 6 = 0.2. When both ends coincide the
        // length is zero, and the rope must still get all its segments and joints.
        float segmentLength;
    } cases[] = {{"1.2 apart", D3DXVECTOR3(1.2f, 0, 0), 0.2f}, {"same point", D3DXVECTOR3(0, 0, 0), 0.0f}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        CPhysicsRope rope;
        rope.Build(world.GetODEWorld(), D3DXVECTOR3(0, 0, 0), c.end, nullptr, nullptr, 5);
        ASSERT_EQ(rope.GetSegmentCount(), 6u);
        ASSERT_EQ(rope.GetJointCount(), 7u);
        for (uint32_t i = 0; i < 6; ++i) {
            // Segments are placed by their centres, so segment 2 of the longer rope is at 0.2 *
            // 2.5 = 0.5.
            EXPECT_NEAR(dBodyGetPosition(rope.GetSegment(i))[0], c.segmentLength * (0.5 + i), 1e-6);
            // Without a geom a segment takes no part in collisions.
            EXPECT_EQ(dBodyGetFirstGeom(rope.GetSegment(i)), nullptr);
        }
        dVector3 anchor;
        dJointGetBallAnchor(rope.GetJoint(0), anchor);
        EXPECT_NEAR(anchor[0], 0.0, 1e-6);
        dJointGetBallAnchor(rope.GetJoint(1), anchor);
        EXPECT_NEAR(anchor[0], c.end.x, 1e-6);
        // Inner joint k has index k + 1: for k = 3, joint 4 sits at x = 0.6 and ties segment 2 to
        // segment 3.
        for (uint32_t k = 1; k <= 5; ++k) {
            dJointGetBallAnchor(rope.GetJoint(k + 1), anchor);
            EXPECT_NEAR(anchor[0], c.segmentLength * k, 1e-6);
            EXPECT_EQ(dJointGetBody(rope.GetJoint(k + 1), 0), rope.GetSegment(k - 1));
            EXPECT_EQ(dJointGetBody(rope.GetJoint(k + 1), 1), rope.GetSegment(k));
        }
        EXPECT_EQ(dJointGetType(rope.GetJoint(0)), dJointTypeBall);
    }
}

TEST_F(PhysicsRopeTest, RopeHangsBetweenItsEndsAndItsCurvePassesThroughThem)
{
    auto post = MakeModel({{0, 0, 0, 0.1f}}, {});
    const D3DXMATRIX leftAt = At(0, 0);
    CPhysicsBody* left = world.AddBody(post.get(), nullptr, 1, &leftAt, -1, 0);
    CPhysicsBody* right = Dynamic(post.get(), 2.0f, 0.0f);
    // Holds this dynamic body in place; the check on its x after the run depends on it.
    right->SetWorldJoint(1, nullptr);
    CPhysicsRope rope;
    const D3DXVECTOR3 start(0, 0, 0), end(2.0f, 0, 0);
    rope.Build(world.GetODEWorld(), start, end, left, right, 5);
    // The static post shows up as no body in the joint, while a dynamic holder appears as itself.
    EXPECT_EQ(dJointGetBody(rope.GetJoint(0), 0), nullptr);
    EXPECT_EQ(dJointGetBody(rope.GetJoint(1), 1), right->GetBody());
    Run(1000);
    dVector3 held;
    // The second anchor is the point on the joint's second body, here the rope's side. At joint 1
    // the segment is the first body, so the plain anchor is read there.
    dJointGetBallAnchor2(rope.GetJoint(0), held);
    EXPECT_NEAR(held[0], 0.0, 0.01);
    EXPECT_NEAR(held[1], 0.0, 0.01);
    dJointGetBallAnchor(rope.GetJoint(1), held);
    EXPECT_NEAR(held[0], 2.0, 0.01);
    EXPECT_NEAR(held[1], 0.0, 0.01);
    EXPECT_NEAR(Pos(right).x, 2.0f, 0.01f);
    // Stretched straight between its ends, the rope sags only a little, symmetric about its middle.
    const dReal* middle = dBodyGetPosition(rope.GetSegment(2));
    // Segments 2 and 3 are the middle pair of six, so they should sag equally.
    const dReal* mirror = dBodyGetPosition(rope.GetSegment(3));
    EXPECT_LT(middle[1], 0.0);
    EXPECT_GT(middle[1], -0.2);
    EXPECT_NEAR(middle[1], mirror[1], 0.01);

    CVec3Array curve;
    rope.UpdatePath(&curve, start, end, 0.5f);
    // Keys: the two ends and six segments; eight points per piece and the last key.
    ASSERT_EQ(curve.GetCount(), 7 * 8 + 1);
    EXPECT_FLOAT_EQ(curve.GetAt(0).x, 0.0f);
    EXPECT_FLOAT_EQ(curve.GetAt(curve.GetCount() - 1).x, 2.0f);
    // Eight points per piece put the second key, the centre of segment 0, at index 8.
    EXPECT_FLOAT_EQ(curve.GetAt(8).x, static_cast<float>(dBodyGetPosition(rope.GetSegment(0))[0]));
    // The rope lies in the plane z = 0, so this 0.5 comes from the last argument of UpdatePath.
    EXPECT_FLOAT_EQ(curve.GetAt(10).z, 0.5f);
}

TEST_F(PhysicsRopeTest, RopeCarriesAFreeWeightAndStaysJoinedToIt)
{
    // About as heavy as a segment: far heavier ends stretch the iterative solver's joints.
    auto bob = MakeModel({{0, 0, 0, 0.1f}}, {});
    CPhysicsRope rope;
    CPhysicsBody* weight = Dynamic(bob.get(), 2.0f, 0.0f);
    rope.Build(world.GetODEWorld(), D3DXVECTOR3(0, 0, 0), D3DXVECTOR3(2.0f, 0, 0), nullptr, weight, 5);
    Run(1000);
    // The weight swings below the fixed start, held at the rope's length; every joint still joins.
    const D3DXVECTOR3 p = Pos(weight);
    // The rope's length of 2.0 with one percent allowed for stretch.
    EXPECT_LT(std::sqrt(p.x * p.x + p.y * p.y), 2.02f);
    EXPECT_LT(p.y, -0.5f);
    for (uint32_t i = 0; i < rope.GetJointCount(); ++i) {
        dVector3 first, second;
        dJointGetBallAnchor(rope.GetJoint(i), first);
        // The two anchors are the same joint seen from each of its bodies, so their distance is
        // how far the joint has come apart.
        dJointGetBallAnchor2(rope.GetJoint(i), second);
        EXPECT_NEAR(first[0], second[0], 0.01) << i;
        EXPECT_NEAR(first[1], second[1], 0.01) << i;
    }
}

TEST_F(PhysicsRopeTest, RopeWithoutEndBTiesItsLastSegmentToTheEnvironmentAndItsCurveStopsThere)
{
    CPhysicsBody* holder = Dynamic(ball.get(), 0, 0);
    CPhysicsRope rope;
    const D3DXVECTOR3 start(0, 0, 0), end(1.2f, 0, 0);
    rope.Build(world.GetODEWorld(), start, end, holder, nullptr, 2);
    EXPECT_EQ(dJointGetBody(rope.GetJoint(0), 0), holder->GetBody());
    EXPECT_EQ(dJointGetBody(rope.GetJoint(1), 0), rope.GetSegment(2));
    EXPECT_EQ(dJointGetBody(rope.GetJoint(1), 1), nullptr);
    CVec3Array curve;
    rope.UpdatePath(&curve, start, end, 0.0f);
    // With no body at the end, the end point is not a key: the start and three segments give three
    // pieces and 25 points. The curve stops at the centre of the last segment, built at x = 1.0,
    // not at 1.2.
    ASSERT_EQ(curve.GetCount(), 3 * 8 + 1);
    EXPECT_FLOAT_EQ(curve.GetAt(curve.GetCount() - 1).x, static_cast<float>(dBodyGetPosition(rope.GetSegment(2))[0]));
}
