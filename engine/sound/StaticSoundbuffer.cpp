/*
 * Loads a WAVE file into a DirectSound buffer through a temporary memory mapping, then plays it
 * and changes its volume, frequency and 3D settings. Creating reads the file, builds the buffer
 * from its format and size, and copies the samples in; Restore runs the same read and copy again
 * when DirectSound has lost the memory. The file name and log therefore stay with the buffer, and
 * a duplicate takes them over from its source. The multistatic set owns an array of such buffers
 * and passes calls on to one voice or to all of them. Its copies start empty and have to be filled
 * before they can play.
 */
#include "engine/sound/StaticSoundbuffer.h"

#include "engine/core/SafeRelease.h"

#include <cstring>

#include "engine/frame/Proto.h"
#include "engine/sound/WaveFile.h"

namespace {

// Flags every static buffer gets: static, software mixing, frequency and volume control, accurate cursor.
constexpr DWORD kStaticFlags =
    DSBCAPS_STATIC | DSBCAPS_LOCSOFTWARE | DSBCAPS_CTRLFREQUENCY | DSBCAPS_CTRLVOLUME | DSBCAPS_GETCURRENTPOSITION2;

}  // namespace

// Starts without a buffer, so playback calls return an error and the 3D setters do nothing until
// Create or Duplicate succeeds. The multistatic set needs this default state for its array.
CStaticSoundbuffer::CStaticSoundbuffer()
    : m_pLog(nullptr), m_dwFlags(0), m_pBuffer(nullptr), m_p3DBuffer(nullptr), m_bPlaying(false), m_bStopped(false),
      m_bRewound(false)
{}

CStaticSoundbuffer::~CStaticSoundbuffer() { Release(); }

void CStaticSoundbuffer::Release()
{
    // The 3D interface came from QueryInterface and holds its own reference, so both pointers have
    // to be released. The log pointer is kept, because Release also runs on failure paths.
    SafeRelease(m_p3DBuffer);
    SafeRelease(m_pBuffer);
    m_FileName.clear();
    m_bPlaying = m_bStopped = m_bRewound = false;
}

// Works on m_FileName, so the name must be set before the call. The caller owns the mapping and
// must keep it open until the samples are copied.
bool CStaticSoundbuffer::ReadWave(MappedFile& file, WaveImage& wave, LogLevel level, const char* noWaveText)
{
    // The mapping status is used directly as the index, so the entries must stay in the order of
    // MappedFile::Status.
    static const char* const kMapFailures[] = {
        nullptr,
        "CStaticSoundbuffer::Create(...) Could not open File %s",
        "CStaticSoundbuffer::Create(...) Could create FileMap-Object of File %s",
        "CStaticSoundbuffer::Create(...) View of File %s could not created",
    };
    const MappedFile::Status status = file.Map(m_FileName.c_str());
    if (status != MappedFile::kMapped) {
        NoltLog(m_pLog, LogLevel::kFatal, kMapFailures[status], m_FileName.c_str());
        return false;
    }
    if (!ParseWave(file.Bytes(), file.Size(), wave)) {
        NoltLog(m_pLog, level, noWaveText, m_FileName.c_str());
        return false;
    }
    return true;
}

bool CStaticSoundbuffer::CopyData(const WaveImage& wave)
{
    void* p1 = nullptr;
    void* p2 = nullptr;
    DWORD n1 = 0, n2 = 0;
    // Lock may hand back the range in two pieces if it wraps round the end of the buffer. Starting
    // at 0 in a buffer of exactly dataSize bytes, the first piece covers everything and p2 stays
    // null; the second copy handles the general case.
    if (FAILED(m_pBuffer->Lock(0, wave.dataSize, &p1, &n1, &p2, &n2, 0))) {
        NoltLog(m_pLog, LogLevel::kFatal,
                "CStaticSoundbuffer::Create(...) Data from File %s could not copy into Soundbuffer",
                m_FileName.c_str());
        return false;
    }
    std::memcpy(p1, wave.data, n1);
    if (p2)
        std::memcpy(p2, wave.data + n1, n2);
    m_pBuffer->Unlock(p1, n1, p2, n2);
    return true;
}

