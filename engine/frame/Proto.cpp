/*
 * Turns log calls into lines of one file, in three forms: plain, with a source position, or with a
 * DirectSound error name. The variadic methods only collect their arguments for a va_list twin.
 * That twin drops the line when its level is under the threshold or no file is open, and otherwise
 * adds the time, formats the message and passes it to WriteLine. Open must succeed before anything
 * reaches the disk. The free functions put a null check in front of the same methods.
 */
#include "engine/frame/Proto.h"

#include <ctime>

namespace {

// The local time in a strftime pattern. The text and its terminator must fit 32 bytes; the
// patterns used here give 8 characters, as in 14:05:09.
std::string Now(const char* form)
{
    std::time_t now = std::time(nullptr);
    std::tm local{};
    localtime_r(&now, &local);
    char text[32];
    std::strftime(text, sizeof text, form, &local);
    return text;
}

}  // namespace

CProto::CProto() : m_nThreshold(1), m_pFile(nullptr) {}

// The delegated constructor sets m_pFile to null first, which matters because Open begins with
// Close, and Close tests that pointer.
CProto::CProto(const char* path, const char* mode) : CProto()
{
    if (!Open(path, mode))
        Close();
}

CProto::~CProto() { Close(); }

// Can be called again on an open log: the old file is closed first and the threshold goes back to
// 1.
int CProto::Open(const char* path, const char* mode)
{
    Close();
    m_nThreshold = 1;
    std::string header =
        "\n***************** Protokollierung gestartet am : " + Now("%m/%d/%y") + " ***********************\n";
    m_Path = path ? path : "";
    // A null or empty path never reaches fopen and takes the same failure path as a file that
    // cannot be opened.
    m_pFile = m_Path.empty() ? nullptr : std::fopen(m_Path.c_str(), mode ? mode : "wb");
    if (!m_pFile) {
        MessageBoxA(nullptr, "Could not open Protofile", "CProto::CProto(...)", MB_OK);
        return 0;
    }
    WriteLine(header);
    return 1;
}

void CProto::Close()
{
    if (m_pFile)
        std::fclose(m_pFile);
    m_pFile = nullptr;
}

std::string CProto::FormatText(const char* format, va_list args)
{
    std::string message = FormatStringV(format, args);
    // The cut covers the message alone; the time and other text around it come on top.
    if (message.size() > kMaxMessage)
        message.resize(kMaxMessage);
    return message;
}

// A line break becomes CR LF unless it already follows a CR, so the file reads the same whatever the
// caller's line ends were.
void CProto::WriteLine(const std::string& line)
{
    if (!m_pFile)
        return;
    std::string out;
    out.reserve(line.size() + 8);
    for (size_t i = 0; i < line.size(); ++i) {
        // The header starts with a line break, so i == 0 must be tested before looking at the
        // previous character. A lone LF gains a CR, while CR LF passes unchanged.
        if (line[i] == '\n' && (i == 0 || line[i - 1] != '\r'))
            out += '\r';
        out += line[i];
    }
    std::fwrite(out.data(), 1, out.size(), m_pFile);
    std::fflush(m_pFile);
}

void CProto::Log(int level, const char* format, ...)
{
    va_list args;
    va_start(args, format);
    LogV(level, format, args);
    va_end(args);
}

void CProto::LogV(int level, const char* format, va_list args)
{
    if (level < m_nThreshold || !m_pFile)
        return;
    WriteLine(Now("%H:%M:%S") + " : " + FormatText(format, args) + "\n");
}

void CProto::LogAt(int level, const char* sourceFile, int line, const char* format, ...)
{
    va_list args;
    va_start(args, format);
    LogAtV(level, sourceFile, line, format, args);
    va_end(args);
}

void CProto::LogAtV(int level, const char* sourceFile, int line, const char* format, va_list args)
{
    if (level < m_nThreshold || !m_pFile)
        return;
    WriteLine(Now("%H:%M:%S") + " : File: " + (sourceFile ? sourceFile : "") + ", Line: " + std::to_string(line) +
              ": " + FormatText(format, args) + " \r\n");
}

// The text is not a format string, so a percent sign in it is written literally.
void CProto::LogDSError(int level, const char* text, HRESULT code)
{
    if (level < m_nThreshold || !m_pFile)
        return;
    std::string message(text ? text : "");
    if (message.size() > kMaxMessage)
        message.resize(kMaxMessage);
    WriteLine(Now("%H:%M:%S") + " : Error " + DSErrorName(code) + ": " + message + " \r\n");
}

const char* CProto::DSErrorName(HRESULT code)
{
    static const struct {
        uint32_t code;
        const char* name;
    } names[] = {
        {0x8878000Au, "DSERR_ALLOCATED"},
        {0x8878001Eu, "DSERR_CONTROLUNAVAIL"},
        {0x80070057u, "DSERR_INVALIDPARAM"},
        {0x88780032u, "DSERR_INVALIDCALL"},
        {0x80004005u, "DSERR_GENERIC"},
        {0x88780046u, "DSERR_PRIOLEVELNEEDED"},
        {0x8007000Eu, "DSERR_OUTOFMEMORY"},
        {0x88780064u, "DSERR_BADFORMAT"},
        {0x80004001u, "DSERR_UNSUPPORTED"},
        {0x88780078u, "DSERR_NODRIVER"},
        {0x88780082u, "DSERR_ALREADYINITIALIZED"},
        {0x80040110u, "DSERR_NOAGGREGATION"},
        {0x88780096u, "DSERR_BUFFERLOST"},
        {0x887800A0u, "DSERR_OTHERAPPHASPRIO"},
        {0x887800AAu, "DSERR_UNINITIALIZED"},
        {0x80004002u, "DSERR_NOINTERFACE"},
    };
    // HRESULT is signed and these codes have the top bit set, so the comparison is made on
    // unsigned values.
    for (const auto& entry : names)
        if (static_cast<uint32_t>(code) == entry.code)
            return entry.name;
    return "Unknown HRESULT";
}

void NoltLog(CProto* log, LogLevel level, const char* format, ...)
{
    if (!log)
        return;
    va_list args;
    va_start(args, format);
    log->LogV(static_cast<int>(level), format, args);
    va_end(args);
}

void NoltLogAt(CProto* log, LogLevel level, const char* sourceFile, int line, const char* format, ...)
{
    if (!log)
        return;
    va_list args;
    va_start(args, format);
    log->LogAtV(static_cast<int>(level), sourceFile, line, format, args);
    va_end(args);
}

void NoltLogDSError(CProto* log, LogLevel level, const char* text, HRESULT code)
{
    if (log)
        log->LogDSError(static_cast<int>(level), text, code);
}

// When its own file cannot be opened, the new log is still returned with *owned at 1; it then
// drops its lines.
CProto* LogOrOwn(CProto* given, const char* ownPath, int* owned)
{
    *owned = given ? 0 : 1;
    if (given)
        return given;
    CProto* own = new CProto();
    own->Open(ownPath);
    return own;
}
