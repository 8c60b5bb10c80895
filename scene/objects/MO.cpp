/*
 * Implements the nodes of the scene tree. An MO deletes its children and particle records itself,
 * while its 3DOs and particle entries belong to lists of the world and are removed through them.
 * Update runs from parent to child: it moves the MO toward its target, derives relative poses from
 * the parent's finished pose and hands the result to the children and 3DOs, whose matrices
 * M3DObjectList rebuilds afterwards. Tag searches walk the subtree in one fixed order, so tag
 * indices are repeatable. Clone and Write follow the same structure to copy or save a subtree.
 */
#include "scene/objects/MO.h"

#include "engine/core/VectorMath.h"

#include <cmath>
#include <cstring>
#include <string>
#include <unordered_set>
#include <vector>

#include "engine/script/ScriptFile.h"
#include "scene/objects/M3DOMParticleList.h"
#include "scene/objects/M3DOMTagTypeList.h"
#include "scene/objects/M3DOMWorld.h"
#include "scene/objects/M3DObject.h"
#include "scene/objects/M3DObjectList.h"
#include "scene/objects/MOKeywords.h"
#include "scene/objects/SceneText.h"

namespace {

// Below this distance an MO counts as arrived, which also keeps Update from dividing by a distance
// near zero.
const float kArriveDistance = 0.00001f;
// Tags nearer than this, in world units, are joined by ConnectTags.
const float kSnapDistance = 0.04f;
const int kBksBreakable = 3;
// DisconnectBks3Tags leaves a connection alone if the partner's type code is this or higher.
const int kFirstKeptCode = 250;

}  // namespace

// Borrows the clock pointers from the world's root. The root itself is created before there is one
// to ask, so it has to get them through SetTimes.
MO::MO(M3DOMWorld* world) : m_Children(20), m_pWorld(world), m_Os(5), m_ParticleRecords(5)
{
    MO* root = world ? world->GetRoot() : nullptr;
    if (root)
        SetTimes(root->m_pTotalTime, root->m_pFrameTime);
}

MO::~MO() { Clear(); }

// Empties the MO but keeps its name, pose and world, so it can be filled again. The destructor
// relies on it to release everything.
void MO::Clear()
{
    RemoveAllOs();
    RemoveParticleSystems();
    DeleteChildren();
}

// Goes down first, so the deepest descendants are deleted before their parents.
void MO::DeleteChildren()
{
    for (MO* child : m_Children) {
        child->DeleteChildren();
        delete child;
    }
    m_Children.RemoveAll();
}

// With deleteFlag 0 the child is only unlinked: the caller takes ownership, and the child's
// m_pParent still names this MO until AddChild changes it. An MO that is not a direct child is
// ignored.
void MO::RemoveChild(MO* child, int deleteFlag)
{
    auto pos = m_Children.Find(child, nullptr);
    if (!pos)
        return;
    m_Children.RemoveAt(pos);
    if (deleteFlag) {
        child->DeleteChildren();
        delete child;
    }
}

// The pointer leaves this MO's list first, then the world's list deletes the 3DO. A 3DO of another
// MO is left untouched.
void MO::RemoveO(M3DObject* o)
{
    if (!m_Os.RemoveValue(o))
        return;
    if (m_pWorld)
        m_pWorld->GetObjectList()->Remove(o);
}

void MO::RemoveAllOs()
{
    if (m_Os.GetCount() <= 1) {
        if (!m_Os.IsEmpty())
            RemoveO(m_Os.ValueAt(0));
        return;
    }
    // One pass over the list: removing the 3DOs one by one would search the rest of the list each time.
    std::vector<M3DObject*> objects;
    objects.reserve(static_cast<size_t>(m_Os.GetCount()));
    for (M3DObject* o : m_Os)
        objects.push_back(o);
    // Emptied before the deletions, so the list never holds pointers to deleted 3DOs.
    m_Os.RemoveAll();
    if (!m_pWorld)
        return;
    // A 3DO that was appended twice is handed over once, because the first Remove already deletes
    // it.
    std::unordered_set<M3DObject*> removed;
    for (M3DObject* o : objects)
        if (removed.insert(o).second)
            m_pWorld->GetObjectList()->Remove(o);
}

// Does not detach the child from an earlier parent or change its world. Unlink it there first with
// RemoveChild and deleteFlag 0, or two parents would delete it.
void MO::AddChild(MO* child)
{
    m_Children.AddTail(child);
    child->m_pParent = this;
}

