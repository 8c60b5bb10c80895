// CQORGame: the press of a mouse button in the level: taking from the bars, placing copies within the
// placement limits, laying fuzes point by point, picking and adding to the selection, ending the
// carrying; putting the selection down, and laying a turned fuze anew.
#include "game/Game.h"

#include <cstring>

#include "engine/core/Format.h"
#include "engine/render/ParticleEmitter.h"
#include "engine/render/ParticleSystem.h"
#include "engine/render/SplinePath.h"
#include "game/MessageList.h"
#include "scene/level/Level.h"
#include "scene/objects/M3DOMParticleList.h"
#include "scene/objects/M3DOMWorld.h"
#include "scene/objects/M3DOManager.h"
#include "scene/objects/M3DObject.h"
#include "scene/objects/M3DObjectList.h"
#include "scene/objects/MO.h"
#include "scene/physics/ConnectorList.h"
#include "scene/physics/FuzeCurve.h"

#ifndef NOLT_PRIVILEGE_TAG
#define NOLT_PRIVILEGE_TAG ""
#endif

namespace {

// Connector and fuze dummies ride at fixed offsets from the cursor.
struct DummyOffset {
    const char* name;
    D3DXVECTOR3 offset;
};
// TakeFromBar compares whole names with this table. A part without a row keeps the distance to the
// cursor at which it was gripped.
const DummyOffset kDummyOffsets[] = {
    {"tmo_belt_dummy", {0.3f, 0.2f, -0.1f}},
    {"tmo_power_plug_dummy", {0.0f, 0.0f, -0.25f}},
    {"tmo_rope_dummy", {0.0f, 0.0f, -0.1f}},
    {"tmo_fuze_dummy", {0.0f, -0.25f, -0.1f}},
};

const int kKeyCtrl = 0x1D;
const int kBksBar = 6;
const int kBksInert = -1;
const int32_t kMostArrows = 20;
const int32_t kMostElements = 50;
const int32_t kMostZones = 20;
const float kLongestFuze = 10.0f;
const float kBeltGearOuter = 0.17f;
const float kBeltGearInner = 0.03f;
const char* const kTooMany = "Genug ist genug! Keine Teile mehr!";
const char* const kTooManyOfKind = "Mehr als %d von denen bekommst du nicht!";
const char* const kArrow = "tmo_arrow";
const char* const kZone = "tmo_zone";
const char* const kFuze = "tmo_fuze";
const char* const kFuzeDummy = "tmo_fuze_dummy";

// Walks up the parents starting with the MO itself, so the root counts as below itself; a null MO
// is below nothing.
bool IsBelow(const MO* mo, const MO* root)
{
    for (const MO* m = mo; m; m = m->GetParent())
        if (m == root)
            return true;
    return false;
}

// The dummy of the element bar that lays a connector of the code.
const char* DummyOfCode(int32_t code)
{
    switch (code) {
        case CConnector::kPowerCable:
            return "tmo_power_plug_dummy";
        case CConnector::kBelt:
            return "tmo_belt_dummy";
        case CConnector::kRope:
            return "tmo_rope_dummy";
        default:
            return nullptr;
    }
}

}  // namespace

const char* CQORGame::PrivilegeTag() { return NOLT_PRIVILEGE_TAG; }

bool CQORGame::CarryingFromBar() const
{
    // The origin is tested for null first, since a null origin would otherwise equal a bar root
    // that is null as well.
    return m_pDragOrigin && (m_pDragOrigin == m_pElementBars || m_pDragOrigin == m_pLevel->m_pBarRoot);
}

// The bar root above the MO (BKS 6), or null.
MO* CQORGame::BarRootOf(MO* mo) const
{
    MO* bar = mo ? mo->FindByBks(kBksBar) : nullptr;
    return bar && bar->BKS == kBksBar ? bar : nullptr;
}

