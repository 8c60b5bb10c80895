// Classes: M3DOMTagTypeList, M3DOMTagType.
// The registered connection-point types: a tag of a model is typed by the first registered name that
// occurs in the tag's name.
#pragma once

#include <windows.h>

#include "engine/core/PointerList.h"

// One registered tag type. Tags of the same entry may snap together.
struct M3DOMTagType {
    char name[16];  // at most 15 characters
    BYTE code;      // the connection code the game's rules test
    DWORD value;    // 0: tags of this type must face each other to connect
};

class M3DOMTagTypeList {
public:
    M3DOMTagTypeList();
    ~M3DOMTagTypeList();
    M3DOMTagTypeList(const M3DOMTagTypeList&) = delete;
    M3DOMTagTypeList& operator=(const M3DOMTagTypeList&) = delete;

    // Appends a new entry; the name is cut to 15 characters.
    M3DOMTagType* Add(const char* name, BYTE code, DWORD value);
    // The first entry, in registration order, whose name occurs in the tag name (case-sensitive).
    M3DOMTagType* FindInName(const char* tagName);
    void RemoveAll();
    int GetCount() const;

private:
    CPointerListT<M3DOMTagType*> m_Entries;
};
