#include "scene/objects/M3DOMScripter.h"

#include <cerrno>
#include <cfloat>
#include <climits>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <string>

#include "engine/frame/Proto.h"
#include "engine/render/GfxResource.h"
#include "engine/render/ShaderScript.h"
#include "scene/objects/M3DOMWorld.h"
#include "scene/objects/M3DOManager.h"
#include "scene/objects/M3DObject.h"
#include "scene/objects/M3DObjectList.h"
#include "scene/objects/MO.h"
#include "scene/objects/MOKeywords.h"

namespace {

const size_t kTokenSize = 256;
const char* const kMOError = "M3DOMScripter::AddScriptMOs - ERROR: ";
const char* const kOError = "M3DOMScripter::AddScriptOs - ERROR: ";

bool Is(const char* token, const char* word) { return std::strcmp(token, word) == 0; }

// atol and atof with the results kept inside the field types: scene texts are outside input.
int ToInt(const char* text)
{
    long long v = std::strtoll(text, nullptr, 10);
    if (v > INT_MAX)
        return INT_MAX;
    if (v < INT_MIN)
        return INT_MIN;
    return static_cast<int>(v);
}

float ToFloat(const char* text)
{
    double v = std::strtod(text, nullptr);
    if (!std::isfinite(v))
        return 0.0f;
    if (v > FLT_MAX)
        return FLT_MAX;
    if (v < -FLT_MAX)
        return -FLT_MAX;
    return static_cast<float>(v);
}

// The numeric 3DO keywords and the fields they set.
struct OIntKeyword {
    const char* keyword;
    int M3DObject::*field;
    const char* missing;
};
struct OFloatKeyword {
    const char* keyword;
    float M3DObject::*field;
    const char* missing;
};

const OIntKeyword kOIntKeywords[] = {
    {"ID", &M3DObject::ID, "ID value expecetd!"},
    {"VISIBLE", &M3DObject::VISIBLE, "visible bool value expecetd!"},
    {"HIT", &M3DObject::HIT, "hit bool value expecetd!"},
    {"ZENABLE", &M3DObject::ZENABLE, "BOOL value expecetd!"},
};
const OFloatKeyword kOFloatKeywords[] = {
    {"SV_LEN", &M3DObject::SV_LEN, "SVLen float value expecetd!"},
    {"VALUE", &M3DObject::VALUE, "float value expecetd!"},
};

// Finds the keyword among the rows of a table ({keyword, field, missing}) and reads the value that follows
// into the row's field; when no value follows, the row's missing text is logged. False when no row names
// the keyword.
template <class Object, class Row, size_t kRows, class Read, class Convert, class Log>
bool ApplyRow(Object* object, const Row (&table)[kRows], const char* keyword, Read read, Convert convert, Log log)
{
    for (const Row& row : table) {
        if (!Is(keyword, row.keyword))
            continue;
        char value[kTokenSize];
        if (read(value, sizeof(value)))
            object->*row.field = convert(value);
        else
            log(row.missing);
        return true;
    }
    return false;
}

}  // namespace

M3DOMScripter::M3DOMScripter(M3DOManager* manager) : m_pManager(manager) { SetLog(manager->GetSceneWorld()->GetLog()); }

M3DOMWorld* M3DOMScripter::SceneWorld() const { return m_pManager->GetSceneWorld(); }
M3DOMWorld* M3DOMScripter::TemplateWorld() const { return m_pManager->GetTemplateWorld(); }
M3DOMWorld* M3DOMScripter::TargetWorld() const { return m_bTemplates ? TemplateWorld() : SceneWorld(); }

void M3DOMScripter::SetProgressCallback(ProgressCallback callback, void* context)
{
    m_pfnProgress = callback;
    m_pProgressContext = context;
}

uint32_t M3DOMScripter::LoadFile(MO* mo, const char* path, const char* key, int keyLength)
{
    uint32_t read = LoadScript(path, key, keyLength);
    if (GetText())
        ParseRange(mo, CScriptRange{GetText(), GetTextEnd()}, kModeCreate, true);
    return read;
}

int M3DOMScripter::Parse(MO* mo, const char* text, int length, BYTE mode)
{
    if (!text || length <= 0)
        return 0;
    // The token reader looks at the character behind a range; a text from a level stream need not be
    // terminated, so the parse reads a terminated copy.
    std::string copy(text, static_cast<size_t>(length));
    return ParseRange(mo, CScriptRange{copy.c_str(), copy.c_str() + copy.size()}, mode, false);
}

