/*
 * Reads a text script into named shaders made of passes and texture stages. Load takes the whole
 * file into memory and Parse hands it to a parser that splits it into tokens and descends block by
 * block, from Script through Body and Pass to Stage. Values go straight into the entry that Define
 * returned, so there is no intermediate tree and no rollback after a mistake. Bad input is logged
 * or skipped and reading goes on; Load fails only when the file cannot be opened. The renderer has
 * to be set before loading, because an entry takes it over when it is created.
 */
#include "engine/render/ShaderScript.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <iterator>
#include <string>
#include <strings.h>
#include <vector>

#include "engine/frame/Proto.h"
#include "engine/render/GfxResource.h"
#include "engine/render/TextureHandle.h"

namespace {

// Length limits of tokens: shader names, texture files, every other argument.
constexpr size_t kNameLimit = CShaderEntry::kNameSize - 1;
constexpr size_t kTextureLimit = 259;
// The longest keyword in the tables has 24 characters, so an argument cut to 31 can never turn
// into a valid word.
constexpr size_t kArgumentLimit = 31;

struct Word {
    const char* text;
    uint32_t value;
};

// The numbers are those of D3DBLEND, and BeginPass sends them to the device as they are. The
// address, fill, shade, operation and argument tables follow their Direct3D constants in the same
// way.
const Word kBlends[] = {{"zero", 1},     {"one", 2},          {"srccolor", 3},    {"invsrccolor", 4},
                        {"srcalpha", 5}, {"invsrcalpha", 6},  {"dstalpha", 7},    {"invdstalpha", 8},
                        {"dstcolor", 9}, {"invdstcolor", 10}, {"srcalphasat", 11}};
const Word kAddresses[] = {{"wrap", 1}, {"mirror", 2}, {"clamp", 3}, {"border", 4}};
const Word kFills[] = {{"point", 1}, {"wireframe", 2}, {"solid", 3}};
const Word kShades[] = {{"flat", 1}, {"gouraud", 2}};
const Word kLighting[] = {{"on", 1}, {"off", 0}};
const Word kTcGen[] = {{"normal", D3DTSS_TCI_CAMERASPACENORMAL},
                       {"position", D3DTSS_TCI_CAMERASPACEPOSITION},
                       {"reflection", D3DTSS_TCI_CAMERASPACEREFLECTIONVECTOR}};
const Word kOps[] = {{"disable", 1},
                     {"selectarg1", 2},
                     {"selectarg2", 3},
                     {"modulate", 4},
                     {"modulate2x", 5},
                     {"modulate4x", 6},
                     {"add", 7},
                     {"addsigned", 8},
                     {"addsigned2x", 9},
                     {"subtract", 10},
                     {"addsmooth", 11},
                     {"blenddiffusealpha", 12},
                     {"blendtexturealpha", 13},
                     {"blendfactoralpha", 14},
                     {"blendtexturealphapm", 15},
                     {"blendcurrentalpha", 16},
                     {"premodulate", 17},
                     {"modulatealphaaddcolor", 18},
                     {"modulatecoloraddalpha", 19},
                     {"modulateinvalphaaddcolor", 20},
                     {"modulateinvcoloraddalpha", 21},
                     {"bumpenvmap", 22},
                     {"bumpenvmapluminance", 23},
                     {"dotproduct3", 24},
                     {"multiplyadd", 25},
                     {"lerp", 26}};
const Word kArgs[] = {{"diffuse", 0}, {"current", 1}, {"texture", 2}, {"tfactor", 3}, {"specular", 4}, {"temp", 5}};

struct WaveWord {
    const char* text;
    CShaderWave::Function function;
};
// Constant has no word here: Wave treats a first argument that matches none of these as a plain
// number.
const WaveWord kWaves[] = {{"sin", CShaderWave::Sin},
                           {"sawtooth", CShaderWave::Sawtooth},
                           {"invsawtooth", CShaderWave::InvSawtooth},
                           {"rectangle", CShaderWave::Rectangle},
                           {"triangle", CShaderWave::Triangle}};

bool Is(const std::string& token, const char* keyword) { return strcasecmp(token.c_str(), keyword) == 0; }

template <size_t N>
bool Lookup(const Word (&table)[N], const std::string& token, uint32_t& out)
{
    for (const Word& w : table)
        if (Is(token, w.text)) {
            out = w.value;
            return true;
        }
    return false;
}

// Compares whole tokens. Braces are not separators, so "pass{" is one token and a brace has to
// stand apart from its neighbours.
bool IsBrace(const std::string& token) { return token == "{" || token == "}"; }

// Splits the text into tokens. Separators are blank, tab, "(", ")", "," and a line end (CR LF or a lone
// LF, so scripts saved with either line ends read alike); "//" where a
// token would start comments out the rest of the line; a token that runs into the end of the text without a
// separator behind it is not returned.
class Tokenizer {
public:
    Tokenizer(const char* text, size_t length) : m_text(text), m_length(length) {}

