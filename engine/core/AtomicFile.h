// Writing a file so that it is replaced whole or not at all: the bytes go to a temporary file beside the
// target, which is renamed over the target only after a complete, flushed write. A failed or abandoned
// write leaves the old file as it was.
#pragma once

#include <cstdio>
#include <string>

class CAtomicFile {
public:
    CAtomicFile() = default;
    ~CAtomicFile();  // abandons a write that was not committed
    CAtomicFile(const CAtomicFile&) = delete;
    CAtomicFile& operator=(const CAtomicFile&) = delete;

    // Starts writing a replacement of path; the stream to write to, or null when none could be made.
    FILE* Open(const char* path);
    FILE* GetFile() const { return m_pFile; }
    // Finishes the write and puts the new file in place; false when any write failed (the old file then
    // stays as it was).
    bool Commit();
    // Drops the replacement.
    void Abandon();

    // The whole write in one call.
    static bool WriteAll(const char* path, const void* data, size_t size);

private:
    FILE* m_pFile = nullptr;
    std::string m_Target;
    std::string m_Temp;
};
