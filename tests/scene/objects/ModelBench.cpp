/*
 * Builds small models in memory, writes them out as model files and loads them through a gfx
 * handler, so that scene tests need no stored assets. The constructor creates the renderer on a
 * hidden window and only then gives it to the handler. Model turns the tag specs into a ModelBytes
 * image, puts that on disk under the resource's name and has the handler load it from there. The
 * destructor goes the other way: the handler is cleared while the renderer still has its device
 * objects.
 */
#include "ModelBench.h"

#include <gtest/gtest.h>

#include <unistd.h>

#include <cstdint>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <string>

#include "DeviceFixture.h"
#include "ModelBytes.h"
#include "engine/render/GfxResource.h"
#include "engine/render/Nolt3D.h"
#include "testing/D3DTesting.h"

namespace {

const int kWindowSize = 64;

// A UKV1 image of version 2: one triangle per frame, the tags, and one collision sphere.
ModelBytes BenchModel(const std::vector<TagSpec>& tags, float sphereRadius, uint32_t frames)
{
    ModelBytes model;
    model.frames = frames;
    model.tags = static_cast<uint32_t>(tags.size());
    model.weights = 0;
    model.boxes = 0;
    for (uint32_t f = 0; f < frames; ++f) {
        const float x = 0.5f * static_cast<float>(f);
        // Three vertices of eight floats: a position, the direction 0, 0, -1 and a pair of 0s and
        // 1s. Frame 2 has x = 1, so its corners lie at 0.8, 1 and 1.2.
        model.geometry.insert(model.geometry.end(), {x - 0.2f, -0.2f, 0, 0, 0,        -1,    0, 0, x, 0.2f, 0, 0,
                                                     0,        -1,    0, 1, x + 0.2f, -0.2f, 0, 0, 0, -1,   1, 0});
        for (const TagSpec& tag : tags) {
            const D3DXVECTOR3& z = tag.direction;
            const D3DXVECTOR3& at = tag.position;
            // The rows are the x axis, y axis, z axis and position. Only the z row follows the
            // spec, so a direction of 0, 0, -1 gives a mirrored frame, not a turned one.
            model.tagMatrices.insert(model.tagMatrices.end(),
                                     {1, 0, 0, 0, 0, 1, 0, 0, z.x, z.y, z.z, 0, at.x, at.y, at.z, 1});
        }
    }
    for (const TagSpec& tag : tags)
        model.tagNames.push_back(tag.name);
    model.sphereValues = {0, 0, 0, sphereRadius};
    return model;
}

// Tests run side by side in one folder and may write the same model: each writes its own file and
// renames it over the model's, so that a reader never sees a half-written one.
void WriteModel(const std::string& path, const std::vector<TagSpec>& tags, float sphereRadius, uint32_t frames)
{
    const std::string temporary = path + "." + std::to_string(getpid()) + ".tmp";
    WriteModelFile(temporary, BenchModel(tags, sphereRadius, frames));
    EXPECT_EQ(std::rename(temporary.c_str(), path.c_str()), 0) << path;
}

}  // namespace

// Members are destroyed in reverse order, so the handler goes before the renderer it uses, and the
// window goes last.
struct ModelBench::Impl {
    HiddenWindow window{kWindowSize, kWindowSize};
    Nolt3D renderer;
    CGfxHandler gfx;
};

ModelBench::ModelBench() : m_pImpl(new Impl)
{
    EXPECT_EQ(m_pImpl->renderer.Create(m_pImpl->window, kWindowSize, kWindowSize, 32, FALSE, D3DMULTISAMPLE_NONE, FALSE,
                                       4096, 4096, 256, nullptr, FALSE, FALSE),
              S_OK);
    m_pImpl->gfx.Init(&m_pImpl->renderer);
}

ModelBench::~ModelBench()
{
    m_pImpl->gfx.Clear();
    m_pImpl->renderer.ReleaseDeviceObjects();
}

Nolt3D* ModelBench::Renderer() { return &m_pImpl->renderer; }

CGfxHandler* ModelBench::Gfx() { return &m_pImpl->gfx; }

CGfxResource* ModelBench::Model(const char* name, const std::vector<TagSpec>& tags, float sphereRadius, uint32_t frames)
{
    WriteModel(name, tags, sphereRadius, frames);
    CGfxResource* resource = m_pImpl->gfx.GetOrLoad(name, 1);
    EXPECT_NE(resource, nullptr) << name;
    return resource;
}
