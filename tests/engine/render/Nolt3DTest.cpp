// The renderer's start-up against the layer's test controls: its steps and log lines, the display-mode
// list, the presentation parameters in the awkward cases, device loss and reset, and the texture loader.
#include "engine/render/Nolt3D.h"

#include "engine/render/BitmapFont.h"
#include "engine/render/Model.h"

#include <gtest/gtest.h>

#include "TestFiles.h"

#include <cstdio>
#include <fstream>
#include <string>
#include <vector>

#include "DeviceFixture.h"
#include "testing/D3DTesting.h"

namespace {

class RendererTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_NE(static_cast<HWND>(window_), nullptr);
        logPath_ = dir_ / "nolt3d.log";
        ASSERT_EQ(log_.Open(logPath_.c_str()), 1);
    }
    void TearDown() override
    {
        renderer_.ReleaseDeviceObjects();
        log_.Close();
    }

    HRESULT Create(int width = 64, int height = 64, uint8_t bpp = 32, BOOL fullScreen = FALSE, uint32_t prc2t1 = 8192,
                   BOOL vertexShader = FALSE)
    {
        return renderer_.Create(window_, width, height, bpp, fullScreen, D3DMULTISAMPLE_NONE, FALSE, 8192, 2048, prc2t1,
                                &log_, vertexShader, FALSE);
    }

    std::string LogText() { return test_files::Read(logPath_); }
    // Each line appears, in this order, in the log.
    void ExpectLogInOrder(const std::vector<std::string>& lines)
    {
        const std::string text = LogText();
        size_t at = 0;
        for (const std::string& line : lines) {
            const size_t found = text.find(line, at);
            ASSERT_NE(found, std::string::npos) << "missing or out of order: \"" << line << "\"\n" << text;
            at = found + line.size();
        }
    }

    test_files::TempDir dir_;
    HiddenWindow window_{64, 64};
    std::string logPath_;
    CProto log_;
    Nolt3D renderer_;
};

TEST_F(RendererTest, CreateRunsItsStepsInOrder)
{
    ASSERT_EQ(Create(), S_OK);
    ExpectLogInOrder({"creating Nolt3D object...",
                      "  hWnd = ",
                      "  width = 64",
                      "  height = 64",
                      "  bpp = 32",
                      "  fullscreen = false",
                      "  multisample type = 0",
                      "  VSync = false",
                      "  dynamic VB vertex PNT1 count = 8192",
                      "  dynamic VB vertex PCT2 count = 2048",
                      "  dynamic VB vertex PRC2T1 count = 8192",
                      "  vertex shader = false",
                      "  creating Direct3D... OK",
                      "  retrieving HAL device caps... OK",
                      "  init present parameters... OK",
                      "  vertex processing... HARDWARE",
                      "  creating Direct3D device... OK",
                      "  retrieving Direct3D device caps... OK",
                      "  creating world matrix stack... OK",
                      "  creating dynamic vertex PNT1 buffer... OK",
                      "  creating dynamic vertex PCT2 buffer... OK",
                      "  creating dynamic vertex PRC2T1 buffer... OK",
                      " : OK\r\n"});
    EXPECT_EQ(renderer_.m_nPNT1Count, 8192u);
    EXPECT_EQ(renderer_.m_nPCT2Count, 2048u);
    EXPECT_EQ(renderer_.m_nPRC2T1Count, 8192u);
    D3DVERTEXBUFFER_DESC desc{};
    ASSERT_EQ(renderer_.m_pVBPCT2->GetDesc(&desc), S_OK);
    EXPECT_EQ(desc.Size, 2048u * 32);
    EXPECT_EQ(desc.FVF, 0x242u);
    EXPECT_EQ(desc.Pool, D3DPOOL_SYSTEMMEM);
    const D3DPRESENT_PARAMETERS* pp = renderer_.GetPresentParams();
    EXPECT_TRUE(pp->Windowed);
    EXPECT_EQ(pp->BackBufferWidth, 64u);  // the window's client size, written back
    EXPECT_EQ(pp->AutoDepthStencilFormat, D3DFMT_D24S8);
    EXPECT_EQ(pp->SwapEffect, D3DSWAPEFFECT_DISCARD);
    for (DWORD stage = 0; stage < 8; ++stage) {
        DWORD filter = 0, index = 9;
        renderer_.GetDevice()->GetTextureStageState(stage, D3DTSS_MIPFILTER, &filter);
        renderer_.GetDevice()->GetTextureStageState(stage, D3DTSS_TEXCOORDINDEX, &index);
        EXPECT_EQ(filter, static_cast<DWORD>(D3DTEXF_LINEAR)) << stage;
        EXPECT_EQ(index, 0u) << stage;
    }
    D3DMATERIAL8 material{};
    renderer_.GetDevice()->GetMaterial(&material);
    EXPECT_EQ(std::memcmp(&material, &renderer_.GetDefaultMaterial(), sizeof material), 0);
    ASSERT_NE(renderer_.GetMatrixStack(), nullptr);
    EXPECT_EQ(renderer_.GetMatrixStack()->GetTop()->_11, 1.0f);
}

