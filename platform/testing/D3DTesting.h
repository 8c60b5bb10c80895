// The Direct3D layer's control surface for tests: adapter modes, desktop format, caps and multisample
// answers, injected failures (interface and device creation, reset), device loss, hidden windows to
// draw into, and read-back of the back buffer.
#pragma once

#include <d3d8.h>

#include <cstdint>
#include <vector>

namespace platform {
namespace testing {

// Back to the real adapter and no injected failures or loss.
void ResetAll();

void SetAdapterModes(const std::vector<D3DDISPLAYMODE>& modes);
void SetDesktopMode(const D3DDISPLAYMODE& mode);
void SetVertexShaderVersion(DWORD version);
// Multisample types the adapter accepts (NONE is always accepted).
void SetMultiSampleTypes(const std::vector<D3DMULTISAMPLE_TYPE>& types);
void FailDirect3DCreate(bool fail);
void FailNextCreateDevice(int count);
// Behaviour flags passed to every CreateDevice call since the last ResetAll.
const std::vector<DWORD>& CreateDeviceFlags();
// What TestCooperativeLevel answers: S_OK, D3DERR_DEVICELOST, D3DERR_DEVICENOTRESET or any other code.
// A successful Reset turns D3DERR_DEVICENOTRESET back into S_OK.
void SetCooperativeLevel(HRESULT result);
void FailNextReset(int count);
// Devices created from now on find the driver without this GL extension and take its fallback.
void HideGLExtension(const char* name);

// A hidden window of the given client size that CreateDevice accepts as its focus window.
HWND CreateHiddenWindow(int width, int height);
void DestroyHiddenWindow(HWND window);

// The stencil bits of the drawing surface the device draws into (0 for a null device).
int StencilBits(IDirect3DDevice8* device);

// The back buffer as 0xAARRGGBB pixels, top row first.
std::vector<uint32_t> ReadBackBuffer(IDirect3DDevice8* device, int* width, int* height);

}  // namespace testing
}  // namespace platform
