// Applies arbitrary bytes as a saved scene text (update mode, below a level MO built from templates) and
// as a background scene (create mode), then writes the resulting tree back.
#include <cstddef>
#include <cstdint>

#include "scene/objects/M3DOMScripter.h"
#include "scene/objects/M3DOMWorld.h"
#include "scene/objects/M3DOManager.h"
#include "scene/objects/MO.h"

namespace {

const char kTemplates[] = "TEMPLATES\n{\n\ttmo_lever\n\t{\n\t\tID 7\n\t\t3DO to_lever\n\t\t{\n\t\t\tVALUE 3\n\t\t}\n"
                          "\t\tmo_handle\n\t\t{\n\t\t\tPOSREL 1 0 0\n\t\t}\n\t}\n}\n";

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size > (1u << 20))
        return 0;
    double frameTime = 0.01, totalTime = 0.0;
    M3DOManager manager(nullptr, nullptr, nullptr, nullptr, &frameTime, &totalTime);
    M3DOMScripter& scripter = *manager.GetScripter();
    // Texts that reach the limit take the refusing paths all the same, in a fraction of the time.
    scripter.SetObjectLimit(5000);
    scripter.Parse(nullptr, kTemplates, sizeof(kTemplates) - 1, M3DOMScripter::kModeCreate);
    M3DOMWorld& scene = *manager.GetSceneWorld();
    MO* level = scene.CreateMO("mo_game");
    scene.GetRoot()->AddChild(level);
    const char* text = reinterpret_cast<const char*>(data);
    scripter.Parse(level, text, static_cast<int>(size), M3DOMScripter::kModeUpdate);
    scripter.Parse(level, text, static_cast<int>(size), M3DOMScripter::kModeUpdate);
    scripter.Parse(nullptr, text, static_cast<int>(size), M3DOMScripter::kModeCreate);
    scene.Update();
    char* written = nullptr;
    scene.GetRoot()->Write(written, 0);
    delete[] written;
    return 0;
}
