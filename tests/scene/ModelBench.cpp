/*
 * Gives scene tests a hidden window, a renderer on it and a resource handler, along with small
 * models generated on demand. A test describes a model by its tags, sphere radius and frame count;
 * the description is written to disk as a model file and then loaded through the handler like any
 * other resource. The three parts depend on each other, so they are set up as window, renderer,
 * handler and taken down in reverse. Failures during set-up or loading are recorded as test
 * failures without stopping the test.
 */
#include "ModelBench.h"

#include <gtest/gtest.h>

#include <unistd.h>

#include <cstdint>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <string>

#include "engine/render/GfxResource.h"
#include "engine/render/Nolt3D.h"
#include "testing/D3DTesting.h"

namespace {

const int kWindowSize = 64;

// Writes the bytes of the value as they lie in memory, so T must be a plain type without pointers,
// and the byte order is the host's.
template <class T>
void Put(std::ofstream& out, const T& value)
{
    out.write(reinterpret_cast<const char*>(&value), sizeof(value));
}

// A UKV1 file of version 2: one triangle per frame, the tags, and one collision sphere.
void WriteModelFile(const std::string& path, const std::vector<TagSpec>& tags, float sphereRadius, uint32_t frames)
{
    std::ofstream out(path, std::ios::binary);
    out.write("UKV1", 4);
    Put(out, uint32_t{2});
    const char reserved[64] = {};
    out.write(reserved, sizeof(reserved));
    for (uint32_t v : {frames, 1u, 3u, static_cast<uint32_t>(tags.size()), 0u})
        Put(out, v);
    for (uint32_t index : {0u, 1u, 2u})
        Put(out, index);
    for (uint32_t f = 0; f < frames; ++f) {
        // Each frame moves the triangle by 0.5 along x, so frame 2 is centred on 1.0 and frames
        // can be told apart by position.
        const float x = 0.5f * static_cast<float>(f);
        const float triangle[3][8] = {
            {x - 0.2f, -0.2f, 0, 0, 0, -1, 0, 0}, {x, 0.2f, 0, 0, 0, -1, 0, 1}, {x + 0.2f, -0.2f, 0, 0, 0, -1, 1, 0}};
        out.write(reinterpret_cast<const char*>(triangle), sizeof(triangle));
    }
    for (const TagSpec& tag : tags) {
        // The name field is always 16 bytes. At most 15 characters are copied into a zeroed
        // buffer, so longer names are cut and the rest is zeros.
        char name[16] = {};
        std::strncpy(name, tag.name, sizeof(name) - 1);
        out.write(name, sizeof(name));
    }
    // All tags of one frame come before those of the next, and each frame repeats the same
    // matrices: 2 frames with 3 tags give 6.
    for (uint32_t f = 0; f < frames; ++f) {
        for (const TagSpec& tag : tags) {
            // The direction fills the third row just as the tag gives it, without normalising, and
            // the position fills the fourth.
            const float m[16] = {1,
                                 0,
                                 0,
                                 0,
                                 0,
                                 1,
                                 0,
                                 0,
                                 tag.direction.x,
                                 tag.direction.y,
                                 tag.direction.z,
                                 0,
                                 tag.position.x,
                                 tag.position.y,
                                 tag.position.z,
                                 1};
            out.write(reinterpret_cast<const char*>(m), sizeof(m));
        }
    }
    Put(out, uint32_t{1});
    Put(out, uint32_t{0});
    const float sphere[4] = {0, 0, 0, sphereRadius};
    out.write(reinterpret_cast<const char*>(sphere), sizeof(sphere));
}

// Tests run side by side in one folder and may write the same model: each writes its own file and
// renames it over the model's, so that a reader never sees a half-written one.
void WriteModel(const std::string& path, const std::vector<TagSpec>& tags, float sphereRadius, uint32_t frames)
{
    const std::string temporary = path + "." + std::to_string(getpid()) + ".tmp";
    WriteModelFile(temporary, tags, sphereRadius, frames);
    // WriteModelFile has returned, so its stream is closed and the data complete. The temporary
    // name only adds a suffix to the path, which keeps both in one folder, where rename replaces
    // the old file in one step.
    EXPECT_EQ(std::rename(temporary.c_str(), path.c_str()), 0) << path;
}

}  // namespace

// Members are destroyed in reverse order, so the handler goes before the renderer whose address it
// was given.
struct ModelBench::Impl {
    HWND window = nullptr;
    Nolt3D renderer;
    CGfxHandler gfx;
};

ModelBench::ModelBench() : m_pImpl(new Impl)
{
    m_pImpl->window = platform::testing::CreateHiddenWindow(kWindowSize, kWindowSize);
    EXPECT_EQ(m_pImpl->renderer.Create(m_pImpl->window, kWindowSize, kWindowSize, 32, FALSE, D3DMULTISAMPLE_NONE, FALSE,
                                       4096, 4096, 256, nullptr, FALSE, FALSE),
              S_OK);
    m_pImpl->gfx.Init(&m_pImpl->renderer);
}

// The handler drops its resources while the device still exists, and the window goes last because
// the renderer was created on it.
ModelBench::~ModelBench()
{
    m_pImpl->gfx.Clear();
    m_pImpl->renderer.ReleaseDeviceObjects();
    platform::testing::DestroyHiddenWindow(m_pImpl->window);
}

Nolt3D* ModelBench::Renderer() { return &m_pImpl->renderer; }

CGfxHandler* ModelBench::Gfx() { return &m_pImpl->gfx; }

// The file must be written before GetOrLoad reads that name. After a failed load the null pointer
// is still returned, so a caller has to expect it.
CGfxResource* ModelBench::Model(const char* name, const std::vector<TagSpec>& tags, float sphereRadius, uint32_t frames)
{
    WriteModel(name, tags, sphereRadius, frames);
    CGfxResource* resource = m_pImpl->gfx.GetOrLoad(name, 1);
    EXPECT_NE(resource, nullptr) << name;
    return resource;
}
