/*
 * Loads a script into one heap buffer and hands out positions inside it, so tokens and block
 * ranges are pointers into that text and die with the next load. LoadScript fills the buffer; the
 * caller then walks it with a cursor that GetToken advances, and FindToken, GetNextBlock and
 * GetVector3 are loops over GetToken that use the same separator and comment rules. The text
 * builders and WriteScript form a separate path that never touches the loaded text.
 */
#include "engine/script/ScriptFile.h"

#include "engine/core/FileBytes.h"
#include "engine/frame/Proto.h"

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <vector>

namespace {
// The line end has to stay first, because a count of 1 selects just that entry.
const char* const kDefaultSeparators[] = {"\r\n", " ", "\t", ","};
constexpr int kDefaultSeparatorCount = 4;
constexpr size_t kBlockTokenSize = 128;
constexpr size_t kVectorTokenSize = 84;

// The length of the separator at the cursor; the line end CR LF also matches a lone LF.
int MatchSeparator(const char* cursor, const char* separator)
{
    // A CR LF pair doesn't take this branch: its first character is CR, so it falls through to the
    // full comparison and counts 2, while a lone LF counts 1.
    if (separator[0] == '\r' && separator[1] == '\n' && separator[2] == '\0' && cursor[0] == '\n')
        return 1;
    if (cursor[0] != separator[0])
        return 0;  // the common case, decided without measuring the separator
    const size_t length = std::strlen(separator);
    // An empty separator gives 0, so it never matches. strncmp stops at the text's terminating
    // zero, so a separator cut off by the text's end isn't read past.
    return length > 0 && std::strncmp(cursor, separator, length) == 0 ? static_cast<int>(length) : 0;
}
}  // namespace

CScriptFile::CScriptFile() = default;

CScriptFile::~CScriptFile() { delete[] m_pText; }

void CScriptFile::SetEmptyText()
{
    delete[] m_pText;
    m_pText = new char[1];
    m_pText[0] = '\0';
    m_dwTextLength = 0;
}

uint32_t CScriptFile::LoadScript(const char* path, const char* key, int keyLength)
{
    NoltLog(m_pLog, LogLevel::kProgress, "LoadScript - tyring to load \"%s\"", path);
    // Emptying first means every early return below leaves a valid empty text instead of the
    // previous script.
    SetEmptyText();
    std::string content;
    if (!ReadFileBytes(path, content)) {
        NoltLog(m_pLog, LogLevel::kProgress, "LoadScript - loading failed");
        return 0;
    }
    const uint32_t length = static_cast<uint32_t>(content.size());
    const bool marked =
        length >= kPlainMarkerLength && std::memcmp(content.data(), kPlainMarker, kPlainMarkerLength) == 0;
    // A negative key length counts as no key, whereas a length of 0 with a non-null key still goes
    // through deciphering.
    const bool plain = !key || keyLength < 0 || marked;
    // The extra byte and the zero fill supply the terminator the token functions rely on; the
    // unique_ptr frees the buffer when deciphering fails.
    std::unique_ptr<char[]> text(new char[length + 1]());
    uint32_t read = length;
    if (plain) {
        if (length > 0)
            std::memcpy(text.get(), content.data(), length);
    } else {
        // The deciphered bytes, then zero bytes up to the file's length.
        const uint32_t keyBytes = static_cast<uint32_t>(keyLength);
        // The file must be longer than the key: with a 16-byte key, a 16-byte file fails here
        // without reaching the scrambler.
        const int32_t deciphered =
            length > keyBytes
                ? m_Scrambler.Transform(CScrambler::kUnscramble, reinterpret_cast<const uint8_t*>(content.data()),
                                        length, reinterpret_cast<uint8_t*>(text.get()), key, keyBytes)
                : -1;
        if (deciphered <= 0) {
            NoltLog(m_pLog, LogLevel::kProgress, "LoadScript - loading NOT successful! (decrypting)");
            return 0;
        }
        read = static_cast<uint32_t>(deciphered);
    }
    delete[] m_pText;
    m_pText = text.release();
    // This is the file's length, not the deciphered count, so after deciphering GetTextEnd() can
    // lie beyond zero bytes that follow the real text.
    m_dwTextLength = length;
    NoltLog(m_pLog, LogLevel::kProgress, "LoadScript - loading successful %d chars read, crypted = %d",
            static_cast<int>(read), plain ? 0 : 1);
    return read;
}

int CScriptFile::SeparatorLength(const char* cursor, const char* const* table, int count) const
{
    if (!table) {
        table = kDefaultSeparators;
        if (count <= 0 || count > kDefaultSeparatorCount)
            count = kDefaultSeparatorCount;
    }
    for (int i = 0; i < count; ++i)
        if (const int length = MatchSeparator(cursor, table[i]))
            return length;
    return 0;
}

bool CScriptFile::SkipComment(const char*& cursor) const
{
    if (cursor[0] != '/' || cursor[1] != '/')
        return false;
    // The search ignores the caller's range end, so the cursor may land beyond it; GetToken checks
    // again after each skip.
    const char* lineFeed = std::strchr(cursor, '\n');
    cursor = lineFeed ? lineFeed + 1 : cursor + std::strlen(cursor);
    return true;
}

