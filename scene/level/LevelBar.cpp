// CQORLevel: the element bar: its rebuild (dummies, merging, refreshing, sorting, stacking on planks),
// adding to it, returning connector material to it and the counts of parts.
#include "scene/level/Level.h"

#include <algorithm>
#include <cctype>
#include <cstring>
#include <vector>

#include "scene/level/LevelHost.h"
#include "scene/level/LevelInternal.h"
#include "scene/objects/M3DOMWorld.h"
#include "scene/objects/M3DOManager.h"
#include "scene/objects/M3DObject.h"
#include "scene/objects/M3DObjectList.h"
#include "scene/objects/MO.h"

using namespace levelinternal;

namespace {

constexpr const char* kFuzeDummy = "tmo_fuze_dummy";
constexpr const char* kBeltDummy = "tmo_belt_dummy";
constexpr const char* kCableDummy = "tmo_power_plug_dummy";
constexpr const char* kRopeDummy = "tmo_rope_dummy";
constexpr const char* kArrowName = "tmo_arrow";
constexpr int kBksCategory = 2;
constexpr float kEntrySpacing = 0.9f;

// Flags the 3D objects of the whole subtree as moved, for clones that have just been put into the
// bar.
void MarkShadows(MO* mo)
{
    EachMO(mo, [](MO* m) {
        for (M3DObject* o : m->GetOs()) {
            o->m_bMoved = 1;
        }
    });
}

// LayOutBar asks this before it measures an entry's centre; an entry without a single model keeps
// a zero offset.
bool HasModel(MO* mo)
{
    bool found = false;
    EachMO(mo, [&](MO* m) {
        for (M3DObject* o : m->GetOs()) {
            found = found || o->GetModel() != nullptr;
        }
    });
    return found;
}

// Names compared without regard to letter case, letters taken as lower case (so "_" sorts before them).
int CompareNoCase(const char* a, const char* b)
{
    // The loop ends at the first difference or at the common end of both names. Lower case matters
    // for the order: "_" is 95 and "b" is 98, so "a_" comes before "AB", whereas against "B" (66)
    // it would come after.
    for (;; ++a, ++b) {
        const int ca = std::tolower(static_cast<unsigned char>(*a));
        const int cb = std::tolower(static_cast<unsigned char>(*b));
        if (ca != cb || ca == 0)
            return ca - cb;
    }
}

// Sorts by category first and by name within a category. m_nVoiceHandle holds the category here;
// RefreshBarEntries sets it, so the sort must come after the refresh.
bool BarOrder(MO* a, MO* b)
{
    if (a->m_nVoiceHandle != b->m_nVoiceHandle)
        return a->m_nVoiceHandle < b->m_nVoiceHandle;
    return CompareNoCase(a->NAME, b->NAME) < 0;
}

MO* DirectChildNamed(MO* root, const char* name)
{
    for (MO* child : Children(root))
        if (IsNamed(child, name))
            return child;
    return nullptr;
}

}  // namespace

// Two entries match when name and VALF agree, and then the same is asked of the children, pair by
// pair in order. COUNT is left out on purpose, since it is what merging adds up.
bool CQORLevel::EqualBarEntries(MO* a, MO* b)
{
    if (!a || !b || std::strcmp(a->NAME, b->NAME) != 0 || a->VALF != b->VALF)
        return false;
    for (int i = 0; i < a->GetChildCount(); ++i)
        if (!EqualBarEntries(a->GetChild(i), b->GetChild(i)))
            return false;
    return true;
}

// Takes off the plank only when it is the entry's last 3D object, which is where LayOutBar appends
// it. The name check keeps an entry without a plank from losing a part of its own.
void CQORLevel::RemoveBarBoard(MO* entry)
{
    if (!entry || entry->GetOs().IsEmpty())
        return;
    M3DObject* last = entry->GetOs().GetAt(entry->GetOs().GetTailPosition());
    if (std::strcmp(last->m_szName, kBoardName) == 0)
        entry->RemoveO(last);
}

