// Reference images of the immediate drawing through the shared buffers, under the offscreen driver.
#include "DeviceFixture.h"
#include "engine/core/Vec3Array.h"
#include "engine/render/Camera.h"
#include "engine/render/DrawGeometry.h"
#include "engine/render/ParticleEmitter.h"
#include "engine/render/SharedBuffer.h"

#include <vector>

namespace {

// Each test fills one of three shared buffers through Draw and then checks single pixels, a stored
// reference picture or both. The buffers differ in vertex format, so the Vertex type given to Draw
// has to match the format of the buffer passed with it. SetUp builds them once per test on a fresh
// device, and TearDown releases whatever Shared has created, including buffers a test made for
// itself.
class ImmediateDraw : public DeviceTest {
protected:
    void SetUp() override
    {
        DeviceTest::SetUp();
        CreateDevice();
        // The counts are vertices, not bytes, and must cover the largest request made of each
        // buffer: 24 for the screen, 6 * 300 = 1800 for the world and 6 * 16 = 96 for the mesh.
        m_Screen = Shared(64, kFvfPRC2T1);
        m_World = Shared(4096, kFvfPCT2);
        m_Mesh = Shared(256, kFvfPNT1);
        // Direct3D starts with lighting on, which would replace the plain vertex colours; with
        // culling off as well, the winding of a shape cannot hide it.
        m_pDevice->SetRenderState(D3DRS_LIGHTING, FALSE);
        m_pDevice->SetRenderState(D3DRS_CULLMODE, D3DCULL_NONE);
    }
    void TearDown() override
    {
        for (IDirect3DVertexBuffer8* buffer : m_Buffers) {
            buffer->Release();
        }
        DeviceTest::TearDown();
    }

    // The returned SharedBuffer holds a plain pointer, while the reference to release stays in
    // m_Buffers, so callers must not release it themselves. The size uses one stride for whichever
    // format is asked for. The check is an EXPECT because an ASSERT cannot be used in a function
    // that returns a value.
    SharedBuffer Shared(uint32_t count, DWORD fvf)
    {
        IDirect3DVertexBuffer8* buffer = nullptr;
        EXPECT_EQ(S_OK, m_pDevice->CreateVertexBuffer(count * kVertexStride, D3DUSAGE_WRITEONLY, fvf, D3DPOOL_SYSTEMMEM,
                                                      &buffer));
        m_Buffers.push_back(buffer);
        return SharedBuffer{buffer, count, fvf};
    }

    // A camera at (0, 0, -5) looking along +z, 90 degrees high, sent to the device.
    void ApplyCamera(CCamera* camera)
    {
        // The stored matrices are sent as they stand, so a camera that was moved needs
        // UpdateMatrices first.
        m_pDevice->SetTransform(D3DTS_VIEW, &camera->m_mView);
        m_pDevice->SetTransform(D3DTS_PROJECTION, &camera->m_mProjection);
        D3DXMATRIX identity;
        m_pDevice->SetTransform(D3DTS_WORLD, D3DXMatrixIdentity(&identity));
    }

    // The primitive count comes from the vertices written, not from the room asked for: (written -
    // extra) / perPrimitive. A strip passes 1 and 2, so 4 vertices give 2 triangles; a triangle
    // list passes 3 and 0, so 18 give 6; a line list passes 2 and 0, so 24 give 12. The
    // subtraction is unsigned, so written must not be below extra.
    template <typename Vertex, typename Fill>
    HRESULT Draw(const SharedBuffer& shared, uint32_t needed, D3DPRIMITIVETYPE type, uint32_t perPrimitive,
                 uint32_t extra, Fill fill)
    {
        return DrawShared<Vertex>(m_pDevice, shared, needed, fill, [&](uint32_t written) {
            return m_pDevice->DrawPrimitive(type, 0, (written - extra) / perPrimitive);
        });
    }

