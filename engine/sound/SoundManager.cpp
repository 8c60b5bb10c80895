/*
 * Loads each wave file once per 2D or 3D kind and serves later requests for it with duplicates of
 * the loaded buffer. A request goes through EntryFor(), which finds or loads the entry, and then
 * takes the base buffer, a single duplicate or a whole set from it. Entries own what they hand
 * out, so callers give buffers back through the release methods and do not delete them. Init() has
 * to succeed before the getters return anything, and ReleaseAll() invalidates every buffer handed
 * out.
 */
#include "engine/sound/SoundManager.h"

#include <cstring>

#include "engine/frame/Proto.h"

CSoundEntry::CSoundEntry() : m_pBase(nullptr), m_pSoftwareCopy(nullptr), m_bBaseHandedOut(0), m_Duplicates(8), m_Sets(8)
{}

CSoundEntry::~CSoundEntry()
{
    // Deleting an entry also deletes the duplicates and sets that callers may still hold, so their
    // pointers end here. The lists store bare pointers and are emptied separately below.
    for (CStaticSoundbuffer* item : PointersAs<CStaticSoundbuffer>(m_Duplicates))
        delete item;
    for (MultiStaticSoundbuffer* item : PointersAs<MultiStaticSoundbuffer>(m_Sets))
        delete item;
    m_Duplicates.RemoveAll();
    m_Sets.RemoveAll();
    delete m_pBase;
    delete m_pSoftwareCopy;
}

CSoundEntryMap::CSoundEntryMap() : m_Nodes(16) {}

CSoundEntryMap::~CSoundEntryMap() { Clear(); }

CSoundEntry* CSoundEntryMap::Find(const char* name) const
{
    for (Node* node : PointersAs<Node>(m_Nodes)) {
        // The comparison is exact: "Shot.wav" and "shot.wav" become two entries, and the file is
        // loaded for each.
        if (std::strcmp(node->name, name) == 0)
            return node->entry;
    }
    return nullptr;
}

bool CSoundEntryMap::Add(const char* name, CSoundEntry* entry)
{
    // A name of 255 characters just fits the 256-byte array with its terminator, which keeps the
    // strcpy() below in bounds. Names already present are not looked for here; EntryFor() calls
    // Find() first.
    if (std::strlen(name) > kMaxName)
        return false;
    Node* node = new Node;
    std::strcpy(node->name, name);
    node->entry = entry;
    m_Nodes.AddTail(node);
    return true;
}

void CSoundEntryMap::Remove(CSoundEntry* entry)
{
    // A position walk: the node it finds is removed by its position.
    for (POSITION pos = m_Nodes.GetHeadPosition(); pos;) {
        // GetNext() moves pos on to the following node, so the position of the current one is kept
        // for RemoveAt().
        const POSITION at = pos;
        Node* node = static_cast<Node*>(m_Nodes.GetNext(pos));
        if (node->entry == entry) {
            m_Nodes.RemoveAt(at);
            delete node->entry;
            delete node;
            return;
        }
    }
}

void CSoundEntryMap::Clear()
{
    for (Node* node : PointersAs<Node>(m_Nodes)) {
        delete node->entry;
        delete node;
    }
    m_Nodes.RemoveAll();
}

// ---------------------------------------------------------------------------------------------------------

SoundManager::SoundManager()
    : m_pLog(nullptr), m_bOwnLog(0), m_b3DEnabled(0), m_b3DProcessing(0), m_bInitialised(0),
      m_dwBufferFlags(DSBCAPS_STATIC)
{}

SoundManager::~SoundManager() { ReleaseAll(); }

void SoundManager::ReleaseAll()
{
    // The buffers go before the device that made them, and the log goes last because the device
    // object was given the same log. The fields then return to their constructor values, so Init()
    // can run again.
    m_2DEntries.Clear();
    m_3DEntries.Clear();
    m_Sound.Release();
    if (m_bOwnLog)
        delete m_pLog;
    m_pLog = nullptr;
    m_bOwnLog = 0;
    m_bInitialised = 0;
    m_b3DEnabled = m_b3DProcessing = 0;
    m_dwBufferFlags = DSBCAPS_STATIC;
}

int SoundManager::Init(int use3D, HWND window, DWORD primaryFlags, int channels, int samplesPerSec, int bitsPerSample,
                       CProto* log)
{
    ReleaseAll();
    m_pLog = LogOrOwn(log, "SoundManager.log", &m_bOwnLog);
    const int created = use3D ? m_Sound.Create3D(window, primaryFlags, channels, samplesPerSec, bitsPerSample, m_pLog)
                              : m_Sound.Create(window, primaryFlags, channels, samplesPerSec, bitsPerSample, m_pLog);
    // m_bInitialised is still 0 here, so after a failed start both getters return null.
    if (!created)
        return 0;
    m_b3DEnabled = m_b3DProcessing = use3D ? 1 : 0;
    m_bInitialised = 1;
    return 1;
}

