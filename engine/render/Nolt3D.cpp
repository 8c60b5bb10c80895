// The renderer: device creation, reset and loss, display modes, the shared buffers and the loading of
// textures, fonts and models.
#include "engine/render/Nolt3D.h"

#include "engine/core/SafeRelease.h"

#include <algorithm>
#include <cstdarg>
#include <cstdio>
#include <cstring>
#include <new>
#include <string>
#include <vector>

#include "engine/render/BitmapFont.h"
#include "engine/render/Model.h"
#include "engine/render/Vertices.h"

namespace {

// The formats of each colour depth, in the order the adapter's list would offer them.
bool FormatHasDepth(D3DFORMAT format, uint8_t bitsPerPixel)
{
    // Depth means the bits a pixel occupies, unused and alpha bits included, so X8R8G8B8 counts as
    // 32 and not 24. Any other depth matches no format, which makes FindDisplayMode return null.
    switch (bitsPerPixel) {
        case 16:
            return format == D3DFMT_R5G6B5 || format == D3DFMT_X1R5G5B5 || format == D3DFMT_A1R5G5B5 ||
                   format == D3DFMT_A4R4G4B4 || format == D3DFMT_A8R3G3B2 || format == D3DFMT_X4R4G4B4;
        case 24:
            return format == D3DFMT_R8G8B8;
        case 32:
            return format == D3DFMT_A8R8G8B8 || format == D3DFMT_X8R8G8B8;
        default:
            return false;
    }
}

}  // namespace

// Every interface pointer starts null and every count at 0, so Fail and the destructor can release
// at any stage of Create.
Nolt3D::Nolt3D()
    : m_Caps{}, m_pVBPNT1(nullptr), m_nPNT1Count(0), m_pVBPCT2(nullptr), m_nPCT2Count(0), m_pVBPRC2T1(nullptr),
      m_nPRC2T1Count(0), m_pLog(nullptr), m_pD3D(nullptr), m_pDevice(nullptr), m_PresentParams{}, m_DefaultMaterial{},
      m_pMatrixStack(nullptr), m_pCamera(nullptr), m_DisplayModes(16), m_Requested{}
{}

Nolt3D::~Nolt3D() { ReleaseDeviceObjects(); }

HRESULT Nolt3D::Fail(const char* step, HRESULT code)
{
    NoltLog(m_pLog, LogLevel::kError, "%s", step);
    NoltLog(m_pLog, LogLevel::kError, "FAILED (%X)", static_cast<unsigned>(code));
    NoltLog(m_pLog, LogLevel::kHeading, "%s", "");
    ReleaseDeviceObjects();
    return code;
}

