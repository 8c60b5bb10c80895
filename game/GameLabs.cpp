// CQORGame: labs and experiments: loading and saving the labs, the lists of the dialogs, deleting,
// exporting and importing experiments, and the two level-text tools.
#include "game/Game.h"

#include "engine/core/Format.h"

#include <strings.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <string>
#include <utility>
#include <vector>

#include "app/QORApp.h"
#include "engine/core/ByteOrder.h"
#include "engine/gui/NoltListBox.h"
#include "engine/script/ScriptFile.h"
#include "scene/level/Level.h"

namespace {

const char* const kWrongFormat = "Laboratory '%s' has wrong format: %s !!!";
const char* const kLabPattern = "data/labs/*.kvl";
const char* const kLabExtension = ".kvl";
const uint32_t kOwnerSize = sizeof(CLabOwnerBlock);

// The format field of an owner block read from a file, terminated within its field.
std::string FormatOf(const CLabOwnerBlock& owner)
{
    return std::string(owner.szLabFormat, strnlen(owner.szLabFormat, sizeof owner.szLabFormat));
}

// The three length-prefixed blocks of a level stream (scene text, connection table, level text) and the
// two values behind them, as offsets into the stream; false when a length runs past the bytes present.
struct StreamParts {
    uint32_t textOffset = 0;  // where the level text's length field starts
    uint32_t textLength = 0;
    uint32_t tailOffset = 0;  // the two int32 values
};

bool SplitStream(const uint8_t* data, uint32_t length, StreamParts& parts)
{
    uint32_t at = 0;
    uint32_t lengths[3];
    for (int block = 0; block < 3; ++block) {
        if (block == 2)
            parts.textOffset = at;
        if (length - at < 4)
            return false;
        lengths[block] = GetUint32(data + at);
        at += 4;
        if (lengths[block] > length - at)
            return false;
        at += lengths[block];
    }
    if (length - at < 8)
        return false;
    parts.textLength = lengths[2];
    parts.tailOffset = at;
    return true;
}

// The level text of a stream: its stored bytes up to the first zero byte.
std::string LevelText(const uint8_t* data, const StreamParts& parts)
{
    const char* text = reinterpret_cast<const char*>(data + parts.textOffset + 4);
    return std::string(text, strnlen(text, parts.textLength));
}

}  // namespace

const char* CQORGame::GameLabName() const { return m_pApp ? m_pApp->LabNameGame : ""; }

const char* CQORGame::EditorLabName() const { return m_pApp ? m_pApp->LabNameEditor : ""; }

void CQORGame::LoadLab() { ReadLab(GameLabName(), &m_OwnerLab); }

// Reads a lab with the format check; false, with its message, when it cannot be read or is of another
// format. A lab of another format is refused: the emptied store is never saved over it.
bool CQORGame::ReadLab(const char* name, CLabOwnerBlock* owner)
{
    if (!CLab::IsPlainName(name))
        Log(3, "\tLab name '%s' is not a plain file name", name);
    if (!CLab::IsPlainName(name) || m_pLab->Load(name, owner, kOwnerSize, GetLoaderKey()) == 0) {
        ShowMessage(FormatString("'%s' %s", name, Text("could_not_be_load")).c_str(), 0);
        return false;
    }
    const std::string format = FormatOf(*owner);
    if (format != kLabFormat) {
        ShowMessage(FormatString(kWrongFormat, name, format.c_str()).c_str(), 0);
        m_pLab->Clear();
        m_RefusedLab = name;
        return false;
    }
    if (m_RefusedLab == name)
        m_RefusedLab.clear();
    return true;
}

// The editor works on its own lab. One that does not exist yet starts empty and is saved at once as a new
// lab. One that cannot be read, or is of another format, stays on disk as it is: the store is emptied and
// never saved over it. A lab whose owner holds the privilege tag opens for a user without the tag, but is
// not saved.
void CQORGame::LoadEditorLab()
{
    const char* name = EditorLabName();
    const std::string path = std::string(m_pLab->GetDirectory()) + name + m_pLab->GetExtension();
    FILE* file = CLab::IsPlainName(name) ? std::fopen(path.c_str(), "rb") : nullptr;
    if (file)
        std::fclose(file);
    if (CLab::IsPlainName(name) && !file && errno == ENOENT) {
        m_pLab->Reset();
        if (m_RefusedLab == name)
            m_RefusedLab.clear();
        if (m_pLab->Save(name, &m_OwnerUser, kOwnerSize, GetLoaderKey()) > 0)
            ShowMessage(FormatString("'%s' %s", name, Text("new_lab_created")).c_str(), 0);
        return;
    }
    CLabOwnerBlock owner{};
    if (!ReadLab(name, &owner)) {
        m_pLab->Clear();
        m_RefusedLab = name;
        return;
    }
    const char* tag = PrivilegeTag();
    const std::string labOwner(owner.szUserName, strnlen(owner.szUserName, sizeof owner.szUserName));
    const std::string user(m_OwnerUser.szUserName, strnlen(m_OwnerUser.szUserName, sizeof m_OwnerUser.szUserName));
    if (tag[0] && labOwner.find(tag) != std::string::npos && user.find(tag) == std::string::npos) {
        ShowMessage(Text("changing_lab_forbidden"), 0);
        m_RefusedLab = name;
    }
}