int M3DOMScripter::ParseRange(MO* mo, const CScriptRange& range, BYTE mode, bool startUp)
{
    m_bTemplates = 0;
    m_nDepth = 0;
    m_bStartUp = startUp;
    m_bRefused = false;
    m_nMade = 0;
    int count = AddScriptMOs(mo, range, mode);
    m_bTemplates = 0;
    return m_bRefused ? -1 : count;
}

uint32_t M3DOMScripter::Save(MO* mo, const char* path)
{
    char* text = nullptr;
    CScriptFile::AppendText(text, "");
    mo->Write(text, 0);
    uint32_t written = WriteScript(path, text);
    delete[] text;
    return written;
}

void M3DOMScripter::LogMO(const char* format, const char* text) const
{
    NoltLog(GetLog(), LogLevel::kProgress, "%s%s", kMOError, FormatString(format, text).c_str());
}

void M3DOMScripter::LogO(const char* message) const
{
    NoltLog(GetLog(), LogLevel::kProgress, "%s%s", kOError, message);
}

// A scene text that breaks the grammar where no recovery is sound: logged, and the parse reports the
// text as refused.
void M3DOMScripter::Refuse(const char* format, const char* text)
{
    LogMO(format, text);
    m_bRefused = true;
}

bool M3DOMScripter::ReadValue(char* out, size_t size, const char*& cursor, const char* end) const
{
    return GetToken(out, size, cursor, end) != nullptr;
}

// Three numbers as GetVector3 reads them (components read before a missing one stay stored); a component
// that is no finite float (inf, nan, out of the float range) becomes 0, like every other scene number.
bool M3DOMScripter::ReadVector(D3DXVECTOR3& out, const char*& cursor, const char* end) const
{
    const bool read = GetVector3(out, cursor, end);
    for (float* c : {&out.x, &out.y, &out.z})
        if (!std::isfinite(*c))
            *c = 0.0f;
    return read;
}

int M3DOMScripter::AddScriptMOs(MO* parent, const CScriptRange& range, BYTE mode)
{
    if (m_dwBlockCounter % 5 == 0 && m_pfnProgress && m_pProgressContext)
        m_pfnProgress(m_pProgressContext);
    ++m_dwBlockCounter;
    int childIndex = 0;
    int oIndex = 0;
    int count = 0;
    const char* cursor = range.pBegin;
    const char* end = range.pEnd;
    while (cursor < end) {
        char t1[kTokenSize];
        char t2[kTokenSize];
        if (!GetToken(t1, cursor, end))
            break;
        const char* afterT1 = cursor;
        const char* t2Start = GetToken(t2, cursor, end);
        if (t2Start && Is(t2, "{")) {
            int made = AddBlock(parent, t1, t2Start, cursor, end, mode, childIndex);
            if (made < 0)
                return count;
            if (!Is(t1, "TEMPLATES")) {
                ++childIndex;
                ++count;
            }
            count += made;
            continue;
        }
        if (Is(t1, "3DO")) {
            if (!t2Start)
                break;
            // Every 3DO belongs to an MO: one outside any block is a stray token.
            if (!parent) {
                RefuseStray("\"%s\" item outside any block!", t1);
                return 0;
            }
            if (mode == kModeCreate && !MayMake(1, t2))
                return count;
            AddScriptOs(parent, t2, cursor, end, oIndex++, mode == kModeUpdate ? 1 : 0);
            continue;
        }
        cursor = afterT1;
        if (Is(t1, "}")) {
            if (m_bTemplates && !parent)
                m_bTemplates = 0;
        } else if (!parent) {
            if (Is(t1, "{"))
                continue;
            RefuseStray("\"%s\" in block expected!", t1);
            return 0;
        } else {
            ApplyMOKeyword(parent, t1, cursor, end);
        }
    }
    return count;
}

// A token outside any block. Start-up scripts are part of the program: a broken one ends it with its own
// code. Scene texts of labs and experiments only fail their load.
void M3DOMScripter::RefuseStray(const char* format, const char* token)
{
    Refuse(format, token);
    if (m_bStartUp)
        PostQuitMessage(kExitStrayToken);
}

// Counts objects that the parse is about to make; refuses the text when they pass the object limit.
bool M3DOMScripter::MayMake(int objects, const char* name)
{
    if (objects <= m_nObjectLimit - m_nMade) {
        m_nMade += objects;
        return true;
    }
    char message[kTokenSize + 96];
    std::snprintf(message, sizeof message, "\"%.*s\" would make more than %d objects in one text!",
                  static_cast<int>(kTokenSize), name, m_nObjectLimit);
    Refuse("%s", message);
    return false;
}

