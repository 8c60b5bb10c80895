// The DirectSound objects: the device, its primary buffer and 3D listener, and secondary buffers, which
// answer for their 3D and notification interfaces too (one object, one reference count).
#include <SDL.h>

#include <algorithm>
#include <atomic>

#include "dsound/LockStaging.h"
#include "dsound/Mixer.h"
#include "win32/RefCounted.h"

// Implements DirectSound objects as thin fronts over shared core state. DirectSoundCreate opens a
// DeviceCore, and the device object, primary buffer, listeners and secondary buffers hold shared
// references to it, so it lasts until the last of them goes. A cooperative level must be set
// before buffers can be created. Secondary buffers register their BufferCore in the device's list,
// and most state changes are made under the mixer mutex. 3D settings exist in a pending and an
// applied copy, which CommitDeferredSettings brings together for the listener and the listed
// buffers.
const GUID IID_IDirectSound3DListener = {0x279AFA84, 0x4981, 0x11CE, {0xA5, 0x21, 0x00, 0x20, 0xAF, 0x0B, 0xE5, 0x60}};
const GUID IID_IDirectSound3DBuffer = {0x279AFA86, 0x4981, 0x11CE, {0xA5, 0x21, 0x00, 0x20, 0xAF, 0x0B, 0xE5, 0x60}};
const GUID IID_IDirectSoundNotify = {0xB0210783, 0x89CD, 0x11D0, {0xAF, 0x08, 0x00, 0xA0, 0xC9, 0x25, 0xCD, 0x16}};

namespace dsound {
namespace {

using MixerLock = std::lock_guard<std::recursive_mutex>;

// Accepts 8-bit or 16-bit PCM, mono or stereo, within the DirectSound rate limits. The block size
// must agree with the rest: 16-bit stereo needs 2 * 16 / 8 = 4 bytes. This also guarantees a
// nonzero nBlockAlign, which later code divides by.
bool ValidFormat(const WAVEFORMATEX& f)
{
    return f.wFormatTag == WAVE_FORMAT_PCM && (f.nChannels == 1 || f.nChannels == 2) &&
           (f.wBitsPerSample == 8 || f.wBitsPerSample == 16) && f.nSamplesPerSec >= DSBFREQUENCY_MIN &&
           f.nSamplesPerSec <= DSBFREQUENCY_MAX && f.nBlockAlign == f.nChannels * f.wBitsPerSample / 8;
}

// Edits the listener settings stored in the DeviceCore. It keeps no settings of its own, so
// several listeners on one device see and change the same values.
class Listener final : public win32::RefCounted<IDirectSound3DListener> {
public:
    explicit Listener(std::shared_ptr<DeviceCore> device) : m_pDevice(std::move(device)) {}
    HRESULT QueryInterface(REFIID riid, void** object) override
    {
        return Answer(riid == IID_IDirectSound3DListener ? static_cast<IDirectSound3DListener*>(this) : nullptr,
                      object);
    }

    HRESULT SetDopplerFactor(float factor, DWORD apply) override
    {
        return Set(apply, [factor](platform::testing::Listener3D& l) { l.doppler = factor; });
    }
    HRESULT SetOrientation(float fx, float fy, float fz, float tx, float ty, float tz, DWORD apply) override
    {
        return Set(apply, [=](platform::testing::Listener3D& l) {
            l.front = {fx, fy, fz};
            l.top = {tx, ty, tz};
        });
    }
    HRESULT SetPosition(float x, float y, float z, DWORD apply) override
    {
        return Set(apply, [=](platform::testing::Listener3D& l) { l.position = {x, y, z}; });
    }
    HRESULT SetRolloffFactor(float factor, DWORD apply) override
    {
        // Both ends are allowed: 0 and 10 pass, while a value outside them leaves both copies of
        // the settings as they were.
        if (factor < 0.0f || factor > 10.0f)
            return DSERR_INVALIDPARAM;
        return Set(apply, [factor](platform::testing::Listener3D& l) { l.rolloff = factor; });
    }
    HRESULT SetVelocity(float x, float y, float z, DWORD apply) override
    {
        return Set(apply, [=](platform::testing::Listener3D& l) { l.velocity = {x, y, z}; });
    }
    // Copies whole pending structures, so settings that were not deferred are simply written again
    // with equal values. One lock covers the listener and the buffers, so no other holder of the
    // mutex sees half of the commit.
    HRESULT CommitDeferredSettings() override
    {
        MixerLock lock(MixerMutex());
        m_pDevice->listener = m_pDevice->listenerPending;
        for (BufferCore* buffer : m_pDevice->buffers)
            buffer->applied = buffer->pending;
        return DS_OK;
    }

