// M3DOManager: the scene's single owner. It holds the registered tag types, the scene world, the
// template world, the scene scripter and the particle list that both worlds share.
#pragma once

class MO;
class M3DOMWorld;
class M3DOMScripter;
class M3DOMTagTypeList;
class M3DOMParticleList;
class Nolt3D;
class CGfxHandler;
class CShaderScriptLoader;
class CProto;

class M3DOManager {
public:
    // The time addresses point to the application's step time and total time (seconds).
    M3DOManager(CGfxHandler* gfx, CShaderScriptLoader* shaders, Nolt3D* renderer, CProto* log, double* frameTime,
                double* totalTime);
    ~M3DOManager();
    M3DOManager(const M3DOManager&) = delete;
    M3DOManager& operator=(const M3DOManager&) = delete;

    // A deep copy of a template into a world, without parent; the caller links it into the tree.
    MO* CloneMO(MO* templateMO, M3DOMWorld* world);

    M3DOMTagTypeList* GetTagTypes() const { return m_pTagTypes; }
    M3DOMWorld* GetSceneWorld() const { return m_pSceneWorld; }
    M3DOMWorld* GetTemplateWorld() const { return m_pTemplateWorld; }
    M3DOMScripter* GetScripter() const { return m_pScripter; }
    M3DOMParticleList* GetParticleList() const { return m_pParticles; }

private:
    M3DOMTagTypeList* m_pTagTypes;
    M3DOMWorld* m_pSceneWorld;
    M3DOMWorld* m_pTemplateWorld;
    M3DOMScripter* m_pScripter;
    M3DOMParticleList* m_pParticles;
};
