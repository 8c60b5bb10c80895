// Fuzz target: any byte string handed to the UKV1 reader is either read or refused with a message.
#include <cstddef>
#include <cstdint>
#include <string>

#include "engine/render/ModelData.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    CModelData model;
    std::string error;
    if (model.Parse(data, size, error)) {
        // Whatever was read must be internally consistent.
        const CModelHeader& h = model.header;
        if (model.indices.size() != size_t(h.faceCount) * 3 ||
            model.vertices.size() != size_t(h.frameCount) * h.vertexCount ||
            model.tagMatrices.size() != size_t(h.tagCount) * h.frameCount)
            __builtin_trap();
        for (uint16_t index : model.indices)
            if (index >= h.vertexCount)
                __builtin_trap();
    } else if (error.empty()) {
        __builtin_trap();
    }
    return 0;
}