// Entry point of a press. Depending on what the selection holds, it takes something up, places or
// ends what is carried from a bar, or changes the selection; afterwards it records the offset for
// snapping and counts the elements.
void CQORGame::OnMouseInLevel(int32_t button)
{
    if (m_pContextConnector) {
        if (m_pContextMenu)
            m_pContextMenu->SetVisible(0);
        m_pContextConnector = nullptr;
    }
    if (m_bStartScreen) {
        PressOnStartScreen();
        return;
    }
    // A handle belongs to one press only. TakeUpAt and PressOnSelection may set these again
    // further down, and the drag then reshapes where it would otherwise move.
    m_nZoneHandle = 0;
    m_nWallEnd = 0;
    if (!m_pSelection || !m_pCursor)
        return;
    // A press on an element with BKS -1 at or above it is ignored, and the selection stays as it
    // is.
    MO* inert = m_pHoveredElement ? m_pHoveredElement->FindByBks(kBksInert) : nullptr;
    if (inert && inert->BKS == kBksInert)
        return;
    m_pContextElement = nullptr;
    if (m_pSelection->GetChildCount() == 0) {
        PressWithEmptySelection();
    } else {
        if (m_pContextMenu)
            m_pContextMenu->SetVisible(0);
        if (CarryingFromBar()) {
            // Button 1 ends the carrying of a single part; any other press while carrying tries to
            // place a copy.
            if (button == 1 && m_pSelection->GetChildCount() == 1) {
                PressWhileCarrying(button);
            } else if (!Place()) {
                return;
            }
        } else {
            PressOnSelection();
        }
    }
    // Records the unsnapped offset that SnapSelection starts from. It is left alone while a
    // connection is being laid.
    if (!m_pConnection)
        m_pSelection->m_vGameA = m_pSelection->POSREL;
    m_nElementCount = static_cast<int32_t>(m_pLevel->CountElementsExceptArrows());
}

void CQORGame::PressOnStartScreen()
{
    MO* hovered = m_pHoveredMO;
    MO* lever = m_pMenuRoot ? m_pMenuRoot->FindByName("mo_pipe_ventil_lever_menu", 0) : nullptr;
    // Past this test the hovered object is set, so its equality with the lever below also proves
    // that the lever is not null.
    if (!hovered)
        return;
    // A lever that is still turning ignores the press. At rest, VALN picks the direction: 0 turns
    // it with -10, any other value with 10.
    if (hovered == lever && lever->m_vAngularVelocity.z == 0.0f) {
        lever->m_bRelativeRotation = 0;
        lever->m_vAngularVelocity.z = lever->VALN == 0 ? -10.0f : 10.0f;
    } else if (IsNamed(hovered, "mo_startmenu_bt")) {
        CTag* heat = hovered->FindTagInSubtree(3, 0);
        const BYTE on = hovered->VALN == 1 ? 0 : 1;
        if (CParticleSystem* burner = heat ? M3DOMParticleEntry::InSlot(heat->firstSlot) : nullptr)
            burner->SetEmitting(on);
        // The state switches even if no burner particles are found, so VALN and not the particle
        // system is what decides the next press.
        hovered->VALN = on;
    } else if (IsNamed(hovered, "mo_gear") && hovered->GetParent()) {
        MO* parent = hovered->GetParent();
        parent->VALN = parent->VALN == 0 ? 1 : 0;
    } else {
        m_pHeldElement = nullptr;
    }
}

// The order matters: a bar entry is taken as a copy, then a connector end under the cursor is
// detached, and only if neither applies is the element itself taken up.
void CQORGame::PressWithEmptySelection()
{
    MO* hovered = m_pHoveredElement;
    if (!hovered)
        return;
    if (MO* bar = BarRootOf(hovered)) {
        m_pDragOrigin = bar;
        m_pDragBarEntry = hovered;
        TakeFromBar(hovered, bar);
        m_pFuzeBeingLaid = nullptr;
        return;
    }
    if (!m_bGameMode)
        m_pLevel->m_bModified = 1;
    if (DetachUnderCursor(hovered))
        return;
    if (!CarryingFromBar() && !hovered->FIXED)
        TakeUpAt(hovered);
}

