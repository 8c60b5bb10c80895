// Bodies from collision shapes: placement, static geometry, categories, the plane constraint, the world
// joint, the pin of joinable static bodies and the refusal of parts without a valid mass.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <fstream>
#include <sstream>
#include <string>

#include "PhysicsFixture.h"
#include "engine/frame/Proto.h"

using namespace physics_test;

namespace {

// Turns spheres and boxes into rigid bodies in a physics world, steps it, and checks the outcome
// both through the body's own methods and straight from the ODE body, geoms and joints beneath.
// The tests go from making a body, through what a step does to its motion, to the joints that hold
// it. Exact comparisons mark values that are forced, such as z = 0, while tolerances leave room
// for the solver. RemoveBody takes a body out of the world without deleting it, so the caller
// deletes it afterwards.
constexpr float kPi = 3.14159265f;

struct DropCase {
    const char* name;
    std::vector<CCollisionSphere> spheres;
    std::vector<OrientedBox> boxes;
    float restHeight;  // of the body origin above the floor
};

}  // namespace

class PhysicsBodyTest : public PhysicsTest {};

TEST_F(PhysicsBodyTest, DroppedBodiesComeToRestOnTheFloorWithoutTilt)
{
    // The rest height is the distance from the origin down to the lowest shape. In the last case
    // the sphere sits above the box, so the box's half height of 0.3 decides. Each set is
    // symmetric about x = 0 and so has no reason to tip.
    const DropCase cases[] = {
        {"sphere", {{0, 0, 0, 0.5f}}, {}, 0.5f},
        {"box", {}, {Box(0, 0, 0.4f, 0.3f)}, 0.3f},
        {"two spheres", {{-0.5f, 0, 0, 0.25f}, {0.5f, 0, 0, 0.25f}}, {}, 0.25f},
        {"sphere over box", {{0, 0.5f, 0, 0.2f}}, {Box(0, 0, 0.5f, 0.3f)}, 0.3f},
    };
    Floor();
    // AddBody works with raw model pointers, so the models are held here for the whole run.
    std::vector<std::unique_ptr<CModel>> models;
    std::vector<CPhysicsBody*> bodies;
    float x = -8.0f;
    for (const DropCase& c : cases) {
        models.push_back(MakeModel(c.spheres, c.boxes));
        bodies.push_back(Dynamic(models.back().get(), x, 1.5f));
        ASSERT_NE(bodies.back(), nullptr) << c.name;
        bodies.back()->SetFriction(0.8f);
        // The bodies land at -8, -4, 0 and 4. The widest is 1.5 across, so neighbours cannot touch
        // and each case stays independent.
        x += 4.0f;
    }
    Run(600);
    for (size_t i = 0; i < bodies.size(); ++i) {
        const D3DXVECTOR3 p = Pos(bodies[i]);
        D3DXVECTOR3 v;
        bodies[i]->GetLinearVel(&v);
        const dReal* q = dBodyGetQuaternion(bodies[i]->GetBody());
        EXPECT_NEAR(p.y, cases[i].restHeight, 0.01f) << cases[i].name;
        // Exact, unlike the height: the plane constraint sets z and the x and y parts of the
        // quaternion to zero, so no solver error can remain in them.
        EXPECT_EQ(p.z, 0.0f) << cases[i].name;
        EXPECT_EQ(q[1], 0.0) << cases[i].name;
        EXPECT_EQ(q[2], 0.0) << cases[i].name;
        EXPECT_NEAR(bodies[i]->GetAngleZ(), 0.0f, 0.01f) << cases[i].name;
        EXPECT_LT(D3DXVec3Length(&v), 0.01f) << cases[i].name;
    }
}

