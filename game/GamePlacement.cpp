// CQORGame: taking a copy of a bar entry onto the cursor, putting the selection down, and laying a turned
// fuze anew.
#include "game/Game.h"

#include <cstring>

#include "scene/level/Level.h"
#include "scene/objects/M3DOMWorld.h"
#include "scene/objects/M3DOManager.h"
#include "scene/objects/M3DObjectList.h"
#include "scene/objects/MO.h"

namespace {

// Connector and fuze dummies ride at fixed offsets from the cursor.
struct DummyOffset {
    const char* name;
    D3DXVECTOR3 offset;
};
const DummyOffset kDummyOffsets[] = {
    {"tmo_belt_dummy", {0.3f, 0.2f, -0.1f}},
    {"tmo_power_plug_dummy", {0.0f, 0.0f, -0.25f}},
    {"tmo_rope_dummy", {0.0f, 0.0f, -0.1f}},
    {"tmo_fuze_dummy", {0.0f, -0.25f, -0.1f}},
};

}  // namespace

void CQORGame::ReleaseSelection()
{
    if (m_pSelection && m_pSelection->GetChildCount() > 0) {
        for (int i = 0; i < m_pSelection->GetChildCount(); ++i) {
            MO* child = m_pSelection->GetChild(i);
            child->m_bRelativePosition = 0;
            child->SyncTarget();
        }
        m_pSelection->m_bRelativePosition = 1;
        m_pSelection->POS = D3DXVECTOR3(0, 0, 0);
        m_pSelection->SyncTarget();
    }
    if (MO* elements = m_pLevel->m_pElementsRoot)
        m_pLevel->m_nConnectionEnds += elements->ConnectAllTags(elements);
}

MO* CQORGame::TakeFromBar(MO* entry, MO* barRoot)
{
    M3DOManager* manager = Manager();
    if (!entry || !manager || !m_pSelection || !m_pCursor)
        return nullptr;
    M3DOMWorld* world = manager->GetSceneWorld();
    MO* copy = manager->CloneMO(entry, world);
    if (!copy)
        return nullptr;
    m_pLevel->RemoveBarBoard(copy);
    m_pLevel->AddSelectionToLevel();
    copy->SetVisible(1);
    copy->SetHit(0);
    copy->COUNT = 1;
    m_pSelection->AddChild(copy);
    copy->POS = entry->POS;
    copy->m_bRelativePosition = 1;
    copy->POSREL = copy->POS - m_pCursor->POS;
    for (const DummyOffset& row : kDummyOffsets)
        if (std::strcmp(copy->NAME, row.name) == 0)
            copy->POSREL = row.offset;
    copy->SyncTarget();
    m_pSelection->m_bRelativePosition = 1;
    m_pSelection->POSREL = D3DXVECTOR3(0, 0, 0);
    m_pSelection->SyncTarget();
    m_pDragOrigin = barRoot;
    m_pDragBarEntry = entry;
    m_pSelection->m_vGameA = m_pSelection->POSREL;
    world->Refresh(nullptr);
    world->GetObjectList()->SetShadowDirty(1);
    m_pLevel->CreateElementEffects(m_pSelection);
    m_bDummyFromBar = 0;
    return copy;
}

void CQORGame::RelayFuze()
{
    M3DOManager* manager = Manager();
    if (!manager || !m_pSelection)
        return;
    m_pFuzeBeingLaid = nullptr;
    MO* barRoot = m_bGameMode ? m_pLevel->m_pBarRoot : m_pElementBars;
    MO* dummyTemplate = manager->GetTemplateWorld()->FindMO("tmo_fuze_dummy");
    if (!barRoot || (m_bGameMode && !dummyTemplate)) {
        Log(3, "\tA fuze is laid anew from 'tmo_fuze_dummy' of the bar, which is missing");
        return;
    }
    if (m_bGameMode) {
        MO* entry = manager->CloneMO(dummyTemplate, manager->GetSceneWorld());
        entry->COUNT = 1;
        barRoot->AddChild(entry);
        manager->GetSceneWorld()->GetObjectList()->SetShadowDirty(1);
        m_pLevel->RebuildBar();
    }
    if (m_pContextMenu)
        m_pContextMenu->SetVisible(0);
    m_pLevel->RemoveElements(m_pSelection);
    m_pPickedObject = nullptr;
    m_pHoveredElement = nullptr;
    m_pDragOrigin = barRoot;
    m_pDragBarEntry = barRoot->FindByName("tmo_fuze_dummy", 0);
    TakeFromBar(m_pDragBarEntry, barRoot);
}
