// Classes: CSoundObject, CSoundFXHandler.
// Sound effects by name: every section of the sound-effect script is one sound object that plays a WAVE
// file through a static buffer or a multistatic set of the sound manager (optionally in 3D), or an Ogg
// Vorbis file through a streamed buffer. The handler loads the script, finds objects by name, applies the
// master volume and switches all effects on or off.
#pragma once

#include <windows.h>

#include <cstdint>

#include "engine/core/NoltString.h"
#include "engine/core/PointerList.h"

class CSoundFXHandler;
class CStaticSoundbuffer;
class CStreamingSoundbuffer;
class CValueScript;
class MultiStaticSoundbuffer;
class SoundManager;

enum {
    NOLTSOUND_TYPE_NONE = 0,
    NOLTSOUND_TYPE_2D = 1,
    NOLTSOUND_TYPE_3D = 2,
    NOLTSOUND_TYPE_MUSIC = 3,
};

class CSoundObject {
public:
    CSoundObject();
    virtual ~CSoundObject();
    CSoundObject(const CSoundObject&) = delete;
    CSoundObject& operator=(const CSoundObject&) = delete;

    // 0 or E_FAIL (no Type, a 2D or 3D section without File, a music file that does not open). A sound
    // whose buffer could not be made, or of an unknown type, gives 0 and stays silent.
    HRESULT Create(CValueScript* section, SoundManager* manager, CSoundFXHandler* handler);
    // The voice that was started, or -1 when nothing was played.
    int Play(int voice);
    void Stop(int voice);
    int IsPlaying(int voice) const;
    void SetFrequency(DWORD frequency, int voice);
    void SetPosition(float x, float y, float z);
    void SetVelocity(float x, float y, float z);
    void SetMinDistance(float distance);
    void SetMaxDistance(float distance);
    void SetConeOrientation(float x, float y, float z);
    void SetConeAngles(DWORD inside, DWORD outside);
    void SetConeOutsideVolume(LONG volume);
    void ApplyVolume();
    void SetVolumeScale(float scale);
    void Release();

    const CNoltString& GetName() const { return m_Name; }
    int GetType() const { return m_nType; }
    int IsCreated() const { return m_bCreated; }
    int GetVoiceCount() const { return m_nVoiceCount; }

private:
    HRESULT CreateBuffer(CValueScript& section);
    void ReadSettings(CValueScript& section);
    template <class F>
    void For3D(F f);

    int m_b3D;
    int m_nLoop;
    int m_bMultiStatic;
    int m_bCreated;
    int32_t* m_pVoiceMarks;
    int m_nVoiceCount;
    int32_t m_nVolumeMin;
    int32_t m_nVolumeMax;
    int m_nType;
    CStaticSoundbuffer* m_pStatic;
    MultiStaticSoundbuffer* m_pMultiStatic;
    CStreamingSoundbuffer* m_pStream;
    SoundManager* m_pManager;
    CNoltString m_Name;
    float m_fVolumeScale;
    CSoundFXHandler* m_pHandler;
};

class CSoundFXHandler {
public:
    CSoundFXHandler();
    virtual ~CSoundFXHandler();
    CSoundFXHandler(const CSoundFXHandler&) = delete;
    CSoundFXHandler& operator=(const CSoundFXHandler&) = delete;

    HRESULT Init(SoundManager* manager);
    HRESULT Load(const char* path);
    CSoundObject* Find(const char* name) const;
    void SetVolume(LONG masterVolume);
    void StopAll();
    void Enable(int on);
    void Clear();

    LONG GetVolume() const { return m_nMasterVolume; }
    int IsEnabled() const { return m_bEnabled; }
    int GetCount() const { return m_pSoundObjects ? m_pSoundObjects->GetCount() : 0; }

private:
    CPointerList* m_pSections;      // CValueScript*
    CPointerList* m_pSoundObjects;  // CSoundObject*
    SoundManager* m_pManager;
    int32_t m_nMasterVolume;
    int m_bEnabled;
};
