// CQORLevel: the level stream (writing, checking and reading it, with its connection table) and the
// lab's current entry.
#include "scene/level/Level.h"

#include <cmath>
#include <cstring>
#include <map>
#include <set>
#include <string>
#include <utility>

#include "engine/core/ByteOrder.h"
#include "engine/script/LZWCodec.h"
#include "engine/script/Lab.h"
#include "engine/script/MemoryChunk.h"
#include "engine/script/ScriptFile.h"
#include "engine/sound/SoundObject.h"
#include "scene/level/LevelHost.h"
#include "scene/level/LevelInternal.h"
#include "scene/objects/M3DOMScripter.h"
#include "scene/objects/M3DObjectList.h"
#include "scene/objects/SceneText.h"

using namespace levelinternal;

namespace {

constexpr const char* kLevelRootName = "level";
constexpr const char* kElementsRootName = "level_elements";
constexpr const char* kBarRootName = "level_bar";
constexpr uint32_t kRecordSize = 20;
constexpr float kBarRootX = 4.0f;
constexpr float kBarRootY = 2.2f;

// The fields of a level stream, each checked against the bytes present.
struct StreamView {
    const uint8_t* packed = nullptr;
    uint32_t packedLength = 0;
    const uint8_t* table = nullptr;
    uint32_t tableLength = 0;
    const char* task = nullptr;  // NUL-terminated inside the stream
    int32_t timeAllowance = 0;
    int32_t gravityType = 0;
};

class StreamReader {
public:
    StreamReader(const uint8_t* data, uint32_t length) : m_pData(data), m_dwLength(data ? length : 0) {}
    bool Word(uint32_t& out)
    {
        const uint8_t* bytes = nullptr;
        if (!Bytes(4, bytes))
            return false;
        out = GetUint32(bytes);
        return true;
    }
    bool Bytes(uint32_t n, const uint8_t*& out)
    {
        if (n > m_dwLength - m_dwPosition)
            return false;
        out = m_pData + m_dwPosition;
        m_dwPosition += n;
        return true;
    }

private:
    const uint8_t* m_pData;
    uint32_t m_dwLength;
    uint32_t m_dwPosition = 0;
};

// Splits a stream into its fields; false (with the reason) when a length runs past the bytes present,
// the table is no whole number of records, the task text lacks its NUL or the gravity type is unknown.
bool ReadStreamView(const uint8_t* data, uint32_t length, StreamView& view, const char*& reason)
{
    StreamReader in(data, length);
    uint32_t taskLength = 0, allowance = 0, gravity = 0;
    const uint8_t* task = nullptr;
    reason = "a length runs past the end of the stream";
    if (!in.Word(view.packedLength) || !in.Bytes(view.packedLength, view.packed) || !in.Word(view.tableLength) ||
        !in.Bytes(view.tableLength, view.table) || !in.Word(taskLength) || !in.Bytes(taskLength, task) ||
        !in.Word(allowance) || !in.Word(gravity))
        return false;
    reason = "the connection table is no whole number of records";
    if (view.tableLength % kRecordSize != 0)
        return false;
    reason = "the task text has no terminating NUL";
    if (taskLength == 0 || task[taskLength - 1] != 0)
        return false;
    reason = "the gravity type is unknown";
    if (gravity >= static_cast<uint32_t>(CQORLevel::kGravityTypes))
        return false;
    view.task = reinterpret_cast<const char*>(task);
    view.timeAllowance = static_cast<int32_t>(allowance);
    view.gravityType = static_cast<int32_t>(gravity);
    return true;
}

void WriteWord(CMemoryChunk* chunk, uint32_t value)
{
    uint8_t bytes[4];
    PutUint32(bytes, value);
    chunk->Write(bytes, 4);
}

uint32_t FloatBits(float value)
{
    uint32_t bits;
    std::memcpy(&bits, &value, sizeof(bits));
    return bits;
}

float BitsFloat(uint32_t bits)
{
    float value;
    std::memcpy(&value, &bits, sizeof(value));
    return std::isfinite(value) ? value : 0.0f;
}

// One connection record, read.
struct Record {
    CTag* a;
    CTag* b;
    float value;
};

// The parts of a subtree by identifier (the first in tree order wins); unnumbered parts are left out.
std::map<int, M3DObject*> PartsById(MO* root)
{
    std::map<int, M3DObject*> parts;
    EachMO(root, [&](MO* mo) {
        for (M3DObject* o : mo->GetOs()) {
            if (o->ID >= 0)
                parts.emplace(o->ID, o);
        }
    });
    return parts;
}

CTag* FindPoint(const std::map<int, M3DObject*>& parts, uint32_t part, uint32_t index)
{
    if (part > static_cast<uint32_t>(INT32_MAX))
        return nullptr;
    auto found = parts.find(static_cast<int>(part));
    return found == parts.end() ? nullptr : found->second->GetTag(static_cast<int>(index));
}

// Reads the records against the parts of a subtree. Every record must name two present points, each
// point may be the first end of one record only, and every link must be written from both sides: a
// table that breaks one of these would leave points linked one way only, which later removals cannot
// undo.
bool ReadRecords(MO* root, const uint8_t* bytes, uint32_t length, std::vector<Record>& out, const char*& reason)
{
    reason = "the connection table is no whole number of records";
    if (length % kRecordSize != 0)
        return false;
    const std::map<int, M3DObject*> parts = PartsById(root);
    std::set<std::pair<CTag*, CTag*>> links;
    std::set<CTag*> firstEnds;
    for (uint32_t at = 0; at < length; at += kRecordSize) {
        const uint8_t* r = bytes + at;
        Record record{FindPoint(parts, GetUint32(r), GetUint32(r + 4)),
                      FindPoint(parts, GetUint32(r + 8), GetUint32(r + 12)), BitsFloat(GetUint32(r + 16))};
        reason = "a connection names a missing part or point";
        if (!record.a || !record.b)
            return false;
        reason = "a connection links a point with itself or twice";
        if (record.a == record.b || !firstEnds.insert(record.a).second)
            return false;
        links.emplace(record.a, record.b);
        out.push_back(record);
    }
    reason = "a connection is written from one side only";
    for (const Record& record : out)
        if (!links.count({record.b, record.a}))
            return false;
    return true;
}

void ApplyRecords(const std::vector<Record>& records)
{
    for (const Record& record : records) {
        record.a->connected = record.b;
        record.b->connectorValue = record.value;
    }
}

MO* DirectChild(MO* mo, const char* name)
{
    for (MO* child : Children(mo))
        if (IsNamed(child, name))
            return child;
    return nullptr;
}

// Unpacks and parses the scene text into a new level tree that hangs nowhere yet and reads the
// connection table against its placed elements. The result is the parser's count; 0 when any of it
// fails (the new tree is then deleted and the level shown stays as it was).
int32_t ParseLevelTree(CLevelHost* host, const StreamView& view, MO*& level, std::vector<Record>& records)
{
    M3DOMWorld* world = SceneWorld(host);
    CLZWCodec codec;
    uint8_t* text = nullptr;
    const uint32_t textLength = codec.Expand(text, view.packed, view.packedLength);
    if (codec.WasDamaged() || textLength == 0) {
        delete[] text;
        NoltLog(SceneLog(world), LogLevel::kError,
                "CQORLevel::Restore: stream refused: the packed scene text is damaged");
        return 0;
    }
    world->GetObjectList()->ClearIds();
    MO* holder = world->CreateMO("#restore");
    const char* chars = reinterpret_cast<const char*>(text);
    const int parsed = host->GetManager()->GetScripter()->Parse(
        holder, chars, static_cast<int>(strnlen(chars, textLength)), M3DOMScripter::kModeUpdate);
    delete[] text;
    const char* reason = "the scene text does not parse";
    level = parsed > 0 ? holder->FindByName(kLevelRootName, 0) : nullptr;
    // The two lists must be children of the level root: nested in each other, clearing one would delete
    // the other.
    MO* elements = DirectChild(level, kElementsRootName);
    MO* bar = DirectChild(level, kBarRootName);
    if (parsed > 0 && (!elements || !bar))
        reason = "the scene text lacks the level's roots";
    if (!elements || !bar || !ReadRecords(elements, view.table, view.tableLength, records, reason)) {
        NoltLog(SceneLog(world), LogLevel::kError, "CQORLevel::Restore: stream refused: %s", reason);
        delete holder;
        level = nullptr;
        return 0;
    }
    level->GetParent()->RemoveChild(level, 0);
    level->SetParent(nullptr);
    delete holder;
    return parsed;
}

}  // namespace

