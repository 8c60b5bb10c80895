// The adapter object: one adapter whose modes, desktop format, caps and multisample answers come from
// SDL unless a test has set them.
#include <SDL.h>

#include "d3d8/Control.h"
#include "d3d8/Device.h"
#include "d3d8/Resources.h"

namespace d3d8 {

namespace {

// Names the Direct3D format of an SDL one: exact matches first, then a guess by depth for other
// channel orders. Callers listing modes drop those that come back as D3DFMT_UNKNOWN.
D3DFORMAT FormatOfSdl(Uint32 format)
{
    switch (format) {
        case SDL_PIXELFORMAT_ARGB8888:
            return D3DFMT_A8R8G8B8;
        case SDL_PIXELFORMAT_RGB565:
            return D3DFMT_R5G6B5;
        case SDL_PIXELFORMAT_RGB555:
            return D3DFMT_X1R5G5B5;
        case SDL_PIXELFORMAT_ARGB1555:
            return D3DFMT_A1R5G5B5;
        case SDL_PIXELFORMAT_RGB24:
            return D3DFMT_R8G8B8;
        default:
            break;
    }
    switch (SDL_BITSPERPIXEL(format)) {
        case 15:
        case 16:
            return D3DFMT_R5G6B5;
        case 24:
            // SDL counts only the bits in use, so a 32-bit pixel without alpha reports 24 bits but
            // 4 bytes. The byte size tells it apart from packed 24-bit.
            return SDL_BYTESPERPIXEL(format) == 4 ? D3DFMT_X8R8G8B8 : D3DFMT_R8G8B8;
        case 32:
            return D3DFMT_X8R8G8B8;
        default:
            return D3DFMT_UNKNOWN;
    }
}

D3DDISPLAYMODE ModeOfSdl(const SDL_DisplayMode& mode)
{
    return {static_cast<UINT>(mode.w), static_cast<UINT>(mode.h), static_cast<UINT>(mode.refresh_rate),
            FormatOfSdl(mode.format)};
}

// Builds the list afresh on each call. Unreadable modes and unknown formats are left out, so an
// index into this list is not an SDL mode index.
std::vector<D3DDISPLAYMODE> Modes()
{
    // A list set through Control replaces SDL's entirely, even when it is empty.
    if (Control().modesSet)
        return Control().modes;
    std::vector<D3DDISPLAYMODE> modes;
    const int count = SDL_GetNumDisplayModes(0);
    for (int i = 0; i < count; ++i) {
        SDL_DisplayMode mode;
        if (SDL_GetDisplayMode(0, i, &mode) == 0 && FormatOfSdl(mode.format) != D3DFMT_UNKNOWN)
            modes.push_back(ModeOfSdl(mode));
    }
    // A display that lists no modes (SDL's offscreen driver) offers its desktop mode.
    SDL_DisplayMode desktop;
    if (modes.empty() && SDL_GetDesktopDisplayMode(0, &desktop) == 0 && FormatOfSdl(desktop.format) != D3DFMT_UNKNOWN)
        modes.push_back(ModeOfSdl(desktop));
    return modes;
}

// Holds no display data of its own: each query asks Control or SDL again, so a changed setting
// shows at the next call.
class Direct3D8 : public RefCounted<IDirect3D8> {
public:
    // Video is started only if nobody has started it yet, and the destructor stops it only in that
    // case, so an application that runs SDL video itself keeps it.
    Direct3D8() : m_bOwnsVideo(SDL_WasInit(SDL_INIT_VIDEO) == 0)
    {
        if (m_bOwnsVideo)
            SDL_InitSubSystem(SDL_INIT_VIDEO);
    }
    ~Direct3D8() override
    {
        if (m_bOwnsVideo)
            SDL_QuitSubSystem(SDL_INIT_VIDEO);
    }

