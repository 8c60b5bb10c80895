/*
 * Compares the camera's stored view and projection matrices with ones built directly by D3DX, and
 * checks which spheres and boxes a list of frustum planes accepts. Setters only mark the camera
 * dirty, so each camera test that changes it calls UpdateMatrices before reading the new view. The
 * frustum test reuses one object, from no planes to two and back to none, so its steps depend on
 * their order.
 */
#include "engine/render/Camera.h"

#include <gtest/gtest.h>

namespace {

void ExpectMatrixNear(const D3DXMATRIX& expected, const D3DXMATRIX& actual, float eps = 1e-5f)
{
    for (int i = 0; i < 4; ++i) {
        for (int j = 0; j < 4; ++j) {
            EXPECT_NEAR(expected.m[i][j], actual.m[i][j], eps) << "row " << i << " column " << j;
        }
    }
}

D3DXMATRIX LookAt(const D3DXVECTOR3& eye, const D3DXVECTOR3& at)
{
    D3DXVECTOR3 up(0, 1, 0);
    D3DXMATRIX m;
    return *D3DXMatrixLookAtLH(&m, &eye, &at, &up);
}

CCamera MakeCamera(int mode = 0)
{
    // The projection tests repeat the near plane 0.1, the far plane 1000, the 30 degree vertical
    // field of view and the aspect 4/3 as literals, so a change here must be made there too.
    return CCamera(0, 0, -10, 0, 0, 0, 1, 0.1f, 1000.0f, 10.0f, D3DX_PI / 6, 4.0f / 3.0f, mode);
}

OrientedBox UnitBox(float x, float y, float z, float half)
{
    return OrientedBox{{x, y, z}, half, half, half, {{1, 0, 0}, {0, 1, 0}, {0, 0, 1}}};
}

}  // namespace

TEST(Camera, ConstructedCameraIsBuiltAndClean)
{
    CCamera camera = MakeCamera();
    EXPECT_EQ(0, camera.m_bDirty);
    EXPECT_EQ(1, camera.m_bRebuilt);
    D3DXMATRIX expected;
    D3DXMatrixPerspectiveFovLH(&expected, D3DX_PI / 6, 4.0f / 3.0f, 0.1f, 1000.0f);
    EXPECT_EQ(expected, camera.m_mProjection);
    // The eye is at z = -10 looking along +z, so the view is a pure shift by +10. The call reuses
    // expected, which is fine only because the projection has already been compared.
    ExpectMatrixNear(*D3DXMatrixTranslation(&expected, 0, 0, 10), camera.m_mView);
    EXPECT_EQ(D3DXVECTOR3(0, 0, 1), camera.m_vTarget);
    EXPECT_EQ(D3DXVECTOR3(0, 1, 0), camera.m_vUp);
}

TEST(Camera, SettersMarkDirtyAndRebuildFollowsThem)
{
    CCamera camera = MakeCamera();
    const D3DXMATRIX before = camera.m_mView;

    // A new position moves the view without turning it; nothing changes before the rebuild.
    camera.SetPosition(D3DXVECTOR3(2, 3, -12.8f));
    EXPECT_EQ(1, camera.m_bDirty);
    EXPECT_EQ(before, camera.m_mView);
    camera.UpdateMatrices();
    EXPECT_EQ(0, camera.m_bDirty);
    D3DXMATRIX moved;
    ExpectMatrixNear(*D3DXMatrixTranslation(&moved, -2, -3, 12.8f), camera.m_mView);

    // A target turns the view to the look-at matrix and updates the distance.
    const D3DXVECTOR3 target(5, -1, 4);
    camera.SetTarget(target);
    EXPECT_EQ(1, camera.m_bLookAt);
    camera.UpdateMatrices();
    EXPECT_EQ(0, camera.m_bLookAt);
    ExpectMatrixNear(LookAt(camera.m_vEye, target), camera.m_mView);
    D3DXVECTOR3 toTarget = target - camera.m_vEye;
    // The eye is still (2, 3, -12.8), so the offset is (3, -4, 16.8) and the distance about 17.53.
    EXPECT_FLOAT_EQ(D3DXVec3Length(&toTarget), camera.m_fDistance);

    // Moving again keeps the orientation that the target gave.
    camera.SetPosition(D3DXVECTOR3(0, 0, 0));
    camera.UpdateMatrices();
    // The offset from the old eye to the target is a direction that survives the move, so looking
    // from the origin at that offset gives the expected orientation.
    ExpectMatrixNear(LookAt(D3DXVECTOR3(0, 0, 0), target - D3DXVECTOR3(2, 3, -12.8f)), camera.m_mView);

    D3DXVECTOR3 position;
    EXPECT_EQ(&position, camera.GetPosition(&position));
    EXPECT_EQ(D3DXVECTOR3(0, 0, 0), position);
}