void CQORLevel::NumberConnectedParts(MO* mo, int32_t& counter)
{
    if (!mo)
        return;
    for (M3DObject* o : mo->GetOs()) {
        for (int i = 0; i < o->GetTagCount(); ++i) {
            if (o->GetTag(i)->connected) {
                o->ID = counter++;
                continue;
            }
        }
    }
    for (MO* c : mo->GetChildren()) {
        NumberConnectedParts(c, counter);
    }
}

uint32_t CQORLevel::WriteConnectionTable(uint8_t*& out, int32_t partCount)
{
    out = nullptr;
    M3DOMWorld* world = SceneWorld(m_pHost);
    if (!world || partCount <= 0)
        return 0;
    std::vector<uint8_t> table;
    M3DObjectList* objects = world->GetObjectList();
    for (int n = 0; n < objects->GetCount(); ++n) {
        M3DObject* o = objects->GetAt(n);
        if (o->ID == -1)
            continue;
        for (int i = 0; i < o->GetTagCount(); ++i) {
            CTag* point = o->GetTag(i);
            CTag* partner = point->connected;
            // A partner outside the numbered parts (an element held by the player) could not be found
            // again when the stream is read: such a link is not written.
            if (!partner || !partner->owner || partner->owner->ID == -1)
                continue;
            uint8_t record[kRecordSize];
            PutUint32(record, static_cast<uint32_t>(o->ID));
            PutUint32(record + 4, static_cast<uint32_t>(i));
            PutUint32(record + 8, static_cast<uint32_t>(partner->owner->ID));
            PutUint32(record + 12, static_cast<uint32_t>(partner->index));
            PutUint32(record + 16, FloatBits(TakenFromBarValue(point)));
            table.insert(table.end(), record, record + kRecordSize);
        }
    }
    if (table.empty())
        return 0;
    out = new uint8_t[table.size()];
    std::memcpy(out, table.data(), table.size());
    return static_cast<uint32_t>(table.size());
}