TEST_F(PhysicsBodyTest, PartsWithoutAValidMassGetNoBodyAndTheLogSaysWhy)
{
    const char* path = "physics_mass.log";
    // Text left by an earlier run could satisfy the searches below.
    std::remove(path);
    {
        // Leaving this block destroys the world first and then the log it points to, both before
        // the file is opened for reading.
        CProto log(path, nullptr);
        CPhysicsWorld logged(&log);
        // A static body needs a valid mass too, although no force moves it. The speck's volume is
        // about 4.2e-18, which is positive, so it passes the mass check and is refused for its
        // size, with a message of its own.
        const struct {
            const char* name;
            std::vector<CCollisionSphere> spheres;
            std::vector<OrientedBox> boxes;
            int32_t staticFlag;
        } cases[] = {
            {"no shapes", {}, {}, 0},
            {"zero-extent sphere", {{0, 0, 0, 0.0f}}, {}, 0},
            {"zero-extent box, static", {}, {Box(0, 0, 0.0f, 0.0f)}, 1},
            {"negative box", {}, {Box(0, 0, -0.5f, 0.5f)}, 0},
            {"non-finite sphere", {{0, 0, 0, NAN}}, {}, 0},
            {"speck", {{0, 0, 0, 1e-6f}}, {}, 0},
        };
        for (const auto& c : cases) {
            auto model = MakeModel(c.spheres, c.boxes);
            const D3DXMATRIX m = At(0, 0);
            EXPECT_EQ(logged.AddBody(model.get(), nullptr, c.staticFlag, &m, -1, 0), nullptr) << c.name;
        }
        EXPECT_EQ(logged.GetBodies()->GetCount(), 0);
        // A valid body whose density is set to zero keeps no geoms.
        auto model = MakeModel({{0, 0, 0, 0.5f}}, {});
        const D3DXMATRIX m = At(0, 0);
        CPhysicsBody* body = logged.AddBody(model.get(), nullptr, 0, &m, -1, 0);
        ASSERT_NE(body, nullptr);
        // Unlike a refused AddBody, this leaves the caller with a valid object, but one without
        // geoms or a joint body. The Step below checks only that the world can run after that.
        body->SetDensity(0.0f);
        EXPECT_EQ(body->GetGeomCount(), 0u);
        EXPECT_EQ(body->GetJointBody(), nullptr);
        logged.Step(0.01);
    }
    std::ifstream in(path);
    std::stringstream text;
    text << in.rdbuf();
    EXPECT_NE(text.str().find("gets no body: its model has no collision shapes"), std::string::npos);
    EXPECT_NE(text.str().find("gets no body: its collision shapes give no positive mass"), std::string::npos);
    EXPECT_NE(text.str().find("gets no body: a collision box has a negative size"), std::string::npos);
    EXPECT_NE(text.str().find("gets no body: its density is not positive"), std::string::npos);
    EXPECT_NE(text.str().find("gets no body: its collision shapes are too small to simulate"), std::string::npos);
}

TEST_F(PhysicsBodyTest, DynamicBodyTakesThePositionAndTurnAboutZWithOffsetsInItsFrame)
{
    auto model = MakeModel({{1.0f, 0, 0, 0.25f}}, {Box(0, 1.0f, 0.5f, 0.2f)});
    // The matrix carries z = 0.3, which a dynamic body must drop because the simulation lives in
    // the plane z = 0.
    const D3DXMATRIX m = At(2.0f, 3.0f, 0.3f, kPi / 6);
    CPhysicsBody* body = world.AddBody(model.get(), nullptr, 0, &m, -1, 0);
    ASSERT_NE(body, nullptr);
    const D3DXVECTOR3 p = Pos(body);
    EXPECT_FLOAT_EQ(p.x, 2.0f);
    EXPECT_FLOAT_EQ(p.y, 3.0f);
    EXPECT_EQ(p.z, 0.0f);
    EXPECT_NEAR(body->GetAngleZ(), kPi / 6, 1e-5f);
    ASSERT_EQ(body->GetGeomCount(), 2u);
    // The offset equals the sphere's place in the model, so the body's origin is the model's
    // origin and not the common centre of mass of the shapes.
    const dReal* sphereOffset = dGeomGetOffsetPosition(body->GetGeom(0));
    EXPECT_NEAR(sphereOffset[0], 1.0, 1e-6);
    EXPECT_NEAR(sphereOffset[1], 0.0, 1e-6);
    const dReal* sphereAt = dGeomGetPosition(body->GetGeom(0));
    // The local offset (1, 0) turned by 30 degrees is (0.866, 0.5), which puts the sphere at
    // (2.866, 3.5).
    EXPECT_NEAR(sphereAt[0], 2.0 + std::cos(kPi / 6), 1e-5);
    EXPECT_NEAR(sphereAt[1], 3.0 + std::sin(kPi / 6), 1e-5);
    dVector3 sides;
    dGeomBoxGetLengths(body->GetGeom(1), sides);
    // The shapes store half sizes and ODE takes full lengths: 0.5 and 0.2 become 1.0 and 0.4. The
    // depth is 1.0 for this flat box.
    EXPECT_NEAR(sides[0], 1.0, 1e-6);
    EXPECT_NEAR(sides[1], 0.4, 1e-6);
    EXPECT_EQ(sides[2], 1.0);
    EXPECT_EQ(dGeomGetCategoryBits(body->GetGeom(0)), 1u);
    EXPECT_TRUE(dBodyIsEnabled(body->GetBody()));
    dMass mass;
    body->GetMass(&mass);
    // Density 1 makes the mass equal to the volume: about 0.065 for the sphere plus 0.4 for the
    // box.
    EXPECT_NEAR(mass.mass, 4.0 / 3.0 * M_PI * 0.25 * 0.25 * 0.25 + 1.0 * 0.4 * 1.0, 1e-5);
}

