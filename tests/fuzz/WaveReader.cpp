// The WAVE reader on arbitrary bytes: it must accept or refuse without reading outside them, and what it
// accepts must lie inside them.
#include <cstdint>
#include <cstdlib>

#include "engine/sound/WaveFile.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    WaveImage wave;
    if (!ParseWave(data, size, wave))
        return 0;
    if (wave.data < data || wave.data + wave.dataSize > data + size)
        std::abort();
    volatile uint8_t sum = 0;
    for (uint32_t i = 0; i < wave.dataSize; ++i)
        sum = static_cast<uint8_t>(sum + wave.data[i]);
    return 0;
}
