// What hangs, links and burns, drawn under the offscreen driver and checked against reference images: a
// belt between two gears, a hanging power cable, a flag in the wind and a burning fuze with its sparks.
#include <gtest/gtest.h>

#include <d3d8.h>
#include <d3dx8math.h>

#include <cmath>
#include <cstring>
#include <functional>
#include <vector>

#include "ConnectorEnd.h"
#include "DeviceFixture.h"
#include "FuzeTestHost.h"
#include "engine/render/Camera.h"
#include "engine/render/Nolt3D.h"
#include "engine/render/Shader.h"
#include "scene/objects/M3DOMTagTypeList.h"
#include "scene/objects/M3DObject.h"
#include "scene/objects/MO.h"
#include "scene/physics/Cloth.h"
#include "scene/physics/ClothList.h"
#include "scene/physics/ConnectorList.h"
#include "scene/physics/FuzeCurve.h"
#include "scene/physics/ParticleAffectors.h"
#include "testing/D3DTesting.h"

namespace {

// Draws small physics scenes into a hidden window and compares the back buffer with stored
// pictures. The fixture owns the window, renderer, camera and textures; a test makes its shaders,
// brings the belt, cable, cloth or fuze to a fixed state, and then draws between BeginFrame and
// EndFrameAndCompare. Backdrops go through Flat, which sets device states of its own, so states a
// later draw depends on are set after it. Step counts and sizes are constants because a change to
// them changes the picture.
const int kWidth = 192;
const int kHeight = 144;
const int kTolerance = 3;
// Fixes the simulated time behind each picture: 300 steps make 3.0 for the cable, 400 make 4.0 for
// the flag and 90 make 0.9 for the fuze.
const double kStep = 0.01;
const D3DCOLOR kWall = 0xFF9AABB8u;

// The field order must match kFvfFlat, position and then diffuse colour, because the device reads
// these bytes directly with sizeof(FlatVertex) as the stride.
struct FlatVertex {
    float x, y, z;
    D3DCOLOR colour;
};
const DWORD kFvfFlat = D3DFVF_XYZ | D3DFVF_DIFFUSE;

class PhysicsDrawTest : public ::testing::Test {
protected:
    // The window comes first because the renderer is created on it. Failures are reported with
    // EXPECT, since the ASSERT macros return from the function and cannot be used in a
    // constructor.
    PhysicsDrawTest()
        : window(platform::testing::CreateHiddenWindow(kWidth, kHeight)),
          camera(0, 0, -1.2f, 0, 0, 0, 1, 0.1f, 20, 1.2f, 0.7853982f, static_cast<float>(kWidth) / kHeight, 0)
    {
        EXPECT_EQ(renderer.Create(window, kWidth, kHeight, 32, FALSE, D3DMULTISAMPLE_NONE, FALSE, 4096, 8192, 256,
                                  nullptr, FALSE, FALSE),
                  S_OK);
        camera.SetTarget(D3DXVECTOR3(0, 0, 0));
        renderer.SetCamera(&camera);
    }

    // Textures go before the renderer's device objects, and the window the device was created on
    // goes last.
    ~PhysicsDrawTest() override
    {
        for (IDirect3DTexture8* texture : textures)
            texture->Release();
        renderer.ReleaseDeviceObjects();
        platform::testing::DestroyHiddenWindow(window);
    }

    IDirect3DDevice8* Device() { return renderer.GetDevice(); }

    void MoveCamera(float z)
    {
        camera.SetPosition(D3DXVECTOR3(0, 0, z));
        camera.SetTarget(D3DXVECTOR3(0, 0, 0));
    }

