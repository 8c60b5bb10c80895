// The GL extensions the device draws with, checked once at its creation: one the driver lacks is logged
// and its fallback taken. The test control surface makes the driver seem to lack them.
#include <SDL.h>

#include <algorithm>
#include <cstdlib>
#include <string>

#include "DeviceFixture.h"

namespace {

const char* const kExtensions[] = {"GL_ATI_texture_env_combine3", "GL_NV_fog_distance",
                                   "GL_EXT_texture_filter_anisotropic", "GL_EXT_texture_compression_s3tc",
                                   "GL_EXT_provoking_vertex"};

std::string g_log;

void Capture(void*, int, SDL_LogPriority, const char* message)
{
    g_log += message;
    g_log += '\n';
}

class GLFeatures : public DeviceTest {
protected:
    void SetUp() override
    {
        DeviceTest::SetUp();
        SDL_LogGetOutputFunction(&m_saved, &m_savedData);
        SDL_LogSetOutputFunction(Capture, nullptr);
        g_log.clear();
    }
    void TearDown() override
    {
        SDL_LogSetOutputFunction(m_saved, m_savedData);
        DeviceTest::TearDown();
    }
    // A DXT1 texture of one 4 x 4 block: colour 0 red, colour 1 blue; the rows use the indices 0, 1, 2
    // and 3 (red, blue, two thirds red, two thirds blue).
    void DrawDxtQuad()
    {
        const BYTE block[8] = {0x00, 0xF8, 0x1F, 0x00, 0x00, 0x55, 0xAA, 0xFF};
        m_pDevice->SetTexture(0, Dxt1Texture(block));
        Quad(0, 0, 64, 64, 0xFFFFFFFF);
        m_pDevice->SetTexture(0, nullptr);
    }
    SDL_LogOutputFunction m_saved = nullptr;
    void* m_savedData = nullptr;
};

TEST_F(GLFeatures, TheTestDriverHasEveryOne)
{
    CreateDevice();
    for (const char* name : kExtensions)
        EXPECT_EQ(g_log.find(name), std::string::npos) << name;
    D3DCAPS8 caps;
    ASSERT_EQ(m_pDevice->GetDeviceCaps(&caps), S_OK);
    EXPECT_EQ(caps.MaxAnisotropy, 16u);
}

TEST_F(GLFeatures, EachMissingOneIsLoggedAndItsFallbackTaken)
{
    for (const char* name : kExtensions)
        platform::testing::HideGLExtension(name);
    CreateDevice();
    for (const char* name : kExtensions)
        EXPECT_NE(g_log.find(name), std::string::npos) << name;
    D3DCAPS8 caps;
    ASSERT_EQ(m_pDevice->GetDeviceCaps(&caps), S_OK);
    EXPECT_EQ(caps.MaxAnisotropy, 1u);

    // Without S3TC the blocks are decoded when the texture is uploaded.
    DrawDxtQuad();
    const uint32_t rows[4] = {0xFF0000u, 0x0000FFu, 0xAA0055u, 0x5500AAu};
    for (int row = 0; row < 4; ++row)
        EXPECT_EQ(Rgb(Pixel(8, row * 16 + 8)), rows[row]) << row;

    // Without a provoking-vertex choice a flat face takes the colour of its last vertex.
    ASSERT_EQ(m_pDevice->SetRenderState(D3DRS_SHADEMODE, D3DSHADE_FLAT), S_OK);
    const ScreenVertex triangle[3] = {{0, 0, 0.5f, 1, 0xFFFF0000, 0, 0, 0},
                                      {64, 0, 0.5f, 1, 0xFF00FF00, 0, 0, 0},
                                      {0, 64, 0.5f, 1, 0xFF0000FF, 0, 0, 0}};
    ASSERT_EQ(m_pDevice->DrawPrimitiveUP(D3DPT_TRIANGLELIST, 1, triangle, sizeof(ScreenVertex)), S_OK);
    EXPECT_EQ(Rgb(Pixel(8, 8)), 0x0000FFu);
}

// The same DXT block looks the same decoded by the driver and by the layer.
TEST_F(GLFeatures, DecodedAndDriverCompressedTexturesLookTheSame)
{
    CreateDevice();
    DrawDxtQuad();
    const std::vector<uint32_t> driver = Pixels();
    m_pDevice->Release();
    m_pDevice = nullptr;
    m_Textures.back()->Release();
    m_Textures.pop_back();
    platform::testing::HideGLExtension("GL_EXT_texture_compression_s3tc");
    CreateDevice();
    DrawDxtQuad();
    const std::vector<uint32_t> layer = Pixels();
    ASSERT_EQ(layer.size(), driver.size());
    int worst = 0;
    for (size_t i = 0; i < layer.size(); ++i)
        for (int channel = 0; channel < 3; ++channel)
            worst = std::max(worst, std::abs(Channel(layer[i], channel) - Channel(driver[i], channel)));
    EXPECT_LE(worst, 1);  // the rounding of the in-between colours may differ
}

}  // namespace
