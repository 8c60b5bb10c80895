// The world: its ODE settings, which pairs reach the contact callback, the record the callback reads,
// what its answer does, the explosion push, force fields and the run-start reset.
#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <string>
#include <vector>

#include "PhysicsFixture.h"

#if defined(__SANITIZE_ADDRESS__)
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

namespace {

std::vector<CPhysicsContact> g_Contacts;
int32_t g_nAnswer = 1;

int32_t Record(CPhysicsContact* contact)
{
    g_Contacts.push_back(*contact);
    return g_nAnswer;
}

}  // namespace

class PhysicsWorldTest : public PhysicsTest {
protected:
    PhysicsWorldTest()
    {
        g_Contacts.clear();
        g_nAnswer = 1;
        world.SetContactCallback(Record);
    }
    bool Touched(const CPhysicsBody* a, const CPhysicsBody* b) const
    {
        for (const CPhysicsContact& c : g_Contacts)
            if ((c.pBody1 == a && c.pBody2 == b) || (c.pBody1 == b && c.pBody2 == a))
                return true;
        return false;
    }
};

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

TEST_F(PhysicsWorldTest, PairRulesDecideWhichPairsReachTheCallback)
{
    auto wallModel = MakeModel({}, {Box(0, 0, 0.5f, 3.0f)});
    CPhysicsBody* floor = Floor();
    const D3DXMATRIX wallAt = At(-5.0f, 0.0f);
    CPhysicsBody* wall = world.AddBody(wallModel.get(), nullptr, 1, &wallAt, -1, 0);
    CPhysicsBody* ball1 = Dynamic(ball.get(), 0.0f, 0.45f);
    CPhysicsBody* special = Dynamic(ball.get(), 2.0f, 0.45f, 2);
    CPhysicsBody* boxOnSpecial = Dynamic(crate.get(), 2.0f, 1.2f);
    CPhysicsBody* hingedA = Dynamic(crate.get(), 4.0f, 2.0f);
    CPhysicsBody* hingedB = Dynamic(crate.get(), 4.5f, 2.0f);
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
    for (const CPhysicsContact& c : g_Contacts)
        EXPECT_NE(dGeomGetBody(c.pBody1->GetGeom(0)), nullptr);

    Run(200);
    EXPECT_LT(Pos(special).y, -1.0f);
    EXPECT_NEAR(Pos(ball1).y, 0.5f, 0.01f);
}

TEST_F(PhysicsWorldTest, ContactRecordDescribesTheFirstBodyAgainstTheSecond)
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
    ASSERT_EQ(g_Contacts.size(), 2u);
    dMass ballMass, floorMass, crateMass;
    falling->GetMass(&ballMass);
    floor->GetMass(&floorMass);
    left->GetMass(&crateMass);

    const CPhysicsContact& onFloor = g_Contacts[0].pBody1 == falling ? g_Contacts[0] : g_Contacts[1];
    const CPhysicsContact& boxes = g_Contacts[0].pBody1 == falling ? g_Contacts[1] : g_Contacts[0];
    const float sign = boxes.pBody1 == left ? 1.0f : -1.0f;
    const CPhysicsBody* other = boxes.pBody1 == left ? right : left;
    const float v1x = boxes.pBody1 == left ? 1.0f : -0.5f, v1y = boxes.pBody1 == left ? 0.0f : 0.25f;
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

TEST_F(PhysicsWorldTest, ZeroAnswerLetsThePairPassThroughAndTheNextStepAsksAgain)
{
    Floor();
    CPhysicsBody* falling = Dynamic(ball.get(), 0.0f, 0.45f);
    g_nAnswer = 0;
    world.Step(0.005);
    const size_t asked = g_Contacts.size();
    EXPECT_GE(asked, 1u);
    world.Step(0.005);
    EXPECT_GT(g_Contacts.size(), asked);
    Run(60);
    EXPECT_LT(Pos(falling).y, 0.3f);

    // Without a callback no pair gets contacts.
    CPhysicsWorld bare;
    auto floorModel2 = MakeModel({}, {Box(0, 0, 10.0f, 0.5f)});
    const D3DXMATRIX floorAt = At(0, -0.5f), ballAt = At(0, 0.5f);
    bare.AddBody(floorModel2.get(), nullptr, 1, &floorAt, -1, 0);
    CPhysicsBody* loose = bare.AddBody(ball.get(), nullptr, 0, &ballAt, -1, 0);
    for (int i = 0; i < 100; ++i)
        bare.Step(0.005);
    EXPECT_LT(Pos(loose).y, 0.0f);
}