    UINT GetAdapterCount() override { return 1; }
    UINT GetAdapterModeCount(UINT adapter) override { return adapter == 0 ? static_cast<UINT>(Modes().size()) : 0; }
    HRESULT EnumAdapterModes(UINT adapter, UINT index, D3DDISPLAYMODE* mode) override
    {
        // The index is tested against the same list it is read from, so with 5 modes index 4 is
        // the last accepted.
        const std::vector<D3DDISPLAYMODE> modes = Modes();
        if (adapter != 0 || !mode || index >= modes.size())
            return D3DERR_INVALIDCALL;
        *mode = modes[index];
        return S_OK;
    }
    HRESULT GetAdapterDisplayMode(UINT adapter, D3DDISPLAYMODE* mode) override
    {
        if (adapter != 0 || !mode)
            return D3DERR_INVALIDCALL;
        if (Control().desktopSet) {
            *mode = Control().desktop;
            return S_OK;
        }
        SDL_DisplayMode desktop;
        if (SDL_GetDesktopDisplayMode(0, &desktop) != 0)
            return D3DERR_NOTAVAILABLE;
        *mode = ModeOfSdl(desktop);
        return S_OK;
    }
    HRESULT CheckDeviceMultiSampleType(UINT adapter, D3DDEVTYPE type, D3DFORMAT, BOOL,
                                       D3DMULTISAMPLE_TYPE multiSample) override
    {
        // The range test comes before the shift below, which needs a count from 0 to 16.
        if (adapter != 0 || type != D3DDEVTYPE_HAL || multiSample < 0 || multiSample > 16)
            return D3DERR_INVALIDCALL;
        // Bit n stands for multisample type n. NONE is 0, so its bit is always added: a mask of
        // 0x10 accepts types 0 and 4 and refuses 2.
        const DWORD mask = Control().multiSampleMask | (1u << D3DMULTISAMPLE_NONE);
        return (mask & (1u << multiSample)) ? S_OK : D3DERR_NOTAVAILABLE;
    }
    HRESULT GetDeviceCaps(UINT adapter, D3DDEVTYPE type, D3DCAPS8* caps) override
    {
        if (adapter != 0 || type != D3DDEVTYPE_HAL || !caps)
            return D3DERR_INVALIDCALL;
        FillCaps(caps, 8);
        if (Control().vertexShaderVersionSet)
            caps->VertexShaderVersion = Control().vertexShaderVersion;
        return S_OK;
    }
    HRESULT CreateDevice(UINT adapter, D3DDEVTYPE type, HWND focusWindow, DWORD behaviorFlags,
                         D3DPRESENT_PARAMETERS* pp, IDirect3DDevice8** device) override
    {
        AdapterControl& control = Control();
        // Recorded before any test, so refused calls appear in the list too.
        control.createDeviceFlags.push_back(behaviorFlags);
        if (!device)
            return D3DERR_INVALIDCALL;
        *device = nullptr;
        // The output has been set to null by now, so a caller does not keep an old pointer when
        // the call fails from here on.
        if (adapter != 0 || type != D3DDEVTYPE_HAL || !pp)
            return D3DERR_INVALIDCALL;
        // A countdown for forced failures: at 2, the next two calls with valid arguments fail and
        // the third goes on. Calls refused above do not use it up.
        if (control.failCreateDevice > 0) {
            --control.failCreateDevice;
            return D3DERR_NOTAVAILABLE;
        }
        // The device window takes precedence; the focus window serves only when none is given.
        SDL_Window* window = WindowFromHandle(pp->hDeviceWindow ? pp->hDeviceWindow : focusWindow);
        if (!window)
            return D3DERR_INVALIDCALL;
        HRESULT result = S_OK;
        *device = Device::Create(this, window, behaviorFlags, pp, &result);
        return result;
    }

private:
    bool m_bOwnsVideo;
};

}  // namespace

// Clears the structure first, so a capability not named below reads as zero, that is, not offered.
void FillCaps(D3DCAPS8* caps, DWORD textureUnits)
{
    *caps = {};
    caps->DeviceType = D3DDEVTYPE_HAL;
    caps->PresentationIntervals = D3DPRESENT_INTERVAL_ONE | D3DPRESENT_INTERVAL_IMMEDIATE;
    caps->MaxTextureWidth = caps->MaxTextureHeight = 4096;
    caps->MaxTextureRepeat = 8192;
    caps->MaxTextureAspectRatio = 4096;
    caps->MaxAnisotropy = 16;
    caps->MaxVertexW = 1e10f;
    caps->GuardBandLeft = caps->GuardBandTop = -8192.0f;
    caps->GuardBandRight = caps->GuardBandBottom = 8192.0f;
    caps->MaxTextureBlendStages = textureUnits;
    caps->MaxSimultaneousTextures = textureUnits;
    caps->MaxActiveLights = 8;
    caps->MaxPointSize = 64.0f;
    caps->MaxPrimitiveCount = kMaxPrimitiveCount;
    // Above 0xFFFF, which tells applications that 32-bit indices are accepted as well as 16-bit
    // ones.
    caps->MaxVertexIndex = 0xFFFFFF;
    // The draw calls read a single vertex stream.
    caps->MaxStreams = 1;
    caps->MaxStreamStride = 255;
    // Fixed function only: no vertex or pixel shaders.
    caps->VertexShaderVersion = 0;
    caps->PixelShaderVersion = 0;
}

}  // namespace d3d8

// The SDK version passed in is ignored. A null return is how Direct3D reports failure here, as
// there is no HRESULT.
IDirect3D8* WINAPI Direct3DCreate8(UINT)
{
    if (d3d8::Control().failCreate)
        return nullptr;
    return new d3d8::Direct3D8();
}
