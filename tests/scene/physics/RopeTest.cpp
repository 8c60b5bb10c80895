// The Verlet rope line: layout, end limits, tautness, steps and the sampled curve.
#include <gtest/gtest.h>

#include <cmath>

#include "engine/core/Vec3Array.h"
#include "scene/physics/Rope.h"

namespace {

const double kStep = 0.01;

// Compares each component on its own; a tolerance of 0 demands exact equality.
void ExpectNear(const D3DXVECTOR3& v, const D3DXVECTOR3& expected, float tolerance = 1e-5f)
{
    EXPECT_NEAR(v.x, expected.x, tolerance);
    EXPECT_NEAR(v.y, expected.y, tolerance);
    EXPECT_NEAR(v.z, expected.z, tolerance);
}

bool Finite(const D3DXVECTOR3& v) { return std::isfinite(v.x) && std::isfinite(v.y) && std::isfinite(v.z); }

}  // namespace

TEST(RopeTest, NewRopesLieAtRestAlongXAtTheirDepth)
{
    CRope rope;
    EXPECT_EQ(rope.GetSegmentCount(), CRope::kDefaultSegments);
    EXPECT_FLOAT_EQ(rope.GetLength(), 1.0f);
    EXPECT_FLOAT_EQ(rope.GetDepth(), -0.25f);
    // Length 1 over 20 segments. A rope of n segments has n + 1 points, so point 20 is the last.
    EXPECT_FLOAT_EQ(rope.GetSegmentLength(), 0.05f);
    ExpectNear(rope.GetDrawnPoint(20), D3DXVECTOR3(1.0f, 0, -0.25f));
    ExpectNear(rope.GetStart(), D3DXVECTOR3(0, 0, -0.25f));
    // Both pins begin at x = 0 although the points reach x = 1: before the first step the drawn
    // line is the layout, not the pins.
    ExpectNear(rope.GetEnd(), D3DXVECTOR3(0, 0, -0.25f));

    CRope cable(3.0f, 10);
    EXPECT_FLOAT_EQ(cable.GetDepth(), 0.0f);
    ExpectNear(cable.GetDrawnPoint(10), D3DXVECTOR3(3.0f, 0, 0));
}

TEST(RopeTest, EndsStayWithinTheRopeLengthOfEachOther)
{
    struct Case {
        D3DXVECTOR3 wanted;
        D3DXVECTOR3 expected;
    };
    const Case cases[] = {
        {{5, 0, 0}, {3, 0, 0}},        // too far: the nearest point at the length
        {{3, 4, 0}, {1.8f, 2.4f, 0}},  // the same direction, 3 away
        {{1, 2, 0}, {1, 2, 0}},        // within reach
        {{0, -3, 0}, {0, -3, 0}},      // exactly the length
    };
    for (const Case& c : cases) {
        // Two ropes, so that each setter is tried while the opposite end is still at the origin,
        // from which the reach is measured. For (3, 4, 0) the distance is 5, and scaling by 3 / 5
        // gives (1.8, 2.4, 0).
        CRope rope(3.0f, 20);
        rope.SetEnd(c.wanted);
        ExpectNear(rope.GetEnd(), c.expected);
        CRope other(3.0f, 20);
        other.SetStart(c.wanted);
        ExpectNear(other.GetStart(), c.expected);
    }
}

TEST(RopeTest, ZeroStepAndNonPositiveLengthsChangeNothing)
{
    CRope rope(2.0f, 20);
    rope.SetEnd(D3DXVECTOR3(1, 0, 0));
    // Sets the points moving first. Verlet integration holds velocity as the difference of two
    // positions, so a zero step that still ran could carry the middle onward.
    rope.Step(kStep);
    const D3DXVECTOR3 middle = rope.GetDrawnPoint(10);
    rope.Step(0.0);
    ExpectNear(rope.GetDrawnPoint(10), middle, 0.0f);
    for (float length : {0.0f, -1.0f}) {
        // A refused length must leave the segment length alone too: 2 / 20 stays 0.1, until the
        // valid length 4 makes it 0.2.
        rope.SetLength(length);
        EXPECT_FLOAT_EQ(rope.GetLength(), 2.0f);
        EXPECT_FLOAT_EQ(rope.GetSegmentLength(), 0.1f);
    }
    rope.SetLength(4.0f);
    EXPECT_FLOAT_EQ(rope.GetSegmentLength(), 0.2f);
}

