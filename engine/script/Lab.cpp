/*
 * Keeps an ordered list of experiments that the lab owns, and moves them between memory and disk
 * as a run of keyed records. Saving goes through a writer that tallies bytes and remembers any
 * short write, and the file is committed only if nothing fell short. Loading reads the records in
 * the order they were saved, so a change on one side needs the same change on the other. Lab files
 * that were present but failed to load are remembered by path, and saving refuses those paths
 * until a later load succeeds.
 */
#include "engine/script/Lab.h"

#include "engine/core/AtomicFile.h"
#include "engine/core/ByteOrder.h"
#include "engine/frame/Proto.h"

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <vector>

namespace {
// Clears the whole field first, so no old bytes follow the text when the field is later stored
// raw. At most size - 1 characters are copied, which leaves the last byte as terminator; null
// gives an empty field.
void CopyText(char* field, size_t size, const char* text)
{
    std::memset(field, 0, size);
    if (text)
        std::strncpy(field, text, size - 1);
}

// Writes the records of a file and adds up what reached it; Ok() is false once a record fell short.
class CRecordWriter {
public:
    // Keeps only references and pointers, so scrambler, file and key must outlive the writer. The
    // key may not be null, because its length is taken here; callers pass an empty string instead.
    CRecordWriter(const CScrambler& scrambler, FILE* file, const char* key)
        : m_Scrambler(scrambler), m_pFile(file), m_pKey(key), m_dwKeyLength(static_cast<uint32_t>(std::strlen(key)))
    {}
    void Field(const void* data, uint32_t n)
    {
        const uint32_t written = CMemoryChunk::WriteRecord(m_Scrambler, m_pFile, data, n, m_pKey, m_dwKeyLength);
        // A record on disk is the field plus one copy of the key, so 4 bytes under a 3-character
        // key must report 7. One short record keeps the flag false for good.
        m_bOk = m_bOk && written == n + m_dwKeyLength;
        m_dwWritten += written;
    }
    void Uint32(uint32_t value)
    {
        uint8_t bytes[4];
        PutUint32(bytes, value);
        Field(bytes, 4);
    }
    // The owner block, or zeros of its length when none is given.
    void Owner(const void* ownerBlock, uint32_t length)
    {
        // A zero length writes no record at all, not even the key. ReadOwner skips it in the same
        // way, so saving and loading must agree on the length.
        if (length == 0)
            return;
        if (ownerBlock) {
            Field(ownerBlock, length);
        } else {
            const std::vector<uint8_t> zeros(length, 0);
            Field(zeros.data(), length);
        }
    }
    void Chunk(const CMemoryChunk& chunk)
    {
        const uint32_t written = chunk.Save(m_pFile, m_pKey, m_dwKeyLength);
        // A chunk is four records, hence four key copies. With a 3-character key and 10 data bytes
        // that is 12 + 1 + 4 + 80 + 10 = 107. A chunk that returns 0 fails this test too.
        m_bOk = m_bOk && written == 4 * m_dwKeyLength + 1 + 4 + CMemoryChunk::kNameSize + chunk.GetPosition();
        m_dwWritten += written;
    }
    // Covers what stdio accepted, which may still be buffered, so callers also require Commit() to
    // succeed.
    bool Ok() const { return m_bOk; }
    uint32_t Written() const { return m_dwWritten; }

private:
    const CScrambler& m_Scrambler;
    FILE* m_pFile;
    const char* m_pKey;
    uint32_t m_dwKeyLength;
    uint32_t m_dwWritten = 0;
    bool m_bOk = true;
};

// Reads the owner block record into the caller's buffer, or into a scratch buffer when none is given.
bool ReadOwner(const CScrambler& scrambler, FILE* file, void* ownerBlock, uint32_t length, const char* key,
               uint32_t keyLength)
{
    if (length == 0)
        return true;
    if (ownerBlock)
        return CMemoryChunk::ReadRecord(scrambler, file, ownerBlock, length, key, keyLength);
    // The record is read even when the caller does not want it, since the next record starts right
    // behind it.
    std::vector<uint8_t> scratch(length);
    return CMemoryChunk::ReadRecord(scrambler, file, scratch.data(), length, key, keyLength);
}

// The file-name part of a path may not lead elsewhere; no part of the path may hold control characters.
bool IsPlainPath(const char* path)
{
    if (!path || !*path)
        return false;
    for (const char* c = path; *c; ++c)
        if (static_cast<unsigned char>(*c) < 32 || *c == 127)
            return false;
    // Only the part after the last slash is held to the name rules: "out/../one" passes, while
    // "out/a..b" is refused.
    const char* slash = std::strrchr(path, '/');
    return CLab::IsPlainName(slash ? slash + 1 : path);
}
}  // namespace

