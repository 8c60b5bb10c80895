/*
 * Open creates a uniquely named temporary beside the target, and Commit or Abandon closes it and
 * clears m_pFile, whose being non-null marks a write as pending.
 */
#include "engine/core/AtomicFile.h"

#include <cstdlib>
#include <sys/stat.h>
#include <unistd.h>

CAtomicFile::~CAtomicFile() { Abandon(); }

FILE* CAtomicFile::Open(const char* path)
{
    Abandon();
    if (!path || !*path)
        return nullptr;
    m_Target = path;
    m_Temp = m_Target + ".XXXXXX";
    int fd = mkstemp(m_Temp.data());
    if (fd < 0)
        return nullptr;
    // mkstemp creates the file readable by its owner alone, and the rename would carry that mode
    // over to the target.
    fchmod(fd, 0644);
    m_pFile = fdopen(fd, "wb");
    if (!m_pFile) {
        close(fd);
        std::remove(m_Temp.c_str());
    }
    return m_pFile;
}

bool CAtomicFile::Commit()
{
    if (!m_pFile)
        return false;
    bool ok = std::fflush(m_pFile) == 0 && !std::ferror(m_pFile) && fsync(fileno(m_pFile)) == 0;
    // The stream is closed even after a failed flush, hence ok comes second.
    ok = std::fclose(m_pFile) == 0 && ok;
    m_pFile = nullptr;
    ok = ok && std::rename(m_Temp.c_str(), m_Target.c_str()) == 0;
    if (!ok)
        std::remove(m_Temp.c_str());
    return ok;
}

void CAtomicFile::Abandon()
{
    if (!m_pFile)
        return;
    std::fclose(m_pFile);
    m_pFile = nullptr;
    std::remove(m_Temp.c_str());
}

bool CAtomicFile::WriteAll(const char* path, const void* data, size_t size)
{
    CAtomicFile file;
    FILE* out = file.Open(path);
    if (!out)
        return false;
    // On this early return the destructor abandons the temporary.
    if (size && std::fwrite(data, 1, size, out) != size)
        return false;
    return file.Commit();
}