// A lab refused for its format stays on disk as it is: the emptied store is not saved over it.
bool CQORGame::MaySaveLab(const char* name) const
{
    if (m_RefusedLab.empty() || m_RefusedLab != name)
        return true;
    Log(3, "\tLab '%s' of another format is not saved over", name);
    return false;
}

uint32_t CQORGame::SaveEditorLab()
{
    const char* name = EditorLabName();
    if (!MaySaveLab(name))
        return 0;
    return m_pLab->Save(name, &m_OwnerUser, kOwnerSize, GetLoaderKey());
}

int32_t CQORGame::SaveGameLab()
{
    const char* name = GameLabName();
    if (!MaySaveLab(name))
        return 0;
    return static_cast<int32_t>(m_pLab->Save(name, &m_OwnerLab, kOwnerSize, GetLoaderKey()));
}

namespace {

// A lab's name is its file name without the final ".kvl"; dots inside the name stay.
std::string LabNameOf(const std::string& file)
{
    const size_t length = std::strlen(kLabExtension);
    if (file.size() > length && strcasecmp(file.c_str() + file.size() - length, kLabExtension) == 0)
        return file.substr(0, file.size() - length);
    return file;
}

}  // namespace

void CQORGame::ListLabs(CNoltListBox* list)
{
    if (!list)
        return;
    list->Clear();
    WIN32_FIND_DATAA found;
    HANDLE search = FindFirstFileA(kLabPattern, &found);
    if (search == INVALID_HANDLE_VALUE)
        return;
    do {
        list->AddItemTail(CListBoxItem{CNoltString(LabNameOf(found.cFileName).c_str()), 0, 0});
    } while (FindNextFileA(search, &found));
    FindClose(search);
}

int32_t CQORGame::ListUnlockedExperiments(CNoltListBox* list)
{
    if (m_pLab->GetExperimentCount() > 0)
        m_pLab->GetExperiment(0)->SetFlag(1);
    if (!list)
        return 0;
    list->Clear();
    int32_t items = 0;
    for (int32_t i = 0; i < m_pLab->GetExperimentCount(); ++i) {
        CMemoryChunk* experiment = m_pLab->GetExperiment(i);
        if (!experiment->GetFlag())
            continue;
        const std::string text = FormatString("%d. %s", i + 1, experiment->GetName());
        list->AddItemTail(CListBoxItem{CNoltString(text.c_str()), reinterpret_cast<intptr_t>(experiment), 0});
        ++items;
    }
    return items;
}

void CQORGame::FillExperimentList(CNoltListBox* list)
{
    if (!list)
        return;
    list->Clear();
    for (int32_t i = 0; i < m_pLab->GetExperimentCount(); ++i) {
        CMemoryChunk* experiment = m_pLab->GetExperiment(i);
        const std::string text = FormatString("%d. %s", i + 1, experiment->GetName());
        list->AddItemTail(CListBoxItem{CNoltString(text.c_str()), reinterpret_cast<intptr_t>(experiment), 0});
    }
}

void CQORGame::LoadExperiment(CMemoryChunk* experiment)
{
    if (m_pLevel && experiment)
        m_pLevel->LoadCurrent(experiment);
}

void CQORGame::DeleteExperiment(CMemoryChunk* experiment)
{
    if (!experiment || m_pLab->IndexOf(experiment) < 0)
        return;
    m_pLab->DeleteExperiment(experiment);
    SaveEditorLab();
    ShowMessage(Text("experiment_deleted"), 0);
}

void CQORGame::ExportExperiment(CMemoryChunk* experiment, const char* name, const char* key)
{
    if (!experiment || !name)
        return;
    const std::string path = std::string(name) + ".kve";
    const bool saved = m_pLab->SaveExperimentFile(path.c_str(), experiment, &m_OwnerUser, kOwnerSize, key) != 0;
    const char* result = Text(saved ? "successfully_exported" : "exporting_failed");
    ShowMessage(FormatString("'%s' %s", experiment->GetName(), result).c_str(), 0);
}