int CStaticSoundbuffer::Create(LPDIRECTSOUND device, DWORD flags, const char* file, CProto* log)
{
    // Whatever was loaded before is dropped first, even if the arguments are then refused, so a
    // failed Create leaves the object empty.
    Release();
    if (!log || !device || !file)
        return 0;
    m_pLog = log;
    m_FileName = file;
    MappedFile image;  // unmapped and closed on every way out
    WaveImage wave;
    if (!ReadWave(image, wave, LogLevel::kFatal, "CStaticSoundbuffer::Create(...) File %s is no Wave-File")) {
        Release();
        return 0;
    }
    // DirectSound does not allow pan control on a 3D buffer, and muting at the maximum distance
    // has a meaning only in 3D. For example, CTRL3D with CTRLPAN keeps just CTRL3D, and the flags
    // common to static buffers are then added.
    if (flags & DSBCAPS_CTRL3D)
        flags &= ~DSBCAPS_CTRLPAN;
    else
        flags &= ~DSBCAPS_MUTE3DATMAXDISTANCE;
    m_dwFlags = flags | kStaticFlags;

    DSBUFFERDESC desc{};
    desc.dwSize = sizeof desc;
    desc.dwFlags = m_dwFlags;
    desc.dwBufferBytes = wave.dataSize;
    desc.lpwfxFormat = &wave.format;
    const HRESULT hr = device->CreateSoundBuffer(&desc, &m_pBuffer, nullptr);
    if (FAILED(hr)) {
        NoltLog(m_pLog, LogLevel::kFatal, "File %s --> Next Line", m_FileName.c_str());
        NoltLogDSError(m_pLog, LogLevel::kFatal, "CStaticSoundBuffer::Create(...) Funktion CreateSoundBuffer failed",
                       hr);
        // Cleared so that the Release below cannot touch a pointer left by the failed call.
        m_pBuffer = nullptr;
        Release();
        return 0;
    }
    if (!CopyData(wave)) {
        Release();
        return 0;
    }
    return 1;
}

// Needs an existing buffer made with DSBCAPS_CTRL3D. On failure the pointer is null again, which
// the 3D setters take to mean a 2D sound.
bool CStaticSoundbuffer::Query3D(const char* text)
{
    if (SUCCEEDED(m_pBuffer->QueryInterface(IID_IDirectSound3DBuffer, reinterpret_cast<void**>(&m_p3DBuffer))))
        return true;
    m_p3DBuffer = nullptr;
    NoltLog(m_pLog, LogLevel::kFatal, "%s", text);
    return false;
}

int CStaticSoundbuffer::Create3D(LPDIRECTSOUND device, DWORD flags, const char* file, CProto* log)
{
    if (!Create(device, flags | DSBCAPS_CTRL3D | DSBCAPS_CTRLVOLUME, file, log))
        return 0;
    // A 3D sound is all or nothing: without the interface the finished buffer is given up too.
    if (!Query3D("CStaticSoundBuffer::Create3D(...) IDirectSoundBuffer::QueryInterface(...) failed")) {
        Release();
        return 0;
    }
    return 1;
}

CStaticSoundbuffer* CStaticSoundbuffer::Duplicate(LPDIRECTSOUND device, CStaticSoundbuffer* source)
{
    // Releasing comes before the source is checked, so passing the object itself loses its buffer
    // and returns null.
    Release();
    if (!device || !source || !source->m_pBuffer)
        return nullptr;
    if (FAILED(device->DuplicateSoundBuffer(source->m_pBuffer, &m_pBuffer))) {
        m_pBuffer = nullptr;
        Release();
        return nullptr;
    }
    m_FileName = source->m_FileName;
    m_pLog = source->m_pLog;
    m_dwFlags = source->m_dwFlags;
    // Only the sound buffer is duplicated; the copy asks for a 3D interface of its own, so it can
    // have its own position. The log must already be copied, since Query3D writes to it.
    if (source->m_p3DBuffer &&
        !Query3D("CStaticSoundBuffer::Create3D(...) IDirectSoundBuffer::QueryInterface(...) failed")) {
        Release();
        return nullptr;
    }
    return source;
}

// Starts at the current play cursor and does not move it; Rewind sets it to the start.
HRESULT CStaticSoundbuffer::Play(DWORD flags)
{
    if (!m_pBuffer) {
        NoltLog(m_pLog, LogLevel::kProgress, "Soundpuffer of Sound : %s is empty", m_FileName.c_str());
        return DSERR_INVALIDCALL;
    }
    m_bPlaying = true;
    m_bStopped = m_bRewound = false;
    HRESULT hr = m_pBuffer->Play(0, 0, flags);
    if (hr == DSERR_BUFFERLOST) {
        NoltLog(m_pLog, LogLevel::kProgress, "PS: Lost of Soundbuffer: %s", m_FileName.c_str());
        // One retry only: if the memory or the file cannot be brought back, the caller gets
        // DSERR_BUFFERLOST.
        hr = Restore() ? m_pBuffer->Play(0, 0, flags) : DSERR_BUFFERLOST;
    }
    if (FAILED(hr))
        NoltLogDSError(m_pLog, LogLevel::kError, "Playing Sound failed", hr);
    return hr;
}