    void BeginFrame(D3DCOLOR wall = kWall)
    {
        // Camera changes made by MoveCamera reach the device here, so they have to come before
        // BeginFrame.
        camera.Apply(&renderer);
        D3DXMATRIX identity;
        D3DXMatrixIdentity(&identity);
        // With an identity world matrix the flat shapes can be given directly in world
        // coordinates.
        Device()->SetTransform(D3DTS_WORLD, &identity);
        Device()->SetRenderState(D3DRS_CULLMODE, D3DCULL_CCW);
        Device()->Clear(0, nullptr, D3DCLEAR_TARGET | D3DCLEAR_ZBUFFER, wall, 1.0f, 0);
        Device()->BeginScene();
    }

    // The scene is closed before the pixels are read. A failed size check leaves only this helper,
    // without comparing the picture.
    void EndFrameAndCompare(const char* name)
    {
        Device()->EndScene();
        int width = 0, height = 0;
        const std::vector<uint32_t> pixels = platform::testing::ReadBackBuffer(Device(), &width, &height);
        ASSERT_EQ(width, kWidth);
        ASSERT_EQ(height, kHeight);
        ExpectMatchesReference(pixels, width, height, name, kTolerance);
    }

    // A texture of w x h texels, each 0xAARRGGBB from texel(x, y).
    IDirect3DTexture8* Texture(UINT w, UINT h, const std::function<uint32_t(UINT, UINT)>& texel)
    {
        IDirect3DTexture8* texture = nullptr;
        EXPECT_EQ(Device()->CreateTexture(w, h, 1, 0, D3DFMT_A8R8G8B8, D3DPOOL_MANAGED, &texture), S_OK);
        if (!texture)
            return nullptr;
        D3DLOCKED_RECT locked;
        EXPECT_EQ(texture->LockRect(0, &locked, nullptr, 0), S_OK);
        for (UINT y = 0; y < h; ++y) {
            // Pitch is in bytes and may be larger than w * 4, so each row's start is worked out
            // from the byte pointer.
            auto* row = reinterpret_cast<uint32_t*>(static_cast<BYTE*>(locked.pBits) + y * locked.Pitch);
            for (UINT x = 0; x < w; ++x)
                row[x] = texel(x, y);
        }
        texture->UnlockRect(0);
        // The fixture keeps the reference and releases it in its destructor; callers must not
        // release the texture themselves.
        textures.push_back(texture);
        return texture;
    }

    // An unlit shader of one pass with the texture.
    void TexturedShader(CShader* shader, IDirect3DTexture8* texture)
    {
        CShaderPass pass;
        pass.m_bLighting = 0;
        pass.AddStage().m_pTexture = texture;
        shader->GetPasses().InsertCopy(pass);
    }

    // Takes three vertices per triangle, and a leftover one or two are dropped by the division.
    // Culling is off during the draw, so winding does not matter. Afterwards culling and lighting
    // are set to fixed values, not to what they were before, and texture stage 0 stays empty.
    void Flat(const std::vector<FlatVertex>& triangles)
    {
        Device()->SetTexture(0, nullptr);
        Device()->SetRenderState(D3DRS_LIGHTING, FALSE);
        Device()->SetVertexShader(kFvfFlat);
        Device()->SetRenderState(D3DRS_CULLMODE, D3DCULL_NONE);
        Device()->DrawPrimitiveUP(D3DPT_TRIANGLELIST, static_cast<UINT>(triangles.size() / 3), triangles.data(),
                                  sizeof(FlatVertex));
        Device()->SetRenderState(D3DRS_CULLMODE, D3DCULL_CCW);
        Device()->SetRenderState(D3DRS_LIGHTING, TRUE);
    }

    // Two triangles share the diagonal from (x0, y0) to (x1, y1). The camera sits at negative z
    // looking at the origin, so z = 0.05 lies behind an object at z = 0 and z = -0.12 lies in
    // front of it.
    void Box(float x0, float y0, float x1, float y1, float z, D3DCOLOR colour)
    {
        Flat({{x0, y0, z, colour},
              {x1, y0, z, colour},
              {x1, y1, z, colour},
              {x0, y0, z, colour},
              {x1, y1, z, colour},
              {x0, y1, z, colour}});
    }