TEST_F(PhysicsBodyTest, StaticBodyKeepsItsGeomsAtWorldPositionsAndItsBodyDisabled)
{
    auto model = MakeModel({{1.0f, 0, 0, 0.25f}}, {Box(0, 1.0f, 0.5f, 0.2f)});
    const D3DXMATRIX m = At(2.0f, 3.0f, 0.3f, kPi / 2);
    CPhysicsBody* body = world.AddBody(model.get(), nullptr, 1, &m, -1, 0);
    ASSERT_NE(body, nullptr);
    for (uint32_t i = 0; i < body->GetGeomCount(); ++i) {
        // A geom without an ODE body holds its own world position, so the placement must be worked
        // out when the body is made; no offset is applied later.
        EXPECT_EQ(dGeomGetBody(body->GetGeom(i)), nullptr);
        EXPECT_EQ(dGeomGetCategoryBits(body->GetGeom(i)), 0u);
    }
    const dReal* sphereAt = dGeomGetPosition(body->GetGeom(0));
    // A quarter turn takes the sphere's offset (1, 0) to (0, 1), giving (2, 4), and the box's
    // offset (0, 1) to (-1, 0), giving (1, 3).
    EXPECT_NEAR(sphereAt[0], 2.0, 1e-5);
    EXPECT_NEAR(sphereAt[1], 4.0, 1e-5);
    EXPECT_EQ(sphereAt[2], 0.0);
    const dReal* boxAt = dGeomGetPosition(body->GetGeom(1));
    EXPECT_NEAR(boxAt[0], 1.0, 1e-5);
    EXPECT_NEAR(boxAt[1], 3.0, 1e-5);
    EXPECT_FALSE(dBodyIsEnabled(body->GetBody()));
    EXPECT_EQ(body->GetJointBody(), nullptr);

    // Moves, velocities and forces are all ignored on a static body, so callers need not test for
    // one first.
    body->SetPosition(D3DXVECTOR3(9, 9, 0));
    body->SetLinearVel(D3DXVECTOR3(1, 1, 0));
    body->AddForce(D3DXVECTOR3(5, 5, 0));
    EXPECT_FLOAT_EQ(Pos(body).x, 2.0f);
    EXPECT_EQ(dBodyGetLinearVel(body->GetBody())[0], 0.0);
    EXPECT_EQ(dBodyGetForce(body->GetBody())[0], 0.0);
}