HRESULT CStaticSoundbuffer::Stop()
{
    if (!m_pBuffer)
        return DSERR_INVALIDCALL;
    m_bStopped = true;
    m_bPlaying = false;
    return m_pBuffer->Stop();
}

HRESULT CStaticSoundbuffer::Rewind()
{
    if (!m_pBuffer)
        return E_FAIL;
    m_bRewound = true;
    return m_pBuffer->SetCurrentPosition(0);
}

int CStaticSoundbuffer::Restore()
{
    if (!m_pBuffer)
        return 0;
    // This regains the memory but not the samples, so the file must still exist under its stored
    // name to be read again.
    const HRESULT hr = m_pBuffer->Restore();
    if (FAILED(hr)) {
        NoltLogDSError(m_pLog, LogLevel::kError, "CStaticSoundBuffer::Restor() IDirectSoundBuffer::Restore(...) failed",
                       hr);
        return 0;
    }
    MappedFile image;
    WaveImage wave;
    if (!ReadWave(image, wave, LogLevel::kError, "CStaticSoundbuffer::Restore(...) File %s is no Wave-File"))
        return 0;
    return CopyData(wave) ? 1 : 0;
}

// Takes hundredths of a decibel, from 0 for full volume down to -10000 for silence. It depends on
// DSBCAPS_CTRLVOLUME in kStaticFlags, as SetFrequency depends on DSBCAPS_CTRLFREQUENCY.
HRESULT CStaticSoundbuffer::SetVolume(LONG volume)
{
    return m_pBuffer ? m_pBuffer->SetVolume(volume) : DSERR_INVALIDCALL;
}

HRESULT CStaticSoundbuffer::SetFrequency(DWORD frequency)
{
    return m_pBuffer ? m_pBuffer->SetFrequency(frequency) : DSERR_INVALIDCALL;
}

// Takes effect at once, while the setters below let the caller choose: with DS3D_DEFERRED a change
// waits until the listener commits its deferred settings. A 2D buffer ignores all of them.
void CStaticSoundbuffer::Set3DMode(int on)
{
    if (m_p3DBuffer)
        m_p3DBuffer->SetMode(on ? DS3DMODE_NORMAL : DS3DMODE_DISABLE, DS3D_IMMEDIATE);
}

void CStaticSoundbuffer::SetPosition(float x, float y, float z, DWORD apply)
{
    if (m_p3DBuffer)
        m_p3DBuffer->SetPosition(x, y, z, apply);
}

void CStaticSoundbuffer::SetVelocity(float x, float y, float z, DWORD apply)
{
    if (m_p3DBuffer)
        m_p3DBuffer->SetVelocity(x, y, z, apply);
}

void CStaticSoundbuffer::SetMinDistance(float distance, DWORD apply)
{
    if (m_p3DBuffer)
        m_p3DBuffer->SetMinDistance(distance, apply);
}

void CStaticSoundbuffer::SetMaxDistance(float distance, DWORD apply)
{
    if (m_p3DBuffer)
        m_p3DBuffer->SetMaxDistance(distance, apply);
}

void CStaticSoundbuffer::SetConeOrientation(float x, float y, float z, DWORD apply)
{
    if (m_p3DBuffer)
        m_p3DBuffer->SetConeOrientation(x, y, z, apply);
}

// Angles are full cone widths in degrees. With 90 inside and 180 outside, a listener within 45
// degrees of the axis hears normal volume, and one beyond 90 degrees gets the outside volume.
void CStaticSoundbuffer::SetConeAngles(DWORD inside, DWORD outside, DWORD apply)
{
    if (m_p3DBuffer)
        m_p3DBuffer->SetConeAngles(inside, outside, apply);
}

void CStaticSoundbuffer::SetConeOutsideVolume(LONG volume, DWORD apply)
{
    if (m_p3DBuffer)
        m_p3DBuffer->SetConeOutsideVolume(volume, apply);
}

// ---------------------------------------------------------------------------------------------------------

MultiStaticSoundbuffer::MultiStaticSoundbuffer(CProto* log)
    : m_pLog(log), m_pCopies(nullptr), m_nNextVoice(0), m_nCount(0)
{}

MultiStaticSoundbuffer::~MultiStaticSoundbuffer() { Clear(); }

// A count below 1 leaves the set empty, and Play then returns DSERR_UNINITIALIZED. The count is
// stored only after the array exists.
void MultiStaticSoundbuffer::Allocate(int count)
{
    Clear();
    if (count < 1)
        return;
    m_pCopies = new CStaticSoundbuffer[count];
    m_nCount = count;
}

