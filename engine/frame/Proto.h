// The log file. Opening writes a header line with the date; every line carries the wall-clock time and is
// flushed at once, so the file is complete up to the last line even when the process dies. Lines end in
// CR LF on disk.
#pragma once

#include <windows.h>

#include "engine/core/Format.h"

#include <cstdarg>
#include <cstdint>
#include <cstdio>
#include <string>

// The levels of a log line; lines below the log's threshold (kProgress) are not written.
enum class LogLevel : int {
    kProgress = 1,
    kHeading = 2,
    kError = 3,
    kFatal = 4,
};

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
    void Log(int level, const char* format, ...) NOLT_PRINTF(3, 4);
    void LogV(int level, const char* format, va_list args);
    void LogAt(int level, const char* sourceFile, int line, const char* format, ...) NOLT_PRINTF(5, 6);
    void LogAtV(int level, const char* sourceFile, int line, const char* format, va_list args);
    void LogDSError(int level, const char* text, HRESULT code);

    static const char* DSErrorName(HRESULT code);

    // Messages longer than this are cut.
    static constexpr size_t kMaxMessage = 2999;

private:
    // The formatted message, cut to kMaxMessage characters.
    static std::string FormatText(const char* format, va_list args);
    // Writes the line with every line break as CR LF and flushes it.
    void WriteLine(const std::string& line);

    int32_t m_nThreshold;
    std::string m_Path;
    FILE* m_pFile;
};

// The log a subsystem writes to: the given one, or when there is none a log of its own opened at ownPath
// (*owned is 1 then, and the caller deletes that log).
CProto* LogOrOwn(CProto* given, const char* ownPath, int* owned);

// The log calls of the engine and the scene: each does nothing when the log is null, so a class without a
// log needs no guard around its lines.
void NoltLog(CProto* log, LogLevel level, const char* format, ...) NOLT_PRINTF(3, 4);
// A line with the source file and line it reports from.
void NoltLogAt(CProto* log, LogLevel level, const char* sourceFile, int line, const char* format, ...)
    NOLT_PRINTF(5, 6);
// A line with the name of a DirectSound error code.
void NoltLogDSError(CProto* log, LogLevel level, const char* text, HRESULT code);
