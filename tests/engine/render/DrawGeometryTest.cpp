#include "engine/render/DrawGeometry.h"

#include "engine/core/Vec3Array.h"
#include "engine/render/Camera.h"
#include "engine/render/ParticleEmitter.h"

#include <gtest/gtest.h>

#include <memory>
#include <set>
#include <tuple>
#include <vector>

namespace {

// A font of 10-texel cells in a 64 x 32 texture: 'A' 8 wide at (0, 0), 'B' 6 wide at (8, 0), 'C' 5 wide at
// (14, 0), the line feed 3 wide at (40, 0), byte 200 4 wide at (20, 10); every other cell 0 wide.
struct TestFont {
    TestFont()
    {
        for (CFontCell& cell : cells) {
            cell = CFontCell{0, 0, 0, 10};
        }
        cells[static_cast<uint8_t>('A')] = CFontCell{0, 0, 8, 10};
        cells[static_cast<uint8_t>('B')] = CFontCell{8, 0, 6, 10};
        cells[static_cast<uint8_t>('C')] = CFontCell{14, 0, 5, 10};
        cells[static_cast<uint8_t>('\n')] = CFontCell{40, 0, 3, 10};
        cells[200] = CFontCell{20, 10, 4, 10};
    }
    TextLayout Layout(float scaleX, float scaleY, float spacing) const
    {
        return TextLayout{cells, 64, 32, scaleX, scaleY, spacing};
    }
    CFontCell cells[256];
};

D3DXVECTOR3 Pos(const VertexPCT2& v) { return D3DXVECTOR3(v.x, v.y, v.z); }
D3DXVECTOR3 Pos(const VertexPNT1& v) { return D3DXVECTOR3(v.x, v.y, v.z); }
D3DXVECTOR3 Normal(const VertexPNT1& v) { return D3DXVECTOR3(v.nx, v.ny, v.nz); }

void ExpectVecNear(const D3DXVECTOR3& expected, const D3DXVECTOR3& actual, float eps = 1e-5f)
{
    EXPECT_NEAR(expected.x, actual.x, eps);
    EXPECT_NEAR(expected.y, actual.y, eps);
    EXPECT_NEAR(expected.z, actual.z, eps);
}

// A camera at the origin looking along +x: its right is world -z, its up world +y.
std::unique_ptr<CCamera> SideCamera()
{
    auto camera = std::make_unique<CCamera>(0, 0, 0, 0, 0, 0, 1, 1.0f, 100.0f, 1.0f, D3DX_PI / 4, 1.0f, 0);
    camera->SetTarget(D3DXVECTOR3(5, 0, 0));
    camera->UpdateMatrices();
    return camera;
}

}  // namespace

TEST(DrawGeometry, ScreenQuads)
{
    VertexPRC2T1 v[4];
    ASSERT_EQ(4u, BuildQuad2D(v, D3DXVECTOR3(10, 20, 0.5f), 30, 40, 0x80FF0000u, 0.25f, 0.0f, 0.75f, 1.0f));
    const float expected[4][4] = {{10, 20, 0.25f, 0}, {40, 20, 0.75f, 0}, {10, 60, 0.25f, 1}, {40, 60, 0.75f, 1}};
    for (int k = 0; k < 4; ++k) {
        EXPECT_EQ(expected[k][0], v[k].x);
        EXPECT_EQ(expected[k][1], v[k].y);
        EXPECT_EQ(0.5f, v[k].z);
        EXPECT_EQ(1.0f, v[k].rhw);
        EXPECT_EQ(0x80FF0000u, v[k].color);
        EXPECT_EQ(0u, v[k].specular);
        EXPECT_EQ(expected[k][2], v[k].u);
        EXPECT_EQ(expected[k][3], v[k].v);
    }

    // Angle 0 gives the same rectangle as the plain quad with texture coordinates 0 to 1.
    VertexPRC2T1 r[4], q[4];
    BuildRotatedQuad2D(r, D3DXVECTOR3(25, 40, 0.4f), 30, 40, 0xFFFFFFFFu, 0.0f);
    BuildQuad2D(q, D3DXVECTOR3(10, 20, 0.4f), 30, 40, 0xFFFFFFFFu, 0, 0, 1, 1);
    for (int k = 0; k < 4; ++k) {
        EXPECT_FLOAT_EQ(q[k].x, r[k].x);
        EXPECT_FLOAT_EQ(q[k].y, r[k].y);
        EXPECT_EQ(q[k].z, r[k].z);
        EXPECT_EQ(q[k].u, r[k].u);
        EXPECT_EQ(q[k].v, r[k].v);
    }
    // A quarter turn is clockwise on a y-down screen: the top-left corner goes to the top-right.
    BuildRotatedQuad2D(r, D3DXVECTOR3(100, 100, 0), 20, 10, 0xFFFFFFFFu, D3DX_PI / 2);
    EXPECT_NEAR(105.0f, r[0].x, 1e-4f);
    EXPECT_NEAR(90.0f, r[0].y, 1e-4f);
}

