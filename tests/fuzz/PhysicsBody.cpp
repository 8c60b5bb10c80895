// Fuzz target: the collision shapes of any readable UKV1 file become physics bodies (dynamic and static)
// or are refused with a log line, and a short run over them never ends the process.
#include <cstddef>
#include <cstdint>
#include <string>

#include "engine/render/Geometry.h"
#include "engine/render/Model.h"
#include "engine/render/ModelData.h"
#include "scene/physics/PhysicsBody.h"
#include "scene/physics/PhysicsWorld.h"

namespace {

int32_t AcceptAll(CPhysicsContact*) { return 1; }

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    CModelData parsed;
    std::string error;
    if (!parsed.Parse(data, size, error))
        return 0;
    CModel model, floor;
    model.SetCollisionShapes(parsed.spheres, parsed.boxes);
    floor.SetCollisionShapes({}, {AxisAlignedBox(D3DXVECTOR3(0, 0, 0), 10.0f, 0.5f, 0.5f)});
    CPhysicsWorld world;
    world.SetContactCallback(AcceptAll);
    D3DXMATRIX at, turn, placed;
    D3DXMatrixTranslation(&at, 0, -0.5f, 0);
    world.AddBody(&floor, nullptr, 1, &at, -1, 0);
    D3DXMatrixRotationZ(&turn, 0.5f);
    D3DXMatrixTranslation(&at, 0.5f, 1.0f, 0.2f);
    placed = turn * at;
    CPhysicsBody* dynamic = world.AddBody(&model, nullptr, 0, &placed, -1, 0);
    D3DXMatrixTranslation(&at, 3.0f, 0, 0);
    CPhysicsBody* fixed = world.AddBody(&model, nullptr, 1, &at, -1, 0);
    if (fixed) {
        fixed->SetJoinable(1);
        if (dynamic)
            world.AddHinge(fixed, dynamic, D3DXVECTOR3(2.0f, 0.5f, 0), 1.0f, 1, -0.2f, 0.2f);
    }
    for (int i = 0; i < 30; ++i)
        world.Step(0.005);
    if (dynamic)
        dynamic->SetDensity(2.0f);
    world.Step(0.005);
    return 0;
}
