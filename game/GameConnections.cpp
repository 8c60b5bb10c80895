// CQORGame: cables, belts and ropes laid between two tags, their 3.0 length limit, the run's physics world
// and the points of a lightning arc.
#include "game/Game.h"

#include <cmath>
#include <cstring>
#include <vector>

#include "app/QORApp.h"
#include "engine/core/Vec3Array.h"
#include "engine/core/VectorMath.h"
#include "engine/sound/SoundObject.h"
#include "scene/level/Level.h"
#include "scene/objects/M3DOMTagTypeList.h"
#include "scene/objects/M3DOMWorld.h"
#include "scene/objects/M3DOManager.h"
#include "scene/objects/M3DObject.h"
#include "scene/objects/M3DObjectList.h"
#include "scene/objects/MO.h"
#include "scene/physics/ConnectorList.h"
#include "scene/physics/PhysicsBody.h"
#include "scene/physics/PhysicsRope.h"
#include "scene/physics/PhysicsWorld.h"
#include "scene/physics/Rope.h"

namespace {

const float kMaxConnection = 3.0f;
const float kNearTag = 0.125f;
const int32_t kBeltSegmentsA = 10;
const int32_t kBeltSegmentsB = 20;
const int kCableSettleSteps = 100;
const double kCableSettleStep = 0.01;
const uint32_t kRopeJoints = 5;
const int kArcPoints = 7;
const char* const kPlugDummy = "tmo_power_plug_dummy";

struct DummyRow {
    const char* name;
    int32_t code;
};
const DummyRow kDummies[] = {
    {kPlugDummy, CConnector::kPowerCable},
    {"tmo_belt_dummy", CConnector::kBelt},
    {"tmo_rope_dummy", CConnector::kRope},
};

const D3DXVECTOR3 kArcLow[kArcPoints] = {{-0.1f, 0.15f, 0.05f}, {-0.05f, 0.15f, 0.05f}, {-0.01f, 0.15f, 0.05f},
                                         {0.0f, 0.15f, 0.05f},  {0.01f, 0.15f, 0.05f},  {0.05f, 0.15f, 0.05f},
                                         {0.1f, 0.15f, 0.05f}};
const D3DXVECTOR3 kArcHigh[kArcPoints] = {{-0.3f, 0.7f, 0.0f}, {-0.2f, 0.8f, 0.0f}, {-0.1f, 0.85f, 0.0f},
                                          {0.0f, 0.86f, 0.0f}, {0.1f, 0.85f, 0.0f}, {0.2f, 0.8f, 0.0f},
                                          {0.3f, 0.7f, 0.0f}};

int32_t Code(const CTag* tag) { return tag && tag->type ? tag->type->code : -1; }

MO* TagMO(const CTag* tag) { return tag && tag->owner ? tag->owner->m_pOwner : nullptr; }

// The element a tag belongs to: the nearest ancestor with BKS 1 of the tag's MO, else that MO.
MO* TagElement(const CTag* tag)
{
    MO* mo = TagMO(tag);
    MO* element = mo ? mo->FindByBks(1) : nullptr;
    return element ? element : mo;
}

// Depth is ignored: connections are measured in the plane of the board.
float DistanceXY(const D3DXVECTOR3& a, const D3DXVECTOR3& b) { return std::hypot(a.x - b.x, a.y - b.y); }

// The physics body a rope end hangs on: that of the tag's MO, else of its nearest ancestor up to the
// element that has one; null ties the end to the static environment.
CPhysicsBody* RopeEndBody(const CTag* tag)
{
    // The body is tested before the BKS 1 check, so the element's own body still counts, while
    // anything above the element does not.
    for (MO* mo = TagMO(tag); mo; mo = mo->GetParent()) {
        if (mo->m_pPhysicsBody)
            return mo->m_pPhysicsBody;
        if (mo->BKS == 1)
            break;
    }
    return nullptr;
}

}  // namespace

// Tells which kind of connector a bar entry lays, judged by the exact name of its dummy. Null or
// any other entry gives -1.
int32_t CQORGame::ConnectorCode(MO* entry)
{
    for (const DummyRow& row : kDummies)
        if (entry && std::strcmp(entry->NAME, row.name) == 0)
            return row.code;
    return -1;
}

