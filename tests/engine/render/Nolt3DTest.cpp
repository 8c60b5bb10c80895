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

// Runs a renderer on a small hidden window and checks what it leaves behind: its return codes,
// public buffer counts, device state, present parameters and log file. A test first sets the
// platform::testing controls where it needs special adapters or failures, then calls Create, Reset
// or CheckDevice, since those calls are what consult the controls. The fixture owns the window,
// the log and the renderer, which is handed a pointer to that log, so the log has to stay open
// until the device objects are released. The log helpers read the file back from disk and compare
// it as text.
class RendererTest : public ::testing::Test {
protected:
    // A fatal assertion here makes googletest skip the test body, so no test runs without a window
    // or a log.
    void SetUp() override
    {
        ASSERT_NE(static_cast<HWND>(m_Window), nullptr);
        m_LogPath = m_Dir / "nolt3d.log";
        ASSERT_EQ(m_Log.Open(m_LogPath.c_str()), 1);
    }
    // googletest calls this even when SetUp failed, and some tests end with a failed Create or
    // have already released the device, so the release must cope with having nothing left to do.
    // It comes before Close because the renderer still holds the pointer to m_Log.
    void TearDown() override
    {
        m_Renderer.ReleaseDeviceObjects();
        m_Log.Close();
    }

    // The defaults describe a plain windowed device of the same 64 x 64 size as the window,
    // without multisampling or VSync. The final FALSE leaves the back buffer unlockable; the reset
    // test calls the renderer directly to pass TRUE there.
    HRESULT Create(int width = 64, int height = 64, uint8_t bpp = 32, BOOL fullScreen = FALSE, uint32_t prc2t1 = 8192,
                   BOOL vertexShader = FALSE)
    {
        return m_Renderer.Create(m_Window, width, height, bpp, fullScreen, D3DMULTISAMPLE_NONE, FALSE, 8192, 2048,
                                 prc2t1, &m_Log, vertexShader, FALSE);
    }

    // The file is read while m_Log still has it open, so a line counts only once it has reached
    // the disk.
    std::string LogText() { return test_files::Read(m_LogPath); }
    // Each line appears, in this order, in the log.
    void ExpectLogInOrder(const std::vector<std::string>& lines)
    {
        const std::string text = LogText();
        // The position just past the last match. Each call begins at the top of the file again.
        size_t at = 0;
        for (const std::string& line : lines) {
            // Searching on from the previous match lets other text lie between two lines, and
            // makes a line that is listed twice need two separate occurrences.
            const size_t found = text.find(line, at);
            // A fatal failure leaves only this helper; the calling test carries on with its next
            // statement.
            ASSERT_NE(found, std::string::npos) << "missing or out of order: \"" << line << "\"\n" << text;
            at = found + line.size();
        }
    }