    DeviceCore& Device() { return *m_pDevice; }

private:
    ~Listener() override = default;

    // The change is made to the pending copy even when it is immediate; otherwise the next commit
    // would bring back the older pending value. Any apply value other than DS3D_IMMEDIATE is
    // treated as deferred. An immediate change applies just its own field, so other deferred
    // fields keep waiting for the commit.
    template <class Change>
    HRESULT Set(DWORD apply, Change change)
    {
        MixerLock lock(MixerMutex());
        change(m_pDevice->listenerPending);
        if (apply == DS3D_IMMEDIATE)
            change(m_pDevice->listener);
        return DS_OK;
    }

    std::shared_ptr<DeviceCore> m_pDevice;
};

// Stands for the device's output format and serves as the way to the listener. It holds no sample
// data: Lock is refused, the cursors read 0, and volume, pan and frequency cannot be set here.
class PrimaryBuffer final : public win32::RefCounted<IDirectSoundBuffer> {
public:
    explicit PrimaryBuffer(std::shared_ptr<DeviceCore> device) : m_pDevice(std::move(device)) {}
    HRESULT QueryInterface(REFIID riid, void** object) override
    {
        if (!object)
            return E_POINTER;
        *object = nullptr;
        // The listener is available only if the latest primary buffer was created with
        // DSBCAPS_CTRL3D. Each successful query makes a new Listener object with its own reference
        // count.
        if (riid != IID_IDirectSound3DListener || !m_pDevice->primary3D)
            return E_NOINTERFACE;
        *object = static_cast<IDirectSound3DListener*>(new Listener(m_pDevice));
        return S_OK;
    }

    HRESULT GetCurrentPosition(LPDWORD play, LPDWORD write) override
    {
        if (play)
            *play = 0;
        if (write)
            *write = 0;
        return DS_OK;
    }
    HRESULT GetVolume(LPLONG volume) override { return Get(volume, 0); }
    HRESULT GetPan(LPLONG pan) override { return Get(pan, 0); }
    HRESULT GetFrequency(LPDWORD frequency) override
    {
        MixerLock lock(MixerMutex());
        return Get(frequency, m_pDevice->primaryFormat.nSamplesPerSec);
    }
    HRESULT GetStatus(LPDWORD status) override
    {
        // Play insists on looping, so a playing primary buffer reports both bits.
        return Get(status, m_bPlaying ? DSBSTATUS_PLAYING | DSBSTATUS_LOOPING : 0u);
    }
    HRESULT Lock(DWORD, DWORD, LPVOID*, LPDWORD, LPVOID*, LPDWORD, DWORD) override { return DSERR_PRIOLEVELNEEDED; }
    HRESULT Play(DWORD, DWORD, DWORD flags) override
    {
        if (!(flags & DSBPLAY_LOOPING))
            return DSERR_INVALIDPARAM;
        m_bPlaying = true;
        return DS_OK;
    }
    HRESULT SetCurrentPosition(DWORD) override { return DSERR_INVALIDCALL; }
    HRESULT SetFormat(LPCWAVEFORMATEX format) override
    {
        if (!format || !ValidFormat(*format))
            return DSERR_BADFORMAT;
        {
            // The inner block releases the mutex before SetRate is called. The level check comes
            // before the first write, so a caller below DSSCL_PRIORITY leaves the stored format
            // unchanged.
            MixerLock lock(MixerMutex());
            if (m_pDevice->cooperativeLevel < DSSCL_PRIORITY)
                return DSERR_PRIOLEVELNEEDED;
            m_pDevice->primaryFormat = *format;
            // Only the fixed structure is copied, so the stored format must not claim extra bytes
            // after it.
            m_pDevice->primaryFormat.cbSize = 0;
        }
        return m_pDevice->SetRate(format->nSamplesPerSec) ? DS_OK : DSERR_GENERIC;
    }
    HRESULT SetVolume(LONG) override { return DSERR_CONTROLUNAVAIL; }
    HRESULT SetPan(LONG) override { return DSERR_CONTROLUNAVAIL; }
    HRESULT SetFrequency(DWORD) override { return DSERR_CONTROLUNAVAIL; }
    HRESULT Stop() override
    {
        m_bPlaying = false;
        return DS_OK;
    }
    HRESULT Unlock(LPVOID, DWORD, LPVOID, DWORD) override { return DSERR_INVALIDCALL; }
    HRESULT Restore() override { return DS_OK; }

private:
    ~PrimaryBuffer() override = default;

