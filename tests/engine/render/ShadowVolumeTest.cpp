// Shadow volumes: silhouettes of small meshes, and a box's stencil shadow on a plane.
#include <gtest/gtest.h>

#include <array>
#include <cmath>

#include "DeviceFixture.h"
#include "ModelBytes.h"
#include "TestFiles.h"
#include "engine/render/Model.h"
#include "engine/render/Nolt3D.h"
#include "engine/render/ShadowVolume.h"

namespace {

struct Corner {
    float x, y, z;
};

// A mesh of corners and triangles, each triangle turned clockwise as seen from |inside|'s other side.
ModelBytes Mesh(const std::vector<Corner>& corners, std::vector<std::array<uint32_t, 3>> faces, Corner inside,
                Corner normal)
{
    // One frame of bare geometry: the parts of a model that these tests do not need are set to
    // zero, and the counts are taken from the lists so that they match the data.
    ModelBytes b;
    b.frames = 1;
    b.tags = 0;
    b.weights = 0;
    b.spheres = b.boxes = 0;
    b.vertices = static_cast<uint32_t>(corners.size());
    b.faces = static_cast<uint32_t>(faces.size());
    b.indices.clear();
    for (auto& f : faces) {
        const D3DXVECTOR3 p0(corners[f[0]].x, corners[f[0]].y, corners[f[0]].z);
        const D3DXVECTOR3 p1(corners[f[1]].x, corners[f[1]].y, corners[f[1]].z);
        const D3DXVECTOR3 p2(corners[f[2]].x, corners[f[2]].y, corners[f[2]].z);
        D3DXVECTOR3 facing;
        // This vector runs from the inside point to the face, so a face that looks outward has a
        // normal with a positive dot product with it.
        const D3DXVECTOR3 e1 = p1 - p0, e2 = p2 - p0, out = p0 - D3DXVECTOR3(inside.x, inside.y, inside.z);
        D3DXVec3Cross(&facing, &e1, &e2);
        // Swapping two corners reverses the turn. For the unit cube's face 0, 1, 3 the cross
        // product is (0, 0, 4) and the outward vector (-1, -1, -1), so the dot product is -4 and
        // the face becomes 0, 3, 1.
        if (D3DXVec3Dot(&facing, &out) < 0)
            std::swap(f[1], f[2]);
        b.indices.insert(b.indices.end(), f.begin(), f.end());
    }
    // Eight floats a vertex: position, the one normal shared by the whole mesh, and two zeros.
    for (const Corner& c : corners)
        b.geometry.insert(b.geometry.end(), {c.x, c.y, c.z, normal.x, normal.y, normal.z, 0, 0});
    return b;
}

ModelBytes Cube(float half)
{
    std::vector<Corner> corners;
    // The bits of i pick the signs of x, y and z: corner 5 is binary 101, so x and z are positive
    // and y is negative.
    for (int i = 0; i < 8; ++i)
        corners.push_back({i & 1 ? half : -half, i & 2 ? half : -half, i & 4 ? half : -half});
    // Two triangles a side, in the order -z, +z, -y, +y, -x, +x. Their turn does not matter here,
    // since Mesh() corrects it.
    const std::vector<std::array<uint32_t, 3>> faces = {{0, 1, 3}, {0, 3, 2}, {4, 5, 7}, {4, 7, 6},
                                                        {0, 1, 5}, {0, 5, 4}, {2, 3, 7}, {2, 7, 6},
                                                        {0, 2, 6}, {0, 6, 4}, {1, 3, 7}, {1, 7, 5}};
    return Mesh(corners, faces, {0, 0, 0}, {0, 1, 0});
}

// The inside point lies below the plane, so both triangles face up.
ModelBytes Plane(float half)
{
    return Mesh({{-half, 0, -half}, {half, 0, -half}, {half, 0, half}, {-half, 0, half}}, {{0, 1, 2}, {0, 2, 3}},
                {0, -1, 0}, {0, 1, 0});
}

class ShadowTest : public ::testing::Test {
protected:
    // The volume and models hold resources of the renderer's device, so they go before the device
    // objects, and the window they were shown in goes last.
    void TearDown() override
    {
        m_Volume.Release();
        for (CModel& m : m_Models)
            m.Release();
        m_Renderer.ReleaseDeviceObjects();
        if (m_hWnd)
            platform::testing::DestroyHiddenWindow(m_hWnd);
    }
    // The colour depth also decides the depth buffer: with 16 bits the tests expect D16, which has
    // no stencil.
    void CreateRenderer(uint8_t bpp)
    {
        platform::testing::ResetAll();
        m_hWnd = platform::testing::CreateHiddenWindow(kSize, kSize);
        ASSERT_EQ(S_OK, m_Renderer.Create(m_hWnd, kSize, kSize, bpp, FALSE, D3DMULTISAMPLE_NONE, FALSE, 16, 16, 16,
                                          nullptr, FALSE, FALSE));
    }
    // The slot is 0 or 1 and picks both the model and the file name, so two meshes can be loaded
    // side by side. The bytes go through a real file because CModel loads by path.
    CModel& Load(int slot, const ModelBytes& bytes)
    {
        const std::string file = m_Dir / ("m" + std::to_string(slot) + ".ukv");
        WriteModelFile(file, bytes);
        EXPECT_EQ(S_OK, m_Models[slot].Load(m_Renderer.GetDevice(), file.c_str()));
        return m_Models[slot];
    }
    std::vector<D3DXVECTOR3> Vertices()
    {
        BYTE* data = nullptr;
        m_Volume.GetVertexBuffer()->Lock(0, 0, &data, 0);
        std::vector<D3DXVECTOR3> out;
        // Reads just the vertices of the last build; the buffer may be larger, and what lies
        // behind them belongs to no silhouette.
        for (uint32_t i = 0; i < m_Volume.GetVertexCount(); ++i) {
            const float* f = reinterpret_cast<const float*>(data + i * CShadowVolume::kStride);
            out.emplace_back(f[0], f[1], f[2]);
        }
        m_Volume.GetVertexBuffer()->Unlock();
        return out;
    }