// Needs a world. Null means the model name was not found, and nothing was linked.
M3DObject* MO::AddO(const char* name, const char* modelName, D3DXVECTOR3 posRel)
{
    M3DObject* o = m_pWorld->GetObjectList()->Add(name, modelName, posRel, this);
    if (o)
        AppendO(o);
    return o;
}

// Links the 3DO to this MO only; it must also be in the world's object list, which deletes it.
void MO::AppendO(M3DObject* o) { m_Os.AddTail(o); }

// The world's particle list keeps the entry, and this MO owns just the record that ties it to an
// id. Without a particle list the result is null.
MOParticleRecord* MO::AddParticleSystem(int id, int type, CGfxResource* texture, BYTE flag)
{
    M3DOMParticleList* particles = m_pWorld ? m_pWorld->GetParticleList() : nullptr;
    if (!particles)
        return nullptr;
    auto* record = new MOParticleRecord{particles->Add(type, texture, flag), id, 0};
    m_ParticleRecords.AddTail(record);
    return record;
}

MOParticleRecord* MO::GetParticleRecord(int id)
{
    for (MOParticleRecord* r : m_ParticleRecords)
        if (r->id == id)
            return r;
    return nullptr;
}

void MO::RemoveParticleSystems()
{
    for (MOParticleRecord* r : m_ParticleRecords) {
        if (m_pWorld && m_pWorld->GetParticleList())
            m_pWorld->GetParticleList()->Remove(r->entry);
        delete r;
    }
    m_ParticleRecords.RemoveAll();
}

// An MO without parent gets null, not itself.
MO* MO::GetTopAncestor()
{
    MO* top = m_pParent;
    while (top && top->m_pParent)
        top = top->m_pParent;
    return top;
}

int MO::GetChildCount() const { return m_Children.GetCount(); }

MO* MO::GetChild(int index) { return m_Children.ValueAt(index); }

int MO::GetChildIndex(MO* child)
{
    int index = 0;
    for (MO* c : m_Children) {
        if (c == child)
            return index;
        ++index;
    }
    return -1;
}

MO* MO::FindChild(MO* mo) { return m_Children.Find(mo, nullptr) ? mo : nullptr; }

MO* MO::FindChildConnectedTo(MO* mo)
{
    for (MO* c : m_Children)
        if (c->m_pLinkedMO == mo)
            return c;
    return nullptr;
}

// Searches depth first: a child's whole subtree comes before its next sibling. If the first child
// has an X below it and the second child is called X, the deeper one is returned. startIndex skips
// direct children only, and ".." gives the parent.
MO* MO::FindByName(const char* name, int startIndex)
{
    if (StrEqual(name, ".."))
        return m_pParent;
    for (POSITION pos = m_Children.FindIndex(startIndex); pos;) {
        MO* child = m_Children.GetNext(pos);
        if (StrEqual(child->NAME, name))
            return child;
        if (MO* deeper = child->FindByName(name, 0))
            return deeper;
    }
    return nullptr;
}

// Resolves names separated by slashes. Each part is searched in the whole subtree of the previous
// hit, so "a/b" also finds a b several levels below a. An empty path returns this MO and leaves
// the first output unset.
MO* MO::FindByPath(MO** first, const char* path)
{
    MO* current = this;
    bool isFirst = true;
    const char* segment = path;
    while (*segment) {
        const char* slash = std::strchr(segment, '/');
        size_t length = slash ? static_cast<size_t>(slash - segment) : std::strlen(segment);
        // Empty parts are skipped, so "/a//b/" means the same as "a/b".
        if (length > 0) {
            current = current->FindByName(std::string(segment, length).c_str(), 0);
            if (isFirst && first)
                *first = current;
            isFirst = false;
            if (!current)
                return nullptr;
        }
        segment += length;
        if (*segment == '/')
            ++segment;
    }
    return current;
}

// The search starts with this MO itself and goes up, so the nearest match wins.
MO* MO::FindByBks(int value)
{
    for (MO* mo = this; mo; mo = mo->m_pParent)
        if (mo->BKS == value)
            return mo;
    return nullptr;
}

MO* MO::FindAncestorByName(const char* name)
{
    for (MO* mo = this; mo; mo = mo->m_pParent)
        if (StrEqual(mo->NAME, name))
            return mo;
    return nullptr;
}

// This MO is not counted: one child with two children of its own gives 3.
int MO::CountDescendants()
{
    int count = 0;
    for (MO* c : m_Children)
        count += 1 + c->CountDescendants();
    return count;
}

