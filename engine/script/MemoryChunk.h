// A named, growable byte stream with a one-byte flag, saved to and loaded from a file as scrambled
// records (a level snapshot, or one experiment of a lab).
#pragma once

#include <cstdint>
#include <cstdio>

class CScrambler;

class CMemoryChunk {
public:
    static constexpr uint32_t kNameSize = 80;

    explicit CMemoryChunk(CScrambler* scrambler);
    virtual ~CMemoryChunk();
    CMemoryChunk(const CMemoryChunk&) = delete;
    CMemoryChunk& operator=(const CMemoryChunk&) = delete;

    // Frees the data; the position becomes 0 (flag and name stay).
    void Clear();
    // Makes the data end at position + n (the bytes after the position are dropped), copies the n bytes
    // there and advances the position; returns n.
    uint32_t Write(const void* data, uint32_t n);
    // Copies up to n bytes from the position and advances it; returns the bytes copied, fewer than n at
    // the end of the data (the rest of out is then zeroed).
    uint32_t Read(void* out, uint32_t n);
    // Moves the position, at most to the end of the data.
    void Seek(uint32_t position);
    uint32_t GetPosition() const { return m_dwPosition; }
    uint32_t GetLength() const { return m_dwLength; }
    const uint8_t* GetData() const { return m_pData; }

    void SetFlag(uint8_t value) { m_bFlag = value; }
    uint8_t GetFlag() const { return m_bFlag; }
    // The name is cut to 79 characters; the rest of the field is zero.
    void SetName(const char* name);
    const char* GetName() const { return m_szName; }

    // Writes the four records (flag, data length = the position, name, the data up to the position);
    // returns the bytes written to the file, key copies included.
    uint32_t Save(FILE* file, const char* key, uint32_t keyLength) const;
    // Clears the chunk and reads the four records; the position ends at the end of the data. Returns the
    // plain bytes read, 0 as soon as one record cannot be read (a damaged record, or a length beyond the
    // bytes left in the file).
    uint32_t Load(FILE* file, const char* key, uint32_t keyLength);

    // One scrambled record: the key and the field, scrambled together (keyLength + n bytes on disk).
    static uint32_t WriteRecord(const CScrambler& scrambler, FILE* file, const void* field, uint32_t n, const char* key,
                                uint32_t keyLength);
    // Reads a record of an n-byte field; false when the file holds too few bytes or the key does not match.
    static bool ReadRecord(const CScrambler& scrambler, FILE* file, void* field, uint32_t n, const char* key,
                           uint32_t keyLength);
    // The bytes between the file's read position and its end.
    static uint64_t BytesLeft(FILE* file);

private:
    uint8_t m_bFlag = 0;
    char m_szName[kNameSize] = {};
    CScrambler* m_pScrambler;
    uint32_t m_dwPosition = 0;
    uint32_t m_dwLength = 0;
    uint8_t* m_pData = nullptr;
};
