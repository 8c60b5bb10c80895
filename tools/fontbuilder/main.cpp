// fontbuilder FONT.ttf PIXELSIZE OUT.fnt OUT.png: renders the Windows-1252 characters 32 to 255 of a
// TrueType font into a power-of-two PNG texture and writes the matching font metrics file.
#include <cstdio>
#include <cstdlib>
#include <fstream>

#define STB_IMAGE_WRITE_IMPLEMENTATION
#include <stb_image_write.h>

#include "FontAtlas.h"

int main(int argc, char** argv)
{
    if (argc != 5) {
        std::fprintf(stderr, "usage: fontbuilder FONT.ttf PIXELSIZE OUT.fnt OUT.png\n");
        return 2;
    }
    const int size = std::atoi(argv[2]);
    if (size < 4 || size > 256) {
        std::fprintf(stderr, "fontbuilder: the pixel size lies between 4 and 256\n");
        return 2;
    }
    FontAtlas atlas;
    std::string error;
    if (!atlas.Render(argv[1], size, error)) {
        std::fprintf(stderr, "fontbuilder: %s\n", error.c_str());
        return 1;
    }
    const std::vector<uint8_t> metrics = atlas.Metrics();
    std::ofstream out(argv[3], std::ios::binary | std::ios::trunc);
    out.write(reinterpret_cast<const char*>(metrics.data()), static_cast<std::streamsize>(metrics.size()));
    if (!out.flush()) {
        std::fprintf(stderr, "fontbuilder: cannot write %s\n", argv[3]);
        return 1;
    }
    if (!stbi_write_png(argv[4], atlas.width, atlas.height, 4, atlas.rgba.data(), atlas.width * 4)) {
        std::fprintf(stderr, "fontbuilder: cannot write %s\n", argv[4]);
        return 1;
    }
    return 0;
}