int MO::GetOCount() const { return m_Os.GetCount(); }

M3DObject* MO::GetO(int index) { return m_Os.ValueAt(index); }

M3DObject* MO::FindOByName(const char* name)
{
    for (M3DObject* o : m_Os)
        if (StrEqual(o->m_szName, name))
            return o;
    return nullptr;
}

// Advances this MO and its subtree by one frame. The parent must be updated already, because its
// POS, target and ROT are read here. A frozen MO stops its whole subtree, 3DOs included.
void MO::Update(MO* parent)
{
    if (m_bFrozen)
        return;
    // References, so the movement below works on either the relative or the absolute pair without
    // separate code.
    D3DXVECTOR3& current = m_bRelativePosition ? POSREL : POS;
    D3DXVECTOR3& target = m_bRelativePosition ? m_vPosRelTarget : m_vPosTarget;
    double dt = FrameTime();
    if (VELOCITY != 0.0f) {
        m_bArrived = 0;
        D3DXVECTOR3 d = target - current;
        float distance = D3DXVec3Length(&d);
        if (distance < kArriveDistance) {
            m_vMotionDir = D3DXVECTOR3(0, 0, 0);
            m_bArrived = 1;
            current = target;
        } else {
            float stepLength = static_cast<float>(VELOCITY * dt);
            D3DXVECTOR3 u = d / distance;
            D3DXVECTOR3 step = u * stepLength;
            // With VELOCITY 2 and a frame of 0.1 s the step is 0.2: at distance 0.5 the MO moves
            // 0.2, at 0.1 it is put on the target. Without this test it would overshoot and swing
            // back and forth.
            if (D3DXVec3Length(&step) < distance) {
                m_vMotionDir = u;
            } else {
                m_vMotionDir = D3DXVECTOR3(0, 0, 0);
                current = target;
                m_bArrived = 1;
            }
            // On arrival the direction is zero, so this adds nothing to the target position.
            current += m_vMotionDir * stepLength;
        }
    }
    // Scales the offset by this MO's own SCAL unless m_bUnscaledOffset is set: POSREL (1, 0, 0)
    // with scale 2 lies 2 units from the parent. The parent's rotation does not turn the offset.
    if (parent && m_bRelativePosition) {
        D3DXVECTOR3 offset = m_bUnscaledOffset ? POSREL : vec3::Scaled(POSREL, SCAL);
        D3DXVECTOR3 targetOffset = m_bUnscaledOffset ? m_vPosRelTarget : vec3::Scaled(m_vPosRelTarget, SCAL);
        POS = parent->POS + offset;
        m_vPosTarget = parent->m_vPosTarget + targetOffset;
    }
    if (parent && m_bRelativeRotation)
        ROT = parent->ROT + ROTREL;
    ROT += m_vAngularVelocity * static_cast<float>(dt);
    vec3::WrapAngles(ROT);
    // Last, because children and 3DOs read the pose finished above.
    UpdateChildren();
    UpdateOs();
}

void MO::UpdateChildren()
{
    for (MO* c : m_Children)
        c->Update(this);
}

// Passes the pose down to the 3DOs as plain values. Their matrices do not change until
// M3DObjectList::UpdateWorldMatrices runs.
void MO::UpdateOs()
{
    for (M3DObject* o : m_Os) {
        o->m_vWorldPos = POS + vec3::Scaled(o->POSREL, SCAL);
        o->m_vWorldRot = ROT + o->ROT;
        o->m_vInheritedScale = SCAL;
    }
}

// Call after placing the MO directly: with target and position equal, Update finds no distance
// left and does not pull it back toward an old target.
void MO::SyncTarget()
{
    if (m_bRelativePosition)
        m_vPosRelTarget = POSREL;
    else
        m_vPosTarget = POS;
}

// Sets the same scale throughout the subtree; it is not multiplied with the descendants' own
// values, which are lost. ownFlag 0 spares only the SCAL of this MO.
void MO::SetScale(float x, float y, float z, int ownFlag)
{
    if (ownFlag)
        SCAL = D3DXVECTOR3(x, y, z);
    for (M3DObject* o : m_Os)
        o->m_vInheritedScale = D3DXVECTOR3(x, y, z);
    for (MO* c : m_Children) {
        c->SetScale(x, y, z, 1);
    }
}

// Overwrites the setting of each 3DO and MO below, so parts hidden individually before do not stay
// hidden after a show.
void MO::SetVisible(BYTE flag)
{
    m_bVisible = flag;
    for (M3DObject* o : m_Os)
        o->VISIBLE = flag;
    for (MO* c : m_Children) {
        c->SetVisible(flag);
    }
}