TEST_F(PhysicsWorldTest, BeltCarriesABoxAlongItsSurface)
{
    CPhysicsBody* belt = Floor();
    belt->SetSurfaceSpeed(2.0f);
    CPhysicsBody* carried = Dynamic(crate.get(), 0.0f, 0.3f);
    carried->SetFriction(2.0f);
    Run(200);
    D3DXVECTOR3 v;
    carried->GetLinearVel(&v);
    EXPECT_NEAR(std::fabs(v.x), 2.0f, 0.05f);
    EXPECT_NEAR(v.y, 0.0f, 0.05f);
    EXPECT_NEAR(Pos(carried).y, 0.3f, 0.01f);
}

TEST_F(PhysicsWorldTest, ExplosionPushesLinearlyLessWithDistanceAndNotBeyondItsRadius)
{
    const struct {
        float x;
        float force;
    } cases[] = {{0.5f, 7.5f}, {1.5f, 2.5f}, {3.0f, 0.0f}, {0.0f, 0.0f}};
    std::vector<CPhysicsBody*> bodies;
    for (const auto& c : cases)
        bodies.push_back(Dynamic(ball.get(), 10.0f + c.x, 5.0f));
    world.AddExplosionForce(D3DXVECTOR3(10.0f, 5.0f, 0), 10.0f, 2.0f);
    for (size_t i = 0; i < bodies.size(); ++i) {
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
    CPhysicsBody* otherMask = Dynamic(ball.get(), 2.5f, 0.0f, -1, 0x2);
    world.AddForceField(&cone, 4.0f, 0x1);
    world.AddForceField(&cone, 3.0f, 0x1);
    world.SetForceFieldStrength(&cone, 2.0f);
    float intensity = 0;
    D3DXVECTOR3 direction;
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
    dBodySetPosition(body->GetBody(), 0.0, 0.45, 0.25);
    world.Step(0.0);
    EXPECT_TRUE(g_Contacts.empty());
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
    dJointAttach(hinge, own, nullptr);
    EXPECT_EQ(dBodyGetNumJoints(own), 1);
    dRand();
    world.Clear();
    EXPECT_EQ(dBodyGetNumJoints(own), 0);
    EXPECT_EQ(dRandGetSeed(), CPhysicsWorld::kRandomSeed);
    EXPECT_EQ(world.GetBodies()->GetCount(), 0);
    EXPECT_EQ(world.HasDynamicBodies(), 0);
    dBodyDestroy(own);
}

TEST_F(PhysicsWorldTest, RemovedBodyIsInertAndBelongsToTheCaller)
{
    Floor();
    CPhysicsBody* body = Dynamic(ball.get(), 0.0f, 2.0f);
    world.RemoveBody(body);
    world.RemoveBody(body);
    EXPECT_EQ(world.GetBodies()->GetCount(), 1);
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
    HalfwayLeaks() { __lsan_disable(); }
    ~HalfwayLeaks() { __lsan_enable(); }
#endif
};

// Misuses ODE from inside the collision pass, with the space locked.
int32_t Misuse(CPhysicsContact* contact)
{
    dMass zero;
    dMassSetZero(&zero);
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
    EXPECT_EQ(Pos(body).y, rested.y);

    world.SetContactCallback(Record);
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
    CPhysicsBody* flung = Dynamic(ball.get(), 0.0f, 0.0f);
    dBodySetPosition(flung->GetBody(), 5e6, 0, 0);
    world.Step(0.005);
    EXPECT_EQ(Pos(flung).x, 5e6f);
}
