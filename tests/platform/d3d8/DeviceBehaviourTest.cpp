// The device's bookkeeping: defaults, resources, draw validation, device loss and reset, and the
// adapter's test controls. No pixels are compared here.
#include <cstring>

#include "DeviceFixture.h"

namespace {

using DeviceState = DeviceTest;

TEST_F(DeviceState, WindowedDeviceTakesTheClientSizeAndStartsInDirect3DDefaults)
{
    // The back buffer size is left at zero. For a windowed device CreateDevice takes it from the
    // client area and writes it back into pp, so the caller can read 64 x 64 from there.
    D3DPRESENT_PARAMETERS pp{};
    pp.Windowed = TRUE;
    pp.SwapEffect = D3DSWAPEFFECT_DISCARD;
    pp.EnableAutoDepthStencil = TRUE;
    pp.AutoDepthStencilFormat = D3DFMT_D24S8;
    ASSERT_EQ(m_pD3D->CreateDevice(0, D3DDEVTYPE_HAL, m_Window, D3DCREATE_HARDWARE_VERTEXPROCESSING, &pp, &m_pDevice),
              S_OK);
    EXPECT_EQ(pp.BackBufferWidth, 64u);
    EXPECT_EQ(pp.BackBufferHeight, 64u);

    const struct {
        D3DRENDERSTATETYPE state;
        DWORD value;
    } renderStates[] = {
        {D3DRS_ZENABLE, D3DZB_TRUE},
        {D3DRS_ZWRITEENABLE, TRUE},
        {D3DRS_ZFUNC, D3DCMP_LESSEQUAL},
        {D3DRS_CULLMODE, D3DCULL_CCW},
        {D3DRS_FILLMODE, D3DFILL_SOLID},
        {D3DRS_SHADEMODE, D3DSHADE_GOURAUD},
        {D3DRS_LIGHTING, TRUE},
        {D3DRS_SPECULARENABLE, FALSE},
        {D3DRS_AMBIENT, 0},
        {D3DRS_SRCBLEND, D3DBLEND_ONE},
        {D3DRS_DESTBLEND, D3DBLEND_ZERO},
        {D3DRS_ALPHABLENDENABLE, FALSE},
        {D3DRS_TEXTUREFACTOR, 0xFFFFFFFF},
        {D3DRS_COLORVERTEX, TRUE},
        {D3DRS_LOCALVIEWER, TRUE},
        {D3DRS_NORMALIZENORMALS, FALSE},
        {D3DRS_STENCILMASK, 0xFFFFFFFF},
        {D3DRS_STENCILFUNC, D3DCMP_ALWAYS},
        {D3DRS_DIFFUSEMATERIALSOURCE, D3DMCS_COLOR1},
        {D3DRS_COLORWRITEENABLE, 0xF},
    };
    for (const auto& c : renderStates) {
        // The starting value matches no expected default, so a getter that returns S_OK without
        // writing anything still fails the comparison.
        DWORD value = 0xDEAD;
        EXPECT_EQ(m_pDevice->GetRenderState(c.state, &value), S_OK);
        EXPECT_EQ(value, c.value) << "render state " << c.state;
    }
    const struct {
        DWORD stage;
        D3DTEXTURESTAGESTATETYPE type;
        DWORD value;
    } stageStates[] = {
        {0, D3DTSS_COLOROP, D3DTOP_MODULATE},
        {0, D3DTSS_ALPHAOP, D3DTOP_SELECTARG1},
        {1, D3DTSS_COLOROP, D3DTOP_DISABLE},
        {7, D3DTSS_ALPHAOP, D3DTOP_DISABLE},
        {0, D3DTSS_COLORARG1, D3DTA_TEXTURE},
        {3, D3DTSS_COLORARG2, D3DTA_CURRENT},
        {2, D3DTSS_TEXCOORDINDEX, 2},
        {0, D3DTSS_ADDRESSU, D3DTADDRESS_WRAP},
        {0, D3DTSS_TEXTURETRANSFORMFLAGS, D3DTTFF_DISABLE},
    };
    // The rows pick out where stages differ. Stage 0 modulates and the later stages listed are
    // disabled, while the texture coordinate index defaults to the stage's own number, hence 2 for
    // stage 2.
    for (const auto& c : stageStates) {
        DWORD value = 0xDEAD;
        EXPECT_EQ(m_pDevice->GetTextureStageState(c.stage, c.type, &value), S_OK);
        EXPECT_EQ(value, c.value) << "stage " << c.stage << " state " << c.type;
    }
    D3DVIEWPORT8 viewport{};
    ASSERT_EQ(m_pDevice->GetViewport(&viewport), S_OK);
    EXPECT_EQ(viewport.Width, 64u);
    EXPECT_EQ(viewport.MinZ, 0.0f);
    EXPECT_EQ(viewport.MaxZ, 1.0f);
    D3DCAPS8 caps{};
    ASSERT_EQ(m_pDevice->GetDeviceCaps(&caps), S_OK);
    // Eight stages means the valid numbers are 0 to 7.
    EXPECT_EQ(caps.MaxTextureBlendStages, 8u);
    // Stage 8 and beyond do not exist: refused, not written.
    EXPECT_EQ(m_pDevice->SetTextureStageState(8, D3DTSS_COLOROP, D3DTOP_MODULATE), D3DERR_INVALIDCALL);
    EXPECT_EQ(m_pDevice->SetTexture(8, nullptr), D3DERR_INVALIDCALL);
}

TEST_F(DeviceState, TransformsAndLightsReadBackAsSet)
{
    CreateDevice();
    const D3DMATRIX world = TranslationMatrix(1, 2, 3);
    ASSERT_EQ(m_pDevice->SetTransform(D3DTS_WORLD, &world), S_OK);
    ASSERT_EQ(m_pDevice->SetTransform(D3DTS_TEXTURE3, &world), S_OK);
    D3DMATRIX back{};
    ASSERT_EQ(m_pDevice->GetTransform(D3DTS_WORLD, &back), S_OK);
    EXPECT_EQ(std::memcmp(&back, &world, sizeof back), 0);
    ASSERT_EQ(m_pDevice->GetTransform(D3DTS_TEXTURE3, &back), S_OK);
    // Direct3D keeps the translation in the fourth row, so _41, _42 and _43 hold 1, 2 and 3.
    // Reading the texture matrix after the world matrix also shows that the two are stored apart.
    EXPECT_EQ(back._43, 3.0f);
    ASSERT_EQ(m_pDevice->MultiplyTransform(D3DTS_WORLD, &world), S_OK);
    ASSERT_EQ(m_pDevice->GetTransform(D3DTS_WORLD, &back), S_OK);
    // Multiplying the translation by itself adds the offsets: 1 + 1 = 2 in x.
    EXPECT_EQ(back._41, 2.0f);

    D3DLIGHT8 light{};
    light.Type = D3DLIGHT_DIRECTIONAL;
    light.Direction = {0.4f, -0.5f, 1.0f};
    // Light 5 is set although 0 to 4 never were, so indices need not be contiguous. An index that
    // was never set, such as 6 below, has nothing to return and is refused.
    ASSERT_EQ(m_pDevice->SetLight(5, &light), S_OK);
    ASSERT_EQ(m_pDevice->LightEnable(5, TRUE), S_OK);
    BOOL enabled = FALSE;
    ASSERT_EQ(m_pDevice->GetLightEnable(5, &enabled), S_OK);
    EXPECT_TRUE(enabled);
    D3DLIGHT8 got{};
    ASSERT_EQ(m_pDevice->GetLight(5, &got), S_OK);
    EXPECT_EQ(got.Direction.y, -0.5f);
    EXPECT_EQ(m_pDevice->GetLight(6, &got), D3DERR_INVALIDCALL);
}

TEST_F(DeviceState, BuffersAreReadableAndLockedWithinTheirBounds)
{
    CreateDevice();
    IDirect3DVertexBuffer8* vb = nullptr;
    ASSERT_EQ(m_pDevice->CreateVertexBuffer(64, D3DUSAGE_WRITEONLY, 0x112, D3DPOOL_MANAGED, &vb), S_OK);
    BYTE* data = nullptr;
    // Size 0 locks the rest of the buffer; what is written reads back, write-only or not.
    ASSERT_EQ(vb->Lock(0, 0, &data, 0), S_OK);
    std::memset(data, 0xAB, 64);
    ASSERT_EQ(vb->Unlock(), S_OK);
    ASSERT_EQ(vb->Lock(32, 32, &data, 0), S_OK);
    // The pointer starts at the locked offset, so data[31] is byte 32 + 31 = 63, the last one in
    // the buffer.
    EXPECT_EQ(data[31], 0xAB);
    ASSERT_EQ(vb->Unlock(), S_OK);
    // 32 + 33 = 65 is one byte more than the buffer has. An offset of 65 is refused as well, even
    // with size 0.
    EXPECT_EQ(vb->Lock(32, 33, &data, 0), D3DERR_INVALIDCALL);
    EXPECT_EQ(vb->Lock(65, 0, &data, 0), D3DERR_INVALIDCALL);
    // A refused lock doesn't count as a lock, so there is none left to release here.
    EXPECT_EQ(vb->Unlock(), D3DERR_INVALIDCALL);
    D3DVERTEXBUFFER_DESC desc{};
    ASSERT_EQ(vb->GetDesc(&desc), S_OK);
    EXPECT_EQ(desc.Size, 64u);
    EXPECT_EQ(desc.FVF, 0x112u);
    vb->Release();

    IDirect3DIndexBuffer8* ib = nullptr;
    // Index buffers accept only index formats; a colour format is refused before anything is
    // created. The 12 bytes below hold six 16-bit indices.
    EXPECT_EQ(m_pDevice->CreateIndexBuffer(12, 0, D3DFMT_A8R8G8B8, D3DPOOL_MANAGED, &ib), D3DERR_INVALIDCALL);
    ASSERT_EQ(m_pDevice->CreateIndexBuffer(12, D3DUSAGE_WRITEONLY, D3DFMT_INDEX16, D3DPOOL_MANAGED, &ib), S_OK);
    ib->Release();
    EXPECT_EQ(m_pDevice->CreateVertexBuffer(0, 0, 0, D3DPOOL_SYSTEMMEM, &vb), D3DERR_INVALIDCALL);
}

TEST_F(DeviceState, DrawsAreCheckedAgainstTheirBuffers)
{
    CreateDevice();
    // In Direct3D 8 a vertex format code is passed through SetVertexShader in place of a shader
    // handle.
    ASSERT_EQ(m_pDevice->SetVertexShader(kFvfColored), S_OK);
    EXPECT_EQ(m_pDevice->DrawPrimitive(D3DPT_TRIANGLELIST, 0, 1), D3DERR_INVALIDCALL);  // no stream
    IDirect3DVertexBuffer8* vb = nullptr;
    ASSERT_EQ(m_pDevice->CreateVertexBuffer(4 * sizeof(ColoredVertex), 0, kFvfColored, D3DPOOL_SYSTEMMEM, &vb), S_OK);
    ASSERT_EQ(m_pDevice->SetStreamSource(0, vb, sizeof(ColoredVertex)), S_OK);
    vb->Release();  // the device keeps its own reference while bound
    // A strip of n triangles reads n + 2 vertices, so two triangles use exactly the four in the
    // buffer. Starting at vertex 1 would need a fifth, and a list of two triangles needs 2 * 3 =
    // 6.
    EXPECT_EQ(m_pDevice->DrawPrimitive(D3DPT_TRIANGLESTRIP, 0, 2), S_OK);
    EXPECT_EQ(m_pDevice->DrawPrimitive(D3DPT_TRIANGLESTRIP, 1, 2), D3DERR_INVALIDCALL);
    EXPECT_EQ(m_pDevice->DrawPrimitive(D3DPT_TRIANGLELIST, 0, 2), D3DERR_INVALIDCALL);
    EXPECT_EQ(m_pDevice->DrawPrimitive(D3DPT_LINESTRIP, 0, 0), S_OK);  // nothing to draw is fine

    IDirect3DIndexBuffer8* ib = nullptr;
    ASSERT_EQ(m_pDevice->CreateIndexBuffer(6 * 2, 0, D3DFMT_INDEX16, D3DPOOL_MANAGED, &ib), S_OK);
    BYTE* data = nullptr;
    ASSERT_EQ(ib->Lock(0, 0, &data, 0), S_OK);
    const WORD indices[6] = {0, 1, 2, 1, 3, 2};
    std::memcpy(data, indices, sizeof indices);
    ib->Unlock();
    ASSERT_EQ(m_pDevice->SetIndices(ib, 0), S_OK);
    // Two triangles read six indices from the start position. From 0 that is the whole buffer;
    // from 3 it would run to index position 8, while the last one is 5.
    EXPECT_EQ(m_pDevice->DrawIndexedPrimitive(D3DPT_TRIANGLELIST, 0, 4, 0, 2), S_OK);
    EXPECT_EQ(m_pDevice->DrawIndexedPrimitive(D3DPT_TRIANGLELIST, 0, 4, 3, 2), D3DERR_INVALIDCALL);  // past the indices
    ASSERT_EQ(m_pDevice->SetIndices(ib, 1), S_OK);  // index 3 + base 1 is past the vertices
    EXPECT_EQ(m_pDevice->DrawIndexedPrimitive(D3DPT_TRIANGLELIST, 0, 4, 0, 2), D3DERR_INVALIDCALL);
    ib->Release();

    const ColoredVertex v[3] = {};
    // The pointer skips the first triangle, so the indices read are 1, 3 and 2. Three vertices
    // allow values 0 to 2 only.
    EXPECT_EQ(m_pDevice->DrawIndexedPrimitiveUP(D3DPT_TRIANGLELIST, 0, 3, 1, indices + 3, D3DFMT_INDEX16, v,
                                                sizeof(ColoredVertex)),
              D3DERR_INVALIDCALL);  // index 3 of 3 vertices
    EXPECT_EQ(m_pDevice->DrawPrimitiveUP(D3DPT_TRIANGLELIST, 1, v, sizeof(ColoredVertex)), S_OK);
    IDirect3DVertexBuffer8* bound = nullptr;
    UINT stride = 0;
    // GetStreamSource adds a reference to a buffer it returns. Null comes back here, so there is
    // nothing to release.
    ASSERT_EQ(m_pDevice->GetStreamSource(0, &bound, &stride), S_OK);
    EXPECT_EQ(bound, nullptr);  // drawing from user memory unbinds stream 0
    // A vertex format needs a position; a diffuse colour alone doesn't describe a drawable vertex.
    EXPECT_EQ(m_pDevice->SetVertexShader(D3DFVF_DIFFUSE), D3DERR_INVALIDCALL);
}

TEST_F(DeviceState, TexturesDescribeTheirLevelsAndLevelOfDetail)
{
    CreateDevice();
    IDirect3DTexture8* texture = nullptr;
    // A level count of 0 asks for the full chain down to 1 x 1. Each level halves both sides, and
    // a side that has reached 1 stays there.
    ASSERT_EQ(m_pDevice->CreateTexture(16, 4, 0, 0, D3DFMT_A8R8G8B8, D3DPOOL_MANAGED, &texture), S_OK);
    EXPECT_EQ(texture->GetLevelCount(), 5u);  // 16x4, 8x2, 4x1, 2x1, 1x1
    D3DSURFACE_DESC desc{};
    ASSERT_EQ(texture->GetLevelDesc(2, &desc), S_OK);
    EXPECT_EQ(desc.Width, 4u);
    EXPECT_EQ(desc.Height, 1u);
    EXPECT_EQ(texture->GetLevelDesc(5, &desc), D3DERR_INVALIDCALL);
    // SetLOD returns the value it replaces: first the default 0, then the 1 set just before. The
    // clamped result shows only through GetLOD.
    EXPECT_EQ(texture->SetLOD(1), 0u);
    EXPECT_EQ(texture->SetLOD(9), 1u);
    EXPECT_EQ(texture->GetLOD(), 4u);  // clamped to the last level
    D3DLOCKED_RECT locked{};
    ASSERT_EQ(texture->LockRect(0, &locked, nullptr, 0), S_OK);
    // The pitch is in bytes: 16 texels of 4 bytes each.
    EXPECT_EQ(locked.Pitch, 64);
    const RECT outside = {0, 0, 17, 4};
    EXPECT_EQ(texture->LockRect(0, &locked, &outside, 0), D3DERR_INVALIDCALL);
    texture->Release();
    // Depth formats are refused for managed textures.
    EXPECT_EQ(m_pDevice->CreateTexture(8, 8, 1, 0, D3DFMT_D24S8, D3DPOOL_MANAGED, &texture), D3DERR_INVALIDCALL);
}

TEST_F(DeviceState, LostDeviceRecoversThroughResetWithItsResources)
{
    CreateDevice();
    IDirect3DVertexBuffer8* vb = nullptr;
    ASSERT_EQ(m_pDevice->CreateVertexBuffer(32, D3DUSAGE_WRITEONLY, 0x112, D3DPOOL_MANAGED, &vb), S_OK);
    BYTE* data = nullptr;
    ASSERT_EQ(vb->Lock(0, 0, &data, 0), S_OK);
    // This byte and the lighting state below are markers. After the reset the byte must still be
    // there, while the state must have gone back to its default.
    data[5] = 77;
    vb->Unlock();
    ASSERT_EQ(m_pDevice->SetRenderState(D3DRS_LIGHTING, FALSE), S_OK);

    platform::testing::SetCooperativeLevel(D3DERR_DEVICELOST);
    EXPECT_EQ(m_pDevice->TestCooperativeLevel(), D3DERR_DEVICELOST);
    EXPECT_EQ(m_pDevice->Present(nullptr, nullptr, nullptr, nullptr), D3DERR_DEVICELOST);
    D3DPRESENT_PARAMETERS pp{};
    pp.Windowed = TRUE;
    pp.SwapEffect = D3DSWAPEFFECT_DISCARD;
    pp.EnableAutoDepthStencil = TRUE;
    pp.AutoDepthStencilFormat = D3DFMT_D24S8;
    // Recovery has two stages. While the device is lost, Reset is refused; only once
    // TestCooperativeLevel reports D3DERR_DEVICENOTRESET can a Reset succeed.
    EXPECT_EQ(m_pDevice->Reset(&pp), D3DERR_DEVICELOST);  // not yet resettable

    platform::testing::SetCooperativeLevel(D3DERR_DEVICENOTRESET);
    // One Reset is made to fail. The device then stays in the not-reset state rather than becoming
    // usable, so the same call can simply be tried again, and the second attempt succeeds.
    platform::testing::FailNextReset(1);
    EXPECT_TRUE(FAILED(m_pDevice->Reset(&pp)));
    EXPECT_EQ(m_pDevice->TestCooperativeLevel(), D3DERR_DEVICENOTRESET);
    ASSERT_EQ(m_pDevice->Reset(&pp), S_OK);
    EXPECT_EQ(m_pDevice->TestCooperativeLevel(), S_OK);
    EXPECT_EQ(m_pDevice->Present(nullptr, nullptr, nullptr, nullptr), S_OK);

    DWORD lighting = 0;
    ASSERT_EQ(m_pDevice->GetRenderState(D3DRS_LIGHTING, &lighting), S_OK);
    EXPECT_EQ(lighting, static_cast<DWORD>(TRUE));  // state is back to its defaults
    ASSERT_EQ(vb->Lock(0, 0, &data, 0), S_OK);
    EXPECT_EQ(data[5], 77);  // the buffer survived
    vb->Unlock();
    vb->Release();
}

TEST_F(DeviceState, ClearNeedsTheBuffersItClears)
{
    CreateDevice(D3DFMT_D16);
    // D16 has no stencil bits, so a stencil clear has no buffer to work on. Depth and colour exist
    // and can be cleared together.
    EXPECT_EQ(m_pDevice->Clear(0, nullptr, D3DCLEAR_STENCIL, 0, 1.0f, 0), D3DERR_INVALIDCALL);
    EXPECT_EQ(m_pDevice->Clear(0, nullptr, D3DCLEAR_ZBUFFER | D3DCLEAR_TARGET, 0, 1.0f, 0), S_OK);
    // A count of 1 promises a rectangle, but the pointer is null. The whole target is cleared with
    // a count of 0 and a null pointer, as above.
    EXPECT_EQ(m_pDevice->Clear(1, nullptr, D3DCLEAR_TARGET, 0, 1.0f, 0), D3DERR_INVALIDCALL);
    EXPECT_EQ(m_pDevice->BeginScene(), S_OK);
    // Scenes don't nest, and an EndScene needs an open scene. A refused BeginScene leaves the
    // first one open, which is why the next EndScene succeeds.
    EXPECT_EQ(m_pDevice->BeginScene(), D3DERR_INVALIDCALL);
    EXPECT_EQ(m_pDevice->EndScene(), S_OK);
    EXPECT_EQ(m_pDevice->EndScene(), D3DERR_INVALIDCALL);
}

// The 64 x 64 back buffer holds a viewport only when X + Width and Y + Height stay within it, also
// where the 32-bit sums would wrap.
TEST_F(DeviceState, ViewportsMustLieInsideTheBackBuffer)
{
    CreateDevice();
    const struct {
        DWORD x, y, width, height;
        HRESULT result;
    } cases[] = {
        {0, 0, 64, 64, S_OK},
        {32, 16, 32, 48, S_OK},
        {33, 0, 32, 64, D3DERR_INVALIDCALL},
        {0, 0, 64, 65, D3DERR_INVALIDCALL},
        {0xFFFFFFF0u, 0, 0x20, 64, D3DERR_INVALIDCALL},  // X + Width wraps to 16
        {0, 0xFFFFFFC1u, 64, 0x40, D3DERR_INVALIDCALL},  // Y + Height wraps to 1
        {0, 0, 64, 0, D3DERR_INVALIDCALL},
    };
    // The first two cases touch the limits exactly: 32 + 32 = 64 and 16 + 48 = 64. The third goes
    // one over with 33 + 32 = 65. The cases share one device, so their order decides which
    // viewport remains for the check after the loop.
    for (const auto& c : cases) {
        const D3DVIEWPORT8 viewport{c.x, c.y, c.width, c.height, 0.0f, 1.0f};
        EXPECT_EQ(m_pDevice->SetViewport(&viewport), c.result)
            << c.x << " " << c.y << " " << c.width << " " << c.height;
    }
    D3DVIEWPORT8 kept{};
    ASSERT_EQ(m_pDevice->GetViewport(&kept), S_OK);
    // The second case is the last accepted one and has X 32; the five refused after it changed
    // nothing.
    EXPECT_EQ(kept.X, 32u) << "a refused viewport leaves the last one set";
}

TEST_F(DeviceState, AdapterAnswersAsTheTestSetsIt)
{
    const D3DDISPLAYMODE modes[] = {{640, 480, 60, D3DFMT_X8R8G8B8}, {800, 600, 75, D3DFMT_R5G6B5}};
    platform::testing::SetAdapterModes({modes[0], modes[1]});
    ASSERT_EQ(m_pD3D->GetAdapterModeCount(0), 2u);
    D3DDISPLAYMODE mode{};
    // Modes are numbered from 0, so index 1 is the last of the two and index 2 is refused.
    ASSERT_EQ(m_pD3D->EnumAdapterModes(0, 1, &mode), S_OK);
    EXPECT_EQ(mode.Format, D3DFMT_R5G6B5);
    EXPECT_EQ(m_pD3D->EnumAdapterModes(0, 2, &mode), D3DERR_INVALIDCALL);
    // The desktop mode is kept apart from the mode list: 1024 x 768 is reported although the list
    // doesn't contain it.
    platform::testing::SetDesktopMode({1024, 768, 0, D3DFMT_A8R8G8B8});
    ASSERT_EQ(m_pD3D->GetAdapterDisplayMode(0, &mode), S_OK);
    EXPECT_EQ(mode.Format, D3DFMT_A8R8G8B8);

    EXPECT_EQ(m_pD3D->CheckDeviceMultiSampleType(0, D3DDEVTYPE_HAL, D3DFMT_X8R8G8B8, TRUE, D3DMULTISAMPLE_NONE), S_OK);
    // No multisampling is accepted without any setup, while four samples are refused until the
    // test adds that type.
    EXPECT_TRUE(
        FAILED(m_pD3D->CheckDeviceMultiSampleType(0, D3DDEVTYPE_HAL, D3DFMT_X8R8G8B8, TRUE, D3DMULTISAMPLE_4_SAMPLES)));
    platform::testing::SetMultiSampleTypes({D3DMULTISAMPLE_4_SAMPLES});
    EXPECT_EQ(m_pD3D->CheckDeviceMultiSampleType(0, D3DDEVTYPE_HAL, D3DFMT_X8R8G8B8, TRUE, D3DMULTISAMPLE_4_SAMPLES),
              S_OK);

    D3DCAPS8 caps{};
    ASSERT_EQ(m_pD3D->GetDeviceCaps(0, D3DDEVTYPE_HAL, &caps), S_OK);
    EXPECT_EQ(D3DSHADER_VERSION_MAJOR(caps.VertexShaderVersion), 0u);
    platform::testing::SetVertexShaderVersion(D3DVS_VERSION(1, 1));
    // The capabilities are queried again because the first structure is a copy taken before the
    // version was set.
    ASSERT_EQ(m_pD3D->GetDeviceCaps(0, D3DDEVTYPE_HAL, &caps), S_OK);
    EXPECT_EQ(D3DSHADER_VERSION_MAJOR(caps.VertexShaderVersion), 1u);

    // Just the next creation fails, and it must leave the device pointer null. The second call
    // succeeds with other flags, as a caller falling back to software vertex processing would do.
    platform::testing::FailNextCreateDevice(1);
    D3DPRESENT_PARAMETERS pp{};
    pp.Windowed = TRUE;
    EXPECT_TRUE(FAILED(
        m_pD3D->CreateDevice(0, D3DDEVTYPE_HAL, m_Window, D3DCREATE_HARDWARE_VERTEXPROCESSING, &pp, &m_pDevice)));
    EXPECT_EQ(m_pDevice, nullptr);
    ASSERT_EQ(m_pD3D->CreateDevice(0, D3DDEVTYPE_HAL, m_Window, D3DCREATE_SOFTWARE_VERTEXPROCESSING, &pp, &m_pDevice),
              S_OK);
    // The failed attempt is recorded too, so the successful one is entry 1. The different flags
    // make the two entries easy to tell apart.
    ASSERT_EQ(platform::testing::CreateDeviceFlags().size(), 2u);
    EXPECT_EQ(platform::testing::CreateDeviceFlags()[1], static_cast<DWORD>(D3DCREATE_SOFTWARE_VERTEXPROCESSING));
    // A separate pointer is used because m_pDevice holds the live device by now, and this call
    // must not overwrite it.
    IDirect3DDevice8* stray = nullptr;
    EXPECT_EQ(m_pD3D->CreateDevice(0, D3DDEVTYPE_HAL, reinterpret_cast<HWND>(0x1234), 0, &pp, &stray),
              D3DERR_INVALIDCALL);  // not a window the layer knows
    EXPECT_EQ(stray, nullptr);

    // This comes last because it makes Direct3DCreate8 return null from here on; m_pD3D was
    // created before and is not affected.
    platform::testing::FailDirect3DCreate(true);
    EXPECT_EQ(Direct3DCreate8(D3D_SDK_VERSION), nullptr);
}

TEST(Direct3DAdapter, RealAdapterOffersAtLeastTheDesktopMode)
{
    // This test doesn't use the fixture, so it resets the test controls itself and releases the
    // interface it creates. The modes depend on the machine, so only lower bounds and a known
    // format are checked.
    platform::testing::ResetAll();
    IDirect3D8* d3d = Direct3DCreate8(D3D_SDK_VERSION);
    ASSERT_NE(d3d, nullptr);
    ASSERT_GE(d3d->GetAdapterModeCount(0), 1u);
    D3DDISPLAYMODE mode{};
    ASSERT_EQ(d3d->GetAdapterDisplayMode(0, &mode), S_OK);
    EXPECT_GE(mode.Width, 640u);
    EXPECT_NE(mode.Format, D3DFMT_UNKNOWN);
    d3d->Release();
}

}  // namespace