void CLabOwnerBlock::Set(const char* userName, const char* programVersion, const char* labFormat)
{
    // The fields keep at most 39, 9 and 13 characters.
    CopyText(szUserName, sizeof szUserName, userName);
    CopyText(szProgramVersion, sizeof szProgramVersion, programVersion);
    CopyText(szLabFormat, sizeof szLabFormat, labFormat);
}

CLab::CLab() : m_Experiments(20) {}

CLab::~CLab() { Clear(); }

bool CLab::IsPlainName(const char* name)
{
    if (!name)
        return false;
    for (const char* c = name; *c; ++c) {
        // The unsigned copy keeps bytes of 128 and above, as in UTF-8 text, from turning negative
        // and being refused as control characters.
        const unsigned char u = static_cast<unsigned char>(*c);
        if (u < 32 || u == 127 || *c == '/' || *c == '\\' || *c == ':')
            return false;
    }
    // Two dots in a row are refused anywhere, so "a..b" fails and "a.b" passes.
    return std::strstr(name, "..") == nullptr;
}

void CLab::SetDirectory(const char* text) { CopyText(m_szDirectory, sizeof m_szDirectory, text); }

void CLab::SetExtension(const char* text) { CopyText(m_szExtension, sizeof m_szExtension, text); }

// Joins the parts as they stand, so the directory must bring its trailing slash and the extension
// its dot: "labs/", "one" and ".lab" give "labs/one.lab". The result is also the key in
// m_FailedFiles, which matches by exact spelling.
std::string CLab::LabPath(const char* labName) const { return std::string(m_szDirectory) + labName + m_szExtension; }

// The path fills a %s, so callers turn null into an empty string first.
void CLab::LogError(const char* message, const char* path) const
{
    NoltLog(m_pLog, LogLevel::kError, "CLab - %s: \"%s\"", message, path);
}

uint32_t CLab::Save(const char* labName, const void* ownerBlock, uint32_t ownerBlockLength, const char* key)
{
    if (!IsPlainName(labName)) {
        LogError("refused lab name", labName ? labName : "");
        return 0;
    }
    const std::string path = LabPath(labName);
    if (m_FailedFiles.count(path)) {
        LogError("not saved over a lab file that failed to load", path.c_str());
        return 0;
    }
    CAtomicFile file;
    if (!file.Open(path.c_str())) {
        LogError("could not create", path.c_str());
        return 0;
    }
    CRecordWriter writer(m_Scrambler, file.GetFile(), key ? key : "");
    // Load expects exactly this order: experiment count, reserved area, best score, owner block,
    // reserved value, then the experiments in list order.
    writer.Uint32(static_cast<uint32_t>(m_Experiments.GetCount()));
    writer.Field(m_ReservedArea, kReservedAreaSize);
    writer.Uint32(m_dwBestScore);
    writer.Owner(ownerBlock, ownerBlockLength);
    writer.Uint32(m_dwReserved);
    for (auto* item : m_Experiments)
        writer.Chunk(*item);
    // Commit() is reached only when every record was complete.
    if (!writer.Ok() || !file.Commit()) {
        LogError("could not write", path.c_str());
        return 0;
    }
    // Key copies count here but not in Load: an empty lab with a 64-byte owner block and a
    // 3-character key gives 171 on saving and 156 on loading.
    return writer.Written();
}