    template <class T>
    static HRESULT Get(T* out, T value)
    {
        if (!out)
            return DSERR_INVALIDPARAM;
        *out = value;
        return DS_OK;
    }

    std::shared_ptr<DeviceCore> m_pDevice;
    // Atomic because Play, Stop and GetStatus use it without taking the mixer mutex.
    std::atomic<bool> m_bPlaying{false};
};

// Holds a playable buffer whose state lives in a BufferCore that the device lists by address.
// Control methods check the creation flags and then change the core under the mixer mutex. Sample
// writes go through a staging area between Lock and Unlock, and the 3D setters keep the same
// pending and applied pair as the listener.
class SecondaryBuffer final : public win32::RefCounted<IDirectSoundBuffer, IDirectSound3DBuffer, IDirectSoundNotify> {
public:
    SecondaryBuffer(std::shared_ptr<DeviceCore> device, std::shared_ptr<std::vector<uint8_t>> data,
                    const WAVEFORMATEX& format, DWORD flags)
    {
        m_Core.device = std::move(device);
        m_Core.data = std::move(data);
        m_Core.format = format;
        m_Core.format.cbSize = 0;
        m_Core.flags = flags;
        DefaultParams3D(m_Core.applied);
        // Both copies start equal, so a commit before any 3D call does not alter the buffer.
        m_Core.pending = m_Core.applied;
        MixerLock lock(MixerMutex());
        // Registration comes last, after the core is filled in, so code walking the list under the
        // mutex does not meet a half-built entry.
        m_Core.device->buffers.push_back(&m_Core);
    }

    // The copy shares the sample vector, so data written through one buffer is heard in the other
    // too. Volume, pan and frequency carry over; the 3D parameters start from the defaults again.
    // The constructor locks the mixer mutex a second time on this thread, which works because the
    // mutex is recursive.
    SecondaryBuffer* Duplicate()
    {
        MixerLock lock(MixerMutex());
        auto* copy = new SecondaryBuffer(m_Core.device, m_Core.data, m_Core.format, m_Core.flags);
        copy->m_Core.volume = m_Core.volume;
        copy->m_Core.pan = m_Core.pan;
        copy->m_Core.frequency = m_Core.frequency;
        return copy;
    }
    BufferCore& Core() { return m_Core; }