    // Returns one token per call: "blend(one, zero)" and a line end give blend, one and zero.
    bool Next(std::string& out)
    {
        for (;;) {
            while (m_pos < m_length && SeparatorAt(m_pos))
                m_pos += SeparatorLength(m_pos);
            if (m_pos >= m_length)
                return false;
            if (m_text[m_pos] == '/' && m_pos + 1 < m_length && m_text[m_pos + 1] == '/') {
                const void* lf = std::memchr(m_text + m_pos, '\n', m_length - m_pos);
                m_pos = lf ? static_cast<size_t>(static_cast<const char*>(lf) - m_text) + 1 : m_length;
                continue;
            }
            const size_t start = m_pos;
            while (m_pos < m_length && !SeparatorAt(m_pos))
                ++m_pos;
            if (m_pos >= m_length)
                return false;
            out.assign(m_text + start, m_pos - start);
            return true;
        }
    }

private:
    bool SeparatorAt(size_t i) const { return SeparatorLength(i) > 0; }
    size_t SeparatorLength(size_t i) const
    {
        const char c = m_text[i];
        if (c == ' ' || c == '\t' || c == '(' || c == ')' || c == ',')
            return 1;
        if (c == '\n')
            return 1;
        // CR LF counts as one separator of length 2; a CR without LF stays part of the token.
        return c == '\r' && i + 1 < m_length && m_text[i + 1] == '\n' ? 2 : 0;
    }

    const char* m_text;
    size_t m_length;
    size_t m_pos = 0;
};

}  // namespace

// The grammar, read straight into the entries' shaders. Braces are never taken as an argument: an item
// that meets one before its last argument is logged and ends there, and the brace closes its block.
class CShaderScriptParser {
public:
    CShaderScriptParser(CShaderScriptLoader& loader, const char* text, size_t length,
                        const CShaderScriptLoader::TextureLookup& textures)
        : m_loader(loader), m_tokens(text, length), m_textures(textures)
    {}

    // Each token outside a block is taken as a shader name. Define runs before the brace is looked
    // for, so a name without a block still leaves an empty shader under that name.
    void Script()
    {
        std::string name;
        while (Take(name)) {
            // Cut before Define, so that the search compares the same 63 characters that the entry
            // stores; a 70-character name defined twice then finds its entry again.
            if (name.size() > kNameLimit) {
                NoltLog(m_loader.m_pLog, LogLevel::kError, "shader name %s... cut to %zu characters",
                        name.substr(0, kNameLimit).c_str(), kNameLimit);
                name.resize(kNameLimit);
            }
            m_name = name;
            CShader& shader = m_loader.Define(name.c_str());
            if (Open("shader"))
                Body(shader);
        }
    }

private:
    // A token that was put back comes out before the text is read further.
    bool Take(std::string& out)
    {
        if (m_hasPending) {
            out = m_pending;
            m_hasPending = false;
            return true;
        }
        return m_tokens.Next(out);
    }
    void PutBack(const std::string& token)
    {
        m_pending = token;
        m_hasPending = true;
    }

