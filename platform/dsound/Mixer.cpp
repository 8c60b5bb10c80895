/*
 * Sums a device's playing buffers as floats and converts the sums to clamped 16-bit stereo. SDL's
 * audio thread pulls output through AudioCallback, and tests pull it from manual devices through
 * Mix; both run DeviceCore::MixInto, then BufferCore::Mix for each audible buffer, then Finish.
 * The list of devices, the test switches and the capture live in one set of globals. Constructing
 * a device registers it there, Open then starts its output, and the destructor stops that output
 * before unregistering.
 */
#include "dsound/Mixer.h"

#include <SDL.h>

#include <algorithm>
#include <cmath>

#include "win32/thread.h"

namespace dsound {
namespace {

// The pointers do not own their devices. newest is the device constructed last or, once that one
// is destroyed, the last one left in the list.
struct MixerGlobals {
    bool deviceAvailable = true;
    bool manualMixing = false;
    bool capturing = false;
    std::vector<int16_t> capture;
    std::vector<DeviceCore*> devices;
    DeviceCore* newest = nullptr;
};

MixerGlobals& Globals()
{
    // Allocated and never freed, so devices destroyed during static destruction can still
    // unregister. MixerMutex() does the same.
    static MixerGlobals* globals = new MixerGlobals;
    return *globals;
}

// 2000 is 20 per decade of amplitude times 100 for hundredths: -600 gives 10^-0.3, about 0.5.
// DSBVOLUME_MIN becomes exact silence rather than a tiny gain.
float Gain(LONG hundredthsOfDecibel)
{
    if (hundredthsOfDecibel <= DSBVOLUME_MIN)
        return 0.0f;
    return static_cast<float>(std::pow(10.0, hundredthsOfDecibel / 2000.0));
}

float Dot(const D3DVECTOR& a, const D3DVECTOR& b) { return a.x * b.x + a.y * b.y + a.z * b.z; }
float Length(const D3DVECTOR& v) { return std::sqrt(Dot(v, v)); }
D3DVECTOR Cross(const D3DVECTOR& a, const D3DVECTOR& b)
{
    return {a.y * b.z - a.z * b.y, a.z * b.x - a.x * b.z, a.x * b.y - a.y * b.x};
}
// A zero vector comes back unchanged, which avoids dividing by zero.
D3DVECTOR Normalised(const D3DVECTOR& v)
{
    const float length = Length(v);
    return length > 0.0f ? D3DVECTOR{v.x / length, v.y / length, v.z / length} : v;
}

// Turns the float sums into 16-bit output, records it when capturing, and hands it to the caller.
void Finish(const std::vector<float>& accumulator, int16_t* out)
{
    MixerGlobals& globals = Globals();
    for (size_t i = 0; i < accumulator.size(); ++i) {
        // Clamping first makes loud sums saturate: 40000 becomes 32767 instead of wrapping to a
        // negative sample.
        const float v = std::clamp(accumulator[i], -32768.0f, 32767.0f);
        out[i] = static_cast<int16_t>(std::lrintf(v));
    }
    if (globals.capturing)
        globals.capture.insert(globals.capture.end(), out, out + accumulator.size());
}

// SDL asks for the same length at every call: the sums go into a buffer the device keeps, so the audio
// thread allocates nothing.
void AudioCallback(void* user, Uint8* stream, int length)
{
    auto* device = static_cast<DeviceCore*>(user);
    // A stereo frame of 16-bit samples takes 4 bytes, so a length of 2048 is 512 frames.
    const uint32_t frames = static_cast<uint32_t>(length) / 4;
    std::lock_guard<std::recursive_mutex> lock(MixerMutex());
    // MixInto only adds, so the sums must start at zero.
    device->callbackSums.assign(static_cast<size_t>(frames) * 2, 0.0f);
    device->MixInto(device->callbackSums.data(), frames);
    Finish(device->callbackSums, reinterpret_cast<int16_t*>(stream));
}

}  // namespace

bool ManualMixingRequested()
{
    std::lock_guard<std::recursive_mutex> lock(MixerMutex());
    return Globals().manualMixing;
}

std::recursive_mutex& MixerMutex()
{
    static std::recursive_mutex* mutex = new std::recursive_mutex;
    return *mutex;
}

void DefaultParams3D(platform::testing::Params3D& params)
{
    params = platform::testing::Params3D{};
    params.mode = DS3DMODE_NORMAL;
    params.minDistance = DS3D_DEFAULTMINDISTANCE;
    params.maxDistance = DS3D_DEFAULTMAXDISTANCE;
    params.coneOrientation = {0.0f, 0.0f, 1.0f};
    params.coneInside = DS3D_DEFAULTCONEANGLE;
    params.coneOutside = DS3D_DEFAULTCONEANGLE;
    params.coneOutsideVolume = DS3D_DEFAULTCONEOUTSIDEVOLUME;
}

void DefaultListener(platform::testing::Listener3D& listener)
{
    listener = platform::testing::Listener3D{};
    listener.front = {0.0f, 0.0f, 1.0f};
    listener.top = {0.0f, 1.0f, 0.0f};
    listener.rolloff = DS3D_DEFAULTROLLOFFFACTOR;
    listener.doppler = DS3D_DEFAULTDOPPLERFACTOR;
}

DeviceCore::DeviceCore()
{
    // The primary buffer's format before SetFormat: 22,050 Hz, 8 bits, stereo.
    primaryFormat = {WAVE_FORMAT_PCM, 2, 22050, 44100, 2, 8, 0};
    DefaultListener(listener);
    listenerPending = listener;
    // Registration comes last, when the fields are set, because other threads reach the device
    // through this list.
    std::lock_guard<std::recursive_mutex> lock(MixerMutex());
    Globals().devices.push_back(this);
    Globals().newest = this;
}

DeviceCore::~DeviceCore()
{
    // Closing waits for a running callback, which needs both this object and MixerMutex(). It
    // therefore happens before the mutex is taken and while the device is still intact.
    if (sdlDevice)
        SDL_CloseAudioDevice(sdlDevice);
    if (sdlAudio)
        SDL_QuitSubSystem(SDL_INIT_AUDIO);
    std::lock_guard<std::recursive_mutex> lock(MixerMutex());
    auto& devices = Globals().devices;
    devices.erase(std::remove(devices.begin(), devices.end(), this), devices.end());
    if (Globals().newest == this)
        Globals().newest = devices.empty() ? nullptr : devices.back();
}

// A manual device never touches SDL. sdlAudio is set only after the subsystem starts, so the
// destructor quits it only when this device started it, even if SetRate then fails.
bool DeviceCore::Open(bool manualMixing)
{
    manual = manualMixing;
    if (!Globals().deviceAvailable)
        return false;
    if (manual)
        return true;
    if (SDL_InitSubSystem(SDL_INIT_AUDIO) != 0)
        return false;
    sdlAudio = true;
    return SetRate(primaryFormat.nSamplesPerSec);
}

// Does not change primaryFormat, whose rate MixInto uses for its steps; the caller has to keep the
// two equal or the pitch shifts. On failure the old output is already closed and openRate is 0.
bool DeviceCore::SetRate(DWORD samplesPerSec)
{
    if (manual || (sdlDevice && openRate == samplesPerSec))
        return true;
    if (sdlDevice)
        SDL_CloseAudioDevice(sdlDevice);
    SDL_AudioSpec want{};
    want.freq = static_cast<int>(samplesPerSec);
    want.format = AUDIO_S16SYS;
    want.channels = 2;
    want.samples = 512;
    want.callback = AudioCallback;
    want.userdata = this;
    // With no allowed changes, SDL converts to whatever the hardware needs, so the callback sees
    // exactly the format asked for.
    sdlDevice = SDL_OpenAudioDevice(nullptr, 0, &want, nullptr, 0);
    openRate = sdlDevice ? samplesPerSec : 0;
    // SDL opens a device paused; no callback runs until this call.
    if (sdlDevice)
        SDL_PauseAudioDevice(sdlDevice, 0);
    return sdlDevice != 0;
}

void DeviceCore::MixInto(float* accumulator, uint32_t frames)
{
    // The list does not change while the mixer lock is held: a buffer that ends while mixing only
    // changes its flags (Halt), and the workers its notifications wake wait for the lock.
    for (BufferCore* buffer : buffers)
        if (buffer->playing && !buffer->lost)
            buffer->Mix(accumulator, frames, primaryFormat.nSamplesPerSec);
}

// Leaves position alone, so a caller that wants the next play to start at the beginning resets it
// itself, as Mix does.
void BufferCore::Halt()
{
    playing = false;
    for (const DSBPOSITIONNOTIFY& n : notifications)
        if (n.dwOffset == DSBPN_OFFSETSTOP)
            SetEvent(n.hEventNotify);
}

// Signals offsets in the range after fromByte up to and including toByte, so steps that meet at an
// offset signal it once. toByte may run past the end when looping: with 400 bytes, a step from 396
// to 404 signals offsets 0 and 4 through the second test.
void BufferCore::Passed(uint64_t fromByte, uint64_t toByte)
{
    const uint64_t size = data->size();
    for (const DSBPOSITIONNOTIFY& n : notifications) {
        if (n.dwOffset == DSBPN_OFFSETSTOP)
            continue;
        const uint64_t offset = n.dwOffset;
        if ((fromByte < offset && offset <= toByte) || (fromByte < offset + size && offset + size <= toByte))
            SetEvent(n.hEventNotify);
    }
}

// The source relative to the listener, in the listener's frame (x right, y up, z front).
D3DVECTOR BufferCore::RelativePosition() const
{
    const platform::testing::Listener3D& ear = device->listener;
    if (applied.mode == DS3DMODE_HEADRELATIVE)
        return applied.position;
    const D3DVECTOR d = {applied.position.x - ear.position.x, applied.position.y - ear.position.y,
                         applied.position.z - ear.position.z};
    // The frame is left-handed: top (0,1,0) crossed with front (0,0,1) gives right (1,0,0).
    const D3DVECTOR right = Normalised(Cross(ear.top, ear.front));
    const D3DVECTOR up = Normalised(ear.top);
    const D3DVECTOR front = Normalised(ear.front);
    return {Dot(d, right), Dot(d, up), Dot(d, front)};
}

// Distance attenuation (inverse distance with the listener's rolloff between the minimum and maximum
// distance) and left/right balance from the direction. Cones and Doppler are not rendered.
void BufferCore::Spatial(float& left, float& right) const
{
    left = right = 1.0f;
    if (!(flags & DSBCAPS_CTRL3D) || applied.mode == DS3DMODE_DISABLE)
        return;
    const D3DVECTOR rel = RelativePosition();
    float distance = Length(rel);
    float gain = 1.0f;
    if (distance >= applied.maxDistance) {
        if (flags & DSBCAPS_MUTE3DATMAXDISTANCE)
            gain = 0.0f;
        // Attenuation stops growing at the maximum distance; beyond it the gain stays constant
        // unless the mute flag made it 0.
        distance = applied.maxDistance;
    }
    // With minimum 1, rolloff 1 and distance 4 the gain is 1 / (1 + 3) = 0.25. Inside the minimum
    // distance it stays 1, and a minimum of 0 skips the formula, which would otherwise give
    // silence.
    if (distance > applied.minDistance && applied.minDistance > 0.0f)
        gain *=
            applied.minDistance / (applied.minDistance + device->listener.rolloff * (distance - applied.minDistance));
    // Uses the true length again because distance may have been clamped. A balance of 0.5 gives
    // left 0.5 and right 1: the far side is lowered, the near side is never raised.
    const float balance = distance > 0.0f ? std::clamp(rel.x / Length(rel), -1.0f, 1.0f) : 0.0f;
    left = gain * std::min(1.0f, 1.0f - balance);
    right = gain * std::min(1.0f, 1.0f + balance);
}

// Pan lowers only the opposite side: a pan of 1000 scales left by Gain(-1000), about 0.32, and
// leaves right as it is.
void BufferCore::Gains(float& left, float& right) const
{
    float spatialLeft, spatialRight;
    Spatial(spatialLeft, spatialRight);
    const float gain = Gain(volume);
    left = gain * spatialLeft * (pan > 0 ? Gain(-pan) : 1.0f);
    right = gain * spatialRight * (pan < 0 ? Gain(pan) : 1.0f);
}

// frame must be below FrameCount(); nothing checks it here. Mono data feeds both channels.
float BufferCore::Sample(DWORD frame, int channel) const
{
    const uint8_t* p = data->data() + static_cast<size_t>(frame) * format.nBlockAlign;
    const int c = format.nChannels == 2 ? channel : 0;
    // 8-bit samples are unsigned with silence at 128: 0 becomes -32768 and 255 becomes 32512,
    // matching the 16-bit scale.
    if (format.wBitsPerSample == 8)
        return static_cast<float>((static_cast<int>(p[c]) - 128) * 256);
    // Built from bytes, low one first, so host byte order and alignment do not matter: 0x34, 0x12
    // gives 0x1234.
    return static_cast<float>(static_cast<int16_t>(p[2 * c] | (p[2 * c + 1] << 8)));
}

void BufferCore::Mix(float* accumulator, uint32_t frames, DWORD mixRate)
{
    const DWORD frameCount = FrameCount();
    if (frameCount == 0 || mixRate == 0)
        return;
    const DWORD rate = frequency ? frequency : format.nSamplesPerSec;
    // Source frames per output frame in 32.32 fixed point: an 11025 Hz buffer mixed at 22050 Hz
    // steps by 0.5, so every second output is interpolated halfway between two frames.
    const uint64_t step = (static_cast<uint64_t>(rate) << 32) / mixRate;
    const uint64_t end = static_cast<uint64_t>(frameCount) << 32;
    const DWORD align = format.nBlockAlign;
    float left, right;
    Gains(left, right);
    for (uint32_t i = 0; i < frames && playing; ++i) {
        const DWORD frame = static_cast<DWORD>(position >> 32);
        const float t = static_cast<float>(position & 0xFFFFFFFFu) / 4294967296.0f;
        DWORD next = frame + 1;
        // The last frame blends into frame 0 when looping, and otherwise holds its own value
        // rather than reading past the data.
        if (next >= frameCount)
            next = looping ? 0 : frame;
        for (int c = 0; c < 2; ++c) {
            const float s0 = Sample(frame, c);
            const float s = t == 0.0f ? s0 : s0 + (Sample(next, c) - s0) * t;
            accumulator[2 * i + c] += s * (c == 0 ? left : right);
        }
        uint64_t advanced = position + step;
        // Must see the position before it wraps, since Passed recognises a wrap by toByte reaching
        // beyond the size.
        Passed(static_cast<uint64_t>(frame) * align, (advanced >> 32) * align);
        if (advanced >= end) {
            if (!looping) {
                position = 0;
                Halt();
                break;
            }
            // A remainder rather than one subtraction, because a step can be longer than a very
            // short buffer. The fraction survives, so the loop stays in tune.
            advanced %= end;
        }
        position = advanced;
    }
}

}  // namespace dsound

