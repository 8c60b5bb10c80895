#include "engine/render/ParticleEmitter.h"

#include "engine/core/Vec3Array.h"

#include <crtrand.h>

#include <gtest/gtest.h>

#include <cfloat>
#include <cmath>
#include <memory>

namespace {

void Step(CParticleSystem* system, double dt) { system->Update(&dt); }

// Emits exactly one particle into a pool of one.
void EmitOne(CParticleSystem* system)
{
    system->SetEmitRate(1000.0f);
    Step(system, 0.01);
    ASSERT_EQ(1u, system->GetParticleCount());
}

void ExpectVecNear(const D3DXVECTOR3& expected, const D3DXVECTOR3& actual, float eps = 1e-5f)
{
    EXPECT_NEAR(expected.x, actual.x, eps);
    EXPECT_NEAR(expected.y, actual.y, eps);
    EXPECT_NEAR(expected.z, actual.z, eps);
}

// Counts its calls and pushes every particle along +x.
class CountingAffector : public CParticleAffector {
public:
    void Apply(CParticle* particle, const double*, CParticleSystem*) override
    {
        ++calls;
        particle->vPosition.x += 100.0f;
    }
    int calls = 0;
};

}  // namespace

TEST(ParticleSystem, EmissionCarriesTheFractionAndStopsAtCapacity)
{
    CParticleEmitterCone cone;
    ASSERT_EQ(S_OK, cone.Init(3, 1));
    cone.SetLife(100.0f);
    cone.SetEmitRate(10.0f);
    const uint32_t expected[] = {0, 1, 1, 2, 2, 3, 3, 3};
    for (uint32_t count : expected) {
        Step(&cone, 0.05);
        EXPECT_EQ(count, cone.GetParticleCount());
    }

    // Emission off drops the carried fraction: the next step after switching on starts from nothing.
    ASSERT_EQ(S_OK, cone.Init(10, 1));
    cone.SetEmitRate(10.0f);
    Step(&cone, 0.05);
    cone.SetEmitting(0);
    EXPECT_FALSE(cone.IsEmitting());
    Step(&cone, 0.05);
    cone.SetEmitting(1);
    Step(&cone, 0.05);
    EXPECT_EQ(0u, cone.GetParticleCount());
}

TEST(ParticleSystem, AgeingAndRemoval)
{
    CParticleEmitterCone cone;
    ASSERT_EQ(S_OK, cone.Init(4, 7));
    cone.SetLife(0.5f);
    cone.SetEmitRate(4.0f);
    cone.SetSpeed(0.0f);
    // Emitted particles are aged in the same step; a remaining life of exactly 0 still lives.
    Step(&cone, 0.25);
    ASSERT_EQ(1u, cone.GetParticleCount());
    EXPECT_EQ(0.25, cone.GetParticle(0).dLife);
    cone.SetEmitting(0);
    Step(&cone, 0.25);
    EXPECT_EQ(1u, cone.GetParticleCount());
    EXPECT_EQ(0.0, cone.GetParticle(0).dLife);
    Step(&cone, 0.25);
    EXPECT_EQ(0u, cone.GetParticleCount());

    // A dead particle's slot takes the last live one, which is not stepped again in that call.
    cone.SetLife(10.0f);
    cone.SetEmitting(1);
    cone.SetEmitRate(3.0f);
    Step(&cone, 1.0);
    ASSERT_EQ(3u, cone.GetParticleCount());
    cone.SetEmitting(0);
    for (uint32_t i = 0; i < 3; ++i) {
        cone.GetParticle(i).vPosition = D3DXVECTOR3(static_cast<float>(i), 0, 0);
        cone.GetParticle(i).vVelocity = D3DXVECTOR3(0, 1, 0);
    }
    cone.GetParticle(0).dLife = 0.1;
    CountingAffector affector;
    cone.AddAffector(&affector);
    Step(&cone, 0.5);
    ASSERT_EQ(2u, cone.GetParticleCount());
    EXPECT_EQ(D3DXVECTOR3(2, 0, 0), cone.GetParticle(0).vPosition);       // moved in, not stepped
    EXPECT_EQ(D3DXVECTOR3(101, 0.5f, 0), cone.GetParticle(1).vPosition);  // affected, then moved
    EXPECT_EQ(1, affector.calls);
}

