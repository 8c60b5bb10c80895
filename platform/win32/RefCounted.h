// Reference counting for the layer's interface objects: an object starts with one reference, is deleted with
// its last, and answers no QueryInterface unless it overrides it. An object that exposes several interfaces
// names them all; one count serves every interface.
#pragma once

#include <windows.h>

#include <atomic>

namespace win32 {

template <class... Interfaces>
class RefCounted : public Interfaces... {
public:
    HRESULT QueryInterface(REFIID, void** object) override
    {
        if (object)
            *object = nullptr;
        return E_NOINTERFACE;
    }
    ULONG AddRef() override { return ++m_nRefs; }
    ULONG Release() override
    {
        const ULONG left = --m_nRefs;
        if (left == 0)
            delete this;
        return left;
    }

protected:
    // The QueryInterface answer for one interface pointer of this object: the pointer with a new reference,
    // or E_NOINTERFACE when it is null (an interface the object does not give).
    HRESULT Answer(void* self, void** object)
    {
        if (!object)
            return E_POINTER;
        *object = self;
        if (!self)
            return E_NOINTERFACE;
        AddRef();
        return S_OK;
    }

private:
    std::atomic<ULONG> m_nRefs{1};
};

}  // namespace win32