TEST(DrawGeometry, ScreenTextLayout)
{
    const TestFont font;
    std::vector<VertexPRC2T1> v(6 * 8);
    const char text[] = "AB\nC";
    ASSERT_EQ(
        18u, BuildText2D(v.data(), D3DXVECTOR3(100, 50, 0.5f), text, 4, font.Layout(2, 1.5f, 1), 0xFF00FF00u, nullptr));
    // A: two clockwise triangles over x 100..116, y 50..65; texture 0..8 of 64, 0..10 of 32.
    const float a[6][4] = {{100, 50, 0, 0},      {116, 50, 0.125f, 0},       {100, 65, 0, 0.3125f},
                           {116, 50, 0.125f, 0}, {116, 65, 0.125f, 0.3125f}, {100, 65, 0, 0.3125f}};
    for (int k = 0; k < 6; ++k) {
        EXPECT_EQ(a[k][0], v[k].x) << k;
        EXPECT_EQ(a[k][1], v[k].y) << k;
        EXPECT_EQ(a[k][2], v[k].u) << k;
        EXPECT_EQ(a[k][3], v[k].v) << k;
    }
    // B follows after the spacing times the x scale; the line feed draws nothing; C starts the next line.
    EXPECT_EQ(118.0f, v[6].x);
    EXPECT_EQ(130.0f, v[7].x);
    EXPECT_EQ(100.0f, v[12].x);
    EXPECT_EQ(65.0f, v[12].y);
    EXPECT_EQ(80.0f, v[14].y);
    EXPECT_EQ(14.0f / 64.0f, v[12].u);

    // Bytes above 127 select the upper cells.
    const char high[] = {static_cast<char>(200)};
    ASSERT_EQ(6u, BuildText2D(v.data(), D3DXVECTOR3(0, 0, 0), high, 1, font.Layout(1, 1, 0), 0, nullptr));
    EXPECT_EQ(20.0f / 64.0f, v[0].u);
    EXPECT_EQ(10.0f / 32.0f, v[0].v);
    EXPECT_EQ(4.0f, v[1].x);

    // The transformed form lays out the same and then moves every vertex.
    D3DXMATRIX shift;
    D3DXMatrixTranslation(&shift, 5, -5, 0.25f);
    ASSERT_EQ(6u, BuildText2D(v.data(), D3DXVECTOR3(100, 50, 0.5f), "A", 1, font.Layout(2, 1.5f, 1), 0, &shift));
    EXPECT_EQ(121.0f, v[4].x);
    EXPECT_EQ(60.0f, v[4].y);
    EXPECT_EQ(0.75f, v[4].z);
    EXPECT_EQ(1.0f, v[4].rhw);

    // Width: every byte counts its cell and the spacing, both scaled.
    EXPECT_EQ(2 * (8 + 6) + 4.0f, MeasureText("AB", 2, font.cells, 2, 1));
    EXPECT_EQ(8 + 3 + 5 + 3.0f, MeasureText("A\nC", 3, font.cells, 1, 1));
    EXPECT_EQ(0.0f, MeasureText("AB", 0, font.cells, 2, 1));
}

