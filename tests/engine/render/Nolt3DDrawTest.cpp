// The renderer's drawing, camera and picking operations on a real device: the shared-buffer capacity
// checks, the state each operation leaves, and the device matrices behind picking.
#include "engine/core/Vec3Array.h"
#include "engine/render/Camera.h"
#include "engine/render/Nolt3D.h"
#include "engine/render/ParticleEmitter.h"

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>

#include "TestSwitches.h"
#include "testing/D3DTesting.h"

namespace {

// Each test picks its buffer sizes through Create, which may be called repeatedly and starts over
// with a new window and renderer each time. The camera belongs to the fixture and outlasts those
// renderers.
class RendererDraw : public ::testing::Test {
protected:
    void TearDown() override
    {
        // The renderer goes before the window it was created on.
        m_pRenderer.reset();
        if (m_hWnd != nullptr) {
            platform::testing::DestroyHiddenWindow(m_hWnd);
        }
    }

    // A renderer on a hidden window of the given size with the given shared-buffer counts.
    void Create(uint32_t pnt1, uint32_t pct2, uint32_t prc2t1, int width = 64, int height = 64)
    {
        m_pRenderer.reset();
        if (m_hWnd != nullptr) {
            platform::testing::DestroyHiddenWindow(m_hWnd);
        }
        m_hWnd = platform::testing::CreateHiddenWindow(width, height);
        ASSERT_NE(nullptr, m_hWnd);
        m_pRenderer = std::make_unique<Nolt3D>();
        ASSERT_EQ(S_OK, m_pRenderer->Create(m_hWnd, width, height, 32, FALSE, D3DMULTISAMPLE_NONE, FALSE, pnt1, pct2,
                                            prc2t1, nullptr, FALSE, FALSE));
        m_pDevice = m_pRenderer->GetDevice();
        m_pDevice->SetRenderState(D3DRS_LIGHTING, FALSE);
        m_pDevice->SetRenderState(D3DRS_CULLMODE, D3DCULL_NONE);
        // A new device knows nothing of the matrices sent to the one before, so the camera is
        // applied each time, whether or not it has changed.
        m_Camera.Apply(m_pRenderer.get());
        D3DXMATRIX identity;
        m_pDevice->SetTransform(D3DTS_WORLD, D3DXMatrixIdentity(&identity));
        // The target starts black, so AnythingDrawn can take any other colour as a sign of
        // drawing.
        m_pDevice->Clear(0, nullptr, D3DCLEAR_TARGET | D3DCLEAR_ZBUFFER, 0xFF000000u, 1.0f, 0);
    }

    bool AnythingDrawn()
    {
        int width = 0, height = 0;
        for (uint32_t pixel : platform::testing::ReadBackBuffer(m_pDevice, &width, &height)) {
            // The alpha byte is masked out because the clear sets it to 0xFF, which would make
            // every cleared pixel look drawn.
            if ((pixel & 0x00FFFFFFu) != 0) {
                return true;
            }
        }
        return false;
    }