// Measures the template's subtree, stopping as soon as it is too deep or larger than what the parse may
// still make, then counts it as made.
bool M3DOMScripter::MayCopy(MO* templateMO, const char* name)
{
    const int budget = m_nObjectLimit - m_nMade;
    int objects = 0;
    bool tooDeep = false;
    auto measure = [&](auto& self, MO* mo, int level) -> bool {
        if (level > kMaxCloneDepth) {
            tooDeep = true;
            return false;
        }
        objects += 1 + mo->GetOCount();
        if (objects > budget)
            return false;
        for (MO* child : mo->GetChildren())
            if (!self(self, child, level + 1))
                return false;
        return true;
    };
    if (measure(measure, templateMO, 1))
        return MayMake(objects, name);
    if (!tooDeep)
        return MayMake(budget + 1, name);
    char message[kTokenSize + 96];
    std::snprintf(message, sizeof message, "\"%.*s\" would be a copy deeper than %d levels!",
                  static_cast<int>(kTokenSize), name, kMaxCloneDepth);
    Refuse("%s", message);
    return false;
}

// Reads the block that begins at blockStart with its MO (none for "TEMPLATES"); returns the MOs counted
// inside it, or -1 when the parse must stop.
int M3DOMScripter::AddBlock(MO* parent, const char* name, const char* blockStart, const char*& cursor, const char* end,
                            BYTE mode, int childIndex)
{
    if (m_nDepth >= kMaxDepth) {
        Refuse("\"%s\" blocks nested too deeply!", name);
        return -1;
    }
    MO* mo = nullptr;
    if (Is(name, "TEMPLATES")) {
        // Saved scenes never hold templates; a scene text must not change the template world.
        if (mode == kModeUpdate) {
            Refuse("\"%s\" block in a scene text!", name);
            return -1;
        }
        m_bTemplates = 1;
    } else {
        mo = BlockMO(parent, name, mode, childIndex);
        if (!mo)
            return -1;
    }
    CScriptRange block{end, end};
    if (!GetNextBlock(block, blockStart, end) && block.pBegin == end)
        block = CScriptRange{cursor, end};
    ++m_nDepth;
    int made = AddScriptMOs(mo, block, mode);
    --m_nDepth;
    cursor = block.pEnd > cursor ? block.pEnd : end;
    return m_bRefused ? -1 : made;
}

MO* M3DOMScripter::BlockMO(MO* parent, const char* name, BYTE mode, int childIndex)
{
    if (mode == kModeUpdate && parent) {
        if (MO* found = parent->FindByName(name, childIndex))
            return found;
    }
    M3DOMWorld* target = TargetWorld();
    MO* templateMO = TemplateWorld()->FindMO(name);
    if (templateMO ? !MayCopy(templateMO, name) : !MayMake(1, name))
        return nullptr;
    MO* mo = templateMO ? templateMO->Clone(target, parent) : target->CreateMO(name);
    if (parent)
        parent->AddChild(mo);
    else
        target->GetRoot()->GetChildren().AddTail(mo);
    return mo;
}

void M3DOMScripter::ApplyMOKeyword(MO* mo, const char* keyword, const char*& cursor, const char* end)
{
    auto read = [&](char* out, size_t size) { return ReadValue(out, size, cursor, end); };
    if (ApplyRow(mo, kMOIntKeywords, keyword, read, ToInt, [this](const char* text) { LogMO(text); }))
        return;
    char value[kTokenSize];
    if (Is(keyword, "VALF") || Is(keyword, "VELOCITY")) {
        float& field = Is(keyword, "VALF") ? mo->VALF : mo->VELOCITY;
        if (ReadValue(value, sizeof(value), cursor, end))
            field = ToFloat(value);
        else
            LogMO(Is(keyword, "VALF") ? "while getting float Value!" : "while getting VELOCITY Value!");
    } else if (Is(keyword, "VALB")) {
        if (ReadValue(value, sizeof(value), cursor, end))
            mo->VALB = static_cast<BYTE>(ToInt(value));
        else
            LogMO("while getting a BYTE value");
    } else if (Is(keyword, "NAME")) {
        if (ReadValue(value, sizeof(value), cursor, end))
            mo->SetName(value);
        else
            LogMO("while getting a Name");
    } else if (Is(keyword, "POS")) {
        mo->m_bRelativePosition = 0;
        if (ReadVector(mo->POS, cursor, end))
            mo->m_vPosTarget = mo->POS;
        else
            LogMO("while getting 3D Value!");
    } else if (Is(keyword, "ROT") || Is(keyword, "ROTREL")) {
        // The rotation order token is read and not used: the order is always x, z, y.
        if (!ReadValue(value, sizeof(value), cursor, end))
            return;
        bool relative = Is(keyword, "ROTREL");
        if (relative)
            mo->m_bRelativeRotation = 1;
        if (!ReadVector(relative ? mo->ROTREL : mo->ROT, cursor, end))
            LogMO("while getting 3D Value!");
    } else if (Is(keyword, "SCAL")) {
        if (!ReadVector(mo->SCAL, cursor, end))
            LogMO("while getting 3D Value!");
    } else if (Is(keyword, "POSREL")) {
        ApplyPosRel(mo, cursor, end);
    } else if (Is(keyword, "BITS")) {
        ApplyBits(mo, cursor, end);
    } else if (!Is(keyword, "{")) {
        LogMO("unknown keyword \"%s\" passed over", keyword);
    }
}