int32_t CQORLevel::ReadConnectionTable(const uint8_t* bytes, uint32_t length)
{
    std::vector<Record> records;
    const char* reason = nullptr;
    if (!ReadRecords(m_pElementsRoot, bytes, length, records, reason)) {
        NoltLog(SceneLog(SceneWorld(m_pHost)), LogLevel::kError, "CQORLevel: connection table refused: %s", reason);
        return -1;
    }
    ApplyRecords(records);
    return static_cast<int32_t>(records.size());
}

// Power plugs keep the index of the power point they sit on; elements with a target keep the target's
// index among the placed elements.
void CQORLevel::StoreLinkIndices()
{
    int32_t index = 0;
    EachTag(m_pElementsRoot, [&](CTag* t) {
        if (TagCode(t) != kCodePower)
            return;
        if (MO* plug = static_cast<MO*>(t->secondSlot))
            plug->VALF = static_cast<float>(index);
        ++index;
    });
    for (MO* element : Children(m_pElementsRoot))
        if (element->m_pLinkedMO)
            element->CONNECTED_TO = m_pElementsRoot->GetChildIndex(element->m_pLinkedMO);
}

// The scene text of the level root. The planks under the bar entries are shown only there and never
// written: they are held out of their entries while the text is made.
std::string CQORLevel::WriteSceneText()
{
    std::vector<std::pair<MO*, M3DObject*>> planks;
    for (MO* entry : Children(m_pBarRoot)) {
        auto& os = entry->GetOs();
        if (os.IsEmpty() || std::strcmp(os.GetAt(os.GetTailPosition())->m_szName, kBoardName) != 0)
            continue;
        planks.emplace_back(entry, os.RemoveTail());
    }
    char* text = nullptr;
    CScriptFile::AppendText(text, "");
    m_pLevelRoot->Write(text, 0);
    std::string result(text);
    delete[] text;
    for (auto& plank : planks)
        plank.first->GetOs().AddTail(plank.second);
    return result;
}

