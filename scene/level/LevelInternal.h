// Helpers shared by the level's source files: tag codes and names the level tests, walks over element
// lists and over the connection points of a subtree, and the level's log line. Nothing outside
// scene/level includes this header.
#pragma once

#include <climits>
#include <cmath>
#include <cstdarg>
#include <cstdint>
#include <cstring>
#include <vector>

#include "engine/frame/Proto.h"
#include "engine/render/ParticleEmitter.h"
#include "engine/script/StringTable.h"
#include "scene/level/Level.h"
#include "scene/level/LevelHost.h"
#include "scene/level/rules/ElementKinds.h"
#include "scene/objects/M3DOMParticleList.h"
#include "scene/objects/M3DOMTagTypeList.h"
#include "scene/objects/M3DOMWorld.h"
#include "scene/objects/M3DOManager.h"
#include "scene/objects/M3DObject.h"
#include "scene/objects/MO.h"

class CFuzeHost;

namespace levelinternal {

// Connection codes of the registered tag types.
constexpr int kCodeNone = -1;
constexpr int kCodePipe = 1;
constexpr int kCodeLight = 2;
constexpr int kCodeHeat = 3;
constexpr int kCodeWind = 4;
constexpr int kCodeGear = 5;
constexpr int kCodeRope = 253;
constexpr int kCodePower = 254;
constexpr int kCodeBelt = 255;

// Element kinds the level's own operations look at.
constexpr int kKindGoalZone = 8;
constexpr int kKindPulsingMarker = 9;
constexpr int kKindZeppelin = 62;

constexpr const char* kFuzeName = "tmo_fuze";
constexpr const char* kPlugName = "tmo_power_plug";
constexpr const char* kBoardName = "to_level_bar_board";

// A float of the scene or a stream as a whole number, truncated; anything that is no number in the
// range of an int is 0.
inline int TruncateValue(float value)
{
    return std::isfinite(value) && std::fabs(value) < 2.0e9f ? static_cast<int>(value) : 0;
}

// Bar counts come from streams: sums of them saturate instead of overflowing.
inline int AddCount(int a, int b)
{
    const long long sum = static_cast<long long>(a) + b;
    return sum > INT32_MAX ? INT32_MAX : (sum < INT32_MIN ? INT32_MIN : static_cast<int>(sum));
}

// The bonus for the parts left in the bar.
inline int32_t BarBonus(uint32_t parts)
{
    const long long bonus = static_cast<long long>(CQORLevel::kBonusPerPart) * parts;
    return bonus > INT32_MAX ? INT32_MAX : static_cast<int32_t>(bonus);
}

inline int TagCode(const CTag* tag) { return tag && tag->type ? tag->type->code : kCodeNone; }
inline bool IsConnectorCode(int code) { return code == kCodeRope || code == kCodePower || code == kCodeBelt; }
inline bool NameContains(const MO* mo, const char* text) { return mo && std::strstr(mo->NAME, text) != nullptr; }
inline MO* OwnerMO(const CTag* tag) { return tag && tag->owner ? tag->owner->m_pOwner : nullptr; }

// The direct children of an MO, copied, so that the caller may remove them while walking.
inline std::vector<MO*> Children(MO* mo)
{
    std::vector<MO*> out;
    if (mo)
        for (MO* c : mo->GetChildren()) {
            out.push_back(c);
        }
    return out;
}

// Every connection point of a subtree in depth-first order: the MO's own 3DOs in order, each 3DO's
// points in index order, then the children. visit returns true to stop.
template <class F>
bool AnyTag(MO* mo, F&& visit)
{
    if (!mo)
        return false;
    for (M3DObject* o : mo->GetOs())
        for (int i = 0; i < o->GetTagCount(); ++i)
            if (visit(o->GetTag(i)))
                return true;
    for (MO* c : mo->GetChildren())
        if (AnyTag(c, visit))
            return true;
    return false;
}

template <class F>
void EachTag(MO* mo, F&& visit)
{
    AnyTag(mo, [&](CTag* t) {
        visit(t);
        return false;
    });
}

// Every MO of a subtree, the MO first.
template <class F>
void EachMO(MO* mo, F&& visit)
{
    if (!mo)
        return;
    visit(mo);
    for (MO* c : mo->GetChildren()) {
        EachMO(c, visit);
    }
}

// The taken-from-bar flag of the connector a rope, cable or belt point holds, as the connection table
// carries it; 0 for any other point (LevelLinks.cpp).
float TakenFromBarValue(const CTag* point);

// The host the level's fuze curves are made with (LevelLinks.cpp).
CFuzeHost* NewFuzeHost(CQORLevel* level);

// The particle system of the particle-list entry a tag slot holds.
inline CParticleSystem* EntrySystem(void* slot) { return M3DOMParticleEntry::InSlot(slot); }

// The scene world's log; null when there is no world (NoltLog writes nothing then).
inline CProto* SceneLog(M3DOMWorld* world) { return world ? world->GetLog() : nullptr; }

// The string-table text of a key; the key itself when the table has none, so that a missing entry
// still shows something readable.
inline const char* Text(CLevelHost* host, const char* key)
{
    CStringTable* table = host ? host->GetStringTable() : nullptr;
    const char* text = table ? table->Lookup(key) : nullptr;
    return text ? text : key;
}

inline M3DOMWorld* SceneWorld(CLevelHost* host)
{
    M3DOManager* manager = host ? host->GetManager() : nullptr;
    return manager ? manager->GetSceneWorld() : nullptr;
}

inline M3DOMWorld* TemplateWorld(CLevelHost* host)
{
    M3DOManager* manager = host ? host->GetManager() : nullptr;
    return manager ? manager->GetTemplateWorld() : nullptr;
}

}  // namespace levelinternal
