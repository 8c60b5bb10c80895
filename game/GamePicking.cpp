// CQORGame: the mouse in the level plane: the cursor object, the screen regions, the element-bar entries
// shown as they finish sliding, taking up, snapping, dragging, letting go and the check of a drop; the
// flames, flags and bursts of the element lists every frame.
#include "game/Game.h"

#include <crtrand.h>

#include <cstring>

#include "app/QORApp.h"
#include "engine/render/Nolt3D.h"
#include "engine/render/ParticleEmitter.h"
#include "engine/render/ParticleSystem.h"
#include "engine/render/Shader.h"
#include "scene/level/Level.h"
#include "scene/level/rules/ElementKinds.h"
#include "scene/objects/M3DOMParticleList.h"
#include "scene/objects/M3DOMWorld.h"
#include "scene/objects/M3DOManager.h"
#include "scene/objects/M3DObject.h"
#include "scene/objects/MO.h"
#include "scene/physics/Cloth.h"
#include "scene/physics/ClothList.h"
#include "scene/physics/EffectCone.h"

namespace {

// The cursor tests split the level plane at this x and at kLevelBottom. They are strict, so a
// cursor exactly on a border counts as neither inside the level nor over the bars.
const float kBarsLeft = 3.15f;
const float kLevelBottom = -2.2f;
// UpdateBarVisibility compares a bar entry's height with this value and kBarShownY for equality.
// Whatever slides the entries has to end on exactly these numbers.
const float kBarHiddenY = -2.0f;
const float kBarShownY = 0.0f;
// Two connection points snap only when they are closer than this; a distance of exactly 0.2 does
// not snap.
const float kSnapReach = 0.2f;
const float kSnapGap = 0.004f;
const float kGlideSpeed = 10.0f;
const float kExcludedDesk = 5.0f;
const float kExcludedElements = 3.0f;
const int kKeyDelete = 0xD3;
const char* const kZone = "tmo_zone";

}  // namespace

// Turns the screen position of the mouse into a ray from the camera and lets PlaceCursor find the
// point in the level. Without a renderer, device or camera the cursor object keeps its last place.
void CQORGame::UpdateCursor()
{
    Nolt3D* renderer = m_pApp ? m_pApp->GetRenderer() : nullptr;
    if (!renderer || !renderer->GetDevice() || !m_pApp->m_pCamera)
        return;
    D3DXVECTOR3 origin, direction;
    renderer->GetPickRay(m_pApp->m_pCamera, m_pApp->m_nCursorX, m_pApp->m_nCursorY, &origin, &direction);
    PlaceCursor(origin, direction);
}

// Intersects the pick ray with the plane z = 0, where the level is edited. With origin (0, 0, -10)
// and direction (0.1, 0, 1), t is 10 and the cursor lands at (1, 0, 0).
void CQORGame::PlaceCursor(const D3DXVECTOR3& origin, const D3DXVECTOR3& direction)
{
    // The ray is stored before the early return, so it is up to date even when there is no cursor
    // object.
    m_vPickRayOrigin = origin;
    m_vPickRayDir = direction;
    // A ray parallel to the plane never meets it, and the division below would have a zero
    // divisor; the cursor then stays where it was.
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
        // An entry still on its way is skipped, so passing through one of the two heights during
        // the slide does not switch it.
        if (!bar->m_bArrived)
            continue;
        if (bar->m_bVisible && bar->POSREL.y == kBarHiddenY)
            bar->SetVisible(0);
        else if (!bar->m_bVisible && bar->POSREL.y == kBarShownY)
            bar->SetVisible(1);
    }
}

