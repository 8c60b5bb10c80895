// Models with collision shapes made on the spot (no device), a physics world whose contact callback
// makes every contact (or records every pair), and small pose helpers for the physics tests.
#pragma once

#include <gtest/gtest.h>

#include <d3dx8math.h>
#include <ode/ode.h>

#include <memory>
#include <vector>

#include "engine/render/Geometry.h"
#include "engine/render/Model.h"
#include "scene/physics/PhysicsBody.h"
#include "scene/physics/PhysicsWorld.h"

namespace physics_test {

inline OrientedBox Box(float x, float y, float hx, float hy)
{
    return AxisAlignedBox(D3DXVECTOR3(x, y, 0), hx, hy, 0.5f);
}

inline std::unique_ptr<CModel> MakeModel(const std::vector<CCollisionSphere>& spheres,
                                         const std::vector<OrientedBox>& boxes)
{
    auto model = std::make_unique<CModel>();
    model->SetCollisionShapes(spheres, boxes);
    return model;
}

inline D3DXMATRIX At(float x, float y, float z = 0.0f, float angleZ = 0.0f)
{
    D3DXMATRIX rotation, translation;
    D3DXMatrixRotationZ(&rotation, angleZ);
    D3DXMatrixTranslation(&translation, x, y, z);
    return rotation * translation;
}

inline int32_t AcceptAll(CPhysicsContact*) { return 1; }

// A world with a wide static floor whose top is at y = 0.
class PhysicsTest : public ::testing::Test {
protected:
    PhysicsTest()
        : floorModel(MakeModel({}, {Box(0, 0, 10.0f, 0.5f)})), ball(MakeModel({{0, 0, 0, 0.5f}}, {})),
          crate(MakeModel({}, {Box(0, 0, 0.4f, 0.3f)}))
    {
        world.SetContactCallback(AcceptAll);
    }

    CPhysicsBody* Floor(int32_t category = -1)
    {
        const D3DXMATRIX m = At(0, -0.5f);
        return world.AddBody(floorModel.get(), nullptr, 1, &m, category, 0);
    }
    CPhysicsBody* Dynamic(const CModel* model, float x, float y, int32_t category = -1, uint32_t mask = 0)
    {
        const D3DXMATRIX m = At(x, y);
        return world.AddBody(model, nullptr, 0, &m, category, mask);
    }
    void Run(int steps, double dt = 0.005)
    {
        for (int i = 0; i < steps; ++i)
            world.Step(dt);
    }
    static D3DXVECTOR3 Pos(const CPhysicsBody* body)
    {
        D3DXVECTOR3 p(0, 0, 0);
        body->GetPosition(&p);
        return p;
    }

    CPhysicsWorld world;
    std::unique_ptr<CModel> floorModel, ball, crate;
};

// Every contact the callback was asked about, and its answer.
inline std::vector<CPhysicsContact> g_RecordedContacts;
inline int32_t g_nRecordAnswer = 1;

inline int32_t RecordContact(CPhysicsContact* contact)
{
    g_RecordedContacts.push_back(*contact);
    return g_nRecordAnswer;
}

// The same world whose contact callback records every pair.
class RecordingPhysicsTest : public PhysicsTest {
protected:
    RecordingPhysicsTest()
    {
        g_RecordedContacts.clear();
        g_nRecordAnswer = 1;
        world.SetContactCallback(RecordContact);
    }
    static bool Touched(const CPhysicsBody* a, const CPhysicsBody* b)
    {
        for (const CPhysicsContact& c : g_RecordedContacts)
            if ((c.pBody1 == a && c.pBody2 == b) || (c.pBody1 == b && c.pBody2 == a))
                return true;
        return false;
    }
};

}  // namespace physics_test
