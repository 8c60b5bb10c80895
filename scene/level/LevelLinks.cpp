// CQORLevel: links between elements: connectors for connected rope, cable and belt points, plugs,
// snapping a dragged element, undoing links, lighting fuzes, and the picking and area tests of fuzes
// and connectors.
#include "scene/level/Level.h"

#include "engine/core/VectorMath.h"

#include <cmath>
#include <set>

#include "engine/render/ShaderScript.h"
#include "scene/level/LevelHost.h"
#include "scene/level/LevelInternal.h"
#include "scene/objects/M3DOMParticleList.h"
#include "scene/objects/M3DObjectList.h"
#include "scene/physics/ConnectorList.h"
#include "scene/physics/FuzeCurve.h"
#include "scene/physics/FuzeHost.h"
#include "scene/physics/Rope.h"

using namespace levelinternal;

namespace {

// Keeps the links between elements and answers questions about fuzes. A rope, cable or belt link
// is two points whose connected pointers name each other and whose first slots hold one shared
// CConnector, and m_nConnectionEnds counts two for each such link. RebuildConnectors makes
// connectors for points that are already connected; RemoveConnector and DisconnectConnectors undo
// pointers, slots, plugs and count together. Fuzes work through curves instead: CreateFuzeCurves
// must have run before the lighting, picking and area tests find anything, because these walk the
// curve's samples through AnySample.
constexpr int kSettleSteps = 100;
// With kSettleSteps this makes 100 * 0.01 = 1 second of simulated time after a rebuild.
constexpr double kSettleStep = 0.01;
constexpr float kFuzeSpeed = 0.3f;
constexpr float kFuzeSample = 0.05f;
constexpr float kReachFuze = 0.05f;
constexpr float kReachOther = 0.1f;
constexpr float kPickFuze = 0.05f;
// Compared with a squared distance: 0.005 is a reach of about 0.07 units.
constexpr float kPickConnectorSq = 0.005f;
constexpr float kExcludedOverlapValue = 3.0f;
constexpr float kAreaMinX = -4.56f, kAreaMinY = -2.22f, kAreaMaxX = 2.94f, kAreaMaxY = 3.4f;
// Bounds the walk for absurd lengths: 1000000 samples of 0.05 cover a length of 50000.
constexpr int kMaxFuzeSamples = 1000000;

// What fuze curves of the level's fuzes reach of the level, the game and the application.
class CLevelFuzeHost : public CFuzeHost {
public:
    explicit CLevelFuzeHost(CQORLevel* level) : m_pLevel(level) {}
    M3DOMParticleList* GetParticleList() override
    {
        M3DOManager* manager = m_pLevel->GetHost()->GetManager();
        return manager ? manager->GetParticleList() : nullptr;
    }
    M3DOMParticleEntry* CreateFuzeSparks(const D3DXVECTOR3& point) override
    {
        return m_pLevel->GetHost()->CreateFuzeSparks(point);
    }
    void SpreadFire(MO* source, const D3DXVECTOR3& point, float heat) override
    {
        m_pLevel->SpreadFire(source, point, heat);
    }
    Nolt3D* GetRenderer() override
    {
        M3DOMWorld* world = SceneWorld(m_pLevel->GetHost());
        return world ? world->GetObjectList()->GetRenderer() : nullptr;
    }
    CCamera* GetCamera() override { return m_pLevel->GetHost()->GetCamera(); }
    const double* GetTotalTime() override { return m_pLevel->GetHost()->GetTotalTime(); }

private:
    // Not owned. Every override goes through this pointer, so the level has to outlive the host;
    // nothing is cached, so a manager or world that changes is seen at the next call.
    CQORLevel* m_pLevel;
};

const char* ShaderForCode(int code)
{
    // Needs its own test: 254 lies below kCodeBelt and would otherwise get "rope", as 253 does.
    if (code == kCodePower)
        return "power_cable";
    return code >= kCodeBelt ? "drive_belt" : "rope";
}

// Calls visit(t, p) for the fuze's samples every 0.05 of its length, p at fraction t; stops when
// visit returns true.
template <class F>
bool AnySample(CFuzeCurve* curve, F&& visit)
{
    if (!curve)
        return false;
    const float length = curve->GetPath()->GetLength();
    // The negated comparison also turns away a length that is not a number; together with the
    // finite test it guards the division by length below.
    if (!(length > 0.0f) || !std::isfinite(length))
        return false;
    // The position is computed from n instead of being summed up, so no rounding error builds up.
    // A length of 0.12 gives samples at 0, 0.05 and 0.10, that is t = 0, 0.42 and 0.83; the end t
    // = 1 itself is not visited.
    for (int n = 0; n < kMaxFuzeSamples && n * kFuzeSample < length; ++n) {
        const float t = n * kFuzeSample / length;
        D3DXVECTOR3 p;
        curve->GetPath()->GetPointAt(&p, t);
        if (visit(t, p))
            return true;
    }
    return false;
}

}  // namespace

