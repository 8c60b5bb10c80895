// Restores a level from arbitrary bytes as a level stream (an experiment of a lab or an exported one),
// then writes the level back and restores what was written, which must be accepted.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>

#include "engine/script/MemoryChunk.h"
#include "scene/level/Level.h"
#include "scene/objects/M3DOMScripter.h"
#include "scene/objects/M3DOMTagTypeList.h"
#include "scene/objects/M3DOMWorld.h"
#include "scene/objects/M3DOManager.h"
#include "scene/objects/MO.h"
#include "tests/scene/level/LevelTestHost.h"

namespace {

// The smallest scene this target needs: two templates, and the named objects that are looked up
// below and given to the host and the level.
const char kScene[] = "TEMPLATES\n{\n\ttmo_block\n\t{\n\t\tID 14\n\t\tBKS 1\n\t\t3DO body\n\t\t{\n\t\t}\n\t}\n"
                      "\ttmo_fuze\n\t{\n\t\tBKS 1\n\t}\n}\n"
                      "mo_game\n{\n\tlevel\n\t{\n\t\tlevel_elements\n\t\t{\n\t\t}\n\t\tlevel_bar\n\t\t{\n\t\t}\n\t}\n"
                      "\telement_bars\n\t{\n\t\ttmo_block\n\t\t{\n\t\t}\n\t}\n}\n";

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    // Inputs above 1,048,576 bytes are skipped, which bounds the time and memory of one run.
    if (size > (1u << 20))
        return 0;
    double frameTime = 0.01, totalTime = 0.0;
    M3DOManager manager(nullptr, nullptr, nullptr, nullptr, &frameTime, &totalTime);
    manager.GetTagTypes()->Add("Rope", 253, 0);
    // The length leaves out the terminating null. Parsing comes first because the FindMO calls
    // below look for objects this text creates.
    manager.GetScripter()->Parse(nullptr, kScene, sizeof(kScene) - 1, M3DOMScripter::kModeCreate);
    M3DOMWorld* world = manager.GetSceneWorld();
    LevelTestHost host(&manager);
    host.gameMO = world->FindMO("mo_game");
    host.elementBars = world->FindMO("element_bars");
    CQORLevel level(&host);
    // Host and level refer to each other, so the host is built first and learns of the level
    // afterwards.
    host.level = &level;
    level.m_pLevelRoot = world->FindMO("level");
    level.m_pElementsRoot = world->FindMO("level_elements");
    level.m_pBarRoot = world->FindMO("level_bar");

    CMemoryChunk input(&host.scrambler);
    if (size)
        input.Write(data, static_cast<uint32_t>(size));
    // Refusing the input is a valid outcome; only a level that was accepted has to survive the
    // round trip.
    if (level.Restore(&input) > 0) {
        CMemoryChunk written(&host.scrambler);
        // The order matters: the save fills written before the second Restore reads it, and a
        // failed save skips that Restore and aborts.
        if (level.SaveToStream(&written) <= 0 || level.Restore(&written) <= 0)
            std::abort();
    }
    level.Clear();
    return 0;
}