    // The opening brace of a block; any other token is skipped and the block stays empty.
    bool Open(const char* block)
    {
        std::string token;
        if (!Take(token))
            return false;
        if (token == "{")
            return true;
        NoltLog(m_loader.m_pLog, LogLevel::kError, "shader %s: %s without \"{\", \"%s\" skipped", m_name.c_str(), block,
                token.c_str());
        return false;
    }

    // An argument of an item; false at the end of the text or at a brace, which is left for the block.
    bool Argument(std::string& out, const char* item)
    {
        if (!Take(out))
            return false;
        if (IsBrace(out)) {
            NoltLog(m_loader.m_pLog, LogLevel::kError, "shader %s: \"%s\" is missing a value before \"%s\"",
                    m_name.c_str(), item, out.c_str());
            // The brace goes back so that the loop of the enclosing block sees it; swallowing a
            // "}" here would let the block run on into the following text.
            PutBack(out);
            return false;
        }
        if (out.size() > kArgumentLimit) {
            out.resize(kArgumentLimit);
            NoltLog(m_loader.m_pLog, LogLevel::kError, "shader %s: \"%s\" argument %s... cut to %zu characters",
                    m_name.c_str(), item, out.c_str(), kArgumentLimit);
        }
        return true;
    }

    // Reports only whether an argument was there. An unknown word still uses up its place: "blend
    // foo zero" keeps the source factor and sets the destination to zero.
    template <size_t N>
    bool Keyword(const Word (&table)[N], uint32_t& field, const char* item)
    {
        std::string token;
        if (!Argument(token, item))
            return false;
        Lookup(table, token, field);
        return true;
    }

    bool Number(float& out, const char* item)
    {
        std::string token;
        if (!Argument(token, item))
            return false;
        // strtod reads the leading number and yields 0 when there is none: "0.5x" gives 0.5, "abc"
        // gives 0.
        out = static_cast<float>(std::strtod(token.c_str(), nullptr));
        return true;
    }

    // A wave is either a function word with amplitude, period, phase and base, or a single number.
    // "sin 1 2 0 0.5" swings between 0.5 and 1.5 every two seconds; "0.25" becomes a constant held
    // in the amplitude. Values read before a missing one stay set.
    bool Wave(CShaderWave& wave, const char* item)
    {
        std::string token;
        if (!Argument(token, item))
            return false;
        for (const WaveWord& w : kWaves)
            if (Is(token, w.text)) {
                wave.m_pFunction = w.function;
                return Number(wave.m_fAmplitude, item) && Number(wave.m_fPeriod, item) && Number(wave.m_fPhase, item) &&
                       Number(wave.m_fBase, item);
            }
        wave.m_pFunction = CShaderWave::Constant;
        wave.m_fAmplitude = static_cast<float>(std::strtod(token.c_str(), nullptr));
        return true;
    }

    bool Waves(CShaderWave* waves, int count, const char* item)
    {
        for (int i = 0; i < count; ++i)
            if (!Wave(waves[i], item))
                return false;
        return true;
    }

    // Tokens up to the closing brace; "pass" starts a pass, anything else is skipped.
    void Body(CShader& shader)
    {
        std::string token;
        while (Take(token) && token != "}")
            if (Is(token, "pass")) {
                // The pass joins the shader before its brace is checked, so "pass" without a block
                // still adds one with the defaults.
                CShaderPass& pass = shader.GetPasses().InsertCopy(CShaderPass());
                if (Open("pass"))
                    Pass(pass);
            }
    }

