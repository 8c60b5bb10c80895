// Read-back of the back buffer and its PNG form.
#include "d3d8/screenshot.h"

#include <SDL.h>

#include <algorithm>

#include "d3d8/Device.h"

#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wunused-function"
#pragma GCC diagnostic ignored "-Wmissing-field-initializers"
#define STB_IMAGE_WRITE_STATIC
#define STB_IMAGE_WRITE_IMPLEMENTATION
#include <stb_image_write.h>
#pragma GCC diagnostic pop

// Returns the pixels as 0xAARRGGBB words, top row first. The sizes are zeroed before the null
// test, so a null device gives an empty image of 0 x 0.
std::vector<uint32_t> D3D8ReadBackBuffer(IDirect3DDevice8* device, int* width, int* height)
{
    *width = 0;
    *height = 0;
    if (!device)
        return {};
    // The cast is unchecked: the pointer must come from this Direct3D layer.
    auto* ours = static_cast<d3d8::Device*>(device);
    ours->MakeCurrent();
    SDL_GL_GetDrawableSize(ours->Window(), width, height);
    std::vector<uint32_t> bottomUp(static_cast<size_t>(*width) * *height);
    glReadBuffer(GL_BACK);
    glPixelStorei(GL_PACK_ALIGNMENT, 1);
    glReadPixels(0, 0, *width, *height, GL_BGRA, GL_UNSIGNED_INT_8_8_8_8_REV, bottomUp.data());
    std::vector<uint32_t> topDown(bottomUp.size());
    // GL returns the bottom row first: at height 3, output row 0 is copied from row 2.
    for (int row = 0; row < *height; ++row)
        std::copy_n(&bottomUp[static_cast<size_t>(*height - 1 - row) * *width], *width,
                    &topDown[static_cast<size_t>(row) * *width]);
    return topDown;
}

bool D3D8SaveBackBuffer(IDirect3DDevice8* device, const char* path)
{
    int width = 0;
    int height = 0;
    const std::vector<uint32_t> argb = D3D8ReadBackBuffer(device, &width, &height);
    // An empty read-back covers a null device as well as a drawable without area.
    if (!path || argb.empty())
        return false;
    std::vector<unsigned char> rgb(argb.size() * 3);
    // Alpha is dropped: 0xFF102030 becomes the bytes 10, 20, 30 in hexadecimal.
    for (size_t i = 0; i < argb.size(); ++i) {
        rgb[i * 3 + 0] = static_cast<unsigned char>(argb[i] >> 16);
        rgb[i * 3 + 1] = static_cast<unsigned char>(argb[i] >> 8);
        rgb[i * 3 + 2] = static_cast<unsigned char>(argb[i]);
    }
    return stbi_write_png(path, width, height, 3, rgb.data(), width * 3) != 0;
}
