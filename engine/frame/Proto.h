// The log file. Opening writes a header line with the date; every line carries the wall-clock time and is
// flushed at once, so the file is complete up to the last line even when the process dies. Lines end in
// CR LF on disk.
#pragma once

#include <windows.h>

#include <cstdarg>
#include <cstdint>
#include <cstdio>
#include <string>

class CProto {
public:
    CProto();
    // Opens the log at once; when that fails the log stays closed.
    CProto(const char* path, const char* mode);
    virtual ~CProto();
    CProto(const CProto&) = delete;
    CProto& operator=(const CProto&) = delete;

    // Starts a new file with the header (a null mode replaces any old file); 1 on success, 0 on failure,
    // after telling the user in a message box.
    int Open(const char* path, const char* mode = nullptr);
    void Close();
    bool IsOpen() const { return m_pFile != nullptr; }
    const char* GetPath() const { return m_Path.c_str(); }

    // Level 1 progress, 2 heading, 3 error, 4 fatal; lines below the threshold (1) are not written.
    void Log(int level, const char* format, ...)
#if defined(__GNUC__)
        __attribute__((format(printf, 3, 4)))
#endif
        ;
    void LogAt(int level, const char* sourceFile, int line, const char* format, ...)
#if defined(__GNUC__)
        __attribute__((format(printf, 5, 6)))
#endif
        ;
    void LogDSError(int level, const char* text, HRESULT code);

    static const char* DSErrorName(HRESULT code);

    // Messages longer than this are cut.
    static constexpr size_t kMaxMessage = 2999;

private:
    static std::string FormatText(const char* format, va_list args);
    // Writes the line with every line break as CR LF and flushes it.
    void WriteLine(const std::string& line);

    int32_t m_nThreshold;
    std::string m_Path;
    FILE* m_pFile;
};