    HRESULT QueryInterface(REFIID riid, void** object) override
    {
        // Each interface is a separate base with its own address inside the object, so the cast to
        // the exact interface must happen before the pointer becomes a void pointer. An interface
        // is answered only if the buffer was created with the matching control flag.
        void* self = nullptr;
        if (riid == IID_IDirectSound3DBuffer && (m_Core.flags & DSBCAPS_CTRL3D))
            self = static_cast<IDirectSound3DBuffer*>(this);
        else if (riid == IID_IDirectSoundNotify && (m_Core.flags & DSBCAPS_CTRLPOSITIONNOTIFY))
            self = static_cast<IDirectSoundNotify*>(this);
        return Answer(self, object);
    }

    // IDirectSoundBuffer
    HRESULT GetCurrentPosition(LPDWORD play, LPDWORD write) override
    {
        MixerLock lock(MixerMutex());
        // One cursor serves as both play and write position, so the two reported values are equal.
        // Either output may be null.
        const DWORD cursor = m_Core.PlayCursor();
        if (play)
            *play = cursor;
        if (write)
            *write = cursor;
        return DS_OK;
    }
    HRESULT GetVolume(LPLONG volume) override { return Read(volume, DSBCAPS_CTRLVOLUME, m_Core.volume); }
    HRESULT GetPan(LPLONG pan) override { return Read(pan, DSBCAPS_CTRLPAN, m_Core.pan); }
    HRESULT GetFrequency(LPDWORD frequency) override
    {
        // A stored frequency of 0 means the original rate, so the format's own sample rate is
        // reported in its place.
        return Read(frequency, DSBCAPS_CTRLFREQUENCY,
                    m_Core.frequency ? m_Core.frequency : m_Core.format.nSamplesPerSec);
    }
    HRESULT GetStatus(LPDWORD status) override
    {
        if (!status)
            return DSERR_INVALIDPARAM;
        MixerLock lock(MixerMutex());
        *status = (m_Core.playing ? DSBSTATUS_PLAYING : 0u) |
                  (m_Core.playing && m_Core.looping ? DSBSTATUS_LOOPING : 0u) |
                  (m_Core.lost ? DSBSTATUS_BUFFERLOST : 0u);
        return DS_OK;
    }
    // Locks a range of the ring of sample bytes, which may wrap past the end and is then returned
    // in two parts. The pointers lead into the staging copy, so the owner must call Unlock to have
    // the written bytes committed.
    HRESULT Lock(DWORD offset, DWORD bytes, LPVOID* audio1, LPDWORD bytes1, LPVOID* audio2, LPDWORD bytes2,
                 DWORD flags) override
    {
        if (!audio1 || !bytes1)
            return DSERR_INVALIDPARAM;
        MixerLock lock(MixerMutex());
        const DWORD size = static_cast<DWORD>(m_Core.data->size());
        if (m_Core.lost)
            return DSERR_BUFFERLOST;
        if (flags & DSBLOCK_FROMWRITECURSOR)
            offset = m_Core.PlayCursor();
        // Comes after the cursor flag and overrides it: when both are given, the lock starts at 0
        // and covers the whole buffer.
        if (flags & DSBLOCK_ENTIREBUFFER) {
            offset = 0;
            bytes = size;
        }
        if (offset >= size || bytes == 0 || bytes > size)
            return DSERR_INVALIDPARAM;
        // The first part runs to the end of the buffer at most. With a size of 1000, an offset of
        // 900 and 300 bytes, the first part is 100 bytes and the remaining 200 belong to the
        // buffer's start.
        const DWORD first = std::min(bytes, size - offset);
        // A wrapping lock needs somewhere to return its second part, so it is refused when either
        // output is missing; a lock that fits in one part may leave both null.
        if (first < bytes && (!audio2 || !bytes2))
            return DSERR_INVALIDPARAM;
        uint8_t* copy = m_Staging.Open(*m_Core.data, offset, first, bytes);
        *audio1 = copy;
        *bytes1 = first;
        // The two parts lie next to each other in the staging copy, so the second begins right
        // after the first even though it belongs at offset 0 of the buffer.
        if (audio2)
            *audio2 = first < bytes ? copy + first : nullptr;
        if (bytes2)
            *bytes2 = bytes - first;
        return DS_OK;
    }
    HRESULT Play(DWORD, DWORD, DWORD flags) override
    {
        MixerLock lock(MixerMutex());
        if (m_Core.lost)
            return DSERR_BUFFERLOST;
        // Playback goes on from the stored position, since Play does not rewind. Calling it on a
        // playing buffer just updates the looping flag.
        m_Core.looping = (flags & DSBPLAY_LOOPING) != 0;
        m_Core.playing = true;
        return DS_OK;
    }
    HRESULT SetCurrentPosition(DWORD position) override
    {
        MixerLock lock(MixerMutex());
        if (position >= m_Core.data->size())
            return DSERR_INVALIDPARAM;
        // The position is kept as a frame number in the upper 32 bits with the lower 32 cleared.
        // For 4-byte frames, byte 4098 becomes frame 1024, so an offset inside a frame rounds down
        // to its start.
        m_Core.position = static_cast<uint64_t>(position / m_Core.format.nBlockAlign) << 32;
        return DS_OK;
    }
    HRESULT SetFormat(LPCWAVEFORMATEX) override { return DSERR_INVALIDCALL; }
    HRESULT SetVolume(LONG volume) override
    {
        if (volume < DSBVOLUME_MIN || volume > DSBVOLUME_MAX)
            return DSERR_INVALIDPARAM;
        return Write(DSBCAPS_CTRLVOLUME, [&] { m_Core.volume = volume; });
    }
    HRESULT SetPan(LONG pan) override
    {
        if (pan < DSBPAN_LEFT || pan > DSBPAN_RIGHT)
            return DSERR_INVALIDPARAM;
        return Write(DSBCAPS_CTRLPAN, [&] { m_Core.pan = pan; });
    }
    HRESULT SetFrequency(DWORD frequency) override
    {
        // DSBFREQUENCY_ORIGINAL is 0 and lies below the minimum, so it needs its own exception to
        // pass the range check.
        if (frequency != DSBFREQUENCY_ORIGINAL && (frequency < DSBFREQUENCY_MIN || frequency > DSBFREQUENCY_MAX))
            return DSERR_INVALIDPARAM;
        return Write(DSBCAPS_CTRLFREQUENCY, [&] { m_Core.frequency = frequency; });
    }
    HRESULT Stop() override
    {
        MixerLock lock(MixerMutex());
        m_Core.Halt();
        return DS_OK;
    }
    HRESULT Unlock(LPVOID audio1, DWORD bytes1, LPVOID, DWORD bytes2) override
    {
        MixerLock lock(MixerMutex());
        // A lost buffer's memory went with the device: the owner writes again after Restore.
        const bool committed = m_Staging.Commit(audio1, bytes1, bytes2, m_Core.lost ? nullptr : m_Core.data.get());
        return committed ? DS_OK : DSERR_INVALIDPARAM;
    }
    HRESULT Restore() override
    {
        MixerLock lock(MixerMutex());
        if (m_Core.lost) {
            // The memory of a lost buffer is gone: the owner writes its data again.
            std::fill(m_Core.data->begin(), m_Core.data->end(), m_Core.format.wBitsPerSample == 8 ? 0x80 : 0);
            m_Core.lost = false;
        }
        return DS_OK;
    }

