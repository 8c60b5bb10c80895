// The level tests' board: small models with rope, power, wheel and gear points, a template set of
// elements, dummies, backgrounds and a plank, the game's scene objects ("mo_game" with the level,
// "mo_background", "element_bars" and a selection container), a connector list, and a level with its
// test host. Helpers place elements, link points and save or restore level streams.
#pragma once

#include <gtest/gtest.h>

#include <cstring>
#include <set>
#include <string>
#include <vector>

#include "GameTagTypes.h"
#include "engine/render/ShaderScript.h"
#include "engine/script/MemoryChunk.h"
#include "scene/level/Level.h"
#include "scene/level/LevelTestHost.h"
#include "scene/objects/M3DOMScripter.h"
#include "scene/objects/M3DOMTagTypeList.h"
#include "scene/objects/M3DOMWorld.h"
#include "scene/objects/M3DOManager.h"
#include "scene/objects/M3DObject.h"
#include "scene/objects/M3DObjectList.h"
#include "scene/objects/MO.h"
#include "scene/objects/ModelBench.h"
#include "scene/physics/ConnectorList.h"
#include "scene/physics/PhysicsBody.h"
#include "scene/physics/PhysicsWorld.h"
#include "scene/physics/Rope.h"

namespace leveltest {

using Bytes = std::vector<uint8_t>;

inline const char* const kBackgroundNames[] = {
    "tmo_background_bricks",  "tmo_background_concrete", "tmo_background_paper",  "tmo_background_wall_paper",
    "tmo_background_metal",   "tmo_background_schist",   "tmo_background_cork",   "tmo_background_pool",
    "tmo_background_dungeon", "tmo_background_ingrain",  "tmo_background_marble", "tmo_background_moon",
    "tmo_background_space",   "tmo_background_metal3"};

// The element templates and the game's scene objects, as the game's start-up scripts would give them.
inline std::string FixtureScript()
{
    std::string s = "TEMPLATES\n{\n";
    auto element = [&](const char* name, int kind, const char* model, const char* extra = "") {
        s += std::string("\t") + name + "\n\t{\n\t\tID " + std::to_string(kind) + "\n\t\tBKS 1\n" + extra;
        if (model)
            s += std::string("\t\t3DO body\n\t\t{\n\t\t\tMODEL ") + model + "\n\t\t}\n";
        s += "\t}\n";
    };
    element("tmo_block", 14, "m_block");
    element("tmo_hook", 15, "m_hook",
            "\t\tmo_arm\n\t\t{\n\t\t\tPOSREL 0.5 0 0\n\t\t\t3DO arm\n\t\t\t{\n"
            "\t\t\t\tMODEL m_hook\n\t\t\t}\n\t\t}\n");
    element("tmo_gear", 16, "m_gear", "\t\tTAGSNAP 1\n");
    element("tmo_zone", 8, "m_block");
    element("tmo_marker", 9, "m_block");
    element("tmo_power_plug", 0, "m_block");
    element("tmo_fuze", 0, nullptr);
    element("tmo_fuze_dummy", 0, "m_block");
    element("tmo_rope_dummy", 0, "m_block");
    element("tmo_belt_dummy", 0, "m_block");
    element("tmo_power_plug_dummy", 0, "m_block");
    element("tmo_arrow_up", 0, "m_block");
    element("tmo_candle_small", 0, "m_candle");
    element("tmo_windmill", 58, "m_wind");
    element("tmo_blower", 61, "m_wind");
    element("tmo_offset", 0, nullptr, "\t\t3DO body\n\t\t{\n\t\t\tMODEL m_block\n\t\t\tPOSREL 0.3 0.1 0\n\t\t}\n");
    element("Tmo_Zebra", 0, "m_block");
    for (const char* name : kBackgroundNames)
        element(name, 0, "m_block");
    s += "\ttmo_plank\n\t{\n\t\t3DO to_level_bar_board\n\t\t{\n\t\t\tMODEL m_plank\n\t\t}\n\t}\n}\n";
    s += "mo_game\n{\n\tlevel\n\t{\n\t\tlevel_elements\n\t\t{\n\t\t}\n\t\tlevel_bar\n\t\t{\n\t\t\tPOS 4 2.2 "
         "0\n\t\t\tBKS 6\n\t\t}\n\t}\n"
         "\tmo_background\n\t{\n\t}\n\tmo_selection\n\t{\n\t}\n\telement_bars\n\t{\n"
         "\t\tcat_tools\n\t\t{\n\t\t\tBKS 2\n\t\t\tVALN 2\n"
         "\t\t\ttmo_block\n\t\t\t{\n\t\t\t}\n\t\t\ttmo_offset\n\t\t\t{\n\t\t\t}\n\t\t\ttmo_hook\n\t\t\t{\n\t\t\t}"
         "\n\t\t\ttmo_arrow_up\n\t\t\t{\n\t\t\t}\n"
         "\t\t\ttmo_fuze_dummy\n\t\t\t{\n\t\t\t}\n\t\t\ttmo_rope_dummy\n\t\t\t{\n\t\t\t}\n"
         "\t\t\ttmo_belt_dummy\n\t\t\t{\n\t\t\t}\n\t\t\ttmo_power_plug_dummy\n\t\t\t{\n\t\t\t}\n\t\t}\n"
         "\t\tcat_light\n\t\t{\n\t\t\tBKS 2\n\t\t\tVALN 1\n"
         "\t\t\ttmo_candle_small\n\t\t\t{\n\t\t\t}\n\t\t\tTmo_Zebra\n\t\t\t{\n\t\t\t}\n\t\t}\n\t}\n}\n";
    return s;
}

// Two points snapped to each other, as the level's links leave them.
inline void LinkPoints(CQORLevel& level, CTag* a, CTag* b)
{
    a->connected = b;
    b->connected = a;
    level.m_nConnectionEnds += 2;
}

// Every MO of the scene world, to tell live owners from dead ones without touching them.
inline std::set<const MO*> LiveMOs(M3DOMWorld* world)
{
    std::set<const MO*> live;
    std::vector<MO*> open{world->GetRoot()};
    while (!open.empty()) {
        MO* mo = open.back();
        open.pop_back();
        live.insert(mo);
        for (int i = 0; i < mo->GetChildCount(); ++i)
            open.push_back(mo->GetChild(i));
    }
    return live;
}

// Bodies of the physics world whose owner is no longer in the scene world.
inline int DeadOwners(M3DOMWorld* world, CPhysicsWorld& physics)
{
    const std::set<const MO*> live = LiveMOs(world);
    int dead = 0;
    for (CPhysicsBody* body : *physics.GetBodies())
        dead += live.count(body->GetOwner()) ? 0 : 1;
    return dead;
}

class LevelTest : public ::testing::Test {
public:
    LevelTest()
        : manager(bench.Gfx(), &shaders, bench.Renderer(), nullptr, &host.stepTime, &host.totalTime),
          connectorList(bench.Renderer(), nullptr), host(&manager), level(&host)
    {
        RegisterGameTagTypes(*manager.GetTagTypes());
        bench.Model("m_block", {});
        bench.Model("m_plank", {});
        bench.Model("m_hook", {{"RopeEnd", {0, 0.2f, 0}, {0, 0, 1}},
                               {"PowerIn", {0.2f, 0, 0}, {0, 0, 1}},
                               {"WheelHub", {0, 0, 0}, {0, 0, 1}}});
        bench.Model("m_candle", {{"HeatTop", {0, 0.3f, 0}, {0, 1, 0}}});
        bench.Model("m_wind", {{"WindOut", {0.3f, 0, 0}, {1, 0, 0}}, {"WindBack", {-0.3f, 0, 0}, {-1, 0, 0}}});
        bench.Model("m_gear", {{"GearRim", {0.2f, 0, 0}, {1, 0, 0}}, {"PipeEnd", {-0.2f, 0, 0}, {-1, 0, 0}}});
        const std::string script = FixtureScript();
        EXPECT_GT(manager.GetScripter()->Parse(nullptr, script.c_str(), static_cast<int>(script.size()),
                                               M3DOMScripter::kModeCreate),
                  0);
        world = manager.GetSceneWorld();
        host.connectors = &connectorList;
        host.physics = &physicsWorld;
        host.level = &level;
        host.gameMO = world->FindMO("mo_game");
        host.elementBars = world->FindMO("element_bars");
        host.selection = world->FindMO("mo_selection");
        host.barBoard = manager.GetTemplateWorld()->GetObjectList()->FindByName("to_level_bar_board");
        level.m_pLevelRoot = world->FindMO("level");
        level.m_pElementsRoot = world->FindMO("level_elements");
        level.m_pBarRoot = world->FindMO("level_bar");
    }