namespace levelinternal {

float TakenFromBarValue(const CTag* point)
{
    // The code has to be tested before the cast: the first slot of a point of another type can
    // hold something else, such as a particle entry.
    if (!IsConnectorCode(TagCode(point)) || !point->firstSlot)
        return 0.0f;
    return static_cast<float>(static_cast<const CConnector*>(point->firstSlot)->m_bTakenFromBar);
}

CFuzeHost* NewFuzeHost(CQORLevel* level) { return new CLevelFuzeHost(level); }

}  // namespace levelinternal

// Makes the connector for two points and stores it in both first slots. It does not set the
// connected pointers or m_nConnectionEnds; that is left to the caller.
CConnector* CQORLevel::CreateConnector(CTag* a, CTag* b, const char* shader)
{
    CConnectorList* list = m_pHost->GetConnectorList();
    M3DOMWorld* world = SceneWorld(m_pHost);
    // A filled first slot on a means that the pair already has its connector. RebuildConnectors
    // relies on this refusal when it meets the same pair from the other end.
    if (!a || !b || !a->type || !b->type || a->firstSlot || !list)
        return nullptr;
    CShaderScriptLoader* shaders = world ? world->GetObjectList()->GetShaderHandler() : nullptr;
    CConnector* connector = list->Add(a, b, shaders ? shaders->FindShader(shader) : nullptr);
    // Only b's value is read, so the order of the two points matters here. The value is the float
    // form that TakenFromBarValue gives out, for example 1.0 for a connector from the bar.
    connector->m_bTakenFromBar = TruncateValue(b->connectorValue);
    if (TagCode(a) == kCodePower && connector->m_pCable)
        connector->m_pCable->SetLength(CConnectorList::kCableLength);
    a->firstSlot = connector;
    b->firstSlot = connector;
    return connector;
}

// Makes the connectors for links that exist only as connected pointers. The result counts ends,
// not connectors: one rope with both points in the object list gives 2.
int32_t CQORLevel::RebuildConnectors()
{
    M3DOMWorld* world = SceneWorld(m_pHost);
    if (!world)
        return 0;
    world->Refresh(nullptr);
    int32_t count = 0;
    M3DObjectList* objects = world->GetObjectList();
    for (int n = 0; n < objects->GetCount(); ++n) {
        M3DObject* o = objects->GetAt(n);
        for (int i = 0; i < o->GetTagCount(); ++i) {
            CTag* point = o->GetTag(i);
            if (!point->connected || !IsConnectorCode(TagCode(point)))
                continue;
            // The partner comes up later in the same walk and gets null here, because its first
            // slot is filled by then; it is still counted.
            CreateConnector(point, point->connected, ShaderForCode(TagCode(point)));
            ++count;
        }
    }
    world->Refresh(nullptr);
    if (CConnectorList* list = m_pHost->GetConnectorList()) {
        list->Rebuild(0);
        list->Rebuild(0);
        // Lets the new connectors come to rest before they are seen, instead of swinging at the
        // start.
        for (int step = 0; step < kSettleSteps; ++step)
            list->Step(kSettleStep, 0);
    }
    return count;
}

// Walks the whole subtree and puts each plug into the second slot of the power point it belongs
// to.
void CQORLevel::ResolvePlugs(MO* mo)
{
    for (MO* child : Children(mo)) {
        if (IsNamed(child, kPlugName) && m_pElementsRoot) {
            const int index = TruncateValue(child->VALF);
            // VALF holds the number of the power point, counted from the elements root and not
            // from mo, so a plug finds its point wherever it sits in the tree. A negative number
            // or one without a point leaves the plug unassigned.
            CTag* point = index >= 0 ? m_pElementsRoot->FindTagInSubtree(kCodePower, index) : nullptr;
            if (point)
                point->secondSlot = child;
        }
        ResolvePlugs(child);
    }
}

namespace {
// Compares each point below the dragged MO with the elements of the board. The results go straight
// into the caller's variables, and best shrinks with each hit, so at the end they describe the
// closest pair.
struct SnapSearch {
    MO* elements;
    MO* dragged;
    float best;
    MO** element;
    M3DObject** part;
    CTag** point;
    M3DObject** ownPart;
    CTag** ownPoint;

