/*
 * Checks ray hits, box transforms, slab clipping, flat overlaps and texture matrices against
 * answers that can be worked out by hand. Most tests walk a table of cases and name the failing
 * one in the message. The ray tests preset the output distance to a sentinel, so a miss must also
 * leave it untouched. The transformed variants get a matrix that changes size or direction, so
 * that ignoring the matrix would give a different distance.
 */
#include "engine/render/Geometry.h"

#include <gtest/gtest.h>

#include <cfloat>

namespace {

OrientedBox AxisBox(D3DXVECTOR3 centre, float hx, float hy, float hz)
{
    return OrientedBox{centre, hx, hy, hz, {{1, 0, 0}, {0, 1, 0}, {0, 0, 1}}};
}

// A rectangle in the X-Y plane turned by angle about Z.
OrientedBox TurnedBox(D3DXVECTOR3 centre, float hx, float hy, float angle)
{
    // The two axes are perpendicular unit vectors, and a positive angle turns X towards Y. The
    // half depth of 1 has no effect on the flat overlap tests, which ignore z.
    const float c = std::cos(angle), s = std::sin(angle);
    return OrientedBox{centre, hx, hy, 1, {{c, s, 0}, {-s, c, 0}, {0, 0, 1}}};
}

// Negative, so it cannot be mistaken for a distance ahead of the ray's origin.
const float kNoHit = -12345.0f;

}  // namespace

TEST(Geometry, RayAgainstSphere)
{
    struct Case {
        const char* name;
        D3DXVECTOR3 origin, direction;
        int32_t hit;
        float t;
    };
    // Unit sphere at (0, 0, 5).
    const Case cases[] = {
        {"head on", {0, 0, 0}, {0, 0, 1}, 1, 4},
        {"direction not unit", {0, 0, 0}, {0, 0, 2}, 1, 2},
        {"grazing", {1, 0, 0}, {0, 0, 1}, 1, 5},
        {"miss", {1.01f, 0, 0}, {0, 0, 1}, 0, kNoHit},
        {"inside: the exit ahead", {0, 0, 5}, {0, 0, 1}, 1, 1},
        {"wholly behind", {0, 0, 10}, {0, 0, 1}, 0, kNoHit},
        {"touching behind", {1, 0, 10}, {0, 0, 1}, 0, kNoHit},
        {"zero direction", {0, 0, 0}, {0, 0, 0}, 0, kNoHit},
    };
    for (const Case& c : cases) {
        float t = kNoHit;
        EXPECT_EQ(c.hit, IntersectRaySphere(1.0f, D3DXVECTOR3(0, 0, 5), c.origin, c.direction, &t)) << c.name;
        // The distance is counted in lengths of the direction vector, not in world units: the near
        // side at z = 4 is reached at t = 4 with (0, 0, 1) but at t = 2 with (0, 0, 2).
        EXPECT_NEAR(c.t, t, 1e-5f) << c.name;
    }

    // Scaled X by 2 (Y by 1) doubles the radius; the centre moves with the matrix.
    D3DXMATRIX scale, move, m;
    D3DXMatrixScaling(&scale, 2, 1, 1);
    // Row vectors are multiplied from the left, so the scale applies first and the centre (0, 0,
    // 1) ends at (0, 0, 4).
    m = scale * *D3DXMatrixTranslation(&move, 0, 0, 3);
    float t = kNoHit;
    EXPECT_EQ(1, IntersectRaySphereTransformed(1.0f, D3DXVECTOR3(0, 0, 1), m, D3DXVECTOR3(0, 1.5f, 0),
                                               D3DXVECTOR3(0, 0, 1), &t));
    // At height 1.5 the ray would pass over a sphere of radius 1, so a hit needs the doubled
    // radius. The entry is 4 - sqrt(1.75), about 2.68.
    EXPECT_NEAR(4.0f - std::sqrt(4.0f - 2.25f), t, 1e-5f);
}

