// Imports arbitrary bytes as an exported experiment into a small lab, with and without replacing.
#include "FuzzFile.h"

#include "engine/script/Lab.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const std::string path = WriteFuzzFile("fuzz.kve", data, size);
    CLab lab;
    lab.AddExperiment("First");
    lab.AddExperiment("Seed experiment");
    for (bool replace : {true, false}) {
        CMemoryChunk* imported = nullptr;
        CLabOwnerBlock owner;
        if (lab.LoadExperimentFile(path.c_str(), imported, &owner, sizeof owner, FuzzKey(), replace) > 0 &&
            (!imported || lab.IndexOf(imported) < 0 || lab.GetCurrentExperiment() != imported))
            __builtin_trap();
    }
    return 0;
}