TEST_F(PhysicsBodyTest, CallersCategoryOverridesTheStaticAndDynamicBits)
{
    auto model = MakeModel({{0, 0, 0, 0.2f}, {0.5f, 0, 0, 0.2f}}, {Box(0, 0, 0.1f, 0.1f)});
    CPhysicsBody* body = Dynamic(model.get(), 0, 0, 2);
    ASSERT_NE(body, nullptr);
    for (uint32_t i = 0; i < body->GetGeomCount(); ++i)
        EXPECT_EQ(dGeomGetCategoryBits(body->GetGeom(i)), 2u);
    // Rebuilding as static would otherwise clear the bits to 0. The caller's category of 2 is kept
    // across the rebuild; passing -1 to AddBody, as other tests do, leaves the choice to the
    // static flag.
    body->Rebuild(1, nullptr);
    EXPECT_EQ(dGeomGetCategoryBits(body->GetGeom(0)), 2u);
    EXPECT_EQ(world.HasDynamicBodies(), 0);
}

TEST_F(PhysicsBodyTest, PlaneConstraintKeepsOnlyTheTurnAboutZ)
{
    CPhysicsBody* body = Dynamic(crate.get(), 0, 5);
    ASSERT_NE(body, nullptr);
    dBodyID b = body->GetBody();
    // Spin about X and Y and a speed along z push the body out of the plane during the step, so
    // the checks below fail unless the constraint puts it back.
    dBodySetAngularVel(b, 3.0, 1.0, 2.0);
    dBodySetLinearVel(b, 0, 0, 1.0);
    world.Step(0.01);
    const dReal* q = dBodyGetQuaternion(b);
    EXPECT_EQ(q[1], 0.0);
    EXPECT_EQ(q[2], 0.0);
    // Dropping the x and y parts shortens the quaternion, so the remaining w and z must be scaled
    // back to unit length.
    EXPECT_NEAR(q[0] * q[0] + q[3] * q[3], 1.0, 1e-12);
    EXPECT_EQ(dBodyGetAngularVel(b)[0], 0.0);
    EXPECT_EQ(dBodyGetAngularVel(b)[1], 0.0);
    EXPECT_NEAR(dBodyGetAngularVel(b)[2], 2.0, 0.01);
    EXPECT_EQ(dBodyGetPosition(b)[2], 0.0);

    // Turned by pi about X there is no turn about Z left to keep: the last good one stays.
    const dReal lastW = q[0], lastZ = q[3];
    // Both turns have w = z = 0. Scaling what is left to unit length would divide by zero and
    // spread NaN through the body's state.
    const dQuaternion flips[2] = {{0, 1, 0, 0}, {0, 0, 1, 0}};
    for (const dQuaternion& flipped : flips) {
        dBodySetQuaternion(b, flipped);
        body->ConstrainToPlane(0.01f);
        EXPECT_EQ(dBodyGetQuaternion(b)[0], lastW);
        EXPECT_EQ(dBodyGetQuaternion(b)[3], lastZ);
        EXPECT_TRUE(std::isfinite(body->GetAngleZ()));
    }
}

TEST_F(PhysicsBodyTest, DampingBrakesThePlanarMotionInTheNextStep)
{
    world.SetGravity(0);
    CPhysicsBody* body = Dynamic(ball.get(), 0, 0);
    ASSERT_NE(body, nullptr);
    body->SetLinearDamping(2.0f);
    body->SetAngularDamping(3.0f);
    dBodySetLinearVel(body->GetBody(), 1.0, -2.0, 0);
    dBodySetAngularVel(body->GetBody(), 0, 0, 4.0);
    world.Step(0.01);
    // ODE clears the accumulated force in each step, so what is read here was added after it, from
    // the new velocity, and takes effect in the next one. A force that remained from before the
    // step would not match the current velocity.
    const dReal* f = dBodyGetForce(body->GetBody());
    EXPECT_DOUBLE_EQ(f[0], -2.0 * dBodyGetLinearVel(body->GetBody())[0]);
    EXPECT_DOUBLE_EQ(f[1], -2.0 * dBodyGetLinearVel(body->GetBody())[1]);
    EXPECT_DOUBLE_EQ(dBodyGetTorque(body->GetBody())[2], -3.0 * dBodyGetAngularVel(body->GetBody())[2]);
}