uint32_t CLab::Load(const char* labName, void* ownerBlock, uint32_t ownerBlockLength, const char* key)
{
    // Done before any check, so an early return leaves zeros in the buffer and not the caller's
    // old data.
    if (ownerBlock && ownerBlockLength > 0)
        std::memset(ownerBlock, 0, ownerBlockLength);
    if (!IsPlainName(labName)) {
        LogError("refused lab name", labName ? labName : "");
        return 0;
    }
    const std::string path = LabPath(labName);
    FILE* file = std::fopen(path.c_str(), "rb");
    if (!file) {
        // A lab that is there but cannot be read must not be replaced by what is in memory.
        if (errno != ENOENT)
            m_FailedFiles.insert(path);
        LogError("could not open", path.c_str());
        return 0;
    }
    // From here on the old experiments are gone, whatever the file turns out to hold.
    Clear();
    if (!key)
        key = "";
    const uint32_t keyLength = static_cast<uint32_t>(std::strlen(key));
    uint8_t count[4], bestScore[4], reserved[4];
    bool ok = CMemoryChunk::ReadRecord(m_Scrambler, file, count, 4, key, keyLength) &&
              CMemoryChunk::ReadRecord(m_Scrambler, file, m_ReservedArea, kReservedAreaSize, key, keyLength) &&
              CMemoryChunk::ReadRecord(m_Scrambler, file, bestScore, 4, key, keyLength);
    if (ok)
        m_dwBestScore = GetUint32(bestScore);
    ok = ok && ReadOwner(m_Scrambler, file, ownerBlock, ownerBlockLength, key, keyLength) &&
         CMemoryChunk::ReadRecord(m_Scrambler, file, reserved, 4, key, keyLength);
    uint32_t read = 4 + kReservedAreaSize + 4 + ownerBlockLength + 4;
    if (ok) {
        m_dwReserved = GetUint32(reserved);
        // Every experiment takes bytes of the file or fails, so a count from a damaged file ends the
        // loop as soon as the bytes run out.
        const int32_t experiments = static_cast<int32_t>(GetUint32(count));
        for (int32_t i = 0; ok && i < experiments; ++i) {
            // The experiment joins the list before it is read, so one that fails stays there
            // without data.
            const uint32_t n = AddExperiment("")->Load(file, key, keyLength);
            ok = n > 0;
            read += n;
        }
    }
    std::fclose(file);
    if (!ok) {
        // The lab in memory is now incomplete, and this entry keeps Save from writing it over the
        // file.
        m_FailedFiles.insert(path);
        LogError("damaged lab file", path.c_str());
        return 0;
    }
    m_FailedFiles.erase(path);
    // AddExperiment made each loaded experiment current in turn; a freshly loaded lab starts with
    // none.
    m_pCurrentExperiment = nullptr;
    return read;
}

// The path is used as given, without the lab's directory and extension, and m_FailedFiles is not
// consulted. A null experiment returns 0 without a log entry.
uint32_t CLab::SaveExperimentFile(const char* path, const CMemoryChunk* experiment, const void* ownerBlock,
                                  uint32_t ownerBlockLength, const char* key)
{
    if (!experiment)
        return 0;
    if (!IsPlainPath(path)) {
        LogError("refused experiment file name", path ? path : "");
        return 0;
    }
    CAtomicFile file;
    if (!file.Open(path)) {
        LogError("could not create", path);
        return 0;
    }
    CRecordWriter writer(m_Scrambler, file.GetFile(), key ? key : "");
    writer.Owner(ownerBlock, ownerBlockLength);
    writer.Chunk(*experiment);
    if (!writer.Ok() || !file.Commit()) {
        LogError("could not write", path);
        return 0;
    }
    return writer.Written();
}

uint32_t CLab::LoadExperimentFile(const char* path, CMemoryChunk*& experiment, void* ownerBlock,
                                  uint32_t ownerBlockLength, const char* key, bool replace)
{
    experiment = nullptr;
    if (ownerBlock && ownerBlockLength > 0)
        std::memset(ownerBlock, 0, ownerBlockLength);
    if (!IsPlainPath(path)) {
        LogError("refused experiment file name", path ? path : "");
        return 0;
    }
    FILE* file = std::fopen(path, "rb");
    if (!file) {
        LogError("could not open", path);
        return 0;
    }
    if (!key)
        key = "";
    const uint32_t keyLength = static_cast<uint32_t>(std::strlen(key));
    CMemoryChunk* imported = AddExperiment("");
    experiment = imported;
    uint32_t n = 0;
    // The experiment is read only if the owner record was good. Its Load returns more than 0 even
    // for empty data, so 0 can stand for failure.
    const bool ok = ReadOwner(m_Scrambler, file, ownerBlock, ownerBlockLength, key, keyLength) &&
                    (n = imported->Load(file, key, keyLength)) > 0;
    std::fclose(file);
    if (!ok) {
        DeleteExperiment(imported);
        experiment = nullptr;
        // The earlier choice is not restored, because AddExperiment had already overwritten it.
        m_pCurrentExperiment = nullptr;
        LogError("damaged experiment file", path);
        return 0;
    }
    // The import is passed as the one to skip, since it bears the same name itself. Only the first
    // namesake is replaced; further ones stay.
    if (replace)
        if (CMemoryChunk* namesake = FindExperiment(imported->GetName(), imported))
            ReplaceExperiment(namesake, imported);
    m_pCurrentExperiment = imported;
    return ownerBlockLength + n;
}

// GetNext moves the position on, so the current one is kept before the comparison. Experiments are
// matched by address, and a pointer the lab does not hold gives null.
POSITION CLab::Find(const CMemoryChunk* experiment) const
{
    for (POSITION position = m_Experiments.GetHeadPosition(); position;) {
        const POSITION here = position;
        if (m_Experiments.GetNext(position) == experiment)
            return here;
    }
    return nullptr;
}