// A connected, unfixed connector end under the cursor is taken off its tag; the bar's dummy of that
// connector kind then rides on the cursor.
bool CQORGame::DetachUnderCursor(MO* element)
{
    CTag* tag = nullptr;
    int32_t code = CConnector::kPowerCable;
    // Cable, belt and rope are tried in this order, and the first kind with a tag under the cursor
    // decides. If that tag is not connected or is locked, the other kinds are not tried.
    tag = FindConnectorTag(element, code, 0, 0);
    if (!tag) {
        code = CConnector::kBelt;
        // Belt gears are searched with their own outer and inner limits, all other elements with
        // zeros.
        tag = IsNamed(element, "tmo_belt_gear") ? FindConnectorTag(element, code, kBeltGearOuter, kBeltGearInner)
                                                : FindConnectorTag(element, code, 0, 0);
    }
    if (!tag) {
        code = CConnector::kRope;
        tag = FindConnectorTag(element, code, 0, 0);
    }
    if (!tag || !tag->connected || tag->lockedMark != 0)
        return false;
    if (ConnectAtTag(element, tag) != 1)
        return false;
    MO* dummy = m_pElementBars ? m_pElementBars->FindByName(DummyOfCode(code), 0) : nullptr;
    MO* copy = dummy ? TakeFromBar(dummy, m_pElementBars) : nullptr;
    if (copy && code == CConnector::kPowerCable)
        for (int i = 0; i < 2; ++i)
            if (MO* part = copy->GetChild(i))
                part->SetVisible(0);
    // This has to follow TakeFromBar, which clears the flag. PressWhileCarrying reads it to give
    // the entry back to the bar in game mode when the connection is aborted.
    m_bDummyFromBar = 1;
    return true;
}

// Takes the element up where the press hit it, and begins a zone resize or wall stretch on a handle.
void CQORGame::TakeUpAt(MO* element)
{
    PickUp(element);
    // Turns the position into an offset from the cursor. The callers, or OnMouseInLevel after
    // them, copy it to m_vGameA as the base for snapping.
    m_pSelection->POSREL = m_pSelection->POS - m_pCursor->POS;
    // A wall stretch is tried only when no zone handle was hit, so at most one kind of reshaping
    // starts with a press.
    if (!BeginZoneResize(element))
        BeginWallStretch(element, m_pHoveredMO);
}

// Ends the carrying in one of three ways: an open connection is aborted, a plain part is put away,
// and a fuze from the level's bar is finished and paid for with one unit.
void CQORGame::PressWhileCarrying(int32_t)
{
    // Entry and origin are remembered at the start, because CancelCarry clears both members.
    MO* entry = m_pDragBarEntry;
    const bool fromLevelBar = m_pDragOrigin == m_pLevel->m_pBarRoot;
    if (m_pConnection) {
        if (m_bGameMode && m_bDummyFromBar && entry)
            m_pLevel->AddToBar(entry);
        AbortConnection();
        m_pContextConnector = nullptr;
        return;
    }
    if (!fromLevelBar || !entry || !std::strstr(entry->NAME, "fuze")) {
        CancelCarry();
        return;
    }
    if (!m_pFuzeBeingLaid || m_pFuzeBeingLaid->GetChildCount() <= 1) {
        // Right after the first point the unfinished fuze is given up and the bar keeps its unit.
        CancelCarry();
        m_pFuzeBeingLaid = nullptr;
        return;
    }
    // A finished fuze costs one unit however many points it has; PlaceCopy takes none for it. At
    // the last unit the entry goes as well, and the bar is rebuilt after the carry has ended.
    if (entry->COUNT == 1) {
        m_pLevel->RemoveElement(m_pLevel->m_pBarRoot, entry);
        CancelCarry();
        m_pDragOrigin = nullptr;
        m_pDragBarEntry = nullptr;
        m_pLevel->RebuildBar();
    } else {
        --entry->COUNT;
        CancelCarry();
    }
}

