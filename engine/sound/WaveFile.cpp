/*
 * Turns a wave file on disk into a description of its samples, in two parts that work
 * independently. The mapping part opens a file and exposes its bytes as one read-only view; the
 * parsing part walks the chunks of such a byte image and fills a WaveImage. The samples are not
 * copied: the result points into the image, so a mapping must outlive each WaveImage parsed from
 * it and must not be mapped again meanwhile.
 */
#include "engine/sound/WaveFile.h"

#include <algorithm>
#include <cstring>

namespace {

// Little-endian: the bytes 24 08 00 00 (hex) give 2084. The top byte is widened to unsigned first,
// since shifting 0x80 or more by 24 would overflow an int.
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
    // 64 bits wide, so that adding a chunk size near 4 GiB cannot wrap and slip past the range
    // checks.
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
            // A 17-byte chunk would have copied half of cbSize, so the field counts only when the
            // whole structure is present.
            if (chunkSize < sizeof(WAVEFORMATEX))
                wave.format.cbSize = 0;
            haveFormat = true;
        } else if (!haveData && std::memcmp(chunk, "data", 4) == 0) {
            wave.data = chunk + 8;
            wave.dataSize = chunkSize;
            haveData = true;
        }
        // Odd chunks carry a pad byte: a size of 5 advances by 8 + 5 + 1 = 14.
        offset += 8 + static_cast<uint64_t>(chunkSize) + (chunkSize & 1);
    }
    return true;
}

MappedFile::~MappedFile() { Unmap(); }

MappedFile::Status MappedFile::Map(const char* path)
{
    Unmap();
    m_hFile =
        path ? CreateFileA(path, GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr)
             : INVALID_HANDLE_VALUE;
    DWORD high = 0;
    const DWORD low = m_hFile != INVALID_HANDLE_VALUE ? GetFileSize(m_hFile, &high) : INVALID_FILE_SIZE;
    if (low == INVALID_FILE_SIZE) {
        Unmap();
        return kOpenFailed;
    }
    // An empty file ends here with kMappingFailed, because Windows refuses to map zero bytes.
    m_hMapping = CreateFileMappingA(m_hFile, nullptr, PAGE_READONLY, 0, 0, nullptr);
    if (!m_hMapping) {
        Unmap();
        return kMappingFailed;
    }
    m_pView = static_cast<const uint8_t*>(MapViewOfFile(m_hMapping, FILE_MAP_READ, 0, 0, 0));
    if (!m_pView) {
        Unmap();
        return kViewFailed;
    }
    m_Size = static_cast<size_t>(static_cast<uint64_t>(high) << 32 | low);
    return kMapped;
}

void MappedFile::Unmap()
{
    if (m_pView)
        UnmapViewOfFile(m_pView);
    if (m_hMapping)
        CloseHandle(m_hMapping);
    if (m_hFile != INVALID_HANDLE_VALUE)
        CloseHandle(m_hFile);
    m_pView = nullptr;
    m_hMapping = nullptr;
    m_hFile = INVALID_HANDLE_VALUE;
    m_Size = 0;
}