TEST_F(PhysicsBodyTest, SmallLightBodiesStayFiniteAndSlowDownUnderTheirDamping)
{
    world.SetGravity(0);
    // A plain force of -damping x velocity fails on light bodies. The tiny speck weighs about
    // 4.2e-8, so with damping 1 and a step of 0.005 its speed would change by some 120,000 times
    // itself and flip sign. The damping must therefore be limited by mass and step. For the heavy
    // ball the same ratio is only about 0.02.
    const struct {
        const char* name;
        float radius, density, linear, angular;
    } cases[] = {
        {"beach ball", 0.1f, 0.1f, 0.007f, 0.004f}, {"table-tennis ball", 0.05f, 0.1f, 0.00002f, 0.0f},
        {"balloon", 0.1f, 0.5f, 0.3f, 0.1f},        {"tiny speck", 0.01f, 0.01f, 1.0f, 1.0f},
        {"heavy ball", 0.5f, 1.0f, 2.0f, 3.0f},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        auto model = MakeModel({{0, 0, 0, c.radius}}, {});
        CPhysicsBody* body = Dynamic(model.get(), 0, 0);
        ASSERT_NE(body, nullptr);
        body->SetDensity(c.density);
        body->SetLinearDamping(c.linear);
        body->SetAngularDamping(c.angular);
        dBodyID b = body->GetBody();
        dBodySetLinearVel(b, 1.0, -2.0, 0);
        dBodySetAngularVel(b, 0, 0, 4.0);
        dReal speed = std::hypot(1.0, -2.0), spin = 4.0;
        for (int i = 0; i < 200; ++i) {
            world.Step(0.005);
            const dReal* v = dBodyGetLinearVel(b);
            const dReal* p = dBodyGetPosition(b);
            const dReal nowSpeed = std::hypot(v[0], v[1]);
            const dReal nowSpin = dBodyGetAngularVel(b)[2];
            ASSERT_TRUE(std::isfinite(nowSpeed) && std::isfinite(nowSpin) && std::isfinite(p[0]) && std::isfinite(p[1]))
                << "step " << i;
            // Each step is compared with the one before and not with the start, so a brief surge
            // that later dies away is caught as well.
            ASSERT_LE(nowSpeed, speed + 1e-12) << "step " << i;
            ASSERT_GE(nowSpin, -1e-12) << "step " << i << ": the spin was reversed";
            ASSERT_LE(nowSpin, spin + 1e-12) << "step " << i;
            speed = nowSpeed;
            spin = nowSpin;
        }
        EXPECT_LT(speed, std::hypot(1.0, -2.0));
        // The table-tennis ball has no angular damping, so its spin may stay at 4.
        if (c.angular > 0) {
            EXPECT_LT(spin, 4.0);
        }
        // The body leaves the world before it is deleted, so the world keeps no pointer to it. The
        // model lives until the end of this pass and so outlasts the body.
        world.RemoveBody(body);
        delete body;
    }
}

TEST(QuantizeValueTest, RoundsTowardZeroToFourPlacesAndDropsTinyValues)
{
    const struct {
        float in, out;
    } cases[] = {{0.00001f, 0.0f},    {1.23456f, 1.2345f}, {-1.23456f, -1.2345f},
                 {-0.0000119f, 0.0f}, {2.0f, 2.0f},        {1e7f, 1e7f}};
    for (const auto& c : cases)
        EXPECT_FLOAT_EQ(QuantizeValue(c.in), c.out) << c.in;
}

TEST_F(PhysicsBodyTest, QuantizeStateRoundsTheWholeState)
{
    CPhysicsBody* body = Dynamic(ball.get(), 1.234567f, 2.0f);
    ASSERT_NE(body, nullptr);
    dBodySetLinearVel(body->GetBody(), 0.123456, 0.000001, 0);
    // The force is read back without a step in between, since stepping would clear it.
    body->AddForce(D3DXVECTOR3(3.33333f, 0, 0));
    body->QuantizeState();
    EXPECT_FLOAT_EQ(static_cast<float>(dBodyGetPosition(body->GetBody())[0]), 1.2345f);
    EXPECT_FLOAT_EQ(static_cast<float>(dBodyGetLinearVel(body->GetBody())[0]), 0.1234f);
    EXPECT_EQ(dBodyGetLinearVel(body->GetBody())[1], 0.0);
    EXPECT_FLOAT_EQ(static_cast<float>(dBodyGetForce(body->GetBody())[0]), 3.3333f);
}