void M3DOMScripter::ApplyPosRel(MO* mo, const char*& cursor, const char* end)
{
    mo->m_bRelativePosition = 1;
    D3DXVECTOR3 old = mo->POSREL;
    const char* before = cursor;
    char next[kTokenSize];
    if (!GetToken(next, cursor, end) || Is(next, "}")) {
        cursor = before;
    } else if (Is(next, "CONNECT")) {
        ApplyConnect(mo, cursor, end);
        return;
    } else {
        bool add = Is(next, "ADD");
        if (!add)
            cursor = before;
        if (!ReadVector(mo->POSREL, cursor, end))
            LogMO("while getting VALUE!");
        if (add)
            mo->POSREL += old;
    }
    mo->m_vPosRelTarget = mo->POSREL;
}

// "POSREL CONNECT own-tag path other-tag": places the MO so that its tag meets a tag of another MO.
void M3DOMScripter::ApplyConnect(MO* mo, const char*& cursor, const char* end)
{
    char ownName[kTokenSize], path[kTokenSize], otherName[kTokenSize];
    if (!ReadValue(ownName, sizeof(ownName), cursor, end))
        return;
    CTag* own = nullptr;
    if (!Is(ownName, "NULL")) {
        own = mo->FindTagByName(ownName);
        if (!own)
            LogMO("Tag after CONNECT not found: %s", ownName);
    }
    if (!ReadValue(path, sizeof(path), cursor, end))
        return;
    MO* first = nullptr;
    MO* target = mo->FindByPath(&first, path);
    M3DOMWorld* world = mo->GetWorld();
    world->Refresh(nullptr);
    if (!ReadValue(otherName, sizeof(otherName), cursor, end) || !target)
        return;
    CTag* other = target->FindTagByName(otherName);
    if (!other)
        return;
    mo->POSREL = other->position - (own ? own->position : D3DXVECTOR3(0, 0, 0));
    mo->SyncTarget();
    world->Refresh(nullptr);
}

void M3DOMScripter::ApplyBits(MO* mo, const char*& cursor, const char* end)
{
    char bits[kTokenSize];
    if (!ReadValue(bits, sizeof(bits), cursor, end)) {
        LogMO("no bit field");
        return;
    }
    if (std::strlen(bits) != 8) {
        LogMO("while getting a 8 bit field");
        return;
    }
    mo->VALB = 0;
    for (int i = 0; i < 8; ++i) {
        BYTE d = static_cast<BYTE>(static_cast<BYTE>(bits[i]) - '0');
        if (d == 1) {
            mo->VALB = static_cast<BYTE>(mo->VALB | (1u << (7 - i)));
        } else if (d != 0) {
            LogMO("%s is not a bit", std::to_string(d).c_str());
        }
    }
}

