/*
 * Puts a Direct3D 8 device on a hidden window, draws simple quads and textures with it, and checks
 * the resulting pixels against stored PNG images. SetUp obtains only the Direct3D object; a test
 * must call CreateDevice before it draws, makes a texture or reads pixels. Textures made by the
 * helpers are kept in one list, which TearDown releases before the device and the Direct3D object.
 * Pixels travel as 0xAARRGGBB words and are unpacked to bytes only for the image library, whose
 * functions are compiled into this source as statics.
 */
#include "DeviceFixture.h"

#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wunused-function"
#pragma GCC diagnostic ignored "-Wmissing-field-initializers"
#define STB_IMAGE_STATIC
#define STB_IMAGE_IMPLEMENTATION
#define STBI_ONLY_PNG
#include <stb_image.h>
#define STB_IMAGE_WRITE_STATIC
#define STB_IMAGE_WRITE_IMPLEMENTATION
#include <stb_image_write.h>
#pragma GCC diagnostic pop

#include <cmath>
#include <cstdlib>
#include <cstring>
#include <fstream>

D3DMATRIX IdentityMatrix()
{
    D3DMATRIX m{};
    for (int i = 0; i < 4; ++i)
        m.m[i][i] = 1.0f;
    return m;
}

D3DMATRIX TranslationMatrix(float x, float y, float z)
{
    D3DMATRIX m = IdentityMatrix();
    // Direct3D multiplies row vectors from the left, so the translation sits in the fourth row.
    m._41 = x;
    m._42 = y;
    m._43 = z;
    return m;
}

D3DMATRIX PerspectiveMatrix(float fovY, float aspect, float zn, float zf)
{
    D3DMATRIX m{};
    // The scale is the cotangent of half the angle: a 90 degree field gives ys = 1, and an aspect
    // of 2 then gives xs = 0.5.
    const float ys = 1.0f / std::tan(fovY / 2), xs = ys / aspect;
    m._11 = xs;
    m._22 = ys;
    // With w = z, these terms map zn to depth 0 and zf to depth 1. For zn = 1 and zf = 11 they are
    // 1.1 and -1.1: z = 1 gives 0, and z = 11 gives 11 / 11 = 1. The two planes must differ.
    m._33 = zf / (zf - zn);
    m._34 = 1.0f;
    m._43 = -zn * zf / (zf - zn);
    return m;
}

void DeviceTest::SetUp()
{
    ASSERT_NE(static_cast<HWND>(m_Window), nullptr);
    m_pD3D = Direct3DCreate8(D3D_SDK_VERSION);
    ASSERT_NE(m_pD3D, nullptr);
}

// Runs even when an assertion in SetUp failed, hence the null checks. The order is the reverse of
// creation.
void DeviceTest::TearDown()
{
    for (IDirect3DTexture8* texture : m_Textures)
        texture->Release();
    if (m_pDevice)
        m_pDevice->Release();
    if (m_pD3D)
        m_pD3D->Release();
}

// A failed assertion returns from this helper only; the calling test goes on unless it checks for
// the failure itself.
void DeviceTest::CreateDevice(D3DFORMAT depthFormat)
{
    // Width and height stay zero, so the windowed back buffer takes the size of the window's
    // client area.
    D3DPRESENT_PARAMETERS pp{};
    pp.Windowed = TRUE;
    pp.SwapEffect = D3DSWAPEFFECT_DISCARD;
    pp.BackBufferFormat = D3DFMT_X8R8G8B8;
    pp.EnableAutoDepthStencil = TRUE;
    pp.AutoDepthStencilFormat = depthFormat;
    ASSERT_EQ(m_pD3D->CreateDevice(0, D3DDEVTYPE_HAL, m_Window, D3DCREATE_HARDWARE_VERTEXPROCESSING, &pp, &m_pDevice),
              S_OK);
    // A new back buffer has no defined contents; opaque black and the farthest depth give each
    // scene the same start.
    ASSERT_EQ(m_pDevice->Clear(0, nullptr, D3DCLEAR_TARGET | D3DCLEAR_ZBUFFER, 0xFF000000, 1.0f, 0), S_OK);
}

// With the half-pixel shift, a quad from 0 to 2 has edges at -0.5 and 1.5 and covers pixels 0 and
// 1 exactly. An rhw of 1 leaves the texture coordinates without perspective.
void DeviceTest::Quad(float x0, float y0, float x1, float y1, D3DCOLOR diffuse, D3DCOLOR specular, float z, float u0,
                      float v0, float u1, float v1)
{
    // Direct3D covers the pixels whose centres (integer coordinates) lie inside; -0.5 gives exact edges.
    const ScreenVertex v[4] = {{x0 - 0.5f, y0 - 0.5f, z, 1, diffuse, specular, u0, v0},
                               {x1 - 0.5f, y0 - 0.5f, z, 1, diffuse, specular, u1, v0},
                               {x0 - 0.5f, y1 - 0.5f, z, 1, diffuse, specular, u0, v1},
                               {x1 - 0.5f, y1 - 0.5f, z, 1, diffuse, specular, u1, v1}};
    // In Direct3D 8 this call also accepts a vertex format code. The code must match the field
    // order of ScreenVertex, because the draw call passes only a pointer and a stride.
    ASSERT_EQ(m_pDevice->SetVertexShader(kFvfScreen), S_OK);
    ASSERT_EQ(m_pDevice->DrawPrimitiveUP(D3DPT_TRIANGLESTRIP, 2, v, sizeof(ScreenVertex)), S_OK);
}

