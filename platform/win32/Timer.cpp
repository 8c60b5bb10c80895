// The performance counter: the steady clock in nanoseconds, or the frequency and value a test set.
#include <chrono>

#include "testing/Win32Testing.h"

namespace {

// Both query functions read one process-wide record: until a test setter runs, the count is the
// steady clock in nanoseconds at a matching frequency of 1000000000, and from then on it stands
// still at the stored value until another setter or UseRealCounter changes the record.
struct Counter {
    bool fixed = false;
    LONGLONG frequency = 1000000000;
    LONGLONG value = 0;
};

Counter& C()
{
    static Counter counter;
    return counter;
}

}  // namespace

namespace platform {
namespace testing {

void SetCounterFrequency(LONGLONG ticksPerSecond)
{
    // Setting the frequency alone also stops the clock, at count 0 when no value was set before.
    C().fixed = true;
    C().frequency = ticksPerSecond;
}

void SetCounterValue(LONGLONG ticks)
{
    C().fixed = true;
    C().value = ticks;
}

void UseRealCounter() { C() = Counter(); }

}  // namespace testing
}  // namespace platform

BOOL WINAPI QueryPerformanceFrequency(LARGE_INTEGER* frequency)
{
    if (!frequency)
        return FALSE;
    frequency->QuadPart = C().frequency;
    return TRUE;
}

BOOL WINAPI QueryPerformanceCounter(LARGE_INTEGER* count)
{
    if (!count)
        return FALSE;
    if (C().fixed) {
        count->QuadPart = C().value;
    } else {
        const auto now = std::chrono::steady_clock::now().time_since_epoch();
        count->QuadPart = std::chrono::duration_cast<std::chrono::nanoseconds>(now).count();
    }
    return TRUE;
}
