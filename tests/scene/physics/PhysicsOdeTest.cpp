// The physics layer's hold on ODE: a fatal report inside a guarded call ends that call, not the process.
#include <gtest/gtest.h>

#include "PhysicsFixture.h"
#include "scene/physics/PhysicsOde.h"

using namespace physics_test;

class PhysicsOdeTest : public PhysicsTest {};

TEST_F(PhysicsOdeTest, ODEReportsEndTheGuardedCallNotTheProcess)
{
    dBodyID raw = dBodyCreate(world.GetODEWorld());
    bool reached = false;
    const bool ok = physics::OdeGuardedCall([&] {
        dMass zero;
        dMassSetZero(&zero);
        dBodySetMass(raw, &zero);
        reached = true;
    });
    EXPECT_FALSE(ok);
    EXPECT_FALSE(reached);
    EXPECT_TRUE(physics::OdeGuardedCall([&] { dBodySetPosition(raw, 1, 2, 0); }));
    EXPECT_EQ(dBodyGetPosition(raw)[1], 2.0);
    dBodyDestroy(raw);
}
