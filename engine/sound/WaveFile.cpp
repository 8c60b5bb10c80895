#include "engine/sound/WaveFile.h"

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <memory>

namespace {

uint32_t Read32(const uint8_t* p) { return p[0] | (p[1] << 8) | (p[2] << 16) | (static_cast<uint32_t>(p[3]) << 24); }

}  // namespace

bool ParseWave(const uint8_t* image, size_t size, WaveImage& wave)
{
    std::memset(&wave, 0, sizeof wave);
    if (!image || size < 12 || std::memcmp(image, "RIFF", 4) != 0 || std::memcmp(image + 8, "WAVE", 4) != 0)
        return false;
    // The chunks end at 8 + the RIFF size, and never beyond the bytes present.
    const uint64_t end = std::min<uint64_t>(8 + static_cast<uint64_t>(Read32(image + 4)), size);
    bool haveFormat = false, haveData = false;
    uint64_t offset = 12;
    while (!(haveFormat && haveData)) {
        if (offset + 8 > end)
            return false;
        const uint8_t* chunk = image + offset;
        const uint32_t chunkSize = Read32(chunk + 4);
        if (offset + 8 + chunkSize > end)
            return false;
        if (!haveFormat && std::memcmp(chunk, "fmt ", 4) == 0) {
            if (chunkSize < 14)
                return false;
            std::memcpy(&wave.format, chunk + 8, std::min<size_t>(chunkSize, sizeof(WAVEFORMATEX)));
            if (chunkSize < sizeof(WAVEFORMATEX))
                wave.format.cbSize = 0;
            haveFormat = true;
        } else if (!haveData && std::memcmp(chunk, "data", 4) == 0) {
            wave.data = chunk + 8;
            wave.dataSize = chunkSize;
            haveData = true;
        }
        offset += 8 + static_cast<uint64_t>(chunkSize) + (chunkSize & 1);
    }
    return true;
}

bool ReadWholeFile(const char* path, std::vector<uint8_t>& bytes)
{
    bytes.clear();
    std::unique_ptr<FILE, int (*)(FILE*)> file(path ? std::fopen(path, "rb") : nullptr, std::fclose);
    if (!file)
        return false;
    uint8_t block[65536];
    size_t n;
    while ((n = std::fread(block, 1, sizeof block, file.get())) > 0)
        bytes.insert(bytes.end(), block, block + n);
    return std::ferror(file.get()) == 0;
}
