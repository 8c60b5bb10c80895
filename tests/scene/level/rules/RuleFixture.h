// The rule tests' board: elements made on the spot from small models with named points, real bodies
// in a real physics world, cones placed by hand where the effect set-up would put them, and a host
// that answers the hammer reach and records the elements it switched.
#pragma once

#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdio>
#include <memory>
#include <set>
#include <string>
#include <vector>

#include "../LevelFixture.h"
#include "engine/core/Vec3Array.h"
#include "engine/render/Shader.h"
#include "engine/render/ShaderScript.h"
#include "scene/level/Level.h"
#include "scene/level/LevelTestHost.h"
#include "scene/level/WindCone.h"
#include "scene/level/rules/ElementKinds.h"
#include "scene/objects/M3DOMTagTypeList.h"
#include "scene/objects/M3DOMWorld.h"
#include "scene/objects/M3DOManager.h"
#include "scene/objects/M3DObject.h"
#include "scene/objects/MO.h"
#include "scene/objects/ModelBench.h"
#include "scene/physics/ConnectorList.h"
#include "scene/physics/EffectCone.h"
#include "scene/physics/PhysicsBody.h"
#include "scene/physics/PhysicsWorld.h"

namespace ruletest {

// Directions of points: out of the board, along x and up.
const D3DXVECTOR3 kZ(0, 0, 1);
const D3DXVECTOR3 kX(1, 0, 0);
const D3DXVECTOR3 kUp(0, 1, 0);

class RuleHost : public LevelTestHost {
public:
    using LevelTestHost::LevelTestHost;
    float GetHammerReach() override { return hammerReach; }
    // Switching a candle puts it out or lights it.
    void SwitchElementOnOff(MO* e) override
    {
        switched.push_back(e);
        e->VALF = e->VALF != 0.0f ? 0.0f : 1.0f;
    }

    // The lightning arc: a short line upwards from where it starts.
    CVec3Array* GetArcPoints() override { return &arc; }
    void BuildLightningArc(float t, const D3DXVECTOR3& origin, CVec3Array* points) override
    {
        arcTimes.push_back(t);
        points->Reset();
        for (int i = 0; i < 4; ++i)
            points->Add(origin + D3DXVECTOR3(0, 0.1f * static_cast<float>(i), 0));
    }

    float hammerReach = 0.0f;
    std::vector<MO*> switched;
    CVec3Array arc;
    std::vector<float> arcTimes;
};

class RuleTest : public ::testing::Test {
public:
    static constexpr double kStep = 0.01;

    RuleTest()
        : manager(bench.Gfx(), &shaders, bench.Renderer(), nullptr, &host.stepTime, &host.totalTime),
          connectorList(bench.Renderer(), nullptr), host(&manager), level(&host)
    {
        RegisterGameTagTypes(*manager.GetTagTypes());
        world = manager.GetSceneWorld();
        host.connectors = &connectorList;
        host.physics = &physicsWorld;
        host.level = &level;
        host.stepTime = kStep;
        MO* elements = world->CreateMO("level_elements");
        world->GetRoot()->AddChild(elements);
        level.m_pLevelRoot = elements;
        level.m_pElementsRoot = elements;
        level.m_bRunning = 1;
        level.m_nGoalsRequired = 1000;
    }

    ~RuleTest() override
    {
        physicsWorld.Clear();
        for (const std::string& name : m_Models)
            std::remove(name.c_str());
    }

    // An element on the board (or a part under parent, at a relative position) with a model of its
    // own that has the points.
    MO* Make(const char* name, int kind, const std::vector<TagSpec>& points, D3DXVECTOR3 at, MO* parent = nullptr)
    {
        MO* mo = world->CreateMO(name);
        mo->ID = kind;
        if (parent) {
            parent->AddChild(mo);
            mo->m_bRelativePosition = 1;
            mo->POSREL = at;
            mo->m_vPosRelTarget = at;
        } else {
            level.m_pElementsRoot->AddChild(mo);
            mo->BKS = 1;
            mo->GOAL = 1;
            mo->POS = at;
            mo->m_vPosTarget = at;
        }
        const std::string model = NewModel(points);
        M3DObject* o = mo->AddO("part", model.c_str(), D3DXVECTOR3(0, 0, 0));
        EXPECT_NE(o, nullptr);
        if (o)
            o->LoadTags(manager.GetTagTypes());
        world->Refresh(nullptr);
        return mo;
    }