TEST(DrawGeometry, CameraFacingQuadsAndText)
{
    const auto cameraHolder = SideCamera();
    const CCamera& camera = *cameraHolder;
    D3DXMATRIX w;
    CameraFacingMatrix(&w, camera, D3DXVECTOR3(5, 1, 2));
    // The frame's x is the camera's right (world -z), its y the camera's up, anchored at the position.
    D3DXVECTOR3 p;
    const D3DXVECTOR3 localX(1, 0, 0), localY(0, 1, 0);
    ExpectVecNear(D3DXVECTOR3(5, 1, 1), *D3DXVec3TransformCoord(&p, &localX, &w));
    ExpectVecNear(D3DXVECTOR3(5, 2, 2), *D3DXVec3TransformCoord(&p, &localY, &w));
    // Seen through the camera, the frame's axes are the view's axes.
    const D3DXMATRIX toView = w * camera.m_mView;
    D3DXVECTOR3 origin, right;
    const D3DXVECTOR3 zero(0, 0, 0);
    D3DXVec3TransformCoord(&origin, &zero, &toView);
    D3DXVec3TransformCoord(&right, &localX, &toView);
    ExpectVecNear(D3DXVECTOR3(1, 0, 0), right - origin);

    VertexPCT2 b[4];
    ASSERT_EQ(4u, BuildBillboard(b, 2, 3, 0xFF112233u));
    ExpectVecNear(D3DXVECTOR3(-2, 3, 0), Pos(b[0]));
    ExpectVecNear(D3DXVECTOR3(2, -3, 0), Pos(b[3]));
    EXPECT_EQ(1.0f, b[3].u0);
    EXPECT_EQ(1.0f, b[3].v0);

    // 3D text: the position is the bottom-left corner, and a line feed is drawn as its own cell.
    const TestFont font;
    std::vector<VertexPCT2> v(18);
    ASSERT_EQ(18u, BuildText3D(v.data(), "A\nB", 3, font.Layout(0.5f, 0.5f, 2), 0xFFFFFFFFu));
    ExpectVecNear(D3DXVECTOR3(0, 0, 0), Pos(v[0]));
    EXPECT_EQ(10.0f / 32.0f, v[0].v0);
    ExpectVecNear(D3DXVECTOR3(0, 5, 0), Pos(v[1]));
    ExpectVecNear(D3DXVECTOR3(4, 5, 0), Pos(v[4]));
    ExpectVecNear(D3DXVECTOR3(5, 0, 0), Pos(v[6]));  // the line feed's cell after the spacing
    EXPECT_EQ(40.0f / 64.0f, v[6].u0);
    ExpectVecNear(D3DXVECTOR3(7.5f, 0, 0), Pos(v[12]));
    EXPECT_EQ(0.0f, v[12].u1);
}

