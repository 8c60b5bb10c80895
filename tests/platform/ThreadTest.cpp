/*
 * Checks Win32 events, threads and critical sections by what their waits and queries return. The
 * event test stays on one thread and uses zero timeouts, so a wait reports the state at once
 * instead of blocking. The thread test shares one Relay with RelayWorker: it signals go, waits
 * until the worker rests, reads the counter, then signals quit and waits on the thread handle.
 * Both events must exist before the thread starts, because the worker copies their handles on
 * entry.
 */
#include <gtest/gtest.h>

#include <windows.h>

#include <atomic>

#include "testing/SoundTesting.h"

namespace {

TEST(Events, AutoResetIsConsumedByOneWaitManualResetStays)
{
    HANDLE autoEvent = CreateEvent(nullptr, FALSE, FALSE, nullptr);
    HANDLE manualEvent = CreateEvent(nullptr, TRUE, TRUE, nullptr);
    EXPECT_EQ(WaitForSingleObject(autoEvent, 0), WAIT_TIMEOUT);
    SetEvent(autoEvent);
    SetEvent(autoEvent);  // a double signal before the wait counts once
    EXPECT_EQ(WaitForSingleObject(autoEvent, 0), WAIT_OBJECT_0);
    EXPECT_EQ(WaitForSingleObject(autoEvent, 0), WAIT_TIMEOUT);
    EXPECT_EQ(WaitForSingleObject(manualEvent, 0), WAIT_OBJECT_0);
    EXPECT_EQ(WaitForSingleObject(manualEvent, 0), WAIT_OBJECT_0);
    ResetEvent(manualEvent);
    EXPECT_EQ(WaitForSingleObject(manualEvent, 0), WAIT_TIMEOUT);

    HANDLE both[2] = {autoEvent, manualEvent};
    SetEvent(manualEvent);
    // The earlier wait used up the auto-reset signal, so only index 1 is signalled here. The wait
    // for both then times out.
    EXPECT_EQ(WaitForMultipleObjects(2, both, FALSE, 0), WAIT_OBJECT_0 + 1);
    EXPECT_EQ(WaitForMultipleObjects(2, both, TRUE, 0), WAIT_TIMEOUT);
    SetEvent(autoEvent);
    EXPECT_EQ(WaitForMultipleObjects(2, both, TRUE, 0), WAIT_OBJECT_0);
    EXPECT_EQ(WaitForSingleObject(autoEvent, 0), WAIT_TIMEOUT);

    EXPECT_TRUE(CloseHandle(autoEvent));
    EXPECT_TRUE(CloseHandle(manualEvent));
    EXPECT_FALSE(CloseHandle(autoEvent));
    EXPECT_EQ(WaitForSingleObject(autoEvent, 0), WAIT_FAILED);
    EXPECT_FALSE(SetEvent(nullptr));
}

struct Relay {
    HANDLE go;
    HANDLE quit;
    std::atomic<int> rounds{0};
    std::atomic<DWORD> id{0};
};

DWORD WINAPI RelayWorker(LPVOID parameter)
{
    auto* relay = static_cast<Relay*>(parameter);
    relay->id = GetCurrentThreadId();
    HANDLE events[2] = {relay->go, relay->quit};
    // A go signal gives index 0 and runs another round. A quit signal gives index 1, which ends
    // the loop.
    while (WaitForMultipleObjects(2, events, FALSE, INFINITE) == WAIT_OBJECT_0)
        ++relay->rounds;
    return 7;
}

TEST(Threads, WorkerWakesPerSignalComesToRestAndItsHandleSignalsAtTheEnd)
{
    Relay relay;
    relay.go = CreateEvent(nullptr, FALSE, FALSE, nullptr);
    relay.quit = CreateEvent(nullptr, FALSE, FALSE, nullptr);
    DWORD id = 0;
    HANDLE thread = CreateThread(nullptr, 0, RelayWorker, &relay, 0, &id);
    ASSERT_NE(thread, nullptr);
    EXPECT_EQ(platform::testing::RunningThreadCount(), 1);
    for (int i = 1; i <= 3; ++i) {
        SetEvent(relay.go);
        // Signals sent before the worker wakes would merge into one, so each round must finish
        // before the next SetEvent.
        ASSERT_TRUE(platform::testing::WaitForWorkersAtRest());
        EXPECT_EQ(relay.rounds, i);
    }
    EXPECT_EQ(relay.id, id);
    EXPECT_NE(GetCurrentThreadId(), id);
    DWORD code = 0;
    EXPECT_TRUE(GetExitCodeThread(thread, &code));
    EXPECT_EQ(code, STILL_ACTIVE);
    SetEvent(relay.quit);
    EXPECT_EQ(WaitForSingleObject(thread, INFINITE), WAIT_OBJECT_0);
    EXPECT_TRUE(GetExitCodeThread(thread, &code));
    EXPECT_EQ(code, 7u);
    EXPECT_EQ(platform::testing::RunningThreadCount(), 0);
    CloseHandle(thread);
    CloseHandle(relay.go);
    CloseHandle(relay.quit);
}

TEST(CriticalSection, TheHolderMayEnterAgain)
{
    CRITICAL_SECTION section;
    InitializeCriticalSection(&section);
    EnterCriticalSection(&section);
    EnterCriticalSection(&section);
    LeaveCriticalSection(&section);
    LeaveCriticalSection(&section);
    DeleteCriticalSection(&section);
    EXPECT_EQ(section.impl, nullptr);
}

}  // namespace
