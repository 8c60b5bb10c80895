// Loads arbitrary bytes as a lab file and reads out every experiment it kept.
#include "FuzzFile.h"

#include "engine/script/Lab.h"

#include <vector>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    WriteFuzzFile("fuzz.kvl", data, size);
    CLab lab;
    // Load is given only the bare name, so folder and extension must match the file written above.
    lab.SetDirectory(FuzzFolder().c_str());
    lab.SetExtension(".kvl");
    CLabOwnerBlock owner;
    lab.Load("fuzz", &owner, sizeof owner, FuzzKey());
    for (int32_t i = 0; i < lab.GetExperimentCount(); ++i) {
        CMemoryChunk* experiment = lab.GetExperiment(i);
        // The extra byte keeps the buffer non-empty for an empty experiment and makes Read ask for
        // one byte more than the chunk holds.
        std::vector<uint8_t> bytes(experiment->GetLength() + 1);
        experiment->Seek(0);
        experiment->Read(bytes.data(), static_cast<uint32_t>(bytes.size()));
        lab.FindExperiment(experiment->GetName(), experiment);
    }
    lab.GetLastUnlocked();
    return 0;
}
