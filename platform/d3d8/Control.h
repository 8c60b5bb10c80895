// The adapter's settable facts and injected failures, shared by the adapter, the device and the test
// control surface (platform/testing/D3DTesting.h). Real values are used unless a test sets them.
#pragma once

#include <d3d8.h>

#include <set>
#include <string>
#include <vector>

struct SDL_Window;

namespace d3d8 {

struct AdapterControl {
    bool modesSet = false;
    std::vector<D3DDISPLAYMODE> modes;
    bool desktopSet = false;
    D3DDISPLAYMODE desktop{};
    bool vertexShaderVersionSet = false;
    DWORD vertexShaderVersion = 0;
    DWORD multiSampleMask = 1u << D3DMULTISAMPLE_NONE;  // bit n: type n is supported
    bool failCreate = false;                            // Direct3DCreate8 returns null
    int failCreateDevice = 0;                           // the next n CreateDevice calls fail
    std::vector<DWORD> createDeviceFlags;               // behaviour flags of every CreateDevice call
    HRESULT cooperativeLevel = S_OK;                    // what TestCooperativeLevel answers
    int failReset = 0;                                  // the next n Reset calls fail
    std::set<std::string> hiddenExtensions;             // GL extensions new devices take as missing
};

AdapterControl& Control();

// The capabilities the layer reports, for a device with the given number of texture units.
void FillCaps(D3DCAPS8* caps, DWORD textureUnits);

// The GL attributes every window the layer draws into must be created with (24-bit depth, 8-bit
// stencil, double buffer, a 2.1 compatibility context). Call before SDL_CreateWindow(SDL_WINDOW_OPENGL).
void SetGLWindowAttributes();

// The SDL window behind a window handle: a window made by the test surface or one of the window layer.
SDL_Window* WindowFromHandle(HWND window);
void RegisterTestWindow(SDL_Window* window);
void UnregisterTestWindow(SDL_Window* window);

// Logs a message about an unsupported feature once per distinct text.
void LogOnce(const char* message);

}  // namespace d3d8