CSoundEntry* SoundManager::EntryFor(const char* file, int use3D)
{
    CSoundEntryMap& map = use3D ? m_3DEntries : m_2DEntries;
    if (CSoundEntry* entry = map.Find(file))
        return entry;
    // Checked before loading, so that Add() below cannot refuse the name and leave the new entry
    // without an owner.
    if (std::strlen(file) > CSoundEntryMap::kMaxName)
        return nullptr;
    CSoundEntry* entry = new CSoundEntry;
    entry->m_pBase = new CStaticSoundbuffer;
    LPDIRECTSOUND device = GetDirectSound();
    int created;
    // When 3D is asked for on a device opened without it, the file is loaded as a plain buffer but
    // still stored in the 3D map, where the next 3D request finds it.
    if (use3D && m_b3DEnabled) {
        created = entry->m_pBase->Create3D(device, m_dwBufferFlags, file, m_pLog);
        if (created)
            entry->m_pBase->Set3DMode(m_b3DProcessing);
    } else {
        created = entry->m_pBase->Create(device, m_dwBufferFlags, file, m_pLog);
    }
    // A failed load leaves no entry behind, so the next request for the file tries again.
    if (!created) {
        delete entry;
        return nullptr;
    }
    map.Add(file, entry);
    return entry;
}

bool SoundManager::MakeSoftwareDuplicate(CSoundEntry& entry, CStaticSoundbuffer& copy)
{
    LPDIRECTSOUND device = GetDirectSound();
    // The software copy is loaded on first need and then kept in the entry, so later fallbacks for
    // this file duplicate it without reading the file again.
    if (!entry.m_pSoftwareCopy) {
        // The two location flags exclude each other in DirectSound, so the hardware one is cleared
        // before the software one is set.
        const DWORD flags = (m_dwBufferFlags & ~DSBCAPS_LOCHARDWARE) | DSBCAPS_LOCSOFTWARE;
        // Asks the base buffer itself and not the map it came from, since an entry of the 3D map
        // may hold a plain buffer.
        const bool is3D = entry.m_pBase->Get3DBuffer() != nullptr;
        auto* software = new CStaticSoundbuffer;
        const int created = is3D ? software->Create3D(device, flags, entry.m_pBase->GetFileName(), m_pLog)
                                 : software->Create(device, flags, entry.m_pBase->GetFileName(), m_pLog);
        if (!created) {
            delete software;
            return false;
        }
        if (is3D)
            software->Set3DMode(m_b3DProcessing);
        entry.m_pSoftwareCopy = software;
    }
    return copy.Duplicate(device, entry.m_pSoftwareCopy) != nullptr;
}

bool SoundManager::MakeDuplicate(CSoundEntry& entry, CStaticSoundbuffer& copy)
{
    return copy.Duplicate(GetDirectSound(), entry.m_pBase) != nullptr;
}

CStaticSoundbuffer* SoundManager::GetStaticSoundbuffer(const char* file, int use3D)
{
    if (!m_bInitialised || !file)
        return nullptr;
    CSoundEntry* entry = EntryFor(file, use3D);
    if (!entry)
        return nullptr;
    // The first caller gets the base buffer itself. Three requests in a row give the base and two
    // duplicates; once the base is released, the next request gets it again. Sets do not use up
    // the base, because they consist of duplicates.
    if (!entry->m_bBaseHandedOut) {
        entry->m_bBaseHandedOut = 1;
        return entry->m_pBase;
    }
    auto* copy = new CStaticSoundbuffer;
    if (!MakeDuplicate(*entry, *copy) && !MakeSoftwareDuplicate(*entry, *copy)) {
        delete copy;
        return nullptr;
    }
    entry->m_Duplicates.AddTail(copy);
    return copy;
}

bool SoundManager::FillSet(CSoundEntry& entry, MultiStaticSoundbuffer& set, int count, bool software)
{
    set.Allocate(count);
    for (int i = 0; i < count; ++i) {
        CStaticSoundbuffer& copy = *set.GetCopy(i);
        // A set is filled completely or not at all. If copy 5 of 8 fails, the four made before it
        // are dropped as well and the caller can start over with the same set.
        if (!(software ? MakeSoftwareDuplicate(entry, copy) : MakeDuplicate(entry, copy))) {
            set.Clear();
            return false;
        }
    }
    return true;
}

