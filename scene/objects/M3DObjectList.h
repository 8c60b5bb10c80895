// M3DObjectList: the owning list of all 3DOs of one world, in drawing order. It rebuilds their world
// matrices, draws them by render-pass groups, draws their stencil shadow volumes, picks and tests
// overlaps. StrEqual is the scene's name comparison.
#pragma once

#include <d3dx8math.h>
#include <windows.h>

#include "engine/core/PointerList.h"

class M3DObject;
class MO;
class Nolt3D;
class CGfxHandler;
class CShaderScriptLoader;
class M3DOMTagTypeList;

// 1 when the two zero-terminated texts are equal character by character (case-sensitive), else 0.
int StrEqual(const char* a, const char* b);

class M3DObjectList {
public:
    M3DObjectList(CGfxHandler* gfx, CShaderScriptLoader* shaders, Nolt3D* renderer, M3DOMTagTypeList* tagTypes);
    ~M3DObjectList();
    M3DObjectList(const M3DObjectList&) = delete;
    M3DObjectList& operator=(const M3DObjectList&) = delete;

    M3DObject* Add(const char* name, const char* modelName, D3DXVECTOR3 posRel, MO* owner);
    void Append(M3DObject* o);
    void Remove(M3DObject* o);
    void DeleteAll();
    void MoveToFront(M3DObject* o);
    M3DObject* FindById(int id);
    void ClearIds();
    M3DObject* FindByName(const char* name);
    void UpdateWorldMatrices();
    void SetShadowDirty(int value);
    void Render(double time, DWORD group);
    void RenderShadowVolumes();
    M3DObject* Pick(const D3DXVECTOR3* origin, const D3DXVECTOR3* direction);
    int TestOverlap(M3DObject* a, M3DObject* b, float excludedValue);
    int GetDebugDraw() const { return m_nDebugDraw; }
    void SetDebugDraw(int value) { m_nDebugDraw = value; }

    int GetCount() const;
    M3DObject* GetAt(int index);
    CGfxHandler* GetGfxHandler() const { return m_pGfx; }
    CShaderScriptLoader* GetShaderHandler() const { return m_pShaders; }
    Nolt3D* GetRenderer() const { return m_pRenderer; }
    M3DOMTagTypeList* GetTagTypes() const { return m_pTagTypes; }

    int m_nDrawnCount = 0;
    int m_nVolumesRebuilt = 0;

private:
    void DrawGroup(double time, DWORD pass);

    CPointerListT<M3DObject*> m_Objects;
    CGfxHandler* m_pGfx;
    CShaderScriptLoader* m_pShaders;
    Nolt3D* m_pRenderer;
    M3DOMTagTypeList* m_pTagTypes;
    int m_nDebugDraw = 0;
};
