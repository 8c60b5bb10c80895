// The world: its ODE settings, the step, force fields, the explosion push, body removal, the run-start
// reset and what happens to broken state.
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "PhysicsFixture.h"

#if defined(__SANITIZE_ADDRESS__)
// GCC announces AddressSanitizer with a macro and Clang through __has_feature. The feature test
// sits in an inner #if because a compiler without __has_feature could not parse the call in the
// outer condition.
#define NOLT_LEAK_CHECKS 1
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
#define NOLT_LEAK_CHECKS 1
#endif
#endif
#ifdef NOLT_LEAK_CHECKS
#include <sanitizer/lsan_interface.h>
#endif
#include "scene/physics/EffectCone.h"

using namespace physics_test;

class PhysicsWorldTest : public RecordingPhysicsTest {};

TEST_F(PhysicsWorldTest, WorldStartsWithTheTunedSolverSettingsAndGravity)
{
    EXPECT_DOUBLE_EQ(dWorldGetCFM(world.GetODEWorld()), 1e-5);
    EXPECT_DOUBLE_EQ(dWorldGetERP(world.GetODEWorld()), 0.2);
    EXPECT_FLOAT_EQ(world.GetGravity(), -9.81f);
    dVector3 g;
    dWorldGetGravity(world.GetODEWorld(), g);
    EXPECT_FLOAT_EQ(static_cast<float>(g[1]), -9.81f);
    world.SetGravity(-1.7f);
    dWorldGetGravity(world.GetODEWorld(), g);
    EXPECT_FLOAT_EQ(static_cast<float>(g[1]), -1.7f);
    EXPECT_EQ(dSpaceGetClass(world.GetODESpace()), dHashSpaceClass);
}

TEST_F(PhysicsWorldTest, ExplosionPushesLinearlyLessWithDistanceAndNotBeyondItsRadius)
{
    // Offsets from the centre at x = 10, with force 10 and radius 2: 10 * (1 - 0.5 / 2) = 7.5 and
    // 10 * (1 - 1.5 / 2) = 2.5. The third ball is out of reach; the last sits on the centre, where
    // the push has no direction.
    const struct {
        float x;
        float force;
    } cases[] = {{0.5f, 7.5f}, {1.5f, 2.5f}, {3.0f, 0.0f}, {0.0f, 0.0f}};
    std::vector<CPhysicsBody*> bodies;
    for (const auto& c : cases)
        bodies.push_back(Dynamic(ball.get(), 10.0f + c.x, 5.0f));
    world.AddExplosionForce(D3DXVECTOR3(10.0f, 5.0f, 0), 10.0f, 2.0f);
    for (size_t i = 0; i < bodies.size(); ++i) {
        // Read before any step, since ODE clears the force accumulators once it has stepped.
        // Gravity joins them only during a step, so y must be exactly 0 here.
        const dReal* f = dBodyGetForce(bodies[i]->GetBody());
        EXPECT_NEAR(f[0], cases[i].force, 1e-5) << cases[i].x;
        EXPECT_EQ(f[1], 0.0);
        EXPECT_EQ(dBodyGetTorque(bodies[i]->GetBody())[2], 0.0);
    }
}

