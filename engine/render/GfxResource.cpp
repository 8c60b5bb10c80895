/*
 * Keeps each loaded model, texture or font behind an untyped pointer, with a type tag that decides
 * which cast and clean-up apply. Loading runs from the handler through Load or LoadFromScript to
 * the loader for one kind, which empties the resource first and records the new object only after
 * success. The handler owns its resources in load order and searches them one by one. Init must
 * come before LoadScript or GetOrLoad, which use the list unchecked; the Find methods,
 * SetTextureLOD and Clear accept a missing list.
 */
#include "engine/render/GfxResource.h"

#include <string>

#include "engine/render/BitmapFont.h"
#include "engine/render/Model.h"
#include "engine/render/Nolt3D.h"
#include "engine/render/TextureHandle.h"
#include "engine/script/ValueScript.h"

CGfxResource::~CGfxResource() { Unload(); }

HRESULT CGfxResource::LoadFromScript(CValueScript& section, Nolt3D* renderer)
{
    // The loaders for the three kinds take the renderer from this member, so it must be set before
    // one of them runs.
    m_pRenderer = renderer;
    m_Name = section.GetName().Text();
    const std::string type = section.GetString("Type", "Err::NoType").Text();
    const std::string file = section.GetString("File", "Err::NoFile").Text();
    if (file == "Err::NoFile")
        return E_FAIL;
    if (type == "NOLT3D_GFX_MODEL")
        return LoadModel(file.c_str());
    if (type == "NOLT3D_GFX_TEXTURE")
        return LoadTexture(file.c_str());
    if (type == "NOLT3D_GFX_FONT")
        return LoadFont(file.c_str());
    // An unknown Type counts as success: the resource keeps its name but holds no object, and
    // LoadScript still lists it. Only a missing Type fails here.
    return type == "Err::NoType" ? E_FAIL : S_OK;
}

HRESULT CGfxResource::Load(const char* file, int32_t type, Nolt3D* renderer)
{
    m_pRenderer = renderer;
    m_Name = file;
    m_File = file;
    switch (type) {
        case kModel:
            return LoadModel(file);
        case kTexture:
            return LoadTexture(file);
        case kFont:
            return LoadFont(file);
        default:
            return E_FAIL;
    }
}

HRESULT CGfxResource::Loaded(const char* file, void* object)
{
    // m_nType must already hold the kind of this object, because Unload and the getters cast by
    // it.
    m_pObject = object;
    m_bLoaded = 1;
    m_File = file;
    return S_OK;
}

HRESULT CGfxResource::LoadModel(const char* file)
{
    // Unload picks its cast from the old m_nType, so it has to run before the new type is stored.
    Unload();
    m_nType = kModel;
    CModel* model = nullptr;
    if (FAILED(m_pRenderer->LoadModel(file, &model)))
        return E_FAIL;
    return Loaded(file, model);
}

HRESULT CGfxResource::LoadTexture(const char* file)
{
    Unload();
    m_nType = kTexture;
    CTextureHandle* texture = new CTextureHandle;
    if (FAILED(texture->Load(m_pRenderer, file))) {
        // The resource takes the handle over only in Loaded, so until then a failure must delete
        // it here.
        delete texture;
        return E_FAIL;
    }
    return Loaded(file, texture);
}

HRESULT CGfxResource::LoadFont(const char* file)
{
    Unload();
    m_nType = kFont;
    CBitmapFont* font = nullptr;
    if (FAILED(m_pRenderer->LoadFont(file, &font)))
        return E_FAIL;
    return Loaded(file, font);
}

void CGfxResource::Unload()
{
    // A failed load leaves m_nType set but m_bLoaded at 0, which keeps the switch away from a null
    // object.
    if (m_bLoaded) {
        switch (m_nType) {
            case kModel:
                static_cast<CModel*>(m_pObject)->Release();
                delete static_cast<CModel*>(m_pObject);
                break;
            case kTexture:
                static_cast<CTextureHandle*>(m_pObject)->Release();
                delete static_cast<CTextureHandle*>(m_pObject);
                break;
            case kFont:
                static_cast<CBitmapFont*>(m_pObject)->Clear();
                delete static_cast<CBitmapFont*>(m_pObject);
                break;
        }
    }
    // Resetting both lets Unload run again without effect, as the destructor does after an
    // explicit call.
    m_pObject = nullptr;
    m_bLoaded = 0;
}

