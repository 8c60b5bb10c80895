// The element-rule tests' experiments: the level board of the level tests with element templates of
// the kinds under test (scene text through the real scripter, models with collision spheres and named
// points), the physics set-up and effects the run start makes, a real ODE world whose pairs always
// touch, and the scene step of the game logic (rules, two physics half-steps, after-physics rules).
#pragma once

#include <gtest/gtest.h>

#include <cmath>
#include <set>
#include <string>
#include <vector>

#include "scene/level/LevelFixture.h"
#include "scene/level/rules/ElementKinds.h"
#include "scene/physics/ClothList.h"
#include "scene/physics/PhysicsBody.h"
#include "scene/physics/PhysicsWorld.h"

namespace elementtest {

// One template: name, kind, and the blocks inside it (3D objects and child MOs) as scene text.
struct TemplateSpec {
    const char* name;
    int kind;
    std::string body;
};

// A 3D object block of a model with a VALUE.
inline std::string Part(const char* model, float value, const char* extra = "")
{
    return std::string("3DO part\n{\nMODEL ") + model + "\nVALUE " + std::to_string(value) + "\n" + extra + "}\n";
}

// A child MO block at a relative position.
inline std::string Child(const char* name, const std::string& inside, float x = 0.0f, float y = 0.0f)
{
    return std::string(name) + "\n{\nPOSREL " + std::to_string(x) + " " + std::to_string(y) + " 0\n" + inside + "}\n";
}

inline std::vector<TemplateSpec> Templates()
{
    return {
        {"tmo_ball_test", 14, Part("m_ball", 1.0f)},
        {"tmo_floor", 5, Part("m_floor", 0.0f)},
        {"tmo_goal", 8, Part("m_zone", 3.0f)},
        {"tmo_values", 5,
         Child("v05", Part("m_ball", 0.5f), -1.0f) + Child("v10", Part("m_ball", 1.0f), 0.0f) +
             Child("v15", Part("m_ball", 1.5f), 1.0f) + Child("v20", Part("m_ball", 2.0f), 2.0f) +
             Child("v30", Part("m_ball", 3.0f), 3.0f) + Child("v40", Part("m_ball", 4.0f), 4.0f)},
        {"tmo_twice", 1, Part("m_ball", 1.0f) + Part("m_ball", 1.0f, "POSREL 0.3 0 0\n")},
        {"tmo_crate", 1, Part("m_ball", 1.0f)},
        {"tmo_domino", 2, Part("m_ball", 1.0f)},
        {"tmo_weight", 69, Part("m_ball", 1.0f)},
        {"tmo_cage", 68, Part("m_catch", 1.0f)},
        {"tmo_balloon", 71, Part("m_balloon", 1.0f)},
        {"tmo_bomb", 77, Part("m_bomb", 1.0f)},
        {"tmo_pushbutton", 45,
         Part("m_mechanic", 0.0f) + Child("tmo_power_pushbutton_lever", Part("m_push", 1.0f), 0.2f)},
        {"tmo_trapdoor", 11,
         Part("m_mechanic", 0.0f) + Child("tmo_trap_door_lever", Part("m_ball", 1.0f), -0.5f) +
             Child("tmo_trap_door_board", Part("m_ball", 1.0f), 0.5f)},
        {"tmo_crossbow", 67,
         Part("m_aim", 0.0f) + Child("tmo_rope_crossbow_arrow", Part("m_bolt", 1.0f), 0.3f) +
             Child("trigger", Part("m_mechanic", 1.0f), -0.3f)},
        {"tmo_scissors", 65,
         Part("m_ball", 0.0f) + Child("blade_a", Part("m_blade", 1.0f)) + Child("blade_b", Part("m_ball", 1.0f))},
        {"tmo_catapult", 3, Part("m_ball", 0.0f) + Child("tmo_catapult_sling", Part("m_sling", 1.0f), 0.5f)},
        {"tmo_arm", 66, Part("m_ball", 0.0f) + Child("arm", Part("m_mount", 1.0f), 0.4f)},
        {"tmo_zeppelin", 62, Part("m_zeppelin", 1.0f) + Child("propeller", Part("m_aim", 2.0f), -0.4f)},
        {"tmo_candle", 0, Part("m_candle", 1.0f)},
        {"tmo_candle_tall", 46, Part("m_candle", 2.0f) + Part("m_ball", 2.0f) + Part("m_ball", 2.0f)},
        {"tmo_magnet", 7, Part("m_magnet", 0.0f)},
        {"tmo_flag", 60, Part("m_flag", 0.0f)},
        {"tmo_mill", 58, Part("m_wind", 0.0f)},
        {"tmo_pipe_whistle", 25, Part("m_ball", 0.0f) + Child("lever", Part("m_mechanic", 1.0f), 0.2f)},
        {"tmo_power_battery", 32, Part("m_battery", 0.0f)},
        {"tmo_power_lamp", 37, Part("m_lamp_through", 0.0f)},
        {"tmo_power_lamp_last", 37, Part("m_battery", 0.0f)},
    };
}

inline std::string TemplateScript()
{
    std::string s = "TEMPLATES\n{\n";
    for (const TemplateSpec& t : Templates())
        s += std::string(t.name) + "\n{\nID " + std::to_string(t.kind) + "\nBKS 1\n" + t.body + "}\n";
    return s + "}\n";
}

class ElementTest : public leveltest::LevelTest {
public:
    static constexpr double kStep = 0.01;

