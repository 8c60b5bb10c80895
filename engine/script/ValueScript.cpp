#include "engine/script/ValueScript.h"

#include "engine/core/AtomicFile.h"
#include "engine/core/FileBytes.h"
#include "engine/frame/Proto.h"
#include "engine/script/Scrambler.h"

#include <algorithm>
#include <cerrno>
#include <cstdarg>
#include <cstdio>
#include <cstring>
#include <sys/stat.h>
#include <unordered_map>
#include <vector>

const char* const CValueScript::kHeader = "# NOLT Software Value Script";

namespace {

char g_ScriptKey[17] = "";
CProto* g_pScriptLog = nullptr;

const char kNewFile[] = "# NOLT Software Value Script\r\n\r\n";

void Report(const char* format, ...) NOLT_PRINTF(1, 2);
void Report(const char* format, ...)
{
    va_list args;
    va_start(args, format);
    const std::string message = FormatStringV(format, args);
    va_end(args);
    if (g_pScriptLog)
        NoltLog(g_pScriptLog, LogLevel::kError, "%s", message.c_str());
    else
        std::fprintf(stderr, "%s\n", message.c_str());
}

// A value script's text as read from disk.
struct ScriptFile {
    bool readable = false;   // the file could be read (or was created)
    bool scrambled = false;  // the file does not hold the header
    bool keyMatches = true;  // a scrambled file opened with the key
    std::string text;        // the plain text; empty when unreadable or the key does not match
};

std::string Scramble(const std::string& text)
{
    uint32_t keyLength = static_cast<uint32_t>(std::strlen(g_ScriptKey));
    std::string out(keyLength + text.size(), '\0');
    CScrambler().Transform(CScrambler::kScramble, reinterpret_cast<const uint8_t*>(text.data()),
                           static_cast<uint32_t>(text.size()), reinterpret_cast<uint8_t*>(&out[0]), g_ScriptKey,
                           keyLength);
    return out;
}

// Reads the file, creating a missing one with the header, and descrambles it when it lacks the header.
ScriptFile ReadScriptFile(const char* path)
{
    ScriptFile file;
    if (!path || !*path)
        return file;
    struct stat info;
    if (stat(path, &info) != 0 && errno == ENOENT && !CAtomicFile::WriteAll(path, kNewFile, sizeof kNewFile - 1)) {
        Report("Value script %s is missing and could not be created", path);
        return file;
    }
    std::string bytes;
    if (!ReadFileBytes(path, bytes)) {
        Report("Value script %s could not be read", path);
        return file;
    }
    file.readable = true;
    file.scrambled = !bytes.empty() && bytes.find(CValueScript::kHeader) == std::string::npos;
    if (!file.scrambled) {
        file.text.swap(bytes);
        return file;
    }
    uint32_t keyLength = static_cast<uint32_t>(std::strlen(g_ScriptKey));
    std::vector<uint8_t> plain(bytes.size() > keyLength ? bytes.size() - keyLength : 0);
    file.keyMatches =
        bytes.size() > keyLength &&
        CScrambler().Transform(CScrambler::kUnscramble, reinterpret_cast<const uint8_t*>(bytes.data()),
                               static_cast<uint32_t>(bytes.size()), plain.data(), g_ScriptKey, keyLength) >= 0;
    if (file.keyMatches)
        file.text.assign(plain.begin(), plain.end());
    else
        Report("Value script %s has no header and does not descramble with the program's key; it is read as "
               "empty and not written",
               path);
    return file;
}

// The first '[' at or after 'from' that starts a section.
size_t NextSectionStart(const std::string& text, size_t from)
{
    for (size_t at = text.find('[', from); at != std::string::npos; at = text.find('[', at + 1))
        if (CValueScript::IsSectionStart(text.c_str(), static_cast<uint32_t>(at)))
            return at;
    return std::string::npos;
}

// The first occurrence of the header that stands where a section starts (never inside a value).
size_t FindSection(const std::string& text, const std::string& header)
{
    for (size_t at = text.find(header); at != std::string::npos; at = text.find(header, at + 1))
        if (CValueScript::IsSectionStart(text.c_str(), static_cast<uint32_t>(at)))
            return at;
    return std::string::npos;
}

// A value as it can be written: a line break would end the line, and a double quote would end a text early
// or turn a number's line into a text or a skipped line (the format has no escapes), so they become a blank
// and a single quote.
std::string Writable(const CNoltString& value)
{
    std::string out(value.Text());
    for (char& c : out) {
        if (c == '\r' || c == '\n')
            c = ' ';
        else if (c == '"')
            c = '\'';
    }
    return out;
}

}  // namespace