    // A box resting on a plane, lit from above and to the side; its shadow is stencilled and darkened the
    // way the scene does it, when the depth buffer has a stencil.
    void DrawScene()
    {
        IDirect3DDevice8* d = m_Renderer.GetDevice();
        CModel& plane = Load(0, Plane(3));
        CModel& box = Load(1, Cube(0.5f));
        const bool stencil = m_Renderer.GetPresentParams()->AutoDepthStencilFormat == D3DFMT_D24S8;
        // Asking Clear for a stencil that the depth format lacks makes the call fail, so the flag
        // depends on the format.
        d->Clear(0, nullptr, D3DCLEAR_TARGET | D3DCLEAR_ZBUFFER | (stencil ? D3DCLEAR_STENCIL : 0), 0xFF000040, 1.0f,
                 0);
        D3DXMATRIX view, projection, world, boxWorld;
        const D3DXVECTOR3 eye(0, 5, -5), at(0, 0, 0), up(0, 1, 0);
        D3DXMatrixLookAtLH(&view, &eye, &at, &up);
        D3DXMatrixPerspectiveFovLH(&projection, 0.9f, 1.0f, 0.5f, 50.0f);
        D3DXMatrixIdentity(&world);
        // The cube reaches 0.5 down from its centre, so lifting it by 0.5 puts its bottom on the
        // plane at y = 0.
        D3DXMatrixTranslation(&boxWorld, 0, 0.5f, 0);
        d->SetTransform(D3DTS_VIEW, &view);
        d->SetTransform(D3DTS_PROJECTION, &projection);
        // Without lighting and with the colour taken from the texture factor, each object has one
        // flat colour, which keeps the pixels predictable.
        d->SetRenderState(D3DRS_LIGHTING, FALSE);
        d->SetTextureStageState(0, D3DTSS_COLOROP, D3DTOP_SELECTARG1);
        d->SetTextureStageState(0, D3DTSS_COLORARG1, D3DTA_TFACTOR);
        d->BeginScene();
        d->SetRenderState(D3DRS_TEXTUREFACTOR, 0xFF909090);
        d->SetTransform(D3DTS_WORLD, &world);
        ASSERT_EQ(S_OK, plane.Render(d, 0));
        d->SetRenderState(D3DRS_TEXTUREFACTOR, 0xFFD06030);
        d->SetTransform(D3DTS_WORLD, &boxWorld);
        ASSERT_EQ(S_OK, box.Render(d, 0));
        if (stencil) {
            ASSERT_EQ(S_OK, m_Volume.Create(&m_Renderer, &box));
            D3DXVECTOR3 light(1.5f, -1.2f, 0.8f);  // travel direction; the volume takes minus it
            D3DXVec3Normalize(&light, &light);
            // The box is moved but not turned, so the light's direction in the world is also its
            // direction in the box's own space.
            ASSERT_EQ(S_OK, m_Volume.Build(light * -1.0f));
            // Must follow the plane and the box, whose depths decide where the volume is visible.
            // The world transform is still the box's, which puts the volume in its place.
            StencilVolume(d);
            Darken(d);
        }
        d->EndScene();
    }
    void StencilVolume(IDirect3DDevice8* d)
    {
        // The volume is tested against the scene's depth but must not write its own, or its near
        // faces would hide the far ones from the second draw.
        d->SetRenderState(D3DRS_ZWRITEENABLE, FALSE);
        d->SetRenderState(D3DRS_STENCILENABLE, TRUE);
        d->SetRenderState(D3DRS_STENCILFUNC, D3DCMP_ALWAYS);
        d->SetRenderState(D3DRS_ALPHABLENDENABLE, TRUE);
        // Source times zero plus destination times one leaves the colours as they are; the volume
        // marks the stencil alone.
        d->SetRenderState(D3DRS_SRCBLEND, D3DBLEND_ZERO);
        d->SetRenderState(D3DRS_DESTBLEND, D3DBLEND_ONE);
        // Front faces that pass the depth test add one, and back faces, drawn next, take one away.
        // Where the plane lies inside the volume the back face is hidden and 1 remains; where both
        // faces are in view, 1 - 1 = 0 and the pixel stays lit.
        d->SetRenderState(D3DRS_STENCILPASS, D3DSTENCILOP_INCR);
        ASSERT_EQ(S_OK, m_Volume.Render(d));
        d->SetRenderState(D3DRS_CULLMODE, D3DCULL_CW);
        d->SetRenderState(D3DRS_STENCILPASS, D3DSTENCILOP_DECR);
        ASSERT_EQ(S_OK, m_Volume.Render(d));
        // Puts back culling and depth writes. Stencil test and blending stay on, because Darken()
        // needs them and turns them off itself.
        d->SetRenderState(D3DRS_CULLMODE, D3DCULL_CCW);
        d->SetRenderState(D3DRS_ZWRITEENABLE, TRUE);
    }
    void Darken(IDirect3DDevice8* d)
    {
        // The quad covers the screen whatever the depth, so the stencil alone picks the pixels.
        d->SetRenderState(D3DRS_ZENABLE, FALSE);
        d->SetRenderState(D3DRS_STENCILREF, 1);
        // The reference stands on the left of the comparison: 1 <= stencil passes wherever at
        // least one volume count is left.
        d->SetRenderState(D3DRS_STENCILFUNC, D3DCMP_LESSEQUAL);
        d->SetRenderState(D3DRS_STENCILPASS, D3DSTENCILOP_KEEP);
        d->SetRenderState(D3DRS_SRCBLEND, D3DBLEND_SRCALPHA);
        d->SetRenderState(D3DRS_DESTBLEND, D3DBLEND_INVSRCALPHA);
        // The scene took its colour from the texture factor; the quad needs the colour and alpha
        // of its own vertices.
        d->SetTextureStageState(0, D3DTSS_COLORARG1, D3DTA_DIFFUSE);
        d->SetTextureStageState(0, D3DTSS_ALPHAOP, D3DTOP_SELECTARG1);
        d->SetTextureStageState(0, D3DTSS_ALPHAARG1, D3DTA_DIFFUSE);
        // Corners in strip order: top left, top right, bottom left, bottom right. Black with alpha
        // 0x80 roughly halves what is below it.
        const ScreenVertex quad[4] = {{0, 0, 0, 1, 0x80000000, 0, 0, 0},
                                      {kSize, 0, 0, 1, 0x80000000, 0, 0, 0},
                                      {0, kSize, 0, 1, 0x80000000, 0, 0, 0},
                                      {kSize, kSize, 0, 1, 0x80000000, 0, 0, 0}};
        d->SetVertexShader(kFvfScreen);
        d->DrawPrimitiveUP(D3DPT_TRIANGLESTRIP, 2, quad, sizeof(ScreenVertex));
        d->SetRenderState(D3DRS_STENCILENABLE, FALSE);
        d->SetRenderState(D3DRS_ALPHABLENDENABLE, FALSE);
        d->SetRenderState(D3DRS_ZENABLE, TRUE);
    }
    std::vector<uint32_t> Pixels()
    {
        int w = 0, h = 0;
        return platform::testing::ReadBackBuffer(m_Renderer.GetDevice(), &w, &h);
    }