// With 0 the 3DOs are still drawn but M3DObjectList::Pick passes them over.
void MO::SetHit(BYTE flag)
{
    for (M3DObject* o : m_Os)
        o->HIT = flag;
    for (MO* c : m_Children) {
        c->SetHit(flag);
    }
}

void MO::SetWorld(M3DOMWorld* world)
{
    for (MO* c : m_Children) {
        c->m_pWorld = world;
        c->SetWorld(world);
    }
}

// Center of the box around the models in the subtree, taken from each 3DO's GetBoundingBox. Bounds
// of 2 and 6 on an axis give 4.
void MO::GetCenter(D3DXVECTOR3* center)
{
    // Reversed bounds, so the first box replaces both. If no model is found they stay as they are
    // and the center comes out as 9999 - 9999 = 0 on each axis.
    D3DXVECTOR3 lo(9999, 9999, 9999), hi(-9999, -9999, -9999);
    struct Widen {
        D3DXVECTOR3& lo;
        D3DXVECTOR3& hi;
        void operator()(MO* mo) const
        {
            for (MO* child : mo->GetChildren())
                (*this)(child);
            for (M3DObject* o : mo->GetOs()) {
                // GetBoundingBox would leave a and b unset here.
                if (!o->GetModel())
                    continue;
                D3DXVECTOR3 a, b;
                o->GetBoundingBox(&a, &b);
                D3DXVec3Minimize(&lo, &lo, &a);
                D3DXVec3Maximize(&hi, &hi, &b);
            }
        }
    };
    Widen{lo, hi}(this);
    *center = lo + (hi - lo) * 0.5f;
}

void MO::SetName(const char* name) { scenetext::CopyName(NAME, sizeof(NAME), name); }

void MO::SetTimes(double* totalTime, double* frameTime)
{
    m_pTotalTime = totalTime;
    m_pFrameTime = frameTime;
}

// Calls visit for the tags of this MO's 3DOs, then for each child's subtree, until visit returns
// true. The order depends on the 3DO, tag and child order, and the indices of FindTagInSubtree and
// IndexOfTag rest on it.
template <class F>
bool MO::VisitTags(F&& visit)
{
    for (M3DObject* o : m_Os)
        for (int i = 0; i < o->GetTagCount(); ++i)
            if (visit(o->GetTag(i)))
                return true;
    for (MO* c : m_Children)
        if (c->VisitTags(visit))
            return true;
    return false;
}

namespace {
bool HasCode(const CTag* tag, int code) { return tag->type && tag->type->code == code; }
}  // namespace

int MO::CountTagsOfType(int code)
{
    int count = 0;
    VisitTags([&](CTag* t) {
        if (HasCode(t, code))
            ++count;
        return false;
    });
    return count;
}

// n counts from 0 among the tags with this code: n = 2 gives the third. Null if there are fewer.
CTag* MO::FindTagInSubtree(int code, int n)
{
    CTag* found = nullptr;
    VisitTags([&](CTag* t) {
        // The code is tested first, so n goes down on matching tags only.
        if (HasCode(t, code) && n-- == 0)
            found = t;
        return found != nullptr;
    });
    return found;
}

// The reverse of FindTagInSubtree, using the same walk and code. A tag with another code or
// outside the subtree gives -1.
int MO::IndexOfTag(int code, CTag* tag)
{
    int index = 0;
    bool found = VisitTags([&](CTag* t) {
        if (!HasCode(t, code))
            return false;
        if (t == tag)
            return true;
        ++index;
        return false;
    });
    return found ? index : -1;
}

// The text may stand anywhere in the name, and upper and lower case differ.
CTag* MO::FindTagByName(const char* text)
{
    CTag* found = nullptr;
    VisitTags([&](CTag* t) {
        if (std::strstr(t->name, text))
            found = t;
        return found != nullptr;
    });
    return found;
}

// Searches the whole subtree. The outputs are written only when a usable tag turns up, so callers
// must preset them or check the result against kNoDistance.
float MO::FindNearestTag(CTag** outTag, M3DObject** outO, CTag* other)
{
    float best = M3DObject::kNoDistance;
    struct Search {
        float& best;
        CTag** outTag;
        M3DObject** outO;
        CTag* other;
        void operator()(MO* mo) const
        {
            for (M3DObject* o : mo->GetOs()) {
                CTag* tag = nullptr;
                float d = o->FindNearestTag(&tag, other);
                if (d < best) {
                    best = d;
                    if (outTag)
                        *outTag = tag;
                    if (outO)
                        *outO = o;
                }
            }
            for (MO* child : mo->GetChildren())
                (*this)(child);
        }
    };
    Search{best, outTag, outO, other}(this);
    return best;
}