// Decides by two questions: is the hovered element already selected, and is Ctrl down? Without
// Ctrl a press replaces, drops or grips the selection; with Ctrl it adds or removes a single
// element.
void CQORGame::PressOnSelection()
{
    // A FIXED element is treated like empty space, so without Ctrl a press on it puts the
    // selection down.
    MO* hovered = m_pHoveredElement && !m_pHoveredElement->FIXED ? m_pHoveredElement : nullptr;
    const bool ctrl = KeyDown(kKeyCtrl);
    M3DOMWorld* world = Manager() ? Manager()->GetSceneWorld() : nullptr;
    if (hovered && !IsBelow(hovered, m_pSelection)) {
        if (MO* bar = BarRootOf(hovered)) {
            // The old selection has to be released and moved to the level first, since the part
            // taken from the bar must become the only child.
            ReleaseSelection();
            m_pLevel->AddSelectionToLevel();
            m_pDragOrigin = bar;
            m_pDragBarEntry = hovered;
            TakeFromBar(hovered, bar);
        } else if (m_nLinkMode) {
            // In link mode the press moves nothing: each selected element is linked to the hovered
            // one, whose own link is cleared, and the mode ends.
            for (MO* selected : m_pSelection->GetChildren()) {
                if (hovered->UNLOCKED)
                    hovered->UNLOCKED = 0;
                selected->m_pLinkedMO = hovered;
                hovered->m_pLinkedMO = nullptr;
                hovered->CONNECTED_TO = -1;
            }
            m_nLinkMode = nullptr;
        } else if (!ctrl) {
            ReleaseSelection();
            m_pLevel->AddSelectionToLevel();
            TakeUpAt(hovered);
            m_pSelection->m_vGameA = m_pSelection->POSREL;
            m_vPickUpPos = m_pCursor->POS;
        } else if (world) {
            // The new element joins with its offset to the selection, so it keeps its place. Its
            // connections to the level are broken as in HoldSelectionStill.
            world->Reparent(m_pSelection, hovered);
            hovered->m_bRelativePosition = 1;
            hovered->POSREL = hovered->POS - m_pSelection->POS;
            hovered->SyncTarget();
            m_pLevel->m_nConnectionEnds -= m_pSelection->DisconnectBks3Tags();
            m_pSelection->POSREL = m_pSelection->POS - m_pCursor->POS;
            m_pSelection->SyncTarget();
            // Where the selection stands now, so that a refused drop puts every element back in place.
            m_vPickUpPos = m_pSelection->POS;
            m_pSelection->m_vGameA = m_pSelection->POSREL;
        }
    } else if (!hovered) {
        if (!ctrl) {
            m_pDragOrigin = nullptr;
            m_pDragBarEntry = nullptr;
            ReleaseSelection();
            m_pLevel->AddSelectionToLevel();
            m_pSelection->m_vGameA = m_pSelection->POSREL;
        }
        m_nLinkMode = nullptr;
    } else if (!ctrl) {
        // Grips the selection where it was hit. A selection at (1, 0) pressed at (1.3, 0.2) gets
        // the offset (-0.3, -0.2) and does not jump to the cursor.
        m_pSelection->POSREL = m_pSelection->POS - m_pCursor->POS;
        m_pSelection->m_vGameA = m_pSelection->POSREL;
        m_vPickUpPos = m_pSelection->POS;
        if (!BeginZoneResize(hovered))
            BeginWallStretch(hovered, m_pHoveredMO);
    } else if (world) {
        // Ctrl on a selected element hands it back to the level's elements at its absolute
        // position; the others stay selected.
        world->Reparent(m_pLevel->m_pElementsRoot, hovered);
        hovered->m_bRelativePosition = 0;
        hovered->SyncTarget();
        m_pLevel->m_nConnectionEnds -= m_pSelection->DisconnectBks3Tags();
    }
    // This can be a FIXED element or a bar entry too. OnMouseDrag therefore checks the parent
    // before it moves anything, while a held element of any kind prevents a selection rectangle.
    m_pHeldElement = m_pHoveredElement;
}

