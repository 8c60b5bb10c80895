/*
 * Holds one growable block of bytes with a shared read and write position, and stores it on disk
 * as four keyed records. The position never passes the length, and it decides what counts: Write
 * cuts the data there, and Save stores only the bytes before it. Load leaves it at the end, so the
 * chunk can be saved again at once, while reading needs Seek(0) first.
 */
#include "engine/script/MemoryChunk.h"

#include "engine/core/ByteOrder.h"
#include "engine/script/Scrambler.h"

#include <algorithm>
#include <cstring>
#include <sys/stat.h>

CMemoryChunk::CMemoryChunk(CScrambler* scrambler) : m_pScrambler(scrambler) {}

CMemoryChunk::~CMemoryChunk() { delete[] m_pData; }

void CMemoryChunk::Clear()
{
    delete[] m_pData;
    m_pData = nullptr;
    m_dwPosition = 0;
    m_dwLength = 0;
}

// With 10 bytes and the position at 3, writing 2 leaves 5 bytes: the first three and the two new
// ones. When the length changes, the old buffer is freed before the new bytes are copied, so data
// must not point into this chunk.
uint32_t CMemoryChunk::Write(const void* data, uint32_t n)
{
    const uint32_t length = m_dwPosition + n;
    if (length == 0) {
        Clear();
        return 0;
    }
    if (length != m_dwLength) {
        uint8_t* resized = new uint8_t[length];
        if (m_pData)
            std::memcpy(resized, m_pData, std::min(m_dwPosition, m_dwLength));
        delete[] m_pData;
        m_pData = resized;
        m_dwLength = length;
    }
    if (n > 0)
        std::memcpy(m_pData + m_dwPosition, data, n);
    m_dwPosition = length;
    return n;
}

uint32_t CMemoryChunk::Read(void* out, uint32_t n)
{
    const uint32_t available = std::min(n, m_dwLength - m_dwPosition);
    if (available > 0)
        std::memcpy(out, m_pData + m_dwPosition, available);
    if (available < n)
        std::memset(static_cast<uint8_t*>(out) + available, 0, n - available);
    m_dwPosition += available;
    return available;
}

void CMemoryChunk::Seek(uint32_t position) { m_dwPosition = std::min(position, m_dwLength); }

void CMemoryChunk::SetName(const char* name)
{
    std::memset(m_szName, 0, sizeof m_szName);
    if (name)
        std::strncpy(m_szName, name, kNameSize - 1);
}

uint32_t CMemoryChunk::WriteRecord(const CScrambler& scrambler, FILE* file, const void* field, uint32_t n,
                                   const char* key, uint32_t keyLength)
{
    return scrambler.WriteScrambled(field, n, key, keyLength, file);
}

// Gives 0 when position or size cannot be had, as with a pipe, so callers treat such a file as
// exhausted.
uint64_t CMemoryChunk::BytesLeft(FILE* file)
{
    struct stat status;
    const long position = std::ftell(file);
    if (position < 0 || fstat(fileno(file), &status) != 0 || status.st_size < position)
        return 0;
    return static_cast<uint64_t>(status.st_size - position);
}

bool CMemoryChunk::ReadRecord(const CScrambler& scrambler, FILE* file, void* field, uint32_t n, const char* key,
                              uint32_t keyLength)
{
    // Checked first, so that no length taken from a file makes the scrambler allocate beyond the file.
    if (BytesLeft(file) < static_cast<uint64_t>(n) + keyLength)
        return false;
    return scrambler.ReadDescrambled(field, n, key, keyLength, file) == static_cast<int32_t>(n);
}

uint32_t CMemoryChunk::Save(FILE* file, const char* key, uint32_t keyLength) const
{
    if (!m_pScrambler || !file)
        return 0;
    const CScrambler& scrambler = *m_pScrambler;
    uint8_t length[4];
    PutUint32(length, m_dwPosition);
    uint32_t written = WriteRecord(scrambler, file, &m_bFlag, 1, key, keyLength);
    written += WriteRecord(scrambler, file, length, 4, key, keyLength);
    written += WriteRecord(scrambler, file, m_szName, kNameSize, key, keyLength);
    // Gives the scrambler a valid address when there is no buffer; the empty record still carries
    // the key.
    const uint8_t none = 0;
    written += WriteRecord(scrambler, file, m_pData ? m_pData : &none, m_dwPosition, key, keyLength);
    return written;
}

uint32_t CMemoryChunk::Load(FILE* file, const char* key, uint32_t keyLength)
{
    Clear();
    if (!m_pScrambler || !file)
        return 0;
    const CScrambler& scrambler = *m_pScrambler;
    uint8_t flag = 0;
    uint8_t lengthBytes[4];
    char name[kNameSize];
    if (!ReadRecord(scrambler, file, &flag, 1, key, keyLength) ||
        !ReadRecord(scrambler, file, lengthBytes, 4, key, keyLength) ||
        !ReadRecord(scrambler, file, name, kNameSize, key, keyLength))
        return 0;
    m_bFlag = flag;
    // The stored name need not end in a zero, so one is forced before it is used as a string.
    name[kNameSize - 1] = '\0';
    SetName(name);
    const uint32_t length = GetUint32(lengthBytes);
    // Checked before the allocation, so a damaged length cannot claim more memory than the file
    // could fill. Flag and name are already set and stay even if the load fails here.
    if (BytesLeft(file) < static_cast<uint64_t>(length) + keyLength)
        return 0;
    uint8_t none = 0;
    uint8_t* data = length > 0 ? new uint8_t[length] : nullptr;
    if (!ReadRecord(scrambler, file, data ? data : &none, length, key, keyLength)) {
        delete[] data;
        return 0;
    }
    m_pData = data;
    m_dwLength = length;
    m_dwPosition = length;
    // Key copies are left out, so 10 data bytes give 95.
    return 1 + 4 + kNameSize + length;
}