MultiStaticSoundbuffer* SoundManager::GetMultiStaticSoundbuffer(int count, const char* file, int use3D)
{
    if (!m_bInitialised || !file)
        return nullptr;
    CSoundEntry* entry = EntryFor(file, use3D);
    if (!entry || count < 1)
        return nullptr;
    if (count > kMaxCopies) {
        NoltLog(m_pLog, LogLevel::kError,
                "SoundManager::GetMultiStaticSoundbuffer(...) %d copies of %s asked for, cut to %d", count, file,
                kMaxCopies);
        count = kMaxCopies;
    }
    auto* set = new MultiStaticSoundbuffer(m_pLog);
    // The first pass duplicates the base buffer; if that fails at some copy, the second pass fills
    // the whole set from the software copy, so one set does not mix the two sources.
    if (!FillSet(*entry, *set, count, false) && !FillSet(*entry, *set, count, true)) {
        delete set;
        return nullptr;
    }
    entry->m_Sets.AddTail(set);
    return set;
}

void SoundManager::DropIfUnused(CSoundEntryMap& map, CSoundEntry& entry, int deleteWhenUnused)
{
    // The software copy does not count as use. Without deleteWhenUnused the entry stays loaded,
    // and a later request needs no file access.
    if (deleteWhenUnused && entry.m_Duplicates.IsEmpty() && entry.m_Sets.IsEmpty() && !entry.m_bBaseHandedOut)
        map.Remove(&entry);
}

void SoundManager::ReleaseStaticSoundbuffer(CStaticSoundbuffer* buffer, int deleteWhenUnused)
{
    if (!buffer)
        return;
    const char* name = buffer->GetFileName();
    // The same name can be present in both maps, so a miss in the 2D entry moves on to the 3D one.
    // The search depends on the buffer reporting the name it was requested under.
    for (CSoundEntryMap* map : {&m_2DEntries, &m_3DEntries}) {
        CSoundEntry* entry = map->Find(name);
        if (!entry)
            continue;
        bool accepted = true;
        if (POSITION pos = entry->m_Duplicates.Find(buffer)) {
            entry->m_Duplicates.RemoveAt(pos);
            delete buffer;
        } else if (buffer == entry->m_pBase) {
            // The base buffer is not deleted, only marked as free to hand out again, since further
            // duplicates are made from it.
            entry->m_bBaseHandedOut = 0;
        } else {
            accepted = buffer == entry->m_pSoftwareCopy;
        }
        if (accepted) {
            DropIfUnused(*map, *entry, deleteWhenUnused);
            return;
        }
    }
    NoltLogAt(m_pLog, LogLevel::kError, "SoundManager", 209,
              "Could not release StaticSoundbuffer '%s', because the buffer was not found !", name);
}

void SoundManager::ReleaseMultiStaticSoundbuffer(MultiStaticSoundbuffer* set, int deleteWhenUnused)
{
    if (!set)
        return;
    const char* name = set->GetCount() > 0 ? set->GetCopy(0)->GetFileName() : "";
    for (CSoundEntryMap* map : {&m_2DEntries, &m_3DEntries}) {
        CSoundEntry* entry = map->Find(name);
        if (!entry)
            continue;
        if (POSITION pos = entry->m_Sets.Find(set)) {
            entry->m_Sets.RemoveAt(pos);
            delete set;
            DropIfUnused(*map, *entry, deleteWhenUnused);
            return;
        }
    }
    NoltLogAt(m_pLog, LogLevel::kError, "SoundManager", 258,
              "Could not release MultiStaticSoundbuffer '%s', because the buffer was not found !", name);
}

int SoundManager::Set3DMode(int on)
{
    // 3D processing can only be switched on: a call with 0 changes nothing and returns 0.
    if (!m_bInitialised || !on)
        return 0;
    // Stored as well as applied, because 3D buffers loaded later take their mode from this field.
    m_b3DProcessing = 1;
    m_3DEntries.ForEach([](CSoundEntry& entry) {
        entry.m_pBase->Set3DMode(1);
        if (entry.m_pSoftwareCopy)
            entry.m_pSoftwareCopy->Set3DMode(1);
        for (CStaticSoundbuffer* item : PointersAs<CStaticSoundbuffer>(entry.m_Duplicates))
            item->Set3DMode(1);
        for (MultiStaticSoundbuffer* item : PointersAs<MultiStaticSoundbuffer>(entry.m_Sets))
            item->Set3DMode(1);
    });
    return 1;
}