    void Search(MO* mo)
    {
        for (MO* e : Children(elements)) {
            // The dragged element may itself be a child of the elements root and must not snap to
            // itself.
            if (e == dragged || !e->TAGSNAP)
                continue;
            for (M3DObject* o : mo->GetOs()) {
                for (int i = 0; i < o->GetTagCount(); ++i)
                    Try(e, o, o->GetTag(i));
            }
        }
        for (MO* child : Children(mo))
            Search(child);
    }
    void Try(MO* e, M3DObject* o, CTag* own)
    {
        CTag* found = nullptr;
        M3DObject* foundPart = nullptr;
        const float d = e->FindNearestTag(&found, &foundPart, own);
        const int code = TagCode(found);
        // The kind is tested after the search, so an element whose nearest point is neither pipe
        // nor gear gives nothing for this own point. The strict comparison keeps the first of two
        // equally near pairs.
        if (!found || (code != kCodePipe && code != kCodeGear) || !(d < best))
            return;
        best = d;
        *element = e;
        *part = foundPart;
        *point = found;
        *ownPart = o;
        *ownPoint = own;
    }
};
}  // namespace

// Returns the distance of the closest pair, or kNoPoint with null outputs when there is none. Any
// output pointer may be null if the caller does not need it.
float CQORLevel::FindNearestConnectionPoint(MO* dragged, MO** outElement, M3DObject** outPart, CTag** outPoint,
                                            M3DObject** outOwnPart, CTag** outOwnPoint)
{
    MO* element = nullptr;
    M3DObject *part = nullptr, *ownPart = nullptr;
    CTag *point = nullptr, *ownPoint = nullptr;
    SnapSearch search{m_pElementsRoot, dragged, kNoPoint, &element, &part, &point, &ownPart, &ownPoint};
    if (dragged && m_pElementsRoot)
        search.Search(dragged);
    if (outElement)
        *outElement = element;
    if (outPart)
        *outPart = part;
    if (outPoint)
        *outPoint = point;
    if (outOwnPart)
        *outOwnPart = ownPart;
    if (outOwnPoint)
        *outOwnPoint = ownPoint;
    return search.best;
}

// Undoes one link and reports its kind as a 1 in the matching count. The partner is taken from the
// point's connected pointer, so a null connector or a link already undone gives empty counts and
// changes nothing.
CLevelLinkCounts CQORLevel::RemoveConnector(CConnector* connector)
{
    CLevelLinkCounts flags;
    CTag* a = connector ? connector->m_pTagA : nullptr;
    CTag* b = a ? a->connected : nullptr;
    if (!b)
        return flags;
    const int code = TagCode(a);
    if (code == kCodePower) {
        DiscardPlug(a);
        DiscardPlug(b);
    }
    flags.cables = code == kCodePower;
    flags.belts = code == kCodeBelt;
    flags.ropes = code == kCodeRope;
    a->connected = nullptr;
    b->connected = nullptr;
    // Both points were fetched before this call, and the connector is not touched after it.
    if (CConnectorList* list = m_pHost->GetConnectorList())
        list->Remove(connector);
    a->firstSlot = nullptr;
    b->firstSlot = nullptr;
    m_nConnectionEnds -= 2;
    return flags;
}

// Undoes the connector links of one element's subtree, belts first, then cables, then ropes.
void CQORLevel::DisconnectConnectors(MO* element, CLevelLinkCounts& counts)
{
    CConnectorList* list = m_pHost->GetConnectorList();
    // One pass for each code. A pass collects its points only when it starts, so it sees what the
    // pass before it has already unlinked.
    for (int code : {kCodeBelt, kCodePower, kCodeRope}) {
        // Collected first and undone afterwards, because discarding a plug can take MOs out of the
        // tree that EachTag is walking.
        std::vector<CTag*> points;
        EachTag(element, [&](CTag* t) {
            if (TagCode(t) == code && t->connected)
                points.push_back(t);
        });
        for (CTag* t : points) {
            CTag* partner = t->connected;
            // A link with both ends inside the element is listed twice. The first visit clears
            // both ends and the second stops here, so the link is counted once.
            if (!partner)
                continue;
            if (code == kCodePower) {
                DiscardPlug(t);
                DiscardPlug(partner);
                ++counts.cables;
            }
            counts.belts += code == kCodeBelt;
            counts.ropes += code == kCodeRope;
            t->connected = nullptr;
            partner->connected = nullptr;
            // Without a list or a connector the slots and the end count are still brought in order
            // below.
            if (list && t->firstSlot)
                list->Remove(static_cast<CConnector*>(t->firstSlot));
            t->firstSlot = nullptr;
            partner->firstSlot = nullptr;
            m_nConnectionEnds -= 2;
        }
    }
}