    // A ring from radius r0 to r(angle), n pieces round the centre.
    void Ring(const D3DXVECTOR3& c, float r0, const std::function<float(float)>& r1, int n, D3DCOLOR colour)
    {
        std::vector<FlatVertex> v;
        for (int i = 0; i < n; ++i) {
            // The last piece ends at i + 1 = n, a full turn, which closes the ring.
            const float a = 2 * D3DX_PI * i / n, b = 2 * D3DX_PI * (i + 1) / n;
            const FlatVertex p0{c.x + r0 * std::cos(a), c.y + r0 * std::sin(a), c.z, colour};
            const FlatVertex p1{c.x + r0 * std::cos(b), c.y + r0 * std::sin(b), c.z, colour};
            // The outer radius is sampled at both edges of a piece, so a change between them gives
            // a sloping side. With r0 = 0 the two inner points coincide, the second triangle has
            // no area and the ring becomes a disc.
            const FlatVertex q0{c.x + r1(a) * std::cos(a), c.y + r1(a) * std::sin(a), c.z, colour};
            const FlatVertex q1{c.x + r1(b) * std::cos(b), c.y + r1(b) * std::sin(b), c.z, colour};
            v.insert(v.end(), {p0, q0, q1, p0, q1, p1});
        }
        Flat(v);
    }

    // A spur gear: teeth to the tip radius, a web, spokes and a hub.
    void Gear(const D3DXVECTOR3& c, float tip, int teeth)
    {
        // The parts are nested by radius. For a tip of 0.2 the root is 0.178, the toothed ring
        // starts at 0.158, the web fills 0.138 to 0.158, and the spokes run from the hub at 0.035
        // out to 0.138.
        const float root = tip - 0.022f;
        const float pitch = 2 * D3DX_PI / teeth;
        Ring(
            c, root - 0.02f,
            [&](float a) {
                // Position within one tooth, from 0 to 1. Eight samples per tooth fall at steps of
                // 0.125, so those at 0.25, 0.375 and 0.5 reach the tip, and the flanks slope
                // between 0.125 and 0.25 and between 0.5 and 0.625.
                const float phase = std::fmod(a + 2 * D3DX_PI, pitch) / pitch;
                return phase > 0.15f && phase < 0.6f ? tip : root;
            },
            teeth * 8, 0xFFC8963Cu);
        Ring(
            c, root - 0.04f, [&](float) { return root - 0.02f; }, 48, 0xFF9C6F24u);
        // Each quarter turn has one spoke, 0.35 radians wide. Elsewhere the outer radius equals
        // the inner one, so those pieces have no area and leave gaps.
        Ring(
            c, 0.035f, [&](float a) { return std::fmod(a + 2 * D3DX_PI, D3DX_PI / 2) < 0.35f ? root - 0.04f : 0.035f; },
            64, 0xFFB8862Eu);
        Ring(
            c, 0.0f, [&](float) { return 0.035f; }, 24, 0xFF6E6E72u);
        Ring(
            c, 0.0f, [&](float) { return 0.012f; }, 12, 0xFF2A2A2Cu);
    }

    HWND window;
    Nolt3D renderer;
    CCamera camera;
    std::vector<IDirect3DTexture8*> textures;
};

}  // namespace

