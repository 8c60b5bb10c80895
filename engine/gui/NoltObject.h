// Classes: CNoltObject, CNoltClass, CNoltArchive.
// Runtime classes of the GUI: every GUI class has a static class record (name, object size, base record,
// factory) linked into one registry list before the program entry runs, so that dialog layouts can create
// controls from the class names they name.
#pragma once

#include <cstdint>

#include "engine/core/NoltString.h"

class CNoltClass;

// What Serialize writes through.
class CNoltArchive {
public:
    virtual ~CNoltArchive() = default;
    virtual void Write(const void* data, uint32_t count) = 0;
};

class CNoltObject {
public:
    CNoltObject() : m_pClass(nullptr) {}
    virtual ~CNoltObject() = default;
    virtual void Serialize(CNoltArchive* archive);

    void SetRuntimeClass(CNoltClass* record) { m_pClass = record; }
    CNoltClass* GetRuntimeClass() const { return m_pClass; }

    static CNoltObject* CreateObject();
    static CNoltClass* GetThisClass();

private:
    CNoltClass* m_pClass;
};

class CNoltClass : public CNoltObject {
public:
    typedef CNoltObject* (*Factory)();

    // A registered record: linked in front of the registry list. For static records only.
    CNoltClass(const char* name, uint32_t objectSize, CNoltClass* base, Factory factory);
    // An unlinked, empty record (what the CNoltClass factory makes).
    CNoltClass();

    void Serialize(CNoltArchive* archive) override;

    // The record whose name equals the text exactly, from the newest registered; null when none.
    static CNoltClass* FromName(const CNoltString& name);
    // A new object of the class; null without a factory.
    CNoltObject* CreateObject() const;

    static CNoltObject* CreateClassObject();
    static CNoltClass* GetThisClass();

    const char* GetName() const { return m_pName; }
    uint32_t GetObjectSize() const { return m_nObjectSize; }
    CNoltClass* GetBase() const { return m_pBase; }
    CNoltClass* GetNext() const { return m_pNext; }
    static CNoltClass* GetHead();

private:
    CNoltClass* m_pNext;
    const char* m_pName;
    uint32_t m_nObjectSize;
    CNoltClass* m_pBase;
    Factory m_pFactory;
};

// In a registered class's declaration: its record, factory and record accessor.
#define NOLT_DECLARE_CLASS(cls)                                                                                        \
public:                                                                                                                \
    static CNoltClass s_Class##cls;                                                                                    \
    static CNoltObject* CreateObject();                                                                                \
    static CNoltClass* GetThisClass() { return &s_Class##cls; }

// In one source file: the record (registered during static initialisation) and the factory.
#define NOLT_IMPLEMENT_CLASS(cls, base)                                                                                \
    CNoltObject* cls::CreateObject()                                                                                   \
    {                                                                                                                  \
        cls* object = new (std::nothrow) cls;                                                                          \
        if (object)                                                                                                    \
            object->SetRuntimeClass(&s_Class##cls);                                                                    \
        return object;                                                                                                 \
    }                                                                                                                  \
    CNoltClass cls::s_Class##cls(#cls, sizeof(cls), base::GetThisClass(), &cls::CreateObject)