    // IDirectSound3DBuffer
    HRESULT SetConeAngles(DWORD inside, DWORD outside, DWORD apply) override
    {
        // Equal angles are allowed; an inside angle wider than the outside one is not. The test
        // looks at this call's two values together, so they are stored as a pair.
        if (inside > 360 || outside > 360 || inside > outside)
            return DSERR_INVALIDPARAM;
        return Set3D(apply, [=](platform::testing::Params3D& p) {
            p.coneInside = inside;
            p.coneOutside = outside;
        });
    }
    HRESULT SetConeOrientation(float x, float y, float z, DWORD apply) override
    {
        return Set3D(apply, [=](platform::testing::Params3D& p) { p.coneOrientation = {x, y, z}; });
    }
    HRESULT SetConeOutsideVolume(LONG volume, DWORD apply) override
    {
        if (volume < DSBVOLUME_MIN || volume > DSBVOLUME_MAX)
            return DSERR_INVALIDPARAM;
        return Set3D(apply, [=](platform::testing::Params3D& p) { p.coneOutsideVolume = volume; });
    }
    HRESULT SetMaxDistance(float distance, DWORD apply) override
    {
        // Written as a negated comparison so that NaN is rejected along with zero and negative
        // distances.
        if (!(distance > 0.0f))
            return DSERR_INVALIDPARAM;
        return Set3D(apply, [=](platform::testing::Params3D& p) { p.maxDistance = distance; });
    }
    HRESULT SetMinDistance(float distance, DWORD apply) override
    {
        if (!(distance > 0.0f))
            return DSERR_INVALIDPARAM;
        return Set3D(apply, [=](platform::testing::Params3D& p) { p.minDistance = distance; });
    }
    HRESULT SetMode(DWORD mode, DWORD apply) override
    {
        // The modes are numbered from 0 with DS3DMODE_DISABLE the highest, so one comparison
        // covers the range.
        if (mode > DS3DMODE_DISABLE)
            return DSERR_INVALIDPARAM;
        return Set3D(apply, [=](platform::testing::Params3D& p) { p.mode = mode; });
    }
    HRESULT SetPosition(float x, float y, float z, DWORD apply) override
    {
        return Set3D(apply, [=](platform::testing::Params3D& p) { p.position = {x, y, z}; });
    }
    HRESULT SetVelocity(float x, float y, float z, DWORD apply) override
    {
        return Set3D(apply, [=](platform::testing::Params3D& p) { p.velocity = {x, y, z}; });
    }

