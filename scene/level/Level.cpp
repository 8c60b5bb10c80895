// CQORLevel: construction, destruction, clearing, a new experiment and the rectangle selection.
#include "scene/level/Level.h"

#include <cassert>

#include "engine/script/Lab.h"
#include "engine/script/MemoryChunk.h"
#include "scene/level/LevelHost.h"
#include "scene/level/LevelInternal.h"
#include "scene/level/rules/ElementKinds.h"
#include "scene/objects/M3DOMWorld.h"
#include "scene/objects/M3DObject.h"
#include "scene/objects/MO.h"
#include "scene/objects/SceneText.h"
#include "scene/physics/FuzeHost.h"

using namespace levelinternal;

namespace {
// Creates and frees what a level owns, empties its trees, resets it for a new experiment, and
// gathers the elements a frustum touches under a target node. NewExperiment relies on Clear to
// remove the old contents before it sets the name, time and gravity.
constexpr int kBksElement = 1;
constexpr int kBksNotSelectable = 6;
}  // namespace

CQORLevel::CQORLevel(CLevelHost* host) : m_pHost(host)
{
    assert(host);
    CScrambler* scrambler = host ? host->GetScrambler() : nullptr;
    m_pRunSnapshot = new CMemoryChunk(scrambler);
    m_pSolutionSnapshot = new CMemoryChunk(scrambler);
    m_pEditorSnapshot = new CMemoryChunk(scrambler);
    m_pFuzeHost = NewFuzeHost(this);
    m_pRuleState = new elementrules::CElementRuleState;
}

CQORLevel::~CQORLevel()
{
    delete m_pRunSnapshot;
    delete m_pSolutionSnapshot;
    delete m_pEditorSnapshot;
    delete m_pFuzeHost;
    delete m_pRuleState;
}

void CQORLevel::Clear()
{
    AddSelectionToLevel();
    // DisconnectTree works on the tree, so it has to run before RemoveElements takes the elements
    // away.
    if (m_pElementsRoot)
        DisconnectTree(m_pElementsRoot);
    if (m_pElementsRoot)
        RemoveElements(m_pElementsRoot);
    if (m_pBarRoot)
        RemoveElements(m_pBarRoot);
    m_nConnectionEnds = 0;
}

CQORLevel* CQORLevel::NewExperiment()
{
    if (m_pElementsRoot)
        Clear();
    scenetext::CopyName(m_szName, sizeof(m_szName), Text(m_pHost, "new_experiment"));
    if (CLab* lab = m_pHost->GetLab())
        lab->SetCurrentExperiment(nullptr);
    m_nTimeAllowance = kNewTimeAllowance;
    m_nBonus = 0;
    m_bModified = 0;
    m_bNewAndUnsaved = 1;
    m_TaskText = "";
    m_nGravityType = 0;
    m_pHost->SetDragState(0);
    return this;
}

// Goes through the tree below mo depth first and tests the objects of its descendants, not those
// of mo itself.
void CQORLevel::SelectElementsInRect(MO* target, MO* mo, CFrustum* frustum)
{
    if (!target || !mo)
        return;
    M3DOMWorld* world = SceneWorld(m_pHost);
    for (MO* child : Children(mo)) {
        SelectElementsInRect(target, child, frustum);
        for (M3DObject* o : child->GetOs()) {
            if (!o->VISIBLE || !o->IsVisible(frustum))
                continue;
            // A hit on any part selects the whole element that the part's owner resolves to.
            MO* element = o->m_pOwner ? o->m_pOwner->FindByBks(kBksElement) : nullptr;
            // Several objects can lead to the same element. Once the first has moved it under
            // target, the parent test skips the rest.
            if (!element || element->FIXED || element->FindByBks(kBksNotSelectable) || element->GetParent() == target)
                continue;
            if (world)
                world->Reparent(target, element);
        }
    }
}