void DeviceTest::WorldQuad(float x0, float y0, float x1, float y1, float depth, D3DCOLOR diffuse)
{
    // World y points up, so the y1 corners come first and take v = 0, which puts the top row of a
    // texture at the top edge.
    const ColoredVertex v[4] = {{x0, y1, depth, diffuse, 0, 0},
                                {x1, y1, depth, diffuse, 1, 0},
                                {x0, y0, depth, diffuse, 0, 1},
                                {x1, y0, depth, diffuse, 1, 1}};
    ASSERT_EQ(m_pDevice->SetVertexShader(kFvfColored), S_OK);
    ASSERT_EQ(m_pDevice->DrawPrimitiveUP(D3DPT_TRIANGLESTRIP, 2, v, sizeof(ColoredVertex)), S_OK);
}

// The caller borrows the returned pointer, since TearDown releases it. argb must hold width *
// height texels.
IDirect3DTexture8* DeviceTest::Texture(UINT width, UINT height, const std::vector<uint32_t>& argb, D3DFORMAT format)
{
    IDirect3DTexture8* texture = nullptr;
    // EXPECT is used because ASSERT needs a void function; the null check then ends the call after
    // a failure.
    EXPECT_EQ(m_pDevice->CreateTexture(width, height, 1, 0, format, D3DPOOL_MANAGED, &texture), S_OK);
    if (!texture)
        return nullptr;
    D3DLOCKED_RECT locked;
    EXPECT_EQ(texture->LockRect(0, &locked, nullptr, 0), S_OK);
    for (UINT y = 0; y < height; ++y) {
        // Rows are found through the pitch, which may be larger than the texel bytes of one row.
        BYTE* row = static_cast<BYTE*>(locked.pBits) + y * locked.Pitch;
        for (UINT x = 0; x < width; ++x) {
            const uint32_t c = argb[y * width + x];
            const uint32_t a = c >> 24, r = (c >> 16) & 0xFF, g = (c >> 8) & 0xFF, b = c & 0xFF;
            switch (format) {
                case D3DFMT_R5G6B5: {
                    // Low bits are cut off, not rounded: 0xFFFF8040 gives 31, 32 and 8, packed as
                    // 0xFC08.
                    const uint16_t p = static_cast<uint16_t>(((r >> 3) << 11) | ((g >> 2) << 5) | (b >> 3));
                    std::memcpy(row + 2 * x, &p, 2);
                    break;
                }
                case D3DFMT_A4R4G4B4: {
                    const uint16_t p =
                        static_cast<uint16_t>(((a >> 4) << 12) | ((r >> 4) << 8) | ((g >> 4) << 4) | (b >> 4));
                    std::memcpy(row + 2 * x, &p, 2);
                    break;
                }
                case D3DFMT_A1R5G5B5: {
                    // Alpha keeps its top bit alone: 0x80 and above become 1, anything lower
                    // becomes 0.
                    const uint16_t p =
                        static_cast<uint16_t>(((a >> 7) << 15) | ((r >> 3) << 10) | ((g >> 3) << 5) | (b >> 3));
                    std::memcpy(row + 2 * x, &p, 2);
                    break;
                }
                case D3DFMT_L8:
                    // Luminance is taken from red, so callers pass grey texels or put the value in
                    // red.
                    row[x] = static_cast<BYTE>(r);
                    break;
                default:
                    // Copies the word unchanged, so a format without a case of its own must be 32
                    // bits a texel.
                    std::memcpy(row + 4 * x, &c, 4);
                    break;
            }
        }
    }
    EXPECT_EQ(texture->UnlockRect(0), S_OK);
    m_Textures.push_back(texture);
    return texture;
}

IDirect3DTexture8* DeviceTest::Dxt1Texture(const BYTE block[8])
{
    IDirect3DTexture8* texture = nullptr;
    EXPECT_EQ(m_pDevice->CreateTexture(4, 4, 1, 0, D3DFMT_DXT1, D3DPOOL_MANAGED, &texture), S_OK);
    if (!texture)
        return nullptr;
    D3DLOCKED_RECT locked;
    EXPECT_EQ(texture->LockRect(0, &locked, nullptr, 0), S_OK);
    // One 8-byte block covers the whole 4 x 4 texture, so no rows or pitch are involved.
    std::memcpy(locked.pBits, block, 8);
    EXPECT_EQ(texture->UnlockRect(0), S_OK);
    m_Textures.push_back(texture);
    return texture;
}

std::vector<uint32_t> DeviceTest::Pixels()
{
    int width = 0, height = 0;
    return platform::testing::ReadBackBuffer(m_pDevice, &width, &height);
}

