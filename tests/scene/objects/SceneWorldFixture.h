// Scene worlds of the scene tests, each with its own step time and total time: SceneWorldTest (without
// renderer or resources) and RenderedWorldTest (over the renderer and models of a ModelBench).
#pragma once

#include <gtest/gtest.h>

#include "ModelBench.h"
#include "scene/objects/M3DOMParticleList.h"
#include "scene/objects/M3DOMTagTypeList.h"
#include "scene/objects/M3DOMWorld.h"
#include "scene/objects/M3DObjectList.h"
#include "scene/objects/MO.h"

// A new MO named name, appended below parent (the world's root when null).
inline MO* AddMO(M3DOMWorld& world, const char* name, MO* parent = nullptr)
{
    MO* mo = world.CreateMO(name);
    (parent ? parent : world.GetRoot())->AddChild(mo);
    return mo;
}

class SceneWorldTest : public ::testing::Test {
protected:
    SceneWorldTest() : world(nullptr, nullptr, nullptr, nullptr, &frameTime, &totalTime, &tagTypes, &particles) {}

    MO* Add(const char* name, MO* parent = nullptr) { return AddMO(world, name, parent); }

    double frameTime = 0.01;
    double totalTime = 0.0;
    M3DOMTagTypeList tagTypes;
    M3DOMParticleList particles;
    M3DOMWorld world;
};

class RenderedWorldTest : public ::testing::Test {
protected:
    RenderedWorldTest()
        : world(bench.Gfx(), nullptr, bench.Renderer(), nullptr, &frameTime, &totalTime, &tagTypes, &particles),
          list(*world.GetObjectList())
    {}

    MO* Add(const char* name, MO* parent = nullptr) { return AddMO(world, name, parent); }

    ModelBench bench;  // first: the world draws with its renderer
    double frameTime = 0.01;
    double totalTime = 0.0;
    M3DOMTagTypeList tagTypes;
    M3DOMParticleList particles;
    M3DOMWorld world;
    M3DObjectList& list;
};

inline void ExpectVec(const D3DXVECTOR3& v, float x, float y, float z)
{
    EXPECT_FLOAT_EQ(v.x, x);
    EXPECT_FLOAT_EQ(v.y, y);
    EXPECT_FLOAT_EQ(v.z, z);
}
