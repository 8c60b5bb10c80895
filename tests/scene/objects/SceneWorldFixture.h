// A scene world without renderer or resources, with its own step time and total time.
#pragma once

#include <gtest/gtest.h>

#include "scene/objects/M3DOMParticleList.h"
#include "scene/objects/M3DOMTagTypeList.h"
#include "scene/objects/M3DOMWorld.h"
#include "scene/objects/MO.h"

class SceneWorldTest : public ::testing::Test {
protected:
    SceneWorldTest() : world(nullptr, nullptr, nullptr, nullptr, &frameTime, &totalTime, &tagTypes, &particles) {}

    // A new MO named name, appended below parent (the root when null).
    MO* Add(const char* name, MO* parent = nullptr)
    {
        MO* mo = world.CreateMO(name);
        (parent ? parent : world.GetRoot())->AddChild(mo);
        return mo;
    }

    double frameTime = 0.01;
    double totalTime = 0.0;
    M3DOMTagTypeList tagTypes;
    M3DOMParticleList particles;
    M3DOMWorld world;
};

inline void ExpectVec(const D3DXVECTOR3& v, float x, float y, float z)
{
    EXPECT_FLOAT_EQ(v.x, x);
    EXPECT_FLOAT_EQ(v.y, y);
    EXPECT_FLOAT_EQ(v.z, z);
}