    // Members are destroyed in reverse order, so the renderer goes first, while its log, its
    // window and the directory still exist. Keep m_Renderer last.
    test_files::TempDir m_Dir;
    HiddenWindow m_Window{64, 64};
    std::string m_LogPath;
    CProto m_Log;
    Nolt3D m_Renderer;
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
    EXPECT_EQ(m_Renderer.m_nPNT1Count, 8192u);
    EXPECT_EQ(m_Renderer.m_nPCT2Count, 2048u);
    EXPECT_EQ(m_Renderer.m_nPRC2T1Count, 8192u);
    D3DVERTEXBUFFER_DESC desc{};
    ASSERT_EQ(m_Renderer.m_pVBPCT2->GetDesc(&desc), S_OK);
    // 2048 vertices of 32 bytes each, 65536 bytes in all.
    EXPECT_EQ(desc.Size, 2048u * 32);
    // D3DFVF_XYZ, D3DFVF_DIFFUSE and D3DFVF_TEX2 (0x002 + 0x040 + 0x200): 12 bytes of position, 4
    // of colour and two 8-byte texture coordinate pairs, which add up to the 32 bytes above.
    EXPECT_EQ(desc.FVF, 0x242u);
    // Direct3D requires only default-pool resources to be released before a reset, so a
    // system-memory buffer can stay in place through one.
    EXPECT_EQ(desc.Pool, D3DPOOL_SYSTEMMEM);
    const D3DPRESENT_PARAMETERS* pp = m_Renderer.GetPresentParams();
    EXPECT_TRUE(pp->Windowed);
    EXPECT_EQ(pp->BackBufferWidth, 64u);  // the window's client size, written back
    EXPECT_EQ(pp->AutoDepthStencilFormat, D3DFMT_D24S8);
    EXPECT_EQ(pp->SwapEffect, D3DSWAPEFFECT_DISCARD);
    for (DWORD stage = 0; stage < 8; ++stage) {
        // Both starting values differ from the expected ones, so a call that wrote nothing would
        // fail the checks.
        DWORD filter = 0, index = 9;
        m_Renderer.GetDevice()->GetTextureStageState(stage, D3DTSS_MIPFILTER, &filter);
        m_Renderer.GetDevice()->GetTextureStageState(stage, D3DTSS_TEXCOORDINDEX, &index);
        EXPECT_EQ(filter, static_cast<DWORD>(D3DTEXF_LINEAR)) << stage;
        // Direct3D's own default is the stage's number, so a 0 in stages 1 to 7 shows that the
        // renderer set it.
        EXPECT_EQ(index, 0u) << stage;
    }
    D3DMATERIAL8 material{};
    m_Renderer.GetDevice()->GetMaterial(&material);
    // D3DMATERIAL8 consists of floats without padding, so comparing the bytes compares the whole
    // material.
    EXPECT_EQ(std::memcmp(&material, &m_Renderer.GetDefaultMaterial(), sizeof material), 0);
    ASSERT_NE(m_Renderer.GetMatrixStack(), nullptr);
    EXPECT_EQ(m_Renderer.GetMatrixStack()->GetTop()->_11, 1.0f);
}

