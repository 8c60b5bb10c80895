// Writing a scene of 250 and of 2,500 MOs; the run ends by printing the ratio of the time per MO of the two,
// which stays near 1 while the writer is linear in the size of the scene.
#include <benchmark/benchmark.h>

#include <string>

#include "PerItemRatio.h"
#include "scene/objects/M3DOMParticleList.h"
#include "scene/objects/M3DOMTagTypeList.h"
#include "scene/objects/M3DOMWorld.h"
#include "scene/objects/MO.h"

namespace {

void BM_WriteScene(benchmark::State& state)
{
    double frameTime = 0.01, totalTime = 0;
    M3DOMTagTypeList tagTypes;
    M3DOMParticleList particles;
    M3DOMWorld world(nullptr, nullptr, nullptr, nullptr, &frameTime, &totalTime, &tagTypes, &particles);
    MO* level = world.CreateMO("mo_level");
    world.GetRoot()->AddChild(level);
    const int count = static_cast<int>(state.range(0));
    for (int i = 0; i < count; ++i) {
        MO* mo = world.CreateMO(("tmo_part_" + std::to_string(i)).c_str());
        mo->POS = D3DXVECTOR3(static_cast<float>(i), 0.5f, 0);
        mo->ID = i;
        level->AddChild(mo);
    }
    size_t bytes = 0;
    for (auto _ : state) {
        char* text = nullptr;
        level->Write(text, 0);
        bytes = std::char_traits<char>::length(text);
        delete[] text;
    }
    state.SetItemsProcessed(state.iterations() * count);
    state.counters["bytes"] = static_cast<double>(bytes);
}
BENCHMARK(BM_WriteScene)->Arg(250)->Arg(2500)->Unit(benchmark::kMillisecond);

}  // namespace

int main(int argc, char** argv)
{
    return bench::RunAndPrintRatio(argc, argv, "BM_WriteScene/2500", "BM_WriteScene/250",
                                   "time per MO, 2,500 against 250 MOs");
}