TEST_F(PhysicsWorldTest, ForceFieldPushesBodiesOfItsMaskOnly)
{
    world.SetGravity(0);
    CEffectCone cone;
    cone.SetHalfAngle(30.0f);
    cone.SetRange(4.0f);
    cone.SetPower(0.5f);
    CPhysicsBody* inside = Dynamic(ball.get(), 1.0f, 0.0f, -1, 0x1);
    // On the same ray as the first ball and within the range of 4, so its mask alone keeps it
    // still.
    CPhysicsBody* otherMask = Dynamic(ball.get(), 2.5f, 0.0f, -1, 0x2);
    world.AddForceField(&cone, 4.0f, 0x1);
    world.AddForceField(&cone, 3.0f, 0x1);
    // Changes one of the cone's two records: 4 becomes 2 and the 3 stays. Changing both would make
    // the sum 4 instead of 5.
    world.SetForceFieldStrength(&cone, 2.0f);
    float intensity = 0;
    D3DXVECTOR3 direction;
    // Sampled at the starting position because the step moves the body. From rest, one step gives
    // v = F / m * dt, where F is the intensity times the summed strengths times the cone's power
    // of 0.5.
    ASSERT_TRUE(cone.GetIntensity2D(D3DXVECTOR3(1, 0, 0), &intensity, &direction));
    world.Step(0.01);
    D3DXVECTOR3 v;
    inside->GetLinearVel(&v);
    dMass mass;
    inside->GetMass(&mass);
    // Two records: strength 2 (changed) and 3.
    EXPECT_NEAR(v.x, intensity * (2.0f + 3.0f) * 0.5f / mass.mass * 0.01f, 1e-5f);
    otherMask->GetLinearVel(&v);
    EXPECT_EQ(v.x, 0.0f);
}

TEST_F(PhysicsWorldTest, StepOfZeroChangesNothing)
{
    Floor();
    CPhysicsBody* body = Dynamic(ball.get(), 0.0f, 0.45f);
    // At height 0.45 the ball overlaps the floor, and z = 0.25 puts it off the plane, so both a
    // contact and a plane correction would show if the step did any work.
    dBodySetPosition(body->GetBody(), 0.0, 0.45, 0.25);
    world.Step(0.0);
    EXPECT_TRUE(g_RecordedContacts.empty());
    EXPECT_EQ(dBodyGetPosition(body->GetBody())[2], 0.25);
    EXPECT_EQ(dBodyGetPosition(body->GetBody())[1], 0.45);
}

TEST_F(PhysicsWorldTest, ClearEmptiesBodiesHingesAndFieldsAndReseedsODE)
{
    CEffectCone cone;
    CPhysicsBody* a = Dynamic(crate.get(), 0, 2);
    CPhysicsBody* b = Dynamic(crate.get(), 1, 2);
    world.AddHinge(a, b, D3DXVECTOR3(0.5f, 2, 0), 0, 0, 0, 0);
    world.AddForceField(&cone, 1.0f, 1);
    // A body of our own sees the hinge group emptied.
    dBodyID own = dBodyCreate(world.GetODEWorld());
    dJointID hinge = dJointCreateHinge(world.GetODEWorld(), world.GetJointGroup());
    // A null second body ties the hinge to the static environment, so it counts as one joint of
    // this body.
    dJointAttach(hinge, own, nullptr);
    EXPECT_EQ(dBodyGetNumJoints(own), 1);
    // Moves the seed off its present value; otherwise the seed check below could pass without a
    // reseed.
    dRand();
    world.Clear();
    EXPECT_EQ(dBodyGetNumJoints(own), 0);
    EXPECT_EQ(dRandGetSeed(), CPhysicsWorld::kRandomSeed);
    EXPECT_EQ(world.GetBodies()->GetCount(), 0);
    EXPECT_EQ(world.HasDynamicBodies(), 0);
    // Made directly in ODE, so Clear leaves it alive and the test has to destroy it.
    dBodyDestroy(own);
}

TEST_F(PhysicsWorldTest, RemovedBodyIsInertAndBelongsToTheCaller)
{
    Floor();
    CPhysicsBody* body = Dynamic(ball.get(), 0.0f, 2.0f);
    world.RemoveBody(body);
    // A second removal of the same body must do nothing; the one body still counted is the floor.
    world.RemoveBody(body);
    EXPECT_EQ(world.GetBodies()->GetCount(), 1);
    // The sevens are a marker: GetPosition on a removed body leaves its output untouched.
    D3DXVECTOR3 p(7, 7, 7);
    body->GetPosition(&p);
    EXPECT_EQ(p.x, 7.0f);
    body->ConstrainToPlane(0.01f);
    body->AddForce(D3DXVECTOR3(1, 0, 0));
    EXPECT_EQ(body->GetJointBody(), nullptr);
    // It no longer reaches back into the world, which may be gone before the caller deletes it.
    body->Rebuild(1, nullptr);
    EXPECT_EQ(body->GetGeomCount(), 0u);
    Run(10);
    delete body;
}