TEST(RopeTest, SlackRopeHangsBelowItsPinnedEnds)
{
    CRope rope(3.0f, 20);
    rope.SetStart(D3DXVECTOR3(-0.5f, 1, 0));
    rope.SetEnd(D3DXVECTOR3(0.5f, 1, 0));
    for (int i = 0; i < 300; ++i)
        rope.Step(kStep);
    ExpectNear(rope.GetDrawnPoint(0), D3DXVECTOR3(-0.5f, 1, 0), 1e-4f);
    ExpectNear(rope.GetDrawnPoint(20), D3DXVECTOR3(0.5f, 1, 0), 1e-4f);
    // With ends 1 apart and 1.5 of rope on each side, the middle can sag by about sqrt(1.5 * 1.5 -
    // 0.5 * 0.5) = 1.41, to y = -0.41. The bound of 0.5 leaves ample room for a rope still
    // swinging.
    EXPECT_LT(rope.GetDrawnPoint(10).y, 0.5f);
    for (uint32_t i = 0; i <= 20; ++i)
        EXPECT_TRUE(Finite(rope.GetDrawnPoint(i))) << i;
}

TEST(RopeTest, EndsOnOnePointDrawTheSimulationAndTautRopesTheStraightLine)
{
    // Tautness 0: nothing is blended, the loop hangs below the ends.
    CRope loop(1.0f, 20);
    loop.SetStart(D3DXVECTOR3(0, 0, 0));
    for (int i = 0; i < 100; ++i)
        loop.Step(kStep);
    // Folded double, a rope of length 1 reaches about 0.5 down, so this bound does not depend on
    // its having settled.
    EXPECT_LT(loop.GetDrawnPoint(10).y, -0.2f);

    // Tautness 1, with more segments than a fixed scratch of 33 points could hold.
    for (uint32_t segments : {20u, 40u, 64u}) {
        CRope rope(2.0f, segments);
        // The distance equals the length, which is what makes the rope fully taut.
        rope.SetEnd(D3DXVECTOR3(0, 2, 0));
        for (int i = 0; i < 50; ++i)
            rope.Step(kStep);
        for (uint32_t i = 0; i <= segments; ++i) {
            // Points are evenly spaced on the line: point 10 of 40 has t = 0.25 and y = 0.5.
            const float t = static_cast<float>(i) / static_cast<float>(segments);
            ExpectNear(rope.GetDrawnPoint(i), D3DXVECTOR3(0, 2 * t, 0), 1e-4f);
        }
    }
}

TEST(RopeTest, CurveSamplesTheDrawnPointsAndHermiteStripHasTwelvePoints)
{
    CRope rope(1.0f, 20);
    rope.SetEnd(D3DXVECTOR3(0.8f, 0, 0));
    rope.Step(kStep);
    CVec3Array curve;
    rope.GetCurvePoints(&curve);
    // Twenty samples for each of 20 segments, plus the closing point. Sample 200 therefore falls
    // on drawn point 10.
    ASSERT_EQ(curve.GetCount(), 401);
    ExpectNear(curve.GetAt(0), rope.GetDrawnPoint(0));
    ExpectNear(curve.GetAt(400), rope.GetDrawnPoint(20));
    ExpectNear(curve.GetAt(200), rope.GetDrawnPoint(10));
    D3DXVECTOR3 p;
    ExpectNear(*rope.GetPointAt(&p, 0.0f), rope.GetDrawnPoint(0));
    ExpectNear(*rope.GetPointAt(&p, 1.0f), rope.GetDrawnPoint(20));

    CRope strip;  // depth -0.25
    CVec3Array points;
    // A point already in the array shows that the strip is appended: 1 + 12 = 13, and its first
    // point is at index 1.
    points.Add(D3DXVECTOR3(9, 9, 9));
    const D3DXVECTOR3 zero(0, 0, 0);
    // The z of 5 is replaced by the rope's depth. With zero tangents the blend is 3u^2 - 2u^3, so
    // u = 0.9 gives 0.972, hence x = 1.944 and y = 3.888. From index 2 on, u is (index - 2) / 10.
    strip.HermiteStrip(D3DXVECTOR3(0, 0, 5), zero, D3DXVECTOR3(2, 4, 5), zero, &points);
    ASSERT_EQ(points.GetCount(), 13);
    ExpectNear(points.GetAt(1), D3DXVECTOR3(0, 0, -0.25f));
    ExpectNear(points.GetAt(2), D3DXVECTOR3(0, 0, -0.25f));                    // u = 0
    ExpectNear(points.GetAt(7), D3DXVECTOR3(1, 2, -0.25f));                    // u = 0.5: the middle
    ExpectNear(points.GetAt(12), D3DXVECTOR3(2, 4, -0.25f));                   // p1
    ExpectNear(points.GetAt(11), D3DXVECTOR3(1.944f, 3.888f, -0.25f), 1e-4f);  // u = 0.9
}
