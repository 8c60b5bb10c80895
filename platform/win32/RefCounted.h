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
    ULONG AddRef() override { return ++m_refs; }
    ULONG Release() override
    {
        const ULONG left = --m_refs;
        if (left == 0)
            delete this;
        return left;
    }

private:
    std::atomic<ULONG> m_refs{1};
};

}  // namespace win32