// Returns false only if there is nothing to place or the part touches the desk; OnMouseInLevel
// then stops. True does not mean that a copy was placed: limits and positions outside the level
// also end in true.
bool CQORGame::Place()
{
    MO* copy = m_pSelection->GetChild(0);
    M3DOManager* manager = Manager();
    if (!copy || !manager)
        return false;
    if (SelectionTouchesDesk())
        return false;
    if (!m_bGameMode)
        m_pLevel->m_bModified = 1;
    if (!IsCursorInLevel())
        return true;
    MO* entry = m_pDragBarEntry;
    const int32_t code = ConnectorCode(entry);
    // A connector is never placed as a copy; a press with it connects at an unlocked tag of its
    // kind or does nothing.
    if (code != -1) {
        CTag* tag = m_pHoveredElement ? FindConnectorTag(m_pHoveredElement, code, 0, 0) : nullptr;
        if (tag && tag->lockedMark == 0)
            ConnectAtTag(m_pHoveredElement, tag);
        return true;
    }
    if (!PlacementAllowed(copy))
        return true;
    CFuzeCurve* curve = m_pFuzeBeingLaid ? m_pFuzeBeingLaid->m_pFuzeCurve : nullptr;
    // The length is checked before the new point is added. A fuze of length 9.8 still takes
    // another point and may end up longer than 10; after that further points are refused.
    const bool fuzeFull = curve && curve->GetPath()->GetLength() >= kLongestFuze;
    if (m_pMatSelection == m_pMatSelectionValid && !fuzeFull)
        PlaceCopy(copy, entry);
    return true;
}

// The arrow, total and per-kind limits; a refusal by the total or the per-kind limit is told.
bool CQORGame::PlacementAllowed(MO* copy)
{
    m_nElementCount = static_cast<int32_t>(m_pLevel->CountElementsExceptArrows());
    const uint32_t zones = m_pLevel->CountElements(kZone, 1);
    const uint32_t arrows = m_pLevel->CountElements(kArrow, 1);
    // This limit stands before the exemption below, so it also holds for parts from the level's
    // bar and for privileged users.
    if (IsNamed(copy, kArrow) && arrows >= static_cast<uint32_t>(kMostArrows))
        return false;
    const bool fromLevelBar = m_pDragOrigin == m_pLevel->m_pBarRoot;
    const char* tag = PrivilegeTag();
    // The first character is tested because strstr finds an empty tag in every name, which would
    // exempt everybody from the limits.
    const bool privileged = tag[0] && std::strstr(m_OwnerUser.szUserName, tag);
    if (fromLevelBar || privileged)
        return true;
    // Zones may go beyond the total: with 50 elements and 19 zones another zone is accepted, with
    // 20 zones it is refused.
    if (m_nElementCount >= kMostElements && !(IsNamed(copy, kZone) && zones < static_cast<uint32_t>(kMostZones))) {
        ShowMessage(kTooMany, 1);
        return false;
    }
    // A kind that the element bar does not offer has no limit of its own.
    MO* offer = m_pElementBars ? m_pElementBars->FindByName(copy->NAME, 0) : nullptr;
    // A negative count is treated as 0, since converted to unsigned it would become a huge limit.
    // With an offer of 5 the fifth copy is accepted at a count of 4, and the sixth is refused.
    if (offer && m_pLevel->CountElements(copy->NAME, 0) >= static_cast<uint32_t>(offer->COUNT < 0 ? 0 : offer->COUNT)) {
        ShowMessage(FormatString(kTooManyOfKind, offer->COUNT).c_str(), 1);
        return false;
    }
    return true;
}