int32_t CQORLevel::SaveToStream(CMemoryChunk* chunk)
{
    M3DOMWorld* world = SceneWorld(m_pHost);
    if (!chunk || !world || !m_pLevelRoot || !m_pElementsRoot) {
        NoltLog(SceneLog(world), LogLevel::kError, "CQORLevel::SaveToStream: no level to write");
        return 0;
    }
    chunk->Clear();
    world->GetObjectList()->ClearIds();
    int32_t parts = 0;
    NumberConnectedParts(m_pElementsRoot, parts);
    StoreLinkIndices();
    const std::string text = WriteSceneText();
    CLZWCodec codec;
    uint8_t* packed = nullptr;
    const uint32_t packedLength =
        codec.Compress(packed, reinterpret_cast<const uint8_t*>(text.c_str()), static_cast<uint32_t>(text.size() + 1));
    WriteWord(chunk, packedLength);
    const uint32_t stored = packedLength ? chunk->Write(packed, packedLength) : 0;
    delete[] packed;
    if (stored == 0) {
        NoltLog(SceneLog(world), LogLevel::kError, "CQORLevel::SaveToStream: the scene text could not be packed");
        return 0;
    }
    uint8_t* table = nullptr;
    const uint32_t tableLength = WriteConnectionTable(table, parts);
    WriteWord(chunk, tableLength);
    if (tableLength)
        chunk->Write(table, tableLength);
    delete[] table;
    const char* task = m_TaskText.Text();
    const uint32_t taskLength = static_cast<uint32_t>(std::strlen(task)) + 1;
    WriteWord(chunk, taskLength);
    chunk->Write(task, taskLength);
    WriteWord(chunk, static_cast<uint32_t>(m_nTimeAllowance));
    WriteWord(chunk, static_cast<uint32_t>(m_nGravityType));
    return static_cast<int32_t>(chunk->GetPosition());
}

int32_t CQORLevel::Restore(CMemoryChunk* chunk)
{
    M3DOMWorld* world = SceneWorld(m_pHost);
    MO* game = m_pHost->GetGameMO();
    StreamView view;
    const char* reason = "there is no scene to restore into";
    if (!chunk || !world || !game || !m_pHost->GetManager() ||
        !ReadStreamView(chunk->GetData(), chunk->GetLength(), view, reason)) {
        NoltLog(SceneLog(world), LogLevel::kError, "CQORLevel::Restore: stream refused: %s", reason);
        return 0;
    }
    m_pHost->SkipFrameTime();
    if (CSoundFXHandler* sounds = m_pHost->GetSoundFXHandler())
        sounds->StopAll();
    chunk->Seek(chunk->GetLength());
    MO* level = nullptr;
    std::vector<Record> records;
    const int32_t parsed = ParseLevelTree(m_pHost, view, level, records);
    if (parsed <= 0)
        return 0;
    SwapLevelRoot(level, game);
    PlaceRestoredBar();
    ApplyRecords(records);
    FinishRestore(static_cast<int32_t>(records.size()), view.task, view.timeAllowance, view.gravityType);
    return parsed;
}

// Takes the old level off the board and hangs the new tree in its place under "mo_game".
void CQORLevel::SwapLevelRoot(MO* level, MO* game)
{
    Clear();
    MO* old = m_pLevelRoot ? m_pLevelRoot : game->FindByName(kLevelRootName, 0);
    if (old) {
        if (MO* parent = old->GetParent())
            parent->RemoveChild(old, 1);
        else
            delete old;
    }
    game->AddChild(level);
    m_pLevelRoot = level;
    m_pElementsRoot = DirectChild(level, kElementsRootName);
    m_pBarRoot = DirectChild(level, kBarRootName);
}