// Finds a tag of the given type by its distance to the cursor, which must be more than inner. With
// outer 0.1 and inner 0.05, a distance of 0.08 matches the ring, 0.11 matches the 0.125 limit and
// 0.03 fails. If several tags match, the last one wins, not the nearest.
CTag* CQORGame::FindConnectorTag(MO* element, int32_t code, float outer, float inner)
{
    if (!element || !m_pCursor)
        return nullptr;
    CTag* found = nullptr;
    const int count = element->CountTagsOfType(code);
    for (int i = 0; i < count; ++i) {
        CTag* tag = element->FindTagInSubtree(code, i);
        const float d = DistanceXY(m_pCursor->POS, tag->position);
        const bool between = outer > 0.0f && inner < d && d < outer;
        const bool near = (outer <= 0.0f || d >= outer) && inner < d && d <= kNearTag;
        if (between || near)
            found = tag;
    }
    return found;
}

// One click on a tag means one of three things: it finishes the connection being laid, takes loose
// the end already on that tag, or starts a new connector there. Only a detached end returns 1.
int32_t CQORGame::ConnectAtTag(MO* element, CTag* tag)
{
    if (!tag || !m_pConnectorList)
        return 0;
    if (m_pConnection) {
        // Kept in a local because CompleteConnection clears m_pConnection when it succeeds.
        CConnector* laid = m_pConnection;
        // When m_bDummyFromBar is set, as after a detach, CompleteConnection ends the carry and
        // moves the drag origin off the bar. This test then fails, so laying a loose end again
        // costs no further unit.
        if (CompleteConnection(tag) && m_pLevel->m_pBarRoot && m_pDragOrigin == m_pLevel->m_pBarRoot)
            UseUpBarEntry(laid);
        return 0;
    }
    if (tag->firstSlot)
        return DetachConnectorEnd(element, tag);
    const int32_t code = Code(tag);
    // The order of the tests matters: the rope is reached only because its code is not above that
    // of the power cable. A tag of another type gets no material and starts nothing.
    const char* material = code == CConnector::kPowerCable  ? "power_cable"
                           : code > CConnector::kPowerCable ? "drive_belt"
                           : code == CConnector::kRope      ? "rope"
                                                            : nullptr;
    if (!material)
        return 0;
    CConnector* c = m_pConnectorList->Add(tag, nullptr, m_pApp ? m_pApp->m_ShaderLoader.FindShader(material) : nullptr);
    const D3DXVECTOR3 cursor = m_pCursor ? m_pCursor->POS : tag->position;
    // Until a second tag is chosen, the belt runs from this tag to the cursor.
    if (code == CConnector::kBelt)
        BuildBeltPath(&c->m_Points, tag->position, c->m_fRadiusA, kBeltSegmentsA, cursor, c->m_fRadiusB,
                      kBeltSegmentsB);
    if (code == CConnector::kPowerCable && c->m_pCable) {
        c->m_pCable->SetStartXYZ(tag->position.x, tag->position.y, tag->position.z);
        c->m_pCable->SetEndXYZ(cursor.x, cursor.y, tag->position.z);
        MakePlug(tag);
        PlayContactSound(kSoundCablePlug, "SOUND_FX_CABLE_PLUG");
        ShowPlugDummy(0);
        if (Manager())
            Manager()->GetSceneWorld()->Refresh(nullptr);
        // A hundred steps of 0.01 let the cable hang for one simulated second before its points
        // are read, so that it does not first appear as an unsettled line.
        for (int i = 0; i < kCableSettleSteps; ++i)
            c->m_pCable->Step(kCableSettleStep);
        c->m_pCable->GetCurvePoints(&c->m_Points);
    }
    m_pConnection = c;
    // The filled slot marks the tag as taken: CompleteConnection refuses it, and a later click
    // detaches this connector.
    tag->firstSlot = c;
    return 0;
}

// A connector completed with a dummy from the level's bar uses up one unit of its entry.
void CQORGame::UseUpBarEntry(CConnector* connector)
{
    // The mark lets the player open a context menu on this connector in game mode;
    // UpdateContextMenu drops connectors without it.
    connector->m_bTakenFromBar = 1;
    MO* entry = m_pDragBarEntry;
    if (!entry)
        return;
    // With three units left the count falls to two and the dummy stays in hand for the next
    // connection. The last unit instead removes the entry, rebuilds the bar and takes the carried
    // dummy away.
    if (entry->COUNT > 1) {
        --entry->COUNT;
        return;
    }
    m_pHeldElement = nullptr;
    m_pLevel->RemoveElement(m_pLevel->m_pBarRoot, entry);
    m_pDragBarEntry = nullptr;
    m_pLevel->RebuildBar();
    m_bRectSelect = 0;
    m_pDragOrigin = m_pLevel->m_pElementsRoot;
    m_pLevel->RemoveElements(m_pSelection);
}

