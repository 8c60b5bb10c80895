// M3DOMWorld: a root MO "#root" with the whole MO tree of one world, the 3DO list of its 3DOs and a
// reference to the shared particle list. The object manager has a scene world and a template world.
#pragma once

#include <windows.h>

class MO;
class M3DObject;
class M3DObjectList;
class M3DOMParticleList;
class M3DOMTagTypeList;
class Nolt3D;
class CGfxHandler;
class CShaderScriptLoader;
class CProto;

class M3DOMWorld {
public:
    M3DOMWorld(CGfxHandler* gfx, CShaderScriptLoader* shaders, Nolt3D* renderer, CProto* log, double* frameTime,
               double* totalTime, M3DOMTagTypeList* tagTypes, M3DOMParticleList* particles);
    ~M3DOMWorld();
    M3DOMWorld(const M3DOMWorld&) = delete;
    M3DOMWorld& operator=(const M3DOMWorld&) = delete;

    void Clear();
    MO* CreateMO(const char* name);
    void Update();
    void Refresh(MO* mo);
    void Render(double time);
    MO* FindMO(const char* name);
    void MoveChildren(MO* destination, MO* source);
    void Reparent(MO* newParent, MO* mo);
    int MOsOverlap(MO* a, MO* b, float excludedValue);
    int ObjectOverlapsChildren(MO* mo, M3DObject* o, float excludedValue);
    int SubtreesOverlap(MO* a, MO* b, float excludedValue);

    CProto* GetLog() const { return m_pLog; }
    MO* GetRoot() const { return m_pRoot; }
    M3DObjectList* GetObjectList() const { return m_pObjects; }
    M3DOMParticleList* GetParticleList() const { return m_pParticles; }
    M3DOMTagTypeList* GetTagTypes() const;

private:
    CProto* m_pLog;
    MO* m_pRoot;
    M3DObjectList* m_pObjects;
    M3DOMParticleList* m_pParticles;
};
