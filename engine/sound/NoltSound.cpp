/*
 * Opens a DirectSound device, gives its primary buffer the requested output format and keeps that
 * buffer playing. Create() does the common work, and Create3D() runs it with one more buffer flag
 * and then asks the primary buffer for its 3D listener. Both start from an empty object, and a
 * fatal failure goes through Release(), so the object ends up either usable or empty. The listener
 * setters do nothing until Create3D() has succeeded.
 */
#include "engine/sound/NoltSound.h"

#include "engine/core/SafeRelease.h"

#include "engine/frame/Proto.h"

CNoltSound::CNoltSound()
    : m_bOwnLog(0), m_pLog(nullptr), m_pDirectSound(nullptr), m_pPrimary(nullptr), m_Caps(), m_pListener(nullptr)
{}

CNoltSound::~CNoltSound() { Release(); }

void CNoltSound::Release()
{
    // The listener is an interface of the primary buffer, which came from the device, so the three
    // are let go in reverse order of creation. The log is deleted only when this object owns it.
    SafeRelease(m_pListener);
    SafeRelease(m_pPrimary);
    SafeRelease(m_pDirectSound);
    if (m_bOwnLog)
        delete m_pLog;
    m_pLog = nullptr;
    m_bOwnLog = 0;
}

int CNoltSound::Create(HWND window, DWORD primaryFlags, int channels, int samplesPerSec, int bitsPerSample, CProto* log)
{
    Release();
    m_pLog = LogOrOwn(log, "CNoltSound.log", &m_bOwnLog);
    HRESULT hr = DirectSoundCreate(nullptr, &m_pDirectSound, nullptr);
    if (FAILED(hr)) {
        NoltLogDSError(m_pLog, LogLevel::kFatal, "DirectSoundCreate(...) failed", hr);
        m_pDirectSound = nullptr;
        Release();
        return 0;
    }
    // DirectSound allows SetFormat() on the primary buffer only from the priority level upwards.
    hr = m_pDirectSound->SetCooperativeLevel(window, DSSCL_PRIORITY);
    if (FAILED(hr)) {
        NoltLogDSError(m_pLog, LogLevel::kFatal, "IDirectSound::SetCooperativeLevel(...) failed", hr);
        Release();
        return 0;
    }
    // For a primary buffer the size and format fields must stay zero; the format is set afterwards
    // with SetFormat().
    DSBUFFERDESC desc{};
    desc.dwSize = sizeof desc;
    desc.dwFlags = primaryFlags | DSBCAPS_PRIMARYBUFFER;
    hr = m_pDirectSound->CreateSoundBuffer(&desc, &m_pPrimary, nullptr);
    if (FAILED(hr)) {
        NoltLogDSError(m_pLog, LogLevel::kFatal, "CreateSoundBuffer failed", hr);
        m_pPrimary = nullptr;
        Release();
        return 0;
    }
    WAVEFORMATEX format{};
    format.wFormatTag = WAVE_FORMAT_PCM;
    format.nChannels = static_cast<WORD>(channels);
    format.nSamplesPerSec = static_cast<DWORD>(samplesPerSec);
    format.wBitsPerSample = static_cast<WORD>(bitsPerSample);
    // 16 bits and 2 channels give 16 / 8 * 2 = 4 bytes per frame; at 22050 samples per second that
    // makes 88200 bytes per second.
    format.nBlockAlign = static_cast<WORD>(bitsPerSample / 8 * channels);
    format.nAvgBytesPerSec = format.nBlockAlign * format.nSamplesPerSec;
    hr = m_pPrimary->SetFormat(&format);
    // Not fatal: a refused format is logged and Create() still goes on to return 1.
    if (FAILED(hr))
        NoltLogDSError(m_pLog, LogLevel::kError, "SetFormat failed", hr);
    m_Caps = DSCAPS{};
    m_Caps.dwSize = sizeof m_Caps;
    hr = m_pDirectSound->GetCaps(&m_Caps);
    if (FAILED(hr))
        NoltLogDSError(m_pLog, LogLevel::kError, "IDirectSound::GetCaps(...) failed", hr);
    // A looping primary buffer keeps DirectSound's mixer running while no other buffer plays, so
    // short sounds do not stop and restart it.
    m_pPrimary->Play(0, 0, DSBPLAY_LOOPING);
    NoltLog(m_pLog, LogLevel::kProgress, "DirectSoundobject succesful created");
    return 1;
}

int CNoltSound::Create3D(HWND window, DWORD primaryFlags, int channels, int samplesPerSec, int bitsPerSample,
                         CProto* log)
{
    // A listener can be queried only from a primary buffer made with DSBCAPS_CTRL3D.
    if (!Create(window, primaryFlags | DSBCAPS_CTRL3D, channels, samplesPerSec, bitsPerSample, log))
        return 0;
    if (FAILED(m_pPrimary->QueryInterface(IID_IDirectSound3DListener, reinterpret_cast<void**>(&m_pListener)))) {
        m_pListener = nullptr;
        // Logged before Release(), because that clears m_pLog.
        NoltLog(m_pLog, LogLevel::kFatal, "3D-Listener could not created (old version of DirectX ?)");
        Release();
        return 0;
    }
    NoltLog(m_pLog, LogLevel::kProgress, "3D-Listener-object succesful created");
    return 1;
}

void CNoltSound::SetListenerPosition(const D3DVECTOR& v, DWORD apply)
{
    if (m_pListener)
        m_pListener->SetPosition(v.x, v.y, v.z, apply);
}

void CNoltSound::SetListenerOrientation(const D3DVECTOR& front, const D3DVECTOR& top, DWORD apply)
{
    if (m_pListener)
        m_pListener->SetOrientation(front.x, front.y, front.z, top.x, top.y, top.z, apply);
}

void CNoltSound::SetListenerVelocity(const D3DVECTOR& v, DWORD apply)
{
    if (m_pListener)
        m_pListener->SetVelocity(v.x, v.y, v.z, apply);
}

void CNoltSound::SetListenerRolloffFactor(float factor, DWORD apply)
{
    if (m_pListener)
        m_pListener->SetRolloffFactor(factor, apply);
}

void CNoltSound::SetListenerDopplerFactor(float factor, DWORD apply)
{
    if (m_pListener)
        m_pListener->SetDopplerFactor(factor, apply);
}
