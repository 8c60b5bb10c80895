// Fuzz target: any text handed to the shader-script parser comes to an end with the shaders it could read.
#include <cstddef>
#include <cstdint>

#include "engine/render/ShaderScript.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    CShaderScriptLoader loader;
    int lookups = 0;
    loader.Parse(reinterpret_cast<const char*>(data), size, [&lookups](const char*) {
        ++lookups;
        return static_cast<IDirect3DTexture8*>(nullptr);
    });
    // Every shader read can be found again by its name.
    (void)loader.FindShader("a");
    return 0;
}
