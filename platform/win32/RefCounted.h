// Reference counting for the layer's interface objects that expose one interface: an object starts with
// one reference, is deleted with its last, and answers no QueryInterface unless it overrides it.
#pragma once

#include <windows.h>

#include <atomic>

namespace platform {

template <class Interface>
class RefCounted : public Interface {
public:
    HRESULT QueryInterface(REFIID, void** object) override
    {
        if (object)
            *object = nullptr;
        return E_NOINTERFACE;
    }
    ULONG AddRef() override { return ++refs_; }
    ULONG Release() override
    {
        const ULONG left = --refs_;
        if (left == 0)
            delete this;
        return left;
    }

private:
    std::atomic<ULONG> refs_{1};
};

}  // namespace platform