CMemoryChunk* CLab::GetExperiment(int32_t index) const
{
    const POSITION position = m_Experiments.FindIndex(index);
    return position ? m_Experiments.GetAt(position) : nullptr;
}

int32_t CLab::IndexOf(const CMemoryChunk* experiment) const
{
    int32_t index = 0;
    for (const CMemoryChunk* each : m_Experiments) {
        if (each == experiment)
            return index;
        ++index;
    }
    return -1;
}

// The match is exact and case-sensitive, and the first in list order wins. The name must not be
// null; skip may be.
CMemoryChunk* CLab::FindExperiment(const char* name, const CMemoryChunk* skip) const
{
    for (CMemoryChunk* experiment : m_Experiments) {
        if (experiment != skip && std::strcmp(experiment->GetName(), name) == 0)
            return experiment;
    }
    return nullptr;
}

// With flags 1, 1, 0, 1 the walk stops at the third experiment and returns the second; the
// unlocked one behind the gap plays no part.
CMemoryChunk* CLab::GetLastUnlocked() const
{
    CMemoryChunk* previous = nullptr;
    for (CMemoryChunk* experiment : m_Experiments) {
        if (experiment->GetFlag() == 0)
            return previous;
        previous = experiment;
    }
    return nullptr;
}

// The lab owns the new chunk, which points at the lab's scrambler and so must not be used after
// the lab is gone.
CMemoryChunk* CLab::AddExperiment(const char* name)
{
    CMemoryChunk* experiment = new CMemoryChunk(&m_Scrambler);
    experiment->SetName(name);
    m_Experiments.AddTail(experiment);
    m_pCurrentExperiment = experiment;
    return experiment;
}

void CLab::Remove(POSITION position)
{
    CMemoryChunk* experiment = m_Experiments.RemoveAt(position);
    if (m_pCurrentExperiment == experiment)
        m_pCurrentExperiment = nullptr;
    if (m_pOverwriteEntry == experiment)
        m_pOverwriteEntry = nullptr;
    delete experiment;
}

// Puts the new experiment in the old one's place and deletes the old one. Replacing A by C in A,
// B, C goes through A, B and A, C, B to C, B. The new one need not be in the list beforehand.
void CLab::ReplaceExperiment(CMemoryChunk* oldExperiment, CMemoryChunk* newExperiment)
{
    const POSITION oldPosition = oldExperiment ? Find(oldExperiment) : nullptr;
    if (!oldPosition || !newExperiment || newExperiment == oldExperiment)
        return;
    // Left at its former place it would be listed twice, and Clear would delete it twice.
    while (const POSITION position = Find(newExperiment))
        m_Experiments.RemoveAt(position);
    m_Experiments.InsertAfter(oldPosition, newExperiment);
    // Must be read before Remove, which sets the current pointer to null. An overwrite entry on
    // the old experiment is not passed on to the new one.
    const bool wasCurrent = m_pCurrentExperiment == oldExperiment;
    Remove(oldPosition);
    if (wasCurrent)
        m_pCurrentExperiment = newExperiment;
}

// A pointer the lab does not hold is ignored and not deleted.
void CLab::DeleteExperiment(CMemoryChunk* experiment)
{
    if (const POSITION position = experiment ? Find(experiment) : nullptr)
        Remove(position);
}

bool CLab::MoveExperiment(CMemoryChunk* experiment, bool down)
{
    const POSITION position = experiment ? Find(experiment) : nullptr;
    if (!position)
        return false;
    POSITION neighbour = position;
    if (down)
        m_Experiments.GetNext(neighbour);
    else
        m_Experiments.GetPrev(neighbour);
    if (!neighbour)
        return false;
    // Only unlinks, so the experiment and any pointer to it stay valid. Moving B down in A, B, C
    // takes C as neighbour, leaves A, C and then gives A, C, B.
    m_Experiments.RemoveAt(position);
    if (down)
        m_Experiments.InsertAfter(neighbour, experiment);
    else
        m_Experiments.InsertBefore(neighbour, experiment);
    return true;
}

// The list holds plain pointers, so each experiment is deleted here. Best score, directory,
// extension and the failed paths stay.
void CLab::Clear()
{
    m_pCurrentExperiment = nullptr;
    m_pOverwriteEntry = nullptr;
    for (auto* item : m_Experiments)
        delete item;
    m_Experiments.RemoveAll();
}

void CLab::Reset()
{
    Clear();
    m_dwBestScore = 0;
    std::memset(m_ReservedArea, 0, 4);
}

// Afterwards GetLastUnlocked returns null whatever the value: 0 locks the first experiment, and
// any other value leaves none locked.
void CLab::SetAllUnlocked(uint8_t value)
{
    for (auto* item : m_Experiments)
        item->SetFlag(value);
}