HRESULT Nolt3D::Create(HWND window, int32_t width, int32_t height, uint8_t bitsPerPixel, BOOL fullScreen,
                       D3DMULTISAMPLE_TYPE multiSample, BOOL vsync, uint32_t pnt1Count, uint32_t pct2Count,
                       uint32_t prc2t1Count, CProto* log, BOOL vertexShader, BOOL lockableBackBuffer)
{
    m_pLog = log;
    // Stored before InitPresentParams, which takes its input from here and may overwrite the size
    // and depth when it falls back to another mode.
    m_Requested = {width, height, bitsPerPixel, fullScreen, multiSample, vsync, lockableBackBuffer};
    NoltLog(m_pLog, LogLevel::kHeading, "%s", "");
    NoltLog(m_pLog, LogLevel::kHeading, "creating Nolt3D object...");
    NoltLog(m_pLog, LogLevel::kProgress, "  hWnd = %d", static_cast<int>(reinterpret_cast<intptr_t>(window)));
    NoltLog(m_pLog, LogLevel::kProgress, "  width = %d", width);
    NoltLog(m_pLog, LogLevel::kProgress, "  height = %d", height);
    NoltLog(m_pLog, LogLevel::kProgress, "  bpp = %d", bitsPerPixel);
    NoltLog(m_pLog, LogLevel::kProgress, "  fullscreen = %s", fullScreen ? "true" : "false");
    NoltLog(m_pLog, LogLevel::kProgress, "  multisample type = %d", static_cast<int>(multiSample));
    NoltLog(m_pLog, LogLevel::kProgress, "  VSync = %s", vsync ? "true" : "false");
    NoltLog(m_pLog, LogLevel::kProgress, "  dynamic VB vertex PNT1 count = %d", static_cast<int>(pnt1Count));
    NoltLog(m_pLog, LogLevel::kProgress, "  dynamic VB vertex PCT2 count = %d", static_cast<int>(pct2Count));
    NoltLog(m_pLog, LogLevel::kProgress, "  dynamic VB vertex PRC2T1 count = %d", static_cast<int>(prc2t1Count));
    NoltLog(m_pLog, LogLevel::kProgress, "  vertex shader = %s", vertexShader ? "true" : "false");

    // Direct3DCreate8 reports failure with a null pointer and no code, hence the E_FAIL.
    m_pD3D = Direct3DCreate8(D3D_SDK_VERSION);
    if (!m_pD3D) {
        return Fail("  creating Direct3D... FAILED", E_FAIL);
    }
    NoltLog(m_pLog, LogLevel::kProgress, "%s", "  creating Direct3D... OK");

    HRESULT hr = m_pD3D->GetDeviceCaps(D3DADAPTER_DEFAULT, D3DDEVTYPE_HAL, &m_Caps);
    if (FAILED(hr))
        return Fail("  retrieving HAL device caps... FAILED", hr);
    NoltLog(m_pLog, LogLevel::kProgress, "%s", "  retrieving HAL device caps... OK");

    // Must come before InitPresentParams: a full-screen mode is chosen from this list, and an
    // empty list makes that step fail.
    ListDisplayModes();

    hr = InitPresentParams();
    if (FAILED(hr))
        return Fail("  init present parameters... FAILED", hr);
    NoltLog(m_pLog, LogLevel::kProgress, "%s", "  init present parameters... OK");

    // Hardware vertex processing is the first choice. Software is taken at once only if the caller
    // wants vertex shaders and the adapter reports a shader version below 1.
    DWORD flags = D3DCREATE_HARDWARE_VERTEXPROCESSING;
    if (vertexShader && D3DSHADER_VERSION_MAJOR(m_Caps.VertexShaderVersion) < 1)
        flags = D3DCREATE_SOFTWARE_VERTEXPROCESSING;
    NoltLog(m_pLog, LogLevel::kProgress, "%s",
            flags == D3DCREATE_SOFTWARE_VERTEXPROCESSING ? "  vertex processing... SOFTWARE"
                                                         : "  vertex processing... HARDWARE");

    hr = m_pD3D->CreateDevice(D3DADAPTER_DEFAULT, D3DDEVTYPE_HAL, window, flags, &m_PresentParams, &m_pDevice);
    // One more attempt follows with software vertex processing and the same presentation
    // parameters; only its failure ends Create.
    if (FAILED(hr)) {
        NoltLog(m_pLog, LogLevel::kProgress, "%s", "  creating Direct3D device... FAILED");
        NoltLog(m_pLog, LogLevel::kProgress, "%s", "  vertex processing... SOFTWARE");
        hr = m_pD3D->CreateDevice(D3DADAPTER_DEFAULT, D3DDEVTYPE_HAL, window, D3DCREATE_SOFTWARE_VERTEXPROCESSING,
                                  &m_PresentParams, &m_pDevice);
        if (FAILED(hr))
            return Fail("  creating Direct3D device... FAILED", hr);
    }
    NoltLog(m_pLog, LogLevel::kProgress, "%s", "  creating Direct3D device... OK");

    // Replaces the adapter's caps read above, because a device made with software vertex
    // processing can report other vertex capabilities than the adapter.
    hr = m_pDevice->GetDeviceCaps(&m_Caps);
    if (FAILED(hr))
        return Fail("  retrieving Direct3D device caps... FAILED", hr);
    NoltLog(m_pLog, LogLevel::kProgress, "%s", "  retrieving Direct3D device caps... OK");

    // Taken while the device is new, so this is Direct3D's own default material and not one set by
    // drawing code.
    m_pDevice->GetMaterial(&m_DefaultMaterial);

    hr = D3DXCreateMatrixStack(0, &m_pMatrixStack);
    if (FAILED(hr))
        return Fail("  creating world matrix stack... FAILED", hr);
    NoltLog(m_pLog, LogLevel::kProgress, "%s", "  creating world matrix stack... OK");
    m_pMatrixStack->LoadIdentity();

    // The buffers are made in a chain: the first failure skips the rest. CreateSharedBuffer has
    // then already logged and released everything through Fail, so the code is returned as it is.
    hr = CreateSharedBuffer("PNT1", pnt1Count, kFvfPNT1, &m_pVBPNT1, &m_nPNT1Count);
    if (SUCCEEDED(hr))
        hr = CreateSharedBuffer("PCT2", pct2Count, kFvfPCT2, &m_pVBPCT2, &m_nPCT2Count);
    if (SUCCEEDED(hr))
        hr = CreateSharedBuffer("PRC2T1", prc2t1Count, kFvfPRC2T1, &m_pVBPRC2T1, &m_nPRC2T1Count);
    if (FAILED(hr))
        return hr;

    SetSamplerDefaults();
    NoltLog(m_pLog, LogLevel::kHeading, "%s", "OK");
    NoltLog(m_pLog, LogLevel::kHeading, "%s", "");
    return S_OK;
}

