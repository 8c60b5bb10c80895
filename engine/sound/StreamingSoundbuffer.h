// An Ogg Vorbis file played through a DirectSound buffer much shorter than the sound. The buffer is cut
// into segments; the buffer's position notifications wake a worker thread each time the play cursor
// leaves a segment, and the worker decodes the next stretch of the file into the segment just played.
// A looping stream rewinds the decoder at the end of the file; a non-looping stream writes silence after
// its last sample and stops once that sample has been heard.
#pragma once

#include <dsound.h>
#include <vorbis/vorbisfile.h>
#include <windows.h>

#include <atomic>
#include <cstdio>
#include <string>

class CStreamingSoundbuffer {
public:
    CStreamingSoundbuffer();
    virtual ~CStreamingSoundbuffer();
    CStreamingSoundbuffer(const CStreamingSoundbuffer&) = delete;
    CStreamingSoundbuffer& operator=(const CStreamingSoundbuffer&) = delete;

    // 0 or an error (E_FAIL when the file cannot be opened, else the decoder's or DirectSound's error).
    // Without a device (no sound) the stream opens silent: 0, and it plays nothing.
    HRESULT Open(LPDIRECTSOUND device, const char* path, float seconds, int segmentCount);
    // The form the game logic calls; flags are not used.
    HRESULT Open(LPDIRECTSOUND device, DWORD flags, const char* path, float seconds, int segmentCount);
    // Starts from the beginning of the file; 0 or an error.
    HRESULT Play(int loop);
    // When playing: stops at position 0 and rewinds the decoder. Called from any thread but the worker,
    // it returns once the worker has ended, so that the caller may close or reopen the stream at once.
    HRESULT Stop();
    int IsPlaying() const { return m_bPlaying.load(); }
    void SetVolume(LONG volume);
    // Stops, waits for the worker to end, and releases everything.
    void Close();

    DWORD GetSegmentSize() const { return m_dwSegmentSize; }
    DWORD GetBufferSize() const { return m_dwBufferSize; }
    LPDIRECTSOUNDBUFFER GetBuffer() const { return m_pBuffer; }

private:
    static DWORD WINAPI WorkerMain(LPVOID stream);
    DWORD Work();
    // Play under the lock: prefills the buffer, starts the worker and the buffer.
    HRESULT Start(int loop);
    void OnSegmentEvent();
    // Decodes into the stretch; true when the decoder ran dry before the stretch was full.
    bool Fill(uint8_t* stretch, DWORD bytes);
    bool FillLocked(DWORD offset, DWORD bytes);
    void JoinWorker();
    HRESULT Fail(HRESULT result);

    std::string m_FileName;
    LPDIRECTSOUNDBUFFER m_pBuffer;
    LPDIRECTSOUNDNOTIFY m_pNotify;
    FILE* m_pFile;
    OggVorbis_File m_Decoder;
    bool m_bDecoderOpen;
    bool m_bSilent;
    HANDLE m_hSegmentEvent;
    HANDLE m_hStopEvent;
    HANDLE m_hWorker;
    DWORD m_dwWorkerId;
    std::atomic<int> m_bPlaying;
    int m_bLoop;
    int m_bEnding;
    int m_nEndCountdown;
    DWORD m_dwBufferSize;
    DWORD m_dwWritePosition;
    DWORD m_dwSegmentSize;
    int m_nSegmentCount;
    CRITICAL_SECTION m_Lock;
};