// Each call reads back the whole buffer; to look at many pixels, call Pixels once and index it.
// Pixel (3, 2) is element 2 * 64 + 3 = 131.
uint32_t DeviceTest::Pixel(int x, int y) { return Rgb(Pixels()[static_cast<size_t>(y) * kSize + x]); }

void DeviceTest::ExpectReference(const std::string& name, int tolerance)
{
    ExpectMatchesReference(Pixels(), kSize, kSize, name, tolerance);
}

namespace {

std::vector<unsigned char> ToRgb(const std::vector<uint32_t>& argb)
{
    std::vector<unsigned char> rgb;
    rgb.reserve(argb.size() * 3);
    for (uint32_t p : argb) {
        rgb.push_back(static_cast<unsigned char>(p >> 16));
        rgb.push_back(static_cast<unsigned char>(p >> 8));
        rgb.push_back(static_cast<unsigned char>(p));
    }
    return rgb;
}

}  // namespace

void ExpectMatchesReference(const std::vector<uint32_t>& argb, int width, int height, const std::string& name,
                            int tolerance)
{
    const std::string base = std::string(NOLT_FIXTURES) + "/d3d8/" + name;
    const std::string path = base + ".png", actualPath = base + ".actual.png";
    const std::vector<unsigned char> actual = ToRgb(argb);
    int w = 0, h = 0, n = 0;
    // Asking for 3 channels converts whatever the file stores, so both buffers can be compared
    // byte by byte.
    unsigned char* expected = stbi_load(path.c_str(), &w, &h, &n, 3);
    if (!expected) {
        const char* write = std::getenv("NOLT_WRITE_REFERENCES");
        if (write && std::string(write) == "1") {
            stbi_write_png(path.c_str(), width, height, 3, actual.data(), width * 3);
            // Returns without a failure: a run that writes the reference compares nothing.
            return;
        }
        ADD_FAILURE() << "no reference image " << path << " (set NOLT_WRITE_REFERENCES=1 to write it)";
        return;
    }
    int worst = 0, badPixels = 0, firstBad = -1;
    // Buffers of different sizes are not walked, as the index would not fit both; the size test
    // after the loop reports them.
    if (w == width && h == height) {
        for (size_t i = 0; i < actual.size(); ++i) {
            const int difference = std::abs(static_cast<int>(actual[i]) - static_cast<int>(expected[i]));
            if (difference > tolerance) {
                if (firstBad < 0)
                    firstBad = static_cast<int>(i / 3);
                // Counts channel values, so one pixel can add up to three. Byte 200 belongs to
                // pixel 66, which in a 64-wide image is x = 2, y = 1.
                ++badPixels;
            }
            worst = std::max(worst, difference);
        }
    }
    stbi_image_free(expected);
    if (w != width || h != height || badPixels > 0) {
        stbi_write_png(actualPath.c_str(), width, height, 3, actual.data(), width * 3);
        ADD_FAILURE() << name << ": " << badPixels << " channel values off by more than " << tolerance << " (worst "
                      << worst << ", first at pixel " << firstBad % width << "," << firstBad / width
                      << "); the image drawn is " << actualPath;
    } else {
        // Removes the image an earlier failing run may have left, so that one on disk belongs to a
        // failure.
        std::remove(actualPath.c_str());
    }
}

bool WriteImage(const std::string& path, int width, int height, const std::vector<uint32_t>& argb)
{
    std::vector<unsigned char> rgba;
    for (uint32_t p : argb) {
        rgba.push_back(static_cast<unsigned char>(p >> 16));
        rgba.push_back(static_cast<unsigned char>(p >> 8));
        rgba.push_back(static_cast<unsigned char>(p));
        rgba.push_back(static_cast<unsigned char>(p >> 24));
    }
    const std::vector<unsigned char> rgb = ToRgb(argb);
    // The path needs at least four characters. The match is case-sensitive, and any other ending
    // is written as PNG.
    const std::string extension = path.substr(path.size() - 4);
    if (extension == ".bmp")
        return stbi_write_bmp(path.c_str(), width, height, 3, rgb.data()) != 0;
    if (extension == ".tga")
        return stbi_write_tga(path.c_str(), width, height, 4, rgba.data()) != 0;
    return stbi_write_png(path.c_str(), width, height, 4, rgba.data(), width * 4) != 0;
}

std::vector<uint32_t> ReadImage(const std::string& path, int* width, int* height)
{
    int n = 0;
    // Four channels are requested; a picture without alpha comes back with alpha 255.
    unsigned char* rgba = stbi_load(path.c_str(), width, height, &n, 4);
    if (!rgba) {
        *width = *height = 0;
        return {};
    }
    std::vector<uint32_t> argb(static_cast<size_t>(*width) * *height);
    // Each byte is widened before the shift, because a plain byte would be promoted to a signed
    // int and the alpha could reach its sign bit.
    for (size_t i = 0; i < argb.size(); ++i)
        argb[i] = (uint32_t{rgba[i * 4 + 3]} << 24) | (uint32_t{rgba[i * 4]} << 16) | (uint32_t{rgba[i * 4 + 1]} << 8) |
                  rgba[i * 4 + 2];
    stbi_image_free(rgba);
    return argb;
}