    ElementTest()
    {
        const D3DXVECTOR3 z(0, 0, 1);
        bench.Model("m_ball", {}, 0.1f);
        bench.Model("m_floor", {}, 2.0f);
        bench.Model("m_zone", {}, 0.3f);
        bench.Model("m_catch", {{"CatchPoint", {0, 0.2f, 0}, z}}, 0.1f);
        bench.Model("m_balloon", {{"WindLift", {0, -0.1f, 0}, z}, {"Explode", {0, 0, 0}, z}}, 0.1f);
        bench.Model("m_bomb", {{"HeatFuse", {0, 0.1f, 0}, z}, {"Explode", {0, 0, 0}, z}}, 0.1f);
        bench.Model("m_mechanic", {{"Mechanic01", {0, 0, 0}, z}, {"Mechanic02", {0.1f, 0, 0}, z}}, 0.1f);
        bench.Model("m_push", {{"Push", {0.1f, 0, 0}, z}}, 0.05f);
        bench.Model("m_aim", {{"Direction", {0, 0, 0}, {1, 0.5f, 0}}}, 0.1f);
        bench.Model("m_bolt", {{"Cut", {0.1f, 0, 0}, {1, 0, 0}}}, 0.05f);
        bench.Model("m_blade", {{"Mechanic01", {0, 0, 0}, z}, {"Cut01", {0, -0.3f, 0}, z}, {"Cut02", {0, 0.3f, 0}, z}},
                    0.1f);
        bench.Model("m_sling", {{"Mechanic01", {-0.2f, 0, 0}, z}, {"Ammo", {0.2f, 0, 0}, z}}, 0.1f);
        bench.Model("m_mount", {{"MountBar", {-0.2f, 0, 0}, z}}, 0.1f);
        bench.Model("m_zeppelin", {{"ForceLift", {0, 0.1f, 0}, z}, {"Mechanic", {-0.4f, 0, 0}, z}}, 0.2f);
        bench.Model("m_magnet", {{"MagneticN", {0.1f, 0, 0}, {1, 0, 0}}, {"MagneticS", {-0.1f, 0, 0}, {-1, 0, 0}}},
                    0.1f);
        bench.Model("m_flag", {{"Flag", {0, 0.5f, 0}, z}, {"WindProbe", {0, 0.5f, 0}, z}}, 0.1f);
        bench.Model("m_battery", {{"Power", {0, 0, 0}, z}}, 0.1f);
        bench.Model("m_lamp_through", {{"PowerA", {-0.1f, 0, 0}, z}, {"PowerB", {0.1f, 0, 0}, z}}, 0.1f);
        const std::string script = TemplateScript();
        EXPECT_GT(manager.GetScripter()->Parse(nullptr, script.c_str(), static_cast<int>(script.size()),
                                               M3DOMScripter::kModeCreate),
                  0);
        host.cloths = &cloths;
        physicsWorld.SetContactCallback([](CPhysicsContact*) -> int32_t { return 1; });
        level.m_nGoalsRequired = 1000;
    }

    ~ElementTest() override
    {
        level.Clear();
        physicsWorld.Clear();
        host.cloths = nullptr;
    }

    // What a run start does for the rules: effects, the start values (with the wind cones aimed and
    // the world cleared by the host), the elements' physics and the running flag.
    void StartRun()
    {
        level.CreateElementEffects(level.m_pElementsRoot);
        level.PrepareRun();
        level.m_nGoalsRequired = 1000;
        level.CreateElementPhysics();
        level.m_bRunning = 1;
    }

    // One scene step of the game logic.
    void Step()
    {
        host.totalTime += kStep;
        world->Update();
        level.UpdateElements();
        physicsWorld.Step(kStep / 2);
        physicsWorld.Step(kStep / 2);
        level.UpdateElementsAfterPhysics();
    }

    void Steps(int n)
    {
        for (int i = 0; i < n; ++i)
            Step();
    }

    std::set<const MO*> LiveMOs() { return leveltest::LiveMOs(world); }
    int DeadOwners() { return leveltest::DeadOwners(world, physicsWorld); }

    CClothList cloths;

    // The n-th body of the physics world.
    CPhysicsBody* BodyAt(int n)
    {
        auto* bodies = physicsWorld.GetBodies();
        POSITION p = bodies->GetHeadPosition();
        for (int i = 0; p && i < n; ++i)
            bodies->GetNext(p);
        return p ? bodies->GetNext(p) : nullptr;
    }

    int BodyCount() { return physicsWorld.GetBodies()->GetCount(); }

    // The hinges of a body as (low stop, high stop).
    static std::vector<std::pair<float, float>> HingeStops(CPhysicsBody* body)
    {
        std::vector<std::pair<float, float>> stops;
        dBodyID id = body ? body->GetBody() : nullptr;
        for (int i = 0; id && i < dBodyGetNumJoints(id); ++i) {
            dJointID j = dBodyGetJoint(id, i);
            if (dJointGetType(j) == dJointTypeHinge)
                stops.push_back({static_cast<float>(dJointGetHingeParam(j, dParamLoStop)),
                                 static_cast<float>(dJointGetHingeParam(j, dParamHiStop))});
        }
        return stops;
    }

    // Turns a body about z to an angle.
    static void TurnBody(CPhysicsBody* body, float angle)
    {
        dMatrix3 r;
        dRFromAxisAndAngle(r, 0, 0, 1, angle);
        dBodySetRotation(body->GetBody(), r);
    }
};

}  // namespace elementtest