// Moves one element of the level under the selection and puts the selection on the cursor. The
// caller sets the offset to the cursor afterwards, as TakeUpAt does.
void CQORGame::PickUp(MO* element)
{
    M3DOManager* manager = Manager();
    if (!element || !manager || !m_pSelection || !m_pCursor)
        return;
    // With the level's element root as origin and no bar entry, CarryingFromBar answers false, and
    // the later drag and release treat this as moving an existing element.
    m_pDragOrigin = m_pLevel->m_pElementsRoot;
    m_pDragBarEntry = nullptr;
    manager->GetSceneWorld()->Reparent(m_pSelection, element);
    element->m_bRelativePosition = 1;
    // The selection has to stand on the cursor before the offset is taken. An element at (1, 0.5)
    // gripped at (0.8, 0.5) gets the offset (0.2, 0), and so does not jump.
    m_pSelection->POS = m_pCursor->POS;
    element->POSREL = element->POS - m_pSelection->POS;
    element->SyncTarget();
    HoldSelectionStill();
    // A refused drop goes back to this position through RestorePickUpPosition.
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
    // m_vGameA holds the offset without any snapping. SnapSelection starts from it on each call,
    // so earlier snaps do not add up.
    m_pSelection->m_vGameA = m_pSelection->POSREL;
    m_pCursor->m_vGameA = m_pCursor->POS;
    // m_nConnectionEnds is a running total: what is taken off here is added again by
    // ConnectAllTags in ReleaseSelection. Breaking connections without this subtraction would
    // leave the total too high.
    m_pLevel->m_nConnectionEnds -= m_pSelection->DisconnectBks3Tags();
}

void CQORGame::RestorePickUpPosition()
{
    if (!m_pSelection)
        return;
    m_pSelection->POS = m_vPickUpPos;
    m_pSelection->SyncTarget();
}

// Tries the selection at its unsnapped offset, looks for the closest pair of connection points
// between its children and the level, and shifts the whole selection to join them. Returns 1 after
// a snap and 0 otherwise.
int32_t CQORGame::SnapSelection()
{
    M3DOManager* manager = Manager();
    if (!manager || !m_pSelection)
        return 0;
    M3DOMWorld* world = manager->GetSceneWorld();
    // The offset on entry may still contain the last snap. It is kept so that a selection leaving
    // a snap starts its glide from where it is seen.
    const D3DXVECTOR3 saved = m_pSelection->POSREL;
    m_pSelection->POSREL = m_pSelection->m_vGameA;
    m_pSelection->SyncTarget();
    // The search reads positions of connection points, so the world is refreshed after the offset
    // changes and before the search.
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
        // Own point at x = 1.00 with direction (1, 0, 0) and other point at 1.10 give v = 1.004 -
        // 1.10 = -0.096. Subtracting v moves the own point to 1.096, which leaves the gap of
        // 0.004.
        D3DXVECTOR3 v = own->position + kSnapGap * own->direction - other->position;
        // Snapping works only within the plane; a difference in depth between the two points must
        // not move the selection in z.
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

// A key counts as down when its state is negative, that is, when the sign bit is set. Without the
// application no key is down.
bool CQORGame::KeyDown(int key) const { return m_pApp && m_pApp->GetInput()->GetKeyState(key) < 0; }

void CQORGame::OnMouseDrag(int32_t)
{
    if (m_bStartScreen || !m_pSelection || !m_pCursor)
        return;
    // Only an element held by this press and still below the selection is moved. After
    // DeleteSelected or a reparenting the parent test fails and the drag leaves the selection
    // alone.
    if (m_pSelection->GetChildCount() > 0 && !m_pDragBarEntry && m_pHeldElement &&
        m_pHeldElement->GetParent() == m_pSelection) {
        if (m_nZoneHandle == 0 && m_nWallEnd == 0) {
            // From here on the position is an offset to the cursor, so the selection follows the
            // mouse until the release makes it absolute again.
            m_pSelection->m_bRelativePosition = 1;
            m_pSelection->SyncTarget();
            SnapSelection();
            // Reshaping is possible for a single element only, whereas plain moving works for a
            // selection of any size.
            if (KeyDown(kKeyDelete))
                DeleteSelected();
        } else if (m_pSelection->GetChildCount() == 1) {
            ReshapeStep();
        }
    }
    // With nothing held or carried, the drag opens a selection rectangle. Its corner is kept
    // twice: in screen pixels for the frustum test of elements and in the level plane for the
    // fuzes.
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
            // Detaches the selection from the mouse before the release is judged, so it stays at
            // the place that is checked.
            m_pSelection->m_bRelativePosition = 0;
            if (KeyDown(kKeyDelete))
                DeleteSelected();
        }
        for (int32_t button = 0; button < 2; ++button)
            if (m_abButtonDown[button])
                OnButtonReleased(button);
    }
    // The reset comes after the loop because OnButtonReleased still reads the rectangle corners
    // and the held element. Equal corners afterwards mean an empty rectangle.
    m_nReleaseX = m_nRectStartX = m_pApp ? m_pApp->m_nCursorX : 0;
    m_nReleaseY = m_nRectStartY = m_pApp ? m_pApp->m_nCursorY : 0;
    if (m_pCursor)
        m_vRectEnd = m_pCursor->POS;
    m_bRectSelect = 0;
    m_pHeldElement = nullptr;
}