// Fills m_DisplayModes with one entry per size and format. Adapters list a mode once for each
// refresh rate, so 640 x 480 at 60 and 75 Hz in the same format becomes a single entry.
void Nolt3D::ListDisplayModes()
{
    std::vector<D3DDISPLAYMODE> kept;
    const UINT count = m_pD3D->GetAdapterModeCount(D3DADAPTER_DEFAULT);
    for (UINT i = 0; i < count; ++i) {
        D3DDISPLAYMODE mode;
        if (FAILED(m_pD3D->EnumAdapterModes(D3DADAPTER_DEFAULT, i, &mode)))
            continue;
        if (mode.Width < 640 || mode.Height < 400)
            continue;
        const bool duplicate = std::any_of(kept.begin(), kept.end(), [&](const D3DDISPLAYMODE& k) {
            return k.Width == mode.Width && k.Height == mode.Height && k.Format == mode.Format;
        });
        if (duplicate)
            continue;
        // The entry now stands for all rates of its size and format, so the rate of the first one
        // found is cleared.
        mode.RefreshRate = 0;
        kept.push_back(mode);
    }
    // Order matters, since FindDisplayMode takes the first match and InitPresentParams may fall
    // back to the head. Formats go by descending enum value, then sizes ascending: R5G6B5 (23)
    // comes before X8R8G8B8 (22), and 640 x 480 before 800 x 600.
    std::stable_sort(kept.begin(), kept.end(), [](const D3DDISPLAYMODE& a, const D3DDISPLAYMODE& b) {
        if (a.Format != b.Format)
            return a.Format > b.Format;
        if (a.Width != b.Width)
            return a.Width < b.Width;
        return a.Height < b.Height;
    });
    for (const D3DDISPLAYMODE& mode : kept)
        m_DisplayModes.AddTail(mode);
}

// Several formats can satisfy one depth, and the list order decides between them: for 16 bits,
// X1R5G5B5 (24) is found before R5G6B5 (23) if both exist at that size.
const D3DDISPLAYMODE* Nolt3D::FindDisplayMode(int32_t width, int32_t height, uint8_t bitsPerPixel) const
{
    for (const D3DDISPLAYMODE& mode : m_DisplayModes) {
        if (static_cast<int32_t>(mode.Width) == width && static_cast<int32_t>(mode.Height) == height &&
            FormatHasDepth(mode.Format, bitsPerPixel))
            return &mode;
    }
    return nullptr;
}

