// The device fixture of every suite: HiddenWindow (a hidden window a Direct3D device accepts), DeviceTest (a
// 64 x 64 one with a device on it and small helpers that draw the test scenes), and the comparison of drawn
// pixels with reference images.
#pragma once

#include <d3d8.h>
#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include "TestSwitches.h"
#include "testing/D3DTesting.h"

constexpr DWORD kFvfScreen = D3DFVF_XYZRHW | D3DFVF_DIFFUSE | D3DFVF_SPECULAR | D3DFVF_TEX1;
constexpr DWORD kFvfColored = D3DFVF_XYZ | D3DFVF_DIFFUSE | D3DFVF_TEX1;
constexpr DWORD kFvfLit = D3DFVF_XYZ | D3DFVF_NORMAL | D3DFVF_TEX1;

struct ScreenVertex {
    float x, y, z, rhw;
    D3DCOLOR diffuse, specular;
    float u, v;
};
struct ColoredVertex {
    float x, y, z;
    D3DCOLOR diffuse;
    float u, v;
};
struct LitVertex {
    float x, y, z, nx, ny, nz, u, v;
};

D3DMATRIX IdentityMatrix();
D3DMATRIX TranslationMatrix(float x, float y, float z);
// Left-handed perspective with clip z in [0, w].
D3DMATRIX PerspectiveMatrix(float fovY, float aspect, float zn, float zf);

// A hidden window of the given client size that CreateDevice accepts, with the Direct3D layer's test switches
// reset while it lives. It stands for its handle; null when the window could not be made.
class HiddenWindow {
public:
    HiddenWindow(int width, int height) : m_hWnd(platform::testing::CreateHiddenWindow(width, height)) {}
    ~HiddenWindow()
    {
        if (m_hWnd)
            platform::testing::DestroyHiddenWindow(m_hWnd);
    }
    HiddenWindow(const HiddenWindow&) = delete;
    HiddenWindow& operator=(const HiddenWindow&) = delete;
    operator HWND() const { return m_hWnd; }

private:
    ScopedD3DSwitches m_Switches;  // first: reset before the window is made and after it is gone
    HWND m_hWnd;
};

class DeviceTest : public ::testing::Test {
protected:
    static constexpr int kSize = 64;

    void SetUp() override;
    void TearDown() override;
    // Creates the device with the given depth format (windowed, 64 x 64).
    void CreateDevice(D3DFORMAT depthFormat = D3DFMT_D24S8);

    // A pre-transformed quad over the pixel rectangle [x0, x1) x [y0, y1), texture corners (u0, v0)-(u1, v1).
    void Quad(float x0, float y0, float x1, float y1, D3DCOLOR diffuse, D3DCOLOR specular = 0, float z = 0.5f,
              float u0 = 0, float v0 = 0, float u1 = 1, float v1 = 1);
    // A quad in the z = depth plane of world space, corners (x0, y0)-(x1, y1), drawn with the current matrices.
    void WorldQuad(float x0, float y0, float x1, float y1, float depth, D3DCOLOR diffuse);
    // A texture of one level filled from 0xAARRGGBB texels, row by row.
    IDirect3DTexture8* Texture(UINT width, UINT height, const std::vector<uint32_t>& argb,
                               D3DFORMAT format = D3DFMT_A8R8G8B8);

    // A 4 x 4 DXT1 texture of one block (colours 0 and 1 as R5G6B5 words, then a byte of indices a row).
    IDirect3DTexture8* Dxt1Texture(const BYTE block[8]);

    std::vector<uint32_t> Pixels();
    uint32_t Pixel(int x, int y);
    void ExpectReference(const std::string& name, int tolerance = 0);

    HiddenWindow m_Window{kSize, kSize};
    IDirect3D8* m_pD3D = nullptr;
    IDirect3DDevice8* m_pDevice = nullptr;
    std::vector<IDirect3DTexture8*> m_Textures;
};

// Compares pixels with tests/fixtures/d3d8/NAME.png: each channel within tolerance. A failing image is
// written beside the reference as NAME.actual.png; a missing reference is written only when
// NOLT_WRITE_REFERENCES=1 is set, and fails otherwise.
void ExpectMatchesReference(const std::vector<uint32_t>& argb, int width, int height, const std::string& name,
                            int tolerance);

// Writes 0xAARRGGBB pixels in the format the path's extension names: .png and .tga with alpha, .bmp
// without.
bool WriteImage(const std::string& path, int width, int height, const std::vector<uint32_t>& argb);

// A PNG picture as 0xAARRGGBB pixels, top row first; empty (and 0 x 0) when it cannot be read.
std::vector<uint32_t> ReadImage(const std::string& path, int* width, int* height);

// Channel of a 0xAARRGGBB pixel: 0 blue, 1 green, 2 red, 3 alpha.
inline int Channel(uint32_t pixel, int channel) { return static_cast<int>((pixel >> (8 * channel)) & 0xFF); }
// The pixel's RGB with alpha cleared: the back buffer's alpha is not part of what the tests compare.
inline uint32_t Rgb(uint32_t pixel) { return pixel & 0x00FFFFFF; }