    MO* Part(MO* parent, const char* name, const std::vector<TagSpec>& points, D3DXVECTOR3 at = {0, 0, 0})
    {
        return Make(name, 0, points, at, parent);
    }

    // A second 3D object of an MO, with a shader of one pass held by the object.
    M3DObject* ShadedObject(MO* mo, const std::vector<TagSpec>& points = {})
    {
        const std::string model = NewModel(points);
        M3DObject* o = mo->AddO("shaded", model.c_str(), D3DXVECTOR3(0, 0, 0));
        o->LoadTags(manager.GetTagTypes());
        o->m_pShader = new CShader();
        o->m_pShader->GetPasses().InsertCopy(CShaderPass());
        o->m_pShader->GetPasses().InsertCopy(CShaderPass());
        o->m_bOwnsShader = 1;
        return o;
    }

    static CTag* Point(MO* mo, const char* name) { return mo->FindTagByName(name); }

    void Link(CTag* a, CTag* b) { leveltest::LinkPoints(level, a, b); }

    // A real body for the MO's first 3D object.
    CPhysicsBody* Body(MO* mo, int32_t staticFlag = 1)
    {
        world->Refresh(nullptr);
        M3DObject* o = mo->GetO(0);
        o->UpdateWorldMatrix();
        mo->m_pPhysicsBody = physicsWorld.AddBody(o->GetModel(), mo, staticFlag, &o->m_mWorld, 0, 0);
        EXPECT_NE(mo->m_pPhysicsBody, nullptr);
        return mo->m_pPhysicsBody;
    }

    // A cone at a point, aimed along the point's direction.
    static void Aim(CEffectCone* cone, const CTag* point, float halfAngle, float length, float range)
    {
        cone->SetHalfAngle(halfAngle);
        cone->SetLength(length);
        cone->SetRange(range);
        cone->SetDirection(point->direction);
        cone->SetOrigin(point->position);
    }

    // The force cone a wind maker keeps at a wind point, with its force field.
    CEffectCone* WindAt(CTag* point, float halfAngle = 30.0f, float length = 0.2f, float range = 2.0f)
    {
        windCones.push_back(std::make_unique<CWindCone>());
        CWindCone* wind = windCones.back().get();
        Aim(wind->m_pCone, point, halfAngle, length, range);
        point->secondSlot = wind;
        physicsWorld.AddForceField(wind->m_pCone, 0.0f, 1);
        return wind->m_pCone;
    }

    // A plain cone in one of a point's slots.
    CEffectCone* ConeAt(CTag* point, bool effectSlot, float halfAngle, float length, float range, float sign = 1.0f)
    {
        cones.push_back(std::make_unique<CEffectCone>());
        CEffectCone* cone = cones.back().get();
        CTag aimed = *point;
        aimed.direction = point->direction * sign;
        Aim(cone, &aimed, halfAngle, length, range);
        (effectSlot ? point->firstSlot : point->secondSlot) = cone;
        return cone;
    }

    float Intensity(const CEffectCone* cone, const D3DXVECTOR3& at)
    {
        float i = 0.0f;
        D3DXVECTOR3 direction;
        cone->GetIntensity2D(at, &i, &direction);
        return i;
    }

    void Tick() { host.totalTime += kStep; }

    // Bodies of the physics world whose owner is no longer in the scene.
    int DeadOwners() { return leveltest::DeadOwners(world, physicsWorld); }

    int BodyCount() { return physicsWorld.GetBodies()->GetCount(); }

    ModelBench bench;
    CShaderScriptLoader shaders;
    M3DOManager manager;
    CPhysicsWorld physicsWorld;
    CConnectorList connectorList;
    RuleHost host;
    CQORLevel level;
    M3DOMWorld* world = nullptr;
    std::vector<std::unique_ptr<CWindCone>> windCones;
    std::vector<std::unique_ptr<CEffectCone>> cones;

private:
    // A model file of its own: tests run side by side in one folder and each writes its models there.
    std::string NewModel(const std::vector<TagSpec>& points)
    {
        m_Models.push_back("m_rule" + std::to_string(getpid()) + "_" + std::to_string(m_Models.size()));
        bench.Model(m_Models.back().c_str(), points, 0.05f);
        return m_Models.back();
    }

    std::vector<std::string> m_Models;
};

}  // namespace ruletest