// Translates m_Requested into m_PresentParams without touching the device; Create and Reset then
// pass the result to Direct3D. On failure m_PresentParams is left partly filled, which is why
// Reset keeps a copy.
HRESULT Nolt3D::InitPresentParams()
{
    D3DPRESENT_PARAMETERS& pp = m_PresentParams;
    std::memset(&pp, 0, sizeof pp);
    pp.Windowed = m_Requested.fullScreen ? FALSE : TRUE;
    D3DMULTISAMPLE_TYPE multiSample = m_Requested.multiSample;
    if (m_Requested.fullScreen) {
        const D3DDISPLAYMODE* mode = FindDisplayMode(m_Requested.width, m_Requested.height, m_Requested.bitsPerPixel);
        if (!mode) {
            // An unavailable mode falls back to 640 x 480 at 16 bits, then to the head of the
            // list. The first fallback is written back to m_Requested because the depth buffer
            // format below is chosen from its bits per pixel.
            mode = FindDisplayMode(640, 480, 16);
            if (mode) {
                m_Requested.width = 640;
                m_Requested.height = 480;
                m_Requested.bitsPerPixel = 16;
            } else if (!m_DisplayModes.IsEmpty()) {
                mode = &m_DisplayModes.GetAt(m_DisplayModes.GetHeadPosition());
            } else {
                return E_FAIL;
            }
        }
        pp.BackBufferWidth = mode->Width;
        pp.BackBufferHeight = mode->Height;
        pp.BackBufferFormat = mode->Format;
        // An unsupported multisample type is dropped to none here rather than letting device
        // creation or reset fail.
        if (FAILED(m_pD3D->CheckDeviceMultiSampleType(D3DADAPTER_DEFAULT, D3DDEVTYPE_HAL, pp.BackBufferFormat, FALSE,
                                                      multiSample)))
            multiSample = D3DMULTISAMPLE_NONE;
        pp.FullScreen_PresentationInterval =
            m_Requested.vsync ? D3DPRESENT_INTERVAL_ONE : D3DPRESENT_INTERVAL_IMMEDIATE;
    } else {
        // A window uses the desktop's format, whatever depth was requested. The back buffer size
        // stays 0 from the memset, which makes Direct3D take the window's client area, and the
        // presentation interval stays at the default that windowed mode requires.
        D3DDISPLAYMODE desktop;
        if (FAILED(m_pD3D->GetAdapterDisplayMode(D3DADAPTER_DEFAULT, &desktop)))
            return E_FAIL;
        pp.BackBufferFormat = desktop.Format;
        if (FAILED(m_pD3D->CheckDeviceMultiSampleType(D3DADAPTER_DEFAULT, D3DDEVTYPE_HAL, pp.BackBufferFormat, TRUE,
                                                      multiSample)))
            multiSample = D3DMULTISAMPLE_NONE;
    }
    pp.MultiSampleType = multiSample;
    pp.BackBufferCount = 1;
    // Direct3D 8 allows multisampling only with the discard swap effect; the back buffer's
    // contents are undefined after each present.
    pp.SwapEffect = D3DSWAPEFFECT_DISCARD;
    pp.EnableAutoDepthStencil = TRUE;
    // The requested depth decides, also in a window: 16 bits get a 16-bit depth buffer without stencil.
    pp.AutoDepthStencilFormat = m_Requested.bitsPerPixel == 16 ? D3DFMT_D16 : D3DFMT_D24S8;
    pp.Flags = m_Requested.lockable ? D3DPRESENTFLAG_LOCKABLE_BACKBUFFER : 0;
    return S_OK;
}

HRESULT Nolt3D::CreateSharedBuffer(const char* name, uint32_t count, DWORD fvf, IDirect3DVertexBuffer8** buffer,
                                   uint32_t* capacity)
{
    // A count of 0 is a valid choice: no buffer is made and the capacity stays as it was, 0 after
    // construction.
    if (count == 0)
        return S_OK;
    // For example, -1 arrives as 4294967295 and is cut to 1048576.
    if (count > kMaxSharedVertices) {
        // A count from the settings that would overflow the byte size (or came from a negative value).
        NoltLog(m_pLog, LogLevel::kError, "  dynamic VB vertex %s count %u is too large; using %u", name, count,
                kMaxSharedVertices);
        count = kMaxSharedVertices;
    }
    // System-memory buffers survive a device reset, so Reset and CheckDevice need not release them
    // first. In D3DPOOL_DEFAULT they would make the device's Reset fail until they were released.
    const HRESULT hr =
        m_pDevice->CreateVertexBuffer(count * kVertexStride, D3DUSAGE_WRITEONLY, fvf, D3DPOOL_SYSTEMMEM, buffer);
    const std::string step = std::string("  creating dynamic vertex ") + name + " buffer... ";
    // Fail releases the device too, so the caller must stop at once and not go on to the next
    // buffer.
    if (FAILED(hr))
        return Fail((step + "FAILED").c_str(), hr);
    NoltLog(m_pLog, LogLevel::kProgress, "%sOK", step.c_str());
    *capacity = count;
    return S_OK;
}

// A device reset returns texture stage states to Direct3D's defaults, so this has to run after
// creation and again after each successful reset.
void Nolt3D::SetSamplerDefaults()
{
    for (DWORD stage = 0; stage < 8; ++stage) {
        m_pDevice->SetTextureStageState(stage, D3DTSS_MINFILTER, D3DTEXF_LINEAR);
        m_pDevice->SetTextureStageState(stage, D3DTSS_MAGFILTER, D3DTEXF_LINEAR);
        m_pDevice->SetTextureStageState(stage, D3DTSS_MIPFILTER, D3DTEXF_LINEAR);
        // By default stage n reads coordinate set n; here all eight stages share set 0, so one set
        // of texture coordinates serves them all.
        m_pDevice->SetTextureStageState(stage, D3DTSS_TEXCOORDINDEX, 0);
    }
}

