// M3DOMScripter: reads scene scripts into the MO trees of the object manager's worlds and writes an MO
// subtree back as script text.
//
// Create mode (element scripts, background scenes) makes a new MO for every block, a copy of the
// template of that name when the template world has one, and a new 3DO for every "3DO" item. Update
// mode (the scene texts of level streams) applies a saved scene to an existing tree: a block first looks
// for an MO of its name below its parent, and the n-th "3DO" item changes the n-th 3DO of its MO.
#pragma once

#include <windows.h>

#include <d3dx8math.h>

#include "engine/script/ScriptFile.h"

class MO;
class M3DObject;
class M3DOManager;
class M3DOMWorld;

class M3DOMScripter : public CScriptFile {
public:
    typedef void (*ProgressCallback)(void* context);

    static constexpr BYTE kModeUpdate = 0;
    static constexpr BYTE kModeCreate = 1;
    // Exit code posted when a start-up script has a token outside any block.
    static constexpr int kExitStrayToken = 666;
    // Deepest nesting of blocks a script may have.
    static constexpr int kMaxDepth = 64;
    // Most MOs and 3DOs one parse may make (copies of templates included), and the most levels of MOs a
    // template copy may have; far above what real scenes need, they stop texts that copy templates into
    // themselves until the memory is gone.
    static constexpr int kMaxObjects = 100000;
    static constexpr int kMaxCloneDepth = 32;

    explicit M3DOMScripter(M3DOManager* manager);

    void SetProgressCallback(ProgressCallback callback, void* context);
    // The most MOs and 3DOs one parse may make: kMaxObjects unless set (the fuzz target sets a smaller one,
    // so that texts which reach it stay quick).
    void SetObjectLimit(int limit) { m_nObjectLimit = limit; }
    // Loads a start-up script and parses it in create mode under the MO (the world root when null).
    // Returns the characters read, 0 when the file could not be read.
    uint32_t LoadFile(MO* mo, const char* path, const char* key, int keyLength);
    // Parses a text held in memory under the MO. Returns the number of MO blocks met, or -1 when the
    // text was refused (a token outside any block, blocks nested too deeply, a "3DO" item or a
    // "TEMPLATES" block where an update has none).
    int Parse(MO* mo, const char* text, int length, BYTE mode);
    // Writes the MO's subtree to a file; returns the bytes written.
    uint32_t Save(MO* mo, const char* path);

    int AddScriptMOs(MO* parent, const CScriptRange& range, BYTE mode);
    void AddScriptOs(MO* mo, const char* name, const char*& cursor, const char* end, int index, BYTE update);

    uint32_t GetBlockCounter() const { return m_dwBlockCounter; }

private:
    int ParseRange(MO* mo, const CScriptRange& range, BYTE mode, bool startUp);
    int AddBlock(MO* parent, const char* name, const char* blockStart, const char*& cursor, const char* end, BYTE mode,
                 int childIndex);
    MO* BlockMO(MO* parent, const char* name, BYTE mode, int childIndex);
    bool MayMake(int objects, const char* name);
    bool MayCopy(MO* templateMO, const char* name);
    void RefuseStray(const char* format, const char* token);
    void ApplyMOKeyword(MO* mo, const char* keyword, const char*& cursor, const char* end);
    void ApplyPosRel(MO* mo, const char*& cursor, const char* end);
    void ApplyConnect(MO* mo, const char*& cursor, const char* end);
    void ApplyBits(MO* mo, const char*& cursor, const char* end);
    bool ApplyOKeyword(M3DObject* o, const char* keyword, const char*& cursor, const char* end);
    bool ApplyModel(M3DObject* o, const char*& cursor, const char* end);
    void ApplyONumber(M3DObject* o, const char* keyword, const char*& cursor, const char* end);
    bool ReadValue(char* out, size_t size, const char*& cursor, const char* end) const;
    bool ReadVector(D3DXVECTOR3& out, const char*& cursor, const char* end) const;
    void Refuse(const char* format, const char* text);
    void LogMO(const char* format, const char* text = "") const;
    void LogO(const char* format) const;
    M3DOMWorld* SceneWorld() const;
    M3DOMWorld* TemplateWorld() const;
    M3DOMWorld* TargetWorld() const;

    ProgressCallback m_pfnProgress = nullptr;
    void* m_pProgressContext = nullptr;
    uint32_t m_dwBlockCounter = 0;
    M3DOManager* m_pManager;
    BYTE m_bTemplates = 0;
    // State of the parse in progress.
    int m_nDepth = 0;
    bool m_bStartUp = false;
    bool m_bRefused = false;
    int m_nMade = 0;  // MOs and 3DOs made so far
    int m_nObjectLimit = kMaxObjects;
};
