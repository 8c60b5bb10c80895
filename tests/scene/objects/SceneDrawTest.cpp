// Drawing a tiny scene by render-pass groups under the offscreen driver, checked against a reference image.
#include <gtest/gtest.h>

#include <d3d8.h>
#include <d3dx8math.h>

#include "DeviceFixture.h"
#include "ModelBench.h"
#include "SceneWorldFixture.h"
#include "engine/render/Camera.h"
#include "engine/render/Nolt3D.h"
#include "engine/render/Shader.h"
#include "scene/objects/M3DOMParticleList.h"
#include "scene/objects/M3DOMTagTypeList.h"
#include "scene/objects/M3DOMWorld.h"
#include "scene/objects/M3DObject.h"
#include "scene/objects/M3DObjectList.h"
#include "scene/objects/MO.h"

namespace {

// Draws small scenes of white triangles into a 64 x 64 back buffer and checks them by reference
// image, by single pixels or by the counters of the object list. A test builds its objects, calls
// world.Update() so that they take their places, and then draws between BeginFrame and EndFrame,
// which returns the pixels. The camera looks from z = -2 at the origin. The shader unlit has one
// pass without lighting and serves as the board's shader and as the one given to RenderWithShader.
class SceneDrawTest : public RenderedWorldTest {
protected:
    SceneDrawTest() : camera(0, 0, -2, 0, 0, 0, 1, 0.1f, 10, 2, 0.7853982f, 1.0f, 0), unlit(bench.Renderer())
    {
        bench.Model("m_triangle", {});
        camera.SetTarget(D3DXVECTOR3(0, 0, 0));
        bench.Renderer()->SetCamera(&camera);
        CShaderPass pass;
        pass.m_bLighting = 0;
        unlit.GetPasses().InsertCopy(pass);
    }

    // A white triangle 3DO at (x, y) in render pass pass.
    M3DObject* Triangle(float x, float y, DWORD pass)
    {
        MO* mo = world.CreateMO("mo_triangle");
        world.GetRoot()->AddChild(mo);
        mo->POS = D3DXVECTOR3(x, y, 0);
        M3DObject* o = mo->AddO("to_triangle", "m_triangle", D3DXVECTOR3(0, 0, 0));
        EXPECT_NE(o, nullptr);
        o->m_dwRenderPass = pass;
        return o;
    }

    // Has to come before the drawing calls of a frame. It sets culling explicitly, since a
    // mirroring scale such as (-1, 1, 1) reverses the winding of a triangle on the screen, and
    // clears colour to black and depth to 1, so a pixel other than black was drawn in this frame.
    void BeginFrame()
    {
        IDirect3DDevice8* device = bench.Renderer()->GetDevice();
        camera.Apply(bench.Renderer());
        device->SetRenderState(D3DRS_CULLMODE, D3DCULL_CCW);
        device->Clear(0, nullptr, D3DCLEAR_TARGET | D3DCLEAR_ZBUFFER, 0xFF000000, 1.0f, 0);
        device->BeginScene();
    }

    // Reads the back buffer after EndScene. The size checks matter to the callers, which find the
    // pixel (x, y) at index y * 64 + x.
    std::vector<uint32_t> EndFrame()
    {
        IDirect3DDevice8* device = bench.Renderer()->GetDevice();
        device->EndScene();
        int width = 0, height = 0;
        std::vector<uint32_t> pixels = platform::testing::ReadBackBuffer(device, &width, &height);
        EXPECT_EQ(width, 64);
        EXPECT_EQ(height, 64);
        return pixels;
    }

    CCamera camera;
    CShader unlit;
};

TEST_F(SceneDrawTest, GroupZeroDrawsPassesBelowTenMirroredObjectsAndBillboards)
{
    Triangle(-0.5f, 0.4f, 0);
    // Half a turn about z, in radians. Pass 3 belongs to group 0 just as pass 0 does.
    M3DObject* turned = Triangle(0, 0.4f, 3);
    turned->ROT = D3DXVECTOR3(0, 0, 3.1415927f);
    Triangle(0.5f, 0.4f, 12);
    M3DObject* hidden = Triangle(0.5f, -0.4f, 0);
    hidden->VISIBLE = 0;
    M3DObject* mirrored = Triangle(-0.5f, -0.4f, 5);
    // The scale goes on the owning MO, not on the object, so the mirroring has to reach the
    // triangle through its parent.
    mirrored->m_pOwner->SCAL = D3DXVECTOR3(-1, 1, 1);
    MO* boardMO = world.CreateMO("mo_board");
    world.GetRoot()->AddChild(boardMO);
    boardMO->POS = D3DXVECTOR3(0, -0.4f, 0);
    M3DObject* board = boardMO->AddO("to_board", "Billboard", D3DXVECTOR3(0, 0, 0));
    board->m_fBillboardWidth = 0.1f;
    board->m_fBillboardHeight = 0.05f;
    board->m_pShader = &unlit;
    world.Update();

    BeginFrame();
    // The test sets the counter to 0 itself before each Render, so the value read afterwards
    // belongs to that one call.
    list.m_nDrawnCount = 0;
    list.Render(0.0, 0);
    // The four are the triangles of passes 0, 3 and 5 and the billboard. The triangle of pass 12
    // belongs to a later group and the one with VISIBLE 0 is skipped.
    EXPECT_EQ(list.m_nDrawnCount, 4);
    ExpectMatchesReference(EndFrame(), 64, 64, "scene_groups", 2);

    BeginFrame();
    list.m_nDrawnCount = 0;
    list.Render(0.0, 12);
    EXPECT_EQ(list.m_nDrawnCount, 1);
    std::vector<uint32_t> late = EndFrame();
    EXPECT_NE(Rgb(late[20 * 64 + 48]), 0u) << "the pass-12 triangle on the right";
    // The same row on the left side stays black: the pass-0 triangle there is not drawn again with
    // group 12.
    EXPECT_EQ(Rgb(late[20 * 64 + 16]), 0u);
}

}  // namespace