// Joins the connection being laid to its second tag and returns 1, or returns 0 and leaves it
// open. It also refuses while m_bPlacementHit is set, which LimitConnectorLength does when the end
// is pulled too far.
int32_t CQORGame::CompleteConnection(CTag* tag)
{
    CConnector* r = m_pConnection;
    CTag* a = r ? r->m_pTagA : nullptr;
    if (!a || !tag || m_bPlacementHit)
        return 0;
    CTag* b = nullptr;
    if (r->m_pCable || r->m_pPhysicsRope) {
        b = Code(tag) == CConnector::kPowerCable || Code(tag) == CConnector::kRope ? tag : nullptr;
    } else {
        // A belt does not use the clicked tag but the "Wheel" tag of the hovered element, whose
        // object gives the radius in VALF.
        b = m_pHoveredElement ? m_pHoveredElement->FindTagByName("Wheel") : nullptr;
        if (b) {
            r->m_fRadiusB = TagMO(b) ? TagMO(b)->VALF : 0.0f;
            BuildBeltPath(&r->m_Points, a->position, r->m_fRadiusA, kBeltSegmentsA, b->position, r->m_fRadiusB,
                          kBeltSegmentsB);
        }
    }
    // The second tag must be another one of the same type, still free, and on a different element
    // than the first.
    if (!b || b == a || b->type != a->type || b->firstSlot || TagElement(b) == TagElement(a))
        return 0;
    b->firstSlot = r;
    a->connected = b;
    b->connected = a;
    r->m_pTagA = a;
    r->m_pTagB = b;
    // The count moves by two for a whole connector; DetachConnectorEnd takes both off again as
    // soon as one end comes loose.
    m_pLevel->m_nConnectionEnds += 2;
    if (Code(tag) == CConnector::kPowerCable) {
        MakePlug(b);
        if (Manager())
            Manager()->GetSceneWorld()->Refresh(nullptr);
        PlayContactSound(kSoundCablePlug, "SOUND_FX_CABLE_PLUG");
    }
    // For cables and ropes, A and B trade places when tag a differs from m_vLastA in both x and y.
    // That can happen after the first end was detached, because the remaining tag was then moved
    // into A.
    if ((r->m_pCable || r->m_pPhysicsRope) && a->position.x != r->m_vLastA.x && a->position.y != r->m_vLastA.y) {
        r->m_pTagA = b;
        r->m_pTagB = a;
    }
    m_pConnection = nullptr;
    m_pContextConnector = nullptr;
    if (m_bDummyFromBar)
        EndCarry();
    m_pContextElement = nullptr;
    ShowPlugDummy(1);
    return 1;
}

// Takes one end off its tag and makes the connector the one being laid again. Returns 0 when the
// tag holds none.
int32_t CQORGame::DetachConnectorEnd(MO*, CTag* tag)
{
    auto* r = tag ? static_cast<CConnector*>(tag->firstSlot) : nullptr;
    if (!r)
        return 0;
    if (CTag* partner = tag->connected)
        partner->connected = nullptr;
    tag->connected = nullptr;
    m_pConnection = r;
    if (tag == r->m_pTagB) {
        r->m_pTagB = nullptr;
        m_bCableStartEnd = 0;
    } else if (tag == r->m_pTagA) {
        // The end that stays fixed has to be tag A, since CompleteConnection and AbortConnection
        // both start from it. The radii are swapped along with the tags so that each wheel keeps
        // its own.
        r->m_pTagA = r->m_pTagB;
        r->m_pTagB = nullptr;
        std::swap(r->m_fRadiusA, r->m_fRadiusB);
        m_bCableStartEnd = 1;
    }
    tag->firstSlot = nullptr;
    m_pLevel->m_nConnectionEnds -= 2;
    if (Code(tag) == CConnector::kPowerCable && tag->secondSlot) {
        // The plug belongs to the tag that was left, so it goes; the plug on the carried dummy is
        // hidden.
        m_pLevel->DiscardPlug(tag);
        ShowPlugDummy(0);
    }
    m_bDummyFromBar = 1;
    return 1;
}

