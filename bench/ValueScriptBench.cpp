// Loading every section of a value script of 2,000 and of 20,000 sections; the run ends by printing the
// ratio of the time per section of the two, which stays near 1 while loading is linear in the sections.
#include <benchmark/benchmark.h>

#include <filesystem>
#include <fstream>
#include <string>

#include "PerItemRatio.h"
#include "engine/script/ValueScript.h"

namespace {

void BM_LoadAllSections(benchmark::State& state)
{
    const int sections = static_cast<int>(state.range(0));
    const std::string path =
        (std::filesystem::temp_directory_path() / ("nolt_bench_" + std::to_string(sections) + ".vsc")).string();
    {
        std::ofstream out(path, std::ios::binary);
        out << CValueScript::kHeader << "\r\n\r\n";
        for (int i = 0; i < sections; ++i)
            out << "[SECTION_" << i << "]\r\nWidth = " << i << "\r\nName = \"part " << i << "\"\r\n\r\n";
    }
    for (auto _ : state) {
        CPointerList scripts(64);
        CValueScript::LoadAll(path.c_str(), &scripts);
        for (POSITION pos = scripts.GetHeadPosition(); pos;)
            delete static_cast<CValueScript*>(scripts.GetNext(pos));
    }
    std::filesystem::remove(path);
    state.SetItemsProcessed(state.iterations() * sections);
}
BENCHMARK(BM_LoadAllSections)->Arg(2000)->Arg(20000)->Unit(benchmark::kMillisecond);

}  // namespace

int main(int argc, char** argv)
{
    return bench::RunAndPrintRatio(argc, argv, "BM_LoadAllSections/20000", "BM_LoadAllSections/2000",
                                   "time per section, 20,000 against 2,000 sections");
}
