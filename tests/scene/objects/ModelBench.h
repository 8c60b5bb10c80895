// Small models for the scene tests: a renderer, a gfx handler and models made on the spot, each with
// named tags and one collision sphere.
#pragma once

#include <d3dx8math.h>

#include <cstdint>
#include <memory>
#include <vector>

class CGfxHandler;
class CGfxResource;
class Nolt3D;

struct TagSpec {
    const char* name;
    D3DXVECTOR3 position;   // in model space
    D3DXVECTOR3 direction;  // the tag frame's z axis
};

class ModelBench {
public:
    ModelBench();
    ~ModelBench();

    Nolt3D* Renderer();
    CGfxHandler* Gfx();
    // A model resource named name: one triangle, the tags, and a collision sphere at the origin. Frame f
    // has the triangle moved by f x 0.5 along x; the tags stay.
    CGfxResource* Model(const char* name, const std::vector<TagSpec>& tags, float sphereRadius = 0.5f,
                        uint32_t frames = 1);

private:
    struct Impl;
    std::unique_ptr<Impl> m_pImpl;
};