    ~LevelTest() override { level.Clear(); }

    // A copy of a template placed on the board (or under another list) at (x, y).
    MO* Place(const char* name, float x, float y, MO* list = nullptr)
    {
        MO* templateMO = manager.GetTemplateWorld()->FindMO(name);
        EXPECT_NE(templateMO, nullptr) << name;
        MO* mo = manager.CloneMO(templateMO, world);
        (list ? list : level.m_pElementsRoot)->AddChild(mo);
        mo->POS = D3DXVECTOR3(x, y, 0);
        mo->m_vPosTarget = mo->POS;
        world->Refresh(nullptr);
        return mo;
    }

    // A bar entry of a template with a count and a state.
    MO* BarEntry(const char* name, int count, float valf = 0.0f)
    {
        MO* entry = Place(name, 0, 0, level.m_pBarRoot);
        entry->COUNT = count;
        entry->VALF = valf;
        return entry;
    }

    // A key of a fuze's curve: a plain MO below the fuze.
    MO* FuzeKey(MO* fuze, float x, float y)
    {
        MO* key = world->CreateMO("key");
        fuze->AddChild(key);
        key->POS = D3DXVECTOR3(x, y, 0);
        key->m_vPosTarget = key->POS;
        return key;
    }

    static CTag* Point(MO* mo, const char* name) { return mo->FindTagByName(name); }

