// CQORGame: the mouse in the level plane: the cursor object, the screen regions, the element-bar entries
// shown as they finish sliding, taking up, snapping, dragging, letting go and the check of a drop.
#include "game/Game.h"

#include <cstring>

#include "app/QORApp.h"
#include "engine/render/Nolt3D.h"
#include "scene/level/Level.h"
#include "scene/objects/M3DOMWorld.h"
#include "scene/objects/M3DOManager.h"
#include "scene/objects/M3DObject.h"
#include "scene/objects/MO.h"

namespace {

const float kBarsLeft = 3.15f;
const float kLevelBottom = -2.2f;
const float kBarHiddenY = -2.0f;
const float kBarShownY = 0.0f;
const float kSnapReach = 0.2f;
const float kSnapGap = 0.004f;
const float kGlideSpeed = 10.0f;
const float kExcludedDesk = 5.0f;
const float kExcludedElements = 3.0f;
const int kKeyDelete = 0xD3;
const char* const kZone = "tmo_zone";

}  // namespace

void CQORGame::UpdateCursor()
{
    Nolt3D* renderer = m_pApp ? m_pApp->GetRenderer() : nullptr;
    if (!renderer || !renderer->GetDevice() || !m_pApp->m_pCamera)
        return;
    D3DXVECTOR3 origin, direction;
    renderer->GetPickRay(m_pApp->m_pCamera, m_pApp->m_nCursorX, m_pApp->m_nCursorY, &origin, &direction);
    PlaceCursor(origin, direction);
}

void CQORGame::PlaceCursor(const D3DXVECTOR3& origin, const D3DXVECTOR3& direction)
{
    m_vPickRayOrigin = origin;
    m_vPickRayDir = direction;
    if (!m_pCursor || direction.z == 0.0f)
        return;
    const float t = -origin.z / direction.z;
    m_pCursor->POS = D3DXVECTOR3(origin.x + t * direction.x, origin.y + t * direction.y, 0.0f);
    m_pCursor->SyncTarget();
}

BYTE CQORGame::IsCursorOverBars() const { return m_pCursor && m_pCursor->POS.x > kBarsLeft ? 1 : 0; }

BYTE CQORGame::IsCursorBelowLevel() const { return m_pCursor && m_pCursor->POS.y < kLevelBottom ? 1 : 0; }

BYTE CQORGame::IsCursorInLevel() const
{
    return m_pCursor && m_pCursor->POS.y > kLevelBottom && m_pCursor->POS.x < kBarsLeft ? 1 : 0;
}

// The comparisons are exact: an entry that stops anywhere else keeps its visibility.
void CQORGame::UpdateBarVisibility()
{
    if (!m_pElementBars)
        return;
    for (MO* bar : m_pElementBars->GetChildren()) {
        if (!bar->m_bArrived)
            continue;
        if (bar->m_bVisible && bar->POSREL.y == kBarHiddenY)
            bar->SetVisible(0);
        else if (!bar->m_bVisible && bar->POSREL.y == kBarShownY)
            bar->SetVisible(1);
    }
}

void CQORGame::PickUp(MO* element)
{
    M3DOManager* manager = Manager();
    if (!element || !manager || !m_pSelection || !m_pCursor)
        return;
    m_pDragOrigin = m_pLevel->m_pElementsRoot;
    m_pDragBarEntry = nullptr;
    manager->GetSceneWorld()->Reparent(m_pSelection, element);
    element->m_bRelativePosition = 1;
    m_pSelection->POS = m_pCursor->POS;
    element->POSREL = element->POS - m_pSelection->POS;
    element->SyncTarget();
    HoldSelectionStill();
    m_vPickUpPos = m_pCursor->POS;
    m_pHeldElement = element;
}

// The selection taken up stays where it is until the hold moves it; its snap connections to the level
// are broken.
void CQORGame::HoldSelectionStill()
{
    m_pSelection->m_bRelativePosition = 0;
    m_pSelection->m_vPosRelTarget = D3DXVECTOR3(0, 0, 0);
    m_pSelection->SyncTarget();
    m_pSelection->m_vGameA = m_pSelection->POSREL;
    m_pCursor->m_vGameA = m_pCursor->POS;
    m_pLevel->m_nConnectionEnds -= m_pSelection->DisconnectBks3Tags();
}

void CQORGame::RestorePickUpPosition()
{
    if (!m_pSelection)
        return;
    m_pSelection->POS = m_vPickUpPos;
    m_pSelection->SyncTarget();
}