void CQORGame::AbortConnection()
{
    CConnector* r = m_pConnection;
    if (!r)
        return;
    // Only tag A can be attached while a connection is open. Its slot is cleared before the
    // connector is removed, so that the tag does not keep pointing to it.
    if (CTag* a = r->m_pTagA) {
        a->firstSlot = nullptr;
        if (Code(a) == CConnector::kPowerCable)
            m_pLevel->DiscardPlug(a);
    }
    if (m_pConnectorList)
        m_pConnectorList->Remove(r);
    // With no drag origin the carry ends along with the connection; otherwise the dummy stays in
    // hand for another try.
    if (!m_pDragOrigin)
        EndCarry();
    m_pConnection = nullptr;
    m_pContextConnector = nullptr;
}

// The carried dummy is done with: it goes, and the carrying ends.
void CQORGame::EndCarry()
{
    m_pLevel->RemoveElements(m_pSelection);
    ReleaseSelection();
    m_pDragOrigin = m_pLevel->m_pElementsRoot;
    m_bRectSelect = 0;
    m_pHeldElement = nullptr;
}

// A copy of the plug template at the power tag, below the hovered MO (the tag's own MO without one) and
// mirrored with it.
MO* CQORGame::MakePlug(CTag* tag)
{
    MO* holder = m_pHoveredMO ? m_pHoveredMO : TagMO(tag);
    if (!m_pPowerPlugTemplate || !holder || !Manager()) {
        Log(3, "\tA power plug needs the template 'tmo_power_plug' and the MO under the cursor");
        return nullptr;
    }
    MO* plug = Manager()->CloneMO(m_pPowerPlugTemplate, Manager()->GetSceneWorld());
    plug->m_bRelativePosition = 1;
    // The position is stored relative to the holder, so the plug moves with it.
    plug->POSREL = tag->position - holder->POS;
    holder->AddChild(plug);
    // The tag keeps its plug in the second slot, where DetachConnectorEnd looks before discarding
    // it.
    tag->secondSlot = plug;
    // A mirrored holder also flips the offset of its child, so x is negated in advance: an offset
    // of 0.2 is stored as -0.2 to end up at the tag.
    if (holder->SCAL.x < 0.0f) {
        plug->POSREL.x = -plug->POSREL.x;
        plug->SCAL = holder->SCAL;
    }
    return plug;
}

// The plug of a carried power-plug dummy: its first two children, hidden while one end is fixed.
void CQORGame::ShowPlugDummy(BYTE visible)
{
    MO* dummy = m_pSelection ? m_pSelection->FindByName(kPlugDummy, 0) : nullptr;
    for (int i = 0; dummy && i < 2; ++i)
        if (MO* part = dummy->GetChild(i))
            part->SetVisible(visible);
}

// Runs in two cases: one end of an open connection in hand, or placed elements that already have
// connections. Either way m_bPlacementHit tells afterwards whether the selection was held back.
void CQORGame::LimitConnectorLength()
{
    m_bPlacementHit = 0;
    M3DOMWorld* world = Manager() ? Manager()->GetSceneWorld() : nullptr;
    if (!m_pSelection || !m_pCursor || !world)
        return;
    // World positions must be current before they are measured, because the tags and the
    // connector's ends follow the moved selection.
    world->Refresh(m_pSelection);
    if (m_pConnection && m_pSelection->GetChildCount() == 1) {
        const D3DXVECTOR3& a = m_pConnection->m_vLastA;
        const D3DXVECTOR3 v(m_pConnection->m_vLastB.x - a.x, m_pConnection->m_vLastB.y - a.y, 0.0f);
        const float length = vec3::Length(v);
        if (length > kMaxConnection) {
            // The end is held on a circle of radius 3.0 around the fixed end. At a length of 4.0
            // the vector is scaled by 0.75, so the dummy stops at the limit in the direction of
            // the cursor.
            const D3DXVECTOR3 held = a + v * (kMaxConnection / length);
            m_pSelection->POSREL = D3DXVECTOR3(held.x - m_pCursor->POS.x, held.y - m_pCursor->POS.y, 0.0f);
            m_pSelection->SyncTarget();
            world->Refresh(m_pSelection);
            m_bPlacementHit = 1;
        } else {
            // Within the limit the dummy sits exactly on the cursor again, which undoes an earlier
            // hold.
            m_pSelection->POSREL = D3DXVECTOR3(0, 0, 0);
            m_pSelection->SyncTarget();
        }
    } else {
        for (int32_t code : {CConnector::kBelt, CConnector::kPowerCable, CConnector::kRope}) {
            const int count = m_pSelection->CountTagsOfType(code);
            for (int i = 0; i < count; ++i) {
                CTag* tag = m_pSelection->FindTagInSubtree(code, i);
                if (!tag || !tag->connected)
                    continue;
                const D3DXVECTOR3 to(tag->connected->position.x - tag->position.x,
                                     tag->connected->position.y - tag->position.y, 0.0f);
                const float d = vec3::Length(to);
                if (d <= kMaxConnection)
                    continue;
                // Moves the selection towards the other end by just the excess: at a distance of
                // 3.5 it shifts by 0.5. The refresh after it lets the next tag be measured from
                // the corrected position.
                m_pSelection->POSREL += to * ((d - kMaxConnection) / d);
                m_pSelection->SyncTarget();
                world->Refresh(m_pSelection);
                m_bPlacementHit = 1;
            }
        }
    }
    m_bPlacementHitLast = m_bPlacementHit;
}

