// The optional GL extensions the device draws with, found once when a device is created.
#pragma once

namespace d3d8 {

struct GLFeatures {
    bool modulateAdd = true;      // GL_ATI_texture_env_combine3: GL_MODULATE_ADD_ATI combiners
    bool fogDistance = true;      // GL_NV_fog_distance: range-based fog
    bool anisotropy = true;       // GL_EXT_texture_filter_anisotropic
    bool s3tc = true;             // GL_EXT_texture_compression_s3tc: DXT textures
    bool provokingVertex = true;  // GL_EXT_provoking_vertex: flat colour from the first vertex
};

// Reads the extensions of the current context (the test control surface may hide some) and logs each one
// missing with the fallback taken.
GLFeatures DetectGLFeatures();

}  // namespace d3d8
