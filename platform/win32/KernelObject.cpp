/*
 * Hands out HANDLE values for shared kernel objects and finds or drops those objects again under
 * one table mutex. The table holds a reference for each open handle and a lookup returns another,
 * so an object in use outlives CloseHandle. SyncMutex is a separate lock and does not guard the
 * table.
 */
#include "win32/KernelObject.h"

#include <unordered_map>

#include "win32/thread.h"

namespace win32 {
namespace {

struct HandleTable {
    std::mutex mutex;
    std::unordered_map<uintptr_t, std::shared_ptr<KernelObject>> objects;
    uintptr_t next = 0x1000;
};

HandleTable& Table()
{
    static HandleTable* table = new HandleTable;  // never destroyed: detached threads may outlive main
    return *table;
}

}  // namespace

HANDLE RegisterHandle(std::shared_ptr<KernelObject> object)
{
    HandleTable& table = Table();
    std::lock_guard<std::mutex> lock(table.mutex);
    const uintptr_t value = table.next;
    // Values run 0x1000, 0x1004 and so on without reuse, so a closed handle finds nothing rather
    // than a newer object.
    table.next += 4;
    table.objects.emplace(value, std::move(object));
    return reinterpret_cast<HANDLE>(value);
}

std::shared_ptr<KernelObject> LookupHandle(HANDLE handle)
{
    HandleTable& table = Table();
    std::lock_guard<std::mutex> lock(table.mutex);
    auto it = table.objects.find(reinterpret_cast<uintptr_t>(handle));
    return it == table.objects.end() ? nullptr : it->second;
}

bool UnregisterHandle(HANDLE handle)
{
    // Declared before the guard, because locals are destroyed in reverse order.
    std::shared_ptr<KernelObject> dropped;  // destroyed outside the table lock
    HandleTable& table = Table();
    std::lock_guard<std::mutex> lock(table.mutex);
    auto it = table.objects.find(reinterpret_cast<uintptr_t>(handle));
    if (it == table.objects.end())
        return false;
    dropped = std::move(it->second);
    table.objects.erase(it);
    return true;
}

std::mutex& SyncMutex()
{
    static std::mutex* mutex = new std::mutex;
    return *mutex;
}

}  // namespace win32

BOOL CloseHandle(HANDLE object) { return win32::UnregisterHandle(object) ? TRUE : FALSE; }