TEST_F(RendererTest, DisplayModesAreFilteredMergedAndSorted)
{
    D3DTesting::SetAdapterModes({{800, 600, 60, D3DFMT_X8R8G8B8},
                                 {640, 480, 60, D3DFMT_R5G6B5},
                                 {640, 480, 75, D3DFMT_R5G6B5},    // differs only by refresh rate
                                 {320, 240, 60, D3DFMT_X8R8G8B8},  // too small
                                 {640, 350, 60, D3DFMT_X8R8G8B8},  // too low
                                 {640, 480, 60, D3DFMT_X8R8G8B8},
                                 {800, 600, 60, D3DFMT_A8R8G8B8}});
    ASSERT_EQ(Create(), S_OK);
    const struct {
        UINT width, height;
        D3DFORMAT format;
    } expected[] = {{640, 480, D3DFMT_R5G6B5},
                    {640, 480, D3DFMT_X8R8G8B8},
                    {800, 600, D3DFMT_X8R8G8B8},
                    {800, 600, D3DFMT_A8R8G8B8}};
    CDisplayModeList* list = renderer_.GetDisplayModeList();
    ASSERT_EQ(list->GetCount(), 4);
    POSITION pos = list->GetHeadPosition();
    for (const auto& e : expected) {
        const D3DDISPLAYMODE& mode = list->GetNext(pos);
        EXPECT_EQ(mode.Width, e.width);
        EXPECT_EQ(mode.Height, e.height);
        EXPECT_EQ(mode.Format, e.format);
        EXPECT_EQ(mode.RefreshRate, 0u);
    }
    // The first record of a depth's format set wins: X8R8G8B8 before A8R8G8B8.
    ASSERT_NE(renderer_.FindDisplayMode(800, 600, 32), nullptr);
    EXPECT_EQ(renderer_.FindDisplayMode(800, 600, 32)->Format, D3DFMT_X8R8G8B8);
    EXPECT_EQ(renderer_.FindDisplayMode(800, 600, 16), nullptr);
    EXPECT_EQ(renderer_.FindDisplayMode(640, 480, 24), nullptr);
    EXPECT_EQ(renderer_.FindDisplayMode(640, 480, 8), nullptr);
}