    // IDirectSoundNotify
    HRESULT SetNotificationPositions(DWORD count, LPCDSBPOSITIONNOTIFY positions) override
    {
        if (count > 0 && !positions)
            return DSERR_INVALIDPARAM;
        MixerLock lock(MixerMutex());
        // The list can be replaced only while the buffer is stopped, so positions do not change
        // under a running playback.
        if (m_Core.playing)
            return DSERR_INVALIDCALL;
        // Every position is checked before the list is touched, so one bad offset leaves the
        // previous notifications in place. DSBPN_OFFSETSTOP is a marker and not a byte offset,
        // hence its exemption from the size check. A count of 0 passes straight through and clears
        // the list.
        for (DWORD i = 0; i < count; ++i)
            if (positions[i].dwOffset != DSBPN_OFFSETSTOP && positions[i].dwOffset >= m_Core.data->size())
                return DSERR_INVALIDPARAM;
        m_Core.notifications.assign(positions, positions + count);
        return DS_OK;
    }

private:
    ~SecondaryBuffer() override
    {
        std::shared_ptr<DeviceCore> device;  // the device may go with the last buffer, outside the lock
        // Declared after the device pointer, so it is destroyed first: the mutex is released
        // before the local reference is dropped.
        MixerLock lock(MixerMutex());
        device = m_Core.device;
        auto& list = device->buffers;
        // The list holds the plain address of m_Core, which must be gone before the core's memory
        // is freed.
        list.erase(std::remove(list.begin(), list.end(), &m_Core), list.end());
        // Leaves the local pointer as this buffer's remaining reference, so the core member cannot
        // be what destroys the device while the lock is held.
        m_Core.device.reset();
    }