// Builds the world anew for each run: fixed board parts first, then the level's elements, the
// gravity and last the ropes. The ropes need the bodies to exist, because RopeEndBody reads them
// from the objects.
void CQORGame::BuildPhysicsWorld()
{
    if (!m_pPhysicsWorld)
        return;
    m_pPhysicsWorld->Clear();
    struct StaticRow {
        MO* mo;
        int index;
        const char* name;
    };
    for (const StaticRow& row :
         {StaticRow{m_pBarsPult, 0, "tmo_element_bars_pult"}, StaticRow{m_pBarsSignal, 1, "tmo_element_bars_signal"}}) {
        M3DObject* o = row.mo ? row.mo->GetO(row.index) : nullptr;
        if (row.mo)
            row.mo->m_pPhysicsBody = nullptr;  // the last run's body went with the world's Clear
        if (!o || !o->GetModel()) {
            Log(3, "\tScene object '%s' has no model at its 3D object %d for the physics", row.name, row.index);
            continue;
        }
        row.mo->m_pPhysicsBody = m_pPhysicsWorld->AddBody(o->GetModel(), row.mo, 1, &o->m_mWorld, -1, 0);
    }
    m_pLevel->CreateElementPhysics();
    int32_t type = m_pLevel->m_nGravityType;
    // The type indexes kGravity, so a value out of range is replaced before use. The type really
    // used is stored for the run.
    if (type < 0 || type >= CQORLevel::kGravityTypes) {
        Log(3, "\tGravity type %d is unknown; the run has earth gravity", type);
        type = 0;
    }
    m_pPhysicsWorld->SetGravity(CQORLevel::kGravity[type]);
    m_pLevel->m_nRunGravityType = type;
    for (int32_t i = 0; m_pConnectorList && i < m_pConnectorList->GetCount(); ++i) {
        CConnector* c = m_pConnectorList->GetAt(i);
        if (c->Code() != CConnector::kRope || !c->m_pPhysicsRope)
            continue;
        // Only a rope with both ends attached is built. The points and the bodies are passed in
        // the same order, B before A, and must stay paired.
        if (c->m_pTagA && c->m_pTagB) {
            c->m_pPhysicsRope->Build(m_pPhysicsWorld->GetODEWorld(), c->m_pTagB->position, c->m_pTagA->position,
                                     RopeEndBody(c->m_pTagB), RopeEndBody(c->m_pTagA), kRopeJoints);
        } else {
            // The segments of an earlier run must not hang on in this one.
            delete c->m_pPhysicsRope;
            c->m_pPhysicsRope = new CPhysicsRope();
        }
    }
}

// Fills points with seven positions between a low curve at t 0 and a high curve at t 1, shifted by
// origin. A negative t leaves the list empty, so no arc is shown.
void CQORGame::BuildLightningArc(float t, const D3DXVECTOR3& origin, CVec3Array* points)
{
    if (!points)
        return;
    points->Reset();
    if (t < 0.0f)
        return;
    const double time = m_pApp ? m_pApp->m_dMainTime : 0.0;
    // The remainder keeps its sign, so shake lies between -99 and 99 and k between about -0.198
    // and 0.198. It depends only on the main time, so all inner points move by the same factor in
    // one call.
    const long shake = static_cast<long>(std::trunc(std::sin(time) * 8123.0 * std::cos(time))) % 100;
    const float k = static_cast<float>(shake) * 0.002f - 0.0001f;
    for (int i = 0; i < kArcPoints; ++i) {
        const D3DXVECTOR3 span = kArcHigh[i] - kArcLow[i];
        D3DXVECTOR3 p = kArcLow[i] + span * t + origin;
        // The first and last point are left out, so the arc's ends stay steady while its middle
        // flickers.
        if (i > 0 && i < kArcPoints - 1)
            p += span * k;
        points->Add(p);
    }
}
