// Classes: CGfxResource, CGfxHandler.
// Graphics resources by name: a gfx script is a value script whose every section names one resource (the
// section name), its kind (Type) and its file (File). A handler loads a whole script, finds resources by
// name or file, loads single files on demand and sets the detail level of all its textures.
#pragma once

#include <windows.h>

#include "engine/core/NoltString.h"
#include "engine/core/PointerList.h"

class CBitmapFont;
class CModel;
class CTextureHandle;
class CValueScript;
class Nolt3D;

class CGfxResource {
public:
    enum Type { kNone = 0, kModel = 1, kTexture = 2, kFont = 3 };

    CGfxResource() = default;
    virtual ~CGfxResource();
    CGfxResource(const CGfxResource&) = delete;
    CGfxResource& operator=(const CGfxResource&) = delete;

    HRESULT LoadFromScript(CValueScript& section, Nolt3D* renderer);
    // Name and file become |file|; E_FAIL for a type that is none of the three.
    HRESULT Load(const char* file, int32_t type, Nolt3D* renderer);
    HRESULT LoadModel(const char* file);
    HRESULT LoadTexture(const char* file);
    HRESULT LoadFont(const char* file);
    void Unload();

    // The object when the resource is loaded and of that kind, else null.
    CModel* GetModel() const;
    CTextureHandle* GetTexture() const;
    CBitmapFont* GetFont() const;

    bool IsLoaded() const { return m_bLoaded != 0; }
    int32_t GetType() const { return m_nType; }
    const CNoltString& GetName() const { return m_Name; }
    const CNoltString& GetFile() const { return m_File; }

private:
    HRESULT Loaded(const char* file, void* object);

    int32_t m_bLoaded = 0;
    void* m_pObject = nullptr;
    CNoltString m_Name;
    CNoltString m_File;
    Nolt3D* m_pRenderer = nullptr;
    int32_t m_nType = kNone;
};

class CGfxHandler {
public:
    typedef void (*ProgressCallback)(void* context);

    CGfxHandler();
    virtual ~CGfxHandler();
    CGfxHandler(const CGfxHandler&) = delete;
    CGfxHandler& operator=(const CGfxHandler&) = delete;

    void Init(Nolt3D* renderer);
    // Loads every section in file order; the first failing resource stops the load with E_FAIL and the
    // resources before it stay. |prefix| (or null) is put in front of every File.
    HRESULT LoadScript(const char* path, const char* prefix);
    // The resource of that file and type, loaded and appended when there is none; null when it fails.
    CGfxResource* GetOrLoad(const char* file, int32_t type);
    // The first resource whose name, or file, equals the text exactly; null when none.
    CGfxResource* FindByName(const char* text) const;
    CGfxResource* FindByFile(const char* text) const;
    void SetTextureLOD(DWORD level);
    void Clear();
    // Called after every resource that LoadScript has loaded; null for none.
    void SetProgressCallback(ProgressCallback callback, void* context);
    int32_t GetCount() const { return m_pResources ? m_pResources->GetCount() : 0; }

private:
    CGfxResource* FindBy(const CNoltString& (CGfxResource::*field)() const, const char* text) const;

    CPointerListT<CGfxResource*>* m_pResources;
    Nolt3D* m_pRenderer;
    ProgressCallback m_pfnProgress;
    void* m_pProgressContext;
};