    SharedBuffer m_Screen{}, m_World{}, m_Mesh{};
    std::vector<IDirect3DVertexBuffer8*> m_Buffers;
    // Half of the 90 degrees is 45, so at z = 0, five units from the eye, the picture reaches five
    // units up and down.
    CCamera m_Camera{0, 0, -5, 0, 0, 0, 1, 1.0f, 100.0f, 5.0f, D3DX_PI / 2, 1.0f, 0};
};

TEST_F(ImmediateDraw, ScreenQuadIsPixelExact)
{
    // The left edge at 9.5 plus a width of 20 ends at 29.5, and the top at 11.5 plus a height of
    // 30 ends at 41.5.
    ASSERT_EQ(S_OK, Draw<VertexPRC2T1>(m_Screen, 4, D3DPT_TRIANGLESTRIP, 1, 2, [](VertexPRC2T1* v) {
                  return BuildQuad2D(v, D3DXVECTOR3(9.5f, 11.5f, 0.5f), 20, 30, 0xFFFF8000u, 0, 0, 1, 1);
              }));
    // Pixel centres sit at integer coordinates; with the edges half-way between them no fill-rule tie
    // decides, and exactly the pixels 10..29 x 12..41 are covered.
    EXPECT_EQ(0xFF8000u, Pixel(10, 12));
    EXPECT_EQ(0xFF8000u, Pixel(29, 41));
    // One pixel beyond the left, right, top and bottom edges in turn, which would light up if the
    // quad were a pixel too large.
    EXPECT_EQ(0u, Pixel(9, 12));
    EXPECT_EQ(0u, Pixel(30, 12));
    EXPECT_EQ(0u, Pixel(10, 11));
    EXPECT_EQ(0u, Pixel(10, 42));
    ExpectReference("render_quad2d");
}

TEST_F(ImmediateDraw, RotatedSpriteAndText)
{
    // A 16 x 8 font picture: 'A' is the left half (white with a red bar on top), 'B' the right half (green).
    std::vector<uint32_t> texels(16 * 8);
    for (int y = 0; y < 8; ++y) {
        for (int x = 0; x < 16; ++x) {
            texels[y * 16 + x] = x < 8 ? (y < 2 ? 0xFFFF0000u : 0xFFFFFFFFu) : 0xFF00FF00u;
        }
    }
    m_pDevice->SetTexture(0, Texture(16, 8, texels));
    // Point sampling keeps the texels unmixed, so the exact colour checks below hold right up to
    // the border between the two letters.
    m_pDevice->SetTextureStageState(0, D3DTSS_MINFILTER, D3DTEXF_POINT);
    m_pDevice->SetTextureStageState(0, D3DTSS_MAGFILTER, D3DTEXF_POINT);
    CFontCell cells[256] = {};
    cells[0] = CFontCell{0, 0, 0, 8};
    cells[static_cast<uint8_t>('A')] = CFontCell{0, 0, 8, 8};
    cells[static_cast<uint8_t>('B')] = CFontCell{8, 0, 8, 8};
    const TextLayout layout{cells, 16, 8, 1.0f, 1.0f, 2.0f};
    // Room is asked for six vertices per character, the line break included, which makes 24 for
    // the four characters.
    ASSERT_EQ(S_OK, Draw<VertexPRC2T1>(m_Screen, 6 * 4, D3DPT_TRIANGLELIST, 3, 0, [&](VertexPRC2T1* v) {
                  return BuildText2D(v, D3DXVECTOR3(3.5f, 3.5f, 0.5f), "AB\nA", 4, layout, 0xFFFFFFFFu, nullptr);
              }));
    // The quad reuses the screen buffer from its start, which is possible because the text has
    // already been drawn. The font picture is still bound to stage 0, and the angle is 30 degrees
    // in radians.
    ASSERT_EQ(S_OK, Draw<VertexPRC2T1>(m_Screen, 4, D3DPT_TRIANGLESTRIP, 1, 2, [](VertexPRC2T1* v) {
                  return BuildRotatedQuad2D(v, D3DXVECTOR3(44, 44, 0.5f), 24, 12, 0xFFFFFFFFu, D3DX_PI / 6);
              }));
    EXPECT_EQ(0xFF0000u, Pixel(4, 4));   // A's red bar
    // A covers 3.5 to 11.5, and the spacing moves the start of B to 13.5, so column 12 is empty
    // and column 14 is green.
    EXPECT_EQ(0x00FF00u, Pixel(14, 8));  // B after the spacing of 2
    EXPECT_EQ(0u, Pixel(12, 8));         // the gap
    // The first line starts at 3.5 and a cell is 8 high, so the second starts at 11.5 and row 12
    // shows the red bar again.
    EXPECT_EQ(0xFF0000u, Pixel(4, 12));  // the second line starts one cell lower
    ExpectReference("render_text2d");
}

TEST_F(ImmediateDraw, CameraFacingText)
{
    ApplyCamera(&m_Camera);
    // A camera turned a little about Y: the text still faces it.
    m_Camera.SetPosition(D3DXVECTOR3(-2, 0, -5));
    m_Camera.SetTarget(D3DXVECTOR3(0, 0, 0));
    // The rebuild has to come before ApplyCamera, which would otherwise send the view from before
    // the move.
    m_Camera.UpdateMatrices();
    ApplyCamera(&m_Camera);
    std::vector<uint32_t> texels(16 * 8);
    for (int y = 0; y < 8; ++y) {
        for (int x = 0; x < 16; ++x) {
            // A is red above white, so a picture turned upside down would show. B is a checker of
            // single texels: (8, 0) has an even sum and is yellow, (9, 0) is blue.
            texels[y * 16 + x] =
                x < 8 ? (y < 4 ? 0xFFFF0000u : 0xFFFFFFFFu) : ((x + y) % 2 ? 0xFF0000FFu : 0xFFFFFF00u);
        }
    }
    m_pDevice->SetTexture(0, Texture(16, 8, texels));
    m_pDevice->SetTextureStageState(0, D3DTSS_MINFILTER, D3DTEXF_POINT);
    m_pDevice->SetTextureStageState(0, D3DTSS_MAGFILTER, D3DTEXF_POINT);
    CFontCell cells[256] = {};
    cells[0] = CFontCell{0, 0, 0, 8};
    cells[static_cast<uint8_t>('A')] = CFontCell{0, 0, 8, 8};
    cells[static_cast<uint8_t>('B')] = CFontCell{8, 0, 8, 8};
    const TextLayout layout{cells, 16, 8, 0.25f, 0.25f, 1.0f};
    D3DXMATRIX w;
    // BuildText3D is given no position; the place (-2, -1, 0) and the turn towards the camera come
    // from the world matrix alone.
    m_pDevice->SetTransform(D3DTS_WORLD, CameraFacingMatrix(&w, m_Camera, D3DXVECTOR3(-2, -1, 0)));
    ASSERT_EQ(S_OK, Draw<VertexPCT2>(m_World, 18, D3DPT_TRIANGLELIST, 3, 0,
                                     [&](VertexPCT2* v) { return BuildText3D(v, "ABA", 3, layout, 0xFFFFFFFFu); }));
    ExpectReference("render_text3d", 2);
}

TEST_F(ImmediateDraw, BillboardAndWireShapes)
{
    ApplyCamera(&m_Camera);
    D3DXMATRIX w;
    m_pDevice->SetTransform(D3DTS_WORLD, CameraFacingMatrix(&w, m_Camera, D3DXVECTOR3(-2, 2, 0)));
    ASSERT_EQ(S_OK, Draw<VertexPCT2>(m_World, 4, D3DPT_TRIANGLESTRIP, 1, 2,
                                     [](VertexPCT2* v) { return BuildBillboard(v, 1.0f, 0.5f, 0xFF00C0FFu); }));
    D3DXMATRIX identity;
    // The wire shapes are given their centres in world coordinates, so the billboard's matrix must
    // be gone before they are drawn.
    m_pDevice->SetTransform(D3DTS_WORLD, D3DXMatrixIdentity(&identity));
    // With r about 0.707 the first two axes have length 1 and stand at 45 degrees in the x-y
    // plane.
    const float r = std::sqrt(0.5f);
    const D3DXVECTOR3 axes[3] = {{r, r, 0}, {-r, r, 0}, {0, 0, 1}};
    ASSERT_EQ(S_OK, Draw<VertexPCT2>(m_World, 24, D3DPT_LINELIST, 2, 0, [&](VertexPCT2* v) {
                  return BuildWireBox(v, D3DXVECTOR3(2, 2, 0), D3DXVECTOR3(1, 0.5f, 1), axes, 0xFFFFFF00u);
              }));
    const uint32_t n = 12;
    // Draw can issue just one primitive run, so the sphere calls DrawShared itself. With n = 12
    // there are three rings of 13 vertices, 39 in all, starting at 0, 13 and 26. Each is a strip
    // of its own with 12 lines, since a single strip would also join the rings to each other.
    ASSERT_EQ(S_OK, DrawShared<VertexPCT2>(
                        m_pDevice, m_World, 3 * n + 3,
                        [&](VertexPCT2* v) { return BuildWireSphere(v, D3DXVECTOR3(0, -2, 0), 1.5f, 0xFFFF00FFu, n); },
                        [&](uint32_t) {
                            m_pDevice->DrawPrimitive(D3DPT_LINESTRIP, 0, n);
                            m_pDevice->DrawPrimitive(D3DPT_LINESTRIP, n + 1, n);
                            return m_pDevice->DrawPrimitive(D3DPT_LINESTRIP, 2 * n + 2, n);
                        }));
    ExpectReference("render_billboard_wire", 2);
}

TEST_F(ImmediateDraw, SmoothGridMeshFrontAndBack)
{
    ApplyCamera(&m_Camera);
    // A 5 x 5 sheet bulging towards the camera, lit from the camera's side.
    std::vector<D3DXVECTOR3> points;
    for (int j = 0; j < 5; ++j) {
        for (int i = 0; i < 5; ++i) {
            const float x = i - 2.0f, y = j - 2.0f;
            // The height is 0 in the middle and 0.2 * (4 + 4) = 1.6 at the corners, and the camera
            // looks from negative z, so the middle is nearest to it.
            points.emplace_back(x * 1.5f, y * 1.5f, 0.2f * (x * x + y * y));
        }
    }
    m_pDevice->SetRenderState(D3DRS_LIGHTING, TRUE);
    D3DLIGHT8 light = {};
    light.Type = D3DLIGHT_DIRECTIONAL;
    light.Diffuse = D3DCOLORVALUE{1, 1, 1, 1};
    light.Direction = D3DVECTOR{0.3f, -0.3f, 1};
    m_pDevice->SetLight(0, &light);
    m_pDevice->LightEnable(0, TRUE);
    D3DMATERIAL8 material = {};
    material.Diffuse = D3DCOLORVALUE{0.2f, 0.8f, 0.4f, 1};
    m_pDevice->SetMaterial(&material);
    // This test needs culling, which the fixture turned off: triangles running counter-clockwise
    // on the screen are now dropped.
    m_pDevice->SetRenderState(D3DRS_CULLMODE, D3DCULL_CCW);
    for (int32_t back : {0, 1}) {
        // 5 x 5 points enclose 4 x 4 = 16 cells of two triangles, hence 6 * 16 vertices. The
        // second pass overwrites the first in the buffer after that has been drawn.
        ASSERT_EQ(S_OK, Draw<VertexPNT1>(m_Mesh, 6 * 16, D3DPT_TRIANGLELIST, 3, 0, [&](VertexPNT1* v) {
                      return BuildGridMesh(v, points.data(), sizeof(D3DXVECTOR3), 5, 5, 1, back);
                  }));
    }
    ExpectReference("render_grid_mesh", 2);
}

TEST_F(ImmediateDraw, SeededEmitterAndRibbon)
{
    ApplyCamera(&m_Camera);
    CParticleEmitterCone cone;
    // The fixed seed 1234 makes the random spread repeatable, without which no reference picture
    // could match.
    ASSERT_EQ(S_OK, cone.Init(300, 1234));
    cone.SetEmitRate(200.0f);
    cone.SetSpeed(3.0f);
    cone.SetSpeedSpread(0.5f);
    cone.SetYaw(D3DX_PI / 2);  // the axis turned onto +x, then rolled all round: a burst in the x-y plane
    cone.SetYawSpread(0.3f);
    cone.SetSize(0.4f);
    cone.SetSizeSpread(0.5f);
    cone.SetLife(2.0f);
    cone.SetColor(0xFFFFA040u);
    cone.SetPosition(-1, -1, 0);
    CAffectorGravity gravity;
    gravity.SetStrength(2.0f);
    cone.AddAffector(&gravity);
    // 30 steps of 0.05 add up to 1.5, and at a rate of 200 that emits the 300 particles expected
    // below. The life of 2.0 is longer than the whole run, so none has expired by then.
    for (int i = 0; i < 30; ++i) {
        double dt = 0.05;
        cone.Update(&dt);
    }
    ASSERT_EQ(300u, cone.GetParticleCount());
    ASSERT_EQ(S_OK, Draw<VertexPCT2>(m_World, 6 * 300, D3DPT_TRIANGLELIST, 3, 0,
                                     [&](VertexPCT2* v) { return BuildParticleQuads(v, cone, 1.0f, 1.0f, m_Camera); }));

    CVec3Array points;
    for (int i = 0; i < 8; ++i) {
        // Eight points 45 degrees apart on a circle of radius 1 around (2.5, 2.5), starting at
        // (3.5, 2.5).
        const float a = i * D3DX_PI / 4;
        points.Add(D3DVECTOR{2.5f + std::cos(a), 2.5f + std::sin(a), 0});
    }
    points.SetClosed(1);
    // Closing the ribbon repeats the first pair of vertices: 2 * (8 + 1) = 18, drawn as 16
    // triangles.
    ASSERT_EQ(S_OK, Draw<VertexPCT2>(m_World, 18, D3DPT_TRIANGLESTRIP, 1, 2, [&](VertexPCT2* v) {
                  return BuildRibbon(v, points, m_Camera.m_vEye, 0.3f, 0xFF40FF40u);
              }));
    ExpectReference("render_particles_ribbon", 2);
}

TEST_F(ImmediateDraw, TooSmallBufferDrawsNothing)
{
    // One vertex short of the 24 a wire box takes. The flag set inside the callback shows that the
    // refusal comes before any vertex is written.
    const SharedBuffer small = Shared(23, kFvfPCT2);
    const D3DXVECTOR3 axes[3] = {{1, 0, 0}, {0, 1, 0}, {0, 0, 1}};
    bool filled = false;
    EXPECT_EQ(D3DERR_INVALIDCALL, Draw<VertexPCT2>(small, 24, D3DPT_LINELIST, 2, 0, [&](VertexPCT2* v) {
                  filled = true;
                  return BuildWireBox(v, D3DXVECTOR3(0, 0, 0), D3DXVECTOR3(1, 1, 1), axes, 0xFFFFFFFFu);
              }));
    EXPECT_FALSE(filled);
    // This one is built by hand instead of through Shared, so no null pointer gets into the list
    // that TearDown releases.
    const SharedBuffer none{nullptr, 0, kFvfPCT2};
    EXPECT_EQ(D3DERR_INVALIDCALL, Draw<VertexPCT2>(none, 4, D3DPT_TRIANGLESTRIP, 1, 2, [&](VertexPCT2* v) {
                  filled = true;
                  return BuildBillboard(v, 1, 1, 0);
              }));
    EXPECT_FALSE(filled);
    for (uint32_t p : Pixels()) {
        ASSERT_EQ(0u, Rgb(p));
    }
}

}  // namespace
