// Kinds of the steam, power and light bars made from the shipped templates of the game tree, linked at
// their own connection points and left to the level's step rules: what drives each one makes it do what
// its rule says.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "GameTree.h"
#include "scene/level/Level.h"
#include "scene/level/LevelTestHost.h"
#include "scene/objects/M3DOMWorld.h"
#include "scene/objects/M3DObject.h"
#include "scene/objects/MO.h"
#include "scene/physics/ConnectorList.h"
#include "scene/physics/PhysicsWorld.h"

namespace {

constexpr double kStep = 0.01;

class KindsDrivenTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        std::string error;
        ASSERT_TRUE(tree.Load(error)) << error;
        world = tree.Manager().GetSceneWorld();
        host = std::make_unique<LevelTestHost>(&tree.Manager());
        level = std::make_unique<CQORLevel>(host.get());
        host->physics = &physics;
        host->level = level.get();
        host->stepTime = kStep;
        MO* elements = world->CreateMO("level_elements");
        world->GetRoot()->AddChild(elements);
        level->m_pLevelRoot = elements;
        level->m_pElementsRoot = elements;
        level->m_bRunning = 1;
        level->m_nGoalsRequired = 1000;
    }

    void TearDown() override { physics.Clear(); }

    // A shipped template cloned onto the board at x, marked as a goal so that its rule's work is seen.
    MO* Place(const char* name, float x)
    {
        MO* e = tree.Manager().CloneMO(tree.Manager().GetTemplateWorld()->FindMO(name), world);
        EXPECT_NE(e, nullptr) << name;
        if (!e)
            return nullptr;
        level->m_pElementsRoot->AddChild(e);
        e->POS = D3DXVECTOR3(x, 0, 0);
        e->m_vPosTarget = e->POS;
        e->GOAL = 1;
        world->Refresh(nullptr);
        return e;
    }

    static CTag* Point(MO* e, const char* name)
    {
        CTag* t = e ? e->FindTagByName(name) : nullptr;
        EXPECT_NE(t, nullptr) << (e ? e->NAME : "none") << " has no point " << name;
        return t;
    }

    void Link(CTag* a, CTag* b)
    {
        ASSERT_TRUE(a && b);
        a->connected = b;
        b->connected = a;
        level->m_nConnectionEnds += 2;
    }

    void Run(int steps)
    {
        for (int i = 0; i < steps; ++i) {
            host->totalTime += kStep;
            level->UpdateElements();
            level->UpdateElementsAfterPhysics();
        }
    }

    GameTree tree;
    M3DOMWorld* world = nullptr;
    CPhysicsWorld physics;
    std::unique_ptr<LevelTestHost> host;
    std::unique_ptr<CQORLevel> level;
};

// The shipped switch is open: its lever stands at -1 until the player turns it on, as the game's on/off
// operation does.
TEST_F(KindsDrivenTest, ABatteryThroughASwitchDrivesAPowerUserOnlyOnceTheSwitchIsOn)
{
    const char* const users[] = {"tmo_power_lamp", "tmo_power_motor", "tmo_power_bell"};
    float x = 0.0f;
    for (const char* name : users) {
        SCOPED_TRACE(name);
        MO* battery = Place("tmo_power_battery", x);
        MO* gate = Place("tmo_power_switch", x + 0.5f);
        MO* user = Place(name, x + 1.0f);
        x += 3.0f;
        ASSERT_TRUE(battery && gate && user);
        Link(Point(battery, "Power"), Point(gate, "Power01"));
        Link(Point(gate, "Power02"), Point(user, "Power"));
        Run(5);
        EXPECT_EQ(Point(user, "Power")->connectorValue, 0.0f) << "the open switch stops the power";
        EXPECT_EQ(user->m_bEventGoalReached, 0);
        MO* lever = gate->FindByName("tmo_power_switch_lever", 0);
        ASSERT_NE(lever, nullptr);
        lever->ROT.x = 1.0f;
        Run(5);
        EXPECT_GT(Point(user, "Power")->connectorValue, 0.0f) << "the closed switch passes the power";
        EXPECT_EQ(user->m_bEventGoalReached, 1) << "the power user does its work";
        if (MO* rotor = user->FindByName("tmo_power_motor_rotor", 0)) {
            EXPECT_LT(rotor->m_vAngularVelocity.z, -0.5f) << "the motor turns";
        }
    }
}

}  // namespace