// Seven modes go in and four come out: 320 x 240 and 640 x 350 are dropped, and the two 640 x 480
// R5G6B5 entries become one. 800 x 600 is given first but listed after 640 x 480, which shows the
// sorting by size.
TEST_F(RendererTest, DisplayModesAreFilteredMergedAndSorted)
{
    platform::testing::SetAdapterModes({{800, 600, 60, D3DFMT_X8R8G8B8},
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
    CDisplayModeList* list = m_Renderer.GetDisplayModeList();
    // Fatal, because the loop below takes exactly four entries and GetNext needs a valid position
    // for each.
    ASSERT_EQ(list->GetCount(), 4);
    POSITION pos = list->GetHeadPosition();
    for (const auto& e : expected) {
        // GetNext returns the current entry and moves pos on to the next.
        const D3DDISPLAYMODE& mode = list->GetNext(pos);
        EXPECT_EQ(mode.Width, e.width);
        EXPECT_EQ(mode.Height, e.height);
        EXPECT_EQ(mode.Format, e.format);
        // A record stands for all refresh rates of its size and format, so no single rate is kept
        // in it.
        EXPECT_EQ(mode.RefreshRate, 0u);
    }
    // The first record of a depth's format set wins: X8R8G8B8 before A8R8G8B8.
    ASSERT_NE(m_Renderer.FindDisplayMode(800, 600, 32), nullptr);
    EXPECT_EQ(m_Renderer.FindDisplayMode(800, 600, 32)->Format, D3DFMT_X8R8G8B8);
    // The size exists, but only in 32-bit formats, and the depth has to match as well.
    EXPECT_EQ(m_Renderer.FindDisplayMode(800, 600, 16), nullptr);
    EXPECT_EQ(m_Renderer.FindDisplayMode(640, 480, 24), nullptr);
    EXPECT_EQ(m_Renderer.FindDisplayMode(640, 480, 8), nullptr);
}

TEST_F(RendererTest, PresentParametersInTheAwkwardCases)
{
    // Each case gives the adapter's modes and the desktop mode, then the request, then the back
    // buffer and depth formats that should result.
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
        platform::testing::SetAdapterModes(c.modes);
        platform::testing::SetDesktopMode(c.desktop);
        // A new renderer for each case, destroyed at the end of the pass, so nothing carries over
        // from the previous case's device.
        Nolt3D renderer;
        // Every case asks for four samples and VSync, whatever its mode, and passes no log, which
        // Create has to accept.
        ASSERT_EQ(renderer.Create(m_Window, c.width, c.height, c.bpp, c.fullScreen, D3DMULTISAMPLE_4_SAMPLES, TRUE, 16,
                                  16, 16, nullptr, FALSE, FALSE),
                  S_OK)
            << c.name;
        const D3DPRESENT_PARAMETERS* pp = renderer.GetPresentParams();
        EXPECT_EQ(pp->BackBufferWidth, c.backWidth) << c.name;
        EXPECT_EQ(pp->BackBufferHeight, c.backHeight) << c.name;
        EXPECT_EQ(pp->BackBufferFormat, c.backFormat) << c.name;
        // The depth format follows the bits asked for and not the back buffer: the first two cases
        // ask for 16 and get D16 beside a 32-bit X8R8G8B8 back buffer.
        EXPECT_EQ(pp->AutoDepthStencilFormat, c.depthFormat) << c.name;
        EXPECT_EQ(pp->MultiSampleType, D3DMULTISAMPLE_NONE) << c.name;  // the adapter refused 4 samples
        // Direct3D 8 accepts only the default interval, 0, in windowed mode, so the VSync request
        // takes effect only in full screen.
        EXPECT_EQ(pp->FullScreen_PresentationInterval, c.fullScreen ? D3DPRESENT_INTERVAL_ONE : 0u) << c.name;
    }
    // No mode at all for a full-screen request: the present parameters fail and nothing is kept.
    platform::testing::SetAdapterModes({});
    EXPECT_EQ(Create(640, 480, 32, TRUE), E_FAIL);
    EXPECT_EQ(m_Renderer.GetDevice(), nullptr);
    ExpectLogInOrder({"  init present parameters... FAILED", "FAILED (80004005)"});
}

TEST_F(RendererTest, ZeroCountCreatesNoBuffer)
{
    ASSERT_EQ(Create(64, 64, 32, FALSE, 0), S_OK);
    EXPECT_EQ(m_Renderer.m_pVBPRC2T1, nullptr);
    EXPECT_EQ(m_Renderer.m_nPRC2T1Count, 0u);
    // The search text includes "buffer" because the line reporting the count also contains PRC2T1
    // and is logged even for 0.
    EXPECT_EQ(LogText().find("PRC2T1 buffer"), std::string::npos);
    // A count that would overflow the byte size is cut and logged.
    Nolt3D big;
    ASSERT_EQ(
        big.Create(m_Window, 64, 64, 32, FALSE, D3DMULTISAMPLE_NONE, FALSE, 0xFFFFFFFFu, 0, 0, &m_Log, FALSE, FALSE),
        S_OK);
    // Create still succeeds, and the public count holds the reduced number, so code that checks
    // its capacity against it stays within the buffer. 4294967295 in the log is 0xFFFFFFFF, the
    // count as requested.
    EXPECT_EQ(big.m_nPNT1Count, Nolt3D::kMaxSharedVertices);
    ExpectLogInOrder({"count 4294967295 is too large"});
}

TEST_F(RendererTest, VertexProcessingAndTheDeviceRetry)
{
    // Vertex shaders asked for on a device without them: software processing.
    ASSERT_EQ(Create(64, 64, 32, FALSE, 16, TRUE), S_OK);
    ExpectLogInOrder({"  vertex shader = true", "  vertex processing... SOFTWARE", "  creating Direct3D device... OK"});
    // A single attempt: software processing was chosen from the caps beforehand and not reached
    // through a failed hardware attempt.
    ASSERT_EQ(platform::testing::CreateDeviceFlags().size(), 1u);
    EXPECT_EQ(platform::testing::CreateDeviceFlags()[0], static_cast<DWORD>(D3DCREATE_SOFTWARE_VERTEXPROCESSING));
    m_Renderer.ReleaseDeviceObjects();

    // A failing first device creation is retried once with software processing.
    platform::testing::ResetAll();
    // Only the first attempt fails, so the retry gets through and Create as a whole returns S_OK.
    platform::testing::FailNextCreateDevice(1);
    ASSERT_EQ(Create(), S_OK);
    ExpectLogInOrder({"  vertex processing... HARDWARE", "  creating Direct3D device... FAILED",
                      "  vertex processing... SOFTWARE", "  creating Direct3D device... OK"});
    // ResetAll also cleared the flags recorded for the earlier device, so these two are the failed
    // attempt and its retry.
    ASSERT_EQ(platform::testing::CreateDeviceFlags().size(), 2u);
    EXPECT_EQ(platform::testing::CreateDeviceFlags()[0], static_cast<DWORD>(D3DCREATE_HARDWARE_VERTEXPROCESSING));
    EXPECT_EQ(platform::testing::CreateDeviceFlags()[1], static_cast<DWORD>(D3DCREATE_SOFTWARE_VERTEXPROCESSING));
    m_Renderer.ReleaseDeviceObjects();

    // Two failures end it: logged, released, the code returned.
    platform::testing::FailNextCreateDevice(2);
    // The device's own error reaches the caller unchanged; 8876086A in the log is the same
    // D3DERR_NOTAVAILABLE in hexadecimal.
    EXPECT_EQ(Create(), D3DERR_NOTAVAILABLE);
    EXPECT_EQ(m_Renderer.GetDevice(), nullptr);
    EXPECT_EQ(m_Renderer.m_pVBPNT1, nullptr);
    ExpectLogInOrder(
        {"  creating Direct3D device... FAILED", "  creating Direct3D device... FAILED", "FAILED (8876086A)"});
}

TEST_F(RendererTest, NoDirect3DEndsCreate)
{
    platform::testing::FailDirect3DCreate(true);
    // Direct3DCreate8 reports failure with a null pointer and no error code, so Create returns the
    // general E_FAIL, 80004005.
    EXPECT_EQ(Create(), E_FAIL);
    ExpectLogInOrder({"  creating Direct3D... FAILED", "FAILED (80004005)"});
}

// CheckDevice returns 1 for a usable device, 0 while it is lost and -1 on the one call that has
// just reset it. The steps go through these in order, and each relies on the state the one before
// left.
TEST_F(RendererTest, CheckDeviceThroughLossAndReset)
{
    ASSERT_EQ(Create(), S_OK);
    IDirect3DTexture8* texture = nullptr;
    // A managed texture with a known first texel, read again at the end to show that its contents
    // outlast the reset.
    ASSERT_EQ(m_Renderer.GetDevice()->CreateTexture(4, 4, 1, 0, D3DFMT_A8R8G8B8, D3DPOOL_MANAGED, &texture), S_OK);
    D3DLOCKED_RECT locked;
    texture->LockRect(0, &locked, nullptr, 0);
    static_cast<uint32_t*>(locked.pBits)[0] = 0x12345678;
    texture->UnlockRect(0);

    EXPECT_EQ(m_Renderer.CheckDevice(), 1);
    platform::testing::SetCooperativeLevel(D3DERR_DEVICELOST);
    EXPECT_EQ(m_Renderer.CheckDevice(), 0);
    platform::testing::SetCooperativeLevel(D3DERR_DEVICENOTRESET);
    platform::testing::FailNextReset(1);
    EXPECT_EQ(m_Renderer.CheckDevice(), 0);  // the reset failed: still lost
    // Set between the failed and the successful reset, so that finding LINEAR afterwards proves
    // the value was replaced.
    m_Renderer.GetDevice()->SetTextureStageState(0, D3DTSS_MINFILTER, D3DTEXF_POINT);
    EXPECT_EQ(m_Renderer.CheckDevice(), -1);  // just reset
    // The test never sets the level back to S_OK before this; the successful reset did that.
    EXPECT_EQ(m_Renderer.CheckDevice(), 1);
    DWORD filter = 0;
    m_Renderer.GetDevice()->GetTextureStageState(0, D3DTSS_MINFILTER, &filter);
    EXPECT_EQ(filter, static_cast<DWORD>(D3DTEXF_LINEAR));  // the sampler defaults are sent again
    // Any other failure of the test is treated as a lost device, not as a completed reset.
    platform::testing::SetCooperativeLevel(E_FAIL);
    EXPECT_EQ(m_Renderer.CheckDevice(), 0);
    platform::testing::SetCooperativeLevel(S_OK);

    texture->LockRect(0, &locked, nullptr, D3DLOCK_READONLY);
    EXPECT_EQ(static_cast<uint32_t*>(locked.pBits)[0], 0x12345678u);  // managed resources survive
    texture->UnlockRect(0);
    texture->Release();
    BYTE* data = nullptr;
    // The shared buffer can still be locked after the reset without having been created again by
    // the test.
    EXPECT_EQ(m_Renderer.m_pVBPNT1->Lock(0, 32, &data, 0), S_OK);
    m_Renderer.m_pVBPNT1->Unlock();
}

TEST_F(RendererTest, ResetSwitchesModeAndKeepsTheOldOneWhenItFails)
{
    // Calls the renderer directly because the fixture's Create passes FALSE for the last argument,
    // the lockable back buffer.
    ASSERT_EQ(
        m_Renderer.Create(m_Window, 64, 64, 32, FALSE, D3DMULTISAMPLE_NONE, FALSE, 16, 16, 16, &m_Log, FALSE, TRUE),
        S_OK);
    ASSERT_EQ(m_Renderer.Reset(64, 64, 16, FALSE, D3DMULTISAMPLE_NONE, FALSE), S_OK);
    EXPECT_EQ(m_Renderer.GetPresentParams()->AutoDepthStencilFormat, D3DFMT_D16);
    // Reset has no argument for this flag, so it has to be carried over from Create.
    EXPECT_EQ(m_Renderer.GetPresentParams()->Flags, static_cast<DWORD>(D3DPRESENTFLAG_LOCKABLE_BACKBUFFER));
    platform::testing::FailNextReset(1);
    EXPECT_TRUE(FAILED(m_Renderer.Reset(64, 64, 32, FALSE, D3DMULTISAMPLE_NONE, FALSE)));
    // The refused request for 32 bits would have meant D24S8. D16 shows that the parameters are
    // taken over only when the reset succeeds.
    EXPECT_EQ(m_Renderer.GetPresentParams()->AutoDepthStencilFormat, D3DFMT_D16);  // the mode in effect
}

TEST_F(RendererTest, LoadersLogTheirFileAndHandBackOnlyWhatLoaded)
{
    ASSERT_EQ(Create(), S_OK);
    // The output pointers start as a non-null dummy, so the null checks prove that a failing
    // loader clears them.
    IDirect3DTexture8* texture = reinterpret_cast<IDirect3DTexture8*>(1);
    // The name contains "%s" on purpose: it must reach the log as plain text, as the expected line
    // below shows, and never be used as a format string.
    EXPECT_TRUE(FAILED(m_Renderer.LoadTexture("no/such/100%s.png", &texture)));
    EXPECT_EQ(texture, nullptr);
    CBitmapFont* font = reinterpret_cast<CBitmapFont*>(1);
    EXPECT_EQ(m_Renderer.LoadFont("no/such/font.fnt", &font), E_FAIL);
    EXPECT_EQ(font, nullptr);
    CModel* model = reinterpret_cast<CModel*>(1);
    EXPECT_TRUE(FAILED(m_Renderer.LoadModel("no/such/model.ukv", &model)));
    EXPECT_EQ(model, nullptr);

    const std::string fontPath = m_Dir / "metrics.fnt";
    // The temporary stream is destroyed at the end of this statement, which closes the file before
    // LoadFont opens it.
    std::ofstream(fontPath, std::ios::binary) << std::string(CBitmapFont::kFileSize, '\1');
    ASSERT_EQ(m_Renderer.LoadFont(fontPath.c_str(), &font), S_OK);
    ASSERT_NE(font, nullptr);
    // A loaded font belongs to the caller.
    delete font;
    ExpectLogInOrder({"loading no/such/100%s.png... FAILED (8876086C)", "loading no/such/font.fnt... FAILED (80004005)",
                      "loading no/such/model.ukv... FAILED (", "loading " + fontPath + "... OK"});
}

}  // namespace