    // Returns a control's value if the buffer was created with that control. The flags are set in
    // the constructor, so they are tested before locking.
    template <class T>
    HRESULT Read(T* out, DWORD control, T value)
    {
        if (!out)
            return DSERR_INVALIDPARAM;
        if (!(m_Core.flags & control))
            return DSERR_CONTROLUNAVAIL;
        MixerLock lock(MixerMutex());
        *out = value;
        return DS_OK;
    }
    // Runs the change under the mixer mutex, but refuses it if the buffer lacks the control flag.
    // The setters check their ranges before they get here, so a value out of range is reported
    // ahead of a missing control.
    template <class Change>
    HRESULT Write(DWORD control, Change change)
    {
        if (!(m_Core.flags & control))
            return DSERR_CONTROLUNAVAIL;
        MixerLock lock(MixerMutex());
        change();
        return DS_OK;
    }
    // Same rule as the listener's Set: pending is changed in either case, so a later commit does
    // not undo an immediate change.
    template <class Change>
    HRESULT Set3D(DWORD apply, Change change)
    {
        MixerLock lock(MixerMutex());
        change(m_Core.pending);
        if (apply == DS3D_IMMEDIATE)
            change(m_Core.applied);
        return DS_OK;
    }

    // Its address is in the device's buffer list from construction to destruction, so this object
    // must not be moved or copied.
    BufferCore m_Core;
    LockStaging m_Staging;
};

// Creates and duplicates buffers on one device, and holds the cooperative level gate that buffer
// creation depends on. Buffers take their own reference to the core, so they can outlive this
// object.
class DirectSound final : public win32::RefCounted<IDirectSound> {
public:
    explicit DirectSound(std::shared_ptr<DeviceCore> device) : m_pDevice(std::move(device)) {}

    HRESULT CreateSoundBuffer(LPCDSBUFFERDESC description, LPDIRECTSOUNDBUFFER* buffer, LPUNKNOWN outer) override
    {
        if (!buffer || !description || description->dwSize < sizeof(DSBUFFERDESC))
            return DSERR_INVALIDPARAM;
        *buffer = nullptr;
        if (outer)
            return DSERR_NOAGGREGATION;
        if (!m_pDevice->cooperativeLevel)
            return DSERR_PRIOLEVELNEEDED;
        const DWORD flags = description->dwFlags;
        if (flags & DSBCAPS_PRIMARYBUFFER) {
            // A primary buffer has no size or format in its description; the format is set
            // afterwards through its SetFormat.
            if (description->dwBufferBytes != 0 || description->lpwfxFormat)
                return DSERR_INVALIDPARAM;
            // This flag belongs to the device, so creating another primary buffer without
            // DSBCAPS_CTRL3D also stops earlier ones from answering for the listener.
            m_pDevice->primary3D = (flags & DSBCAPS_CTRL3D) != 0;
            *buffer = new PrimaryBuffer(m_pDevice);
            return DS_OK;
        }
        const WAVEFORMATEX* format = description->lpwfxFormat;
        if (!format || !ValidFormat(*format))
            return DSERR_BADFORMAT;
        const DWORD bytes = description->dwBufferBytes;
        // The size must be a whole number of frames: with 4-byte frames 1000 bytes pass and 1002
        // do not. The format was checked above, so the divisor is not 0.
        if (bytes < DSBSIZE_MIN || bytes > DSBSIZE_MAX || bytes % format->nBlockAlign != 0)
            return DSERR_INVALIDPARAM;
        // A 3D buffer must be mono and cannot also have pan control.
        if ((flags & DSBCAPS_CTRL3D) && (format->nChannels != 1 || (flags & DSBCAPS_CTRLPAN)))
            return DSERR_INVALIDPARAM;
        if ((flags & DSBCAPS_LOCHARDWARE) && (flags & DSBCAPS_LOCSOFTWARE))
            return DSERR_INVALIDPARAM;
        // New buffers start out silent, with the same fill values that Restore uses.
        auto data = std::make_shared<std::vector<uint8_t>>(bytes, format->wBitsPerSample == 8 ? 0x80 : 0);
        *buffer = new SecondaryBuffer(m_pDevice, std::move(data), *format, flags);
        return DS_OK;
    }
    HRESULT GetCaps(LPDSCAPS caps) override
    {
        if (!caps || caps->dwSize != sizeof(DSCAPS))
            return DSERR_INVALIDPARAM;
        // Clears the fields not set below, so the caller does not read its own leftover values;
        // the size is then put back because the clear wiped it.
        ZeroMemory(caps, sizeof(DSCAPS));
        caps->dwSize = sizeof(DSCAPS);
        caps->dwMinSecondarySampleRate = DSBFREQUENCY_MIN;
        caps->dwMaxSecondarySampleRate = DSBFREQUENCY_MAX;
        caps->dwPrimaryBuffers = 1;
        return DS_OK;
    }
    HRESULT DuplicateSoundBuffer(LPDIRECTSOUNDBUFFER original, LPDIRECTSOUNDBUFFER* duplicate) override
    {
        if (!duplicate)
            return DSERR_INVALIDPARAM;
        *duplicate = nullptr;
        // The cast fails for a primary buffer and for null, so both are turned down and the output
        // stays null.
        auto* source = dynamic_cast<SecondaryBuffer*>(original);
        if (!source)
            return DSERR_INVALIDCALL;
        *duplicate = source->Duplicate();
        return DS_OK;
    }
    HRESULT SetCooperativeLevel(HWND, DWORD level) override
    {
        // The levels are ordered numbers, which this range check and the priority comparison in
        // the primary buffer's SetFormat both rely on.
        if (level < DSSCL_NORMAL || level > DSSCL_WRITEPRIMARY)
            return DSERR_INVALIDPARAM;
        MixerLock lock(MixerMutex());
        m_pDevice->cooperativeLevel = level;
        return DS_OK;
    }

private:
    ~DirectSound() override = default;