int32_t CQORGame::SnapSelection()
{
    M3DOManager* manager = Manager();
    if (!manager || !m_pSelection)
        return 0;
    M3DOMWorld* world = manager->GetSceneWorld();
    const D3DXVECTOR3 saved = m_pSelection->POSREL;
    m_pSelection->POSREL = m_pSelection->m_vGameA;
    m_pSelection->SyncTarget();
    world->Refresh(m_pSelection);
    float best = CQORLevel::kNoPoint;
    CTag* own = nullptr;
    CTag* other = nullptr;
    for (MO* child : m_pSelection->GetChildren()) {
        if (!child->TAGSNAP)
            continue;
        MO* element = nullptr;
        M3DObject *part = nullptr, *ownPart = nullptr;
        CTag *point = nullptr, *ownPoint = nullptr;
        const float d = m_pLevel->FindNearestConnectionPoint(child, &element, &part, &point, &ownPart, &ownPoint);
        // Strictly closer only: among equal distances the first found stays.
        if (point && ownPoint && d < kSnapReach && d < best) {
            best = d;
            own = ownPoint;
            other = point;
        }
    }
    if (own) {
        D3DXVECTOR3 v = own->position + kSnapGap * own->direction - other->position;
        v.z = 0.0f;
        m_pSelection->POSREL -= v;
        m_pSelection->SyncTarget();
        world->Refresh(m_pSelection);
        return 1;
    }
    // Back to the unsnapped offset, not at once: the selection glides there.
    m_pSelection->POSREL = saved;
    m_pSelection->m_vPosRelTarget = m_pSelection->m_vGameA;
    m_pSelection->VELOCITY = kGlideSpeed;
    world->Refresh(m_pSelection);
    return 0;
}

bool CQORGame::DesktopHasFocus() const { return m_pApp && m_pApp->GetDesktop()->HasFocus(); }

bool CQORGame::KeyDown(int key) const { return m_pApp && m_pApp->GetInput()->GetKeyState(key) < 0; }

void CQORGame::OnMouseDrag(int32_t)
{
    if (m_bStartScreen || !m_pSelection || !m_pCursor)
        return;
    if (m_pSelection->GetChildCount() > 0 && !m_pDragBarEntry && m_pHeldElement &&
        m_pHeldElement->GetParent() == m_pSelection) {
        if (m_nZoneHandle == 0 && m_nWallEnd == 0) {
            m_pSelection->m_bRelativePosition = 1;
            m_pSelection->SyncTarget();
            SnapSelection();
            if (KeyDown(kKeyDelete))
                DeleteSelected();
        } else if (m_pSelection->GetChildCount() == 1) {
            ReshapeStep();
        }
    }
    if (!CarryingFromBar() && !m_pHeldElement) {
        m_nRectStartX = m_pApp ? m_pApp->m_nCursorX : 0;
        m_nRectStartY = m_pApp ? m_pApp->m_nCursorY : 0;
        m_vRectStart = m_pCursor->POS;
        m_bRectSelect = 1;
    }
}

void CQORGame::OnMouseUp(int32_t)
{
    if (DesktopHasFocus() && m_pSelection) {
        if (m_pSelection->GetChildCount() > 0 && !CarryingFromBar()) {
            m_pSelection->m_bRelativePosition = 0;
            if (KeyDown(kKeyDelete))
                DeleteSelected();
        }
        for (int32_t button = 0; button < 2; ++button)
            if (m_abButtonDown[button])
                OnButtonReleased(button);
    }
    m_nReleaseX = m_nRectStartX = m_pApp ? m_pApp->m_nCursorX : 0;
    m_nReleaseY = m_nRectStartY = m_pApp ? m_pApp->m_nCursorY : 0;
    if (m_pCursor)
        m_vRectEnd = m_pCursor->POS;
    m_bRectSelect = 0;
    m_pHeldElement = nullptr;
}

// The notes of the start screen belong to the level flow, which handles them on its own press.
void CQORGame::OnButtonReleased(int32_t)
{
    if (DesktopHasFocus() && m_nOpenDialog == 4) {
        m_nOpenDialog = 0;
    } else if (!m_pHeldElement) {
        if (m_nReleaseX != m_nRectStartX && m_nReleaseY != m_nRectStartY)
            SelectInRect();
    } else if (!m_pDragBarEntry) {
        const bool reshaping = m_nZoneHandle != 0 || m_nWallEnd != 0;
        if (IsCursorOverBars() && m_bGameMode && !reshaping)
            ReturnSelectionToBar();
        else if (IsCursorBelowLevel() && !reshaping)
            DeleteSelected();
        else
            DropSelection();
    }
    m_pMatSelection = m_pMatSelectionValid;
}

