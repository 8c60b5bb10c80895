// Classes: CValueScript, CValueScriptEntry.
// Value scripts: text files of named sections ("[name]") whose lines give keys a number or a "text". A
// CValueScript holds one section. Reading a key the section lacks adds it with the caller's default, so
// that saving writes every key the program asked for. Files are plain (they hold the header line) or
// scrambled as a whole with the value-script key; reading and saving keep the form a file has.
#pragma once

#include "engine/core/NoltString.h"
#include "engine/core/PointerList.h"

#include <windows.h>

#include <cstdint>
#include <string>

class CProto;

// Keeps the value-script key for scrambled value scripts when its length is even and at most 16;
// otherwise the former key stays.
void SetScriptKey(const char* key);
// The log that value scripts report bad files to (stderr while none is given).
void SetScriptLog(CProto* log);

struct CValueScriptEntry {
    float m_fValue = 0.0f;  // a text entry: its text read as a number
    CNoltString m_Value;    // the value as written in the file, or as last set
    CNoltString m_Key;      // compared exactly
    uint8_t m_bIsText = 0;  // 1: written in double quotes
};

class CValueScript {
public:
    static const char* const kHeader;  // "# NOLT Software Value Script"

    CValueScript();
    virtual ~CValueScript();
    CValueScript(const CValueScript&) = delete;
    CValueScript& operator=(const CValueScript&) = delete;

    // Reads the section from the file (a missing file is created with the header) and adds its entries to
    // those already held. Returns 0; a file that cannot be read gives no entries.
    HRESULT Load(const char* path, const char* section);
    // As Load, from text already read.
    HRESULT LoadSection(const CNoltString& text, const char* section);
    // Appends to the list one new script (CValueScript*) per section of the file, in file order; the
    // caller owns them.
    static HRESULT LoadAll(const char* path, CPointerList* scripts);
    // Writes the section back into the file, in its place, leaving the rest of the file byte for byte;
    // the file is replaced whole or not at all. E_FAIL when nothing was written (a scrambled file that
    // does not open with the key, or a failed write).
    HRESULT Save(const char* path);

    float GetFloat(const char* key, const float& defaultValue);
    CNoltString& GetString(const char* key, const char* defaultText);
    void SetFloat(const char* key, const float& value);
    void SetString(const char* key, const char* text);
    POSITION FindEntry(const char* key) const;
    void Clear();

    const CNoltString& GetName() const { return m_Name; }
    const CPointerListT<CValueScriptEntry*>& GetEntries() const { return *m_pEntries; }

    // True when the file is not empty and the header occurs nowhere in it.
    static bool IsScrambled(const char* path);
    // The file's plain text (descrambled when it is scrambled); a missing file is created first. Empty
    // when the file cannot be read or does not open with the key.
    static void ReadFile(const char* path, CNoltString& text);
    // True when text[index] is a '[' with no '=' between it and the line feed before it.
    static bool IsSectionStart(const char* text, uint32_t index);
    // Adds the entries of the named section of the text.
    void ParseSection(const CNoltString& text);
    // Adds the entries of the lines of text from start up to end.
    void ParseBody(const CNoltString& text, uint32_t start, uint32_t end);

private:
    CValueScriptEntry* Entry(const char* key) const;
    CValueScriptEntry* AddEntry(const char* key, const char* value, uint8_t isText);
    std::string BuildSection() const;

    CPointerListT<CValueScriptEntry*>* m_pEntries;
    CNoltString m_Name;
};