TEST(DrawGeometry, WireShapes)
{
    const D3DXVECTOR3 axes[3] = {{1, 0, 0}, {0, 1, 0}, {0, 0, 1}};
    VertexPCT2 box[24];
    ASSERT_EQ(24u, BuildWireBox(box, D3DXVECTOR3(1, 2, 3), D3DXVECTOR3(1, 2, 3), axes, 0xFFFF0000u));
    // Twelve distinct edges of the box from (0, 0, 0) to (2, 4, 6), each of one axis' length.
    std::set<std::tuple<float, float, float, float, float, float>> edges;
    for (int k = 0; k < 24; k += 2) {
        D3DXVECTOR3 a = Pos(box[k]), b = Pos(box[k + 1]);
        const D3DXVECTOR3 d = b - a;
        EXPECT_EQ(2, (d.x == 0) + (d.y == 0) + (d.z == 0)) << k;
        for (const D3DXVECTOR3& c : {a, b}) {
            EXPECT_TRUE((c.x == 0 || c.x == 2) && (c.y == 0 || c.y == 4) && (c.z == 0 || c.z == 6)) << k;
        }
        if (std::tie(b.x, b.y, b.z) < std::tie(a.x, a.y, a.z)) {
            std::swap(a, b);
        }
        edges.insert(std::make_tuple(a.x, a.y, a.z, b.x, b.y, b.z));
        EXPECT_EQ(0xFFFF0000u, box[k].color);
    }
    EXPECT_EQ(12u, edges.size());
    ExpectVecNear(D3DXVECTOR3(0, 0, 0), Pos(box[0]));
    ExpectVecNear(D3DXVECTOR3(2, 0, 0), Pos(box[1]));
    ExpectVecNear(D3DXVECTOR3(0, 4, 0), Pos(box[8]));

    // n = 4: three rhombi through the axis points; every circle closes on itself.
    VertexPCT2 sphere[15];
    ASSERT_EQ(15u, BuildWireSphere(sphere, D3DXVECTOR3(10, 0, 0), 2, 0xFF00FF00u, 4));
    const D3DXVECTOR3 expected[15] = {{12, 0, 0}, {10, 0, -2}, {8, 0, 0},   {10, 0, 2},  {12, 0, 0},
                                      {12, 0, 0}, {10, 2, 0},  {8, 0, 0},   {10, -2, 0}, {12, 0, 0},
                                      {10, 0, 2}, {10, -2, 0}, {10, 0, -2}, {10, 2, 0},  {10, 0, 2}};
    for (int k = 0; k < 15; ++k) {
        ExpectVecNear(expected[k], Pos(sphere[k]), 1e-5f);
    }
    EXPECT_EQ(3u, BuildWireSphere(sphere, D3DXVECTOR3(0, 0, 0), 1, 0, 0));
}

TEST(DrawGeometry, GridMeshNormalsAndWinding)
{
    // A flat 3 x 3 grid in z = 0 with records of 5 floats (position and two extra values).
    std::vector<float> flat;
    for (int j = 0; j < 3; ++j) {
        for (int i = 0; i < 3; ++i) {
            flat.insert(flat.end(), {static_cast<float>(i), static_cast<float>(j), 0, 99, 99});
        }
    }
    std::vector<VertexPNT1> v(24);
    ASSERT_EQ(24u, BuildGridMesh(v.data(), flat.data(), 5 * sizeof(float), 3, 3, 1, 0));
    for (const VertexPNT1& vertex : v) {
        ExpectVecNear(D3DXVECTOR3(0, 0, -1), Normal(vertex));
    }
    // The first cell's front triangles (A, C, B), (A, D, C) with u = i / 2 and v = 1 - j / 2.
    ExpectVecNear(D3DXVECTOR3(0, 0, 0), Pos(v[0]));
    ExpectVecNear(D3DXVECTOR3(1, 1, 0), Pos(v[1]));
    ExpectVecNear(D3DXVECTOR3(1, 0, 0), Pos(v[2]));
    ExpectVecNear(D3DXVECTOR3(0, 1, 0), Pos(v[4]));
    EXPECT_EQ(0.5f, v[1].u);
    EXPECT_EQ(0.5f, v[1].v);
    // Cells go along a row first (i outer): the second cell is (0, 1).
    ExpectVecNear(D3DXVECTOR3(0, 1, 0), Pos(v[6]));

    ASSERT_EQ(24u, BuildGridMesh(v.data(), flat.data(), 5 * sizeof(float), 3, 3, 1, 1));
    ExpectVecNear(D3DXVECTOR3(1, 1, 0), Pos(v[0]));  // (C, A, B)
    ExpectVecNear(D3DXVECTOR3(0, 0, 0), Pos(v[1]));
    for (const VertexPNT1& vertex : v) {
        ExpectVecNear(D3DXVECTOR3(0, 0, 1), Normal(vertex));
    }
    BuildGridMesh(v.data(), flat.data(), 5 * sizeof(float), 3, 3, 0, 0);
    EXPECT_EQ(D3DXVECTOR3(0, 0, 0), Normal(v[0]));

    // One bent cell: C is lifted, so the two triangles differ; A and C sum both, B and D one each.
    const D3DXVECTOR3 bent[4] = {{0, 0, 0}, {1, 0, 0}, {0, 1, 0}, {1, 1, 1}};  // rows: A B / D C
    ASSERT_EQ(6u, BuildGridMesh(v.data(), bent, sizeof(D3DXVECTOR3), 2, 2, 1, 0));
    const D3DXVECTOR3 acb(0, 1, -1), adc(1, 0, -1);  // (C - A) x (B - A) and (D - A) x (C - A)
    D3DXVECTOR3 both = acb + adc, n;
    ExpectVecNear(*D3DXVec3Normalize(&n, &both), Normal(v[0]));  // A
    ExpectVecNear(n, Normal(v[1]));                              // C
    ExpectVecNear(*D3DXVec3Normalize(&n, &acb), Normal(v[2]));   // B
    ExpectVecNear(*D3DXVec3Normalize(&n, &adc), Normal(v[4]));   // D
}

