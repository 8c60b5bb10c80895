// Classes: SoundManager, CSoundEntry, CSoundEntryMap.
// The sound manager: owns the DirectSound device and hands out static buffers filled from WAVE files. One
// base buffer is loaded per file (and per 2D/3D kind); later requests get duplicates of it; a multistatic
// set is N duplicates played in turn. Where duplicating fails, a second software-mixed copy of the file is
// duplicated instead.
#pragma once

#include <windows.h>

#include "engine/core/PointerList.h"
#include "engine/sound/NoltSound.h"
#include "engine/sound/StaticSoundbuffer.h"

class CProto;

typedef CPointerListT<void*> CSoundPtrList;

struct CSoundEntry {
    CSoundEntry();
    ~CSoundEntry();  // deletes the base buffer, the software copy and everything handed out
    CSoundEntry(const CSoundEntry&) = delete;
    CSoundEntry& operator=(const CSoundEntry&) = delete;

    CStaticSoundbuffer* m_pBase;
    CStaticSoundbuffer* m_pSoftwareCopy;
    int m_bBaseHandedOut;
    CSoundPtrList m_Duplicates;  // CStaticSoundbuffer*
    CSoundPtrList m_Sets;        // MultiStaticSoundbuffer*
};

// Entries keyed by the wave file name exactly as the caller wrote it (at most 255 characters).
class CSoundEntryMap {
public:
    static constexpr size_t kMaxName = 255;

    CSoundEntryMap();
    ~CSoundEntryMap();  // deletes every entry
    CSoundEntryMap(const CSoundEntryMap&) = delete;
    CSoundEntryMap& operator=(const CSoundEntryMap&) = delete;

    CSoundEntry* Find(const char* name) const;
    // false (nothing added) for a name longer than kMaxName.
    bool Add(const char* name, CSoundEntry* entry);
    void Remove(CSoundEntry* entry);  // removes and deletes it
    void Clear();
    template <class F>
    void ForEach(F f) const
    {
        for (Node* item : PointersAs<Node>(m_Nodes))
            f(*item->entry);
    }

private:
    struct Node {
        char name[kMaxName + 1];
        CSoundEntry* entry;
    };
    CPointerListT<void*> m_Nodes;  // Node*
};

class SoundManager {
public:
    // The most copies one multi-voice effect may have; the game's effects use a handful.
    static constexpr int kMaxCopies = 32;

    SoundManager();
    virtual ~SoundManager();
    SoundManager(const SoundManager&) = delete;
    SoundManager& operator=(const SoundManager&) = delete;

    // 1 or 0. Without a log the manager writes its own "SoundManager.log".
    int Init(int use3D, HWND window, DWORD primaryFlags, int channels, int samplesPerSec, int bitsPerSample,
             CProto* log);
    CStaticSoundbuffer* GetStaticSoundbuffer(const char* file, int use3D);
    // A set of count copies of the file's buffer; counts above kMaxCopies are cut to it (logged), counts
    // below 1 give none.
    MultiStaticSoundbuffer* GetMultiStaticSoundbuffer(int count, const char* file, int use3D);
    void ReleaseStaticSoundbuffer(CStaticSoundbuffer* buffer, int deleteWhenUnused);
    void ReleaseMultiStaticSoundbuffer(MultiStaticSoundbuffer* set, int deleteWhenUnused);
    int Set3DMode(int on);
    void ReleaseAll();

    int IsInitialised() const { return m_bInitialised; }
    // The device for streamed sound; null when sound could not be started.
    LPDIRECTSOUND GetDirectSound() const { return m_Sound.GetDirectSound(); }
    CNoltSound& GetSound() { return m_Sound; }
    const CSoundEntryMap& GetEntries(int use3D) const { return use3D ? m_3DEntries : m_2DEntries; }

private:
    CSoundEntry* EntryFor(const char* file, int use3D);
    bool MakeDuplicate(CSoundEntry& entry, CStaticSoundbuffer& copy);
    bool MakeSoftwareDuplicate(CSoundEntry& entry, CStaticSoundbuffer& copy);
    bool FillSet(CSoundEntry& entry, MultiStaticSoundbuffer& set, int count, bool software);
    void DropIfUnused(CSoundEntryMap& map, CSoundEntry& entry, int deleteWhenUnused);

    CProto* m_pLog;
    int m_bOwnLog;
    int m_b3DEnabled;
    int m_b3DProcessing;
    CNoltSound m_Sound;
    int m_bInitialised;
    DWORD m_dwBufferFlags;
    CSoundEntryMap m_2DEntries;
    CSoundEntryMap m_3DEntries;
};