TEST(ParticleSystem, RandomTableComesFromTheSeededSharedGenerator)
{
    CParticleEmitterCone cone;
    ASSERT_EQ(S_OK, cone.Init(1, 1));
    crt_srand(1);
    for (uint32_t i = 0; i < CParticleSystem::kRandomCount; ++i) {
        ASSERT_EQ(static_cast<float>(crt_rand()) * 3.051851e-5f, cone.NextRandom()) << i;
    }
    // The cursor wraps after the last entry.
    crt_srand(1);
    EXPECT_EQ(static_cast<float>(crt_rand()) * 3.051851e-5f, cone.NextRandom());
}

TEST(ParticleSystem, SeededEmittersRepeatExactly)
{
    auto run = [](uint32_t seed, int32_t mode) {
        auto box = std::make_unique<CParticleEmitterBox>();
        box->Init(64, seed);
        box->SetSpawnMode(mode);
        box->SetBoxSize(2, 3, 4);
        box->SetEmitRate(200.0f);
        box->SetSizeSpread(0.5f);
        box->SetSpeedSpread(0.5f);
        box->SetPosition(1, 2, 3);
        for (int i = 0; i < 10; ++i) {
            Step(box.get(), 0.02);
        }
        return box;
    };
    for (int32_t mode : {1, 2, 3}) {
        auto a = run(42, mode), b = run(42, mode), c = run(43, mode);
        ASSERT_EQ(a->GetParticleCount(), b->GetParticleCount());
        ASSERT_GT(a->GetParticleCount(), 30u);
        bool differs = false;
        for (uint32_t i = 0; i < a->GetParticleCount(); ++i) {
            EXPECT_EQ(a->GetParticle(i).vPosition, b->GetParticle(i).vPosition);
            EXPECT_EQ(a->GetParticle(i).vVelocity, b->GetParticle(i).vVelocity);
            EXPECT_EQ(a->GetParticle(i).fSize, b->GetParticle(i).fSize);
            differs = differs || a->GetParticle(i).vPosition != c->GetParticle(i).vPosition;
        }
        EXPECT_TRUE(differs) << mode;
    }
}

TEST(ParticleSystem, BoxEmitterSpawnVolumesAndDirection)
{
    struct Case {
        int32_t mode;
        const char* name;
    };
    for (const Case& c : {Case{1, "box"}, Case{2, "ball"}, Case{3, "cylinder"}}) {
        CParticleEmitterBox box;
        box.Init(200, 5);
        box.SetSpawnMode(c.mode);
        box.SetBoxSize(2, 4, 6);
        box.SetYaw(3.0f);  // the first size parameter: size x
        box.SetPosition(10, 20, 30);
        box.SetEmitRate(1000.0f);
        box.SetSpeed(2.0f);
        Step(&box, 0.1);  // life 1 outlasts the step; speed 2 moves every particle by 0.2 along +y
        ASSERT_EQ(100u, box.GetParticleCount()) << c.name;
        for (uint32_t i = 0; i < box.GetParticleCount(); ++i) {
            const CParticle& p = box.GetParticle(i);
            ExpectVecNear(D3DXVECTOR3(0, 2, 0), p.vVelocity);
            const D3DXVECTOR3 o = p.vPosition - D3DXVECTOR3(10, 20.2f, 30);
            const float eps = 1e-4f;
            if (c.mode == 1) {
                EXPECT_LE(std::fabs(o.x), 1.5f + eps);
                EXPECT_LE(std::fabs(o.y), 2.0f + eps);
                EXPECT_LE(std::fabs(o.z), 3.0f + eps);
            } else if (c.mode == 2) {
                EXPECT_LE(D3DXVec3Length(&o), 3.0f + eps) << c.name;
            } else {
                EXPECT_LE(std::sqrt(o.x * o.x + o.z * o.z), 3.0f + eps) << c.name;
                EXPECT_LE(std::fabs(o.y), 2.0f + eps) << c.name;
            }
        }
    }

    // The emission direction is stored normalised and turned by the node rotation: a node direction of +x
    // turns the node half round, so +y becomes -y and the box's +x offsets become -x.
    CParticleEmitterBox box;
    box.Init(1, 3);
    box.SetDirection(D3DXVECTOR3(0, 0, 5));
    box.SetSpeed(2.0f);
    EmitOne(&box);
    ExpectVecNear(D3DXVECTOR3(0, 0, 2), box.GetParticle(0).vVelocity);
    box.Init(1, 3);  // Init keeps the emitter's own fields
    box.SetDirection(D3DXVECTOR3(0, 1, 0));
    box.CParticleNode::SetDirection(D3DXVECTOR3(1, 0, 0));
    box.SetSpeed(2.0f);
    EmitOne(&box);
    ExpectVecNear(D3DXVECTOR3(0, -2, 0), box.GetParticle(0).vVelocity);

    // A random direction per particle keeps the speed.
    box.Init(50, 3);
    box.SetRandomDirection(1);
    box.SetEmitRate(50.0f);
    Step(&box, 1.0);
    ASSERT_EQ(50u, box.GetParticleCount());
    EXPECT_NE(box.GetParticle(0).vVelocity, box.GetParticle(1).vVelocity);
    for (uint32_t i = 0; i < 50; ++i) {
        EXPECT_NEAR(1.0f, D3DXVec3Length(&box.GetParticle(i).vVelocity), 1e-5f);
    }
}