    void Pass(CShaderPass& pass)
    {
        std::string token;
        while (Take(token) && token != "}") {
            if (Is(token, "blend")) {
                pass.m_bAlphaBlend = 1;
                // The && skips the second factor once the first has met a brace; otherwise the
                // same brace would be logged twice.
                Keyword(kBlends, pass.m_nSrcBlend, "blend") && Keyword(kBlends, pass.m_nDestBlend, "blend");
            } else if (Is(token, "fill")) {
                Keyword(kFills, pass.m_nFillMode, "fill");
            } else if (Is(token, "shade")) {
                Keyword(kShades, pass.m_nShadeMode, "shade");
            } else if (Is(token, "lighting")) {
                Keyword(kLighting, pass.m_bLighting, "lighting");
            } else if (Is(token, "diffuse")) {
                Waves(pass.m_Diffuse, 4, "diffuse");
            } else if (Is(token, "specular")) {
                Waves(pass.m_Specular, 4, "specular");
            } else if (Is(token, "ambient")) {
                Waves(pass.m_Ambient, 4, "ambient");
            } else if (Is(token, "emissive")) {
                Waves(pass.m_Emissive, 4, "emissive");
            } else if (Is(token, "power")) {
                Wave(pass.m_Power, "power");
            } else if (Is(token, "stage")) {
                // AddStage numbers the stage by its position, so from the second one on, the
                // colour and alpha operations stay disabled unless the block sets them.
                CShaderStage& stage = pass.AddStage();
                if (Open("stage"))
                    Stage(stage);
            }
        }
    }

    void Stage(CShaderStage& stage)
    {
        std::string token;
        while (Take(token) && token != "}") {
            if (Is(token, "texture")) {
                Texture(stage);
            } else if (Is(token, "address")) {
                Keyword(kAddresses, stage.m_nAddressU, "address") && Keyword(kAddresses, stage.m_nAddressV, "address");
            } else if (Is(token, "tcgen")) {
                TcGen(stage);
            } else if (Is(token, "tcmod")) {
                // The order here is the order in the script: scale u, scale v, rotation, shift u,
                // shift v. "tcmod 2 2 0 0 0" doubles both coordinates about the texture centre.
                CShaderWave* waves[] = {&stage.m_ScaleU, &stage.m_ScaleV, &stage.m_Rotation, &stage.m_TranslateU,
                                        &stage.m_TranslateV};
                bool all = true;
                for (CShaderWave* w : waves)
                    all = all && Wave(*w, "tcmod");
                if (all)
                    stage.m_bTcMod = 1;
            } else if (Is(token, "colorop")) {
                Operation(stage.m_nColorOp, stage.m_nColorArg1, stage.m_nColorArg2, "colorop");
            } else if (Is(token, "alphaop")) {
                Operation(stage.m_nAlphaOp, stage.m_nAlphaArg1, stage.m_nAlphaArg2, "alphaop");
            }
        }
    }

    void Texture(CShaderStage& stage)
    {
        // Uses Take instead of Argument because a file name may be longer than 31 characters.
        // Blanks, commas and parentheses end a token, so a name cannot contain them.
        std::string file;
        if (!Take(file))
            return;
        if (IsBrace(file)) {
            NoltLog(m_loader.m_pLog, LogLevel::kError, "shader %s: \"texture\" is missing a file before \"%s\"",
                    m_name.c_str(), file.c_str());
            PutBack(file);
            return;
        }
        if (file.size() > kTextureLimit) {
            NoltLog(m_loader.m_pLog, LogLevel::kError, "shader %s: texture file name cut to %zu characters",
                    m_name.c_str(), kTextureLimit);
            file.resize(kTextureLimit);
        }
        // An empty function object would throw when called, hence the test; a null texture makes
        // BeginPass leave the slot alone.
        stage.m_pTexture = m_textures ? m_textures(file.c_str()) : nullptr;
    }

    void TcGen(CShaderStage& stage)
    {
        std::string token;
        if (!Argument(token, "tcgen"))
            return;
        // A generator word wins; otherwise the token is read as a coordinate set number, so "tcgen
        // 1" selects set 1. Text without a number and "0" both give 0 and leave the field as it
        // was.
        if (!Lookup(kTcGen, token, stage.m_nTexCoordIndex)) {
            const long value = std::strtol(token.c_str(), nullptr, 10);
            if (value != 0)
                stage.m_nTexCoordIndex = static_cast<uint32_t>(value);
        }
    }

