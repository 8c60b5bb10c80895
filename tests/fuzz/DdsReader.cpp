// Fuzz target: the DDS reader over arbitrary bytes never reads out of bounds and keeps its levels
// consistent with the size it reports.
#include <cstddef>
#include <cstdint>
#include <string>

#include "d3d8/Formats.h"
#include "d3dx8/DdsReader.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    d3dx8::DdsImage image;
    std::string error;
    if (!d3dx8::ReadDds(data, size, &image, &error))
        return 0;
    UINT width = image.width, height = image.height;
    for (const auto& level : image.levels) {
        if (level.size() != d3d8::LevelBytes(image.format, width, height))
            __builtin_trap();
        width = width > 1 ? width / 2 : 1;
        height = height > 1 ? height / 2 : 1;
    }
    return 0;
}
