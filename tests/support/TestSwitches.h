// Guards of the platform's process-wide test switches: each sets its switch for the scope it lives in and puts
// the normal state back when the scope ends, also when an assertion ends the test early, so that no switch
// leaks into the next test. Guards: ScopedD3DSwitches, ScopedMessageBoxHook, ScopedKeyboardLayout,
// ScopedCounter, ScopedSoundDevice, ScopedManualMixing, ScopedWinMM, ScopedInputState, ScopedDeviceAttached.
#pragma once

#include <windows.h>

#include "testing/D3DTesting.h"
#include "testing/InputTesting.h"
#include "testing/MessageBoxTesting.h"
#include "testing/SoundTesting.h"
#include "testing/Win32Testing.h"

// Guards are neither copied nor moved: each restores its switch once.
class ScopedSwitch {
public:
    ScopedSwitch() = default;
    ScopedSwitch(const ScopedSwitch&) = delete;
    ScopedSwitch& operator=(const ScopedSwitch&) = delete;
};

// The Direct3D layer's adapter, caps, injected failures and device loss: the real adapter and no failures at
// both ends of the scope; the test sets what it needs in between.
class ScopedD3DSwitches : ScopedSwitch {
public:
    ScopedD3DSwitches() { platform::testing::ResetAll(); }
    ~ScopedD3DSwitches() { platform::testing::ResetAll(); }
};

// Message boxes answered by the hook; the normal boxes afterwards.
class ScopedMessageBoxHook : ScopedSwitch {
public:
    explicit ScopedMessageBoxHook(platform::testing::MessageBoxHook hook)
    {
        platform::testing::SetMessageBoxHook(hook);
    }
    ~ScopedMessageBoxHook() { platform::testing::SetMessageBoxHook(nullptr); }
};

// The current keyboard layout; the one before afterwards.
class ScopedKeyboardLayout : ScopedSwitch {
public:
    explicit ScopedKeyboardLayout(HKL layout) : m_hPrevious(GetKeyboardLayout(0))
    {
        platform::testing::SetKeyboardLayout(layout);
    }
    ~ScopedKeyboardLayout() { platform::testing::SetKeyboardLayout(m_hPrevious); }

private:
    HKL m_hPrevious;
};

// The performance counter at a set frequency, standing at the value last set; the real clock afterwards.
// Without arguments the counter stays real until the test sets it.
class ScopedCounter : ScopedSwitch {
public:
    ScopedCounter() = default;
    explicit ScopedCounter(LONGLONG ticksPerSecond, LONGLONG ticks = 0)
    {
        platform::testing::SetCounterFrequency(ticksPerSecond);
        platform::testing::SetCounterValue(ticks);
    }
    ~ScopedCounter() { platform::testing::UseRealCounter(); }
    void SetFrequency(LONGLONG ticksPerSecond) { platform::testing::SetCounterFrequency(ticksPerSecond); }
    void Set(LONGLONG ticks) { platform::testing::SetCounterValue(ticks); }
};

// A sound device that can or cannot be opened; an available one afterwards.
class ScopedSoundDevice : ScopedSwitch {
public:
    explicit ScopedSoundDevice(bool available) { platform::testing::SetDeviceAvailable(available); }
    ~ScopedSoundDevice() { platform::testing::SetDeviceAvailable(true); }
};

// Sound devices mixed by the test (platform::testing::Mix) instead of SDL's callback; SDL's afterwards.
class ScopedManualMixing : ScopedSwitch {
public:
    ScopedManualMixing() { platform::testing::SetManualMixing(true); }
    ~ScopedManualMixing() { platform::testing::SetManualMixing(false); }
};

// WinMM without scripted answers, recorded commands or mixer lines at both ends of the scope.
class ScopedWinMM : ScopedSwitch {
public:
    ScopedWinMM() { platform::testing::ResetWinMM(); }
    ~ScopedWinMM() { platform::testing::ResetWinMM(); }
};

// No key or button down and the cursor at (0, 0) at both ends of the scope.
class ScopedInputState : ScopedSwitch {
public:
    ScopedInputState() { platform::testing::ResetInputState(); }
    ~ScopedInputState() { platform::testing::ResetInputState(); }
};

// The system keyboard or mouse reported as attached or not; attached afterwards.
class ScopedDeviceAttached : ScopedSwitch {
public:
    ScopedDeviceAttached(const GUID& device, bool attached) : m_Device(device)
    {
        platform::testing::SetDeviceAttached(device, attached);
    }
    ~ScopedDeviceAttached() { platform::testing::SetDeviceAttached(m_Device, true); }

private:
    GUID m_Device;
};