    // All three words are expected, even after "disable", since the next two tokens are taken as
    // arguments unless a brace comes first. "modulate texture current" stores 4, 2 and 1.
    void Operation(uint32_t& op, uint32_t& arg1, uint32_t& arg2, const char* item)
    {
        Keyword(kOps, op, item) && Keyword(kArgs, arg1, item) && Keyword(kArgs, arg2, item);
    }

    CShaderScriptLoader& m_loader;
    Tokenizer m_tokens;
    const CShaderScriptLoader::TextureLookup& m_textures;
    std::string m_name;
    std::string m_pending;
    bool m_hasPending = false;
};

CShaderEntry::CShaderEntry(const char* name, Nolt3D* renderer) : m_Shader(renderer)
{
    std::snprintf(m_szName, sizeof m_szName, "%s", name);
}

CShaderEntry::CShaderEntry(const CShaderEntry& other) : m_Shader(other.m_Shader.GetRenderer())
{
    std::memcpy(m_szName, other.m_szName, sizeof m_szName);
    m_Shader.CopyFrom(other.m_Shader);
}

CShaderScriptLoader::CShaderScriptLoader() : m_pRenderer(nullptr), m_pLog(nullptr), m_Entries(1) {}

CShaderScriptLoader::~CShaderScriptLoader() = default;

// Reaches only entries created later; an existing one keeps its renderer even when its name is
// defined again.
void CShaderScriptLoader::SetRenderer(Nolt3D* renderer) { m_pRenderer = renderer; }

HRESULT CShaderScriptLoader::Load(const char* path, CGfxHandler* gfx)
{
    // A null handler, resource or texture handle each ends in a null texture, so a script can be
    // loaded without a graphics handler.
    return Load(path, [gfx](const char* file) -> IDirect3DTexture8* {
        CGfxResource* resource = gfx ? gfx->GetOrLoad(file, CGfxResource::kTexture) : nullptr;
        CTextureHandle* texture = resource ? resource->GetTexture() : nullptr;
        return texture ? texture->GetTexture() : nullptr;
    });
}

HRESULT CShaderScriptLoader::Load(const char* path, const TextureLookup& textures)
{
    NoltLog(m_pLog, LogLevel::kProgress, "Loading shader script %s...", path);
    // Binary mode hands the bytes over unchanged; the tokenizer deals with both kinds of line end
    // itself.
    std::ifstream file(path, std::ios::binary);
    if (!file) {
        NoltLog(m_pLog, LogLevel::kError, "...failed.");
        return E_FAIL;
    }
    const std::vector<char> text((std::istreambuf_iterator<char>(file)), std::istreambuf_iterator<char>());
    Parse(text.data(), text.size(), textures);
    NoltLog(m_pLog, LogLevel::kProgress, "...ok.");
    // Mistakes in the script show only in the log; the result is still S_OK.
    return S_OK;
}

void CShaderScriptLoader::Parse(const char* text, size_t length, const TextureLookup& textures)
{
    CShaderScriptParser(*this, text, length, textures).Script();
}

CShader& CShaderScriptLoader::Define(const char* name)
{
    for (CShaderEntry& entry : m_Entries) {
        if (strcasecmp(entry.m_szName, name) == 0) {
            std::snprintf(entry.m_szName, sizeof entry.m_szName, "%s", name);
            entry.m_Shader.ClearPasses();
            return entry.m_Shader;
        }
    }
    return m_Entries.GetAt(m_Entries.AddTail(CShaderEntry(name, m_pRenderer))).m_Shader;
}

// The name is not cut here, so one of more than 63 characters matches no entry. The shader stays
// owned by the loader.
CShader* CShaderScriptLoader::FindShader(const char* name)
{
    for (CShaderEntry& entry : m_Entries) {
        if (strcasecmp(entry.m_szName, name) == 0)
            return &entry.m_Shader;
    }
    return nullptr;
}
