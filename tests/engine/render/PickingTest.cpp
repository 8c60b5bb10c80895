#include "engine/render/Picking.h"

#include <gtest/gtest.h>

namespace {

// A camera at (1, 0, 0) looking along +z, near 1 and far 100, and the transforms it gives the device.
struct Scene {
    CCamera camera{1, 0, 0, 0, 0, 0, 1, 1.0f, 100.0f, 10.0f, D3DX_PI / 3, 4.0f / 3.0f, 0};
    PickTransforms transforms{{0, 0, 640, 480, 0.0f, 1.0f}, camera.m_mProjection, camera.m_mView};
};

void ExpectPlaneNear(const D3DXPLANE& expected, const D3DXPLANE& actual)
{
    EXPECT_NEAR(expected.a, actual.a, 1e-4f);
    EXPECT_NEAR(expected.b, actual.b, 1e-4f);
    EXPECT_NEAR(expected.c, actual.c, 1e-4f);
    EXPECT_NEAR(expected.d, actual.d, 1e-3f);
}

}  // namespace

TEST(Picking, PickRayFromScreenPoints)
{
    Scene scene;
    D3DXVECTOR3 origin, direction;
    // The screen centre looks along the viewing direction from the eye.
    ComputePickRay(scene.transforms, scene.camera, 320, 240, &origin, &direction);
    EXPECT_EQ(scene.camera.m_vEye, origin);
    EXPECT_NEAR(0.0f, direction.x, 1e-4f);
    EXPECT_NEAR(0.0f, direction.y, 1e-4f);
    EXPECT_GT(direction.z, 0.0f);

    // Screen y grows downward: the top edge looks up, the left edge looks left (tan 30 degrees at the top).
    struct Case {
        int x, y;
        float slopeX, slopeY;
    };
    const float up = std::tan(D3DX_PI / 6), side = up * 4.0f / 3.0f;
    const Case cases[] = {{320, 0, 0, up}, {320, 480, 0, -up}, {0, 240, -side, 0}, {640, 0, side, up}};
    for (const Case& c : cases) {
        ComputePickRay(scene.transforms, scene.camera, c.x, c.y, &origin, &direction);
        EXPECT_NEAR(c.slopeX, direction.x / direction.z, 1e-4f) << c.x << ", " << c.y;
        EXPECT_NEAR(c.slopeY, direction.y / direction.z, 1e-4f) << c.x << ", " << c.y;
    }

    // Orthographic: the origin is the point on the near plane and the direction is the caller's.
    CCamera ortho(0, 0, -5, 0, 0, 0, 1, 1.0f, 100.0f, 10.0f, D3DX_PI / 2, 1.0f, 1);
    PickTransforms orthoTransforms{{0, 0, 100, 100, 0.0f, 1.0f}, ortho.m_mProjection, ortho.m_mView};
    direction = D3DXVECTOR3(7, 7, 7);
    ComputePickRay(orthoTransforms, ortho, 100, 0, &origin, &direction);
    EXPECT_NEAR(0.5f, origin.x, 1e-4f);  // width cot(45) / 1 = 1: half of it to the right
    EXPECT_NEAR(0.5f, origin.y, 1e-4f);
    EXPECT_NEAR(-4.0f, origin.z, 1e-4f);
    EXPECT_EQ(D3DXVECTOR3(7, 7, 7), direction);
}

TEST(Picking, SelectionFrustumFromRubberBand)
{
    Scene scene;
    CFrustum frustum;
    frustum.AddPlane(D3DXPLANE(1, 2, 3, 4));  // replaced, not kept
    ComputeRectFrustum(scene.transforms, scene.camera, 100, 100, 300, 200, &frustum);
    ASSERT_EQ(6, frustum.GetPlaneCount());
    ExpectPlaneNear(D3DXPLANE(0, 0, 1, -1), frustum.GetPlane(0));
    ExpectPlaneNear(D3DXPLANE(0, 0, -1, 100), frustum.GetPlane(1));
    for (int32_t i = 0; i < 6; ++i) {
        const D3DXPLANE& plane = frustum.GetPlane(i);
        EXPECT_NEAR(1.0f, std::sqrt(plane.a * plane.a + plane.b * plane.b + plane.c * plane.c), 1e-5f) << i;
    }

    // The point seen at the rectangle's centre at depth 10 lies inside; nearer than near, beyond far, or
    // beside the rectangle it lies outside.
    D3DXVECTOR3 origin, direction;
    ComputePickRay(scene.transforms, scene.camera, 200, 150, &origin, &direction);
    const D3DXVECTOR3 inside = origin + direction * (10.0f / direction.z);
    EXPECT_EQ(1, frustum.TestSphere(inside, 0.0f));
    EXPECT_EQ(0, frustum.TestSphere(origin + direction * (0.5f / direction.z), 0.0f));
    EXPECT_EQ(0, frustum.TestSphere(origin + direction * (101.0f / direction.z), 0.0f));
    ComputePickRay(scene.transforms, scene.camera, 320, 240, &origin, &direction);
    EXPECT_EQ(0, frustum.TestSphere(origin + direction * (10.0f / direction.z), 0.0f));
    ComputePickRay(scene.transforms, scene.camera, 299, 199, &origin, &direction);
    EXPECT_EQ(1, frustum.TestSphere(origin + direction * (50.0f / direction.z), 0.0f));
    ComputePickRay(scene.transforms, scene.camera, 301, 150, &origin, &direction);
    EXPECT_EQ(0, frustum.TestSphere(origin + direction * (50.0f / direction.z), 0.0f));
}
