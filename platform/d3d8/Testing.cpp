// The test control surface of the Direct3D layer.
#include "testing/D3DTesting.h"

#include <SDL.h>

#include <algorithm>
#include <cstdlib>

#include "d3d8/Control.h"
#include "d3d8/Device.h"
#include "d3d8/screenshot.h"
#include "d3d8/window.h"

namespace platform {
namespace testing {

using d3d8::Control;

// Assigning a default-constructed AdapterControl drops the overrides, failure counts, recorded
// device flags and hidden extensions together, since the functions below keep them all in that one
// object.
void ResetAll() { Control() = d3d8::AdapterControl(); }

void SetAdapterModes(const std::vector<D3DDISPLAYMODE>& modes)
{
    // The separate flag lets an empty list count as an override, distinct from no override.
    Control().modesSet = true;
    Control().modes = modes;
}

void SetDesktopMode(const D3DDISPLAYMODE& mode)
{
    Control().desktopSet = true;
    Control().desktop = mode;
}

void SetVertexShaderVersion(DWORD version)
{
    Control().vertexShaderVersionSet = true;
    Control().vertexShaderVersion = version;
}

void SetMultiSampleTypes(const std::vector<D3DMULTISAMPLE_TYPE>& types)
{
    // One bit per type value. The NONE bit goes in first, so an empty list still allows plain
    // rendering; a list holding only the 4-sample type gives 0x11.
    DWORD mask = 1u << D3DMULTISAMPLE_NONE;
    for (D3DMULTISAMPLE_TYPE type : types)
        mask |= 1u << type;
    Control().multiSampleMask = mask;
}

void FailDirect3DCreate(bool fail) { Control().failCreate = fail; }
void FailNextCreateDevice(int count) { Control().failCreateDevice = count; }
const std::vector<DWORD>& CreateDeviceFlags() { return Control().createDeviceFlags; }
void SetCooperativeLevel(HRESULT result) { Control().cooperativeLevel = result; }
void FailNextReset(int count) { Control().failReset = count; }
void HideGLExtension(const char* name) { Control().hiddenExtensions.insert(name ? name : ""); }

HWND CreateHiddenWindow(int width, int height)
{
    // Mesa's software rasteriser draws on the calling thread alone: the same pixels, and no worker
    // threads for the leak checker to stop at exit.
    setenv("LP_NUM_THREADS", "0", 0);
    // The setenv above passes 0 as its last argument, so a value already in the environment wins.
    if (!D3D8PrepareWindowSurface())
        return nullptr;
    SDL_Window* window = SDL_CreateWindow("test", SDL_WINDOWPOS_UNDEFINED, SDL_WINDOWPOS_UNDEFINED, width, height,
                                          SDL_WINDOW_OPENGL | SDL_WINDOW_HIDDEN);
    if (!window)
        return nullptr;
    // The handle given out is the SDL_Window itself, which is why DestroyHiddenWindow can cast it
    // back.
    d3d8::RegisterTestWindow(window);
    return window;
}

void DestroyHiddenWindow(HWND window)
{
    SDL_Window* sdl = static_cast<SDL_Window*>(window);
    // Unregistering comes first, while the pointer is still valid.
    d3d8::UnregisterTestWindow(sdl);
    SDL_DestroyWindow(sdl);
}

int StencilBits(IDirect3DDevice8* device)
{
    if (!device)
        return 0;
    // SDL answers for the current GL context, so this device's context must be made current before
    // the query, and it stays current afterwards.
    static_cast<d3d8::Device*>(device)->MakeCurrent();
    int bits = 0;
    SDL_GL_GetAttribute(SDL_GL_STENCIL_SIZE, &bits);
    return bits;
}

std::vector<uint32_t> ReadBackBuffer(IDirect3DDevice8* device, int* width, int* height)
{
    return D3D8ReadBackBuffer(device, width, height);
}

}  // namespace testing
}  // namespace platform
