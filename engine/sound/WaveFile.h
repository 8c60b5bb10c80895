// Classes: WaveImage, MappedFile.
// The RIFF WAVE subset the sound buffers read: "RIFF", size, "WAVE", then chunks of id, 32-bit size and
// data padded to an even size. The first "fmt " chunk (at least 14 bytes) is the format, the first "data"
// chunk the samples. Every size is checked against the bytes present: a chunk that claims more than the
// file holds refuses the file.
#pragma once

#include <mmsystem.h>
#include <windows.h>

#include <cstddef>
#include <cstdint>

struct WaveImage {
    WAVEFORMATEX format;  // the fmt chunk; fields it does not hold are 0
    const uint8_t* data;  // points into the parsed image
    uint32_t dataSize;
};

// true when image holds a WAVE file whose fmt and data chunks lie wholly inside its size bytes.
bool ParseWave(const uint8_t* image, size_t size, WaveImage& wave);

// A whole file mapped read-only: opened, mapped and viewed through the platform's file mapping, unmapped
// and closed when it goes (or is mapped again).
class MappedFile {
public:
    // The step that failed, or kMapped.
    enum Status { kMapped, kOpenFailed, kMappingFailed, kViewFailed };

    MappedFile() = default;
    ~MappedFile();
    MappedFile(const MappedFile&) = delete;
    MappedFile& operator=(const MappedFile&) = delete;

    Status Map(const char* path);
    const uint8_t* Bytes() const { return m_pView; }
    size_t Size() const { return m_Size; }

private:
    void Unmap();

    HANDLE m_hFile = INVALID_HANDLE_VALUE;
    HANDLE m_hMapping = nullptr;
    const uint8_t* m_pView = nullptr;
    size_t m_Size = 0;
};
