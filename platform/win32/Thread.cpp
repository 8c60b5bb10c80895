// Events, threads, waits and critical sections over the C++ standard library. All signalled states live
// under one mutex with one condition variable; the objects are few and waits are rare, so this stays simple
// and lets the test surface see whether every worker thread has come to rest.
#include <atomic>
#include <chrono>
#include <condition_variable>
#include <mutex>
#include <thread>
#include <vector>

#include "testing/SoundTesting.h"
#include "win32/KernelObject.h"
#include "win32/thread.h"

namespace win32 {
namespace {

std::condition_variable& SyncCondition()
{
    static std::condition_variable* condition = new std::condition_variable;
    return *condition;
}

// A manual-reset event stays signalled until ResetEvent and lets every waiter through. An
// auto-reset event is cleared by the first wait it satisfies; setting it twice before a wait still
// releases only one.
class EventObject : public KernelObject {
public:
    EventObject(bool manual, bool initial) : m_bManual(manual), m_bSignalled(initial) {}
    bool Signalled() const override { return m_bSignalled; }
    void Acquired() override
    {
        if (!m_bManual)
            m_bSignalled = false;
    }
    void Set(bool on) { m_bSignalled = on; }

private:
    bool m_bManual;
    bool m_bSignalled;
};

class ThreadObject : public KernelObject {
public:
    bool Signalled() const override { return m_bFinished; }

    bool m_bFinished = false;
    DWORD m_dwExitCode = STILL_ACTIVE;
    // Points at the vector of the Wait call in progress and is set only while that call is
    // blocked, so it must be read under SyncMutex().
    const std::vector<std::shared_ptr<KernelObject>>* m_pWaitingOn = nullptr;
};

// Threads started through CreateThread that have not ended yet.
std::vector<ThreadObject*>& RunningThreads()
{
    static std::vector<ThreadObject*>* threads = new std::vector<ThreadObject*>;
    return *threads;
}

// Null on threads not made by CreateThread, whose waits are therefore not recorded for the rest
// check.
thread_local ThreadObject* t_self = nullptr;
thread_local DWORD t_id = 0;

// Ids of threads not made by CreateThread; far from the handle values that CreateThread reports.
DWORD NextForeignThreadId()
{
    static std::atomic<DWORD> next{0x80000000u};
    return next++;
}

// Call with SyncMutex() held. A blocked thread whose object is already signalled has not woken yet
// but soon may, so it does not count as resting. With no running threads the answer is true.
bool AllWorkersAtRest()
{
    for (const ThreadObject* thread : RunningThreads()) {
        if (!thread->m_pWaitingOn)
            return false;
        for (const auto& object : *thread->m_pWaitingOn)
            if (object->Signalled())
                return false;
    }
    return true;
}

bool SatisfyWait(const std::vector<std::shared_ptr<KernelObject>>& objects, bool waitAll, DWORD& result)
{
    // Check everything before acquiring anything; otherwise a failed attempt could reset some
    // auto-reset events without satisfying the wait.
    if (waitAll) {
        for (const auto& object : objects)
            if (!object->Signalled())
                return false;
        for (const auto& object : objects)
            object->Acquired();
        result = WAIT_OBJECT_0;
        return true;
    }
    // The lowest signalled index wins and only that object is acquired: if objects 1 and 2 are
    // signalled, the result is WAIT_OBJECT_0 + 1 and object 2 stays signalled for a later wait.
    for (size_t i = 0; i < objects.size(); ++i) {
        if (objects[i]->Signalled()) {
            objects[i]->Acquired();
            result = WAIT_OBJECT_0 + static_cast<DWORD>(i);
            return true;
        }
    }
    return false;
}

// Takes SyncMutex() itself, so the caller must not hold it. The objects are tested before the
// timeout is looked at, which makes a timeout of 0 a plain poll. Each wake-up tests them again,
// since the shared condition also wakes threads whose own objects did not change.
DWORD Wait(const std::vector<std::shared_ptr<KernelObject>>& objects, bool waitAll, DWORD milliseconds)
{
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(milliseconds);
    std::unique_lock<std::mutex> lock(SyncMutex());
    DWORD result = WAIT_FAILED;
    while (!SatisfyWait(objects, waitAll, result)) {
        if (milliseconds == 0)
            return WAIT_TIMEOUT;
        if (t_self)
            t_self->m_pWaitingOn = &objects;
        SyncCondition().notify_all();
        bool timedOut = false;
        if (milliseconds == INFINITE)
            SyncCondition().wait(lock);
        else
            timedOut = SyncCondition().wait_until(lock, deadline) == std::cv_status::timeout;
        if (t_self)
            t_self->m_pWaitingOn = nullptr;
        // An object may become signalled between the timeout and the reacquired mutex, so one last
        // test lets it win.
        if (timedOut && !SatisfyWait(objects, waitAll, result))
            return WAIT_TIMEOUT;
        // That last test has already acquired the objects; going round the loop would test an
        // auto-reset event that it just cleared.
        if (timedOut)
            return result;
    }
    return result;
}

std::shared_ptr<EventObject> LookupEvent(HANDLE event) { return LookupHandleAs<EventObject>(event); }

// A handle of another kind, such as a thread's, fails the lookup and gives FALSE.
BOOL SetEventState(HANDLE event, bool on)
{
    std::shared_ptr<EventObject> object = LookupEvent(event);
    if (!object)
        return FALSE;
    std::lock_guard<std::mutex> lock(SyncMutex());
    object->Set(on);
    NotifySync();
    return TRUE;
}

}  // namespace

// One condition serves waits on different objects, so waking a single thread could pick one that
// cannot proceed.
void NotifySync() { SyncCondition().notify_all(); }

}  // namespace win32

