/*
 * Finds out which optional GL features the current context offers. DetectGLFeatures fetches the
 * extension string once, asks Has about each feature and passes the answer through Check, which
 * logs the fallback when it is absent. A context must be current before the call, since the
 * answers come from glGetString.
 */
#include "d3d8/GLFeatures.h"

#include <SDL.h>

#include <cstdio>
#include <cstring>
#include <string>

#include "d3d8/Control.h"
#include "d3d8/GL.h"

namespace d3d8 {
namespace {

// Matches whole names only. A plain substring search would also accept a longer name that contains
// this one, so both neighbours must be a space or an end of the string.
bool Listed(const char* extensions, const char* name)
{
    const size_t length = std::strlen(name);
    for (const char* at = extensions; (at = std::strstr(at, name)) != nullptr; at += length) {
        // The first test keeps at[-1] from reading before the string.
        const bool starts = at == extensions || at[-1] == ' ';
        const bool ends = at[length] == ' ' || at[length] == '\0';
        if (starts && ends)
            return true;
    }
    return false;
}

bool VersionAtLeast(int major, int minor)
{
    const char* version = reinterpret_cast<const char*>(glGetString(GL_VERSION));
    int haveMajor = 0, haveMinor = 0;
    // A missing or unreadable version counts as too old, which leaves the extension names to
    // decide.
    if (!version || std::sscanf(version, "%d.%d", &haveMajor, &haveMinor) != 2)
        return false;
    // The minor number matters only when the majors are equal: 4.1 satisfies 3.2.
    return haveMajor > major || (haveMajor == major && haveMinor >= minor);
}

// The feature is there when the driver lists its extension, one of the other names given, or has the
// GL version that made it core. A hidden extension hides the feature.
bool Has(const char* extensions, const char* name, const char* other = nullptr, int coreMajor = 0, int coreMinor = 0)
{
    // Hiding goes by the first name alone and is tested before the alternatives, so neither the
    // other name nor the version can bring the feature back.
    if (Control().hiddenExtensions.count(name))
        return false;
    return Listed(extensions, name) || (other && Listed(extensions, other)) ||
           (coreMajor > 0 && VersionAtLeast(coreMajor, coreMinor));
}

// Logs a missing feature with its fallback; returns whether it is there.
bool Check(bool found, const char* name, const char* fallback)
{
    if (!found)
        SDL_Log("Direct3D: the driver has no %s; %s", name, fallback);
    return found;
}

}  // namespace

GLFeatures DetectGLFeatures()
{
    const char* listed = reinterpret_cast<const char*>(glGetString(GL_EXTENSIONS));
    // glGetString returns null on failure; an empty list then lets the searches run and find
    // nothing.
    const char* extensions = listed ? listed : "";
    GLFeatures f;
    f.modulateAdd = Check(Has(extensions, "GL_ATI_texture_env_combine3"), "GL_ATI_texture_env_combine3",
                          "texture operations that multiply and add are drawn approximately");
    f.fogDistance = Check(Has(extensions, "GL_NV_fog_distance"), "GL_NV_fog_distance",
                          "range fog is drawn by the distance to the eye plane");
    f.anisotropy =
        Check(Has(extensions, "GL_EXT_texture_filter_anisotropic", "GL_ARB_texture_filter_anisotropic", 4, 6),
              "GL_EXT_texture_filter_anisotropic", "anisotropic filtering is linear filtering");
    f.s3tc = Check(Has(extensions, "GL_EXT_texture_compression_s3tc"), "GL_EXT_texture_compression_s3tc",
                   "DXT textures are decoded when they are uploaded");
    f.provokingVertex = Check(Has(extensions, "GL_EXT_provoking_vertex", "GL_ARB_provoking_vertex", 3, 2),
                              "GL_EXT_provoking_vertex", "flat-shaded faces take the colour of their last vertex");
    return f;
}

}  // namespace d3d8