TEST(ParticleSystem, NodeDirectionAimsLocalMinusX)
{
    const D3DXVECTOR3 directions[] = {{1, 0, 0}, {0, 1, 0}, {0, -1, 0}, {-1, 0, 0}, {3, 4, 0}, {-1, -1, 0}};
    for (const D3DXVECTOR3& d : directions) {
        CParticleEmitterBox node;
        node.CParticleNode::SetDirection(d);
        D3DXMATRIX m;
        D3DXMatrixRotationQuaternion(&m, &node.GetRotation());
        D3DXVECTOR3 minusX(-1, 0, 0), turned, unit;
        D3DXVec3TransformCoord(&turned, &minusX, &m);
        ExpectVecNear(*D3DXVec3Normalize(&unit, &d), turned);
    }
}

TEST(ParticleSystem, ConeEmitterDefaultsLeaveAtAnEighthTurn)
{
    CParticleEmitterCone cone;
    cone.Init(100, 11);
    cone.SetSpeed(3.0f);
    cone.SetEmitRate(100.0f);
    cone.SetPosition(1, 1, 1);
    Step(&cone, 1.0);
    ASSERT_EQ(100u, cone.GetParticleCount());
    float minRoll = 10, maxRoll = -10;
    for (uint32_t i = 0; i < 100; ++i) {
        const CParticle& p = cone.GetParticle(i);
        EXPECT_NEAR(3.0f * std::cos(D3DX_PI / 8), p.vVelocity.z, 1e-5f);
        EXPECT_NEAR(3.0f, D3DXVec3Length(&p.vVelocity), 1e-5f);
        const float roll = std::atan2(p.vVelocity.y, p.vVelocity.x);
        minRoll = std::fmin(minRoll, roll);
        maxRoll = std::fmax(maxRoll, roll);
        EXPECT_EQ(0xFFFFFFFFu, p.dwColor);
        EXPECT_EQ(1.0f, p.fSize);
    }
    // Spread all round the axis.
    EXPECT_LT(minRoll, -2.5f);
    EXPECT_GT(maxRoll, 2.5f);

    // Yaw first, then roll: yaw a quarter about Y turns +z to +x, a roll of a quarter about Z then to +y.
    CParticleEmitterCone aimed;
    aimed.Init(1, 11);
    aimed.SetYaw(D3DX_PI / 2);
    aimed.SetRoll(D3DX_PI / 2);
    aimed.SetRollSpread(0.0f);
    EmitOne(&aimed);
    ExpectVecNear(D3DXVECTOR3(0, 1, 0), aimed.GetParticle(0).vVelocity);

    // The node's rotation comes last: aimed along +x it takes local -x to +x (a half turn about z), so the
    // +y of yaw and roll becomes -y. Applied first it would leave +z as it is, and yaw and roll give +y.
    aimed.Init(1, 11);
    aimed.CParticleNode::SetDirection(D3DXVECTOR3(1, 0, 0));
    EmitOne(&aimed);
    ExpectVecNear(D3DXVECTOR3(0, -1, 0), aimed.GetParticle(0).vVelocity);
    // Aimed along +z: the +y of yaw and roll, turned by the node's rotation.
    aimed.Init(1, 11);
    aimed.CParticleNode::SetDirection(D3DXVECTOR3(0, 0, 1));
    EmitOne(&aimed);
    D3DXMATRIX node;
    D3DXMatrixRotationQuaternion(&node, &aimed.GetRotation());
    const D3DXVECTOR3 up(0, 1, 0);
    D3DXVECTOR3 expected;
    D3DXVec3TransformCoord(&expected, &up, &node);
    ExpectVecNear(expected, aimed.GetParticle(0).vVelocity);
}

