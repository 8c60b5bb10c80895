// The DirectSound device: the device itself, its primary buffer in the requested format and, in 3D mode,
// the 3D listener.
#pragma once

#include <dsound.h>
#include <windows.h>

class CProto;

class CNoltSound {
public:
    CNoltSound();
    virtual ~CNoltSound();
    CNoltSound(const CNoltSound&) = delete;
    CNoltSound& operator=(const CNoltSound&) = delete;

    // 1 or 0. Without a log, the device writes its own "CNoltSound.log".
    int Create(HWND window, DWORD primaryFlags, int channels, int samplesPerSec, int bitsPerSample, CProto* log);
    int Create3D(HWND window, DWORD primaryFlags, int channels, int samplesPerSec, int bitsPerSample, CProto* log);
    void Release();

    // Forwarded to the listener (apply: 0 immediate, 1 deferred); nothing without one.
    void SetListenerPosition(const D3DVECTOR& position, DWORD apply);
    void SetListenerOrientation(const D3DVECTOR& front, const D3DVECTOR& top, DWORD apply);
    void SetListenerVelocity(const D3DVECTOR& velocity, DWORD apply);
    void SetListenerRolloffFactor(float factor, DWORD apply);
    void SetListenerDopplerFactor(float factor, DWORD apply);

    LPDIRECTSOUND GetDirectSound() const { return m_pDirectSound; }
    LPDIRECTSOUND3DLISTENER GetListener() const { return m_pListener; }

private:
    int m_bOwnLog;
    CProto* m_pLog;
    LPDIRECTSOUND m_pDirectSound;
    LPDIRECTSOUNDBUFFER m_pPrimary;
    DSCAPS m_Caps;
    LPDIRECTSOUND3DLISTENER m_pListener;
};