// The bar of the new tree in its place, and the poses of the board. The connection table is read only
// afterwards: the bar's rebuild resets the values of the placed connector points, which carry the
// taken-from-bar flags of the stream.
void CQORLevel::PlaceRestoredBar()
{
    m_pBarRoot->POS.x = kBarRootX;
    m_pBarRoot->POS.y = kBarRootY;
    m_pBarRoot->m_vPosTarget = m_pBarRoot->POS;
    RebuildBar();
    SceneWorld(m_pHost)->Refresh(nullptr);
    for (MO* element : Children(m_pElementsRoot))
        if (element->ID == kKindZeppelin && element->GetChild(0))
            element->GetChild(0)->ROT.x = 0.0f;
}

// The steps of a restore after the links are read: connectors, plugs, effects, targets, fuzes and the
// stream's values.
void CQORLevel::FinishRestore(int32_t linkEnds, const char* task, int32_t timeAllowance, int32_t gravityType)
{
    M3DOMWorld* world = SceneWorld(m_pHost);
    m_nConnectionEnds = linkEnds;
    RebuildConnectors();
    ResolvePlugs(m_pElementsRoot);
    world->Refresh(nullptr);
    world->GetObjectList()->SetShadowDirty(1);
    CreateElementEffects(m_pElementsRoot);
    CreateElementEffects(m_pBarRoot);
    m_pHost->SetDragSourceRoot(nullptr);
    m_pHost->SetTargetChoiceElement(nullptr);
    for (MO* element : Children(m_pElementsRoot))
        if (element->CONNECTED_TO != -1)
            element->m_pLinkedMO = m_pElementsRoot->GetChild(element->CONNECTED_TO);
    CreateFuzeCurves();
    m_TaskText = task;
    // A negative allowance read as unsigned would give some 136 years: it counts as none.
    m_nTimeAllowance = timeAllowance < 0 ? 0 : timeAllowance;
    m_nGravityType = gravityType;
    m_dTimeLeft = static_cast<double>(m_nTimeAllowance);
    m_nReferenceTime = m_nTimeAllowance;
    m_nBonus = BarBonus(CountInList(m_pBarRoot, nullptr, 0));
    m_pHost->SetPlacedPartsCount(static_cast<int32_t>(CountElementsExceptArrows()));
}

void CQORLevel::LoadCurrent(CMemoryChunk* chunk)
{
    if (CSoundFXHandler* sounds = m_pHost->GetSoundFXHandler())
        sounds->StopAll();
    if (CLab* lab = m_pHost->GetLab())
        lab->SetCurrentExperiment(chunk);
    if (Restore(chunk) <= 0)
        return;
    scenetext::CopyName(m_szName, sizeof(m_szName), chunk->GetName());
    CNoltString message;
    message.Format("'%s' %s", chunk->GetName(), Text(m_pHost, "loaded"));
    m_pHost->AddMessage(message.GetBuffer(), 0);
    m_bModified = 0;
    if (double* gameTime = m_pHost->GetGameTime())
        m_pHost->SetLevelStartTime(*gameTime);
}

// Saves the editor's board into the lab's current entry and saves the lab. The modified flags are
// cleared only when both writes succeeded; a failure is told on the message line.
void CQORLevel::SaveCurrent()
{
    CLab* lab = m_pHost->GetLab();
    if (!lab)
        return;
    CMemoryChunk* entry = lab->GetCurrentExperiment();
    if (!entry) {
        entry = lab->AddExperiment(m_szName);
        lab->SetCurrentExperiment(entry);
    }
    entry->SetName(m_szName);
    if (m_pHost->IsGameMode() && Restore(m_pEditorSnapshot) <= 0) {
        m_pHost->AddMessage(Text(m_pHost, "experiment_not_saved"), 0);
        return;
    }
    if (SaveToStream(entry) <= 0) {
        m_pHost->AddMessage(Text(m_pHost, "experiment_not_saved"), 0);
        return;
    }
    CNoltString message;
    message.Format("'%s' %s", entry->GetName(), Text(m_pHost, "saved"));
    m_pHost->AddMessage(message.GetBuffer(), 0);
    if (m_pHost->SaveEditorLab() == 0) {
        m_pHost->AddMessage(Text(m_pHost, "lab_not_saved"), 0);
        return;
    }
    m_pHost->AddMessage(Text(m_pHost, "lab_saved"), 0);
    m_bModified = 0;
    m_bNewAndUnsaved = 0;
}