void CQORGame::SelectInRect()
{
    Nolt3D* renderer = m_pApp ? m_pApp->GetRenderer() : nullptr;
    M3DOManager* manager = Manager();
    if (!manager || !m_pSelection || !m_pCursor)
        return;
    if (renderer && renderer->GetDevice() && m_pApp->m_pCamera) {
        const int left = m_nReleaseX < m_nRectStartX ? m_nReleaseX : m_nRectStartX;
        const int right = m_nReleaseX < m_nRectStartX ? m_nRectStartX : m_nReleaseX;
        const int top = m_nReleaseY < m_nRectStartY ? m_nReleaseY : m_nRectStartY;
        const int bottom = m_nReleaseY < m_nRectStartY ? m_nRectStartY : m_nReleaseY;
        renderer->BuildFrustumFromRect(m_pApp->m_pCamera, left, top, right, bottom, &m_Frustum);
        m_pLevel->SelectElementsInRect(m_pSelection, m_pLevel->m_pElementsRoot, &m_Frustum);
    }
    m_pLevel->SelectFuzesInRect(m_pSelection, m_vRectEnd, m_vRectStart);
    m_pSelection->POS = m_pCursor->POS;
    if (m_pSelection->GetChildCount() == 0)
        return;
    for (MO* child : m_pSelection->GetChildren()) {
        child->m_bRelativePosition = 1;
        child->POSREL = child->POS - m_pSelection->POS;
        child->SyncTarget();
    }
    m_pDragOrigin = m_pLevel->m_pElementsRoot;
    m_pDragBarEntry = nullptr;
    HoldSelectionStill();
    if (!m_bGameMode)
        m_pLevel->m_bModified = 1;
}

// Every goal zone of the selection is deleted (a zone is no part the player may keep); the rest goes to
// the level's bar with the belts, cables and ropes attached to it.
void CQORGame::ReturnSelectionToBar()
{
    M3DOManager* manager = Manager();
    MO* bar = m_pLevel->m_pBarRoot;
    if (!manager || !bar)
        return;
    while (MO* zone = m_pSelection->FindByName(kZone, 0))
        m_pLevel->RemoveElement(zone->GetParent(), zone);
    manager->GetSceneWorld()->MoveChildren(bar, m_pSelection);
    const CLevelLinkCounts counts = m_pLevel->DisconnectTree(bar);
    m_pLevel->ReturnConnectorsToBar(counts.belts, counts.cables, counts.ropes);
    m_pLevel->RemoveElements(m_pSelection);
    m_pLevel->RebuildBar();
}

bool CQORGame::SelectionTouchesDesk()
{
    M3DOManager* manager = Manager();
    if (!manager || !m_pSelection)
        return false;
    M3DOMWorld* world = manager->GetSceneWorld();
    M3DObject* desk = m_pBarsPult ? m_pBarsPult->GetO(0) : nullptr;
    return (desk && world->ObjectOverlapsChildren(m_pSelection, desk, kExcludedDesk)) ||
           (m_pDummyBorders && world->SubtreesOverlap(m_pSelection, m_pDummyBorders, kExcludedDesk));
}

bool CQORGame::SelectionTouchesFurniture()
{
    M3DOManager* manager = Manager();
    if (!manager || !m_pSelection)
        return false;
    return SelectionTouchesDesk() ||
           (m_pLevel->m_pElementsRoot &&
            manager->GetSceneWorld()->SubtreesOverlap(m_pSelection, m_pLevel->m_pElementsRoot, kExcludedElements));
}

void CQORGame::DropSelection()
{
    M3DOManager* manager = Manager();
    if (!manager || !m_pSelection)
        return;
    manager->GetSceneWorld()->Refresh(m_pSelection);
    if (!SelectionTouchesFurniture() && m_pLevel->FuzesInsideArea(m_pSelection))
        return;
    RestorePickUpPosition();
    m_pContextConnector = nullptr;
    m_pContextElement = nullptr;
    if (m_pContextMenu)
        m_pContextMenu->SetVisible(0);
    UndoWallStretch();
}