// Clones the carried part into the level and leaves the carried one on the cursor for the next
// press. For a fuze the first press creates the element with its curve, and each later press adds
// a key and a marker below it.
void CQORGame::PlaceCopy(MO* copy, MO* entry)
{
    M3DOManager* manager = Manager();
    M3DOMWorld* world = manager->GetSceneWorld();
    MO* target = m_pLevel->m_pElementsRoot;
    MO* source = copy;
    // The carried dummy only shows where the fuze goes; what is cloned is the real fuze template,
    // moved to the cursor beforehand.
    if (IsNamed(copy, kFuzeDummy)) {
        source = manager->GetTemplateWorld()->FindMO(kFuze);
        if (!source) {
            Log(3, "\tA fuze is laid from the template '%s', which is missing", kFuze);
            return;
        }
        source->POS = m_pCursor->POS;
    }
    const bool laying = m_pFuzeBeingLaid != nullptr;
    MO* marker = laying ? m_pFuzeBeingLaid->GetChild(0) : nullptr;
    if (!target || (laying && !marker))
        return;
    // Further points of a fuze are clones of its first marker and not whole fuzes, so a fuze
    // without a marker cannot be continued.
    MO* placed = manager->CloneMO(laying ? marker : source, world);
    if (!placed)
        return;
    const D3DXVECTOR3 none(0, 0, 0);
    if (IsNamed(source, kFuze)) {
        if (!laying) {
            m_pFuzeBeingLaid = placed;
            placed->m_pFuzeCurve = new CFuzeCurve(m_pLevel->GetFuzeHost(), placed, m_pMatFuze);
            if (MO* first = placed->GetChild(0))
                first->VALN = 0;
            // The path starts with two keys at the same point. CancelCarry relies on this: it
            // takes the last key back and drops the fuze if there were no more than two.
            placed->m_pFuzeCurve->GetPath()->AddKey(source->POS, none, none, 1.0f);
            placed->m_pFuzeCurve->GetPath()->AddKey(source->POS, none, none, 1.0f);
            placed->POS = source->POS;
            placed->m_bRelativePosition = 0;
        } else if (CFuzeCurve* curve = m_pFuzeBeingLaid->m_pFuzeCurve) {
            // The marker remembers the index of its key in VALN, which ties it to the path.
            placed->VALN = static_cast<int>(curve->GetPath()->AddKey(source->POS, none, none, 1.0f));
            // Markers are placed relative to the fuze: with the fuze at (1, 0) and the cursor at
            // (1.5, 0.2) the offset is (0.5, 0.2).
            placed->POSREL = source->POS - m_pFuzeBeingLaid->POS;
            placed->m_bRelativePosition = 1;
            placed->SyncTarget();
            target = m_pFuzeBeingLaid;
        }
    }
    placed->COUNT = 1;
    target->AddChild(placed);
    if (!laying) {
        placed->POS = source->POS;
        placed->m_bRelativePosition = 0;
        placed->SyncTarget();
    }
    placed->SetVisible(1);
    // The carried copy has hits switched off by TakeFromBar, and its clone is given them here.
    placed->SetHit(1);
    world->Refresh(nullptr);
    world->GetObjectList()->SetShadowDirty(1);
    m_pLevel->CreateElementEffects(target);
    // Only the level's bar has units to use up. Copies from the element bar are limited by
    // PlacementAllowed instead.
    if (m_pDragOrigin != m_pLevel->m_pBarRoot || !entry)
        return;
    placed->UNLOCKED = 1;
    if (std::strstr(entry->NAME, "fuze"))
        return;
    // With 3 units the entry drops to 2 and the part stays on the cursor, so the next press can
    // place another.
    if (entry->COUNT > 1) {
        --entry->COUNT;
        return;
    }
    // With the last unit both the bar entry and the carried part disappear. The drag members are
    // cleared because they would otherwise point to the removed entry.
    m_pLevel->RemoveElement(m_pLevel->m_pBarRoot, entry);
    m_pLevel->RemoveElements(m_pSelection);
    m_pDragOrigin = nullptr;
    m_pDragBarEntry = nullptr;
    m_pLevel->RebuildBar();
}

