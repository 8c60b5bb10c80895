// The test control surface of the sound layers: a device that is missing, mixing pulled by the test instead
// of SDL's audio callback, the captured output, lost buffers, the recorded 3D state, worker threads at rest,
// and scripted MCI answers and mixer CD lines.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include <dsound.h>

namespace platform {
namespace testing {

// false: DirectSoundCreate fails with DSERR_NODRIVER, as when no output device can be opened.
void SetDeviceAvailable(bool available);
// true: devices created from now on open no SDL device; the test pulls their output with Mix.
void SetManualMixing(bool manual);
// Mixes frames of every manually mixed device: interleaved stereo 16-bit at the primary buffer's rate.
std::vector<int16_t> Mix(uint32_t frames);
// Runs SDL's audio callback of the most recently created device on the calling thread: frames of
// interleaved stereo 16-bit into out.
void RunAudioCallback(int16_t* out, uint32_t frames);
// The rate of the most recently created device (the primary buffer's format), 0 without a device.
uint32_t MixRate();
// Records everything mixed from now on (manual mixing and SDL's callback alike) until TakeCapture.
void StartCapture();
std::vector<int16_t> TakeCapture();
// Marks every secondary buffer lost, as when another application took the device.
void LoseAllBuffers();
int LiveBufferCount();

struct Params3D {
    DWORD mode;
    D3DVECTOR position;
    D3DVECTOR velocity;
    D3DVECTOR coneOrientation;
    float minDistance;
    float maxDistance;
    DWORD coneInside;
    DWORD coneOutside;
    LONG coneOutsideVolume;
};
struct Listener3D {
    D3DVECTOR position;
    D3DVECTOR velocity;
    D3DVECTOR front;
    D3DVECTOR top;
    float rolloff;
    float doppler;
};
// The settings in effect and those waiting for CommitDeferredSettings; false for a foreign interface.
bool Get3DState(IDirectSound3DBuffer* buffer, Params3D* applied, Params3D* pending);
bool GetListenerState(IDirectSound3DListener* listener, Listener3D* applied, Listener3D* pending);

// Blocks until every thread made by CreateThread waits with none of its objects signalled, or has ended:
// after a Mix that fired notifications, the workers have done their part. false if that never came.
bool WaitForWorkersAtRest();
// Threads made by CreateThread that have not ended.
int RunningThreadCount();

// WinMM: forget scripted answers, recorded commands and mixer lines (the machine without CD).
void ResetWinMM();
// mciSendString answers command (exactly as sent) with success and reply.
void SetMciReply(const std::string& command, const std::string& reply);
std::vector<std::string> MciCommands();
// devices mixer devices, each with a CD source line that has one volume control (value 0 at start).
void SetMixerCdLines(UINT devices);
DWORD MixerCdVolume(UINT device);

}  // namespace testing
}  // namespace platform