    ScopedD3DSwitches m_Switches;
    HWND m_hWnd = nullptr;
    std::unique_ptr<Nolt3D> m_pRenderer;
    // Borrowed from the renderer and replaced by each Create, so a copy must not be kept across
    // calls.
    IDirect3DDevice8* m_pDevice = nullptr;
    CCamera m_Camera{0, 0, -5, 0, 0, 0, 1, 1.0f, 100.0f, 5.0f, D3DX_PI / 2, 1.0f, 0};
};

TEST_F(RendererDraw, EachCallNeedsItsVerticesInTheSharedBuffer)
{
    CParticleEmitterCone cone;
    cone.Init(4, 9);
    cone.SetEmitRate(1000.0f);
    cone.SetSize(0.5f);
    double dt = 0.01;
    // A rate of 1000 over 0.01 would emit ten particles, but Init allows four, which makes the 4 *
    // 6 = 24 vertices of the particle case.
    cone.Update(&dt);
    ASSERT_EQ(4u, cone.GetParticleCount());
    CVec3Array ribbon;
    ribbon.Add(D3DVECTOR{-1, 0, 0});
    ribbon.Add(D3DVECTOR{0, 1, 0});
    ribbon.Add(D3DVECTOR{1, 0, 0});
    ribbon.SetClosed(1);
    // 3 x 3 points enclose four cells of six vertices, the 24 of the grid case.
    const D3DXVECTOR3 grid[9] = {{-1, -1, 0}, {0, -1, 0}, {1, -1, 0}, {-1, 0, 0}, {0, 0, 0},
                                 {1, 0, 0},   {-1, 1, 0}, {0, 1, 0},  {1, 1, 0}};
    const D3DXVECTOR3 x(1, 0, 0), y(0, 1, 0), z(0, 0, 1);

    // Which buffer the call draws from, the vertices it needs, and the call.
    enum Buffer { kPNT1, kPCT2, kPRC2T1 };
    // std::function is needed because some of the calls capture the emitter, the ribbon or the
    // grid from the test.
    struct Case {
        const char* name;
        Buffer buffer;
        uint32_t needed;
        std::function<HRESULT(Nolt3D*, CCamera*)> draw;
    };
    // The needed counts are exact, since one vertex less must fail. The sphere has three rings of
    // 8 + 1 vertices, 27 in all, and the closed ribbon a pair for each of its 3 points plus the
    // first pair again, 8 in all.
    const Case cases[] = {
        {"quad", kPRC2T1, 4,
         [](Nolt3D* r, CCamera*) { return r->DrawQuad2D(D3DXVECTOR3(8, 8, 0.5f), 20, 20, 0xFFFFFFFFu, 0, 0, 1, 1); }},
        {"rotated quad", kPRC2T1, 4,
         [](Nolt3D* r, CCamera*) { return r->DrawRotatedQuad2D(D3DXVECTOR3(32, 32, 0.5f), 20, 10, 0xFFFFFFFFu, 1); }},
        {"billboard", kPCT2, 4,
         [](Nolt3D* r, CCamera* c) { return r->DrawBillboard(D3DXVECTOR3(0, 0, 0), 1, 1, 0xFFFFFFFFu, c); }},
        {"wire box", kPCT2, 24,
         [&](Nolt3D* r, CCamera*) {
             return r->DrawWireBox(D3DXVECTOR3(0, 0, 0), D3DXVECTOR3(1, 1, 1), x, y, z, 0xFFFFFFFFu);
         }},
        {"wire sphere", kPCT2, 3 * 8 + 3,
         [](Nolt3D* r, CCamera*) { return r->DrawWireSphere(D3DXVECTOR3(0, 0, 0), 2, 0xFFFFFFFFu, 8); }},
        {"grid", kPNT1, 24,
         [&](Nolt3D* r, CCamera*) { return r->DrawGridMesh(grid, sizeof(D3DXVECTOR3), 3, 3, 1, 0); }},
        {"particles", kPCT2, 24, [&](Nolt3D* r, CCamera* c) { return cone.Render(r, 1, 1, c); }},
        {"closed ribbon", kPCT2, 8,
         [&](Nolt3D* r, CCamera* c) { return ribbon.DrawRibbon(r, &c->m_vEye.x, 0.5f, 0xFFFFFFFFu); }},
    };
    for (const Case& c : cases) {
        // First one vertex too few, then just enough.
        for (uint32_t count : {c.needed - 1, c.needed}) {
            const uint32_t big = 64;
            // The other two buffers keep 64 vertices, more than any case needs, so a refusal can
            // come only from the buffer under test. The new renderer also brings a cleared picture
            // for each try.
            Create(c.buffer == kPNT1 ? count : big, c.buffer == kPCT2 ? count : big, c.buffer == kPRC2T1 ? count : big);
            const HRESULT hr = c.draw(m_pRenderer.get(), &m_Camera);
            if (count < c.needed) {
                EXPECT_EQ(D3DERR_INVALIDCALL, hr) << c.name;
                EXPECT_FALSE(AnythingDrawn()) << c.name;
            } else {
                EXPECT_EQ(S_OK, hr) << c.name;
                EXPECT_TRUE(AnythingDrawn()) << c.name;
            }
        }
    }
}

TEST_F(RendererDraw, EmptyDrawsAndMissingBuffers)
{
    // Creating a renderer with no room in its shared buffers succeeds; it is the drawing that
    // fails.
    Create(0, 0, 0);
    EXPECT_EQ(D3DERR_INVALIDCALL, m_pRenderer->DrawQuad2D(D3DXVECTOR3(0, 0, 0), 1, 1, 0, 0, 0, 1, 1));
    EXPECT_EQ(D3DERR_INVALIDCALL, m_pRenderer->DrawBillboard(D3DXVECTOR3(0, 0, 0), 1, 1, 0, &m_Camera));
    // No live particles draw nothing and succeed, whatever the buffer.
    CParticleEmitterCone cone;
    // Update has not run, so nothing has been emitted yet.
    cone.Init(4, 1);
    EXPECT_EQ(S_OK, cone.Render(m_pRenderer.get(), 1, 1, &m_Camera));
    // A ribbon needs two points.
    Create(64, 64, 64);
    CVec3Array one;
    one.Add(D3DVECTOR{0, 0, 0});
    EXPECT_EQ(D3DERR_INVALIDCALL, one.DrawRibbon(m_pRenderer.get(), &m_Camera.m_vEye.x, 1, 0xFFFFFFFFu));
    // A sphere of no segments needs three vertices and draws no lines.
    EXPECT_EQ(S_OK, m_pRenderer->DrawWireSphere(D3DXVECTOR3(0, 0, 0), 1, 0xFFFFFFFFu, 0));
    // Counts that wrap 32 bits to a small number are still far too many: 65,537 x 65,537 points make
    // 2^32 cells, and 0x55555555 segments 2^32 + 2 vertices.
    const float point[3] = {0, 0, 0};
    // 65,536 x 65,536 cells would wrap to 0 and the sphere's vertices to 2, and both would seem to
    // fit into 64. The stride of 0 lets every grid point read the same three floats, so no huge
    // array is needed.
    EXPECT_EQ(D3DERR_INVALIDCALL, m_pRenderer->DrawGridMesh(point, 0, 65537, 65537, 0, 0));
    EXPECT_EQ(D3DERR_INVALIDCALL, m_pRenderer->DrawWireSphere(D3DXVECTOR3(0, 0, 0), 1, 0xFFFFFFFFu, 0x55555555u));
    EXPECT_FALSE(AnythingDrawn());
}

TEST_F(RendererDraw, StateLeftBehind)
{
    Create(64, 64, 64);
    D3DXMATRIX world;
    D3DXMatrixTranslation(&world, 1, 2, 3);
    // The billboard needs a world matrix of its own to face the camera, so a matrix other than the
    // identity shows whether the caller's is put back.
    m_pDevice->SetTransform(D3DTS_WORLD, &world);
    ASSERT_EQ(S_OK, m_pRenderer->DrawBillboard(D3DXVECTOR3(0, 0, 0), 1, 1, 0xFFFFFFFFu, &m_Camera));
    D3DXMATRIX after;
    m_pDevice->GetTransform(D3DTS_WORLD, &after);
    EXPECT_EQ(world, after);

    // The wire shapes draw in plain vertex colour: no texture on stage 0, and it stays so.
    IDirect3DTexture8* texture = nullptr;
    ASSERT_EQ(S_OK, m_pDevice->CreateTexture(1, 1, 1, 0, D3DFMT_A8R8G8B8, D3DPOOL_MANAGED, &texture));
    m_pDevice->SetTexture(0, texture);
    const D3DXVECTOR3 x(1, 0, 0), y(0, 1, 0), z(0, 0, 1);
    ASSERT_EQ(S_OK, m_pRenderer->DrawWireBox(D3DXVECTOR3(0, 0, 0), D3DXVECTOR3(1, 1, 1), x, y, z, 0xFFFFFFFFu));
    // The marker is not null, so the check passes only if GetTexture really writes a null pointer.
    IDirect3DBaseTexture8* bound = reinterpret_cast<IDirect3DBaseTexture8*>(1);
    m_pDevice->GetTexture(0, &bound);
    EXPECT_EQ(nullptr, bound);
    texture->Release();
}

TEST_F(RendererDraw, CameraApplyRebuildsWhenDirtyAndAlwaysSends)
{
    Create(64, 64, 64);
    D3DXMATRIX view, projection;
    // Create has already applied the camera, so the device should hold its matrices before
    // anything is moved.
    m_pDevice->GetTransform(D3DTS_VIEW, &view);
    m_pDevice->GetTransform(D3DTS_PROJECTION, &projection);
    EXPECT_EQ(m_Camera.m_mView, view);
    EXPECT_EQ(m_Camera.m_mProjection, projection);

    // Eye and target differ only in z, so the view has no turn and is a plain shift by (-1, -2,
    // 12.8).
    m_Camera.SetPosition(D3DXVECTOR3(1, 2, -12.8f));
    m_Camera.SetTarget(D3DXVECTOR3(1, 2, 0));
    m_Camera.Apply(m_pRenderer.get());
    EXPECT_EQ(0, m_Camera.m_bDirty);
    m_pDevice->GetTransform(D3DTS_VIEW, &view);
    D3DXMATRIX expected;
    D3DXMatrixTranslation(&expected, -1, -2, 12.8f);
    // The sixteen floats of a matrix lie in a row from _11, and the tolerance allows for rounding
    // in the rebuilt view.
    for (int i = 0; i < 16; ++i) {
        EXPECT_NEAR((&expected._11)[i], (&view._11)[i], 1e-5f);
    }

    // Applying a clean camera still puts its matrices back.
    D3DXMATRIX other;
    // The view is changed behind the camera's back, so the camera is not dirty and must send its
    // matrices all the same.
    m_pDevice->SetTransform(D3DTS_VIEW, D3DXMatrixScaling(&other, 2, 2, 2));
    m_Camera.Apply(m_pRenderer.get());
    m_pDevice->GetTransform(D3DTS_VIEW, &other);
    EXPECT_EQ(m_Camera.m_mView, other);
}

TEST_F(RendererDraw, PickingReadsTheDeviceViewportAndMatrices)
{
    Create(64, 64, 64, 640, 480);
    // The aspect of 4 / 3 matches the 640 x 480 window.
    CCamera camera(1, 0, 0, 0, 0, 0, 1, 1.0f, 100.0f, 10.0f, D3DX_PI / 3, 4.0f / 3.0f, 0);
    camera.Apply(m_pRenderer.get());
    D3DXVECTOR3 origin, direction;
    // The pixel is the middle of the viewport, so the ray runs straight ahead along +z from the
    // eye.
    m_pRenderer->GetPickRay(&camera, 320, 240, &origin, &direction);
    EXPECT_EQ(camera.m_vEye, origin);
    EXPECT_NEAR(0.0f, direction.x, 1e-4f);
    EXPECT_NEAR(0.0f, direction.y, 1e-4f);
    EXPECT_GT(direction.z, 0.0f);

    CFrustum frustum;
    m_pRenderer->BuildFrustumFromRect(&camera, 100, 100, 300, 200, &frustum);
    ASSERT_EQ(6, frustum.GetPlaneCount());
    // Planes 0 and 1 are the near and far ends, z - 1 >= 0 and 100 - z >= 0, with their normals
    // pointing into the volume.
    EXPECT_NEAR(1.0f, frustum.GetPlane(0).c, 1e-4f);
    EXPECT_NEAR(-1.0f, frustum.GetPlane(0).d, 1e-3f);
    EXPECT_NEAR(-1.0f, frustum.GetPlane(1).c, 1e-4f);
    EXPECT_NEAR(100.0f, frustum.GetPlane(1).d, 1e-3f);
    // (200, 150) is the middle of the rectangle. Dividing 10 by direction.z stretches the ray to a
    // depth of 10, between the near and far planes, and the radius of 0 makes it a test of a
    // single point.
    m_pRenderer->GetPickRay(&camera, 200, 150, &origin, &direction);
    EXPECT_EQ(1, frustum.TestSphere(origin + direction * (10.0f / direction.z), 0.0f));
}

}  // namespace
