#include "scene/objects/M3DOMWorld.h"

#include <vector>

#include "scene/objects/M3DObject.h"
#include "scene/objects/M3DObjectList.h"
#include "scene/objects/MO.h"

M3DOMWorld::M3DOMWorld(CGfxHandler* gfx, CShaderScriptLoader* shaders, Nolt3D* renderer, CProto* log, double* frameTime,
                       double* totalTime, M3DOMTagTypeList* tagTypes, M3DOMParticleList* particles)
    : m_pLog(log), m_pRoot(nullptr), m_pObjects(nullptr), m_pParticles(particles)
{
    m_pRoot = new MO(this);
    m_pRoot->SetName("#root");
    m_pRoot->SetTimes(totalTime, frameTime);
    m_pObjects = new M3DObjectList(gfx, shaders, renderer, tagTypes);
}

M3DOMWorld::~M3DOMWorld()
{
    delete m_pRoot;
    m_pRoot = nullptr;
    delete m_pObjects;
}

M3DOMTagTypeList* M3DOMWorld::GetTagTypes() const { return m_pObjects->GetTagTypes(); }

void M3DOMWorld::Clear() { m_pRoot->DeleteChildren(); }

MO* M3DOMWorld::CreateMO(const char* name)
{
    MO* mo = new MO(this);
    mo->SetName(name);
    return mo;
}

void M3DOMWorld::Update()
{
    m_pRoot->Update(nullptr);
    m_pObjects->UpdateWorldMatrices();
}

void M3DOMWorld::Refresh(MO* mo)
{
    double* frameTime = m_pRoot->m_pFrameTime;
    double saved = frameTime ? *frameTime : 0.0;
    if (frameTime)
        *frameTime = 0.0;
    if (mo)
        mo->Update(mo->GetParent());
    else
        m_pRoot->Update(nullptr);
    m_pObjects->UpdateWorldMatrices();
    if (frameTime)
        *frameTime = saved;
}

void M3DOMWorld::Render(double time)
{
    m_pObjects->Render(time, 0);
    m_pObjects->RenderShadowVolumes();
}

MO* M3DOMWorld::FindMO(const char* name) { return m_pRoot->FindByName(name, 0); }

void M3DOMWorld::MoveChildren(MO* destination, MO* source)
{
    for (MO* c : source->GetChildren())
        destination->AddChild(c);
    source->GetChildren().RemoveAll();
}

void M3DOMWorld::Reparent(MO* newParent, MO* mo)
{
    if (MO* parent = mo->GetParent()) {
        parent->RemoveChild(mo, 0);
    } else {
        // A top-level script block is listed under its world's root with no parent: left there it would be
        // deleted twice, once with the root and once with its new parent.
        m_pRoot->GetChildren().RemoveValue(mo);
        if (M3DOMWorld* home = mo->GetWorld(); home && home != this)
            home->GetRoot()->GetChildren().RemoveValue(mo);
    }
    newParent->AddChild(mo);
}

int M3DOMWorld::MOsOverlap(MO* a, MO* b, float excludedValue)
{
    if (a == b)
        return 0;
    for (M3DObject* oa : a->GetOs())
        for (M3DObject* ob : b->GetOs())
            if (m_pObjects->TestOverlap(oa, ob, excludedValue) != 0)
                return 1;
    return 0;
}

int M3DOMWorld::ObjectOverlapsChildren(MO* mo, M3DObject* o, float excludedValue)
{
    for (MO* child : mo->GetChildren())
        for (M3DObject* other : child->GetOs())
            if (m_pObjects->TestOverlap(o, other, excludedValue) != 0)
                return 1;
    return 0;
}

namespace {
void CollectSubtree(MO* mo, std::vector<MO*>& out)
{
    out.push_back(mo);
    for (MO* c : mo->GetChildren())
        CollectSubtree(c, out);
}
}  // namespace

// Every MO of one subtree against every MO of the other, pairs of the same MO excepted. Collecting the
// two node lists first visits each pair once; a recursion over both trees would visit it once per
// interleaving of the two paths.
int M3DOMWorld::SubtreesOverlap(MO* a, MO* b, float excludedValue)
{
    if (a == b)
        return 0;
    std::vector<MO*> left, right;
    CollectSubtree(a, left);
    CollectSubtree(b, right);
    for (MO* x : left)
        for (MO* y : right)
            if (MOsOverlap(x, y, excludedValue))
                return 1;
    return 0;
}
