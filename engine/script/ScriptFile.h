// Classes: CScriptFile, CScriptRange.
// The reader and writer of text scripts: loads a whole file (plain, or deciphered with the caller's key),
// cuts it into tokens, finds brace blocks, reads vectors and builds and writes script text.
//
// Tokens are separated by the entries of a separator table; the default table is, in this order: the line
// end, blank, tab, comma. A line end is CR LF or a lone LF (wherever a table holds CR LF, a lone LF counts
// as well); a lone CR is an ordinary character. A comment runs from "//" to the end of its line and is
// recognised only where a token may begin.
#pragma once

#include "engine/script/Scrambler.h"

#include <cstddef>
#include <cstdint>

class CProto;

// A range of a loaded text: from pBegin up to (not including) pEnd.
struct CScriptRange {
    const char* pBegin;
    const char* pEnd;
};

class CScriptFile {
public:
    // The first line of a plain script that is read as it is even when a key is given.
    static constexpr const char* kPlainMarker = "//#NOLT_SCRIPT#";
    static constexpr size_t kPlainMarkerLength = 15;

    CScriptFile();
    ~CScriptFile();
    CScriptFile(const CScriptFile&) = delete;
    CScriptFile& operator=(const CScriptFile&) = delete;

    void SetLog(CProto* log) { m_pLog = log; }
    CProto* GetLog() const { return m_pLog; }

    // The loaded text, always terminated by a zero byte at GetTextLength(); null before the first load.
    const char* GetText() const { return m_pText; }
    uint32_t GetTextLength() const { return m_dwTextLength; }
    const char* GetTextEnd() const { return m_pText ? m_pText + m_dwTextLength : nullptr; }

    // Loads the whole file. Without a key, or when the file starts with the plain marker, the text is the
    // file as it is; otherwise it is deciphered with the key. Returns the characters read, 0 on failure
    // (the text is then empty).
    uint32_t LoadScript(const char* path, const char* key, int keyLength);

    // The length of the first separator (among the first count entries of the table) at the cursor, 0 when
    // none. With no table the default table is used and a count of 0 means all of it (a count of 1 gives
    // line mode: only the line end separates); with a caller's table a count of 0 means no separators.
    int SeparatorLength(const char* cursor, const char* const* table, int count) const;

    // Skips a comment at the cursor up to the character after the next LF (to the text's end when none).
    bool SkipComment(const char*& cursor) const;

    // Reads the next token in [cursor, end): returns where it starts in the text, or null when there is
    // none. Its characters are copied into out, zero-terminated; a token longer than outSize - 1
    // characters is cut to that length and the cursor still moves over all of it. The cursor stops on the
    // separator after the token. A final token with no separator behind it is not returned, but its
    // characters (including a zero byte the range holds) are copied into out.
    const char* GetToken(char* out, size_t outSize, const char*& cursor, const char* end,
                         const char* const* table = nullptr, int count = 0) const;
    template <size_t N>
    const char* GetToken(char (&out)[N], const char*& cursor, const char* end, const char* const* table = nullptr,
                         int count = 0) const
    {
        return GetToken(out, N, cursor, end, table, count);
    }

    // Reads tokens until one equals the text exactly; returns where it starts, null at the end.
    const char* FindToken(const char* token, const char*& cursor, const char* end, const char* const* table = nullptr,
                          int count = 0) const;

    // -1 for "{", +1 for "}", 0 for any other token.
    static int BraceValue(const char* token);

    // Finds the balanced block (or single token) that starts at start: begin just after its first token,
    // end just after its last. False (with a log line) when the text ends inside an unbalanced block.
    bool GetNextBlock(CScriptRange& range, const char* start, const char* end) const;

    // Reads three numbers; true when all three tokens were there (the ones read before a missing token
    // are stored).
    bool GetVector3(float* out, const char*& cursor, const char* end) const;

    // Text building on zero-terminated heap texts (new[]; release with delete[]).
    static void AppendText(char*& text, const char* string);
    static void AppendLine(char*& text, const char* line, int indent);
    // The three components ("%.0f" for whole numbers, "%.5f" otherwise), joined by ", ".
    static void VectorToText(char* out, size_t outSize, const float* vector);
    template <size_t N>
    static void VectorToText(char (&out)[N], const float* vector)
    {
        VectorToText(out, N, vector);
    }

    // Writes the text without its terminator; returns the bytes written, 0 when the file cannot be opened.
    uint32_t WriteScript(const char* path, const char* text) const;

private:
    void SetEmptyText();

    CScrambler m_Scrambler;
    CProto* m_pLog = nullptr;
    uint32_t m_dwTextLength = 0;
    char* m_pText = nullptr;
};