void SetScriptKey(const char* key)
{
    size_t length = key ? std::strlen(key) : 1;
    if (length % 2 != 0 || length > 16)
        return;
    std::memcpy(g_ScriptKey, key, length + 1);
}

void SetScriptLog(CProto* log) { g_pScriptLog = log; }

CValueScript::CValueScript() : m_pEntries(new CPointerListT<CValueScriptEntry*>(1)), m_Name("Err::NoName") {}

CValueScript::~CValueScript()
{
    Clear();
    delete m_pEntries;
}

HRESULT CValueScript::Load(const char* path, const char* section)
{
    m_Name = section ? section : "";
    CNoltString text;
    ReadFile(path, text);
    ParseSection(text);
    return S_OK;
}

HRESULT CValueScript::LoadSection(const CNoltString& text, const char* section)
{
    m_Name = section ? section : "";
    ParseSection(text);
    return S_OK;
}

namespace {

// One pass over the text: every '[' with no '=' between it and the line feed before it, in text order.
std::vector<size_t> SectionStarts(const std::string& text)
{
    std::vector<size_t> starts;
    bool afterEquals = false;
    for (size_t i = 0; i < text.size(); ++i) {
        if (text[i] == '\n')
            afterEquals = false;
        else if (text[i] == '=')
            afterEquals = true;
        else if (text[i] == '[' && !afterEquals)
            starts.push_back(i);
    }
    return starts;
}

}  // namespace

HRESULT CValueScript::LoadAll(const char* path, CPointerList* scripts)
{
    CNoltString text;
    ReadFile(path, text);
    const std::string all(text.Text());
    // Each section reads the body of the first section of its name, as Load does; the starts and the first
    // section of every name are found once, so that loading stays linear in the sections.
    const std::vector<size_t> starts = SectionStarts(all);
    std::unordered_map<std::string, size_t> firstOfName;
    size_t close = 0;
    for (size_t open : starts) {
        if (close <= open)
            close = all.find(']', open + 1);
        if (close == std::string::npos)
            break;
        std::string name = all.substr(open + 1, close - open - 1);
        const size_t first = firstOfName.emplace(name, open).first->second;
        const size_t bodyStart = first + name.size() + 2;
        const auto next = std::lower_bound(starts.begin(), starts.end(), bodyStart);
        CValueScript* script = new CValueScript;
        script->m_Name = name.c_str();
        script->ParseBody(text, static_cast<uint32_t>(bodyStart),
                          static_cast<uint32_t>(next == starts.end() ? all.size() : *next));
        scripts->AddTail(script);
    }
    return S_OK;
}

void CValueScript::ReadFile(const char* path, CNoltString& text) { text = ReadScriptFile(path).text.c_str(); }

bool CValueScript::IsScrambled(const char* path)
{
    std::string bytes;
    return path && ReadFileBytes(path, bytes) && !bytes.empty() && bytes.find(kHeader) == std::string::npos;
}

bool CValueScript::IsSectionStart(const char* text, uint32_t index)
{
    if (text[index] != '[')
        return false;
    for (uint32_t i = index; i-- > 0 && text[i] != '\n';)
        if (text[i] == '=')
            return false;
    return true;
}

void CValueScript::ParseSection(const CNoltString& text)
{
    std::string all(text.Text());
    std::string header = std::string("[") + m_Name.Text() + "]";
    size_t at = FindSection(all, header);
    if (at == std::string::npos)
        return;
    size_t bodyStart = at + header.size();
    size_t bodyEnd = NextSectionStart(all, bodyStart);
    ParseBody(text, static_cast<uint32_t>(bodyStart),
              static_cast<uint32_t>(bodyEnd == std::string::npos ? all.size() : bodyEnd));
}