TEST_F(RendererTest, PresentParametersInTheAwkwardCases)
{
    const struct {
        const char* name;
        std::vector<D3DDISPLAYMODE> modes;
        D3DDISPLAYMODE desktop;
        int width, height;
        uint8_t bpp;
        BOOL fullScreen;
        UINT backWidth, backHeight;
        D3DFORMAT backFormat, depthFormat;
    } cases[] = {
        // Windowed at 16 bits on a 32-bit desktop: the desktop's format with a 16-bit depth buffer.
        {"windowed 16 on 32",
         {{640, 480, 60, D3DFMT_X8R8G8B8}},
         {1024, 768, 60, D3DFMT_X8R8G8B8},
         64,
         64,
         16,
         FALSE,
         64,
         64,
         D3DFMT_X8R8G8B8,
         D3DFMT_D16},
        // Only 640 x 480 at 32 bits, asked for 800 x 600 x 16: the first record of the list.
        {"32-bit-only adapter",
         {{640, 480, 60, D3DFMT_X8R8G8B8}, {640, 480, 85, D3DFMT_X8R8G8B8}},
         {640, 480, 60, D3DFMT_X8R8G8B8},
         800,
         600,
         16,
         TRUE,
         640,
         480,
         D3DFMT_X8R8G8B8,
         D3DFMT_D16},
        // No 800 x 600 x 16 but 640 x 480 x 16: that mode.
        {"640x480x16 fallback",
         {{800, 600, 60, D3DFMT_X8R8G8B8}, {640, 480, 60, D3DFMT_R5G6B5}},
         {800, 600, 60, D3DFMT_X8R8G8B8},
         800,
         600,
         16,
         TRUE,
         640,
         480,
         D3DFMT_R5G6B5,
         D3DFMT_D16},
        {"exact full-screen mode",
         {{640, 480, 60, D3DFMT_X8R8G8B8}, {800, 600, 60, D3DFMT_A8R8G8B8}},
         {800, 600, 60, D3DFMT_X8R8G8B8},
         800,
         600,
         32,
         TRUE,
         800,
         600,
         D3DFMT_A8R8G8B8,
         D3DFMT_D24S8},
    };
    for (const auto& c : cases) {
        D3DTesting::SetAdapterModes(c.modes);
        D3DTesting::SetDesktopMode(c.desktop);
        Nolt3D renderer;
        ASSERT_EQ(renderer.Create(window_, c.width, c.height, c.bpp, c.fullScreen, D3DMULTISAMPLE_4_SAMPLES, TRUE, 16,
                                  16, 16, nullptr, FALSE, FALSE),
                  S_OK)
            << c.name;
        const D3DPRESENT_PARAMETERS* pp = renderer.GetPresentParams();
        EXPECT_EQ(pp->BackBufferWidth, c.backWidth) << c.name;
        EXPECT_EQ(pp->BackBufferHeight, c.backHeight) << c.name;
        EXPECT_EQ(pp->BackBufferFormat, c.backFormat) << c.name;
        EXPECT_EQ(pp->AutoDepthStencilFormat, c.depthFormat) << c.name;
        EXPECT_EQ(pp->MultiSampleType, D3DMULTISAMPLE_NONE) << c.name;  // the adapter refused 4 samples
        EXPECT_EQ(pp->FullScreen_PresentationInterval, c.fullScreen ? D3DPRESENT_INTERVAL_ONE : 0u) << c.name;
    }
    // No mode at all for a full-screen request: the present parameters fail and nothing is kept.
    D3DTesting::SetAdapterModes({});
    EXPECT_EQ(Create(640, 480, 32, TRUE), E_FAIL);
    EXPECT_EQ(renderer_.GetDevice(), nullptr);
    ExpectLogInOrder({"  init present parameters... FAILED", "FAILED (80004005)"});
}

TEST_F(RendererTest, ZeroCountCreatesNoBuffer)
{
    ASSERT_EQ(Create(64, 64, 32, FALSE, 0), S_OK);
    EXPECT_EQ(renderer_.m_pVBPRC2T1, nullptr);
    EXPECT_EQ(renderer_.m_nPRC2T1Count, 0u);
    EXPECT_EQ(LogText().find("PRC2T1 buffer"), std::string::npos);
    // A count that would overflow the byte size is cut and logged.
    Nolt3D big;
    ASSERT_EQ(
        big.Create(window_, 64, 64, 32, FALSE, D3DMULTISAMPLE_NONE, FALSE, 0xFFFFFFFFu, 0, 0, &log_, FALSE, FALSE),
        S_OK);
    EXPECT_EQ(big.m_nPNT1Count, Nolt3D::kMaxSharedVertices);
    ExpectLogInOrder({"count 4294967295 is too large"});
}

