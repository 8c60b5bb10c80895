// Models for the game tests whose elements need bodies: a hidden window with a renderer and a gfx
// handler, and square models of one collision sphere written into the test's tree and loaded.
#pragma once

#include <gtest/gtest.h>

#include "DeviceFixture.h"
#include "ModelBytes.h"
#include "engine/render/GfxResource.h"
#include "engine/render/Nolt3D.h"

namespace game_models {

class ModelDevice {
public:
    ModelDevice() : m_Window(64, 64)
    {
        m_bReady = m_Renderer.Create(m_Window, 64, 64, 32, FALSE, D3DMULTISAMPLE_NONE, FALSE, 4096, 4096, 256, nullptr,
                                     FALSE, FALSE) == S_OK;
        if (m_bReady)
            m_Gfx.Init(&m_Renderer);
    }
    ~ModelDevice()
    {
        m_Gfx.Clear();
        m_Renderer.ReleaseDeviceObjects();
    }
    ModelDevice(const ModelDevice&) = delete;
    ModelDevice& operator=(const ModelDevice&) = delete;

    bool Ready() const { return m_bReady; }
    // A model of one triangle within a square of half size h and a collision sphere of radius r at its
    // origin; null when it did not load.
    CGfxResource* Sphere(const char* name, float h, float r)
    {
        if (!m_bReady)
            return nullptr;
        ModelBytes shape;
        shape.frames = 1;
        shape.tags = 0;
        shape.weights = 0;
        shape.boxes = 0;
        shape.geometry = {-h, -h, 0, 0, 0, -1, 0, 0, 0, h, 0, 0, 0, -1, 0, 1, h, -h, 0, 0, 0, -1, 1, 0};
        shape.sphereValues = {0, 0, 0, r};
        WriteModelFile(name, shape);
        return m_Gfx.GetOrLoad(name, 1);
    }

private:
    HiddenWindow m_Window;
    Nolt3D m_Renderer;
    CGfxHandler m_Gfx;
    bool m_bReady = false;
};

}  // namespace game_models