TEST(DrawGeometry, ParticleQuadsFaceTheCamera)
{
    CParticleEmitterCone cone;
    cone.Init(2, 1);
    cone.SetEmitRate(100.0f);
    cone.SetSize(2.0f);
    cone.SetSpeed(0.0f);
    cone.SetPosition(5, 1, 2);
    double dt = 0.02;
    cone.Update(&dt);
    ASSERT_EQ(2u, cone.GetParticleCount());
    VertexPCT2 v[12];
    ASSERT_EQ(12u, BuildParticleQuads(v, cone, 1.0f, 0.5f, *SideCamera()));
    // Right is world -z and up world +y: R = (0, 0, -0.5), U = (0, 0.25, 0), times the size 2.
    const D3DXVECTOR3 p(5, 1, 2), r(0, 0, -1), u(0, 0.5f, 0);
    const D3DXVECTOR3 corners[6] = {p + u - r, p + u + r, p - u - r, p + u + r, p + r - u, p - u - r};
    const float uv[6][2] = {{0, 0}, {1, 0}, {0, 1}, {1, 0}, {1, 1}, {0, 1}};
    for (int k = 0; k < 6; ++k) {
        ExpectVecNear(corners[k], Pos(v[k]));
        EXPECT_EQ(uv[k][0], v[k].u0);
        EXPECT_EQ(uv[k][1], v[k].v0);
        EXPECT_EQ(0xFFFFFFFFu, v[k].color);
    }
}

TEST(DrawGeometry, RibbonAlongPoints)
{
    CVec3Array points;
    points.Add(D3DVECTOR{0, 0, 0});
    points.Add(D3DVECTOR{3, 0, 0});
    points.Add(D3DVECTOR{3, 4, 0});
    // Seen from far in front (-z), the strip lies in the x-y plane, half the width on each side.
    const D3DXVECTOR3 eye(1, 1, -1000);
    VertexPCT2 v[8];
    ASSERT_EQ(6u, BuildRibbon(v, points, eye, 2.0f, 0xFF0000FFu));
    for (int k = 0; k < 6; k += 2) {
        const D3DXVECTOR3 across = Pos(v[k + 1]) - Pos(v[k]);
        EXPECT_NEAR(2.0f, D3DXVec3Length(&across), 1e-3f) << k;
        EXPECT_NEAR(0.0f, across.z, 1e-2f) << k;
        EXPECT_EQ(1.0f, v[k].v0);
        EXPECT_EQ(0.0f, v[k + 1].v0);
    }
    // u is the arc length; the first side is perpendicular to the first segment.
    EXPECT_EQ(0.0f, v[0].u0);
    EXPECT_EQ(3.0f, v[2].u0);
    EXPECT_EQ(7.0f, v[4].u0);
    EXPECT_NEAR(0.0f, v[0].x, 1e-3f);
    // The corner's side bisects the turn.
    const D3DXVECTOR3 corner = Pos(v[3]) - Pos(v[2]);
    EXPECT_NEAR(std::fabs(corner.x), std::fabs(corner.y), 1e-3f);

    // Closed, three points make eight vertices: the first two again at the end.
    points.SetClosed(1);
    ASSERT_EQ(8u, BuildRibbon(v, points, eye, 2.0f, 0xFF0000FFu));
    EXPECT_EQ(Pos(v[0]), Pos(v[6]));
    EXPECT_EQ(Pos(v[1]), Pos(v[7]));
    EXPECT_EQ(0.0f, v[6].u0);
}