// Unlinks the direct children of mo with all they contain and returns the totals. A rope between
// two children counts once, since handling the first clears both ends.
CLevelLinkCounts CQORLevel::DisconnectTree(MO* mo)
{
    CLevelLinkCounts counts;
    for (MO* child : Children(mo)) {
        // A plug removed with an earlier link may have been one of the children.
        if (!mo->FindChild(child))
            continue;
        // Connector links go first, because they are found through the connected pointers and also
        // need their slots, plugs and end count cleaned up.
        DisconnectConnectors(child, counts);
        child->DisconnectAllTags();
    }
    return counts;
}

// Removes the connectors the player laid from the bar and leaves the others. changes is added to,
// not reset.
CLevelLinkCounts CQORLevel::RemoveBarConnectors(int32_t& changes)
{
    CLevelLinkCounts counts;
    CConnectorList* list = m_pHost->GetConnectorList();
    if (!list)
        return counts;
    // A copy, because RemoveConnector shortens the list and an index walk over it would skip
    // entries.
    std::vector<CConnector*> laid;
    for (int32_t i = 0; i < list->GetCount(); ++i)
        if (list->GetAt(i)->m_bTakenFromBar)
            laid.push_back(list->GetAt(i));
    for (CConnector* c : laid) {
        const CLevelLinkCounts flags = RemoveConnector(c);
        counts.belts += flags.belts;
        counts.cables += flags.cables;
        counts.ropes += flags.ropes;
        ++changes;
    }
    return counts;
}

// Lights the fuze at fraction t with two fires that run apart. At t = 0.4 one burns forward and
// one backward; at t = 0 only the forward one starts, at t = 1 only the backward one.
bool CQORLevel::IgniteFuzeAt(CFuzeCurve* curve, float t, const D3DXVECTOR3& point)
{
    // A place that already lies in a segment is not lit a second time.
    if (!curve || curve->FindSegmentContaining(t))
        return false;
    bool lit = false;
    if (t < 1.0f)
        lit = curve->Ignite(t, kFuzeSpeed, point) != nullptr;
    // The call stands left of the "or", so the backward fire is started even if the forward one
    // has succeeded.
    if (t > 0.0f)
        lit = (curve->Ignite(t, -kFuzeSpeed, point) != nullptr) || lit;
    return lit;
}

// Lights the fuze at its first sample within reach, counted from the start of the curve, which
// need not be the nearest. That sample ends the search even when IgniteFuzeAt refuses it.
bool CQORLevel::IgniteFuzeNear(MO* fuze, MO* other, const D3DXVECTOR3& point)
{
    CFuzeCurve* curve = fuze ? fuze->m_pFuzeCurve : nullptr;
    const float reach = IsNamed(other, kFuzeName) ? kReachFuze : kReachOther;
    bool lit = false;
    AnySample(curve, [&](float t, const D3DXVECTOR3& p) {
        if (!(vec3::Distance(p, point) < reach))
            return false;
        lit = IgniteFuzeAt(curve, t, p);
        return true;
    });
    return lit;
}

// Returns the first fuze in child order that passes within 0.05 of the point, not the nearest one;
// fixed fuzes cannot be picked.
MO* CQORLevel::FindFuzeAtPoint(MO* root, const D3DXVECTOR3& point)
{
    for (MO* child : Children(root)) {
        if (!IsNamed(child, kFuzeName) || child->FIXED)
            continue;
        if (AnySample(child->m_pFuzeCurve,
                      [&](float, const D3DXVECTOR3& p) { return vec3::Distance(p, point) < kPickFuze; }))
            return child;
    }
    return nullptr;
}

int32_t CQORLevel::SelectFuzesInRect(MO* target, const D3DXVECTOR3& c1, const D3DXVECTOR3& c2)
{
    M3DOMWorld* world = SceneWorld(m_pHost);
    if (!target || !world)
        return 0;
    const float w = std::fabs(c2.x - c1.x);
    const float h = std::fabs(c2.y - c1.y);
    int32_t count = 0;
    // Walks a copy of the children, since Reparent takes fuzes out of this list.
    for (MO* child : Children(m_pElementsRoot)) {
        if (!IsNamed(child, kFuzeName) || child->FIXED)
            continue;
        // Between the corners, the distance to each is less than the width, whichever corner comes
        // first. With x from 1 to 3, w is 2: x = 2 passes, x = 3.5 is 2.5 away from c1 and fails,
        // and the border x = 3 fails too. One sample inside is enough; a rectangle without width
        // or height takes nothing.
        const bool inside = AnySample(child->m_pFuzeCurve, [&](float, const D3DXVECTOR3& p) {
            return std::fabs(p.x - c1.x) < w && std::fabs(p.x - c2.x) < w && std::fabs(p.y - c1.y) < h &&
                   std::fabs(p.y - c2.y) < h;
        });
        if (!inside)
            continue;
        world->Reparent(target, child);
        ++count;
    }
    return count;
}