void CValueScript::ParseBody(const CNoltString& text, uint32_t start, uint32_t end)
{
    CNoltString body = text.Mid(start, end);
    CNoltString line;
    for (int32_t next = body.Tokenize(line, 0, "\r\n"); next >= 0; next = body.Tokenize(line, next, "\r\n")) {
        CNoltString key;
        int32_t afterKey = line.Tokenize(key, 0, " \t=");
        if (afterKey < 0)
            continue;
        int32_t quote = line.Find(0, "\"");
        if (quote >= 0) {
            int32_t endQuote = line.Find(static_cast<uint32_t>(quote) + 1, "\"");
            if (endQuote >= 0)
                AddEntry(key.GetBuffer(),
                         line.Mid(static_cast<uint32_t>(quote) + 1, static_cast<uint32_t>(endQuote)).GetBuffer(), 1);
            continue;
        }
        CNoltString value;
        if (line.Tokenize(value, afterKey, " \t=") >= 0)
            AddEntry(key.GetBuffer(), value.GetBuffer(), 0);
    }
}

std::string CValueScript::BuildSection() const
{
    std::string section = std::string("[") + m_Name.Text() + "]\r\n";
    for (const CValueScriptEntry* entry : *m_pEntries) {
        std::string value = Writable(entry->m_Value);
        section += std::string(entry->m_Key.Text()) + " = " + (entry->m_bIsText ? "\"" + value + "\"" : value) + "\r\n";
    }
    return section + "\r\n";
}

HRESULT CValueScript::Save(const char* path)
{
    ScriptFile file = ReadScriptFile(path);
    if (!file.readable || !file.keyMatches)
        return E_FAIL;
    std::string& text = file.text;
    // A plain file that is empty gets its header first, so that it is still read as plain afterwards.
    if (!file.scrambled && text.empty())
        text = kNewFile;
    std::string header = std::string("[") + m_Name.Text() + "]";
    size_t at = FindSection(text, header);
    if (at != std::string::npos) {
        size_t end = NextSectionStart(text, at + header.size());
        text.replace(at, (end == std::string::npos ? text.size() : end) - at, BuildSection());
    } else {
        // A section appended to a last line without a line end would become part of that line.
        if (!text.empty() && text.back() != '\n')
            text += "\r\n";
        text += BuildSection();
    }
    std::string bytes = file.scrambled ? Scramble(text) : text;
    if (!CAtomicFile::WriteAll(path, bytes.data(), bytes.size())) {
        Report("Value script %s could not be written", path);
        return E_FAIL;
    }
    return S_OK;
}

CValueScriptEntry* CValueScript::Entry(const char* key) const
{
    POSITION pos = FindEntry(key);
    return pos ? m_pEntries->GetAt(pos) : nullptr;
}

POSITION CValueScript::FindEntry(const char* key) const
{
    for (POSITION pos = m_pEntries->GetHeadPosition(); pos; m_pEntries->GetNext(pos))
        if (m_pEntries->GetAt(pos)->m_Key == key)
            return pos;
    return nullptr;
}

CValueScriptEntry* CValueScript::AddEntry(const char* key, const char* value, uint8_t isText)
{
    CValueScriptEntry* entry = new CValueScriptEntry;
    entry->m_Key = key ? key : "";
    entry->m_Value = value ? value : "";
    entry->m_fValue = static_cast<float>(entry->m_Value.ToFloat());
    entry->m_bIsText = isText;
    m_pEntries->AddTail(entry);
    return entry;
}

float CValueScript::GetFloat(const char* key, const float& defaultValue)
{
    if (CValueScriptEntry* entry = Entry(key))
        return entry->m_fValue;
    CNoltString text;
    text = defaultValue;
    AddEntry(key, text.GetBuffer(), 0)->m_fValue = defaultValue;
    return defaultValue;
}

CNoltString& CValueScript::GetString(const char* key, const char* defaultText)
{
    if (CValueScriptEntry* entry = Entry(key))
        return entry->m_Value;
    return AddEntry(key, defaultText, 1)->m_Value;
}

void CValueScript::SetFloat(const char* key, const float& value)
{
    CValueScriptEntry* entry = Entry(key);
    if (!entry)
        entry = AddEntry(key, nullptr, 0);
    entry->m_Value = value;
    entry->m_fValue = value;
}

void CValueScript::SetString(const char* key, const char* text)
{
    CValueScriptEntry* entry = Entry(key);
    if (!entry) {
        AddEntry(key, text, 1);
        return;
    }
    entry->m_Value = text ? text : "";
    entry->m_fValue = static_cast<float>(entry->m_Value.ToFloat());
}

void CValueScript::Clear()
{
    for (auto* item : *m_pEntries)
        delete item;
    m_pEntries->RemoveAll();
}