// Reaches connected tags only; free tags of the same type keep their mark.
void MO::SetTagValues(int code, DWORD value)
{
    VisitTags([&](CTag* t) {
        if (HasCode(t, code) && t->connected)
            t->lockedMark = value;
        return false;
    });
}

// Joins tags of the two MOs' own 3DOs, not of their children, and returns the number of tags
// joined, two per pair. Tag positions must be current. The first free partner in range is taken,
// even if a later one is closer.
int MO::ConnectTags(MO* other)
{
    int count = 0;
    for (M3DObject* a : m_Os) {
        for (int i = 0; i < a->GetTagCount(); ++i) {
            CTag* ta = a->GetTag(i);
            for (M3DObject* b : other->m_Os) {
                // The test of ta in the condition both skips tags connected earlier and ends the
                // search once a partner is found.
                for (int j = 0; j < b->GetTagCount() && !ta->connected; ++j) {
                    CTag* tb = b->GetTag(j);
                    if (ta == tb || tb->connected)
                        continue;
                    if (M3DObject::TagDistance(ta, tb) < kSnapDistance) {
                        ta->connected = tb;
                        tb->connected = ta;
                        count += 2;
                    }
                }
                if (ta->connected)
                    break;
            }
        }
    }
    return count;
}

// Tries pairs of descendants from both subtrees; the own 3DOs of the two starting MOs are left
// out. When both are the same MO, a pair can come up from either side, but ConnectTags skips
// connected tags, so nothing is counted twice.
int MO::ConnectAllTags(MO* other)
{
    int count = 0;
    for (MO* c : m_Children) {
        count += c->ConnectAllTags(other);
        for (MO* d : other->m_Children) {
            if (c == d)
                continue;
            // Compares this pair directly, then goes down on both sides; the call before the inner
            // loop goes down on this side only.
            count += c->ConnectTags(d);
            count += c->ConnectAllTags(d);
        }
    }
    return count;
}

// Partners outside the subtree are released as well, since both ends of each pair are cleared.
void MO::DisconnectAllTags()
{
    VisitTags([](CTag* t) {
        if (t->connected) {
            t->connected->connected = nullptr;
            t->connected = nullptr;
        }
        return false;
    });
}

// Breaks connections whose partner lies on or below an MO with BKS 3, and returns the number of
// tags freed. The partner's properties decide, not those of the tag in this subtree: partner code
// 249 is released, 250 stays.
int MO::DisconnectBks3Tags()
{
    int count = 0;
    VisitTags([&](CTag* t) {
        CTag* partner = t->connected;
        if (!partner || !partner->type || partner->type->code >= kFirstKeptCode)
            return false;
        MO* partnerMO = partner->owner ? partner->owner->m_pOwner : nullptr;
        if (!partnerMO || !partnerMO->FindByBks(kBksBreakable))
            return false;
        partner->connectorValue = 0;
        partner->connected = nullptr;
        t->connected = nullptr;
        count += 2;
        return false;
    });
    return count;
}

// The list below copies every field but the children, the 3DOs, the particle records, the world and the
// parent, which Clone sets itself. A field added to MO changes the size and stops the build here: copy the
// field below (or add it to the fields Clone sets), then put the new size in the assertion.
static_assert(sizeof(void*) != 8 || sizeof(MO) == 520, "MO changed: check MO::CopyFieldsFrom");