    std::shared_ptr<DeviceCore> m_pDevice;
};

}  // namespace
}  // namespace dsound

HRESULT DirectSoundCreate(const GUID* device, LPDIRECTSOUND* directSound, LPUNKNOWN outer)
{
    if (!directSound)
        return DSERR_INVALIDPARAM;
    *directSound = nullptr;
    if (outer)
        return DSERR_NOAGGREGATION;
    // Only the default device, asked for with a null GUID, is offered.
    if (device)
        return DSERR_NODRIVER;
    auto core = std::make_shared<dsound::DeviceCore>();
    // If opening fails, the shared pointer frees the core on return and the caller's pointer stays
    // null.
    if (!core->Open(dsound::ManualMixingRequested()))
        return DSERR_NODRIVER;
    *directSound = new dsound::DirectSound(std::move(core));
    return DS_OK;
}

namespace platform {
namespace testing {

// Copies a buffer's 3D state for tests, taking both copies under one lock so that they belong to
// the same moment. Either output may be null. An object of another class gives false and leaves
// the outputs untouched.
bool Get3DState(IDirectSound3DBuffer* buffer, Params3D* applied, Params3D* pending)
{
    auto* object = dynamic_cast<dsound::SecondaryBuffer*>(buffer);
    if (!object)
        return false;
    std::lock_guard<std::recursive_mutex> lock(dsound::MixerMutex());
    if (applied)
        *applied = object->Core().applied;
    if (pending)
        *pending = object->Core().pending;
    return true;
}

// The state read here belongs to the device, so any listener on the same device gives the same
// answer.
bool GetListenerState(IDirectSound3DListener* listener, Listener3D* applied, Listener3D* pending)
{
    auto* object = dynamic_cast<dsound::Listener*>(listener);
    if (!object)
        return false;
    std::lock_guard<std::recursive_mutex> lock(dsound::MixerMutex());
    if (applied)
        *applied = object->Device().listener;
    if (pending)
        *pending = object->Device().listenerPending;
    return true;
}

}  // namespace testing
}  // namespace platform
