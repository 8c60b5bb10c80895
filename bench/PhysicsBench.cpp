// The same physics scene (100 bodies of mixed shapes on a floor, a few hinges, one rope) stepped through
// CPhysicsWorld and through plain ODE calls on the same bodies, in turns; the run ends by printing the
// time per step of each and their ratio. The plain stepper does the same physics as the world (collision with
// the same surface, QuickStep with 20 iterations, the same projection onto the plane), so the ratio
// shows what the world's bookkeeping costs: the contact record and callback, the pair rules, the force
// field pass, the finiteness check and the per-body calls.
#include <benchmark/benchmark.h>

#include <ode/ode.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <memory>
#include <vector>

#include "engine/render/Geometry.h"
#include "engine/render/Model.h"
#include "scene/physics/PhysicsBody.h"
#include "scene/physics/PhysicsRope.h"
#include "scene/physics/PhysicsWorld.h"

namespace {

constexpr int kBodies = 100;
constexpr int kHinges = 4;
constexpr int kSteps = 200;
constexpr double kDt = 0.005;

OrientedBox Box(float x, float y, float hx, float hy) { return AxisAlignedBox(D3DXVECTOR3(x, y, 0), hx, hy, 0.5f); }

int32_t AcceptAll(CPhysicsContact*) { return 1; }

struct Models {
    CModel floor, ball, crate, pair;
    Models()
    {
        floor.SetCollisionShapes({}, {Box(0, 0, 12.0f, 0.5f)});
        ball.SetCollisionShapes({{0, 0, 0, 0.2f}}, {});
        crate.SetCollisionShapes({}, {Box(0, 0, 0.2f, 0.15f)});
        pair.SetCollisionShapes({{-0.2f, 0, 0, 0.12f}}, {Box(0.1f, 0, 0.15f, 0.1f)});
    }
};

// One scene, fresh for every timed run of kSteps steps.
struct Scene {
    CPhysicsWorld world;
    std::vector<CPhysicsBody*> bodies;
    CPhysicsRope rope;