TEST_F(PhysicsWorldTest, BrokenStateStopsTheRunInsteadOfTheProcess)
{
    Floor();
    CPhysicsBody* body = Dynamic(ball.get(), 0.0f, 0.45f);
    // Integrating this velocity would make the position NaN too. The steps must still return, and
    // Clear must leave a world in which a new ball falls; a NaN height would fail that check, as
    // comparisons with NaN are false.
    dBodySetLinearVel(body->GetBody(), NAN, NAN, 0);
    Run(5);
    world.Clear();
    CPhysicsBody* fresh = Dynamic(ball.get(), 0.0f, 2.0f);
    Run(10);
    EXPECT_LT(Pos(fresh).y, 2.0f);
}

namespace {

// A call that ODE leaves halfway leaks the scratch memory of the frames it leaves; the leak checker is
// told so for the one step that does it.
struct HalfwayLeaks {
#ifdef NOLT_LEAK_CHECKS
    // Allocations made between the two calls stay out of the leak report, so the object's scope
    // should hold the one step and nothing else.
    HalfwayLeaks() { __lsan_disable(); }
    ~HalfwayLeaks() { __lsan_enable(); }
#endif
};

// Misuses ODE from inside the collision pass, with the space locked.
int32_t Misuse(CPhysicsContact* contact)
{
    dMass zero;
    dMassSetZero(&zero);
    // ODE keeps the inverse of the mass, so it demands a positive one.
    dBodySetMass(contact->pBody1->GetBody(), &zero);
    return 1;
}

}  // namespace

TEST_F(PhysicsWorldTest, FatalODEReportInsideAStepSetsTheSimulationAsideAndTheNextRunStartsAfresh)
{
    Floor();
    CPhysicsBody* body = Dynamic(ball.get(), 0.0f, 0.45f);
    const dWorldID before = world.GetODEWorld();
    world.SetContactCallback(Misuse);
    {
        HalfwayLeaks expected;
        world.Step(0.005);
    }
    const D3DXVECTOR3 rested = Pos(body);
    world.Step(0.005);
    // Compared exactly: after the fatal report a further step may not move the body at all.
    EXPECT_EQ(Pos(body).y, rested.y);

    world.SetContactCallback(RecordContact);
    world.Clear();
    EXPECT_NE(world.GetODEWorld(), before);
    EXPECT_DOUBLE_EQ(dWorldGetCFM(world.GetODEWorld()), 1e-5);
    Floor();
    CPhysicsBody* fresh = Dynamic(ball.get(), 0.0f, 1.0f);
    Run(200);
    EXPECT_NEAR(Pos(fresh).y, 0.5f, 0.01f);
}

TEST_F(PhysicsWorldTest, BodiesOutsideTheWorldAreRefusedOrEndTheRun)
{
    EXPECT_EQ(Dynamic(ball.get(), 2e6f, 0.0f), nullptr);
    const D3DXMATRIX far = At(0, -3e6f);
    EXPECT_EQ(world.AddBody(floorModel.get(), nullptr, 1, &far, -1, 0), nullptr);
    // Flung out of the hash space's reach, the body stops the run before ODE files it there.
    CPhysicsBody* flung = Dynamic(ball.get(), 0.0f, 0.0f);
    const dWorldID before = world.GetODEWorld();
    dBodySetPosition(flung->GetBody(), 1e12, 0, 0);
    world.Step(0.005);
    EXPECT_EQ(Pos(flung).x, 1e12f);
    world.Clear();
    // Unlike after a fatal report, the same ODE world stays in use: the run was stopped before
    // ODE's own state was harmed.
    EXPECT_EQ(world.GetODEWorld(), before);
}