// The steps depend on their order: fuzes turn into dummies first so that they can merge with
// dummies already there, merging comes before the refresh so that fewer entries are cloned, and
// sorting needs the categories the refresh sets. Pointers to bar entries held from before the call
// must not be used afterwards, because entries are deleted and replaced.
void CQORLevel::RebuildBar()
{
    M3DOMWorld* world = SceneWorld(m_pHost);
    if (!m_pBarRoot || !world)
        return;
    // Fuzes lie in the bar as their dummy.
    MO* fuzeDummy = TemplateWorld(m_pHost) ? TemplateWorld(m_pHost)->FindMO(kFuzeDummy) : nullptr;
    for (MO* entry : Children(m_pBarRoot)) {
        if (!IsNamed(entry, kFuzeName) || !fuzeDummy)
            continue;
        // Read before RemoveElement, which deletes the entry.
        const int count = entry->COUNT;
        RemoveElement(m_pBarRoot, entry);
        MO* dummy = m_pHost->GetManager()->CloneMO(fuzeDummy, world);
        m_pBarRoot->AddChild(dummy);
        dummy->COUNT = count;
        MarkShadows(dummy);
    }
    // Equal entries become one that holds the pieces of all of them.
    for (int i = 0; i < m_pBarRoot->GetChildCount(); ++i) {
        MO* base = m_pBarRoot->GetChild(i);
        for (int j = i + 1; j < m_pBarRoot->GetChildCount();) {
            MO* other = m_pBarRoot->GetChild(j);
            if (!EqualBarEntries(other, base)) {
                // The index moves on only when nothing was removed. After a merge the following
                // entry slides into place j and has to be compared too: with three equal entries,
                // j stays 1 for both merges.
                ++j;
                continue;
            }
            base->COUNT = AddCount(base->COUNT, other->COUNT);
            RemoveElement(m_pBarRoot, other);
        }
    }
    std::vector<MO*> entries = RefreshBarEntries();
    std::sort(entries.begin(), entries.end(), BarOrder);
    // Empties the child list so the same entries can be added again in sorted order; the entries
    // themselves must survive this.
    m_pBarRoot->GetChildren().RemoveAll();
    for (MO* entry : entries)
        m_pBarRoot->AddChild(entry);
    LayOutBar();
    world->Refresh(m_pBarRoot);
    CreateElementEffects(m_pBarRoot);
}

// Every entry becomes a fresh copy of its bar template with the entry's count and state, and takes
// the template's category as its sort key. An entry without a bar template is kept as it is.
std::vector<MO*> CQORLevel::RefreshBarEntries()
{
    M3DOMWorld* world = SceneWorld(m_pHost);
    MO* templates = m_pHost->GetElementBarsMO();
    std::vector<MO*> refreshed;
    for (MO* entry : Children(m_pBarRoot)) {
        MO* barTemplate = templates ? templates->FindByName(entry->NAME, 0) : nullptr;
        if (!barTemplate) {
            NoltLog(SceneLog(world), LogLevel::kError, "CQORLevel::RebuildBar: no bar template \"%s\"", entry->NAME);
            refreshed.push_back(entry);
            continue;
        }
        // The clone joins the bar before the old entry is removed, and count and VALF are copied
        // while the old entry still exists.
        MO* clone = m_pHost->GetManager()->CloneMO(barTemplate, world);
        m_pBarRoot->AddChild(clone);
        clone->COUNT = entry->COUNT;
        clone->VALF = entry->VALF;
        MarkShadows(clone);
        RemoveElement(m_pBarRoot, entry);
        MO* category = barTemplate->FindByBks(kBksCategory);
        // A template without a category part gets key 0 and so sorts ahead of entries with a
        // positive category.
        clone->m_nVoiceHandle = category ? category->VALN : 0;
        refreshed.push_back(clone);
    }
    return refreshed;
}

// Stacks the entries downwards from the bar root, each centred on its slot, on a plank of its own.
void CQORLevel::LayOutBar()
{
    M3DOMWorld* world = SceneWorld(m_pHost);
    M3DObject* board = m_pHost->GetBarBoard();
    float y = 0.0f;
    for (MO* entry : Children(m_pBarRoot)) {
        entry->m_bRelativePosition = 1;
        entry->m_bUnscaledOffset = 1;
        entry->POSREL.x = 0.0f;
        entry->POSREL.y = y;
        entry->m_vPosRelTarget = entry->POSREL;
        // POS has to reflect the slot before the centre is measured, because the offset is the
        // difference of the two.
        entry->Update(m_pBarRoot);
        D3DXVECTOR3 offset(0, 0, 0);
        if (HasModel(entry)) {
            D3DXVECTOR3 center;
            entry->GetCenter(&center);
            offset = D3DXVECTOR3(center.x - entry->POS.x, center.y - entry->POS.y, 0.0f);
        }
        // Shifting the entry by the negative offset brings its visual centre onto the slot. If the
        // centre lies 0.2 to the right of POS, the entry moves to x = -0.2 and its plank is
        // shifted by +0.2 to make up for it.
        entry->POSREL -= offset;
        entry->m_vPosRelTarget = entry->POSREL;
        if (board) {
            M3DObject* plank = board->Clone(entry, world->GetTagTypes());
            plank->POSREL += offset;
            // The plank hangs on the entry, so the entry's own turn is cancelled to keep the plank
            // level.
            plank->ROT.z = -entry->ROT.z;
            entry->AppendO(plank);
            world->GetObjectList()->Append(plank);
        }
        // Slots lie at 0, -0.9, -1.8 and so on, whatever the size of the entries.
        y -= kEntrySpacing;
    }
}

