// The kind table: the kinds' names, the elements recognised by name, the passive kinds, the point
// codes a name gives, and a rule that lacks a part of its element.
#include <gtest/gtest.h>

#include <cstring>

#include "scene/level/rules/ElementFixture.h"

namespace {

using namespace elementrules;
using ElementKindsTest = elementtest::ElementTest;

// Pins down how an element's number and name choose its row of rules, which then decides its
// behaviour, fuse time and whether it can carry a flame. The table tests use bare MO objects with
// just a name and an ID, so they need no board. The last two tests work on a board: one checks the
// type a point gets from its name, the other that a rule copes with a missing child.
TEST(ElementKindTableTest, KindNumbersFindTheirRows)
{
    const struct {
        int kind;
        const char* name;
    } cases[] = {{1, "crate"},     {3, "catapult"},      {8, "goal zone"},       {11, "trap door"},
                 {19, "boiler"},   {23, "steam valve"},  {45, "push button"},    {47, "speed candle"},
                 {58, "windmill"}, {62, "zeppelin"},     {65, "scissors"},       {67, "crossbow"},
                 {71, "balloon"},  {73, "burning lens"}, {76, "timed bomb 6 s"}, {78, "timed bomb 1 s"}};
    for (const auto& c : cases) {
        // The row must carry the number it was looked up by, so a row out of place is caught even
        // if its name looks right.
        EXPECT_EQ(KindRow(c.kind).kind, c.kind);
        EXPECT_STREQ(KindRow(c.kind).name, c.name);
    }
}

TEST(ElementKindTableTest, KindsWithoutRulesArePassive)
{
    // The list includes 1000 and -4, numbers far outside the table. They must give the passive row
    // 0 and not read past either end.
    for (int kind : {0, 21, 22, 28, 29, 31, 54, 63, 79, 1000, -4}) {
        MO mo(nullptr);
        mo.SetName("tmo_statue");
        mo.ID = kind;
        const CElementKind& row = ElementKindOf(&mo);
        EXPECT_EQ(row.kind, 0) << kind;
        for (ElementRule rule : row.rules)
            EXPECT_EQ(rule, nullptr) << kind;
    }
}

TEST(ElementKindTableTest, NamesMakeCandlesFuzesBallsWheelsAndPipes)
{
    // Name and number compete. "tmo_fuze" wins even over ID 14, but needs the whole name, as
    // "tmo_fuze_long" gets nothing. "tmo_candle_red" wins over ID 1 yet loses to ID 19, and a
    // ball's name gives way to ID 16.
    const struct {
        const char* name;
        int id;
        const char* row;
    } cases[] = {{"tmo_fuze", 0, "fuze"},
                 {"tmo_fuze", 14, "fuze"},
                 {"tmo_fuze_long", 0, ""},
                 {"tmo_candle_red", 0, "candle"},
                 {"tmo_candle_red", 1, "candle"},
                 {"tmo_candle_red", 19, "boiler"},
                 {"tmo_candle_tilt", 46, "tilt candle"},
                 {"tmo_ball_glass", 0, "ball"},
                 {"tmo_ball_glass", 16, "billiard ball"},
                 {"tmo_belt_gear_big", 0, "gear or belt wheel"},
                 {"tmo_pipe_bend", 0, "pipe"},
                 {"tmo_pipe_ventil", 23, "steam valve"},
                 {"tmo_statue", 31, ""}};
    for (const auto& c : cases) {
        MO mo(nullptr);
        mo.SetName(c.name);
        mo.ID = c.id;
        EXPECT_STREQ(ElementKindOf(&mo).name, c.row) << c.name << " " << c.id;
    }
}

// The fuse is in seconds of total time, the unit the burning rule counts in. Kind 76 burns for 6,
// kind 78 for 1 and the others for 3.
TEST(ElementKindTableTest, TheFuseOfEveryBurningKind)
{
    const struct {
        int kind;
        float fuse;
    } cases[] = {{48, 3.0f}, {49, 3.0f}, {51, 3.0f}, {57, 3.0f}, {76, 6.0f}, {77, 3.0f}, {78, 1.0f}};
    for (const auto& c : cases)
        EXPECT_EQ(KindRow(c.kind).fuse, c.fuse) << c.kind;
}

TEST(ElementKindTableTest, FlameCarriersAreCandlesByNameAndTheBurningKindsByNumber)
{
    // The number alone is not enough for 46 and 47: "tmo_candle_tilt" carries a flame with ID 46,
    // "tmo_tilt_stand" does not. Kind 57 has a fuse of 3 seconds and still carries none.
    const struct {
        const char* name;
        int id;
        bool carries;
    } cases[] = {{"tmo_candle_small", 0, true}, {"tmo_candle", 19, true},       {"tmo_candle_tilt", 46, true},
                 {"tmo_tilt_stand", 46, false}, {"tmo_speed_stand", 47, false}, {"tmo_charge", 48, true},
                 {"tmo_heat_cannon", 49, true}, {"tmo_heat_rocket", 51, true},  {"tmo_torch", 52, true},
                 {"tmo_fuze", 48, true},        {"tmo_bomb", 76, true},         {"tmo_bomb", 77, true},
                 {"tmo_bomb", 78, true},        {"tmo_short_flame", 57, false}, {"tmo_gas", 53, false},
                 {"tmo_fuze", 0, false},        {"tmo_block", 0, false},        {"tmo_block", 200, false}};
    for (const auto& c : cases) {
        MO mo(nullptr);
        mo.SetName(c.name);
        mo.ID = c.id;
        EXPECT_EQ(IsFlameCarrier(&mo), c.carries) << c.name << " " << c.id;
    }
    // Null is a valid argument and gives false, so callers need no check of their own.
    EXPECT_FALSE(IsFlameCarrier(nullptr));
}

TEST_F(ElementKindsTest, APointNamedWithTwoTypeWordsTakesTheTypeRegisteredFirst)
{
    const D3DXVECTOR3 z(0, 0, 1);
    bench.Model("m_words", {{"PowerLight", {0, 0, 0}, z},
                            {"FireButton", {0, 0, 0}, z},
                            {"GearPipe", {0, 0, 0}, z},
                            {"Explode", {0, 0, 0}, z}});
    MO* mo = world->CreateMO("words");
    level.m_pElementsRoot->AddChild(mo);
    // Points get their types when the tags are loaded against the manager's type list, so this
    // must come before the lookups below.
    mo->AddO("words", "m_words", D3DXVECTOR3(0, 0, 0))->LoadTags(manager.GetTagTypes());
    const struct {
        const char* point;
        int code;
    } cases[] = {{"PowerLight", 254}, {"FireButton", 253}, {"GearPipe", 1}, {"Explode", -1}};
    for (const auto& c : cases) {
        CTag* tag = mo->FindTagByName(c.point);
        ASSERT_NE(tag, nullptr) << c.point;
        // A point without a type is read as -1, which is what "Explode" must give since its name
        // holds no type word.
        EXPECT_EQ(tag->type ? tag->type->code : -1, c.code) << c.point;
    }
}

TEST_F(ElementKindsTest, ARuleWithoutItsPartLeavesTheElementAloneAndSaysSoOnce)
{
    MO* catapult = Place("tmo_catapult", 0, 0);
    // The arm is taken away before StartRun, so the physics set-up meets the gap as well as the
    // rule that throws.
    catapult->RemoveChild(catapult->GetChild(0), 1);
    MO* scissors = Place("tmo_scissors", 2, 0);
    StartRun();
    catapult->VALF = 1.0f;
    // The scissors are set to close so that their move from 1 to 2 shows the other elements' rules
    // still run beside the broken catapult.
    scissors->VALN = 1;
    Steps(5);
    EXPECT_EQ(catapult->VALF, 1.0f);
    EXPECT_EQ(scissors->VALN, 2);
    // The set-up and the throw each said once that the arm is missing.
    const auto& reported = level.GetRuleState()->reported;
    // Five steps ran, yet there are just two entries, because a repeated report is not added
    // again.
    EXPECT_EQ(reported.size(), 2u);
    for (const auto& r : reported)
        EXPECT_EQ(r.first, catapult);
}

}  // namespace