// The file is read into a scratch store first, so that a file that is damaged or of another format
// changes nothing: no experiment of the lab is replaced and the game lab's owner block stays.
bool CQORGame::ImportedFormatOk(const char* path, const char* key)
{
    CLab scratch;
    CMemoryChunk* experiment = nullptr;
    CLabOwnerBlock owner{};
    if (scratch.LoadExperimentFile(path, experiment, &owner, kOwnerSize, key, false) == 0 || !experiment)
        return false;
    const std::string format = FormatOf(owner);
    if (format == kLabFormat)
        return true;
    ShowMessage(FormatString(kWrongFormat, experiment->GetName(), format.c_str()).c_str(), 0);
    return false;
}

// The path is the file's full name, extension included, as the file dialog found it on disk.
void CQORGame::ImportExperiment(const char* name, const char* key)
{
    if (!name)
        return;
    const std::string path = name;
    CMemoryChunk* experiment = nullptr;
    CLabOwnerBlock owner{};
    if (ImportedFormatOk(path.c_str(), key) &&
        m_pLab->LoadExperimentFile(path.c_str(), experiment, &owner, kOwnerSize, key, true) != 0 && experiment) {
        ShowMessage(FormatString("'%s' %s", experiment->GetName(), Text("successfully_imported")).c_str(), 0);
        SaveEditorLab();
        // The experiment dialog the import was chosen from lists the new experiment at once.
        if (CNoltListBox* list = ExperimentList())
            FillExperimentList(list);
    } else {
        ShowMessage(FormatString("'%s' %s", name, Text("importing_failed")).c_str(), 0);
    }
    m_pLab->SetCurrentExperiment(nullptr);
}

void CQORGame::ExportLevelTexts(const char* path)
{
    FILE* file = path ? std::fopen(path, "wb") : nullptr;
    if (!file)
        return;
    size_t written = 0;
    for (int32_t i = 0; i < m_pLab->GetExperimentCount(); ++i) {
        const CMemoryChunk* experiment = m_pLab->GetExperiment(i);
        StreamParts parts;
        std::string text;
        if (SplitStream(experiment->GetData(), experiment->GetLength(), parts))
            text = LevelText(experiment->GetData(), parts);
        else
            Log(3, "\tExperiment '%s' holds no readable level stream", experiment->GetName());
        const int n = std::fprintf(file, "%03d: NAME %s\n{\n%s\n}\n\n", i + 1, experiment->GetName(), text.c_str());
        written += n > 0 ? static_cast<size_t>(n) : 0;
    }
    std::fclose(file);
    ShowMessage(FormatString("%zu text chars written", written).c_str(), 1);
}

// Reads every record before it changes anything: a file that lacks a record or a brace block leaves
// every experiment as it was.
void CQORGame::ReplaceLevelTexts(const char* path)
{
    CScriptFile script;
    if (!path || script.LoadScript(path, nullptr, 0) == 0)
        return;
    const char* cursor = script.GetText();
    const char* end = script.GetTextEnd();
    const int32_t count = m_pLab->GetExperimentCount();
    std::vector<std::pair<std::string, std::string>> records;
    for (int32_t i = 0; i < count; ++i) {
        char name[CMemoryChunk::kNameSize];
        const char* open = nullptr;
        const char* close = nullptr;
        if (script.FindToken("NAME", cursor, end) && script.GetToken(name, cursor, end))
            open = static_cast<const char*>(std::memchr(cursor, '{', static_cast<size_t>(end - cursor)));
        if (open)
            close = static_cast<const char*>(std::memchr(open + 1, '}', static_cast<size_t>(end - open - 1)));
        if (!close) {
            ShowMessage("error while replacing", 0);
            return;
        }
        records.emplace_back(name, std::string(open + 1, close));
        cursor = close + 1;
    }
    for (int32_t i = 0; i < count; ++i)
        ReplaceLevelText(m_pLab->GetExperiment(i), records[i].first, records[i].second);
    ShowMessage("successfully replaced", 1);
    SaveEditorLab();
}

void CQORGame::ReplaceLevelText(CMemoryChunk* experiment, const std::string& name, const std::string& text)
{
    experiment->SetName(name.c_str());
    StreamParts parts;
    if (!SplitStream(experiment->GetData(), experiment->GetLength(), parts)) {
        Log(3, "\tExperiment '%s' holds no readable level stream; its text stays", experiment->GetName());
        return;
    }
    const uint8_t* data = experiment->GetData();
    std::vector<uint8_t> stream(data, data + parts.textOffset);
    uint8_t length[4];
    PutUint32(length, static_cast<uint32_t>(text.size() + 1));
    stream.insert(stream.end(), length, length + 4);
    stream.insert(stream.end(), text.begin(), text.end());
    stream.push_back(0);
    stream.insert(stream.end(), data + parts.tailOffset, data + parts.tailOffset + 8);
    experiment->Clear();
    experiment->Write(stream.data(), static_cast<uint32_t>(stream.size()));
}
