// Classes: DeviceCore, BufferCore.
// The software mixer under our DirectSound: the state of a device and of its buffers, and the mixing of
// every playing secondary buffer into interleaved stereo 16-bit output at the primary buffer's rate.
// Everything here is guarded by MixerMutex(); SDL's audio callback and the test's Mix take it too.
#pragma once

#include <memory>
#include <mutex>
#include <vector>

#include <dsound.h>

#include "testing/SoundTesting.h"

namespace dsound {

std::recursive_mutex& MixerMutex();
bool ManualMixingRequested();

struct BufferCore;

struct DeviceCore {
    DeviceCore();
    ~DeviceCore();  // closes the SDL device; call without MixerMutex() held

    bool Open(bool manual);             // opens SDL output unless manual
    bool SetRate(DWORD samplesPerSec);  // reopens SDL output at a new rate
    void MixInto(float* accumulator, uint32_t frames);

    uint32_t sdlDevice = 0;
    DWORD openRate = 0;  // the rate SDL's output was opened with
    bool sdlAudio = false;
    bool manual = false;
    DWORD cooperativeLevel = 0;
    WAVEFORMATEX primaryFormat{};
    bool primary3D = false;
    platform::testing::Listener3D listener{};
    platform::testing::Listener3D listenerPending{};
    std::vector<BufferCore*> buffers;
    std::vector<float> callbackSums;  // the audio callback's mix, kept between calls
};

struct BufferCore {
    std::shared_ptr<DeviceCore> device;
    std::shared_ptr<std::vector<uint8_t>> data;
    WAVEFORMATEX format{};
    DWORD flags = 0;
    bool playing = false;
    bool looping = false;
    bool lost = false;
    uint64_t position = 0;  // in frames, 32.32 fixed point
    LONG volume = 0;
    LONG pan = 0;
    DWORD frequency = 0;  // 0: the format's rate
    std::vector<DSBPOSITIONNOTIFY> notifications;
    platform::testing::Params3D applied{};
    platform::testing::Params3D pending{};

    DWORD FrameCount() const { return static_cast<DWORD>(data->size() / format.nBlockAlign); }
    DWORD PlayCursor() const { return static_cast<DWORD>(position >> 32) * format.nBlockAlign; }
    void Halt();  // stops and signals the stop notifications
    void Mix(float* accumulator, uint32_t frames, DWORD mixRate);

private:
    void Passed(uint64_t fromByte, uint64_t toByte);
    void Gains(float& left, float& right) const;
    D3DVECTOR RelativePosition() const;
    void Spatial(float& left, float& right) const;
    float Sample(DWORD frame, int channel) const;
};

void DefaultParams3D(platform::testing::Params3D& params);
void DefaultListener(platform::testing::Listener3D& listener);

}  // namespace dsound