TEST(ParticleSystem, GravityAndAffectorLinks)
{
    CParticleEmitterCone cone;
    cone.Init(10, 1);
    cone.SetSpeed(0.0f);
    cone.SetEmitRate(1.0f);
    CAffectorGravity gravity;
    gravity.SetStrength(9.8f);
    cone.AddAffector(&gravity);
    Step(&cone, 1.0);
    ASSERT_EQ(1u, cone.GetParticleCount());
    EXPECT_NEAR(-9.8f, cone.GetParticle(0).vVelocity.y, 1e-5f);
    cone.SetEmitting(0);
    gravity.SetAxis(2);
    Step(&cone, 0.25);
    EXPECT_NEAR(-9.8f, cone.GetParticle(0).vVelocity.y, 1e-5f);
    gravity.SetAxis(1);
    gravity.SetEnabled(0);
    Step(&cone, 0.25);
    EXPECT_NEAR(-9.8f, cone.GetParticle(0).vVelocity.y, 1e-5f);

    // Links are kept on both sides and removed together; either side going away unlinks the other.
    CountingAffector counter;
    cone.AddAffector(&counter);
    cone.AddAffector(&counter);
    EXPECT_EQ(2, counter.GetSystemCount());
    cone.RemoveAffector(&counter);
    EXPECT_EQ(0, counter.GetSystemCount());
    Step(&cone, 0.01);
    EXPECT_EQ(0, counter.calls);
    {
        CountingAffector shortLived;
        cone.AddAffector(&shortLived);
    }
    Step(&cone, 0.01);  // the affector is gone from the system's list
    auto other = std::make_unique<CParticleEmitterCone>();
    other->AddAffector(&counter);
    other.reset();
    EXPECT_EQ(0, counter.GetSystemCount());
    cone.AddAffector(&counter);
    cone.Init(10, 1);
    EXPECT_EQ(0, counter.GetSystemCount());
    EXPECT_EQ(0, gravity.GetSystemCount());
}

TEST(Vec3Array, DistanceToThePolylineInThePlayPlane)
{
    CVec3Array points;
    EXPECT_EQ(FLT_MAX, points.GetDistanceSq(0, 0));
    points.Add(D3DVECTOR{0, 0, 5});
    EXPECT_EQ(FLT_MAX, points.GetDistanceSq(0, 0));
    points.Add(D3DVECTOR{4, 0, -5});
    points.Add(D3DVECTOR{4, 4, 0});
    struct Case {
        float x, y;
        bool closed;
        float distanceSq;
    };
    const Case cases[] = {
        {2, 1, false, 1},    // above the first segment, z ignored
        {-3, 4, false, 25},  // before the first point
        {6, 6, false, 8},    // beyond the last point
        {5, 2, false, 1},    // beside the second segment
        {1, 3, false, 9},    // as far from both open segments
        {1, 3, true, 2},     // the closing segment from (4, 4) to (0, 0) is nearer
    };
    for (const Case& c : cases) {
        points.SetClosed(c.closed ? 1 : 0);
        EXPECT_NEAR(c.distanceSq, points.GetDistanceSq(c.x, c.y), 1e-5f) << c.x << ", " << c.y;
    }
}
