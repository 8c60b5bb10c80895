#include "engine/render/SplinePath.h"

#include "engine/core/Vec3Array.h"

#include <gtest/gtest.h>

namespace {

void ExpectVecNear(const D3DXVECTOR3& expected, const D3DXVECTOR3& actual, float eps = 1e-5f)
{
    EXPECT_NEAR(expected.x, actual.x, eps);
    EXPECT_NEAR(expected.y, actual.y, eps);
    EXPECT_NEAR(expected.z, actual.z, eps);
}

const D3DXVECTOR3 kZero(0, 0, 0);

void AddPoints(CSplinePath* path, std::initializer_list<D3DXVECTOR3> points)
{
    for (const D3DXVECTOR3& p : points) {
        path->AddKey(p, kZero, kZero);
    }
}

// A straight path of three keys, 1 and 3 units apart, with tangents that make it move at even speed.
void StraightPath(CSplinePath* path)
{
    const D3DXVECTOR3 x(1, 0, 0);
    path->AddKey(D3DXVECTOR3(0, 0, 0), x, x);
    path->AddKey(D3DXVECTOR3(1, 0, 0), x, x * 3.0f);
    path->AddKey(D3DXVECTOR3(4, 0, 0), x * 3.0f, x * 3.0f);
}

}  // namespace

TEST(SplinePath, CatmullRomTangents)
{
    CSplinePath path;
    AddPoints(&path, {{0, 0, 0}, {1, 0, 0}, {2, 1, 0}, {3, 3, 0}, {5, 3, 1}});
    path.ComputeTangents();
    const D3DXVECTOR3 expected[] = {{0.5f, 0, 0}, {1, 0.5f, 0}, {1, 1.5f, 0}, {1.5f, 1, 0.5f}, {1, 0, 0.5f}};
    for (uint32_t i = 0; i < 5; ++i) {
        EXPECT_EQ(expected[i], path.GetKey(i)->vTangentIn) << i;
        EXPECT_EQ(expected[i], path.GetKey(i)->vTangentOut) << i;
    }
}

TEST(SplinePath, KeysGrowAndRemove)
{
    CSplinePath path;
    EXPECT_EQ(4u, path.GetCapacity());
    AddPoints(&path, {{0, 0, 0}, {1, 0, 0}, {2, 0, 0}, {3, 0, 0}});
    EXPECT_EQ(4u, path.GetCapacity());
    EXPECT_EQ(4u, path.AddKey(D3DXVECTOR3(4, 0, 0), kZero, kZero, 1.0f));
    EXPECT_EQ(8u, path.GetCapacity());
    EXPECT_EQ(-1.0f, path.GetKey(4)->fSegmentLength);

    path.RemoveKey(4);
    path.RemoveKey(1);
    path.RemoveKey(7);  // out of range: ignored
    ASSERT_EQ(3u, path.GetKeyCount());
    EXPECT_EQ(D3DXVECTOR3(0, 0, 0), path.GetKey(0)->vPosition);
    EXPECT_EQ(D3DXVECTOR3(2, 0, 0), path.GetKey(1)->vPosition);
    EXPECT_EQ(D3DXVECTOR3(3, 0, 0), path.GetKey(2)->vPosition);
    EXPECT_EQ(8u, path.GetCapacity());
}

TEST(SplinePath, LengthsAreMeasuredWhenChanged)
{
    CSplinePath path;
    StraightPath(&path);
    EXPECT_NEAR(4.0f, path.GetLength(), 1e-4f);
    EXPECT_NEAR(1.0f, path.GetKey(0)->fSegmentLength, 1e-4f);
    EXPECT_NEAR(3.0f, path.GetKey(1)->fSegmentLength, 1e-4f);
    EXPECT_EQ(0.0f, path.GetKey(2)->fSegmentLength);

    // A changed tangent is measured again: a curve that overshoots is longer than the chord.
    path.SetTangentOut(0, D3DXVECTOR3(0, 10, 0));
    EXPECT_GT(path.GetLength(), 4.5f);

    // A quarter circle of radius 1 drawn by a Hermite segment is close to pi / 2 long.
    CSplinePath arc;
    const float k = 1.6568542f;  // three times the cubic circle handle 4 (sqrt 2 - 1) / 3
    arc.AddKey(D3DXVECTOR3(1, 0, 0), kZero, D3DXVECTOR3(0, k, 0));
    arc.AddKey(D3DXVECTOR3(0, 1, 0), D3DXVECTOR3(-k, 0, 0), kZero);
    EXPECT_NEAR(D3DX_PI / 2, arc.GetLength(), 2e-3f);
}

