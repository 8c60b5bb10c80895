/*
 * Decodes image files held in memory into four-channel pixels with stb_image, and makes resampled
 * copies of them. DecodeImage fills an Image in B, G, R, A order; Resize and HalveImage take such
 * an Image and return a new one, leaving the source unchanged. Both stb libraries are compiled in
 * here as static code.
 */
#include "d3dx8/ImageDecode.h"

#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wunused-function"
#pragma GCC diagnostic ignored "-Wmissing-field-initializers"
#if !defined(__clang__)
#pragma GCC diagnostic ignored "-Wmaybe-uninitialized"
#endif
#define STB_IMAGE_STATIC
#define STB_IMAGE_IMPLEMENTATION
#define STBI_ONLY_PNG
#define STBI_ONLY_BMP
#define STBI_ONLY_TGA
#define STBI_ONLY_JPEG
#define STBI_NO_STDIO
#include <stb_image.h>

#define STB_IMAGE_RESIZE_STATIC
#define STB_IMAGE_RESIZE_IMPLEMENTATION
#include <stb_image_resize.h>
#pragma GCC diagnostic pop

#include <algorithm>
#include <climits>

namespace d3dx8 {

bool DecodeImage(const BYTE* data, size_t size, Image* image)
{
    // stb_image takes the length as an int, so a larger size would be cut by the cast.
    if (size == 0 || size > static_cast<size_t>(INT_MAX))
        return false;
    int width = 0, height = 0, channels = 0;
    stbi_uc* pixels = stbi_load_from_memory(data, static_cast<int>(size), &width, &height, &channels, 4);
    if (!pixels)
        return false;
    image->width = static_cast<UINT>(width);
    image->height = static_cast<UINT>(height);
    // stb_image reports the channels of the file, not the 4 requested: 2 is grey with alpha, 4 is
    // RGBA.
    image->hasAlpha = channels == 2 || channels == 4;
    image->bgra.assign(pixels, pixels + static_cast<size_t>(width) * height * 4);
    stbi_image_free(pixels);
    // stb_image delivers R, G, B, A.
    for (size_t i = 0; i < image->bgra.size(); i += 4)
        std::swap(image->bgra[i], image->bgra[i + 2]);
    return true;
}

Image Resize(const Image& image, UINT width, UINT height)
{
    Image out{width, height, image.hasAlpha, std::vector<BYTE>(static_cast<size_t>(width) * height * 4)};
    // Zero strides mean tightly packed rows. Naming channel 3 as alpha, without the premultiplied
    // flag, weights colours by alpha, so transparent texels do not bleed into their neighbours.
    stbir_resize_uint8_generic(image.bgra.data(), static_cast<int>(image.width), static_cast<int>(image.height), 0,
                               out.bgra.data(), static_cast<int>(width), static_cast<int>(height), 0, 4, 3, 0,
                               STBIR_EDGE_CLAMP, STBIR_FILTER_DEFAULT, STBIR_COLORSPACE_LINEAR, nullptr);
    return out;
}

Image HalveImage(const Image& image)
{
    const UINT width = std::max(1u, image.width / 2), height = std::max(1u, image.height / 2);
    // A side of 1 is sampled once, which keeps the reads inside the image. An odd side such as 5
    // gives 2, and its last column or row is not read.
    const UINT sx = image.width > 1 ? 2 : 1, sy = image.height > 1 ? 2 : 1;
    Image out{width, height, image.hasAlpha, std::vector<BYTE>(static_cast<size_t>(width) * height * 4)};
    for (UINT y = 0; y < height; ++y) {
        for (UINT x = 0; x < width; ++x) {
            for (UINT c = 0; c < 4; ++c) {
                UINT sum = 0;
                for (UINT dy = 0; dy < sy; ++dy)
                    for (UINT dx = 0; dx < sx; ++dx)
                        sum += image.bgra[((static_cast<size_t>(y) * sy + dy) * image.width + x * sx + dx) * 4 + c];
                const UINT n = sx * sy;
                // Adding n / 2 rounds to nearest: 1, 2, 2, 2 sum to 7, and (7 + 2) / 4 is 2 where
                // plain division gives 1.
                out.bgra[(static_cast<size_t>(y) * width + x) * 4 + c] = static_cast<BYTE>((sum + n / 2) / n);
            }
        }
    }
    return out;
}

}  // namespace d3dx8