// Ends the laying of a fuze and removes a part carried from a bar. Returns 1 only if such a part
// was removed; a selection of level elements is left untouched.
int32_t CQORGame::CancelCarry()
{
    if (m_pFuzeBeingLaid) {
        CSplinePath* path = m_pFuzeBeingLaid->m_pFuzeCurve ? m_pFuzeBeingLaid->m_pFuzeCurve->GetPath() : nullptr;
        const uint32_t keys = path ? path->GetKeyCount() : 0;
        if (keys > 0)
            path->RemoveKey(keys - 1);
        // With 4 keys, key 3 is removed and key 2 becomes the end, so its tangents are set to
        // zero. With 2 keys only the starting point would remain, and the whole fuze is removed.
        if (keys > 2) {
            path->SetTangentIn(keys - 2, D3DXVECTOR3(0, 0, 0));
            path->SetTangentOut(keys - 2, D3DXVECTOR3(0, 0, 0));
        } else {
            m_pLevel->RemoveElement(m_pLevel->m_pElementsRoot, m_pFuzeBeingLaid);
        }
    }
    m_pFuzeBeingLaid = nullptr;
    if (m_pContextMenu)
        m_pContextMenu->SetVisible(0);
    // This test needs the drag origin, so callers must not clear it before the call, or the
    // carried part would stay in the selection.
    if (!m_pSelection || m_pSelection->GetChildCount() != 1 || !CarryingFromBar())
        return 0;
    m_pLevel->RemoveElements(m_pSelection);
    m_pDragOrigin = nullptr;
    m_pDragBarEntry = nullptr;
    m_bRectSelect = 0;
    m_pHeldElement = nullptr;
    return 1;
}

// Prepares the selection for being put down and connects the tags of the level again. The children
// stay below the selection; callers move them with AddSelectionToLevel.
void CQORGame::ReleaseSelection()
{
    if (m_pSelection && m_pSelection->GetChildCount() > 0) {
        for (int i = 0; i < m_pSelection->GetChildCount(); ++i) {
            MO* child = m_pSelection->GetChild(i);
            // The children become absolute before the selection is set to the origin; with
            // relative positions they would move along with it.
            child->m_bRelativePosition = 0;
            child->SyncTarget();
        }
        m_pSelection->m_bRelativePosition = 1;
        m_pSelection->POS = D3DXVECTOR3(0, 0, 0);
        m_pSelection->SyncTarget();
    }
    // This runs for an empty selection too, and adds to the total from which HoldSelectionStill
    // subtracts.
    if (MO* elements = m_pLevel->m_pElementsRoot)
        m_pLevel->m_nConnectionEnds += elements->ConnectAllTags(elements);
}

// Puts a clone of the bar entry on the cursor as the only child of the selection. The entry and
// its COUNT stay as they are; a unit is used up only on placing. Returns null if nothing could be
// taken.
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
    // Whatever is still selected goes to the level before the copy is added; in the reverse order
    // the copy would be moved there too.
    m_pLevel->AddSelectionToLevel();
    copy->SetVisible(1);
    copy->SetHit(0);
    copy->COUNT = 1;
    m_pSelection->AddChild(copy);
    copy->POS = entry->POS;
    copy->m_bRelativePosition = 1;
    // The part keeps the distance at which the entry was gripped, unless the table of dummies
    // gives a fixed offset.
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

// Removes the selected fuze and starts laying a new one with the dummy on the cursor. In game mode
// the level's bar first gets one unit back, so the new fuze can be taken from there.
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
        // The bar is rebuilt before the dummy is looked up by name below, so the drag uses an
        // entry of the bar in its final state.
        m_pLevel->RebuildBar();
    }
    if (m_pContextMenu)
        m_pContextMenu->SetVisible(0);
    m_pLevel->RemoveElements(m_pSelection);
    // Both pointers may refer to the fuze just removed and must not be used by a later press.
    m_pPickedObject = nullptr;
    m_pHoveredElement = nullptr;
    m_pDragOrigin = barRoot;
    m_pDragBarEntry = barRoot->FindByName("tmo_fuze_dummy", 0);
    TakeFromBar(m_pDragBarEntry, barRoot);
}
