// CQORLevel: the wall behind the board, and preparing an edited board for play.
#include "scene/level/Level.h"

#include <cstring>
#include <string>

#include "scene/level/LevelHost.h"
#include "scene/level/LevelInternal.h"
#include "scene/objects/M3DOMScripter.h"
#include "scene/objects/M3DOMWorld.h"
#include "scene/objects/M3DOManager.h"
#include "scene/objects/M3DObjectList.h"
#include "scene/objects/MO.h"

using namespace levelinternal;

namespace {

constexpr const char* kBackgroundRoot = "mo_background";

// The templates by the index the level-properties dialog uses.
constexpr const char* kBackgrounds[] = {
    "tmo_background_bricks",  "tmo_background_concrete", "tmo_background_paper",  "tmo_background_wall_paper",
    "tmo_background_metal",   "tmo_background_schist",   "tmo_background_cork",   "tmo_background_pool",
    "tmo_background_dungeon", "tmo_background_ingrain",  "tmo_background_marble", "tmo_background_moon",
    "tmo_background_space",   "tmo_background_metal3"};
// Now 14. The key cycle is declared with this size, so a template added to the table without its
// index added there would leave a trailing 0 in the cycle, which stands for the bricks.
constexpr int kBackgroundCount = sizeof(kBackgrounds) / sizeof(kBackgrounds[0]);

// The order in which the background key steps through them, as indices into the table.
constexpr int kKeyCycle[kBackgroundCount] = {1, 0, 2, 4, 3, 5, 6, 7, 8, 9, 10, 11, 12, 13};

}  // namespace

void CQORLevel::SetBackground(int32_t index)
{
    if (index < 0 || index >= kBackgroundCount) {
        NoltLog(SceneLog(SceneWorld(m_pHost)), LogLevel::kError, "CQORLevel::SetBackground: no background %d", index);
        return;
    }
    PutBackground(kBackgrounds[index]);
}

// The successor of the current background in the key's cycle; the first of the table when there is no
// background yet or its name is not in the cycle.
void CQORLevel::NextBackground()
{
    MO* game = m_pHost->GetGameMO();
    MO* root = game ? game->FindByName(kBackgroundRoot, 0) : nullptr;
    MO* current = root ? root->GetChild(0) : nullptr;
    const char* next = kBackgrounds[0];
    // With no current wall the loop does not run and the bricks stay chosen. From concrete (index
    // 1, cycle place 0) the next is place 1, the bricks; from the last place, 13, the remainder
    // (13 + 1) % 14 = 0 leads back to concrete.
    for (int i = 0; current && i < kBackgroundCount; ++i)
        if (IsNamed(current, kBackgrounds[kKeyCycle[i]]))
            next = kBackgrounds[kKeyCycle[(i + 1) % kBackgroundCount]];
    PutBackground(next);
}

void CQORLevel::PutBackground(const char* templateName)
{
    MO* game = m_pHost->GetGameMO();
    MO* root = game ? game->FindByName(kBackgroundRoot, 0) : nullptr;
    M3DOMWorld* world = SceneWorld(m_pHost);
    M3DOMWorld* templates = TemplateWorld(m_pHost);
    // The template is looked up before the old wall is deleted, so an unknown name leaves the
    // present wall standing.
    if (!root || !world || !templates || !templates->FindMO(templateName)) {
        NoltLog(SceneLog(world), LogLevel::kError, "CQORLevel: background \"%s\" cannot be shown", templateName);
        return;
    }
    root->DeleteChildren();
    // The scripter builds the wall from a line of script: the template's name with an empty body,
    // parsed with the background root as parent.
    const std::string text = std::string(templateName) + " {      } ";
    m_pHost->GetManager()->GetScripter()->Parse(root, text.c_str(), static_cast<int>(text.size()),
                                                M3DOMScripter::kModeCreate);
    world->Refresh(nullptr);
    MO* wall = root->GetChild(0);
    if (wall && wall->GetO(0))
        world->GetObjectList()->MoveToFront(wall->GetO(0));
    // A change of wall during play does not mark the level as modified.
    if (!m_pHost->IsGameMode())
        m_bModified = 1;
}

int32_t CQORLevel::RebuildAfterEdit()
{
    M3DOMWorld* world = SceneWorld(m_pHost);
    if (!m_pElementsRoot || !m_pBarRoot || !world)
        return 0;
    // The selection has to be back among the level's elements before the loop below, or its
    // unlocked pieces would miss the move to the bar.
    m_pHost->ReleaseSelection();
    AddSelectionToLevel();
    int32_t changes = 0;
    for (MO* element : Children(m_pElementsRoot)) {
        // Only unlocked elements go to the bar; the others stay on the board as fixed parts of the
        // puzzle.
        if (!element->UNLOCKED)
            continue;
        world->Reparent(m_pBarRoot, element);
        ++changes;
    }
    CLevelLinkCounts counts = DisconnectTree(m_pBarRoot);
    // Connector material comes from two sources, the links cut above and the connectors counted
    // here. The sums go back as dummies before RebuildBar, so that new dummies are merged, sorted
    // and laid out with the rest.
    const CLevelLinkCounts laid = RemoveBarConnectors(changes);
    counts.belts += laid.belts;
    counts.cables += laid.cables;
    counts.ropes += laid.ropes;
    ReturnConnectorsToBar(counts.belts, counts.cables, counts.ropes);
    RebuildBar();
    world->Refresh(nullptr);
    return changes;
}
