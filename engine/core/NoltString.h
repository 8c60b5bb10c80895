// The engine's text type: a heap-backed byte string with value semantics.
//
// Two empty states exist: a string with no block at all (GetBuffer gives null; default-constructed or
// after Empty) and a string holding the empty text (a one-byte block with only the NUL). Both have length
// 0 and count as empty wherever a text is read. Assigning from a string without a block leaves the target
// as it was; assigning from the empty text makes the target the empty text.
#pragma once

#include <cstdarg>
#include <cstdint>

class CNoltString {
public:
    CNoltString();
    CNoltString(const char* text);
    CNoltString(char c);
    CNoltString(const CNoltString& other);
    virtual ~CNoltString();

    // Replaces the text; the pointer must not be null (it may point into this string's own block).
    void Assign(const char* text);
    // As Assign; a null pointer leaves the string unchanged.
    CNoltString& operator=(const char* text);
    // As Assign with the other's text; when the other has no block this string keeps its text.
    CNoltString& operator=(const CNoltString& other);
    // The value printed with "%f".
    CNoltString& operator=(float value);

    // The block, null when the string has none.
    char* GetBuffer() { return m_pBuffer; }
    const char* GetBuffer() const { return m_pBuffer; }
    // The text, never null: the empty text when the string has no block.
    const char* Text() const { return m_pBuffer ? m_pBuffer : ""; }
    uint32_t GetLength() const { return m_nLength; }
    bool IsEmpty() const { return m_nLength == 0; }
    // Frees the block: no buffer, length 0.
    void Empty();

    int ToInt() const;
    double ToFloat() const;

    bool operator==(const char* text) const;
    bool operator==(const CNoltString& other) const;

    // Inserts the text before the character at index (at 0 when the string has no block).
    void Insert(uint32_t index, const char* text);
    // Removes count characters from index.
    void Delete(uint32_t index, uint32_t count);
    // The characters from start up to, not including, end; the empty text when end <= start.
    CNoltString Mid(uint32_t start, uint32_t end) const;

    // Index of the first occurrence of the text at or after start, or -1.
    int32_t Find(uint32_t start, const char* text) const;
    // As Find, but the index of the occurrence's last character.
    int32_t FindEnd(uint32_t start, const char* text) const;
    // True when c is one of the first count bytes of the set.
    static bool IsDelimiter(char c, const char* set, uint32_t count);

    CNoltString& operator+=(char c);
    CNoltString& operator+=(const char* text);
    CNoltString& operator+=(const CNoltString& other);

    // Replaces the text with the printf-style formatting of the arguments. The arguments may point into
    // this string's own block.
    void Format(const char* format, ...)
#if defined(__GNUC__)
        __attribute__((format(printf, 2, 3)))
#endif
        ;
    void FormatV(const char* format, va_list args);

    // The next token at or after start: skips delimiters, copies the run up to the next delimiter (or the
    // end of the text) into token and returns the index after that delimiter; -1 when no token is left.
    int32_t Tokenize(CNoltString& token, int32_t start, const char* delimiters) const;
    // As Tokenize, but a delimiter at start gives an empty token (empty fields are kept).
    int32_t TokenizeKeepEmpty(CNoltString& token, int32_t start, const char* delimiters) const;

private:
    // Takes over a malloc'ed, NUL-terminated block of the given text length, freeing the old block.
    void Adopt(char* block, uint32_t length);
    int32_t CopyRun(CNoltString& token, uint32_t from, const char* delimiters) const;

    char* m_pBuffer;
    uint32_t m_nLength;
};

CNoltString operator+(const CNoltString& left, const char* right);
CNoltString operator+(const char* left, const CNoltString& right);
CNoltString operator+(const CNoltString& left, const CNoltString& right);
CNoltString operator+(const CNoltString& left, char right);
CNoltString operator+(char left, const CNoltString& right);
