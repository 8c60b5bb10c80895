/*
 * Keeps text in a malloc'ed block owned by one string, with m_nLength counting the bytes before
 * the NUL. Most changes build a complete new block and pass it to Adopt, which only then frees the
 * old one; Delete shifts the bytes in place instead. Appending is an Insert at the end. The two
 * tokenizers share CopyRun, and the index they return is the start for the next call.
 */
#include "engine/core/NoltString.h"

#include "engine/core/Format.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>

namespace {

// A new heap block holding the given bytes and a NUL.
char* NewBlock(const char* text, size_t length)
{
    // The block must come from malloc, since Adopt and the destructor free it and Delete
    // reallocates it. A length of 0 still gives a one-byte block, which tells the empty text from
    // no block.
    char* block = static_cast<char*>(std::malloc(length + 1));
    if (length)
        std::memcpy(block, text, length);
    block[length] = '\0';
    return block;
}

}  // namespace

CNoltString::CNoltString() : m_pBuffer(nullptr), m_nLength(0) {}

CNoltString::CNoltString(const char* text) : m_pBuffer(nullptr), m_nLength(0)
{
    if (text)
        Assign(text);
}

CNoltString::CNoltString(char c) : m_pBuffer(NewBlock(&c, 1)), m_nLength(1) {}

CNoltString::CNoltString(const CNoltString& other) : m_pBuffer(nullptr), m_nLength(0)
{
    // A copy of a string without a block has no block either.
    if (other.m_pBuffer)
        Assign(other.m_pBuffer);
}

CNoltString::~CNoltString() { std::free(m_pBuffer); }

void CNoltString::Adopt(char* block, uint32_t length)
{
    std::free(m_pBuffer);
    m_pBuffer = block;
    m_nLength = length;
}

// A fresh block is made before the old one is freed, so the text may come from this string itself.
void CNoltString::Assign(const char* text)
{
    size_t length = std::strlen(text);
    Adopt(NewBlock(text, length), static_cast<uint32_t>(length));
}

CNoltString& CNoltString::operator=(const char* text)
{
    if (text)
        Assign(text);
    return *this;
}

CNoltString& CNoltString::operator=(const CNoltString& other)
{
    if (this != &other && other.m_pBuffer)
        Assign(other.m_pBuffer);
    return *this;
}

// "%f" prints six decimals, so 1.5 becomes "1.500000".
CNoltString& CNoltString::operator=(float value)
{
    Format("%f", static_cast<double>(value));
    return *this;
}

void CNoltString::Empty() { Adopt(nullptr, 0); }

// Parsing stops at the first character that does not fit, so "12px" gives 12, and text without a
// leading number gives 0.
int CNoltString::ToInt() const { return std::atoi(Text()); }

double CNoltString::ToFloat() const { return std::atof(Text()); }

// Null compares equal to both empty states.
bool CNoltString::operator==(const char* text) const { return std::strcmp(Text(), text ? text : "") == 0; }

bool CNoltString::operator==(const CNoltString& other) const { return std::strcmp(Text(), other.Text()) == 0; }

// Indices beyond the text are taken as its end, so a caller's slip cannot write outside the block.
void CNoltString::Insert(uint32_t index, const char* text)
{
    if (!text || !*text)
        return;
    if (!m_pBuffer || index > m_nLength)
        index = m_pBuffer ? m_nLength : 0;
    size_t added = std::strlen(text);
    size_t length = m_nLength + added;
    char* block = static_cast<char*>(std::malloc(length + 1));
    std::memcpy(block, Text(), index);
    std::memcpy(block + index, text, added);
    // The + 1 brings the NUL along. Inserting "XY" at 1 into "abc" copies "a", then "XY", then 3 -
    // 1 + 1 = 3 bytes, "bc" and its NUL. Without a block, Text() supplies that NUL.
    std::memcpy(block + index + added, Text() + index, m_nLength - index + 1);
    Adopt(block, static_cast<uint32_t>(length));
}

void CNoltString::Delete(uint32_t index, uint32_t count)
{
    if (!m_pBuffer || count == 0 || index >= m_nLength)
        return;
    // Comparing with the remaining length avoids index + count, which could wrap around; a huge
    // count thus deletes to the end.
    if (count > m_nLength - index)
        count = m_nLength - index;
    // The ranges can overlap, hence memmove. Deleting 2 at index 1 of "abcdef" moves 6 - 1 - 2 + 1
    // = 4 bytes, "def" and the NUL, giving "adef".
    std::memmove(m_pBuffer + index, m_pBuffer + index + count, m_nLength - index - count + 1);
    m_nLength -= count;
    m_pBuffer = static_cast<char*>(std::realloc(m_pBuffer, m_nLength + 1));
}

CNoltString CNoltString::Mid(uint32_t start, uint32_t end) const
{
    // With end clamped, a start beyond the text falls into the empty case below, as does a string
    // without a block, so m_pBuffer is not read there.
    if (end > m_nLength)
        end = m_nLength;
    CNoltString result;
    if (end <= start)
        result.Adopt(NewBlock("", 0), 0);
    else
        result.Adopt(NewBlock(m_pBuffer + start, end - start), end - start);
    return result;
}