// Pointers are copied as they are, so the clone refers to the same curve, body and linked MO as
// the source. The clock pointers also replace those the constructor took from the world's root.
void MO::CopyFieldsFrom(const MO& s)
{
    ID = s.ID;
    VALN = s.VALN;
    m_nVoiceHandle = s.m_nVoiceHandle;
    std::memcpy(NAME, s.NAME, sizeof(NAME));
    BKS = s.BKS;
    COUNT = s.COUNT;
    m_pFuzeCurve = s.m_pFuzeCurve;
    m_pPhysicsBody = s.m_pPhysicsBody;
    POS = s.POS;
    POSREL = s.POSREL;
    m_vPosTarget = s.m_vPosTarget;
    m_vPosRelTarget = s.m_vPosRelTarget;
    m_vMotionDir = s.m_vMotionDir;
    m_vGameA = s.m_vGameA;
    ROT = s.ROT;
    ROTREL = s.ROTREL;
    m_vAngularVelocity = s.m_vAngularVelocity;
    VALF = s.VALF;
    m_fStartVALF = s.m_fStartVALF;
    m_bRelativePosition = s.m_bRelativePosition;
    m_bRelativeRotation = s.m_bRelativeRotation;
    VELOCITY = s.VELOCITY;
    m_bArrived = s.m_bArrived;
    SCAL = s.SCAL;
    m_bUnscaledOffset = s.m_bUnscaledOffset;
    m_vGameB = s.m_vGameB;
    m_pTotalTime = s.m_pTotalTime;
    m_pFrameTime = s.m_pFrameTime;
    m_dTimeStamp = s.m_dTimeStamp;
    m_bVisible = s.m_bVisible;
    GOAL = s.GOAL;
    m_bEventGoalReached = s.m_bEventGoalReached;
    m_bTargetGoalReached = s.m_bTargetGoalReached;
    TAGSNAP = s.TAGSNAP;
    m_pLinkedMO = s.m_pLinkedMO;
    CONNECTED_TO = s.CONNECTED_TO;
    m_bMark = s.m_bMark;
    FIXED = s.FIXED;
    m_bFrozen = s.m_bFrozen;
    UNLOCKED = s.UNLOCKED;
    VALB = s.VALB;
}

// Copies the subtree into a world, which must not be null. The copy knows its parent but is not in
// the parent's child list; the caller adds it. Particle systems are not copied, and tags start
// unconnected.
MO* MO::Clone(M3DOMWorld* world, MO* parent)
{
    MO* copy = new MO(world);
    copy->CopyFieldsFrom(*this);
    copy->m_pParent = parent;
    // Children and 3DOs keep their order, so a tag index valid in the source finds the matching
    // tag in the copy.
    for (MO* c : m_Children)
        copy->m_Children.AddTail(c->Clone(world, copy));
    for (M3DObject* o : m_Os) {
        M3DObject* oc = o->Clone(copy, world->GetTagTypes());
        copy->AppendO(oc);
        // The world's list takes ownership here; without this the 3DO would be neither updated nor
        // drawn nor deleted.
        world->GetObjectList()->Append(oc);
    }
    return copy;
}

void MO::Write(char*& text, int indent)
{
    // The block is built in a growing string and appended once: appending line by line to the heap text
    // would copy the whole text at every line.
    std::string block;
    Write(block, indent);
    CScriptFile::AppendText(text, block.c_str());
}

// Writes the MO as a named block, leaving out most values that are at their defaults. Its 3DOs
// come first, then its children as nested blocks.
void MO::Write(std::string& text, int indent)
{
    using scenetext::Line;
    using scenetext::Vec;
    Line(text, indent, "%s", NAME);
    Line(text, indent, "{");
    int in = indent + 1;
    // A relative position is written even when it is zero, because the keyword itself records that
    // the MO follows its parent. An absolute zero can be left out. Rotation works the same way.
    if (m_bRelativePosition)
        Line(text, in, "POSREL %s", Vec(POSREL).c_str());
    else if (!vec3::IsZero(POS))
        Line(text, in, "POS %s", Vec(POS).c_str());
    if (m_bRelativeRotation)
        Line(text, in, "ROTREL xyz %s", Vec(ROTREL).c_str());
    else if (!vec3::IsZero(ROT))
        Line(text, in, "ROT xyz %s", Vec(ROT).c_str());
    if (!vec3::IsOne(SCAL))
        Line(text, in, "SCAL %s", Vec(SCAL).c_str());
    // Each entry names an int member through a member pointer and the value at which it is left
    // out, so a new int keyword needs only a table entry.
    for (const MOIntKeyword& k : kMOIntKeywords) {
        if (this->*k.field != k.unwritten)
            Line(text, in, "%s %d", k.keyword, this->*k.field);
        // The float value stands after BKS in a written scene. An element's top writes it even when it is
        // 0: its restore starts from the template, whose value (a lit candle) would otherwise come back.
        if (k.field == &MO::BKS && (VALF != 0 || BKS == 1))
            Line(text, in, "VALF %f", VALF);
    }
    if (VALB != 0)
        Line(text, in, "VALB %u", static_cast<unsigned>(VALB));
    for (M3DObject* o : m_Os)
        o->Write(text, in);
    for (MO* c : m_Children) {
        c->Write(text, in);
    }
    Line(text, indent, "}");
}