namespace {

// Four triangles, of which two may cast: one has m_bCastsShadow 0 and one VISIBLE 0. The rebuild
// counter reads 2, 1 and 2 without a reset in between, so it holds the result of the latest call
// and not a sum.
TEST_F(SceneDrawTest, ShadowPassRebuildsOnlyMovedVolumesOfVisibleCasters)
{
    ASSERT_EQ(bench.Renderer()->GetPresentParams()->AutoDepthStencilFormat, D3DFMT_D24S8);
    M3DObject* caster = Triangle(0, 0, 0);
    M3DObject* dynamic = Triangle(0.5f, 0, 0);
    dynamic->DYN_SHADOW = 1;
    Triangle(-0.5f, 0, 0)->m_bCastsShadow = 0;
    Triangle(0, 0.5f, 0)->VISIBLE = 0;
    world.Update();
    BeginFrame();
    list.RenderShadowVolumes();
    EXPECT_EQ(list.m_nVolumesRebuilt, 2);
    // Building the volume clears the moved mark, which is why the next pass can leave this caster
    // out.
    EXPECT_EQ(caster->m_bMoved, 0);
    world.Update();
    list.RenderShadowVolumes();
    EXPECT_EQ(list.m_nVolumesRebuilt, 1) << "only the dynamic shadow moved";
    // Marking the shadows dirty brings the resting caster back in, so both volumes are rebuilt
    // although nothing was moved.
    list.SetShadowDirty(1);
    list.RenderShadowVolumes();
    EXPECT_EQ(list.m_nVolumesRebuilt, 2);
    EndFrame();
}

}  // namespace

namespace {

// Which frame of the two-frame model is on the screen: frame 0 at the centre, frame 1 to the right.
int DrawnFrame(const std::vector<uint32_t>& pixels)
{
    const bool centre = Rgb(pixels[36 * 64 + 32]) != 0;
    const bool right = Rgb(pixels[36 * 64 + 51]) != 0;
    // When both places are lit or both are dark the answer is -1, which no case expects, so a
    // blank picture or two frames drawn at once fails the test.
    return centre == right ? -1 : (centre ? 0 : 1);
}

TEST_F(SceneDrawTest, RenderDrawsFrameAWhileRenderWithShaderNeedsABlendToLeaveFrameZero)
{
    bench.Model("m_frames", {}, 0.5f, 2);
    MO* mo = world.CreateMO("mo_frames");
    world.GetRoot()->AddChild(mo);
    M3DObject* o = mo->AddO("to_frames", "m_frames", D3DXVECTOR3(0, 0, 0));
    ASSERT_NE(o, nullptr);
    // Sets the frame numbers directly and leaves the blend alone. Render follows frame A, while
    // RenderWithShader still shows frame 0.
    o->m_nFrameA = o->m_nFrameB = 1;
    world.Update();
    const struct {
        const char* what;
        bool withShader;
        bool setFrame;
        int frame;
    } cases[] = {
        {"own drawing, frame A", false, false, 1},
        {"given shader, blend 0", true, false, 0},
        {"given shader after SetFrame", true, true, 1},
    };
    // The cases share one object and SetFrame(1) stays in force after its case, so the case that
    // calls it has to remain last.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        if (c.setFrame)
            o->SetFrame(1);
        BeginFrame();
        if (c.withShader)
            EXPECT_EQ(o->RenderWithShader(&unlit, 0.0), 1);
        else
            EXPECT_EQ(o->Render(0, 0.0), 1);
        EXPECT_EQ(DrawnFrame(EndFrame()), c.frame);
    }
    o->VISIBLE = 0;
    EXPECT_EQ(o->RenderWithShader(&unlit, 0.0), 0);
}

// Draws the same triangle with the debug flag off and on. White and black hold no pure yellow, so
// a count of 0 is exact without the flag, and the shapes have to add more than 20 such pixels with
// it.
TEST_F(SceneDrawTest, TheDebugFlagAddsTheCollisionShapesInYellow)
{
    M3DObject* o = Triangle(0, 0, 0);
    world.Update();
    for (int debug : {0, 1}) {
        SCOPED_TRACE(debug);
        BeginFrame();
        o->Render(debug, 0.0);
        std::vector<uint32_t> pixels = EndFrame();
        int yellow = 0;
        for (uint32_t p : pixels)
            yellow += Rgb(p) == 0xFFFF00;
        if (debug)
            EXPECT_GT(yellow, 20) << "the wire sphere of radius 0.5";
        else
            EXPECT_EQ(yellow, 0);
    }
}

}  // namespace
