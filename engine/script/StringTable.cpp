#include "engine/script/StringTable.h"

#include <cstring>

namespace {
constexpr size_t kEntryTokenSize = 132;

// The text ends with the line in front of its closing brace: that line end (CR LF or a lone LF) is not
// part of it. A closing brace on the text's own line cuts the two characters in front of it.
size_t TextLength(const char* first, const char* closing)
{
    size_t cut = 2;
    if (closing - first >= 1 && closing[-1] == '\n')
        cut = closing - first >= 2 && closing[-2] == '\r' ? 2 : 1;
    const size_t length = static_cast<size_t>(closing - first);
    return length > cut ? length - cut : 0;
}
}  // namespace

CStringTable::CStringTable() : m_Entries(20) {}

CStringTable::~CStringTable() { Clear(); }

int32_t CStringTable::Load(const char* path)
{
    if (m_Reader.LoadScript(path, nullptr, 0) == 0)
        return 0;
    const char* cursor = m_Reader.GetText();
    const char* end = m_Reader.GetTextEnd();
    char name[128];
    char token[kEntryTokenSize];
    int32_t added = 0;
    while (cursor < end) {
        if (!m_Reader.GetToken(name, cursor, end) || !m_Reader.GetToken(token, cursor, end))
            break;
        if (std::strcmp(token, "{") != 0)
            continue;
        const char* first = m_Reader.GetToken(token, cursor, end);
        if (!first)
            break;
        if (std::strcmp(token, "}") == 0)
            continue;
        const char* closing = nullptr;
        while (!closing) {
            const char* next = m_Reader.GetToken(token, cursor, end);
            if (!next)
                return added;
            if (std::strcmp(token, "}") == 0)
                closing = next;
        }
        // A name that begins with a zero byte reads as empty and would lie inside every key.
        if (name[0] == '\0')
            continue;
        Add(name, first, static_cast<uint32_t>(TextLength(first, closing)));
        ++added;
    }
    return added;
}

CStringTableEntry* CStringTable::Add(const char* name, const char* text, uint32_t length)
{
    CStringTableEntry* entry = new CStringTableEntry;
    std::strncpy(entry->szName, name, sizeof entry->szName - 1);
    entry->szName[sizeof entry->szName - 1] = '\0';
    entry->pText = new char[length + 1];
    std::memcpy(entry->pText, text, length);
    entry->pText[length] = '\0';
    m_Entries.AddTail(entry);
    return entry;
}

const char* CStringTable::Lookup(const char* key) const
{
    if (!key)
        return nullptr;
    for (const CStringTableEntry* entry : m_Entries) {
        if (std::strstr(key, entry->szName))
            return entry->pText;
    }
    return nullptr;
}

void CStringTable::Clear()
{
    for (CStringTableEntry* entry : m_Entries) {
        delete[] entry->pText;
        delete entry;
    }
    m_Entries.RemoveAll();
}