namespace platform {
namespace testing {

// Only Open reads this, so devices already open keep playing.
void SetDeviceAvailable(bool available)
{
    std::lock_guard<std::recursive_mutex> lock(dsound::MixerMutex());
    dsound::Globals().deviceAvailable = available;
}

void SetManualMixing(bool manual)
{
    std::lock_guard<std::recursive_mutex> lock(dsound::MixerMutex());
    dsound::Globals().manualMixing = manual;
}

// Devices with SDL output are skipped, as their own callback advances them. The manual ones share
// one accumulator and are clamped once, as a total.
std::vector<int16_t> Mix(uint32_t frames)
{
    std::vector<float> accumulator(static_cast<size_t>(frames) * 2, 0.0f);
    std::vector<int16_t> out(accumulator.size());
    std::lock_guard<std::recursive_mutex> lock(dsound::MixerMutex());
    for (dsound::DeviceCore* device : dsound::Globals().devices)
        if (device->manual)
            device->MixInto(accumulator.data(), frames);
    dsound::Finish(accumulator, out.data());
    return out;
}

void RunAudioCallback(int16_t* out, uint32_t frames)
{
    dsound::DeviceCore* device;
    {
        std::lock_guard<std::recursive_mutex> lock(dsound::MixerMutex());
        device = dsound::Globals().newest;
    }
    // The lock is released by now, so the device must outlive this call. Without a device, out is
    // left untouched.
    if (device)
        dsound::AudioCallback(device, reinterpret_cast<Uint8*>(out), static_cast<int>(frames * 4));
}

uint32_t MixRate()
{
    std::lock_guard<std::recursive_mutex> lock(dsound::MixerMutex());
    const dsound::DeviceCore* device = dsound::Globals().newest;
    return device ? device->primaryFormat.nSamplesPerSec : 0;
}

void StartCapture()
{
    std::lock_guard<std::recursive_mutex> lock(dsound::MixerMutex());
    dsound::Globals().capture.clear();
    dsound::Globals().capturing = true;
}

std::vector<int16_t> TakeCapture()
{
    std::lock_guard<std::recursive_mutex> lock(dsound::MixerMutex());
    dsound::Globals().capturing = false;
    // The moved-from vector is cleared by the next StartCapture.
    return std::move(dsound::Globals().capture);
}

void LoseAllBuffers()
{
    std::lock_guard<std::recursive_mutex> lock(dsound::MixerMutex());
    for (dsound::DeviceCore* device : dsound::Globals().devices) {
        for (dsound::BufferCore* buffer : device->buffers) {
            // Bypasses Halt, so no stop notification is signalled and position stays put. While
            // lost is set, MixInto skips the buffer even if playing becomes true again.
            buffer->lost = true;
            buffer->playing = false;
        }
    }
}

// Counts stopped and lost buffers too.
int LiveBufferCount()
{
    std::lock_guard<std::recursive_mutex> lock(dsound::MixerMutex());
    int count = 0;
    for (const dsound::DeviceCore* device : dsound::Globals().devices)
        count += static_cast<int>(device->buffers.size());
    return count;
}

}  // namespace testing
}  // namespace platform
