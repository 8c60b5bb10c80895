// Classes: CStringTable, CStringTableEntry.
// The table of user-visible texts: named text blocks read from a plain text file of pairs
// NAME { raw text }, looked up by key.
#pragma once

#include "engine/core/PointerList.h"
#include "engine/script/ScriptFile.h"

#include <cstdint>

struct CStringTableEntry {
    char szName[128];
    char* pText;
};

class CStringTable {
public:
    CStringTable();
    virtual ~CStringTable();
    CStringTable(const CStringTable&) = delete;
    CStringTable& operator=(const CStringTable&) = delete;

    // Adds one entry per well-formed pair of the file to the entries already there; returns how many.
    int32_t Load(const char* path);
    // Appends an entry: the name (cut to 127 characters) and exactly length characters of the text.
    CStringTableEntry* Add(const char* name, const char* text, uint32_t length);
    // The text of the first entry, in load order, whose name occurs anywhere inside the key; null when none.
    const char* Lookup(const char* key) const;
    void Clear();

    int32_t GetCount() const { return m_Entries.GetCount(); }

private:
    CScriptFile m_Reader;
    CPointerListT<CStringTableEntry*> m_Entries;
};