const char* CScriptFile::GetToken(char* out, size_t outSize, const char*& cursor, const char* end,
                                  const char* const* table, int count) const
{
    // Comments and separators can alternate, so this repeats until a pass skips neither. The range
    // end is tested at the start of each pass.
    for (;;) {
        if (cursor >= end)
            return nullptr;
        bool skipped = SkipComment(cursor);
        while (const int length = SeparatorLength(cursor, table, count)) {
            cursor += length;
            skipped = true;
        }
        if (!skipped)
            break;
    }
    const char* start = cursor;
    size_t copied = 0;
    for (;;) {
        // At the end of a range that takes in the text's terminating zero nothing more may be looked at.
        const bool pastTerminator = cursor >= end && cursor[-1] == '\0';
        // Testing the separator before the range end lets a token finish on a separator standing
        // exactly at end: "abc" is returned when end points at the blank behind it.
        if (!pastTerminator && SeparatorLength(cursor, table, count) > 0) {
            if (outSize > 0)
                out[copied] = '\0';
            return start;
        }
        if (cursor >= end) {
            if (outSize > 0)
                out[copied] = '\0';
            return nullptr;
        }
        // One place is kept for the terminator: with outSize 4, "abcdef" is stored as "abc" while
        // the cursor still passes the "f".
        if (copied + 1 < outSize)
            out[copied++] = *cursor;
        ++cursor;
    }
}

const char* CScriptFile::FindToken(const char* token, const char*& cursor, const char* end, const char* const* table,
                                   int count) const
{
    if (cursor >= end)
        return nullptr;
    // The buffer holds the whole remaining range, so no token is cut and the comparison sees it in
    // full.
    std::vector<char> buffer(static_cast<size_t>(end - cursor) + 1);
    while (const char* found = GetToken(buffer.data(), buffer.size(), cursor, end, table, count))
        if (std::strcmp(buffer.data(), token) == 0)
            return found;
    return nullptr;
}

int CScriptFile::BraceValue(const char* token)
{
    if (std::strcmp(token, "{") == 0)
        return -1;
    if (std::strcmp(token, "}") == 0)
        return 1;
    return 0;
}

bool CScriptFile::GetNextBlock(CScriptRange& range, const char* start, const char* end) const
{
    // Opening braces count down and closing ones up: "{ a { b } }" runs -1, -1, -2, -2, -1, 0 and
    // stops there. A closing brace with no separator behind it isn't returned by GetToken, so the
    // block then counts as unbalanced.
    int sum = 0;
    bool started = false;
    const char* cursor = start;
    char token[kBlockTokenSize];
    for (;;) {
        if (started && sum == 0)
            return true;
        if (GetToken(token, cursor, end)) {
            sum += BraceValue(token);
        } else if (sum > 0) {
            NoltLog(m_pLog, LogLevel::kProgress, "GetNextBlock - ERROR: block begin expected!");
            return false;
        } else if (sum < 0) {
            NoltLog(m_pLog, LogLevel::kProgress, "GetNextBlock - ERROR: block end expected!");
            return false;
        }
        // With no token at all the sum is still 0, so both ends are set to the cursor and the
        // result is true with an empty range.
        if (!started)
            range.pBegin = cursor;
        started = true;
        range.pEnd = cursor;
    }
}

bool CScriptFile::GetVector3(float* out, const char*& cursor, const char* end) const
{
    char token[kVectorTokenSize];
    for (int i = 0; i < 3; ++i) {
        if (!GetToken(token, cursor, end))
            return false;
        // A token that isn't a number is stored as 0 and doesn't make the call fail.
        out[i] = static_cast<float>(std::strtod(token, nullptr));
    }
    return true;
}

void CScriptFile::AppendText(char*& text, const char* string)
{
    const size_t oldLength = text ? std::strlen(text) : 0;
    const size_t addLength = std::strlen(string);
    // The old text is released only after both copies, so string may point into text itself. Other
    // pointers into the old text are invalid afterwards.
    char* joined = new char[oldLength + addLength + 1];
    if (oldLength > 0)
        std::memcpy(joined, text, oldLength);
    std::memcpy(joined + oldLength, string, addLength + 1);
    delete[] text;
    text = joined;
}

void CScriptFile::AppendLine(char*& text, const char* line, int indent)
{
    for (int i = 0; i < indent; ++i)
        AppendText(text, "\t");
    AppendText(text, line);
    AppendText(text, "\r\n");
}

void CScriptFile::VectorToText(char* out, size_t outSize, const float* vector)
{
    char parts[3][64];
    // For example, 1, 0.5, -2 becomes "1, 0.50000, -2". The largest float has 39 digits, so each
    // part fits its 64 characters.
    for (int i = 0; i < 3; ++i)
        std::snprintf(parts[i], sizeof parts[i], std::floor(vector[i]) == vector[i] ? "%.0f" : "%.5f",
                      static_cast<double>(vector[i]));
    std::snprintf(out, outSize, "%s, %s, %s", parts[0], parts[1], parts[2]);
}

uint32_t CScriptFile::WriteScript(const char* path, const char* text) const
{
    // Binary mode keeps the CR LF line ends from AppendLine unchanged.
    FILE* file = std::fopen(path, "wb");
    const size_t length = std::strlen(text);
    // A write that fell short, or whose buffered bytes could not be flushed on close, is a failure.
    const bool complete = file && std::fwrite(text, 1, length, file) == length;
    // Closing doesn't depend on the write's success, so the handle is released after a short write
    // too.
    const bool closed = file && std::fclose(file) == 0;
    if (!complete || !closed) {
        NoltLog(m_pLog, LogLevel::kProgress, "WriteScript - writing failed");
        return 0;
    }
    NoltLog(m_pLog, LogLevel::kProgress, "WriteScript - writing successful %d chars written", static_cast<int>(length));
    return static_cast<uint32_t>(length);
}
