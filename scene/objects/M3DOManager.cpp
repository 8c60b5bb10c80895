#include "scene/objects/M3DOManager.h"

#include "scene/objects/M3DOMParticleList.h"
#include "scene/objects/M3DOMScripter.h"
#include "scene/objects/M3DOMTagTypeList.h"
#include "scene/objects/M3DOMWorld.h"
#include "scene/objects/MO.h"

M3DOManager::M3DOManager(CGfxHandler* gfx, CShaderScriptLoader* shaders, Nolt3D* renderer, CProto* log,
                         double* frameTime, double* totalTime)
    : m_pTagTypes(new M3DOMTagTypeList()), m_pSceneWorld(nullptr), m_pTemplateWorld(nullptr), m_pScripter(nullptr),
      m_pParticles(new M3DOMParticleList())
{
    m_pSceneWorld = new M3DOMWorld(gfx, shaders, renderer, log, frameTime, totalTime, m_pTagTypes, m_pParticles);
    m_pTemplateWorld = new M3DOMWorld(gfx, shaders, renderer, log, frameTime, totalTime, m_pTagTypes, m_pParticles);
    m_pScripter = new M3DOMScripter(this);
}

// The worlds go before the particle list and the tag types: their MOs remove their particle systems
// from the list and their 3DOs refer to the tag types.
M3DOManager::~M3DOManager()
{
    delete m_pScripter;
    delete m_pTemplateWorld;
    delete m_pSceneWorld;
    delete m_pParticles;
    delete m_pTagTypes;
}

MO* M3DOManager::CloneMO(MO* templateMO, M3DOMWorld* world)
{
    return templateMO ? templateMO->Clone(world, nullptr) : nullptr;
}
