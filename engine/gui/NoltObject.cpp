/*
 * Keeps a registry of runtime class records as a singly linked list and makes objects from it. A
 * record built with the four-argument constructor puts itself at the head of the list, so the
 * static records below register during static initialisation. Creation then runs in two steps:
 * FromName walks the list for a matching record, and that record's CreateObject calls its factory,
 * which allocates the object and stamps it with the record.
 */
#include "engine/gui/NoltObject.h"

#include <cstring>
#include <new>

#include "engine/gui/NoltButton.h"
#include "engine/gui/NoltDlg.h"
#include "engine/gui/NoltEdit.h"
#include "engine/gui/NoltListBox.h"
#include "engine/gui/NoltSlider.h"

namespace {

// Constant-initialised, so it is null before any record is constructed, whatever the order of units.
CNoltClass* g_pClassHead = nullptr;

}  // namespace

void CNoltObject::Serialize(CNoltArchive*) {}

CNoltClass::CNoltClass(const char* name, uint32_t objectSize, CNoltClass* base, Factory factory)
    : m_pNext(g_pClassHead), m_pName(name), m_nObjectSize(objectSize), m_pBase(base), m_pFactory(factory)
{
    // The initialiser list has already stored the old head in m_pNext, so the list stays whole
    // when this record replaces it.
    g_pClassHead = this;
}

CNoltClass::CNoltClass() : m_pNext(nullptr), m_pName(nullptr), m_nObjectSize(0), m_pBase(nullptr), m_pFactory(nullptr)
{}

void CNoltClass::Serialize(CNoltArchive* archive)
{
    // The length goes first and the terminator is left out: "CNoltWnd" gives the number 8 and then
    // 8 bytes. A record without a name writes length 0.
    const uint32_t length = m_pName ? static_cast<uint32_t>(std::strlen(m_pName)) : 0;
    archive->Write(&length, sizeof length);
    archive->Write(m_pName, length);
}

CNoltClass* CNoltClass::FromName(const CNoltString& name)
{
    for (CNoltClass* record = g_pClassHead; record; record = record->m_pNext) {
        if (record->m_pName && name == record->m_pName)
            return record;
    }
    return nullptr;
}

CNoltObject* CNoltClass::CreateObject() const { return m_pFactory ? m_pFactory() : nullptr; }

CNoltClass* CNoltClass::GetHead() { return g_pClassHead; }

// The engine's records, in registration order. They live in this unit, which every user of FromName
// links, so that no record is left out of a program by the linker.
static CNoltClass s_ClassCNoltObject_("CNoltObject", sizeof(CNoltObject), nullptr, &CNoltObject::CreateObject);
static CNoltClass s_ClassCNoltClass_("CNoltClass", sizeof(CNoltClass), &s_ClassCNoltObject_,
                                     &CNoltClass::CreateClassObject);

CNoltObject* CNoltObject::CreateObject()
{
    // Allocation failure gives null instead of an exception. Only the factory sets the runtime
    // class; an object made with plain new keeps a null one.
    CNoltObject* object = new (std::nothrow) CNoltObject;
    if (object)
        object->SetRuntimeClass(&s_ClassCNoltObject_);
    return object;
}
CNoltClass* CNoltObject::GetThisClass() { return &s_ClassCNoltObject_; }

CNoltObject* CNoltClass::CreateClassObject()
{
    CNoltClass* object = new (std::nothrow) CNoltClass;
    if (object)
        object->SetRuntimeClass(&s_ClassCNoltClass_);
    return object;
}
CNoltClass* CNoltClass::GetThisClass() { return &s_ClassCNoltClass_; }

NOLT_IMPLEMENT_CLASS(CNoltWnd, CNoltObject);
NOLT_IMPLEMENT_CLASS(CNoltButton, CNoltWnd);
NOLT_IMPLEMENT_CLASS(CNoltListBox, CNoltWnd);
NOLT_IMPLEMENT_CLASS(CNoltSlider, CNoltWnd);
NOLT_IMPLEMENT_CLASS(CNoltDlg, CNoltWnd);
NOLT_IMPLEMENT_CLASS(CNoltEdit, CNoltWnd);
