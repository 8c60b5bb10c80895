// The loose elements of the game tree, each dropped onto a floor from a little above it and left to the
// real physics for two seconds, come to rest on the floor, upright (balls just resting): their collision
// shapes carry them as their models show them. Elements whose parts are joined by their rules are left
// to the rules' own tests.
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <string>

#include "GameTree.h"
#include "engine/render/Model.h"
#include "scene/objects/M3DOMWorld.h"
#include "scene/objects/M3DObject.h"
#include "scene/objects/MO.h"
#include "scene/physics/PhysicsBody.h"
#include "scene/physics/PhysicsWorld.h"

namespace {

constexpr double kStep = 0.01;
constexpr int kSteps = 200;
constexpr float kDropHeight = 0.05f;

struct Dropped {
    const char* name;
    bool rolls;  // a ball may end at any angle
};

const Dropped kLoose[] = {{"tmo_crate", false},          {"tmo_domino", false},
                          {"tmo_plank", false},          {"tmo_barrel", false},
                          {"tmo_stone", false},          {"tmo_weight", false},
                          {"tmo_bucket", false},         {"tmo_cage", false},
                          {"tmo_spring", false},         {"tmo_ball_beach", true},
                          {"tmo_ball_basket", true},     {"tmo_ball_tennis", true},
                          {"tmo_ball_billiard", true},   {"tmo_ball_tabletennis", true},
                          {"tmo_ball_steel", true},      {"tmo_power_battery", false},
                          {"tmo_power_dynamite", false}, {"tmo_power_lamp", false},
                          {"tmo_power_solar", false},    {"tmo_light_pocket_lamp", false},
                          {"tmo_candle", false},         {"tmo_heat_dynamite", false},
                          {"tmo_heat_nitro", false},     {"tmo_heat_blowtorch", false},
                          {"tmo_heat_flask", false},     {"tmo_heat_bomb_6", true},
                          {"tmo_heat_bomb_3", true},     {"tmo_heat_bomb_1", true}};

TEST(DropTest, LooseElementsComeToRestUprightOnTheFloor)
{
    GameTree tree;
    std::string error;
    ASSERT_TRUE(tree.Load(error)) << error;
    M3DOMWorld* scene = tree.Manager().GetSceneWorld();
    CGfxResource* plane = tree.Gfx().GetOrLoad("data/models/test_plane.ukv", CGfxResource::kModel);
    ASSERT_TRUE(plane && plane->GetModel());
    for (const Dropped& d : kLoose) {
        SCOPED_TRACE(d.name);
        MO* element = tree.Manager().CloneMO(tree.Manager().GetTemplateWorld()->FindMO(d.name), scene);
        ASSERT_NE(element, nullptr) << d.name;
        scene->GetRoot()->AddChild(element);
        scene->Update();
        M3DObject* part = element->GetO(0);
        ASSERT_TRUE(part && part->GetModel()) << d.name;
        D3DXVECTOR3 low, high;
        part->GetModel()->GetBoundingBox(&low, &high, 0);
        CPhysicsWorld physics;
        physics.SetGravity(-9.81f);
        // Every touching pair makes contact, as the game's callback lets all but its special cases do.
        physics.SetContactCallback([](CPhysicsContact*) -> int32_t { return 1; });
        D3DXMATRIX identity, start;
        D3DXMatrixIdentity(&identity);
        D3DXMatrixTranslation(&start, 0, kDropHeight - low.y, 0);
        ASSERT_NE(physics.AddBody(plane->GetModel(), nullptr, 1, &identity, -1, 0), nullptr);
        CPhysicsBody* body = physics.AddBody(part->GetModel(), element, 0, &start, -1, 0);
        ASSERT_NE(body, nullptr) << d.name << ": its collision shapes give no body";
        body->SetBounce(0.1f);
        body->SetFriction(0.6f);
        for (int i = 0; i < kSteps; ++i)
            physics.Step(kStep);
        D3DXVECTOR3 position, velocity;
        body->GetPosition(&position);
        body->GetLinearVel(&velocity);
        EXPECT_NEAR(position.y + low.y, 0.0f, d.rolls ? 0.02f : 0.04f) << d.name << " lies on the floor";
        EXPECT_LT(std::fabs(velocity.y), 0.05f) << d.name << " has come to rest";
        if (!d.rolls) {
            EXPECT_LT(std::fabs(body->GetAngleZ()), 0.2f) << d.name << " stands upright";
        }
        scene->GetRoot()->RemoveChild(element, 1);
    }
}

}  // namespace