    // The stored reference images have this size too, so changing it calls for new images.
    static constexpr int kSize = 64;
    test_files::TempDir m_Dir;
    HWND m_hWnd = nullptr;
    Nolt3D m_Renderer;
    CModel m_Models[2];
    CShadowVolume m_Volume;
};

TEST_F(ShadowTest, SilhouettesOfSmallMeshes)
{
    CreateRenderer(32);
    // One triangle in the x-y plane facing -z. A vector L along +z (the light coming from +z, scaled by
    // minus the length) puts its three edges in the list; from the other side nothing.
    CModel& triangle = Load(0, Mesh({{0, 0, 0}, {0, 1, 0}, {1, 0, 0}}, {{0, 1, 2}}, {0, 0, 1}, {0, 0, -1}));
    ASSERT_EQ(S_OK, m_Volume.Create(&m_Renderer, &triangle));
    ASSERT_EQ(S_OK, m_Volume.Build(D3DXVECTOR3(0, 0, 1)));
    // Three edges, each pulled out to a quad of two triangles: 3 * 6 = 18 vertices.
    ASSERT_EQ(18u, m_Volume.GetVertexCount());
    const std::vector<D3DXVECTOR3> v = Vertices();
    EXPECT_EQ(D3DXVECTOR3(v[0].x, v[0].y, v[0].z - 10), v[2]);  // A - 10 L
    ASSERT_EQ(S_OK, m_Volume.Build(D3DXVECTOR3(0, 0, -1)));
    // An empty volume is a success with no vertices, not an error.
    EXPECT_EQ(0u, m_Volume.GetVertexCount());

    // A closed cube lit along a diagonal: three faces lit, a ring of six silhouette edges.
    CModel& cube = Load(1, Cube(1));
    // The same volume is created again for another model, without a release in between.
    ASSERT_EQ(S_OK, m_Volume.Create(&m_Renderer, &cube));
    ASSERT_EQ(S_OK, m_Volume.Build(D3DXVECTOR3(1, 2, 3)));
    // Six edges at 6 vertices each.
    EXPECT_EQ(36u, m_Volume.GetVertexCount());
    const std::vector<D3DXVECTOR3> built = Vertices();
    // The mesh has one frame and the blend factor is 0, so the result must equal that of Build,
    // vertex for vertex and in the same order.
    ASSERT_EQ(S_OK, m_Volume.BuildBlended(D3DXVECTOR3(1, 2, 3), 0, 5, 0.0f));
    EXPECT_EQ(built, Vertices());
    // Straight down: the top and the four upright sides count; the bottom ring is left.
    ASSERT_EQ(S_OK, m_Volume.Build(D3DXVECTOR3(0, 1, 0)));
    // The upright sides are edge-on to the light, with a dot product of 0, and count as lit. That
    // leaves the four edges of the bottom: 4 * 6 = 24.
    EXPECT_EQ(24u, m_Volume.GetVertexCount());
}

TEST_F(ShadowTest, InvalidModelsGetNoVolume)
{
    CreateRenderer(32);
    ModelBytes odd = Cube(1);
    // Load() still expects success for this file, so the wrong mark shows only when a volume is
    // asked for.
    odd.magic = "UKV0";
    CModel& model = Load(0, odd);
    EXPECT_EQ(D3DERR_INVALIDCALL, m_Volume.Create(&m_Renderer, &model));
    // After a refused Create there is nothing to build or draw, and both calls report it instead
    // of using missing buffers.
    EXPECT_EQ(D3DERR_INVALIDCALL, m_Volume.Build(D3DXVECTOR3(0, 1, 0)));
    EXPECT_EQ(D3DERR_INVALIDCALL, m_Volume.Render(m_Renderer.GetDevice()));
}

// 288 bytes a face: a face count read from a model file must not wrap the size of the buffer.
TEST(ShadowVolumeSize, BufferBytesRefuseWhatDoesNotFitIn32Bits)
{
    const struct {
        uint32_t faces;
        bool fits;
        UINT bytes;
    } cases[] = {
        {1, true, 288},          {12, true, 3456}, {14913080, true, 4294967040u},
        {14913081, false, 0},  // 2^32 + 32 bytes: a 32-bit product would give a buffer of 32 bytes
        {0xFFFFFFFFu, false, 0},
    };
    for (const auto& c : cases) {
        // Starts at a value that is no valid result, so a size that was not written is noticed.
        // After a refusal the value is not checked.
        UINT bytes = 7;
        EXPECT_EQ(c.fits, CShadowVolume::BufferBytes(c.faces, bytes)) << c.faces;
        if (c.fits) {
            EXPECT_EQ(c.bytes, bytes) << c.faces;
        }
    }
}

TEST_F(ShadowTest, BoxCastsItsShadowOnThePlane)
{
    CreateRenderer(32);
    DrawScene();
    const std::vector<uint32_t> pixels = Pixels();
    ExpectMatchesReference(pixels, kSize, kSize, "shadow_box_d24s8", 2);
    // Beside the box, away from the light, the plane is darkened: half its grey.
    int dark = 0;
    // The plane's grey 0x90 is 144, and 144 * 127 / 255 is about 71.7, so 0x48 (72) is expected,
    // with one step of rounding either way.
    for (uint32_t p : pixels)
        dark += Rgb(p) == 0x484848 || Rgb(p) == 0x474747 || Rgb(p) == 0x494949;
    EXPECT_GT(dark, 20);
}

TEST_F(ShadowTest, NoShadowWithoutStencil)
{
    CreateRenderer(16);
    // Makes sure the case is really the one without a stencil; with one, DrawScene() would draw
    // the shadow.
    ASSERT_EQ(D3DFMT_D16, m_Renderer.GetPresentParams()->AutoDepthStencilFormat);
    DrawScene();
    const std::vector<uint32_t> pixels = Pixels();
    ExpectMatchesReference(pixels, kSize, kSize, "shadow_box_d16", 2);
    // The darkened grey must not appear at a single pixel, which holds even if the reference image
    // were replaced by a wrong one.
    for (uint32_t p : pixels)
        ASSERT_NE(0x484848u, Rgb(p));
}

}  // namespace
