// The debug views under the offscreen driver: body geometry, rope segments and a cone outline land
// where the physics puts them, and nothing is drawn without a device.
#include <gtest/gtest.h>

#include <d3d8.h>

#include "../objects/ModelBench.h"
#include "PhysicsFixture.h"
#include "engine/render/Camera.h"
#include "engine/render/Nolt3D.h"
#include "scene/physics/EffectCone.h"
#include "scene/physics/PhysicsRope.h"
#include "testing/D3DTesting.h"

using namespace physics_test;

namespace {

constexpr int kSize = 64;

uint32_t Rgb(uint32_t pixel) { return pixel & 0xFFFFFF; }

// Pixels of that colour in the rectangle [x0, x1) x [y0, y1) of the frame.
int Count(const std::vector<uint32_t>& pixels, uint32_t rgb, int x0, int y0, int x1, int y1)
{
    int n = 0;
    for (int y = y0; y < y1; ++y)
        for (int x = x0; x < x1; ++x)
            n += Rgb(pixels[y * kSize + x]) == rgb ? 1 : 0;
    return n;
}

}  // namespace

TEST(PhysicsRenderTest, DebugViewsDrawWhereTheBodiesRopesAndConesAre)
{
    ModelBench bench;
    Nolt3D* renderer = bench.Renderer();
    CCamera camera(0, 0, -2, 0, 0, 0, 1, 0.1f, 10, 2, 0.7853982f, 1.0f, 0);
    camera.SetTarget(D3DXVECTOR3(0, 0, 0));
    renderer->SetCamera(&camera);
    CPhysicsWorld world;
    auto sphere = MakeModel({{0, 0, 0, 0.2f}}, {});
    auto box = MakeModel({}, {Box(0, 0, 0.2f, 0.1f)});
    const D3DXMATRIX left = At(-0.4f, 0.4f), right = At(0.4f, 0.4f);
    world.AddBody(sphere.get(), nullptr, 0, &left, -1, 0);
    world.AddBody(box.get(), nullptr, 1, &right, -1, 0);
    CPhysicsRope rope;
    rope.Build(world.GetODEWorld(), D3DXVECTOR3(-0.6f, -0.4f, 0), D3DXVECTOR3(-0.1f, -0.4f, 0), nullptr, nullptr, 1);
    CEffectCone cone;
    cone.SetOrigin(D3DXVECTOR3(0.2f, -0.4f, 0));
    cone.SetLength(0.1f);
    cone.SetHalfAngle(30.0f);
    cone.SetRange(0.4f);

    world.RenderDebug(nullptr);
    rope.DrawSegments(nullptr, 0);
    cone.RenderOutline(nullptr);

    IDirect3DDevice8* device = renderer->GetDevice();
    camera.Apply(renderer);
    device->Clear(0, nullptr, D3DCLEAR_TARGET | D3DCLEAR_ZBUFFER, 0xFF000000, 1.0f, 0);
    device->BeginScene();
    device->SetRenderState(D3DRS_LIGHTING, FALSE);
    world.RenderDebug(renderer);
    DWORD lighting = 0;
    device->GetRenderState(D3DRS_LIGHTING, &lighting);
    EXPECT_EQ(lighting, static_cast<DWORD>(TRUE));
    device->SetRenderState(D3DRS_LIGHTING, FALSE);
    rope.DrawSegments(renderer, 0);
    cone.RenderOutline(renderer);
    device->EndScene();
    int width = 0, height = 0;
    const std::vector<uint32_t> pixels = platform::testing::ReadBackBuffer(device, &width, &height);
    ASSERT_EQ(width, kSize);
    ASSERT_EQ(height, kSize);

    // The top half holds the geometry (in the body colour), the bottom half the white rope and cone.
    const uint32_t geom = 0x7F7FFF, white = 0xFFFFFF;
    EXPECT_GT(Count(pixels, geom, 0, 0, kSize / 2, kSize / 2), 10);
    EXPECT_GT(Count(pixels, geom, kSize / 2, 0, kSize, kSize / 2), 10);
    EXPECT_EQ(Count(pixels, geom, 0, kSize / 2, kSize, kSize), 0);
    EXPECT_GT(Count(pixels, white, 0, kSize / 2, kSize / 2, kSize), 2);
    EXPECT_GT(Count(pixels, white, kSize / 2, kSize / 2, kSize, kSize), 10);
    EXPECT_EQ(Count(pixels, white, 0, 0, kSize, kSize / 2), 0);
}
