// The effect attachments of elements: made once however often the level asks, the flame's start state,
// the connector values reset, and removal: targets on a removed element are dropped, its connector
// links, plugs, effects, cones and force fields go with it, and no partner keeps pointing into it.
#include <gtest/gtest.h>

#include "engine/render/ParticleEmitter.h"
#include "scene/level/WindCone.h"
#include "scene/level/rules/ElementFixture.h"
#include "scene/physics/EffectCone.h"

namespace {

using LevelEffectsTest = elementtest::ElementTest;

int ParticleCount(M3DOManager& manager) { return manager.GetParticleList()->GetCount(); }

CParticleSystem* FlameOf(MO* e)
{
    CTag* heat = e->FindTagInSubtree(3, 0);
    auto* entry = heat ? static_cast<M3DOMParticleEntry*>(heat->firstSlot) : nullptr;
    if (!entry)
        return nullptr;
    return entry->box ? static_cast<CParticleSystem*>(entry->box) : static_cast<CParticleSystem*>(entry->cone);
}

TEST_F(LevelEffectsTest, RemovingATargetDropsItFromEveryElement)
{
    MO* zone = Place("tmo_zone", 0, 0);
    MO* first = Place("tmo_block", 1, 0);
    MO* second = Place("tmo_block", 2, 0);
    first->m_pLinkedMO = second->m_pLinkedMO = zone;
    first->CONNECTED_TO = second->CONNECTED_TO = 0;
    level.RemoveElement(level.m_pElementsRoot, zone);
    EXPECT_EQ(ElementCount(), 2);
    for (MO* e : {first, second}) {
        EXPECT_EQ(e->m_pLinkedMO, nullptr);
        EXPECT_EQ(e->CONNECTED_TO, -1);
    }
}

TEST_F(LevelEffectsTest, RemovingACableEndTakesTheCableAndItsPlugs)
{
    BuildExperiment();
    const int elements = ElementCount();
    const int32_t ends = level.m_nConnectionEnds;
    CTag* gear = Point(Place("tmo_gear", 3, 0), "GearRim");
    CTag* otherGear = Point(Place("tmo_gear", 3.4f, 0), "GearRim");
    Link(gear, otherGear);
    level.RemoveElement(level.m_pElementsRoot, hookB);
    EXPECT_EQ(ElementCount(), elements + 2 - 1 - 2) << "the hook and both plugs";
    EXPECT_EQ(level.m_nConnectionEnds, ends + 2 - 6) << "its rope, belt and cable";
    EXPECT_EQ(connectorList.GetCount(), 0);
    for (const char* name : {"RopeEnd", "PowerIn"}) {
        EXPECT_EQ(Point(hookA, name)->connected, nullptr) << name;
        EXPECT_EQ(Point(hookA, name)->firstSlot, nullptr) << name;
    }
    EXPECT_EQ(Point(hookA->GetChild(0), "WheelHub")->connected, nullptr);
    level.RemoveElement(level.m_pElementsRoot, otherGear->owner->m_pOwner);
    EXPECT_EQ(gear->connected, nullptr) << "a mechanical partner is let go too";
}

TEST_F(LevelEffectsTest, ConnectorValuesAreResetOnceTheConnectorsHaveThem)
{
    BuildExperiment();
    ASSERT_GT(Restore(Save()), 0);
    EXPECT_EQ(ConnectorAt(Element(0), "RopeEnd")->m_bTakenFromBar, 1);
    for (const char* name : {"RopeEnd", "PowerIn"})
        EXPECT_FLOAT_EQ(Point(Element(1), name)->connectorValue, 0.0f) << name;
}

TEST_F(LevelEffectsTest, EveryEffectIsMadeOnceHoweverOftenTheLevelAsks)
{
    MO* candle = Place("tmo_candle", -2, 0);
    MO* mill = Place("tmo_mill", 0, 0);
    MO* magnet = Place("tmo_magnet", 2, 0);
    MO* flag = Place("tmo_flag", 4, 0);
    MO* bomb = Place("tmo_bomb", -4, 0);
    level.CreateElementEffects(level.m_pElementsRoot);
    const int particles = ParticleCount(manager);
    void* flame = Point(candle, "HeatTop")->firstSlot;
    void* wind = mill->FindTagInSubtree(4, 0)->secondSlot;
    void* poles[2] = {Point(magnet, "MagneticN")->secondSlot, Point(magnet, "MagneticS")->secondSlot};
    void* sparks = Point(bomb, "HeatFuse")->firstSlot;
    EXPECT_NE(flame, nullptr);
    EXPECT_NE(wind, nullptr);
    EXPECT_NE(poles[0], nullptr);
    EXPECT_NE(poles[1], nullptr);
    EXPECT_NE(sparks, nullptr);
    EXPECT_EQ(cloths.GetCount(), 1);
    for (int again = 0; again < 2; ++again)
        level.CreateElementEffects(level.m_pElementsRoot);
    EXPECT_EQ(ParticleCount(manager), particles);
    EXPECT_EQ(Point(candle, "HeatTop")->firstSlot, flame);
    EXPECT_EQ(mill->FindTagInSubtree(4, 0)->secondSlot, wind);
    EXPECT_EQ(Point(magnet, "MagneticN")->secondSlot, poles[0]);
    EXPECT_EQ(Point(magnet, "MagneticS")->secondSlot, poles[1]);
    EXPECT_EQ(Point(bomb, "HeatFuse")->firstSlot, sparks);
    EXPECT_EQ(cloths.GetCount(), 1);
    EXPECT_EQ(flag->GetChildCount(), 0);
}

TEST_F(LevelEffectsTest, AFlameStartsBurningOnlyWhenTheWholeStateValueSaysSo)
{
    const struct {
        float valf;
        bool emitting;
    } cases[] = {{0.0f, false}, {0.7f, false}, {1.0f, true}, {2.0f, true}};
    for (const auto& c : cases) {
        MO* candle = Place("tmo_candle", 0, 0);
        candle->VALF = c.valf;
        level.CreateElementEffects(level.m_pElementsRoot);
        ASSERT_NE(FlameOf(candle), nullptr);
        EXPECT_EQ(FlameOf(candle)->IsEmitting(), c.emitting) << c.valf;
        level.RemoveElements(level.m_pElementsRoot);
    }
}

TEST_F(LevelEffectsTest, RemovingAnElementTakesDownItsEffectsConesAndForceFields)
{
    MO* mill = Place("tmo_mill", 0, 0);
    MO* candle = Place("tmo_candle", 1, 0);
    MO* magnet = Place("tmo_magnet", 2, 0);
    StartRun();
    const int particles = ParticleCount(manager);
    level.RemoveElement(level.m_pElementsRoot, mill);
    level.RemoveElement(level.m_pElementsRoot, magnet);
    EXPECT_EQ(ParticleCount(manager), particles - 1);
    // The candle's flame no longer holds the windmill's affector, and the world no longer pushes with
    // the removed cones: stepping both touches nothing freed.
    Steps(3);
    manager.GetParticleList()->Update(kStep);
    EXPECT_EQ(ElementCount(), 1);
    level.RemoveElement(level.m_pElementsRoot, candle);
    EXPECT_EQ(ParticleCount(manager), particles - 2);
}

// Starting a game or the editor clears the particle list, which forgets the flames on the board; the heat
// cone of a candle must still go with the candle (the leak checker sees it otherwise).
TEST_F(LevelEffectsTest, ACandlesConeGoesWithItAfterItsFlameWasForgotten)
{
    MO* candle = Place("tmo_candle", 1, 0);
    CTag* heat = candle->FindTagInSubtree(3, 0);
    ASSERT_NE(heat, nullptr);
    if (!heat->secondSlot)
        heat->secondSlot = new CEffectCone();
    heat->firstSlot = nullptr;
    level.RemoveElement(level.m_pElementsRoot, candle);
    EXPECT_EQ(ElementCount(), 0);
}

// A new flame made for a candle whose flame was forgotten replaces the stale cone left on its point.
TEST_F(LevelEffectsTest, ACandleGivenANewFlameDropsItsStaleCone)
{
    MO* candle = Place("tmo_candle", 0, 0);
    level.CreateElementEffects(level.m_pElementsRoot);
    CTag* heat = candle->FindTagInSubtree(3, 0);
    ASSERT_TRUE(heat && heat->firstSlot);
    heat->secondSlot = new CEffectCone();
    heat->firstSlot = nullptr;
    manager.GetParticleList()->RemoveAll();
    level.CreateElementEffects(level.m_pElementsRoot);
    EXPECT_NE(heat->firstSlot, nullptr) << "the candle has a new flame";
    EXPECT_EQ(heat->secondSlot, nullptr) << "the stale cone is gone (the sanitizer sees a leak otherwise)";
}

}  // namespace