TEST_F(RendererTest, VertexProcessingAndTheDeviceRetry)
{
    // Vertex shaders asked for on a device without them: software processing.
    ASSERT_EQ(Create(64, 64, 32, FALSE, 16, TRUE), S_OK);
    ExpectLogInOrder({"  vertex shader = true", "  vertex processing... SOFTWARE", "  creating Direct3D device... OK"});
    ASSERT_EQ(D3DTesting::CreateDeviceFlags().size(), 1u);
    EXPECT_EQ(D3DTesting::CreateDeviceFlags()[0], static_cast<DWORD>(D3DCREATE_SOFTWARE_VERTEXPROCESSING));
    renderer_.ReleaseDeviceObjects();

    // A failing first device creation is retried once with software processing.
    D3DTesting::ResetAll();
    D3DTesting::FailNextCreateDevice(1);
    ASSERT_EQ(Create(), S_OK);
    ExpectLogInOrder({"  vertex processing... HARDWARE", "  creating Direct3D device... FAILED",
                      "  vertex processing... SOFTWARE", "  creating Direct3D device... OK"});
    ASSERT_EQ(D3DTesting::CreateDeviceFlags().size(), 2u);
    EXPECT_EQ(D3DTesting::CreateDeviceFlags()[0], static_cast<DWORD>(D3DCREATE_HARDWARE_VERTEXPROCESSING));
    EXPECT_EQ(D3DTesting::CreateDeviceFlags()[1], static_cast<DWORD>(D3DCREATE_SOFTWARE_VERTEXPROCESSING));
    renderer_.ReleaseDeviceObjects();

    // Two failures end it: logged, released, the code returned.
    D3DTesting::FailNextCreateDevice(2);
    EXPECT_EQ(Create(), D3DERR_NOTAVAILABLE);
    EXPECT_EQ(renderer_.GetDevice(), nullptr);
    EXPECT_EQ(renderer_.m_pVBPNT1, nullptr);
    ExpectLogInOrder(
        {"  creating Direct3D device... FAILED", "  creating Direct3D device... FAILED", "FAILED (8876086A)"});
}

TEST_F(RendererTest, NoDirect3DEndsCreate)
{
    D3DTesting::FailDirect3DCreate(true);
    EXPECT_EQ(Create(), E_FAIL);
    ExpectLogInOrder({"  creating Direct3D... FAILED", "FAILED (80004005)"});
}

