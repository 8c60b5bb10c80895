// Hinges about Z: their stops, their motor, and a hinge that would join a body to itself.
#include <gtest/gtest.h>

#include "PhysicsFixture.h"

using namespace physics_test;

class PhysicsJointsTest : public PhysicsTest {
protected:
    PhysicsJointsTest() : bar(MakeModel({}, {Box(0, 0, 0.5f, 0.05f)})) {}
    std::unique_ptr<CModel> bar;
};

TEST_F(PhysicsJointsTest, HingeStopsHoldTheSwingAndTheMotorReachesItsSpeed)
{
    CPhysicsBody* swinging = Dynamic(bar.get(), 0.5f, 0.0f);
    const dJointID limited = world.AddHinge(swinging, nullptr, D3DXVECTOR3(0, 0, 0), 0.0f, 1, -0.5f, 0.5f);
    EXPECT_DOUBLE_EQ(dJointGetHingeParam(limited, dParamLoStop), -0.5f);
    EXPECT_DOUBLE_EQ(dJointGetHingeParam(limited, dParamHiStop), 0.5f);
    dVector3 axis;
    dJointGetHingeAxis(limited, axis);
    EXPECT_EQ(axis[2], 1.0);

    CPhysicsBody* wheel = Dynamic(ball.get(), 5.0f, 0.0f);
    const dJointID driven = world.AddHinge(wheel, nullptr, D3DXVECTOR3(5.0f, 0, 0), 5.0f, 0, 0, 0);
    EXPECT_EQ(dJointGetHingeParam(driven, dParamLoStop), -dInfinity);
    EXPECT_EQ(dJointGetHingeParam(driven, dParamHiStop), dInfinity);
    world.SetHingeMotor(driven, 100.0f, 2.0f);
    world.SetHingeMotor(nullptr, 1.0f, 1.0f);
    Run(400);
    // The bar hangs against its lower stop; the wheel turns at the motor's speed about its axle.
    EXPECT_NEAR(dJointGetHingeAngle(limited), -0.5, 0.02);
    EXPECT_NEAR(dJointGetHingeAngleRate(driven), 2.0, 0.01);
    EXPECT_NEAR(Pos(wheel).x, 5.0f, 1e-3f);
    EXPECT_NEAR(Pos(wheel).y, 0.0f, 1e-3f);
}

TEST_F(PhysicsJointsTest, HingeOfABodyWithItselfHoldsNothing)
{
    CPhysicsBody* body = Dynamic(bar.get(), 0, 0);
    const dJointID joint = world.AddHinge(body, body, D3DXVECTOR3(0, 0, 0), 1.0f, 0, 0, 0);
    ASSERT_NE(joint, nullptr);
    EXPECT_EQ(dJointGetBody(joint, 0), nullptr);
    EXPECT_EQ(dJointGetBody(joint, 1), nullptr);
    Run(10);
    EXPECT_LT(Pos(body).y, 0.0f);
}
