// The experiment source reader of the lab builder over arbitrary text: it either reads an experiment
// whose statements hold what the reader promises, or refuses with a message naming the file.
#include <cmath>
#include <cstdint>
#include <string>

#include "ExperimentSource.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const std::string text(reinterpret_cast<const char*>(data), size);
    labsource::Experiment e;
    std::string error;
    if (!labsource::ParseExperiment(text, "fuzz.txt", e, error)) {
        if (error.compare(0, 9, "fuzz.txt:") != 0)
            __builtin_trap();
        return 0;
    }
    if (e.name.empty() || e.name.size() > static_cast<size_t>(labsource::kMaxName) || e.task.empty() ||
        e.timeAllowance < 1 || e.timeAllowance > labsource::kMaxTime || e.gravity < 0 || e.gravity > 2 ||
        e.background < 0 || e.background >= static_cast<int>(labsource::BackgroundNames().size()))
        __builtin_trap();
    for (const labsource::BarEntry& entry : e.bar)
        if (entry.count < 1 || entry.count > labsource::kMaxBarCount)
            __builtin_trap();
    for (const auto* list : {&e.scene, &e.solution})
        for (const labsource::Action& a : *list)
            if (!std::isfinite(a.x) || !std::isfinite(a.y) || (a.kind == labsource::Action::kFuze && a.fuze.size() < 2))
                __builtin_trap();
    return 0;
}