CModel* CGfxResource::GetModel() const
{
    // The pointer carries no type of its own, so the tag must match before the cast.
    return m_bLoaded && m_nType == kModel ? static_cast<CModel*>(m_pObject) : nullptr;
}

CTextureHandle* CGfxResource::GetTexture() const
{
    return m_bLoaded && m_nType == kTexture ? static_cast<CTextureHandle*>(m_pObject) : nullptr;
}

CBitmapFont* CGfxResource::GetFont() const
{
    return m_bLoaded && m_nType == kFont ? static_cast<CBitmapFont*>(m_pObject) : nullptr;
}

CGfxHandler::CGfxHandler()
    : m_pResources(nullptr), m_pRenderer(nullptr), m_pfnProgress(nullptr), m_pProgressContext(nullptr)
{}

void CGfxHandler::SetProgressCallback(ProgressCallback callback, void* context)
{
    m_pfnProgress = callback;
    m_pProgressContext = context;
}

CGfxHandler::~CGfxHandler()
{
    Clear();
    delete m_pResources;
}

void CGfxHandler::Init(Nolt3D* renderer)
{
    // The resources must go before the list that points to them, or they could no longer be
    // reached. On a first Init the list is null and Clear returns at once.
    Clear();
    delete m_pResources;
    m_pResources = new CPointerListT<CGfxResource*>(1);
    m_pRenderer = renderer;
}

HRESULT CGfxHandler::LoadScript(const char* path, const char* prefix)
{
    CPointerList sections(1);
    CValueScript::LoadAll(path, &sections);
    HRESULT result = S_OK;
    for (CValueScript* section : PointersAs<CValueScript>(sections)) {
        // After a failure the loop still runs on, because each remaining section has to be deleted
        // here.
        if (SUCCEEDED(result)) {
            if (prefix) {
                const std::string file = section->GetString("File", "Err::NoGfxFile").Text();
                // LoadFromScript reads File from the section, so the joined path is stored there
                // first. No separator is added: the prefix must bring its own.
                section->SetString("File", (prefix + file).c_str());
            }
            CGfxResource* resource = new CGfxResource;
            if (FAILED(resource->LoadFromScript(*section, m_pRenderer))) {
                delete resource;
                result = E_FAIL;
            } else {
                // Only a loaded resource enters the list, and from here on the handler owns it.
                m_pResources->AddTail(resource);
                if (m_pfnProgress)
                    m_pfnProgress(m_pProgressContext);
            }
        }
        delete section;
    }
    sections.RemoveAll();
    return result;
}

CGfxResource* CGfxHandler::GetOrLoad(const char* file, int32_t type)
{
    // Searched by file and type together, so one file held once per type is found whatever the order.
    for (CGfxResource* resource : *m_pResources) {
        // Resources from LoadScript are found here too, under the path with its prefix, since that
        // is the file they recorded.
        if (resource->GetType() == type && resource->GetFile() == file)
            return resource;
    }
    CGfxResource* resource = new CGfxResource;
    if (FAILED(resource->Load(file, type, m_pRenderer))) {
        delete resource;
        return nullptr;
    }
    m_pResources->AddTail(resource);
    return resource;
}

// The member pointer picks the getter, so one loop serves names and files. Among duplicates the
// one loaded earliest wins.
CGfxResource* CGfxHandler::FindBy(const CNoltString& (CGfxResource::*field)() const, const char* text) const
{
    if (!m_pResources)
        return nullptr;
    for (CGfxResource* resource : *m_pResources)
        if ((resource->*field)() == text)
            return resource;
    return nullptr;
}

CGfxResource* CGfxHandler::FindByName(const char* text) const { return FindBy(&CGfxResource::GetName, text); }

CGfxResource* CGfxHandler::FindByFile(const char* text) const { return FindBy(&CGfxResource::GetFile, text); }

void CGfxHandler::SetTextureLOD(DWORD level)
{
    if (!m_pResources)
        return;
    // GetTexture returns null for models, fonts and unloaded entries, so the condition filters the
    // list down to loaded textures.
    for (CGfxResource* resource : *m_pResources)
        if (CTextureHandle* texture = resource->GetTexture())
            texture->GetTexture()->SetLOD(level);
}

void CGfxHandler::Clear()
{
    if (!m_pResources)
        return;
    // Until RemoveAll the list still holds the deleted pointers, so nothing may read it in
    // between. The empty list itself stays for further loads.
    for (auto* item : *m_pResources)
        delete item;
    m_pResources->RemoveAll();
}