HRESULT Nolt3D::Reset(int32_t width, int32_t height, uint8_t bitsPerPixel, BOOL fullScreen,
                      D3DMULTISAMPLE_TYPE multiSample, BOOL vsync)
{
    if (!m_pDevice)
        return D3DERR_INVALIDCALL;
    // InitPresentParams changes both structures, so both are copied before anything is overwritten
    // and put back together on failure.
    const RequestedMode previousMode = m_Requested;
    const D3DPRESENT_PARAMETERS previousParams = m_PresentParams;
    // The lockable choice is not a parameter here, so it is recovered from the flags now in effect
    // before InitPresentParams clears them.
    m_Requested = {width,
                   height,
                   bitsPerPixel,
                   fullScreen,
                   multiSample,
                   vsync,
                   (m_PresentParams.Flags & D3DPRESENTFLAG_LOCKABLE_BACKBUFFER) ? TRUE : FALSE};
    HRESULT hr = InitPresentParams();
    if (SUCCEEDED(hr))
        hr = m_pDevice->Reset(&m_PresentParams);
    if (FAILED(hr)) {
        // The mode that failed is not kept: the next device check resets to the mode still in effect.
        m_Requested = previousMode;
        m_PresentParams = previousParams;
        return hr;
    }
    SetSamplerDefaults();
    return S_OK;
}

// Meant to be called before drawing. After -1 the device works again, but its render states,
// transforms and bound resources are back at defaults and must be set anew by the caller.
int Nolt3D::CheckDevice()
{
    if (!m_pDevice)
        return 0;
    const HRESULT hr = m_pDevice->TestCooperativeLevel();
    if (SUCCEEDED(hr))
        return 1;
    if (hr != D3DERR_DEVICENOTRESET)
        return 0;  // lost, or an error no reset can follow
    // Only D3DERR_DEVICENOTRESET gets here, the state in which Direct3D accepts a reset. It reuses
    // the mode in effect; if it fails, the result is 0 and a later call can try again.
    if (FAILED(m_pDevice->Reset(&m_PresentParams)))
        return 0;
    SetSamplerDefaults();
    return -1;
}

// Children go before the device and the device before the Direct3D object. The counts are zeroed
// with their buffers so that the shared-buffer accessors never report capacity without a buffer.
// Fail and the destructor can both run this on one object, so a second pass must be harmless. The
// mode list, log and camera are left alone.
void Nolt3D::ReleaseDeviceObjects()
{
    SafeRelease(m_pVBPCT2);
    m_nPCT2Count = 0;
    SafeRelease(m_pVBPNT1);
    m_nPNT1Count = 0;
    SafeRelease(m_pVBPRC2T1);
    m_nPRC2T1Count = 0;
    SafeRelease(m_pMatrixStack);
    SafeRelease(m_pDevice);
    SafeRelease(m_pD3D);
}

HRESULT Nolt3D::LogLoad(const char* file, HRESULT code)
{
    if (SUCCEEDED(code))
        NoltLog(m_pLog, LogLevel::kProgress, "loading %s... OK", file);
    else
        NoltLog(m_pLog, LogLevel::kError, "loading %s... FAILED (%X)", file, static_cast<unsigned>(code));
    return code;
}

// D3DX places textures loaded this way in the managed pool, so they come back after a device reset
// without being loaded again.
HRESULT Nolt3D::LoadTexture(const char* file, IDirect3DTexture8** texture)
{
    return LogLoad(file, D3DXCreateTextureFromFileA(m_pDevice, file, texture));
}

// Shared path of the font and model loaders. T needs a default constructor, and load fills the
// object and returns a code. The object belongs to this method until load succeeds; then it passes
// to the caller, who must delete it.
template <class T, class Load>
HRESULT Nolt3D::LoadObject(const char* file, T** out, Load load)
{
    *out = nullptr;
    // The nothrow form gives null when memory runs out, so the failure is logged and returned as a
    // code like any other.
    T* object = new (std::nothrow) T;
    if (!object)
        return LogLoad(file, E_OUTOFMEMORY);
    const HRESULT hr = load(*object);
    // The destructor of T has to cope with a half-loaded object, as load may fail at any point.
    if (FAILED(hr)) {
        delete object;
        return LogLoad(file, hr);
    }
    *out = object;
    return LogLoad(file, S_OK);
}

HRESULT Nolt3D::LoadFont(const char* file, CBitmapFont** font)
{
    return LoadObject(file, font, [&](CBitmapFont& f) { return f.Load(file); });
}

HRESULT Nolt3D::LoadModel(const char* file, CModel** model)
{
    // Without a device, CModel::Load returns D3DERR_INVALIDCALL; that is logged like a bad file
    // and *model stays null.
    return LoadObject(file, model, [&](CModel& m) { return m.Load(m_pDevice, file); });
}