TEST(SplinePath, PointAtFractionOfLength)
{
    CSplinePath path;
    StraightPath(&path);
    struct Case {
        float t;
        float x;
    };
    const Case cases[] = {{0.0f, 0}, {0.125f, 0.5f}, {0.25f, 1}, {0.5f, 2}, {0.625f, 2.5f}, {1.0f, 4}, {1.5f, 4}};
    for (const Case& c : cases) {
        D3DXVECTOR3 p;
        path.GetPointAt(&p, c.t);
        ExpectVecNear(D3DXVECTOR3(c.x, 0, 0), p, 1e-3f);
    }
}

TEST(SplinePath, DegeneratePathsGiveTheirFirstKey)
{
    D3DXVECTOR3 p;
    CSplinePath empty;
    EXPECT_EQ(0.0f, empty.GetLength());
    EXPECT_EQ(kZero, *empty.GetPointAt(&p, 0.5f));

    CSplinePath one;
    AddPoints(&one, {{2, 3, 4}});
    EXPECT_EQ(0.0f, one.GetLength());
    EXPECT_EQ(0.0f, one.GetKey(0)->fSegmentLength);
    EXPECT_EQ(D3DXVECTOR3(2, 3, 4), *one.GetPointAt(&p, 0.5f));

    // Two equal keys: no length, and no division by it.
    CSplinePath same;
    AddPoints(&same, {{1, 1, 1}, {1, 1, 1}});
    EXPECT_EQ(D3DXVECTOR3(1, 1, 1), *same.GetPointAt(&p, 0.0f));
    EXPECT_EQ(D3DXVECTOR3(1, 1, 1), *same.GetPointAt(&p, 1.0f));

    // A zero-length first segment is skipped on the way to a later point.
    CSplinePath lead;
    AddPoints(&lead, {{0, 0, 0}, {0, 0, 0}, {2, 0, 0}});
    EXPECT_EQ(kZero, *lead.GetPointAt(&p, 0.0f));
    ExpectVecNear(D3DXVECTOR3(1, 0, 0), *lead.GetPointAt(&p, 0.5f), 1e-4f);
    ExpectVecNear(D3DXVECTOR3(2, 0, 0), *lead.GetPointAt(&p, 1.0f), 1e-4f);
}

TEST(SplinePath, SamplePointsAndRanges)
{
    CSplinePath path;
    AddPoints(&path, {{0, 0, 0}, {1, 0, 0}, {2, 1, 0}, {3, 3, 0}, {5, 3, 1}});
    path.ComputeTangents();
    CVec3Array points;
    path.SamplePoints(&points, 4);
    ASSERT_EQ(17, points.GetCount());
    EXPECT_EQ(D3DXVECTOR3(0, 0, 0), D3DXVECTOR3(points.GetAt(0)));
    EXPECT_EQ(D3DXVECTOR3(5, 3, 1), D3DXVECTOR3(points.GetAt(16)));
    D3DXVECTOR3 mid;
    ExpectVecNear(*path.GetSegmentPoint(&mid, 1, 0.5f), points.GetAt(6));

    // A range inside one segment: its two end points and the samples strictly between.
    CSplinePath straight;
    StraightPath(&straight);
    straight.SampleRange(&points, 4, 0.3125f, 0.78125f);  // x from 1.25 to 3.125 on the second segment
    const float expected[] = {1.25f, 1.75f, 2.5f, 3.125f};
    ASSERT_EQ(4, points.GetCount());
    for (int i = 0; i < 4; ++i) {
        ExpectVecNear(D3DXVECTOR3(expected[i], 0, 0), points.GetAt(i), 1e-3f);
    }

    // A range over two segments starts and ends exactly at the fractions.
    straight.SampleRange(&points, 4, 0.125f, 0.5f);  // x from 0.5 to 2
    const float across[] = {0.5f, 0.75f, 1.0f, 1.75f, 2.0f};
    ASSERT_EQ(5, points.GetCount());
    for (int i = 0; i < 5; ++i) {
        ExpectVecNear(D3DXVECTOR3(across[i], 0, 0), points.GetAt(i), 1e-3f);
    }
}