TEST_F(PhysicsBodyTest, WorldJointHoldsTheBodyAndGoesWithIt)
{
    CPhysicsBody* trembling = Dynamic(crate.get(), 0, 2);
    CPhysicsBody* fixed = Dynamic(crate.get(), 3, 2);
    ASSERT_TRUE(trembling && fixed);
    const D3DXVECTOR3 anchor(0.4f, 2.0f, 0);
    // With an anchor the world joint is a hinge at that point; with null it is a fixed joint. The
    // anchor lies 0.4 beside the crate's centre, so gravity keeps turning the crate and only the
    // hinge's stops hold it within about 0.012 radians.
    trembling->SetWorldJoint(1, &anchor);
    fixed->SetWorldJoint(1, nullptr);
    EXPECT_EQ(dJointGetType(trembling->GetWorldJoint()), dJointTypeHinge);
    EXPECT_EQ(dJointGetType(fixed->GetWorldJoint()), dJointTypeFixed);
    Run(400);
    EXPECT_LE(std::fabs(dJointGetHingeAngle(trembling->GetWorldJoint())), 0.012);
    EXPECT_NEAR(Pos(fixed).y, 2.0f, 0.01f);
    EXPECT_NEAR(Pos(fixed).x, 3.0f, 0.01f);

    // A second world joint replaces the first; off releases the body.
    fixed->SetWorldJoint(1, &anchor);
    // A count of 2 would mean that the old joint was still attached and still holding the body.
    EXPECT_EQ(dBodyGetNumJoints(fixed->GetBody()), 1);
    fixed->SetWorldJoint(0, nullptr);
    EXPECT_EQ(dBodyGetNumJoints(fixed->GetBody()), 0);
    Run(100);
    EXPECT_LT(Pos(fixed).y, 1.0f);

    world.RemoveBody(trembling);
    // The object outlives its ODE parts: removal destroys the joint and the body and clears both
    // handles, so they read as null until the object is deleted.
    EXPECT_EQ(trembling->GetWorldJoint(), nullptr);
    EXPECT_EQ(trembling->GetBody(), nullptr);
    delete trembling;
}

TEST_F(PhysicsBodyTest, JoinableStaticBodyStaysWhereItIsWhenJointedToADynamicOne)
{
    auto axle = MakeModel({{0, 0, 0, 0.1f}}, {});
    CPhysicsBody* holder = world.AddBody(axle.get(), nullptr, 1, nullptr, -1, 0);
    ASSERT_NE(holder, nullptr);
    // This comes before the hinge because a plain static body has no joint body to attach one to,
    // as the static body test shows.
    holder->SetJoinable(1);
    CPhysicsBody* arm = Dynamic(crate.get(), 1.0f, 0.0f);
    ASSERT_NE(arm, nullptr);
    world.AddHinge(holder, arm, D3DXVECTOR3(0, 0, 0), 0.0f, 0, 0, 0);
    EXPECT_EQ(dBodyGetNumJoints(holder->GetBody()), 1);
    Run(400);
    const dReal* held = dBodyGetPosition(holder->GetBody());
    // Exact zero: the pin leaves no drift, although the swinging arm pulls on the holder at each
    // step.
    EXPECT_EQ(held[0], 0.0);
    EXPECT_EQ(held[1], 0.0);
    // The arm swings about the holder.
    const D3DXVECTOR3 p = Pos(arm);
    // The arm starts 1.0 from the hinge, and the joint must keep that distance while gravity
    // swings it down.
    EXPECT_NEAR(std::sqrt(p.x * p.x + p.y * p.y), 1.0f, 0.01f);
    EXPECT_LT(p.y, -0.5f);

    // Made dynamic, the body keeps the hinge and falls with the arm.
    holder->Rebuild(0, nullptr);
    EXPECT_EQ(dBodyGetNumJoints(holder->GetBody()), 1);
    EXPECT_EQ(world.HasDynamicBodies(), 1);
    Run(100);
    EXPECT_LT(Pos(holder).y, -0.1f);
}