TEST(Geometry, RayAgainstBox)
{
    struct Case {
        const char* name;
        D3DXVECTOR3 origin, direction;
        int32_t hit;
        float t;
    };
    // Box of half extents (1, 2, 3) at (10, 0, 0).
    const Case cases[] = {
        {"from outside: entry", {0, 0, 0}, {1, 0, 0}, 1, 9},
        {"direction not unit", {0, 0, 0}, {4, 0, 0}, 1, 2.25f},
        {"from inside: exit", {10, 0, 0}, {0, 1, 0}, 1, 2},
        {"parallel outside a slab", {0, 2.5f, 0}, {1, 0, 0}, 0, kNoHit},
        {"parallel on the face", {0, 2, 0}, {1, 0, 0}, 1, 9},
        {"pointing away", {0, 0, 0}, {-1, 0, 0}, 0, kNoHit},
        {"diagonal: the later slab entry", {7, -3, 0}, {1, 1, 0}, 1, 2},
        {"zero direction inside", {10, 0, 0}, {0, 0, 0}, 0, kNoHit},
        {"zero direction outside", {0, 0, 0}, {0, 0, 0}, 0, kNoHit},
    };
    // The slabs are x from 9 to 11, y from -2 to 2 and z from -3 to 3. The diagonal ray from (7,
    // -3, 0) enters y at t = 1 and x at t = 2, and it is inside the box only from the later one.
    const OrientedBox box = AxisBox(D3DXVECTOR3(10, 0, 0), 1, 2, 3);
    for (const Case& c : cases) {
        float t = kNoHit;
        EXPECT_EQ(c.hit, IntersectRayBox(box, c.origin, c.direction, &t)) << c.name;
        EXPECT_NEAR(c.t, t, 1e-5f) << c.name;
    }

    // Carried by a matrix that turns it a quarter about Z and doubles it: the long side now lies along X.
    D3DXMATRIX turn, scale;
    D3DXMatrixRotationZ(&turn, D3DX_PI / 2);
    D3DXMatrixScaling(&scale, 2, 2, 2);
    const D3DXMATRIX m = turn * scale;
    float t = kNoHit;
    ASSERT_EQ(1, IntersectRayBoxTransformed(AxisBox(D3DXVECTOR3(0, 0, 0), 1, 2, 3), m, D3DXVECTOR3(-10, 0, 0),
                                            D3DXVECTOR3(1, 0, 0), &t));
    // The quarter turn lays the half extent 2 along X and the scale makes it 4, so the ray from x
    // = -10 enters at x = -4.
    EXPECT_NEAR(6.0f, t, 1e-4f);
}

TEST(Geometry, TransformOrientedBoxKeepsUnitAxes)
{
    D3DXMATRIX scale, turn, move;
    D3DXMatrixScaling(&scale, 2, 3, 4);
    D3DXMatrixRotationZ(&turn, D3DX_PI / 2);
    D3DXMatrixTranslation(&move, 1, 2, 3);
    const D3DXMATRIX m = scale * turn * move;
    OrientedBox out;
    // The centre goes from (1, 0, 0) to (2, 0, 0) by the scale, to (0, 2, 0) by the turn and to
    // (1, 4, 3) by the move. The scale must end up in the half extents, 1 * 2, 1 * 3 and 0.5 * 4,
    // because the axes have to stay unit length.
    EXPECT_EQ(&out, TransformOrientedBox(&out, AxisBox(D3DXVECTOR3(1, 0, 0), 1, 1, 0.5f), m));
    EXPECT_NEAR(1.0f, out.vCenter.x, 1e-5f);
    EXPECT_NEAR(4.0f, out.vCenter.y, 1e-5f);
    EXPECT_NEAR(3.0f, out.vCenter.z, 1e-5f);
    EXPECT_NEAR(2.0f, out.fHalfX, 1e-5f);
    EXPECT_NEAR(3.0f, out.fHalfY, 1e-5f);
    EXPECT_NEAR(2.0f, out.fHalfZ, 1e-5f);
    EXPECT_NEAR(1.0f, out.vAxis[0].y, 1e-5f);   // X turned onto Y
    EXPECT_NEAR(-1.0f, out.vAxis[1].x, 1e-5f);  // Y turned onto -X
    EXPECT_NEAR(1.0f, D3DXVec3Length(&out.vAxis[2]), 1e-6f);
}

TEST(Geometry, ClipRaySlab)
{
    struct Case {
        float denominator, numerator, enter, exit;
        int32_t accepted;
        float newEnter, newExit;
    };
    const Case cases[] = {
        {2, 4, 0, 10, 1, 2, 10},   // raises the entry
        {2, -4, 1, 10, 1, 1, 10},  // entry already later
        {2, 30, 0, 10, 0, 0, 10},  // beyond the exit
        {-2, -4, 0, 10, 1, 0, 2},  // lowers the exit
        {-2, 1, 0, 10, 0, 0, 10},  // before the entry
        {0, 0, 0, 10, 1, 0, 10},   // parallel, on the boundary
        {0, 1, 0, 10, 0, 0, 10},   // parallel, outside
    };
    for (const Case& c : cases) {
        float enter = c.enter, exit = c.exit;
        // The crossing lies at numerator / denominator. A positive denominator makes it an entry
        // and a negative one an exit: 4 / 2 raises the entry to 2, while -4 / -2 lowers the exit
        // to 2. With a zero denominator only the sign of the numerator decides.
        EXPECT_EQ(c.accepted, ClipRaySlab(c.denominator, c.numerator, &enter, &exit));
        // After a rejection the interval is not checked, so callers should not rely on its values.
        if (c.accepted) {
            EXPECT_EQ(c.newEnter, enter);
            EXPECT_EQ(c.newExit, exit);
        }
    }
}