    void Link(CTag* a, CTag* b) { LinkPoints(level, a, b); }

    Bytes Save()
    {
        CMemoryChunk chunk(&host.scrambler);
        EXPECT_GT(level.SaveToStream(&chunk), 0);
        return Bytes(chunk.GetData(), chunk.GetData() + chunk.GetLength());
    }

    int32_t Restore(const Bytes& bytes)
    {
        CMemoryChunk chunk(&host.scrambler);
        if (!bytes.empty())
            chunk.Write(bytes.data(), static_cast<uint32_t>(bytes.size()));
        return level.Restore(&chunk);
    }

    // Two hooks joined by a rope (laid from bar material), a drive belt between their arms and a power
    // cable with its two plugs; a block with a goal zone as its target; a fuze of three keys; two bar
    // entries; a task text, an allowance and moon gravity.
    void BuildExperiment()
    {
        hookA = Place("tmo_hook", -1, 0);
        hookB = Place("tmo_hook", 1, 0);
        Link(Point(hookA, "RopeEnd"), Point(hookB, "RopeEnd"));
        Link(Point(hookA->GetChild(0), "WheelHub"), Point(hookB->GetChild(0), "WheelHub"));
        Link(Point(hookA, "PowerIn"), Point(hookB, "PowerIn"));
        Point(hookA, "PowerIn")->secondSlot = Place("tmo_power_plug", -0.8f, 0);
        Point(hookB, "PowerIn")->secondSlot = Place("tmo_power_plug", 1.2f, 0);
        MO* block = Place("tmo_block", 0, 1);
        block->m_pLinkedMO = Place("tmo_zone", 2, 2);
        MO* fuze = Place("tmo_fuze", 0, 0);
        for (float x : {-0.5f, 0.0f, 0.5f})
            FuzeKey(fuze, x, -1);
        BarEntry("tmo_block", 2);
        BarEntry("tmo_candle_small", 1, 1.0f);
        level.RebuildBar();
        level.RebuildConnectors();
        static_cast<CConnector*>(Point(hookA, "RopeEnd")->firstSlot)->m_bTakenFromBar = 1;
        level.m_TaskText = "Bring the block home";
        level.m_nTimeAllowance = 77;
        level.m_nGravityType = 1;
    }

    MO* hookA = nullptr;
    MO* hookB = nullptr;

    CConnector* ConnectorAt(MO* mo, const char* point) { return static_cast<CConnector*>(Point(mo, point)->firstSlot); }

    MO* Element(int index) { return level.m_pElementsRoot->GetChild(index); }
    int ElementCount() { return level.m_pElementsRoot->GetChildCount(); }

    ModelBench bench;
    CShaderScriptLoader shaders;
    M3DOManager manager;
    CPhysicsWorld physicsWorld;
    CConnectorList connectorList;
    LevelTestHost host;
    CQORLevel level;
    M3DOMWorld* world = nullptr;
};

}  // namespace leveltest
