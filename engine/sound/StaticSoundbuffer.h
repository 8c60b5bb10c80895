// Classes: CStaticSoundbuffer, MultiStaticSoundbuffer.
// One DirectSound buffer filled from a WAVE file (with its 3D interface when it is a 3D buffer), and the
// multistatic set: N copies of one file played in turn so that a sound can overlap itself.
#pragma once

#include <dsound.h>

#include <string>

class CProto;
enum class LogLevel : int;
class MappedFile;
struct WaveImage;

class CStaticSoundbuffer {
public:
    CStaticSoundbuffer();
    virtual ~CStaticSoundbuffer();
    CStaticSoundbuffer(const CStaticSoundbuffer&) = delete;
    CStaticSoundbuffer& operator=(const CStaticSoundbuffer&) = delete;

    // 1 or 0; a log is required.
    int Create(LPDIRECTSOUND device, DWORD flags, const char* file, CProto* log);
    int Create3D(LPDIRECTSOUND device, DWORD flags, const char* file, CProto* log);
    // A copy sharing source's samples; returns source on success, null on failure.
    CStaticSoundbuffer* Duplicate(LPDIRECTSOUND device, CStaticSoundbuffer* source);
    void Release();

    HRESULT Play(DWORD flags);
    HRESULT Stop();
    HRESULT Rewind();
    int Restore();
    HRESULT SetVolume(LONG volume);
    HRESULT SetFrequency(DWORD frequency);

    void Set3DMode(int on);
    void SetPosition(float x, float y, float z, DWORD apply);
    void SetVelocity(float x, float y, float z, DWORD apply);
    void SetMinDistance(float distance, DWORD apply);
    void SetMaxDistance(float distance, DWORD apply);
    void SetConeOrientation(float x, float y, float z, DWORD apply);
    void SetConeAngles(DWORD inside, DWORD outside, DWORD apply);
    void SetConeOutsideVolume(LONG volume, DWORD apply);

    const char* GetFileName() const { return m_FileName.c_str(); }
    DWORD GetFlags() const { return m_dwFlags; }
    LPDIRECTSOUNDBUFFER GetBuffer() const { return m_pBuffer; }
    LPDIRECTSOUND3DBUFFER Get3DBuffer() const { return m_p3DBuffer; }

private:
    // Maps and parses the file (wave points into the mapped file); logs which step failed, and with the
    // given level and text when it is no WAVE file.
    bool ReadWave(MappedFile& file, WaveImage& wave, LogLevel level, const char* noWaveText);
    bool CopyData(const WaveImage& wave);
    bool Query3D(const char* text);

    CProto* m_pLog;
    std::string m_FileName;
    DWORD m_dwFlags;
    LPDIRECTSOUNDBUFFER m_pBuffer;
    LPDIRECTSOUND3DBUFFER m_p3DBuffer;
    bool m_bPlaying;
    bool m_bStopped;
    bool m_bRewound;
};

class MultiStaticSoundbuffer {
public:
    explicit MultiStaticSoundbuffer(CProto* log);
    virtual ~MultiStaticSoundbuffer();
    MultiStaticSoundbuffer(const MultiStaticSoundbuffer&) = delete;
    MultiStaticSoundbuffer& operator=(const MultiStaticSoundbuffer&) = delete;

    // Makes count empty copies (released ones first); the manager fills them with Duplicate.
    void Allocate(int count);
    void Clear();
    int GetCount() const { return m_nCount; }
    CStaticSoundbuffer* GetCopy(int index) const { return m_pCopies + index; }

    // voice -1 takes the next voice in turn and reports it; any other plays that copy.
    HRESULT Play(DWORD flags, int& voice);
    HRESULT Stop(int voice);
    HRESULT SetFrequency(DWORD frequency, int voice);
    HRESULT SetVolume(LONG volume);

    void Set3DMode(int on);
    void SetPosition(float x, float y, float z, DWORD apply);
    void SetVelocity(float x, float y, float z, DWORD apply);
    void SetMinDistance(float distance, DWORD apply);
    void SetMaxDistance(float distance, DWORD apply);
    void SetConeOrientation(float x, float y, float z, DWORD apply);
    void SetConeAngles(DWORD inside, DWORD outside, DWORD apply);
    void SetConeOutsideVolume(LONG volume, DWORD apply);

private:
    bool ValidVoice(int voice) const { return voice >= 0 && voice < m_nCount; }

    CProto* m_pLog;
    CStaticSoundbuffer* m_pCopies;
    int m_nNextVoice;
    int m_nCount;
};