void MultiStaticSoundbuffer::Clear()
{
    // Destroys the copies and releases their buffers, so pointers obtained from GetCopy become
    // invalid.
    delete[] m_pCopies;
    m_pCopies = nullptr;
    m_nCount = 0;
    m_nNextVoice = 0;
}

HRESULT MultiStaticSoundbuffer::Play(DWORD flags, int& voice)
{
    if (m_nCount == 0)
        return DSERR_UNINITIALIZED;
    // Turn order alone decides, with no search for an idle copy: three copies give voices 0, 1, 2,
    // then 0 again even if it is still sounding. The chosen number overwrites voice, so a caller
    // must set it back to -1 to get the next turn. Naming a voice does not advance the turn.
    if (voice == -1) {
        voice = m_nNextVoice;
        m_nNextVoice = (m_nNextVoice + 1) % m_nCount;
    } else if (!ValidVoice(voice)) {
        NoltLog(m_pLog, LogLevel::kError, "MultiStaticSoundbuffer::Play(...) voice %d of %d does not exist", voice,
                m_nCount);
        return DSERR_INVALIDPARAM;
    }
    CStaticSoundbuffer& copy = m_pCopies[voice];
    // The result is dropped because an empty copy fails in the Play below with the same code, and
    // that call logs it.
    copy.Stop();
    return copy.Play(flags);
}

HRESULT MultiStaticSoundbuffer::Stop(int voice)
{
    if (voice != -1)
        return ValidVoice(voice) ? m_pCopies[voice].Stop() : DSERR_INVALIDPARAM;
    HRESULT hr = DS_OK;
    // Every copy is stopped even if an earlier one fails. Failure codes have the top bit set, so
    // the combined value still fails if any copy did; different codes can blend, so test it only
    // with FAILED or SUCCEEDED.
    for (int i = 0; i < m_nCount; ++i)
        hr |= m_pCopies[i].Stop();
    return hr;
}

HRESULT MultiStaticSoundbuffer::SetFrequency(DWORD frequency, int voice)
{
    if (voice != -1)
        return ValidVoice(voice) ? m_pCopies[voice].SetFrequency(frequency) : DSERR_INVALIDPARAM;
    HRESULT hr = DS_OK;
    for (int i = 0; i < m_nCount; ++i)
        hr |= m_pCopies[i].SetFrequency(frequency);
    return hr;
}

// Volume belongs to the whole set, so there is no voice parameter; an empty set returns DS_OK.
HRESULT MultiStaticSoundbuffer::SetVolume(LONG volume)
{
    HRESULT hr = DS_OK;
    for (int i = 0; i < m_nCount; ++i)
        hr |= m_pCopies[i].SetVolume(volume);
    return hr;
}

// The arguments are evaluated again for each copy, so they must have no side effects. An empty set
// makes no calls.
#define NOLT_FOR_EACH_COPY(call)                                                                                       \
    for (int i = 0; i < m_nCount; ++i)                                                                                 \
    m_pCopies[i].call

void MultiStaticSoundbuffer::Set3DMode(int on) { NOLT_FOR_EACH_COPY(Set3DMode(on)); }
void MultiStaticSoundbuffer::SetPosition(float x, float y, float z, DWORD apply)
{
    NOLT_FOR_EACH_COPY(SetPosition(x, y, z, apply));
}
void MultiStaticSoundbuffer::SetVelocity(float x, float y, float z, DWORD apply)
{
    NOLT_FOR_EACH_COPY(SetVelocity(x, y, z, apply));
}
void MultiStaticSoundbuffer::SetMinDistance(float distance, DWORD apply)
{
    NOLT_FOR_EACH_COPY(SetMinDistance(distance, apply));
}
void MultiStaticSoundbuffer::SetMaxDistance(float distance, DWORD apply)
{
    NOLT_FOR_EACH_COPY(SetMaxDistance(distance, apply));
}
void MultiStaticSoundbuffer::SetConeOrientation(float x, float y, float z, DWORD apply)
{
    NOLT_FOR_EACH_COPY(SetConeOrientation(x, y, z, apply));
}
void MultiStaticSoundbuffer::SetConeAngles(DWORD inside, DWORD outside, DWORD apply)
{
    NOLT_FOR_EACH_COPY(SetConeAngles(inside, outside, apply));
}
void MultiStaticSoundbuffer::SetConeOutsideVolume(LONG volume, DWORD apply)
{
    NOLT_FOR_EACH_COPY(SetConeOutsideVolume(volume, apply));
}

#undef NOLT_FOR_EACH_COPY