TEST_F(PhysicsDrawTest, BeltBetweenTwoGears)
{
    IDirect3DTexture8* rubber = Texture(64, 8, [](UINT x, UINT y) {
        // The outer rows are the dark edges of the belt; inside them every fourth column is
        // lighter, which makes 16 ribs over the 64 columns.
        if (y == 0 || y == 7)
            return 0xFF141414u;
        return x % 4 == 0 ? 0xFF4A4642u : 0xFF26231Fu;
    });
    CShader belt(&renderer);
    TexturedShader(&belt, rubber);
    M3DOMTagType type{"Belt", CConnector::kBelt, 0};
    const D3DXVECTOR3 a(-0.26f, -0.05f, 0), b(0.34f, 0.12f, 0);
    const float tipA = 0.2f, tipB = 0.12f;
    // The extra 0.012 keeps the belt just outside the teeth, at 0.212 and 0.132.
    ConnectorEnd endA(&type, tipA + 0.012f, a), endB(&type, tipB + 0.012f, b);
    CConnectorList list(&renderer, &camera);
    list.Add(&endA.tag, &endB.tag, &belt);
    // A hidden belt is refitted but not drawn; one without a shader is not drawn either.
    ConnectorEnd hiddenA(&type, 0.1f, D3DXVECTOR3(-0.5f, 0.35f, 0)), hiddenB(&type, 0.1f, D3DXVECTOR3(0.5f, 0.35f, 0));
    CConnector* hidden = list.Add(&hiddenA.tag, &hiddenB.tag, &belt);
    hidden->m_bVisible = 0;
    list.Add(&hiddenB.tag, &hiddenA.tag, nullptr);
    list.Rebuild(0);
    // The point count shows that Rebuild fitted this belt although its visible flag was already
    // off.
    EXPECT_EQ(hidden->m_Points.GetCount(), 32);

    BeginFrame();
    Box(-0.7f, -0.5f, 0.7f, -0.33f, 0.05f, 0xFF5D6670u);  // the board's edge
    // The gears lie 0.02 behind the belt's plane, so the belt is seen in front of their rims.
    Gear(a + D3DXVECTOR3(0, 0, 0.02f), tipA, 24);
    Gear(b + D3DXVECTOR3(0, 0, 0.02f), tipB, 14);
    list.Render();
    EndFrameAndCompare("physics_belt_gears");
}

TEST_F(PhysicsDrawTest, HangingPowerCable)
{
    MoveCamera(-2.0f);
    IDirect3DTexture8* insulation =
        Texture(8, 8, [](UINT, UINT y) { return y >= 3 && y <= 4 ? 0xFF5A5A5Eu : 0xFF18181Au; });
    CShader cable(&renderer);
    TexturedShader(&cable, insulation);
    M3DOMTagType type{"Power", CConnector::kPowerCable, 0};
    const D3DXVECTOR3 socket(-0.62f, 0.48f, 0), lamp(0.6f, 0.4f, 0);
    ConnectorEnd endA(&type, 0, socket), endB(&type, 0, lamp);
    CConnectorList list(&renderer, &camera);
    list.Add(&endA.tag, &endB.tag, &cable);
    list.Rebuild(0);
    // Rebuild must come first to lay out the cable; these steps then let it move towards its
    // hanging shape.
    for (int i = 0; i < 300; ++i)
        list.Step(kStep, 0);

    BeginFrame();
    // A wall socket with its plug, and a lamp on a stand with the cable's plug.
    Box(-0.78f, 0.36f, -0.54f, 0.62f, 0.05f, 0xFFE9E4D6u);
    Box(-0.72f, 0.42f, -0.60f, 0.56f, 0.04f, 0xFFCFC8B8u);
    // Both plugs are nearer to the camera than the cable and centred about its ends, so they cover
    // the places where it starts and stops.
    Box(-0.66f, 0.44f, -0.58f, 0.52f, -0.12f, 0xFF202022u);
    Box(0.56f, 0.36f, 0.66f, 0.44f, -0.12f, 0xFF202022u);
    Box(0.62f, 0.34f, 0.70f, 0.46f, 0.05f, 0xFF3C5A3Au);
    Box(0.64f, -0.55f, 0.68f, 0.36f, 0.05f, 0xFF5B5F63u);
    Box(0.52f, -0.62f, 0.80f, -0.55f, 0.05f, 0xFF44484Cu);
    Flat({{0.54f, 0.46f, 0.05f, 0xFFE8C040u}, {0.86f, 0.46f, 0.05f, 0xFFE8C040u}, {0.70f, 0.70f, 0.05f, 0xFFD0A030u}});
    list.Render();
    EndFrameAndCompare("physics_power_cable");
}