    explicit Scene(Models& models)
    {
        world.SetContactCallback(AcceptAll);
        world.Clear();
        D3DXMATRIX m;
        D3DXMatrixTranslation(&m, 0, -0.5f, 0);
        world.AddBody(&models.floor, nullptr, 1, &m, -1, 0);
        const CModel* kinds[3] = {&models.ball, &models.crate, &models.pair};
        for (int i = 0; i < kBodies; ++i) {
            D3DXMATRIX turn, at;
            D3DXMatrixRotationZ(&turn, 0.37f * static_cast<float>(i));
            D3DXMatrixTranslation(&at, -9.0f + 0.55f * static_cast<float>(i % 33), 0.5f + 0.6f * (i / 33), 0);
            m = turn * at;
            CPhysicsBody* body = world.AddBody(kinds[i % 3], nullptr, 0, &m, -1, 0);
            body->SetFriction(0.6f);
            body->SetBounce(0.1f);
            bodies.push_back(body);
        }
        for (int h = 0; h < kHinges; ++h) {
            CPhysicsBody* a = bodies[h * 20];
            D3DXVECTOR3 p;
            a->GetPosition(&p);
            world.AddHinge(a, bodies[h * 20 + 1], p, 0.2f, 1, -0.5f, 0.5f);
        }
        D3DXVECTOR3 end;
        bodies[kBodies - 1]->GetPosition(&end);
        rope.Build(world.GetODEWorld(), D3DXVECTOR3(end.x, end.y + 2.0f, 0), end, nullptr, bodies[kBodies - 1], 5);
    }
};

// The plain stepper's near callback: the same pairs, surface and contacts, without the world.
void PlainNear(void* data, dGeomID g1, dGeomID g2)
{
    dBodyID b1 = dGeomGetBody(g1), b2 = dGeomGetBody(g2);
    if (!b1 && !b2)
        return;
    if (!b1) {
        std::swap(g1, g2);
        std::swap(b1, b2);
    }
    if (b1 && b2 && dAreConnectedExcluding(b1, b2, dJointTypeContact))
        return;
    const CPhysicsBody* o1 = static_cast<const CPhysicsBody*>(dGeomGetData(g1));
    const CPhysicsBody* o2 = static_cast<const CPhysicsBody*>(dGeomGetData(g2));
    dContact contacts[4] = {};
    for (dContact& c : contacts) {
        c.surface.mode = dContactApprox1 | dContactMotion1 | dContactBounce;
        c.surface.mu = o1->GetFriction();
        c.surface.bounce = o1->GetBounce();
        c.surface.bounce_vel = 0.01;
        c.surface.motion1 = o2->GetSurfaceSpeed();
    }
    const int n = dCollide(g1, g2, 4, &contacts[0].geom, sizeof(dContact));
    Scene* scene = static_cast<Scene*>(data);
    for (int i = 0; i < n; ++i)
        dJointAttach(dJointCreateContact(scene->world.GetODEWorld(), scene->world.GetContactGroup(), &contacts[i]), b1,
                     b2);
}

void PlainStep(Scene* scene)
{
    dSpaceCollide(scene->world.GetODESpace(), scene, PlainNear);
    dWorldSetQuickStepNumIterations(scene->world.GetODEWorld(), 20);
    dWorldQuickStep(scene->world.GetODEWorld(), static_cast<float>(kDt));
    dJointGroupEmpty(scene->world.GetContactGroup());
    for (CPhysicsBody* body : scene->bodies) {
        dBodyID b = body->GetBody();
        const dReal* p = dBodyGetPosition(b);
        dBodySetPosition(b, p[0], p[1], 0);
        const dReal* q = dBodyGetQuaternion(b);
        const dReal norm = std::sqrt(q[0] * q[0] + q[3] * q[3]);
        const dQuaternion planar = {q[0] / norm, 0, 0, q[3] / norm};
        dBodySetQuaternion(b, planar);
        dBodySetAngularVel(b, 0, 0, dBodyGetAngularVel(b)[2]);
    }
}

Models* g_models = nullptr;
double g_worldMs = 0, g_plainMs = 0;

// Milliseconds for kSteps steps of a fresh scene; building it is not timed.
template <typename StepFn>
double TimeSteps(StepFn step)
{
    auto scene = std::make_unique<Scene>(*g_models);
    const auto start = std::chrono::steady_clock::now();
    for (int i = 0; i < kSteps; ++i)
        step(scene.get());
    const auto end = std::chrono::steady_clock::now();
    return std::chrono::duration<double, std::milli>(end - start).count();
}

// The two steppers take turns, in alternating order, so that a busy machine slows both alike; the
// fastest round of each is kept.
void BM_WorldAgainstPlainOde(benchmark::State& state)
{
    double world = 1e300, plain = 1e300;
    bool worldFirst = true;
    for (auto _ : state) {
        auto viaWorld = [] { return TimeSteps([](Scene* scene) { scene->world.Step(kDt); }); };
        auto viaPlain = [] { return TimeSteps(PlainStep); };
        const double a = worldFirst ? viaWorld() : viaPlain();
        const double b = worldFirst ? viaPlain() : viaWorld();
        const double w = worldFirst ? a : b, p = worldFirst ? b : a;
        world = std::min(world, w);
        plain = std::min(plain, p);
        state.SetIterationTime((w + p) / 1000.0);
        worldFirst = !worldFirst;
    }
    g_worldMs = world / kSteps;
    g_plainMs = plain / kSteps;
    state.counters["world_ms_per_step"] = g_worldMs;
    state.counters["plain_ms_per_step"] = g_plainMs;
}
BENCHMARK(BM_WorldAgainstPlainOde)->UseManualTime()->Iterations(30)->Unit(benchmark::kMillisecond);

}  // namespace

int main(int argc, char** argv)
{
    benchmark::Initialize(&argc, argv);
    Models models;
    g_models = &models;
    benchmark::RunSpecifiedBenchmarks();
    std::printf("time per step: world %.4f ms, plain ODE %.4f ms (%d bodies, %d hinges, one rope)\n", g_worldMs,
                g_plainMs, kBodies, kHinges);
    std::printf("world / plain ODE time ratio: %.3f\n", g_plainMs > 0 ? g_worldMs / g_plainMs : 0.0);
    g_models = nullptr;
    return 0;
}
