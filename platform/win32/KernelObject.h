// Kernel objects of the Win32 layer (events, threads, files, file mappings) and the table that turns them into HANDLEs.
// Every object that a HANDLE names derives from KernelObject; CloseHandle drops the table's reference.
// Signalled state is read and changed only under SyncMutex(); whoever changes it calls NotifySync().
#pragma once

#include <condition_variable>
#include <memory>
#include <mutex>

#include "win32/types.h"

namespace win32 {

class KernelObject {
public:
    virtual ~KernelObject() = default;
    // Under SyncMutex(): whether a wait on the object would be satisfied now.
    virtual bool Signalled() const { return false; }
    // Under SyncMutex(): a wait was satisfied by this object (an auto-reset event resets itself).
    virtual void Acquired() {}
};

HANDLE RegisterHandle(std::shared_ptr<KernelObject> object);
std::shared_ptr<KernelObject> LookupHandle(HANDLE handle);
bool UnregisterHandle(HANDLE handle);

template <class T>
std::shared_ptr<T> LookupHandleAs(HANDLE handle)
{
    return std::dynamic_pointer_cast<T>(LookupHandle(handle));
}

std::mutex& SyncMutex();
void NotifySync();  // call with SyncMutex() held, after a signalled state changed

}  // namespace win32