TEST_F(PhysicsDrawTest, FlagInTheWind)
{
    MoveCamera(-1.6f);
    IDirect3DTexture8* pattern = Texture(64, 64, [](UINT x, UINT y) {
        // Signed on purpose: for x = 3 and y = 5 the difference is -2, inside the white band,
        // while an unsigned one would wrap to a huge number.
        const int d = static_cast<int>(x) - static_cast<int>(y);
        if (d > -9 && d < 9)
            return 0xFFF4F0E6u;
        return x < 22 && y < 22 ? 0xFF1F4FA8u : 0xFFC42A2Au;
    });
    CShader flag(&renderer);
    CShaderPass pass;
    // Sets red, green and blue only. This pass does not switch lighting off as TexturedShader
    // does, so the folds can show as shading.
    for (int i = 0; i < 3; ++i) {
        pass.m_Diffuse[i] = 1.0f;
        pass.m_Ambient[i] = 0.35f;
    }
    pass.AddStage().m_pTexture = pattern;
    flag.GetPasses().InsertCopy(pass);

    // The cloths are given the address of this variable, so it is declared before the list and
    // outlives it.
    float gravity = -9.81f;
    const D3DXVECTOR3 top(-0.3f, 0.42f, 0);
    CClothList list;
    CClothRecord* record = list.Add(top.x + 0.01f, top.y, top.z, &flag, &gravity);
    record->pCloth->SetWind(D3DXVECTOR3(3000.0f, 0, 1));
    list.Add(0.2f, 0.3f, 0, &flag, &gravity)->bVisible = 0;  // neither drawn
    list.Add(0.2f, 0.3f, 0, nullptr, &gravity);
    for (int i = 0; i < 400; ++i)
        list.Step(kStep);

    BeginFrame();
    Box(-0.315f, -0.62f, -0.295f, top.y + 0.03f, 0.03f, 0xFF6A6E74u);
    Ring(
        D3DXVECTOR3(-0.305f, top.y + 0.045f, 0.03f), 0, [](float) { return 0.022f; }, 20, 0xFFD8B040u);
    // The light travels away from the camera, downwards and to the right. The full white ambient
    // is scaled by the material's 0.35, so folds turned away from the light stay visible.
    D3DLIGHT8 light = {};
    light.Type = D3DLIGHT_DIRECTIONAL;
    light.Diffuse = D3DCOLORVALUE{1, 1, 1, 1};
    light.Direction = D3DVECTOR{0.3f, -0.4f, 1};
    Device()->SetLight(0, &light);
    Device()->LightEnable(0, TRUE);
    Device()->SetRenderState(D3DRS_AMBIENT, 0xFFFFFFFFu);
    list.Render(&renderer, 0.0);
    EndFrameAndCompare("physics_flag");
}