void M3DOMScripter::AddScriptOs(MO* mo, const char* name, const char*& cursor, const char* end, int index, BYTE update)
{
    M3DObjectList* list = TargetWorld()->GetObjectList();
    M3DObject* o = nullptr;
    if (!update) {
        M3DObject* templateO = TemplateWorld()->GetObjectList()->FindByName(name);
        o = templateO ? templateO->Clone(mo, list->GetTagTypes()) : new M3DObject(list->GetRenderer(), mo);
        o->SetName(name);
        if (mo)
            mo->AppendO(o);
        list->Append(o);
    } else if (mo) {
        o = mo->GetO(index);
    }
    const char* before = cursor;
    char token[kTokenSize];
    const char* open = GetToken(token, cursor, end);
    if (!open || !Is(token, "{")) {
        cursor = before;
        return;
    }
    CScriptRange body{end, end};
    GetNextBlock(body, open, end);
    const char* c = body.pBegin < cursor ? cursor : body.pBegin;
    const char* bodyEnd = body.pEnd;
    while (c < bodyEnd && GetToken(token, c, bodyEnd)) {
        // Without a 3DO (update mode, no n-th 3DO) the body is read and nothing changes.
        if (o && !ApplyOKeyword(o, token, c, bodyEnd))
            break;
    }
    cursor = c > cursor ? c : end;
}

bool M3DOMScripter::ApplyOKeyword(M3DObject* o, const char* keyword, const char*& cursor, const char* end)
{
    char value[kTokenSize];
    auto read = [&] { return ReadValue(value, sizeof(value), cursor, end); };
    M3DObjectList* list = TargetWorld()->GetObjectList();
    if (Is(keyword, "POSREL"))
        return ReadVector(o->POSREL, cursor, end);
    if (Is(keyword, "SCAL")) {
        ReadVector(o->SCAL, cursor, end);
    } else if (Is(keyword, "MODEL")) {
        return ApplyModel(o, cursor, end);
    } else if (Is(keyword, "SHADER")) {
        if (!read())
            return false;
        CShaderScriptLoader* shaders = list->GetShaderHandler();
        if (CShader* shader = shaders ? shaders->FindShader(value) : nullptr)
            o->SetShader(shader);
    } else if (Is(keyword, "ROT")) {
        if (read() && !ReadVector(o->ROT, cursor, end))
            LogO("while getting 3D Value!");
    } else if (Is(keyword, "DYN_SHADOW")) {
        o->DYN_SHADOW = 1;
    } else if (Is(keyword, "NO_SHADOW")) {
        o->m_bCastsShadow = 0;
    } else if (Is(keyword, "FRAME")) {
        // FRAME always takes the three tokens that follow.
        if (!read()) {
            LogO("Frame float value expecetd!");
            return true;
        }
        o->m_fFrameBlend = ToFloat(value);
        if (read())
            o->m_nFrameA = ToInt(value);
        if (read())
            o->m_nFrameB = ToInt(value);
    } else if (Is(keyword, "RENDER_PASS_ID")) {
        if (read())
            o->m_dwRenderPass = static_cast<DWORD>(std::strtoul(value, nullptr, 10));
        else
            LogO("RenderID DWORD value expecetd!");
    } else {
        ApplyONumber(o, keyword, cursor, end);
    }
    return true;
}

// "MODEL name" takes the model resource of that exact name (an unknown name changes nothing);
// "MODEL BILLBOARD width height" makes the 3DO a billboard. False when a value is missing.
bool M3DOMScripter::ApplyModel(M3DObject* o, const char*& cursor, const char* end)
{
    char name[kTokenSize];
    if (!ReadValue(name, sizeof(name), cursor, end))
        return false;
    M3DObjectList* list = TargetWorld()->GetObjectList();
    if (Is(name, "BILLBOARD")) {
        char width[kTokenSize], height[kTokenSize];
        if (!ReadValue(width, sizeof(width), cursor, end) || !ReadValue(height, sizeof(height), cursor, end))
            return false;
        o->m_bBillboard = 1;
        o->m_fBillboardWidth = ToFloat(width);
        o->m_fBillboardHeight = ToFloat(height);
        o->m_pModel = nullptr;
    } else {
        CGfxHandler* gfx = list->GetGfxHandler();
        CGfxResource* model = gfx ? gfx->FindByName(name) : nullptr;
        if (!model)
            return true;
        o->m_pModel = model;
    }
    o->LoadTags(list->GetTagTypes());
    return true;
}

void M3DOMScripter::ApplyONumber(M3DObject* o, const char* keyword, const char*& cursor, const char* end)
{
    auto read = [&](char* out, size_t size) { return ReadValue(out, size, cursor, end); };
    auto log = [this](const char* text) { LogO(text); };
    if (ApplyRow(o, kOIntKeywords, keyword, read, ToInt, log) ||
        ApplyRow(o, kOFloatKeywords, keyword, read, ToFloat, log))
        return;
    if (CScriptFile::BraceValue(keyword) == 0) {
        LogO(FormatString("unknown keyword \"%s\" passed over", keyword).c_str());
    }
}
