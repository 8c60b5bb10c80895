// Classes: CLab, CLabOwnerBlock.
// The lab store: the laboratory's ordered experiments (memory chunks holding a name, the unlocked flag and
// a level stream), saved and loaded as whole lab files and as single exported experiments.
#pragma once

#include "engine/core/PointerList.h"
#include "engine/script/MemoryChunk.h"
#include "engine/script/Scrambler.h"

#include <cstdint>
#include <set>
#include <string>

class CProto;

// The 64-byte owner block that goes with a lab or an exported experiment; the store handles it as opaque
// bytes, the game logic fills and compares its fields.
struct CLabOwnerBlock {
    char szUserName[40];
    char szProgramVersion[10];
    char szLabFormat[14];

    // Copies the three texts, each cut to its field and zero-terminated; the rest is zero.
    void Set(const char* userName, const char* programVersion, const char* labFormat);
};
static_assert(sizeof(CLabOwnerBlock) == 64, "the owner block is stored as 64 bytes");

class CLab {
public:
    static constexpr uint32_t kReservedAreaSize = 80;
    static constexpr uint32_t kTextSize = 128;

    CLab();
    virtual ~CLab();
    CLab(const CLab&) = delete;
    CLab& operator=(const CLab&) = delete;

    // Failures are logged here when a log is set.
    void SetLog(CProto* log) { m_pLog = log; }

    void SetDirectory(const char* text);
    void SetExtension(const char* text);
    const char* GetDirectory() const { return m_szDirectory; }
    const char* GetExtension() const { return m_szExtension; }

    // Writes directory + lab name + extension (through a temporary file beside it, renamed over it once
    // complete); returns the bytes written, 0 on failure. Refused for a name that is no plain file name and
    // for a file that this store failed to load.
    uint32_t Save(const char* labName, const void* ownerBlock, uint32_t ownerBlockLength, const char* key);
    // Zeroes the owner buffer, clears the lab and reads the file; returns the plain bytes read, 0 when the
    // file cannot be opened (the lab is then unchanged) or a record fails (what was read so far stays).
    uint32_t Load(const char* labName, void* ownerBlock, uint32_t ownerBlockLength, const char* key);

    // Writes the owner block and one experiment; returns the bytes written, 0 on failure.
    uint32_t SaveExperimentFile(const char* path, const CMemoryChunk* experiment, const void* ownerBlock,
                                uint32_t ownerBlockLength, const char* key);
    // Imports one experiment file at the end of the lab (with the replace flag, in the place of an
    // experiment of the same name, which is deleted); it becomes the current experiment. Returns the plain
    // bytes read, 0 on failure (nothing is added then).
    uint32_t LoadExperimentFile(const char* path, CMemoryChunk*& experiment, void* ownerBlock,
                                uint32_t ownerBlockLength, const char* key, bool replace);

    uint32_t GetBestScore() const { return m_dwBestScore; }
    void SetBestScore(uint32_t score) { m_dwBestScore = score; }

    int32_t GetExperimentCount() const { return m_Experiments.GetCount(); }
    CMemoryChunk* GetExperiment(int32_t index) const;
    int32_t IndexOf(const CMemoryChunk* experiment) const;
    CMemoryChunk* FindExperiment(const char* name, const CMemoryChunk* skip) const;
    CMemoryChunk* GetCurrentExperiment() const { return m_pCurrentExperiment; }
    void SetCurrentExperiment(CMemoryChunk* experiment) { m_pCurrentExperiment = experiment; }
    // The experiment just before the first locked one; null when the lab is empty, the first is locked or
    // none is locked.
    CMemoryChunk* GetLastUnlocked() const;

    CMemoryChunk* AddExperiment(const char* name);
    void ReplaceExperiment(CMemoryChunk* oldExperiment, CMemoryChunk* newExperiment);
    void DeleteExperiment(CMemoryChunk* experiment);
    bool MoveExperiment(CMemoryChunk* experiment, bool down);
    void Clear();
    void Reset();
    void SetAllUnlocked(uint8_t value);

    void SetOverwriteEntry(CMemoryChunk* experiment) { m_pOverwriteEntry = experiment; }
    CMemoryChunk* GetOverwriteEntry() const { return m_pOverwriteEntry; }

    // Whether a lab or experiment name may become part of a path: no "/", "\", "..", ":" or control
    // character.
    static bool IsPlainName(const char* name);

private:
    std::string LabPath(const char* labName) const;
    POSITION Find(const CMemoryChunk* experiment) const;
    // Unlinks the experiment and deletes it; no pointer of the lab keeps it.
    void Remove(POSITION position);
    void LogError(const char* message, const char* path) const;

    CPointerListT<CMemoryChunk*> m_Experiments;
    CMemoryChunk* m_pCurrentExperiment = nullptr;
    CScrambler m_Scrambler;
    uint32_t m_dwReserved = 0;
    uint8_t m_ReservedArea[kReservedAreaSize] = {};
    char m_szDirectory[kTextSize] = {};
    char m_szExtension[kTextSize] = {};
    uint32_t m_dwBestScore = 0;
    CMemoryChunk* m_pOverwriteEntry = nullptr;
    CProto* m_pLog = nullptr;
    // Lab files that were there but did not load; they are never saved over.
    std::set<std::string> m_FailedFiles;
};