TEST(Camera, OrthographicWidthIsHeightOverAspect)
{
    CCamera camera = MakeCamera(1);
    // This is the cotangent of half the field of view, about 3.732 for 15 degrees, which makes the
    // width about 2.799.
    const float height = std::cos(D3DX_PI / 12) / std::sin(D3DX_PI / 12);
    D3DXMATRIX expected;
    D3DXMatrixOrthoLH(&expected, height / (4.0f / 3.0f), height, 0.1f, 1000.0f);
    EXPECT_EQ(expected, camera.m_mProjection);
}

TEST(Frustum, SphereAndBoxTests)
{
    CFrustum frustum;
    // An empty frustum holds everything.
    EXPECT_EQ(1, frustum.TestSphere(D3DXVECTOR3(1e6f, 0, 0), 0.0f));
    EXPECT_EQ(1, frustum.TestOrientedBox(UnitBox(-1e6f, 0, 0, 1)));

    // The quadrant x >= 0, y >= 0.
    frustum.AddPlane(D3DXPLANE(1, 0, 0, 0));
    frustum.AddPlane(D3DXPLANE(0, 1, 0, 0));
    EXPECT_EQ(2, frustum.GetPlaneCount());
    struct SphereCase {
        D3DXVECTOR3 centre;
        float radius;
        int32_t inside;
    };
    const SphereCase spheres[] = {
        {{5, 5, 0}, 1, 1},         {{-1, 5, 0}, 1, 1},  // exactly -radius: inside (the comparison is strict)
        {{-1.001f, 5, 0}, 1, 0},                        // just beyond
        {{5, -3, 0}, 1, 0},                             // outside the second plane
        {{-0.5f, -0.5f, 0}, 1, 1},                      // straddles both planes
    };
    for (const SphereCase& c : spheres) {
        EXPECT_EQ(c.inside, frustum.TestSphere(c.centre, c.radius)) << c.centre.x << ", " << c.centre.y;
    }

    struct BoxCase {
        OrientedBox box;
        int32_t inside;
    };
    // Used for the unit axes of a box turned by 45 degrees. Its long axis ends near (0.91, -1.91)
    // and (-1.91, 0.91), so each plane has some corner on its inner side although no point of the
    // box has both x and y positive.
    const float r = std::sqrt(0.5f);
    const BoxCase boxes[] = {
        {UnitBox(3, 3, 0, 1), 1},
        {UnitBox(-1, 3, 0, 1), 1},  // corners on the plane x = 0 (value 0) count as inside
        {UnitBox(-1.01f, 3, 0, 1), 0},
        {UnitBox(3, -2, 0, 1), 0},
        // Outside the volume near its corner but touching each plane's inner side: passes (conservative).
        {OrientedBox{{-0.5f, -0.5f, 0}, 2, 0.1f, 1, {{r, -r, 0}, {r, r, 0}, {0, 0, 1}}}, 1},
    };
    for (const BoxCase& c : boxes) {
        EXPECT_EQ(c.inside, frustum.TestOrientedBox(c.box)) << c.box.vCenter.x << ", " << c.box.vCenter.y;
    }

    frustum.Clear();
    EXPECT_EQ(0, frustum.GetPlaneCount());
    // Both planes rejected this sphere's position while they were set, so a pass shows that they
    // are gone.
    EXPECT_EQ(1, frustum.TestSphere(D3DXVECTOR3(-5, -5, 0), 1));
}