// Adds one piece of the template. The clone need not be matched with what is in the bar already,
// since RebuildBar merges it into an equal entry or gives it a place of its own.
void CQORLevel::AddToBar(MO* templateMO)
{
    M3DOMWorld* world = SceneWorld(m_pHost);
    if (!templateMO || !m_pBarRoot || !world)
        return;
    MO* clone = m_pHost->GetManager()->CloneMO(templateMO, world);
    clone->COUNT = 1;
    m_pBarRoot->AddChild(clone);
    clone->m_bRelativePosition = 0;
    clone->SetVisible(1);
    world->Refresh(nullptr);
    world->GetObjectList()->SetShadowDirty(1);
    CreateElementEffects(m_pBarRoot);
    RebuildBar();
}

// Puts each kind of material on its existing dummy entry or creates one. New entries get no place
// here; RebuildAfterEdit calls RebuildBar next for that.
void CQORLevel::ReturnConnectorsToBar(uint32_t belts, uint32_t cables, uint32_t ropes)
{
    M3DOMWorld* world = SceneWorld(m_pHost);
    if (!m_pBarRoot || !world)
        return;
    const struct {
        const char* name;
        uint32_t count;
    } material[] = {{kBeltDummy, belts}, {kCableDummy, cables}, {kRopeDummy, ropes}};
    MO* templates = m_pHost->GetElementBarsMO();
    for (const auto& m : material) {
        // Skipping zero avoids an empty entry and keeps count - 1 below from becoming negative.
        if (m.count == 0)
            continue;
        if (MO* entry = DirectChildNamed(m_pBarRoot, m.name)) {
            entry->COUNT = AddCount(entry->COUNT, static_cast<int>(m.count));
            continue;
        }
        MO* dummyTemplate = templates ? templates->FindByName(m.name, 0) : nullptr;
        if (!dummyTemplate) {
            NoltLog(SceneLog(world), LogLevel::kError, "CQORLevel::ReturnConnectorsToBar: no bar template \"%s\"",
                    m.name);
            continue;
        }
        MO* dummy = m_pHost->GetManager()->CloneMO(dummyTemplate, world);
        dummy->SetVisible(1);
        m_pBarRoot->AddChild(dummy);
        // The clone's own count already stands for the first piece, so one less is added: for 3
        // ropes and a template count of 1, AddCount gets 1 and 2.
        dummy->COUNT = AddCount(dummyTemplate->COUNT, static_cast<int>(m.count) - 1);
    }
}

// Adds up pieces, not entries, over the direct children of the list. A null name takes every
// child; otherwise contains chooses between a match on part of the name and the exact name.
uint32_t CQORLevel::CountInList(MO* root, const char* name, BYTE contains)
{
    uint32_t sum = 0;
    for (MO* child : Children(root)) {
        if (name && (contains ? !NameContains(child, name) : !IsNamed(child, name)))
            continue;
        sum += static_cast<uint32_t>(child->COUNT);
    }
    return sum;
}

uint32_t CQORLevel::CountElements(const char* name, BYTE contains)
{
    uint32_t sum = CountInList(m_pElementsRoot, name, contains) + CountInList(m_pBarRoot, name, contains);
    MO* selection = m_pHost->GetSelection();
    // Pieces being dragged off the board are in neither list, so they are added here. A selection
    // that came from another root is not counted.
    if (selection && m_pElementsRoot && m_pHost->GetDragSourceRoot() == m_pElementsRoot)
        sum += CountInList(selection, name, contains);
    return sum;
}

// Arrows are matched by part of the name, so variants of the arrow are left out as well: 12 pieces
// with 3 arrows among them give 9.
uint32_t CQORLevel::CountElementsExceptArrows() { return CountElements(nullptr, 0) - CountElements(kArrowName, 1); }