using win32::KernelObject;

// The recursive mutex lets its owner enter again, but it must leave as many times as it entered.
// The section owns the mutex until DeleteCriticalSection.
void InitializeCriticalSection(LPCRITICAL_SECTION section) { section->impl = new std::recursive_mutex; }

void DeleteCriticalSection(LPCRITICAL_SECTION section)
{
    delete static_cast<std::recursive_mutex*>(section->impl);
    section->impl = nullptr;
}

void EnterCriticalSection(LPCRITICAL_SECTION section) { static_cast<std::recursive_mutex*>(section->impl)->lock(); }

void LeaveCriticalSection(LPCRITICAL_SECTION section) { static_cast<std::recursive_mutex*>(section->impl)->unlock(); }

// The name is ignored, so each call makes a separate event.
HANDLE CreateEventA(LPSECURITY_ATTRIBUTES, BOOL manualReset, BOOL initialState, LPCSTR)
{
    return win32::RegisterHandle(std::make_shared<win32::EventObject>(manualReset != FALSE, initialState != FALSE));
}

BOOL SetEvent(HANDLE event) { return win32::SetEventState(event, true); }
BOOL ResetEvent(HANDLE event) { return win32::SetEventState(event, false); }

HANDLE CreateThread(LPSECURITY_ATTRIBUTES, SIZE_T, LPTHREAD_START_ROUTINE start, LPVOID parameter, DWORD,
                    LPDWORD threadId)
{
    if (!start)
        return nullptr;
    auto object = std::make_shared<win32::ThreadObject>();
    {
        std::lock_guard<std::mutex> lock(win32::SyncMutex());
        // Listed before the thread starts, so the count and the rest check include it as soon as
        // CreateThread returns.
        win32::RunningThreads().push_back(object.get());
    }
    HANDLE handle = win32::RegisterHandle(object);
    // The id is the low 32 bits of the handle value, so handle 0x1000 gives id 0x1000.
    const DWORD id = static_cast<DWORD>(reinterpret_cast<uintptr_t>(handle));
    if (threadId)
        *threadId = id;
    // The captured object keeps the raw pointers in t_self and the running list valid even if the
    // handle is closed while the thread runs.
    std::thread([object, start, parameter, id] {
        win32::t_self = object.get();
        win32::t_id = id;
        const DWORD code = start(parameter);
        // Removal, exit code and finished flag change under one lock, so a waiter released by this
        // thread reads its final code.
        std::lock_guard<std::mutex> lock(win32::SyncMutex());
        auto& running = win32::RunningThreads();
        for (auto it = running.begin(); it != running.end(); ++it) {
            if (*it == object.get()) {
                running.erase(it);
                break;
            }
        }
        object->m_dwExitCode = code;
        object->m_bFinished = true;
        win32::NotifySync();
    }).detach();
    return handle;
}

// Reports STILL_ACTIVE until the start routine has returned.
BOOL GetExitCodeThread(HANDLE thread, LPDWORD exitCode)
{
    auto object = win32::LookupHandleAs<win32::ThreadObject>(thread);
    if (!object || !exitCode)
        return FALSE;
    std::lock_guard<std::mutex> lock(win32::SyncMutex());
    *exitCode = object->m_dwExitCode;
    return TRUE;
}

DWORD GetCurrentThreadId()
{
    // Zero means no id yet; a foreign thread gets one on its first call and keeps it.
    if (win32::t_id == 0)
        win32::t_id = win32::NextForeignThreadId();
    return win32::t_id;
}

DWORD WaitForMultipleObjects(DWORD count, const HANDLE* objects, BOOL waitAll, DWORD milliseconds)
{
    if (count == 0 || count > MAXIMUM_WAIT_OBJECTS || !objects)
        return WAIT_FAILED;
    // These references keep the objects alive if their handles are closed during the wait. One
    // unknown handle fails the call before anything is acquired.
    std::vector<std::shared_ptr<KernelObject>> held;
    for (DWORD i = 0; i < count; ++i) {
        held.push_back(win32::LookupHandle(objects[i]));
        if (!held.back())
            return WAIT_FAILED;
    }
    return win32::Wait(held, waitAll != FALSE, milliseconds);
}

DWORD WaitForSingleObject(HANDLE object, DWORD milliseconds)
{
    return WaitForMultipleObjects(1, &object, FALSE, milliseconds);
}

namespace platform {
namespace testing {

int RunningThreadCount()
{
    std::lock_guard<std::mutex> lock(win32::SyncMutex());
    return static_cast<int>(win32::RunningThreads().size());
}

// Returns false if the limit passes first. The mutex is released while sleeping, so workers can go
// on and change their state.
bool WaitForWorkersAtRest()
{
    std::unique_lock<std::mutex> lock(win32::SyncMutex());
    // The limit only keeps a broken test from hanging the run; a healthy worker comes to rest at once.
    return win32::SyncCondition().wait_for(lock, std::chrono::seconds(20), win32::AllWorkersAtRest);
}

}  // namespace testing
}  // namespace platform
