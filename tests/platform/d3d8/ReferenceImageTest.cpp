// One small scene per family of state, drawn on the real GL device (Mesa llvmpipe under SDL's offscreen
// driver), checked at the pixels that show the rule and compared whole with its reference image.
#include <cstring>

#include "DeviceFixture.h"

namespace {

DWORD Bits(float value)
{
    DWORD bits;
    std::memcpy(&bits, &value, 4);
    return bits;
}

// Left-handed orthographic projection of width x height units, z from zn to zf.
D3DMATRIX Ortho(float width, float height, float zn, float zf)
{
    D3DMATRIX m = IdentityMatrix();
    m._11 = 2.0f / width;
    m._22 = 2.0f / height;
    m._33 = 1.0f / (zf - zn);
    m._43 = -zn / (zf - zn);
    return m;
}

class ReferenceScene : public DeviceTest {
protected:
    void SetUp() override
    {
        DeviceTest::SetUp();
        CreateDevice();
    }
    void Set(D3DRENDERSTATETYPE state, DWORD value) { ASSERT_EQ(m_pDevice->SetRenderState(state, value), S_OK); }
    void Stage(DWORD stage, D3DTEXTURESTAGESTATETYPE type, DWORD value)
    {
        ASSERT_EQ(m_pDevice->SetTextureStageState(stage, type, value), S_OK);
    }
    // World units equal pixels, origin at the centre, y up; depth 0 to 10.
    void UsePixelOrtho()
    {
        const D3DMATRIX projection = Ortho(64, 64, 0, 10);
        ASSERT_EQ(m_pDevice->SetTransform(D3DTS_PROJECTION, &projection), S_OK);
    }
};

TEST_F(ReferenceScene, ClearCoversTheViewportOrItsRectangles)
{
    ASSERT_EQ(m_pDevice->Clear(0, nullptr, D3DCLEAR_TARGET, 0xFF0000FF, 1.0f, 0), S_OK);
    const D3DVIEWPORT8 viewport = {16, 16, 32, 32, 0.0f, 1.0f};
    ASSERT_EQ(m_pDevice->SetViewport(&viewport), S_OK);
    ASSERT_EQ(m_pDevice->Clear(0, nullptr, D3DCLEAR_TARGET, 0xFFFF0000, 1.0f, 0), S_OK);
    const D3DRECT rect = {0, 0, 24, 24};  // cut to the viewport
    ASSERT_EQ(m_pDevice->Clear(1, &rect, D3DCLEAR_TARGET, 0xFF00FF00, 1.0f, 0), S_OK);
    EXPECT_EQ(Pixel(8, 8), 0x0000FFu);
    EXPECT_EQ(Pixel(16, 16), 0x00FF00u);
    EXPECT_EQ(Pixel(23, 23), 0x00FF00u);
    EXPECT_EQ(Pixel(24, 24), 0xFF0000u);
    EXPECT_EQ(Pixel(47, 47), 0xFF0000u);
    EXPECT_EQ(Pixel(48, 48), 0x0000FFu);
    ExpectReference("clear_viewport");
}

TEST_F(ReferenceScene, PretransformedQuadsHitExactPixelsAndTexels)
{
    Quad(8, 8, 24, 24, 0xFFFF0000);
    Quad(24, 8, 40, 24, 0xFF00FF00);
    EXPECT_EQ(Pixel(7, 8), 0u);
    EXPECT_EQ(Pixel(8, 7), 0u);
    EXPECT_EQ(Pixel(8, 8), 0xFF0000u);
    EXPECT_EQ(Pixel(23, 23), 0xFF0000u);
    EXPECT_EQ(Pixel(24, 8), 0x00FF00u);  // edges meet without a gap or an overlap
    EXPECT_EQ(Pixel(39, 23), 0x00FF00u);
    EXPECT_EQ(Pixel(40, 8), 0u);
    EXPECT_EQ(Pixel(8, 24), 0u);
    // A 4 x 4 texture drawn 1:1 puts each texel on one pixel (point sampling, the default).
    std::vector<uint32_t> texels(16);
    for (int i = 0; i < 16; ++i)
        texels[i] = 0xFF000000u | static_cast<uint32_t>(i * 16) << 16 | static_cast<uint32_t>(255 - i * 16);
    ASSERT_EQ(m_pDevice->SetTexture(0, Texture(4, 4, texels)), S_OK);
    Quad(40, 40, 44, 44, 0xFFFFFFFF);
    for (int i = 0; i < 16; ++i)
        EXPECT_EQ(Pixel(40 + i % 4, 40 + i / 4), texels[i] & 0xFFFFFF) << i;
    ExpectReference("pretransformed_edges");
}

// Edges exactly on pixel centres: Direct3D's top-left rule takes the top row and left column and leaves
// the bottom row and right column, in y as in x although GL counts its rows the other way up.
TEST_F(ReferenceScene, PretransformedEdgesOnPixelCentresFollowTheTopLeftRule)
{
    const ScreenVertex v[4] = {{8, 12, 0.5f, 1, 0xFFFFFFFF, 0, 0, 0},
                               {20, 12, 0.5f, 1, 0xFFFFFFFF, 0, 1, 0},
                               {8, 42, 0.5f, 1, 0xFFFFFFFF, 0, 0, 1},
                               {20, 42, 0.5f, 1, 0xFFFFFFFF, 0, 1, 1}};
    ASSERT_EQ(m_pDevice->SetVertexShader(kFvfScreen), S_OK);
    ASSERT_EQ(m_pDevice->DrawPrimitiveUP(D3DPT_TRIANGLESTRIP, 2, v, sizeof(ScreenVertex)), S_OK);
    EXPECT_EQ(Pixel(10, 11), 0u);
    EXPECT_EQ(Pixel(10, 12), 0xFFFFFFu);
    EXPECT_EQ(Pixel(10, 41), 0xFFFFFFu);
    EXPECT_EQ(Pixel(10, 42), 0u);
    EXPECT_EQ(Pixel(7, 20), 0u);
    EXPECT_EQ(Pixel(8, 20), 0xFFFFFFu);
    EXPECT_EQ(Pixel(19, 20), 0xFFFFFFu);
    EXPECT_EQ(Pixel(20, 20), 0u);
}

TEST_F(ReferenceScene, VertexColoursAreArgbAndAMissingTextureActsAsWhite)
{
    Quad(0, 0, 16, 16, 0xFFFF0000);
    Quad(16, 0, 32, 16, 0xFF00FF00);
    Quad(32, 0, 48, 16, 0xFF0000FF);
    Quad(48, 0, 64, 16, 0xFF123456);
    EXPECT_EQ(Pixel(4, 4), 0xFF0000u);
    EXPECT_EQ(Pixel(20, 4), 0x00FF00u);
    EXPECT_EQ(Pixel(36, 4), 0x0000FFu);
    EXPECT_EQ(Pixel(52, 4), 0x123456u);
    // Gouraud interpolation between corner colours, and flat shading taking the first vertex.
    const ScreenVertex strip[4] = {{0, 20, 0.5f, 1, 0xFFFF0000, 0, 0, 0},
                                   {64, 20, 0.5f, 1, 0xFF0000FF, 0, 0, 0},
                                   {0, 40, 0.5f, 1, 0xFFFF0000, 0, 0, 0},
                                   {64, 40, 0.5f, 1, 0xFF0000FF, 0, 0, 0}};
    ASSERT_EQ(m_pDevice->SetVertexShader(kFvfScreen), S_OK);
    ASSERT_EQ(m_pDevice->DrawPrimitiveUP(D3DPT_TRIANGLESTRIP, 2, strip, sizeof(ScreenVertex)), S_OK);
    const ScreenVertex flat[3] = {{0, 44, 0.5f, 1, 0xFF00FF00, 0, 0, 0},
                                  {64, 44, 0.5f, 1, 0xFFFF0000, 0, 0, 0},
                                  {0, 64, 0.5f, 1, 0xFF0000FF, 0, 0, 0}};
    Set(D3DRS_SHADEMODE, D3DSHADE_FLAT);
    ASSERT_EQ(m_pDevice->DrawPrimitiveUP(D3DPT_TRIANGLELIST, 1, flat, sizeof(ScreenVertex)), S_OK);
    EXPECT_EQ(Pixel(10, 50), 0x00FF00u);
    EXPECT_EQ(Pixel(40, 46), 0x00FF00u);
    ExpectReference("vertex_colours");
}

TEST_F(ReferenceScene, DepthTestWritesAndCulling)
{
    Set(D3DRS_LIGHTING, FALSE);
    const D3DMATRIX projection = PerspectiveMatrix(1.5707963f, 1.0f, 1.0f, 10.0f);
    ASSERT_EQ(m_pDevice->SetTransform(D3DTS_PROJECTION, &projection), S_OK);
    // Left: the near quad drawn first hides the far one. Right: the near quad writes no depth.
    WorldQuad(-2, 0, 0, 2, 2, 0xFFFF0000);
    WorldQuad(-4, 0, 0, 4, 4, 0xFF00FF00);
    Set(D3DRS_ZWRITEENABLE, FALSE);
    WorldQuad(0, 0, 2, 2, 2, 0xFFFF0000);
    Set(D3DRS_ZWRITEENABLE, TRUE);
    WorldQuad(0, 0, 4, 4, 4, 0xFF00FF00);
    EXPECT_EQ(Pixel(24, 24), 0xFF0000u);
    EXPECT_EQ(Pixel(40, 24), 0x00FF00u);
    // Bottom: a counter-clockwise quad is culled by default and drawn with CULL_CW, where the clockwise one goes.
    const ColoredVertex ccw[4] = {{-2, -2, 2, 0xFFFFFF00, 0, 0},
                                  {-0.1f, -2, 2, 0xFFFFFF00, 0, 0},
                                  {-2, -0.1f, 2, 0xFFFFFF00, 0, 0},
                                  {-0.1f, -0.1f, 2, 0xFFFFFF00, 0, 0}};
    ASSERT_EQ(m_pDevice->SetVertexShader(kFvfColored), S_OK);
    ASSERT_EQ(m_pDevice->DrawPrimitiveUP(D3DPT_TRIANGLESTRIP, 2, ccw, sizeof(ColoredVertex)), S_OK);
    EXPECT_EQ(Pixel(24, 40), 0u);
    Set(D3DRS_CULLMODE, D3DCULL_CW);
    WorldQuad(0.1f, -2, 2, -0.1f, 2, 0xFF00FFFF);
    EXPECT_EQ(Pixel(40, 40), 0u);
    ASSERT_EQ(m_pDevice->DrawPrimitiveUP(D3DPT_TRIANGLESTRIP, 2, ccw, sizeof(ColoredVertex)), S_OK);
    EXPECT_EQ(Pixel(24, 40), 0xFFFF00u);
    ExpectReference("depth_culling");
}

TEST_F(ReferenceScene, TextureStageOperations)
{
    IDirect3DTexture8* green = Texture(1, 1, {0xFF80FF80});
    IDirect3DTexture8* grey = Texture(1, 1, {0xFF404040});
    IDirect3DTexture8* halfWhite = Texture(1, 1, {0x80FFFFFF});
    IDirect3DTexture8* blue = Texture(1, 1, {0xFF0000FF});
    // Default stage 0: texture times diffuse.
    m_pDevice->SetTexture(0, green);
    Quad(0, 0, 16, 16, 0xFFFF8040);
    // ADD.
    m_pDevice->SetTexture(0, grey);
    Stage(0, D3DTSS_COLOROP, D3DTOP_ADD);
    Quad(16, 0, 32, 16, 0xFF202080);
    // SELECTARG1 of the texture factor, no texture.
    m_pDevice->SetTexture(0, nullptr);
    Stage(0, D3DTSS_COLOROP, D3DTOP_SELECTARG1);
    Stage(0, D3DTSS_COLORARG1, D3DTA_TFACTOR);
    Set(D3DRS_TEXTUREFACTOR, 0xFF336699);
    Quad(32, 0, 48, 16, 0xFFFFFFFF);
    // BLENDTEXTUREALPHA of texture and diffuse.
    m_pDevice->SetTexture(0, halfWhite);
    Stage(0, D3DTSS_COLOROP, D3DTOP_BLENDTEXTUREALPHA);
    Stage(0, D3DTSS_COLORARG1, D3DTA_TEXTURE);
    Stage(0, D3DTSS_COLORARG2, D3DTA_DIFFUSE);
    Quad(48, 0, 64, 16, 0xFF000000);
    // Two stages: diffuse selected, then the second stage's texture added.
    Stage(0, D3DTSS_COLOROP, D3DTOP_SELECTARG1);
    Stage(0, D3DTSS_COLORARG1, D3DTA_DIFFUSE);
    m_pDevice->SetTexture(1, blue);
    Stage(1, D3DTSS_COLOROP, D3DTOP_ADD);
    Stage(1, D3DTSS_TEXCOORDINDEX, 0);
    Quad(0, 16, 16, 32, 0xFFFF0000);
    // Stage 0 disabled: the diffuse colour, textures or not.
    Stage(0, D3DTSS_COLOROP, D3DTOP_DISABLE);
    Quad(16, 16, 32, 32, 0xFF00FF00);
    // MODULATE2X and a complemented argument.
    Stage(0, D3DTSS_COLOROP, D3DTOP_MODULATE2X);
    Stage(0, D3DTSS_COLORARG1, D3DTA_TEXTURE);
    Stage(0, D3DTSS_COLORARG2, D3DTA_DIFFUSE);
    Stage(1, D3DTSS_COLOROP, D3DTOP_DISABLE);
    m_pDevice->SetTexture(0, grey);
    Quad(32, 16, 48, 32, 0xFFFFFFFF);
    Stage(0, D3DTSS_COLOROP, D3DTOP_SELECTARG1);
    Stage(0, D3DTSS_COLORARG1, D3DTA_TEXTURE | D3DTA_COMPLEMENT);
    Quad(48, 16, 64, 32, 0xFFFFFFFF);

    const struct {
        int x, y;
        uint32_t rgb;
    } expected[] = {{8, 8, 0x808020},  {24, 8, 0x6060C0},  {40, 8, 0x336699},  {56, 8, 0x808080},
                    {8, 24, 0xFF00FF}, {24, 24, 0x00FF00}, {40, 24, 0x808080}, {56, 24, 0xBFBFBF}};
    for (const auto& e : expected) {
        const uint32_t p = Pixel(e.x, e.y);
        for (int c = 0; c < 3; ++c)
            EXPECT_NEAR(Channel(p, c), Channel(e.rgb, c), 1) << e.x << "," << e.y;
    }
    ExpectReference("texture_stages", 1);
}

TEST_F(ReferenceScene, SpecularIsAddedOnlyWhenEnabled)
{
    Quad(0, 0, 32, 32, 0xFF400000, 0xFF004000);
    Set(D3DRS_SPECULARENABLE, TRUE);
    Quad(32, 0, 64, 32, 0xFF400000, 0xFF004000);
    EXPECT_EQ(Pixel(16, 16), 0x400000u);
    EXPECT_EQ(Pixel(48, 16), 0x404000u);
    ExpectReference("specular");
}

TEST_F(ReferenceScene, AlphaTestAtTheReferenceValue)
{
    // Texel alphas 0x40, 0x80, 0x81, 0xC0 against a reference of 0x80.
    m_pDevice->SetTexture(0, Texture(4, 1, {0x40FFFFFF, 0x80FFFFFF, 0x81FFFFFF, 0xC0FFFFFF}));
    Set(D3DRS_ALPHATESTENABLE, TRUE);
    Set(D3DRS_ALPHAREF, 0x80);
    Set(D3DRS_ALPHAFUNC, D3DCMP_GREATER);
    Quad(0, 0, 64, 16, 0xFFFFFFFF);
    Set(D3DRS_ALPHAFUNC, D3DCMP_GREATEREQUAL);
    Quad(0, 16, 64, 32, 0xFFFFFFFF);
    const uint32_t greater[4] = {0, 0, 0xFFFFFF, 0xFFFFFF}, greaterEqual[4] = {0, 0xFFFFFF, 0xFFFFFF, 0xFFFFFF};
    for (int i = 0; i < 4; ++i) {
        EXPECT_EQ(Pixel(8 + 16 * i, 8), greater[i]) << i;
        EXPECT_EQ(Pixel(8 + 16 * i, 24), greaterEqual[i]) << i;
    }
    ExpectReference("alpha_test");
}

TEST_F(ReferenceScene, BlendFactors)
{
    ASSERT_EQ(m_pDevice->Clear(0, nullptr, D3DCLEAR_TARGET, 0xFF0000FF, 1.0f, 0), S_OK);
    Set(D3DRS_ALPHABLENDENABLE, TRUE);
    // The alpha comes from the vertex: without a texture, TEXTURE reads opaque white.
    Stage(0, D3DTSS_ALPHAOP, D3DTOP_MODULATE);
    Stage(0, D3DTSS_ALPHAARG2, D3DTA_DIFFUSE);
    Set(D3DRS_SRCBLEND, D3DBLEND_SRCALPHA);
    Set(D3DRS_DESTBLEND, D3DBLEND_INVSRCALPHA);
    Quad(0, 0, 21, 64, 0x80FF0000);
    Set(D3DRS_SRCBLEND, D3DBLEND_ONE);
    Set(D3DRS_DESTBLEND, D3DBLEND_ONE);
    Quad(21, 0, 42, 64, 0xFF00FF00);
    Set(D3DRS_SRCBLEND, D3DBLEND_ZERO);
    Set(D3DRS_DESTBLEND, D3DBLEND_INVSRCCOLOR);
    Quad(42, 0, 64, 64, 0xFF808080);
    const struct {
        int x;
        uint32_t rgb;
    } expected[] = {{10, 0x80007F}, {30, 0x00FFFF}, {50, 0x00007F}};
    for (const auto& e : expected) {
        const uint32_t p = Pixel(e.x, 32);
        for (int c = 0; c < 3; ++c)
            EXPECT_NEAR(Channel(p, c), Channel(e.rgb, c), 1) << e.x;
    }
    ExpectReference("blend", 1);
}

TEST_F(ReferenceScene, LinearVertexFogByEyeDistance)
{
    Set(D3DRS_LIGHTING, FALSE);
    UsePixelOrtho();
    Set(D3DRS_FOGENABLE, TRUE);
    Set(D3DRS_FOGVERTEXMODE, D3DFOG_LINEAR);
    Set(D3DRS_FOGCOLOR, 0xFF00FF00);
    Set(D3DRS_FOGSTART, Bits(1.0f));
    Set(D3DRS_FOGEND, Bits(5.0f));
    WorldQuad(-32, -32, -11, 32, 1.0f, 0xFFFF0000);
    WorldQuad(-11, -32, 11, 32, 3.0f, 0xFFFF0000);
    WorldQuad(11, -32, 32, 32, 5.0f, 0xFFFF0000);
    const uint32_t expected[3] = {0xFF0000, 0x808000, 0x00FF00};
    const int xs[3] = {10, 32, 54};
    for (int i = 0; i < 3; ++i) {
        const uint32_t p = Pixel(xs[i], 32);
        for (int c = 0; c < 3; ++c)
            EXPECT_NEAR(Channel(p, c), Channel(expected[i], c), 2) << i;
    }
    ExpectReference("fog", 2);
}

TEST_F(ReferenceScene, DirectionalLightMaterialAndAmbient)
{
    UsePixelOrtho();
    D3DMATERIAL8 material{};
    material.Diffuse = {1, 1, 1, 1};
    material.Ambient = {0.5f, 0.5f, 0.5f, 1};
    ASSERT_EQ(m_pDevice->SetMaterial(&material), S_OK);
    D3DLIGHT8 light{};
    light.Type = D3DLIGHT_DIRECTIONAL;
    light.Diffuse = {1, 0, 0, 1};
    light.Direction = {0, 0, 1};  // travelling away from the viewer onto the quads' front faces
    ASSERT_EQ(m_pDevice->SetLight(0, &light), S_OK);
    ASSERT_EQ(m_pDevice->LightEnable(0, TRUE), S_OK);
    auto litQuad = [&](float x0, float x1, float nz, float y0 = 0, float y1 = 32) {
        const LitVertex v[4] = {{x0, y1, 5, 0, 0, nz, 0, 0},
                                {x1, y1, 5, 0, 0, nz, 0, 0},
                                {x0, y0, 5, 0, 0, nz, 0, 0},
                                {x1, y0, 5, 0, 0, nz, 0, 0}};
        ASSERT_EQ(m_pDevice->SetVertexShader(kFvfLit), S_OK);
        ASSERT_EQ(m_pDevice->DrawPrimitiveUP(D3DPT_TRIANGLESTRIP, 2, v, sizeof(LitVertex)), S_OK);
    };
    // Direct3D's global ambient starts at 0 (GL's at 0.2): a face turned from the light stays black.
    litQuad(-32, 32, 1.0f, -32, -4);
    EXPECT_EQ(Pixel(32, 48), 0u);
    Set(D3DRS_AMBIENT, 0xFF404040);
    litQuad(-32, -11, -1.0f);  // facing the light: full red plus ambient
    litQuad(-11, 11, 1.0f);    // facing away: ambient only
    // No normal: ambient only, the vertex colour standing in for the diffuse material.
    WorldQuad(11, 0, 32, 32, 5, 0xFF00FF00);
    // Light direction given in world space: a view turned half round must not move it.
    const uint32_t expected[3] = {0xFF2020, 0x202020, 0x202020};
    const int xs[3] = {10, 32, 54};
    for (int i = 0; i < 3; ++i) {
        const uint32_t p = Pixel(xs[i], 16);
        for (int c = 0; c < 3; ++c)
            EXPECT_NEAR(Channel(p, c), Channel(expected[i], c), 1) << i;
    }
    ExpectReference("lighting", 1);
}

TEST_F(ReferenceScene, StencilIncrementAndDecrementWrap)
{
    ASSERT_EQ(m_pDevice->Clear(0, nullptr, D3DCLEAR_STENCIL, 0, 1.0f, 255), S_OK);
    Set(D3DRS_STENCILENABLE, TRUE);
    Set(D3DRS_COLORWRITEENABLE, 0);
    Set(D3DRS_STENCILFUNC, D3DCMP_ALWAYS);
    const struct {
        float x0, x1;
        DWORD first, second;
    } passes[] = {{0, 16, D3DSTENCILOP_INCR, D3DSTENCILOP_KEEP},       // 255 wraps to 0
                  {16, 32, D3DSTENCILOP_INCRSAT, D3DSTENCILOP_KEEP},   // stays 255
                  {32, 48, D3DSTENCILOP_INCR, D3DSTENCILOP_DECR},      // 0 wraps back to 255
                  {48, 64, D3DSTENCILOP_INCR, D3DSTENCILOP_DECRSAT}};  // 0 stays 0
    for (const auto& p : passes) {
        Set(D3DRS_STENCILPASS, p.first);
        Quad(p.x0, 0, p.x1, 64, 0xFFFFFFFF);
        Set(D3DRS_STENCILPASS, p.second);
        Quad(p.x0, 0, p.x1, 64, 0xFFFFFFFF);
    }
    Set(D3DRS_COLORWRITEENABLE, 0xF);
    Set(D3DRS_STENCILPASS, D3DSTENCILOP_KEEP);
    Set(D3DRS_STENCILFUNC, D3DCMP_EQUAL);
    Set(D3DRS_STENCILREF, 0);
    Quad(0, 0, 64, 64, 0xFFFFFFFF);
    const uint32_t expected[4] = {0xFFFFFF, 0, 0, 0xFFFFFF};
    for (int i = 0; i < 4; ++i)
        EXPECT_EQ(Pixel(8 + 16 * i, 32), expected[i]) << i;
    ExpectReference("stencil");
}

TEST_F(ReferenceScene, AddressingAndFilteringFollowTheStage)
{
    IDirect3DTexture8* texture = Texture(2, 2, {0xFFFF0000, 0xFF00FF00, 0xFF0000FF, 0xFFFFFFFF});
    m_pDevice->SetTexture(0, texture);
    Quad(0, 0, 32, 32, 0xFFFFFFFF, 0, 0.5f, 0, 0, 2, 2);  // wrap: the pattern twice
    Stage(0, D3DTSS_ADDRESSU, D3DTADDRESS_CLAMP);
    Stage(0, D3DTSS_ADDRESSV, D3DTADDRESS_CLAMP);
    Quad(32, 0, 64, 32, 0xFFFFFFFF, 0, 0.5f, 0, 0, 2, 2);  // clamp: the last texel repeats
    Stage(0, D3DTSS_ADDRESSU, D3DTADDRESS_WRAP);
    Stage(0, D3DTSS_ADDRESSV, D3DTADDRESS_WRAP);
    Stage(0, D3DTSS_MAGFILTER, D3DTEXF_LINEAR);
    Stage(0, D3DTSS_MINFILTER, D3DTEXF_LINEAR);
    Quad(0, 32, 32, 64, 0xFFFFFFFF, 0, 0.5f, 0.25f, 0.25f, 0.75f, 0.75f);  // the same texture, now blended
    EXPECT_EQ(Pixel(4, 4), 0xFF0000u);
    EXPECT_EQ(Pixel(20, 4), 0xFF0000u);
    EXPECT_EQ(Pixel(12, 4), 0x00FF00u);
    EXPECT_EQ(Pixel(60, 60 - 32), 0xFFFFFFu);
    EXPECT_EQ(Pixel(36, 4), 0xFF0000u);
    const uint32_t centre = Pixel(16, 48);
    for (int c = 0; c < 3; ++c)
        EXPECT_NEAR(Channel(centre, c), 0x80, 16) << c;
    ExpectReference("sampler_states", 1);
}

TEST_F(ReferenceScene, TextureTransformTranslatesTwoComponentCoordinates)
{
    m_pDevice->SetTexture(0, Texture(2, 1, {0xFFFF0000, 0xFF00FF00}));
    D3DMATRIX shift = IdentityMatrix();
    shift._31 = 0.5f;  // the translation of 2-D coordinates sits in the third row
    ASSERT_EQ(m_pDevice->SetTransform(D3DTS_TEXTURE0, &shift), S_OK);
    Quad(0, 0, 64, 16, 0xFFFFFFFF);  // transform disabled: red | green
    Stage(0, D3DTSS_TEXTURETRANSFORMFLAGS, D3DTTFF_COUNT2);
    Quad(0, 16, 64, 32, 0xFFFFFFFF);  // shifted half way: green | red
    EXPECT_EQ(Pixel(16, 8), 0xFF0000u);
    EXPECT_EQ(Pixel(48, 8), 0x00FF00u);
    EXPECT_EQ(Pixel(16, 24), 0x00FF00u);
    EXPECT_EQ(Pixel(48, 24), 0xFF0000u);
    ExpectReference("texture_transform");
}

TEST_F(ReferenceScene, TextureFormats)
{
    const struct {
        D3DFORMAT format;
        uint32_t texel, rgb;
    } cases[] = {
        {D3DFMT_A8R8G8B8, 0xFF336699, 0x336699}, {D3DFMT_X8R8G8B8, 0x00FF8000, 0xFF8000},
        {D3DFMT_R5G6B5, 0xFFFF0000, 0xFF0000},   {D3DFMT_A1R5G5B5, 0xFF00FF00, 0x00FF00},
        {D3DFMT_A4R4G4B4, 0xFF0000FF, 0x0000FF}, {D3DFMT_L8, 0xFF808080, 0x808080},
    };
    // Blending by texture alpha shows that X8R8G8B8 reads as opaque whatever its alpha byte holds.
    Set(D3DRS_ALPHABLENDENABLE, TRUE);
    Set(D3DRS_SRCBLEND, D3DBLEND_SRCALPHA);
    Set(D3DRS_DESTBLEND, D3DBLEND_INVSRCALPHA);
    for (size_t i = 0; i < 6; ++i) {
        m_pDevice->SetTexture(0, Texture(1, 1, {cases[i].texel}, cases[i].format));
        const float x = static_cast<float>(i % 4) * 16, y = static_cast<float>(i / 4) * 16;
        Quad(x, y, x + 16, y + 16, 0xFFFFFFFF);
        EXPECT_EQ(Pixel(static_cast<int>(x) + 8, static_cast<int>(y) + 8), cases[i].rgb) << cases[i].format;
    }
    // One DXT1 block: colour 0 red, colour 1 blue, every index 0.
    const BYTE block[8] = {0x00, 0xF8, 0x1F, 0x00, 0, 0, 0, 0};
    m_pDevice->SetTexture(0, Dxt1Texture(block));
    Quad(32, 16, 48, 32, 0xFFFFFFFF);
    EXPECT_EQ(Pixel(40, 24), 0xFF0000u);
    ExpectReference("texture_formats");
}

TEST_F(ReferenceScene, PrimitiveTypesAndIndexedDrawsWithABaseVertex)
{
    Set(D3DRS_LIGHTING, FALSE);
    Set(D3DRS_CULLMODE, D3DCULL_NONE);
    UsePixelOrtho();
    ASSERT_EQ(m_pDevice->SetVertexShader(kFvfColored), S_OK);
    // Lines through pixel centres, so that each covers exactly one row or column.
    const ColoredVertex lines[4] = {{-30, 29.5f, 1, 0xFFFF0000, 0, 0},
                                    {-2, 29.5f, 1, 0xFFFF0000, 0, 0},
                                    {-30, 19.5f, 1, 0xFF00FF00, 0, 0},
                                    {-2, 19.5f, 1, 0xFF00FF00, 0, 0}};
    ASSERT_EQ(m_pDevice->DrawPrimitiveUP(D3DPT_LINELIST, 2, lines, sizeof(ColoredVertex)), S_OK);
    const ColoredVertex strip[3] = {
        {2, 29.5f, 1, 0xFF0000FF, 0, 0}, {29.5f, 29.5f, 1, 0xFF0000FF, 0, 0}, {29.5f, 19.5f, 1, 0xFF0000FF, 0, 0}};
    ASSERT_EQ(m_pDevice->DrawPrimitiveUP(D3DPT_LINESTRIP, 2, strip, sizeof(ColoredVertex)), S_OK);
    const ColoredVertex points[2] = {{-20.5f, 10.5f, 1, 0xFFFFFFFF, 0, 0}, {-10.5f, 10.5f, 1, 0xFFFFFF00, 0, 0}};
    ASSERT_EQ(m_pDevice->DrawPrimitiveUP(D3DPT_POINTLIST, 2, points, sizeof(ColoredVertex)), S_OK);
    const ColoredVertex fan[4] = {{16, 10, 1, 0xFFFF00FF, 0, 0},
                                  {4, 16, 1, 0xFFFF00FF, 0, 0},
                                  {28, 16, 1, 0xFFFF00FF, 0, 0},
                                  {28, 4, 1, 0xFFFF00FF, 0, 0}};
    ASSERT_EQ(m_pDevice->DrawPrimitiveUP(D3DPT_TRIANGLEFAN, 2, fan, sizeof(ColoredVertex)), S_OK);
    // Two frames of a quad in one vertex buffer; the base vertex picks the second (green) one.
    IDirect3DVertexBuffer8* vb = nullptr;
    ASSERT_EQ(
        m_pDevice->CreateVertexBuffer(8 * sizeof(ColoredVertex), D3DUSAGE_WRITEONLY, kFvfColored, D3DPOOL_MANAGED, &vb),
        S_OK);
    BYTE* data = nullptr;
    ASSERT_EQ(vb->Lock(0, 0, &data, 0), S_OK);
    ColoredVertex* v = reinterpret_cast<ColoredVertex*>(data);
    for (int frame = 0; frame < 2; ++frame) {
        const D3DCOLOR c = frame ? 0xFF00FF00 : 0xFFFF0000;
        v[4 * frame + 0] = {-28, -4, 1, c, 0, 0};
        v[4 * frame + 1] = {28, -4, 1, c, 0, 0};
        v[4 * frame + 2] = {-28, -28, 1, c, 0, 0};
        v[4 * frame + 3] = {28, -28, 1, c, 0, 0};
    }
    vb->Unlock();
    IDirect3DIndexBuffer8* ib = nullptr;
    ASSERT_EQ(m_pDevice->CreateIndexBuffer(12, D3DUSAGE_WRITEONLY, D3DFMT_INDEX16, D3DPOOL_MANAGED, &ib), S_OK);
    ASSERT_EQ(ib->Lock(0, 0, &data, 0), S_OK);
    const WORD indices[6] = {0, 1, 2, 1, 3, 2};
    std::memcpy(data, indices, sizeof indices);
    ib->Unlock();
    m_pDevice->SetStreamSource(0, vb, sizeof(ColoredVertex));
    m_pDevice->SetIndices(ib, 4);
    ASSERT_EQ(m_pDevice->DrawIndexedPrimitive(D3DPT_TRIANGLELIST, 0, 4, 0, 2), S_OK);
    vb->Release();
    ib->Release();
    EXPECT_EQ(Pixel(32, 48), 0x00FF00u);
    EXPECT_EQ(Pixel(12, 2), 0xFF0000u);  // the first line, one pixel wide
    EXPECT_EQ(Pixel(12, 12), 0x00FF00u);
    EXPECT_EQ(Pixel(61, 6), 0x0000FFu);   // the strip's second segment, going down
    EXPECT_EQ(Pixel(11, 21), 0xFFFFFFu);  // a point
    ExpectReference("primitives");
}

TEST_F(ReferenceScene, LevelOfDetailAndMipLimitPickTheLevelDrawn)
{
    // Three levels of three colours: red 4 x 4, green 2 x 2, blue 1 x 1.
    IDirect3DTexture8* texture = nullptr;
    ASSERT_EQ(m_pDevice->CreateTexture(4, 4, 0, 0, D3DFMT_A8R8G8B8, D3DPOOL_MANAGED, &texture), S_OK);
    m_Textures.push_back(texture);
    const uint32_t colours[3] = {0xFFFF0000, 0xFF00FF00, 0xFF0000FF};
    for (UINT level = 0; level < 3; ++level) {
        D3DLOCKED_RECT locked;
        ASSERT_EQ(texture->LockRect(level, &locked, nullptr, 0), S_OK);
        const UINT size = 4 >> level;
        for (UINT y = 0; y < size; ++y)
            for (UINT x = 0; x < size; ++x)
                std::memcpy(static_cast<BYTE*>(locked.pBits) + y * locked.Pitch + 4 * x, &colours[level], 4);
        texture->UnlockRect(level);
    }
    m_pDevice->SetTexture(0, texture);
    Stage(0, D3DTSS_MIPFILTER, D3DTEXF_POINT);
    Quad(0, 0, 16, 16, 0xFFFFFFFF);  // magnified: level 0
    texture->SetLOD(1);
    Quad(16, 0, 32, 16, 0xFFFFFFFF);
    texture->SetLOD(0);
    Stage(0, D3DTSS_MAXMIPLEVEL, 2);
    Quad(32, 0, 48, 16, 0xFFFFFFFF);
    EXPECT_EQ(Pixel(8, 8), 0xFF0000u);
    EXPECT_EQ(Pixel(24, 8), 0x00FF00u);
    EXPECT_EQ(Pixel(40, 8), 0x0000FFu);
    ExpectReference("texture_lod");
}

TEST_F(ReferenceScene, GeneratedCoordinatesFillModeAndDepthBias)
{
    Set(D3DRS_LIGHTING, FALSE);
    UsePixelOrtho();
    // Camera-space position as texture coordinates, scaled onto a 2 x 2 texture: the quad shows the
    // texels by where it is on screen, not by its own coordinates.
    m_pDevice->SetTexture(0, Texture(2, 2, {0xFFFF0000, 0xFF00FF00, 0xFF0000FF, 0xFFFFFFFF}));
    Stage(0, D3DTSS_TEXCOORDINDEX, D3DTSS_TCI_CAMERASPACEPOSITION);
    Stage(0, D3DTSS_TEXTURETRANSFORMFLAGS, D3DTTFF_COUNT2);
    D3DMATRIX scale = IdentityMatrix();
    scale._11 = 1.0f / 64;
    scale._22 = -1.0f / 64;  // v grows downwards
    scale._41 = 0.5f;        // generated coordinates carry their translation in the fourth row
    scale._42 = 0.5f;
    ASSERT_EQ(m_pDevice->SetTransform(D3DTS_TEXTURE0, &scale), S_OK);
    WorldQuad(-32, 0, 0, 32, 5, 0xFFFFFFFF);
    EXPECT_EQ(Pixel(8, 8), 0xFF0000u);
    EXPECT_EQ(Pixel(24, 24), 0xFF0000u);
    Stage(0, D3DTSS_TEXCOORDINDEX, 0);
    Stage(0, D3DTSS_TEXTURETRANSFORMFLAGS, D3DTTFF_DISABLE);
    m_pDevice->SetTexture(0, nullptr);
    // Wireframe: only the edges of the quad are drawn.
    Set(D3DRS_FILLMODE, D3DFILL_WIREFRAME);
    WorldQuad(4, 4, 28, 28, 5, 0xFF00FF00);
    Set(D3DRS_FILLMODE, D3DFILL_SOLID);
    EXPECT_EQ(Pixel(48, 16), 0u);
    // Depth bias: the second quad, at the same depth, wins only with a bias.
    WorldQuad(-32, -32, 0, -4, 5, 0xFFFF0000);
    WorldQuad(-32, -32, 0, -4, 5, 0xFF0000FF);  // LESSEQUAL: equal depth passes
    Set(D3DRS_ZFUNC, D3DCMP_LESS);
    WorldQuad(-32, -32, 0, -4, 5, 0xFF00FF00);  // equal depth fails without a bias
    Set(D3DRS_ZBIAS, 4);
    WorldQuad(4, -32, 32, -4, 5, 0xFFFF0000);
    Set(D3DRS_ZBIAS, 0);
    WorldQuad(4, -32, 32, -4, 5, 0xFF00FFFF);  // drawn without the bias: behind the biased one
    Set(D3DRS_ZBIAS, 8);
    WorldQuad(4, -32, 32, -4, 5, 0xFFFFFF00);  // nearer than both
    EXPECT_EQ(Pixel(16, 48), 0x0000FFu);
    EXPECT_EQ(Pixel(48, 48), 0xFFFF00u);
    ExpectReference("texgen_fill_bias");
}

TEST_F(ReferenceScene, ViewportDepthRangeAndMirrorAndBorderAddressing)
{
    Set(D3DRS_LIGHTING, FALSE);
    UsePixelOrtho();
    // A viewport with depth range [0.9, 1] puts everything behind what a full-range one draws.
    D3DVIEWPORT8 far = {0, 0, 64, 64, 0.9f, 1.0f};
    ASSERT_EQ(m_pDevice->SetViewport(&far), S_OK);
    WorldQuad(-32, 0, 32, 32, 1, 0xFFFF0000);
    D3DVIEWPORT8 full = {0, 0, 64, 64, 0.0f, 1.0f};
    ASSERT_EQ(m_pDevice->SetViewport(&full), S_OK);
    WorldQuad(-32, 0, 0, 32, 8, 0xFF00FF00);  // depth 0.8: in front of the far-range quad
    EXPECT_EQ(Pixel(16, 16), 0x00FF00u);
    EXPECT_EQ(Pixel(48, 16), 0xFF0000u);
    // MIRROR reflects the texture at each repeat; BORDER shows the stage's border colour outside.
    m_pDevice->SetTexture(0, Texture(2, 1, {0xFFFF0000, 0xFF00FF00}));
    Stage(0, D3DTSS_ADDRESSU, D3DTADDRESS_MIRROR);
    Quad(0, 32, 32, 48, 0xFFFFFFFF, 0, 0.5f, 0, 0, 2, 1);
    Stage(0, D3DTSS_ADDRESSU, D3DTADDRESS_BORDER);
    Stage(0, D3DTSS_BORDERCOLOR, 0xFF0000FF);
    Quad(32, 32, 64, 48, 0xFFFFFFFF, 0, 0.5f, 0, 0, 2, 1);
    const uint32_t mirror[4] = {0xFF0000, 0x00FF00, 0x00FF00, 0xFF0000};
    for (int i = 0; i < 4; ++i)
        EXPECT_EQ(Pixel(4 + 8 * i, 40), mirror[i]) << i;
    EXPECT_EQ(Pixel(36, 40), 0xFF0000u);
    EXPECT_EQ(Pixel(60, 40), 0x0000FFu);
    ExpectReference("viewport_address");
}

TEST_F(ReferenceScene, LitSpecularOnlyWhenEnabled)
{
    UsePixelOrtho();
    D3DMATERIAL8 material{};
    material.Diffuse = {0.25f, 0.25f, 0.25f, 1};
    material.Specular = {1, 1, 1, 1};
    material.Power = 4.0f;
    ASSERT_EQ(m_pDevice->SetMaterial(&material), S_OK);
    D3DLIGHT8 light{};
    light.Type = D3DLIGHT_DIRECTIONAL;
    light.Diffuse = {1, 1, 1, 1};
    light.Specular = {0, 1, 0, 1};
    light.Direction = {0, 0, 1};
    ASSERT_EQ(m_pDevice->SetLight(0, &light), S_OK);
    ASSERT_EQ(m_pDevice->LightEnable(0, TRUE), S_OK);
    // Fine grids, so that the highlight shows between vertices.
    auto grid = [&](float x0, float x1) {
        std::vector<LitVertex> v;
        const int n = 16;
        for (int row = 0; row < n; ++row) {
            for (int col = 0; col < n; ++col) {
                const float xa = x0 + (x1 - x0) * col / n, xb = x0 + (x1 - x0) * (col + 1) / n;
                const float ya = 16 - 32.0f * row / n, yb = 16 - 32.0f * (row + 1) / n;
                const LitVertex quad[6] = {{xa, ya, 5, 0, 0, -1, 0, 0}, {xb, ya, 5, 0, 0, -1, 0, 0},
                                           {xa, yb, 5, 0, 0, -1, 0, 0}, {xb, ya, 5, 0, 0, -1, 0, 0},
                                           {xb, yb, 5, 0, 0, -1, 0, 0}, {xa, yb, 5, 0, 0, -1, 0, 0}};
                v.insert(v.end(), quad, quad + 6);
            }
        }
        ASSERT_EQ(m_pDevice->SetVertexShader(kFvfLit), S_OK);
        ASSERT_EQ(m_pDevice->DrawPrimitiveUP(D3DPT_TRIANGLELIST, static_cast<UINT>(v.size() / 3), v.data(),
                                             sizeof(LitVertex)),
                  S_OK);
    };
    const D3DMATRIX left = TranslationMatrix(-16, 0, 0), right = TranslationMatrix(16, 0, 0);
    ASSERT_EQ(m_pDevice->SetTransform(D3DTS_WORLD, &left), S_OK);
    grid(-16, 16);
    Set(D3DRS_SPECULARENABLE, TRUE);
    ASSERT_EQ(m_pDevice->SetTransform(D3DTS_WORLD, &right), S_OK);
    grid(-16, 16);
    const uint32_t plain = Pixel(16, 32), shiny = Pixel(48, 32);
    for (int c = 0; c < 3; ++c)
        EXPECT_NEAR(Channel(plain, c), 0x40, 1) << c;  // diffuse only
    EXPECT_GT(Channel(shiny, 1), 0x80);                // the green highlight
    EXPECT_NEAR(Channel(shiny, 2), 0x40, 1);           // red stays diffuse
    ExpectReference("lit_specular", 1);
}

}  // namespace