TEST_F(RendererTest, CheckDeviceThroughLossAndReset)
{
    ASSERT_EQ(Create(), S_OK);
    IDirect3DTexture8* texture = nullptr;
    ASSERT_EQ(renderer_.GetDevice()->CreateTexture(4, 4, 1, 0, D3DFMT_A8R8G8B8, D3DPOOL_MANAGED, &texture), S_OK);
    D3DLOCKED_RECT locked;
    texture->LockRect(0, &locked, nullptr, 0);
    static_cast<uint32_t*>(locked.pBits)[0] = 0x12345678;
    texture->UnlockRect(0);

    EXPECT_EQ(renderer_.CheckDevice(), 1);
    D3DTesting::SetCooperativeLevel(D3DERR_DEVICELOST);
    EXPECT_EQ(renderer_.CheckDevice(), 0);
    D3DTesting::SetCooperativeLevel(D3DERR_DEVICENOTRESET);
    D3DTesting::FailNextReset(1);
    EXPECT_EQ(renderer_.CheckDevice(), 0);  // the reset failed: still lost
    renderer_.GetDevice()->SetTextureStageState(0, D3DTSS_MINFILTER, D3DTEXF_POINT);
    EXPECT_EQ(renderer_.CheckDevice(), -1);  // just reset
    EXPECT_EQ(renderer_.CheckDevice(), 1);
    DWORD filter = 0;
    renderer_.GetDevice()->GetTextureStageState(0, D3DTSS_MINFILTER, &filter);
    EXPECT_EQ(filter, static_cast<DWORD>(D3DTEXF_LINEAR));  // the sampler defaults are sent again
    // Any other failure of the test is treated as a lost device, not as a completed reset.
    D3DTesting::SetCooperativeLevel(E_FAIL);
    EXPECT_EQ(renderer_.CheckDevice(), 0);
    D3DTesting::SetCooperativeLevel(S_OK);

    texture->LockRect(0, &locked, nullptr, D3DLOCK_READONLY);
    EXPECT_EQ(static_cast<uint32_t*>(locked.pBits)[0], 0x12345678u);  // managed resources survive
    texture->UnlockRect(0);
    texture->Release();
    BYTE* data = nullptr;
    EXPECT_EQ(renderer_.m_pVBPNT1->Lock(0, 32, &data, 0), S_OK);
    renderer_.m_pVBPNT1->Unlock();
}

TEST_F(RendererTest, ResetSwitchesModeAndKeepsTheOldOneWhenItFails)
{
    ASSERT_EQ(renderer_.Create(window_, 64, 64, 32, FALSE, D3DMULTISAMPLE_NONE, FALSE, 16, 16, 16, &log_, FALSE, TRUE),
              S_OK);
    ASSERT_EQ(renderer_.Reset(64, 64, 16, FALSE, D3DMULTISAMPLE_NONE, FALSE), S_OK);
    EXPECT_EQ(renderer_.GetPresentParams()->AutoDepthStencilFormat, D3DFMT_D16);
    EXPECT_EQ(renderer_.GetPresentParams()->Flags, static_cast<DWORD>(D3DPRESENTFLAG_LOCKABLE_BACKBUFFER));
    D3DTesting::FailNextReset(1);
    EXPECT_TRUE(FAILED(renderer_.Reset(64, 64, 32, FALSE, D3DMULTISAMPLE_NONE, FALSE)));
    EXPECT_EQ(renderer_.GetPresentParams()->AutoDepthStencilFormat, D3DFMT_D16);  // the mode in effect
}

TEST_F(RendererTest, LoadersLogTheirFileAndHandBackOnlyWhatLoaded)
{
    ASSERT_EQ(Create(), S_OK);
    IDirect3DTexture8* texture = reinterpret_cast<IDirect3DTexture8*>(1);
    EXPECT_TRUE(FAILED(renderer_.LoadTexture("no/such/100%s.png", &texture)));
    EXPECT_EQ(texture, nullptr);
    CBitmapFont* font = reinterpret_cast<CBitmapFont*>(1);
    EXPECT_EQ(renderer_.LoadFont("no/such/font.fnt", &font), E_FAIL);
    EXPECT_EQ(font, nullptr);
    CModel* model = reinterpret_cast<CModel*>(1);
    EXPECT_TRUE(FAILED(renderer_.LoadModel("no/such/model.ukv", &model)));
    EXPECT_EQ(model, nullptr);

    const std::string fontPath = dir_ / "metrics.fnt";
    std::ofstream(fontPath, std::ios::binary) << std::string(CBitmapFont::kFileSize, '\1');
    ASSERT_EQ(renderer_.LoadFont(fontPath.c_str(), &font), S_OK);
    ASSERT_NE(font, nullptr);
    delete font;
    ExpectLogInOrder({"loading no/such/100%s.png... FAILED (8876086C)", "loading no/such/font.fnt... FAILED (80004005)",
                      "loading no/such/model.ukv... FAILED (", "loading " + fontPath + "... OK"});
}

}  // namespace
