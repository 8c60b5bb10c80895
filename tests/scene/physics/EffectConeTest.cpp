// The effect cone: where its apex lies, and its intensity and push direction around it.
#include <gtest/gtest.h>

#include <cmath>

#include "scene/physics/EffectCone.h"

namespace {

// Checks the cone in two stages: first the geometry the setters produce (apex, near and far
// distance, direction), then the intensity and push direction sampled at points around it. The
// apex is derived from origin, rotation, length and half angle, and both distances are measured
// from it. The sampling tests therefore place their points relative to GetApex and GetNearDistance
// instead of the origin.
constexpr float kDegrees = 0.017453292f;

}  // namespace

TEST(EffectConeTest, ApexLiesWhereTheHalfWidthEqualsTheLength)
{
    CEffectCone cone;
    cone.SetOrigin(D3DXVECTOR3(1.0f, 2.0f, 0.0f));
    cone.SetRotation(3.14159265f / 2);
    cone.SetLength(0.5f);
    cone.SetRange(1.0f);
    // One cone is reused, so each SetHalfAngle has to recompute the apex from the values set
    // before. At 45 degrees the tangent is 1: the apex lies 0.5 below the origin, at y 1.5, with
    // near distance 0.5 and far distance 1.5.
    for (float degrees : {10.0f, 30.0f, 45.0f, 70.0f, 85.0f}) {
        cone.SetHalfAngle(degrees);
        const float distance = 0.5f / std::tan(degrees * kDegrees);
        SCOPED_TRACE(degrees);
        EXPECT_NEAR(cone.GetApex().x, 1.0f, 1e-5f);
        EXPECT_NEAR(cone.GetApex().y, 2.0f - distance, 1e-4f);
        EXPECT_NEAR(cone.GetNearDistance(), distance, 1e-4f);
        EXPECT_NEAR(cone.GetFarDistance(), distance + 1.0f, 1e-4f);
    }
    // Moving the anchor keeps direction, angle and ranges.
    const float nearBefore = cone.GetNearDistance();
    cone.SetOrigin(D3DXVECTOR3(-3.0f, 0.0f, 0.0f));
    EXPECT_NEAR(cone.GetApex().y, -nearBefore, 1e-5f);
    EXPECT_FLOAT_EQ(cone.GetNearDistance(), nearBefore);
    EXPECT_NEAR(cone.GetDirection().y, 1.0f, 1e-6f);
}

TEST(EffectConeTest, IntensityAndDirectionAroundTheCone)
{
    CEffectCone cone;
    cone.SetHalfAngle(30.0f);
    cone.SetRange(1.0f);
    const D3DXVECTOR3 apex = cone.GetApex();
    const float nearD = cone.GetNearDistance();
    ASSERT_NEAR(apex.x, -0.5f / std::tan(30.0f * kDegrees), 1e-5f);
    const float farSq = (nearD + 1.0f) * (nearD + 1.0f), nearSq = nearD * nearD;
    const float d = nearD + 0.001f;
    // Radial falloff is linear in the squared distance, 1 at the near end and 0 at the far end.
    // The sample lies 0.001 past the near end, so the value is just under 1 and the point is clear
    // of the boundary.
    const float radialAt = 1.0f - (d * d - nearSq) / (farSq - nearSq);
    auto at = [&](float distance, float degrees, float z = 0.0f) {
        return apex + D3DXVECTOR3(distance * std::cos(degrees * kDegrees), distance * std::sin(degrees * kDegrees), z);
    };
    // The 0.75 at 15 degrees agrees with an angular factor of 1 - (15/30)^2, which reaches 0 at
    // the rim.
    const struct {
        const char* name;
        D3DXVECTOR3 point;
        int32_t inside;
        float intensity;
    } cases[] = {
        {"on the axis past the near end", at(d, 0), 1, radialAt},
        {"15 degrees off the axis", at(d, 15), 1, 0.75f * radialAt},
        {"at the rim", at(d, 29.999f), 1, 0.0f},
        {"beyond the rim", at(d, 31), 0, 0.0f},
        {"beyond the far end", at(nearD + 1.01f, 0), 0, 0.0f},
        {"before the near end", at(nearD - 0.01f, 0), 0, 0.0f},
        {"behind the apex", at(d, 180), 0, 0.0f},
        {"at the apex", apex, 0, 0.0f},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // Starts at a value outside the valid range, so the checks also prove that a miss writes
        // 0.
        float intensity = -1.0f;
        D3DXVECTOR3 direction;
        EXPECT_EQ(cone.GetIntensity3D(c.point, &intensity, &direction), c.inside);
        EXPECT_NEAR(intensity, c.intensity, 1e-3f);
        EXPECT_GE(intensity, 0.0f);
        EXPECT_LE(intensity, 1.0f);
        // Inside, the push points from the apex to the sample; outside, the cone's own axis is
        // returned, so the direction is usable even at the apex, where the difference is zero.
        D3DXVECTOR3 expected = c.inside ? c.point - apex : cone.GetDirection();
        D3DXVec3Normalize(&expected, &expected);
        EXPECT_NEAR(direction.x, expected.x, 1e-5f);
        EXPECT_NEAR(direction.y, expected.y, 1e-5f);
    }
    // Out of the plane: outside in 3D, inside in the plane.
    float intensity = 0;
    D3DXVECTOR3 direction;
    EXPECT_EQ(cone.GetIntensity3D(at(d, 0, 2.0f), &intensity, &direction), 0);
    EXPECT_EQ(cone.GetIntensity2D(at(d, 0, 2.0f), &intensity, &direction), 1);
    EXPECT_NEAR(intensity, radialAt, 1e-3f);
    EXPECT_EQ(direction.z, 0.0f);
}

TEST(EffectConeTest, ConeWithoutAngleIsEmpty)
{
    CEffectCone cone;
    // The first pass uses a new cone whose angle was never set, the second an explicit 0. Dividing
    // the length by tan(0) would give an infinite apex, hence the finiteness check.
    for (bool set : {false, true}) {
        if (set)
            cone.SetHalfAngle(0.0f);
        for (const D3DXVECTOR3& p : {D3DXVECTOR3(0.5f, 0, 0), D3DXVECTOR3(0.5f, 0.1f, 0), D3DXVECTOR3(0, 0, 0)}) {
            float intensity = -1.0f;
            D3DXVECTOR3 direction;
            EXPECT_EQ(cone.GetIntensity3D(p, &intensity, &direction), 0);
            EXPECT_EQ(intensity, 0.0f);
            EXPECT_TRUE(std::isfinite(cone.GetApex().x));
        }
    }
}

TEST(EffectConeTest, DirectionSetsTheRotationWithTheSignOfY)
{
    CEffectCone cone;
    cone.SetDirection(D3DXVECTOR3(0, -2.0f, 0));
    EXPECT_NEAR(cone.GetRotation(), -3.14159265f / 2, 1e-6f);
    cone.SetDirection(D3DXVECTOR3(-1.0f, 1.0f, 0));
    EXPECT_NEAR(cone.GetRotation(), 3 * 3.14159265f / 4, 1e-6f);
    // A zero vector has no direction, so the rotation from the previous call stays.
    cone.SetDirection(D3DXVECTOR3(0, 0, 0));
    EXPECT_NEAR(cone.GetRotation(), 3 * 3.14159265f / 4, 1e-6f);
}
