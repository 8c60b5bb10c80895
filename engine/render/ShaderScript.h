// Classes: CShaderScriptLoader, CShaderEntry.
// The shader script: named shaders in a small text grammar (pass, stage, blend, fill, shade, lighting,
// material waves, texture, address, tcgen, tcmod, colorop, alphaop), read into a list of named entries.
#pragma once

#include <d3d8.h>

#include <functional>

#include "engine/core/PointerList.h"
#include "engine/render/Shader.h"

class CGfxHandler;
class CProto;
class Nolt3D;

struct CShaderEntry {
    explicit CShaderEntry(const char* name, Nolt3D* renderer);
    CShaderEntry(const CShaderEntry& other);
    CShaderEntry& operator=(const CShaderEntry&) = delete;

    static constexpr size_t kNameSize = 64;  // at most 63 characters
    char m_szName[kNameSize];
    CShader m_Shader;
};

class CShaderScriptLoader {
public:
    // Finds the texture of a stage's "texture" item by its file, or null.
    typedef std::function<IDirect3DTexture8*(const char* file)> TextureLookup;

    CShaderScriptLoader();
    ~CShaderScriptLoader();
    CShaderScriptLoader(const CShaderScriptLoader&) = delete;
    CShaderScriptLoader& operator=(const CShaderScriptLoader&) = delete;

    void SetRenderer(Nolt3D* renderer);
    // The log that receives the loading lines (the renderer's log); null logs nothing.
    void SetLog(CProto* log) { m_pLog = log; }

    // Reads the script at |path|; stage textures come from |gfx| as textures loaded on demand.
    HRESULT Load(const char* path, CGfxHandler* gfx);
    HRESULT Load(const char* path, const TextureLookup& textures);
    // Parses a script held in memory; the text need not be zero-terminated.
    void Parse(const char* text, size_t length, const TextureLookup& textures);

    // The shader of the entry of that name, compared without regard to case; null when none.
    CShader* FindShader(const char* name);
    int32_t GetShaderCount() const { return m_Entries.GetCount(); }

private:
    friend class CShaderScriptParser;
    // The entry of that name emptied for a new definition, or a new entry at the end of the list. A name
    // defined again keeps its entry, so shaders found earlier stay valid and take the new definition.
    CShader& Define(const char* name);

    Nolt3D* m_pRenderer;
    CProto* m_pLog;
    CPointerListT<CShaderEntry> m_Entries;
};
