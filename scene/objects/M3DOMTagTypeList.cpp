/*
 * Owns the registered tag types: Add allocates and appends them, FindInName searches them
 * linearly, and pointers from either dangle after RemoveAll or destruction.
 */
#include "scene/objects/M3DOMTagTypeList.h"

#include <cstring>

#include "scene/objects/SceneText.h"

M3DOMTagTypeList::M3DOMTagTypeList() : m_Entries(20) {}

M3DOMTagTypeList::~M3DOMTagTypeList() { RemoveAll(); }

M3DOMTagType* M3DOMTagTypeList::Add(const char* name, BYTE code, DWORD value)
{
    auto* entry = new M3DOMTagType{};
    scenetext::CopyName(entry->name, sizeof(entry->name), name);
    entry->code = code;
    entry->value = value;
    m_Entries.AddTail(entry);
    return entry;
}

M3DOMTagType* M3DOMTagTypeList::FindInName(const char* tagName)
{
    // Register longer names first: with "arm" added before "armor", the tag "armor1" yields "arm".
    for (M3DOMTagType* entry : m_Entries)
        if (std::strstr(tagName, entry->name))
            return entry;
    return nullptr;
}

void M3DOMTagTypeList::RemoveAll()
{
    for (M3DOMTagType* entry : m_Entries)
        delete entry;
    // Emptying the list keeps the destructor's later call from deleting the same entries again.
    m_Entries.RemoveAll();
}

int M3DOMTagTypeList::GetCount() const { return m_Entries.GetCount(); }