TEST_F(PhysicsDrawTest, BurningFuzeWithSparks)
{
    IDirect3DTexture8* wick = Texture(32, 8, [](UINT x, UINT y) {
        if (y == 0 || y == 7)
            return 0xFF4A3216u;
        // Diagonal stripes four texels wide that shift by two texels per row: at y = 1, x = 1
        // gives 0 and the dark colour, x = 2 gives 1 and the light one.
        return ((x + 2 * y) / 4) % 2 ? 0xFFD2A865u : 0xFF8A6430u;
    });
    IDirect3DTexture8* spark = Texture(16, 16, [](UINT x, UINT y) {
        const float dx = (x - 7.5f) / 7.5f, dy = (y - 7.5f) / 7.5f;
        // Clamped before squaring, or the corners would light up again: at texel (0, 0) the
        // distance is 1.41, and squaring -0.41 would give an alpha of 43 instead of 0.
        const float glow = std::fmax(0.0f, 1.0f - std::sqrt(dx * dx + dy * dy));
        const uint32_t a = static_cast<uint32_t>(255 * glow * glow);
        return (a << 24) | 0x00FFFFFFu;
    });
    CShader fuzeShader(&renderer);
    TexturedShader(&fuzeShader, wick);

    FuzeTestHost host;
    host.renderer = &renderer;
    host.camera = &camera;
    host.sparkLife = 0.5f;
    MO element(nullptr);
    CFuzeCurve fuze(&host, &element, &fuzeShader);
    const D3DXVECTOR3 zero(0, 0, 0);
    for (const D3DXVECTOR3& p : {D3DXVECTOR3(-0.58f, -0.25f, 0), D3DXVECTOR3(-0.22f, 0.12f, 0),
                                 D3DXVECTOR3(0.2f, -0.12f, 0), D3DXVECTOR3(0.58f, 0.2f, 0)})
        fuze.GetPath()->AddKey(p, zero, zero);
    // Has to follow the last key and come before the path is sampled for the ignition point.
    fuze.GetPath()->ComputeTangents();
    D3DXVECTOR3 lit;
    fuze.GetPath()->GetPointAt(&lit, 0.45f);
    // Both calls light the same point and differ only in the sign of the second argument.
    ASSERT_NE(fuze.Ignite(0.45f, 0.3f, lit), nullptr);
    ASSERT_NE(fuze.Ignite(0.45f, -0.3f, lit), nullptr);

    CAffectorColorSize glow;
    glow.SetColors(0xFFFFF0A0u, 0xFFFF9A20u, 0xFFA01800u, 0.25);
    glow.SetLifetime(0.5);
    const float big = 0.05f, middle = 0.035f, small = 0.015f;
    glow.SetSizes(big, middle, small, 0.5);
    const int32_t fade = CAffectorColorSize::kAlphaFade;
    glow.SetAlphaMode(fade);
    CAffectorGravity fall;
    fall.SetStrength(1.5f);
    // Reaches only the entries host.particles holds now, after both ignitions; the same two
    // affectors are shared by them all.
    for (int i = 0; i < host.particles.GetCount(); ++i) {
        host.particles.GetAt(i)->box->SetSpeed(1.1f);
        host.particles.GetAt(i)->box->AddAffector(&glow);
        host.particles.GetAt(i)->box->AddAffector(&fall);
    }
    // The 0.9 of simulated time is longer than the 0.5 life of a spark, so the picture shows a
    // running stream and not just the first burst.
    for (int i = 0; i < 90; ++i) {
        host.particles.Update(kStep);
        fuze.Update(kStep);
    }

    BeginFrame(0xFF3A4049u);  // a dim corner of the lab, where sparks show
    Box(-0.7f, -0.5f, 0.7f, -0.4f, 0.05f, 0xFF262A30u);
    fuze.Render();
    EXPECT_EQ(fuze.GetDrawCount(), 2);
    // Set after Box, which turned lighting back on. Without depth writes the sparks do not hide
    // one another, and additive blending makes overlaps brighter while texels of zero alpha add
    // nothing.
    Device()->SetRenderState(D3DRS_LIGHTING, FALSE);
    Device()->SetRenderState(D3DRS_ZWRITEENABLE, FALSE);
    Device()->SetRenderState(D3DRS_ALPHABLENDENABLE, TRUE);
    Device()->SetRenderState(D3DRS_SRCBLEND, D3DBLEND_SRCALPHA);
    Device()->SetRenderState(D3DRS_DESTBLEND, D3DBLEND_ONE);
    Device()->SetTexture(0, spark);
    // Multiplies the disc's alpha into the spark's own, so its soft edge and its fading both take
    // effect.
    Device()->SetTextureStageState(0, D3DTSS_ALPHAOP, D3DTOP_MODULATE);
    for (int i = 0; i < host.particles.GetCount(); ++i)
        EXPECT_EQ(host.particles.GetAt(i)->box->Render(&renderer, 1.0f, 1.0f, &camera), S_OK);
    Device()->SetTexture(0, nullptr);
    EndFrameAndCompare("physics_fuze_sparks");
}
