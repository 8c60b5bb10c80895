// The RIFF WAVE subset the sound buffers read: "RIFF", size, "WAVE", then chunks of id, 32-bit size and
// data padded to an even size. The first "fmt " chunk (at least 14 bytes) is the format, the first "data"
// chunk the samples. Every size is checked against the bytes present: a chunk that claims more than the
// file holds refuses the file.
#pragma once

#include <mmsystem.h>

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

struct WaveImage {
    WAVEFORMATEX format;  // the fmt chunk; fields it does not hold are 0
    const uint8_t* data;  // points into the parsed image
    uint32_t dataSize;
};

// true when image holds a WAVE file whose fmt and data chunks lie wholly inside its size bytes.
bool ParseWave(const uint8_t* image, size_t size, WaveImage& wave);

// Reads a whole file into bytes; false when it cannot be opened or read.
bool ReadWholeFile(const char* path, std::vector<uint8_t>& bytes);