// A release over a note of the start screen carries out the note; with the lab choice open the release
// only closes the choice.
void CQORGame::OnButtonReleased(int32_t)
{
    if (DesktopHasFocus()) {
        if (m_nOpenDialog == 4) {
            m_nOpenDialog = 0;
            m_pMatSelection = m_pMatSelectionValid;
            return;
        }
        if (m_bStartScreen && m_nOpenDialog == 0 && m_pHoveredMO)
            OnStartScreenNote(m_pHoveredMO);
    }
    if (!m_pHeldElement) {
        // Both coordinates must differ, so a simple click or a drag along one axis selects
        // nothing.
        if (m_nReleaseX != m_nRectStartX && m_nReleaseY != m_nRectStartY)
            SelectInRect();
    } else if (!m_pDragBarEntry) {
        // While a zone or wall is being reshaped the mouse may well leave the level; such a
        // release is checked as a drop and neither deletes the element nor returns it to the bar.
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

// Collects elements through a view frustum and fuzes through a rectangle in the level plane, then
// prepares the catch for moving just as PickUp does for one element.
void CQORGame::SelectInRect()
{
    Nolt3D* renderer = m_pApp ? m_pApp->GetRenderer() : nullptr;
    M3DOManager* manager = Manager();
    if (!manager || !m_pSelection || !m_pCursor)
        return;
    if (renderer && renderer->GetDevice() && m_pApp->m_pCamera) {
        // The drag may run in any direction, so the corners are sorted. From (400, 300) to (200,
        // 100) the result is left 200, top 100, right 400, bottom 300.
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
    // The offsets are taken after the selection has moved to the cursor, so that the children keep
    // their places when it is dragged.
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
    // The search starts again after each removal, because removing a zone changes the tree; it
    // ends when no zone is found.
    while (MO* zone = m_pSelection->FindByName(kZone, 0))
        m_pLevel->RemoveElement(zone->GetParent(), zone);
    // The parts move first, so DisconnectTree can work on the bar's tree. Its counts tell how many
    // belts, cables and ropes have to come back, and the bar is rebuilt last, when its contents
    // are complete.
    manager->GetSceneWorld()->MoveChildren(bar, m_pSelection);
    const CLevelLinkCounts counts = m_pLevel->DisconnectTree(bar);
    m_pLevel->ReturnConnectorsToBar(counts.belts, counts.cables, counts.ropes);
    m_pLevel->RemoveElements(m_pSelection);
    m_pLevel->RebuildBar();
}

// Tests the selection against the desk of the bars and against the dummy borders. Either one may
// be missing and then counts as not touched.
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

// An accepted drop changes nothing: the elements stay selected where they are. A refused one
// returns the selection to its pick-up position, closes the context menu and takes back a wall
// stretch.
void CQORGame::DropSelection()
{
    M3DOManager* manager = Manager();
    if (!manager || !m_pSelection)
        return;
    // The overlap tests below need current world data for the position just dragged to.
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

namespace {

const int kCodeHeat = 3;
const int kFlagKind = 60;
const int kBurstKind = 71;
const int kBurstState = 2;
const float kFlameDrop = 0.05f;
const D3DXVECTOR3 kCandleFlameOffset(0.0f, 0.05f, -0.1f);

}  // namespace

// Runs over the direct children of the list. The tests are independent of each other, so one
// element can have several effects, and all of them stand still during a pause.
void CQORGame::AnimateElementEffects(MO* root)
{
    if (!root || (m_pApp && m_pApp->m_bPaused))
        return;
    for (MO* e : root->GetChildren()) {
        if (elementrules::IsFlameCarrier(e))
            AnimateFlame(e);
        if (e->ID == kFlagKind)
            AnimateFlag(e);
        if (e->ID == kBurstKind && e->VALN == kBurstState) {
            CTag* burst = e->FindTagByName("Explode");
            CParticleSystem* system = burst ? M3DOMParticleEntry::InSlot(burst->firstSlot) : nullptr;
            // A burst stops emitting as soon as it has produced particles.
            if (system && system->IsEmitting() && system->GetParticleCount() > 0)
                system->SetEmitting(0);
        }
    }
}

void CQORGame::AnimateFlame(MO* e)
{
    CTag* heat = e->FindTagInSubtree(kCodeHeat, 0);
    if (!heat)
        return;
    if (CParticleSystem* flame = M3DOMParticleEntry::InSlot(heat->firstSlot)) {
        // The flame sits 0.05 below its heat tag in z, while the effect cone starts at the tag
        // itself. Both are placed anew on each call, so they follow a moving element.
        flame->SetPosition(heat->position - D3DXVECTOR3(0, 0, kFlameDrop));
        if (heat->secondSlot)
            static_cast<CEffectCone*>(heat->secondSlot)->SetOrigin(heat->position);
    }
    M3DObject* glow = e->GetO(1);
    // Only a candle with VALF other than zero and a second part goes on to the flickering glow;
    // other flame carriers are finished here.
    if (!std::strstr(e->NAME, "tmo_candle") || e->VALF == 0.0f || !glow)
        return;
    glow->m_vWorldPos = heat->position + kCandleFlameOffset;
    glow->UpdateWorldMatrix();
    // The flame flickers: a new brightness from 0.20 to 0.49 every frame.
    const float f = static_cast<float>(crt_rand() % 30 + 20) / 100.0f;
    CShaderPassList* passes = glow->m_pShader ? &glow->m_pShader->GetPasses() : nullptr;
    POSITION first = passes ? passes->GetHeadPosition() : nullptr;
    if (!first)
        return;
    CShaderPass& pass = passes->GetAt(first);
    pass.m_Emissive[0] = f;
    pass.m_Emissive[1] = f;
    // Blue gets a quarter of red and green, which gives a yellow light: a random remainder of 12
    // makes f = 0.32 and blue 0.08.
    pass.m_Emissive[2] = 0.25f * f;
}

// Only the element bar's belt flag gets its cloth here; the level's flags get theirs with the level's
// effects. Every cloth is carried along with its flag.
void CQORGame::AnimateFlag(MO* e)
{
    CTag* flag = e->FindTagByName("Flag");
    if (!flag)
        return;
    if (e == m_pBeltFlag && m_pClothList) {
        // The cloth is created once; the filled slot keeps later frames from adding another.
        if (!flag->firstSlot)
            flag->firstSlot =
                m_pClothList->Add(flag->position.x, flag->position.y, flag->position.z,
                                  m_pApp ? m_pApp->m_ShaderLoader.FindShader("flag") : nullptr, &m_fGravity);
        auto* record = static_cast<CClothRecord*>(flag->firstSlot);
        // The wind changes every frame between 5000 and 7499 along x, which keeps the cloth
        // moving.
        if (record && record->pCloth)
            record->pCloth->SetWind(D3DXVECTOR3(static_cast<float>(5000 + crt_rand() % 2500), 0.0f, 1.0f));
    }
    // The slot is read again because the block above may have filled it only now.
    auto* record = static_cast<CClothRecord*>(flag->firstSlot);
    if (record && record->pCloth)
        record->pCloth->MoveTo(flag->position);
}