TEST(Geometry, PlayPlaneOverlaps)
{
    const OrientedBox a = AxisBox(D3DXVECTOR3(0, 0, 0), 2, 1, 1);
    struct RectCase {
        const char* name;
        OrientedBox b;
        int32_t overlap;
    };
    const RectCase rects[] = {
        {"apart", AxisBox(D3DXVECTOR3(5, 0, 0), 1, 1, 1), 0},
        {"edges touch", AxisBox(D3DXVECTOR3(3, 0, 0), 1, 1, 1), 1},
        {"z ignored", AxisBox(D3DXVECTOR3(0, 0, 50), 1, 1, 1), 1},
        {"turned, corner clear", TurnedBox(D3DXVECTOR3(3.5f, 1.9f, 0), 1, 1, D3DX_PI / 4), 0},
        {"turned, corner in", TurnedBox(D3DXVECTOR3(3.2f, 0, 0), 1, 1, D3DX_PI / 4), 1},
    };
    for (const RectCase& c : rects) {
        EXPECT_EQ(c.overlap, IntersectRect2D(a, c.b)) << c.name;
        // Swapping the arguments exchanges the straight and the turned box, so the answer must not
        // depend on whose axes are tested first. A unit square turned by 45 degrees reaches 1.414
        // along X: from 3.5 it stops at 2.086, clear of the edge at 2, but from 3.2 it reaches
        // 1.786.
        EXPECT_EQ(c.overlap, IntersectRect2D(c.b, a)) << c.name;
    }

    struct CircleCase {
        const char* name;
        OrientedBox box;
        D3DXVECTOR3 centre;
        float radius;
        int32_t overlap;
    };
    const CircleCase circles[] = {
        {"inside", a, {1, 0, 0}, 0.1f, 1},
        {"touches the edge", a, {3, 0, 0}, 1, 1},
        {"clear of the edge", a, {3.01f, 0, 0}, 1, 0},
        {"clear of the corner", a, {2.8f, 1.8f, 0}, 1, 0},
        {"near the corner", a, {2.6f, 1.6f, 0}, 1, 1},
        // The same rectangle turned a quarter: its long side now runs along Y.
        {"turned box, along its long side", TurnedBox(D3DXVECTOR3(0, 0, 0), 2, 1, D3DX_PI / 2), {0, 2.5f, 0}, 1, 1},
        {"turned box, beside its short side", TurnedBox(D3DXVECTOR3(0, 0, 0), 2, 1, D3DX_PI / 2), {2.5f, 0, 0}, 1, 0},
        {"turned other way", TurnedBox(D3DXVECTOR3(0, 0, 0), 2, 1, -D3DX_PI / 2), {0, -2.5f, 0}, 1, 1},
    };
    for (const CircleCase& c : circles) {
        // The corner cases need a true distance to the corner (2, 1): (2.8, 1.8) is about 1.13
        // away and clear, (2.6, 1.6) about 0.85 and touching. Merely widening the rectangle by the
        // radius would accept both.
        EXPECT_EQ(c.overlap, IntersectSphereRect2D(c.box, c.radius, c.centre)) << c.name;
    }
}

TEST(Geometry, TextureMatrices)
{
    D3DXMATRIX m;
    MatrixTexTranslation(&m, 0.25f, -0.5f);
    // The shift sits in the third row rather than the fourth, because a texture coordinate is
    // treated as (u, v, 1).
    EXPECT_EQ(D3DXMATRIX(1, 0, 0, 0, 0, 1, 0, 0, 0.25f, -0.5f, 1, 0, 0, 0, 0, 1), m);
    MatrixTexRotation(&m, D3DX_PI / 2);
    // (u, v, 1) turns (1, 0) onto (0, 1).
    D3DXVECTOR3 uv(1, 0, 1), out;
    // TransformNormal leaves out the fourth row, and the third component 1 brings in the row that
    // holds a texture shift.
    D3DXVec3TransformNormal(&out, &uv, &m);
    EXPECT_NEAR(0.0f, out.x, 1e-6f);
    EXPECT_NEAR(1.0f, out.y, 1e-6f);
    EXPECT_EQ(1.0f, m._33);
    // No shift in the third row means that the turn is about the texture's origin, not its middle.
    EXPECT_EQ(0.0f, m._31);
}