CConnector* CQORLevel::FindConnectorAtPoint(const D3DXVECTOR3& point)
{
    CConnectorList* list = m_pHost->GetConnectorList();
    CConnector* nearest = nullptr;
    // Starts at the limit, so a connector outside the reach never becomes the nearest.
    float best = kPickConnectorSq;
    for (int32_t i = 0; list && i < list->GetCount(); ++i) {
        CConnector* c = list->GetAt(i);
        if (!c->m_bVisible)
            continue;
        const float d = c->m_Points.GetDistanceSq(point.x, point.y);
        if (d < best) {
            best = d;
            nearest = c;
        }
    }
    return nearest;
}

// Tests each pair of held elements once: three elements give (0,1), (0,2) and (1,2). Without a
// scene world nothing overlaps.
bool CQORLevel::SelectionOverlaps()
{
    M3DOMWorld* world = SceneWorld(m_pHost);
    const std::vector<MO*> held = Children(m_pHost->GetSelection());
    for (size_t i = 0; world && i < held.size(); ++i)
        for (size_t j = i + 1; j < held.size(); ++j)
            if (world->SubtreesOverlap(held[i], held[j], kExcludedOverlapValue))
                return true;
    return false;
}

void CQORLevel::FuzeBounds(CFuzeCurve* curve, D3DXVECTOR3* outMin, D3DXVECTOR3* outMax)
{
    // Starts inverted so that the first sample sets both corners. A curve that is null or has no
    // length keeps the inverted box, with lo at 9999 and hi at -9999.
    D3DXVECTOR3 lo(9999, 9999, 0), hi(-9999, -9999, 0);
    AnySample(curve, [&](float, const D3DXVECTOR3& p) {
        lo.x = std::fmin(lo.x, p.x);
        lo.y = std::fmin(lo.y, p.y);
        hi.x = std::fmax(hi.x, p.x);
        hi.y = std::fmax(hi.y, p.y);
        return false;
    });
    if (outMin)
        *outMin = lo;
    if (outMax)
        *outMax = hi;
}

bool CQORLevel::FuzesInsideArea(MO* root)
{
    for (MO* child : Children(root)) {
        if (!IsNamed(child, kFuzeName) || !child->m_pFuzeCurve)
            continue;
        D3DXVECTOR3 lo, hi;
        FuzeBounds(child->m_pFuzeCurve, &lo, &hi);
        // A fuze that touches the border is still inside. The inverted box of a curve without
        // samples passes as well, since its lo is large and its hi small.
        if (lo.x < kAreaMinX || lo.y < kAreaMinY || hi.x > kAreaMaxX || hi.y > kAreaMaxY)
            return false;
    }
    return true;
}

// Every fuze of the board gets its curve through the key MOs below it, with smooth inner keys.
void CQORLevel::CreateFuzeCurves()
{
    for (MO* fuze : Children(m_pElementsRoot)) {
        // A fuze that has a curve keeps it, so a repeated call only fills in the missing ones.
        if (!IsNamed(fuze, kFuzeName) || fuze->m_pFuzeCurve)
            continue;
        auto* curve = new CFuzeCurve(m_pFuzeHost, fuze, m_pHost->GetFuzeShader());
        fuze->m_pFuzeCurve = curve;
        CSplinePath* path = curve->GetPath();
        const D3DXVECTOR3 zero(0, 0, 0);
        for (MO* key : Children(fuze))
            path->AddKey(key->POS, zero, zero);
        // An inner key gets half the vector between its neighbours: keys at x = 0, 1 and 4 give
        // the middle one a tangent of 2. The end keys keep zero tangents. Written as i + 1 < count
        // because count - 1 would wrap around for an empty path.
        for (uint32_t i = 1; i + 1 < path->GetKeyCount(); ++i) {
            const D3DXVECTOR3 tangent = (path->GetKey(i + 1)->vPosition - path->GetKey(i - 1)->vPosition) * 0.5f;
            path->SetTangentIn(i, tangent);
            path->SetTangentOut(i, tangent);
        }
    }
}