int32_t CNoltString::Find(uint32_t start, const char* text) const
{
    if (m_nLength == 0 || !text || start >= m_nLength)
        return -1;
    const char* hit = std::strstr(m_pBuffer + start, text);
    return hit ? static_cast<int32_t>(hit - m_pBuffer) : -1;
}

int32_t CNoltString::FindEnd(uint32_t start, const char* text) const
{
    // For "bc" in "abcd", Find gives 1 and the result is 1 + 2 - 1 = 2.
    int32_t index = Find(start, text);
    return index < 0 ? -1 : index + static_cast<int32_t>(std::strlen(text)) - 1;
}

bool CNoltString::IsDelimiter(char c, const char* set, uint32_t count)
{
    for (uint32_t i = 0; i < count; ++i)
        if (set[i] == c)
            return true;
    return false;
}

CNoltString& CNoltString::operator+=(char c)
{
    const char text[2] = {c, '\0'};
    Insert(m_nLength, text);
    return *this;
}

CNoltString& CNoltString::operator+=(const char* text)
{
    Insert(m_nLength, text);
    return *this;
}

CNoltString& CNoltString::operator+=(const CNoltString& other)
{
    Insert(m_nLength, other.m_pBuffer);
    return *this;
}

void CNoltString::Format(const char* format, ...)
{
    va_list args;
    va_start(args, format);
    FormatV(format, args);
    va_end(args);
}

// The text is formatted apart from the old block, so arguments that point into it stay valid while it is read.
void CNoltString::FormatV(const char* format, va_list args)
{
    const std::string text = FormatStringV(format, args);
    // Measured up to the first NUL, since "%c" can put one inside the text and m_nLength must
    // agree with strlen.
    const size_t length = std::strlen(text.c_str());
    Adopt(NewBlock(text.c_str(), length), static_cast<uint32_t>(length));
}

// Copies the characters from 'from' up to the next delimiter or the end of the text into the token and
// returns the index after that delimiter. The set's terminating NUL counts as a delimiter, so the end of
// the text ends a token too.
int32_t CNoltString::CopyRun(CNoltString& token, uint32_t from, const char* delimiters) const
{
    uint32_t setSize = static_cast<uint32_t>(std::strlen(delimiters)) + 1;
    const char* text = Text();
    uint32_t end = from;
    while (end < m_nLength && !IsDelimiter(text[end], delimiters, setSize))
        ++end;
    if (end > from)
        token.Adopt(NewBlock(text + from, end - from), end - from);
    // When the text's end closed the token, this is m_nLength + 1, which both tokenizers reject as
    // a start. For "a,b" split at commas the calls return 2, then 4, then -1.
    return static_cast<int32_t>(end) + 1;
}

int32_t CNoltString::Tokenize(CNoltString& token, int32_t start, const char* delimiters) const
{
    if (!delimiters || start < 0 || static_cast<uint32_t>(start) > m_nLength)
        return -1;
    // The token must be a different string from this one, because it is emptied before the text is
    // read.
    token.Empty();
    uint32_t setSize = static_cast<uint32_t>(std::strlen(delimiters)) + 1;
    uint32_t from = static_cast<uint32_t>(start);
    while (from < m_nLength && IsDelimiter(m_pBuffer[from], delimiters, setSize))
        ++from;
    if (from >= m_nLength)
        return -1;
    return CopyRun(token, from, delimiters);
}

int32_t CNoltString::TokenizeKeepEmpty(CNoltString& token, int32_t start, const char* delimiters) const
{
    if (!delimiters || start < 0 || static_cast<uint32_t>(start) > m_nLength)
        return -1;
    token.Empty();
    // A start equal to the length ends the walk, so a trailing delimiter adds no empty field: "a,"
    // yields only "a". In "a,,b" the call from 2 finds a delimiter at once, leaves the token empty
    // and returns 3.
    if (static_cast<uint32_t>(start) >= m_nLength)
        return -1;
    return CopyRun(token, static_cast<uint32_t>(start), delimiters);
}

CNoltString operator+(const CNoltString& left, const char* right)
{
    CNoltString result(left);
    result += right;
    return result;
}

CNoltString operator+(const char* left, const CNoltString& right)
{
    CNoltString result(left);
    result += right;
    return result;
}

CNoltString operator+(const CNoltString& left, const CNoltString& right)
{
    CNoltString result(left);
    result += right;
    return result;
}

CNoltString operator+(const CNoltString& left, char right)
{
    CNoltString result(left);
    result += right;
    return result;
}

CNoltString operator+(char left, const CNoltString& right)
{
    // The copy is of the right operand, so the character goes in at the front.
    CNoltString result(right);
    const char text[2] = {left, '\0'};
    result.Insert(0, text);
    return result;
}
