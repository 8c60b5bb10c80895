// A run repeats exactly: the same scene stepped 1,000 times gives bit-identical poses, twice in this
// process and once more in a fresh process (this test binary started again).
#include <gtest/gtest.h>

#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <string>
#include <vector>

#include "PhysicsFixture.h"
#include "scene/physics/PhysicsRope.h"

using namespace physics_test;

namespace {

// Builds one fixed physics scene, steps it and flattens the poses into a list of doubles that can
// be compared byte for byte. RunScene takes no input, so two lists can differ only through state
// left in the process or the order of work inside the engine. For the second process the parent
// forks, the child starts this binary again with a filter for the disabled test, and the poses
// come back as raw doubles in a file named through an environment variable.
constexpr const char* kPoseFileVariable = "NOLT_PHYSICS_POSE_FILE";
constexpr int kSteps = 1000;

void Append(std::vector<double>* out, const dReal* values, int n) { out->insert(out->end(), values, values + n); }

// A floor, a heap of mixed bodies, a hinged pair and a rope, stepped kSteps times; every pose in order.
std::vector<double> RunScene()
{
    auto floorModel = MakeModel({}, {Box(0, 0, 10.0f, 0.5f)});
    auto ballModel = MakeModel({{0, 0, 0, 0.3f}}, {});
    auto crateModel = MakeModel({}, {Box(0, 0, 0.3f, 0.2f)});
    auto pairModel = MakeModel({{-0.3f, 0, 0, 0.2f}}, {Box(0.2f, 0, 0.2f, 0.1f)});
    std::vector<double> poses;
    CPhysicsWorld world;
    world.SetContactCallback(AcceptAll);
    world.Clear();
    const D3DXMATRIX floorAt = At(0, -0.5f);
    world.AddBody(floorModel.get(), nullptr, 1, &floorAt, -1, 0);
    std::vector<CPhysicsBody*> bodies;
    for (int i = 0; i < 24; ++i) {
        const CModel* model = i % 3 == 0 ? ballModel.get() : (i % 3 == 1 ? crateModel.get() : pairModel.get());
        // Twelve bodies to a row, with i / 12 as whole-number division: i = 13 gives x = -2.55, y
        // = 1.2 and a turn of 3.9 radians.
        const D3DXMATRIX m = At(-3.0f + 0.45f * static_cast<float>(i % 12), 0.5f + 0.7f * (i / 12), 0, 0.3f * i);
        CPhysicsBody* body = world.AddBody(model, nullptr, 0, &m, -1, 0);
        body->SetFriction(0.6f);
        body->SetBounce(0.2f);
        bodies.push_back(body);
    }
    world.AddHinge(bodies[0], bodies[1], D3DXVECTOR3(-2.8f, 0.5f, 0), 0.5f, 1, -0.3f, 0.3f);
    const D3DXMATRIX postAt = At(4.0f, 3.0f);
    CPhysicsBody* post = world.AddBody(ballModel.get(), nullptr, 0, &postAt, -1, 0);
    post->SetWorldJoint(1, nullptr);
    // Declared after the world, so it is destroyed first, while the ODE world it was built in
    // still exists.
    CPhysicsRope rope;
    rope.Build(world.GetODEWorld(), D3DXVECTOR3(4.0f, 3.0f, 0), D3DXVECTOR3(6.0f, 3.0f, 0), post, nullptr, 5);
    for (int step = 0; step < kSteps; ++step)
        world.Step(0.005);
    // The order is fixed: seven values for each of the 24 bodies, then three for each of the six
    // rope segments, 186 in all. Index 1 is therefore the height of the first body.
    for (CPhysicsBody* body : bodies) {
        Append(&poses, dBodyGetPosition(body->GetBody()), 3);
        Append(&poses, dBodyGetQuaternion(body->GetBody()), 4);
    }
    for (uint32_t i = 0; i < rope.GetSegmentCount(); ++i)
        Append(&poses, dBodyGetPosition(rope.GetSegment(i)), 3);
    return poses;
}

bool SameBits(const std::vector<double>& a, const std::vector<double>& b)
{
    // Sizes are compared first so that memcmp stays inside both buffers. Unlike ==, memcmp tells
    // 0.0 from -0.0.
    return a.size() == b.size() && std::memcmp(a.data(), b.data(), a.size() * sizeof(double)) == 0;
}

}  // namespace

TEST(PhysicsDeterminismTest, SameSceneGivesBitIdenticalPosesTwiceInOneProcess)
{
    const std::vector<double> first = RunScene();
    const std::vector<double> second = RunScene();
    // Two empty lists would count as equal, and first[1] is read below.
    ASSERT_FALSE(first.empty());
    EXPECT_TRUE(SameBits(first, second));
    // The scene did move: the heap is not where it was dropped.
    EXPECT_LT(first[1], 0.5);
}

// Run only as the child of the test below: writes the poses to the file the parent names.
TEST(PhysicsDeterminismTest, DISABLED_WritePoses)
{
    const char* path = std::getenv(kPoseFileVariable);
    ASSERT_NE(path, nullptr);
    const std::vector<double> poses = RunScene();
    std::ofstream out(path, std::ios::binary);
    out.write(reinterpret_cast<const char*>(poses.data()), static_cast<std::streamsize>(poses.size() * sizeof(double)));
}

TEST(PhysicsDeterminismTest, SameSceneGivesBitIdenticalPosesInAnotherProcess)
{
    const std::string path = "physics_poses_" + std::to_string(getpid()) + ".bin";
    // A stale file must not pass for the child's output.
    std::remove(path.c_str());
    const pid_t child = fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        setenv(kPoseFileVariable, path.c_str(), 1);
        execl("/proc/self/exe", "physics_child", "--gtest_also_run_disabled_tests",
              "--gtest_filter=PhysicsDeterminismTest.DISABLED_WritePoses", static_cast<char*>(nullptr));
        // Reached only if execl fails. _exit skips the exit handlers and buffers inherited from
        // the parent, and 127 fails the status check there.
        _exit(127);
    }
    int status = 0;
    ASSERT_EQ(waitpid(child, &status, 0), child);
    ASSERT_TRUE(WIFEXITED(status));
    ASSERT_EQ(WEXITSTATUS(status), 0);
    // Opened at its end so that tellg gives the size, 1488 bytes for 186 doubles.
    std::ifstream again(path, std::ios::binary | std::ios::ate);
    const std::streamsize bytes = again.tellg();
    again.seekg(0);
    std::vector<double> childPoses(static_cast<size_t>(bytes) / sizeof(double));
    again.read(reinterpret_cast<char*>(childPoses.data()), bytes);
    std::remove(path.c_str());
    EXPECT_TRUE(SameBits(RunScene(), childPoses));
}
