// Audio tracks of the CD in the drive through MCI command strings, and the volume of the CD line through
// the mixer. Without a drive the commands fail silently and the player does nothing audible.
#pragma once

#include <mmsystem.h>
#include <windows.h>

#include <cstdint>

class CCDAudio {
public:
    static constexpr int kMaxMixers = 10;

    CCDAudio();  // opens the drive with track addressing and finds the CD-line volume controls
    virtual ~CCDAudio();
    CCDAudio(const CCDAudio&) = delete;
    CCDAudio& operator=(const CCDAudio&) = delete;

    virtual int GetTrackCount();
    // On success text points to the reply ("mm:ss" of the track) and the result is 1; else 0.
    virtual int GetTrackLength(char*& text, int track);
    int GetNumTracks() { return GetTrackCount(); }

    void SetNotifyWindow(HWND window) { m_hNotifyWindow = window; }
    void Play(int track, int loop);
    void Stop();
    int IsPlaying();
    // 0 to 65535; 0 when no control was found or the read fails.
    DWORD GetVolume();
    void SetVolume(DWORD value);

    int GetMixerCount() const { return m_nMixerCount; }
    int GetTrack() const { return m_nTrack; }
    int GetLoop() const { return m_bLoop; }

private:
    struct MixerControl {
        uint32_t mixer;
        uint32_t control;
    };

    MCIERROR Send(const char* command);
    void ScanMixers();

    int m_nMixerCount;
    MixerControl m_Mixers[kMaxMixers];
    HWND m_hNotifyWindow;
    char m_szReply[256];
    int m_bLoop;
    int m_nTrack;
};
