// The shipped game tree checked for what the game and its element rules look up: the element script
// loads through the real scripter without a logged fault, every template of the element kinds has the
// children, points, frames and bodies its rule reads, every part has a model, a material and collision
// shapes, the named scene objects exist, and the sounds and hover hints the elements use are there.
// A template lacking something fails with its name and the missing piece.
#include <gtest/gtest.h>

#include <cstring>
#include <fstream>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "GameTree.h"
#include "TestFiles.h"
#include "engine/core/PointerList.h"
#include "engine/render/Model.h"
#include "engine/render/Shader.h"
#include "engine/script/ValueScript.h"
#include "scene/objects/M3DOMWorld.h"
#include "scene/objects/M3DObject.h"
#include "scene/objects/M3DObjectList.h"
#include "scene/objects/MO.h"

namespace {

// One thing a kind's template must have. |at| is a child index (-1 the element itself) or a 3DO index.
struct Need {
    // Missing has one case per value here, and that value decides how |at|, |text| and |count| are
    // read. A new value needs a helper below that fills the fields and a case in Missing that
    // reads them.
    enum What {
        kChild,
        kChildBodied,
        kPoint,
        kTyped,
        kFrames,
        kOs,
        kNameHas,
        kSound,
        kChildOs,
        kMovingTexture,
        kSecondPass,
        kHoist
    } what;
    // For kTyped this is neither kind of index but the type code of the points to count, so
    // TypedPoints(254, 2) stores 254 here. kNameHas and kSound do not use it.
    int at;
    // The pointer is kept, not copied, so it has to outlive the table; the string literals passed
    // in do. Null on a kChild need means that the name does not matter.
    const char* text;
    // A minimum, not an exact number: Missing compares with >=, so extra points, frames or 3DOs
    // pass. Needs that count nothing carry 0.
    int count;
};

// One row of the table. An empty |needs| still leaves the template under the checks common to all
// rows: its ID, its BKS, its parts and, outside ids 8 and 9, a body.
struct KindCheck {
    const char* name;
    int id;
    std::vector<Need> needs;
};

Need ChildNamed(int k, const char* name) { return {Need::kChild, k, name, 0}; }
// The null text makes Missing stop after finding that the child exists, for rules that go by
// position alone.
Need ChildAny(int k) { return {Need::kChild, k, nullptr, 0}; }
// Satisfied by one 3DO of the child with a VALUE below 2; the child's other 3DOs may be without a
// body.
Need Bodied(int k) { return {Need::kChildBodied, k, nullptr, 0}; }
Need PointOn(int k, const char* name) { return {Need::kPoint, k, name, 0}; }
// The -1 makes Missing start the search at the element, where PointOn starts it at one child. A
// point that sits on the wrong child can therefore pass here and fail there.
Need Point(const char* name) { return {Need::kPoint, -1, name, 0}; }
// The type code travels in |at|, the field that other needs use for an index. The points are
// counted from the element, whichever part they belong to.
Need TypedPoints(int code, int count) { return {Need::kTyped, code, nullptr, count}; }
Need FramesOf(int o, int count) { return {Need::kFrames, o, nullptr, count}; }
Need OwnOs(int count) { return {Need::kOs, -1, nullptr, count}; }
Need NameHas(const char* text) { return {Need::kNameHas, -1, text, 0}; }
Need SoundFx(const char* name) { return {Need::kSound, -1, name, 0}; }
Need OsOf(int k, int count) { return {Need::kChildOs, k, nullptr, count}; }
Need MovingTexture(int o) { return {Need::kMovingTexture, o, nullptr, 0}; }
Need SecondPassOf(int k) { return {Need::kSecondPass, k, nullptr, 0}; }
// The index 0 is the first step of a path of three: Missing goes from child 0 to its child 0 and
// on to that one's child 0.
Need Hoist() { return {Need::kHoist, 0, nullptr, 0}; }

// The authoring table: what each kind's rule finds by index, by name and by type: what each rule finds by index, by
// name and by type.
const std::vector<KindCheck>& Kinds()
{
    // Built on the first call and kept until the program ends, so the returned reference stays
    // valid. Two tests walk the table: one for the templates, one for the hover hints, so a new
    // row needs a string entry as well as a template.
    static const std::vector<KindCheck> kinds = {
        {"tmo_crate", 1, {SoundFx("SOUND_FX_CRATE")}},
        {"tmo_domino", 2, {SoundFx("SOUND_FX_DOMINO")}},
        {"tmo_catapult",
         3,
         {ChildNamed(0, "tmo_catapult_sling"), PointOn(0, "Mechanic01"), PointOn(0, "Ammo"), Point("Button"),
          SoundFx("SOUND_FX_CATAPULT")}},
        {"tmo_spring", 4, {FramesOf(0, 2), SoundFx("SOUND_FX_SPRING")}},
        {"tmo_ramp", 5, {}},
        {"tmo_girder", 6, {}},
        {"tmo_magnet", 7, {TypedPoints(11, 2)}},
        {"tmo_zone", 8, {OwnOs(1)}},
        {"tmo_marker", 9, {OwnOs(1)}},
        {"tmo_plank", 10, {}},
        {"tmo_trap_door",
         11,
         {ChildNamed(0, "tmo_trap_door_lever"), ChildNamed(1, "tmo_trap_door_board"), Point("Mechanic01"),
          Point("Mechanic02"), SoundFx("SOUND_FX_TRAP_DOOR")}},
        {"tmo_robot", 12, {Bodied(0), Bodied(1), Bodied(2), Point("Button"), SoundFx("SOUND_FX_ROBOT")}},
        {"tmo_ball_beach", 13, {NameHas("tmo_ball_"), SoundFx("SOUND_FX_BALL_BEACH")}},
        {"tmo_ball_basket", 14, {NameHas("tmo_ball_"), SoundFx("SOUND_FX_BALL_BASKET")}},
        {"tmo_ball_tennis", 15, {NameHas("tmo_ball_"), SoundFx("SOUND_FX_BALL_TENNIS")}},
        {"tmo_ball_billiard", 16, {NameHas("tmo_ball_"), SoundFx("SOUND_FX_BALL_BILLARD")}},
        {"tmo_ball_tabletennis", 17, {NameHas("tmo_ball_"), SoundFx("SOUND_FX_BALL_TABLETENNIS")}},
        {"tmo_ball_steel", 18, {NameHas("tmo_ball_"), SoundFx("SOUND_FX_BALL_STEEL")}},
        {"tmo_barrel", 26, {OwnOs(2)}},
        {"tmo_hammer",
         27,
         {ChildNamed(0, "tmo_hammer_hammer"), ChildNamed(1, "tmo_hammer_nail"), PointOn(0, "Nail"),
          PointOn(0, "Mechanic02"), PointOn(1, "Nail"), PointOn(1, "Pike"), TypedPoints(255, 1),
          SoundFx("SOUND_FX_HAMMER")}},
        {"tmo_belt_axle_pair", 30, {Bodied(0), Bodied(1)}},
        {"tmo_wall", 55, {Bodied(0), Bodied(1), Bodied(2)}},
        {"tmo_rope_scissors",
         65,
         {ChildAny(0), ChildAny(1), PointOn(0, "Mechanic01"), PointOn(0, "Cut01"), PointOn(0, "Cut02"),
          PointOn(1, "Cut01"), SoundFx("SOUND_FX_SCISSORS")}},
        {"tmo_hinged_arm", 66, {PointOn(0, "MountBar")}},
        {"tmo_rope_crossbow",
         67,
         {ChildNamed(0, "tmo_rope_crossbow_arrow"), PointOn(0, "Cut"), PointOn(1, "Mechanic01"), Point("Direction"),
          SoundFx("SOUND_FX_CROSSBOW")}},
        {"tmo_cage", 68, {Point("Catch"), OwnOs(2), SoundFx("SOUND_FX_CAGE")}},
        {"tmo_weight", 69, {OwnOs(2), SoundFx("SOUND_FX_WEIGHT")}},
        {"tmo_bucket", 70, {Point("Test"), OwnOs(2), SoundFx("SOUND_FX_BUCKET")}},
        {"tmo_stone", 72, {}},
        // steam
        {"tmo_boiler", 19, {TypedPoints(3, 1), TypedPoints(1, 1), OwnOs(3), MovingTexture(2)}},
        {"tmo_pipe_stretch", 20, {NameHas("tmo_pipe"), TypedPoints(1, 2)}},
        {"tmo_pipe_straight", 21, {NameHas("tmo_pipe"), TypedPoints(1, 2)}},
        {"tmo_pipe_bend", 22, {NameHas("tmo_pipe"), TypedPoints(1, 2)}},
        {"tmo_pipe_ventil", 23, {NameHas("tmo_pipe"), PointOn(0, "Mechanic01"), Bodied(0), TypedPoints(1, 2)}},
        {"tmo_steam_engine",
         24,
         {ChildNamed(0, "tmo_steam_wheel"), ChildNamed(1, "tmo_steam_piston"), ChildNamed(2, "tmo_steam_pleul"),
          PointOn(0, "Wheel"), TypedPoints(1, 1)}},
        {"tmo_pipe_whistle",
         25,
         {PointOn(0, "Mechanic01"), Bodied(0), TypedPoints(1, 2), SoundFx("SOUND_FX_STEAM_WHISTLE")}},
        // power
        {"tmo_power_battery", 32, {TypedPoints(254, 1)}},
        {"tmo_power_switch",
         33,
         {ChildNamed(0, "tmo_power_switch_lever"), TypedPoints(254, 2), Point("Spark01"), Point("Spark02"),
          SoundFx("SOUND_FX_POWER_SWITCH")}},
        {"tmo_power_pylon", 34, {}},
        {"tmo_power_motor",
         35,
         {ChildNamed(0, "tmo_power_motor_rotor"), PointOn(0, "Wheel"), TypedPoints(254, 1), SoundFx("SOUND_FX_MOTOR")}},
        {"tmo_power_dynamo", 36, {ChildAny(0), PointOn(0, "Wheel"), TypedPoints(254, 1)}},
        {"tmo_power_lamp", 37, {ChildAny(0), OsOf(0, 2), TypedPoints(254, 1), TypedPoints(2, 1)}},
        {"tmo_power_bell",
         38,
         {ChildNamed(0, "tmo_power_bell_clapper"), TypedPoints(254, 1), SoundFx("SOUND_FX_BELLRING")}},
        {"tmo_power_dynamite",
         39,
         {NameHas("dynamite"), ChildNamed(0, "tmo_power_plug"), TypedPoints(254, 1), Point("Explode"),
          SoundFx("SOUND_FX_EXPLOSION")}},
        {"tmo_power_meter", 40, {ChildAny(0), TypedPoints(254, 2)}},
        {"tmo_power_solar", 41, {TypedPoints(2, 1), TypedPoints(254, 1)}},
        {"tmo_power_spark_gap", 42, {TypedPoints(254, 1), SoundFx("SOUND_FX_POWER_LIGHTNING")}},
        {"tmo_power_rotary", 43, {ChildAny(0), Point("Spark01"), Point("Spark02"), TypedPoints(254, 2)}},
        {"tmo_power_gravity", 44, {OwnOs(4), TypedPoints(254, 1), SoundFx("SOUND_FX_GRAVITATION")}},
        {"tmo_power_pushbutton",
         45,
         {ChildNamed(0, "tmo_power_pushbutton_lever"), PointOn(0, "Push"), Point("Mechanic01"), TypedPoints(254, 2),
          SoundFx("SOUND_FX_PUSH_BUTTON")}},
        // light
        {"tmo_light_lens", 73, {TypedPoints(2, 1), OwnOs(4)}},
        {"tmo_light_pocket_lamp", 74, {TypedPoints(2, 1), Point("Button"), OwnOs(2), SoundFx("SOUND_FX_LAMPCLICK")}},
        {"tmo_light_photo", 75, {TypedPoints(2, 1), FramesOf(0, 2)}},
        // fire and heat
        {"tmo_candle", 54, {NameHas("tmo_candle"), TypedPoints(3, 1), OwnOs(2)}},
        {"tmo_candle_tilt", 46, {NameHas("tmo_candle"), TypedPoints(3, 1), OwnOs(3)}},
        {"tmo_candle_speed", 47, {NameHas("tmo_candle"), TypedPoints(3, 1), OwnOs(3)}},
        {"tmo_heat_dynamite", 48, {NameHas("dynamite"), TypedPoints(3, 1), Point("Explode"), SoundFx("SOUND_FX_FUZE")}},
        {"tmo_heat_cannon",
         49,
         {ChildAny(0), PointOn(0, "Direction"), PointOn(0, "Smoke"), ChildNamed(1, "tmo_heat_cannon_ball"), Bodied(1),
          TypedPoints(3, 1), SoundFx("SOUND_FX_CANNON")}},
        {"tmo_heat_spinner", 50, {ChildAny(0), ChildAny(1), TypedPoints(3, 2), SecondPassOf(1)}},
        {"tmo_heat_rocket",
         51,
         {ChildNamed(0, "tmo_heat_rocket_rocket"), PointOn(0, "Engine"), PointOn(0, "Explode"), Point("Direction"),
          TypedPoints(3, 1), SoundFx("SOUND_FX_ROCKET_FIRE"), SoundFx("SOUND_FX_ROCKET_EXPLODE")}},
        {"tmo_heat_blowtorch", 52, {TypedPoints(3, 1)}},
        {"tmo_heat_flask", 53, {Point("Gas"), TypedPoints(3, 1), SoundFx("SOUND_FX_FLASK")}},
        {"tmo_heat_nitro", 56, {Point("Explode"), SoundFx("SOUND_FX_EXPLOSION_NITRO")}},
        {"tmo_heat_match", 57, {TypedPoints(3, 1)}},
        {"tmo_heat_bomb_6", 76, {TypedPoints(3, 1), Point("Explode"), SoundFx("SOUND_FX_EXPLOSION_BOMB")}},
        {"tmo_heat_bomb_3", 77, {TypedPoints(3, 1), Point("Explode"), SoundFx("SOUND_FX_EXPLOSION_BOMB")}},
        {"tmo_heat_bomb_1", 78, {TypedPoints(3, 1), Point("Explode"), SoundFx("SOUND_FX_EXPLOSION_BOMB")}},
        // wind and air
        {"tmo_windmill",
         58,
         {ChildNamed(0, "tmo_windmill_wings"), ChildNamed(1, "tmo_windmill_wheel"), PointOn(1, "Wheel"),
          TypedPoints(4, 1)}},
        {"tmo_wind_bellows", 59, {FramesOf(0, 2), ChildNamed(0, "tmo_wind_bellows_lever"), TypedPoints(4, 1)}},
        {"tmo_belt_flag", 60, {Point("Flag"), TypedPoints(4, 1), ChildAny(0), Hoist(), ChildAny(1)}},
        {"tmo_wind_blower", 61, {ChildAny(0), TypedPoints(4, 2), TypedPoints(254, 1), SoundFx("SOUND_FX_HOOVER")}},
        {"tmo_wind_zeppelin",
         62,
         {ChildAny(0), PointOn(0, "Direction"), TypedPoints(12, 1), Point("Mechanic"), SoundFx("SOUND_FX_ZEPPELIN")}},
        {"tmo_wind_sign", 63, {}},
        {"tmo_shelf", 64, {}},
        {"tmo_balloon", 71, {TypedPoints(4, 1), Point("Explode"), OwnOs(1), SoundFx("SOUND_FX_BALLOON")}},
    };
    return kinds;
}

// Sounds kept on an element's voice handle: they loop and need a voice of their own.
const char* const kLoopingSounds[] = {"SOUND_FX_ROBOT",         "SOUND_FX_FUZE",     "SOUND_FX_MOTOR",
                                      "SOUND_FX_HOOVER",        "SOUND_FX_BELLRING", "SOUND_FX_FLASK",
                                      "SOUND_FX_STEAM_WHISTLE", "SOUND_FX_ZEPPELIN"};

// Matched as case-sensitive substrings of a point's name. No word here contains another, so a
// single word is never counted twice: "Mechanic01" scores 1, while a name such as "PowerWheel"
// would score 2 and fail in CheckParts.
const char* const kTypeWords[] = {"Pipe", "Gear",  "Mechanic", "Magnetic", "Fire", "Power",
                                  "Rope", "Wheel", "Light",    "Heat",     "Wind", "Force"};

// The bound itself is outside: 1.9 gets a body, 2.0 does not. The goal zone's test relies on the
// same limit from the other side.
bool IsBodied(const M3DObject* o) { return o->VALUE < 2.0f; }

bool HasBodiedPart(MO* mo)
{
    // Looks at the MO's own 3DOs and not at its children's, so a caller that accepts a body on a
    // child has to ask that child too. An MO without 3DOs gives false.
    for (int i = 0; i < mo->GetOCount(); ++i)
        if (IsBodied(mo->GetO(i)))
            return true;
    return false;
}

// The first stage of the material's first pass, or null.
const CShaderStage* FirstStage(CShader* shader)
{
    // The head position of an empty list refers to no element, so a material without passes has to
    // leave here before GetAt is called. The stage list gets the same test below.
    if (!shader || shader->GetPasses().GetCount() == 0)
        return nullptr;
    const CShaderPass& pass = shader->GetPasses().GetAt(shader->GetPasses().GetHeadPosition());
    return pass.m_Stages.GetCount() ? &pass.m_Stages.GetAt(pass.m_Stages.GetHeadPosition()) : nullptr;
}

// The MO's tag of that name within its own subtree, the first in search order.
CTag* FindPoint(MO* mo, const char* name) { return mo ? mo->FindTagByName(name) : nullptr; }

// The test framework builds a new fixture for each test, so the tree and the sound table are
// loaded afresh and no test sees changes made by another.
class ContentCheckTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        std::string error;
        // A fatal failure in SetUp keeps the test body from running, so the tests can use the two
        // worlds without first asking whether the load worked.
        ASSERT_TRUE(m_Tree.Load(error)) << error;
        m_pTemplates = m_Tree.Manager().GetTemplateWorld();
        m_pScene = m_Tree.Manager().GetSceneWorld();
        CPointerList sections(1);
        CValueScript::LoadAll(GameTree::kSoundScript, &sections);
        // GetNext moves |p| on before the entry is deleted, so the walk does not depend on the
        // deleted object.
        for (POSITION p = sections.GetHeadPosition(); p;) {
            CValueScript* s = static_cast<CValueScript*>(sections.GetNext(p));
            // The texts are copied into std::string here because the buffers belong to the section
            // that is deleted just below. If two sections share a name, the later one replaces the
            // earlier. An absent Loop or MultiStatic reads as 0, which the looping sounds' test
            // then rejects.
            m_Sounds[s->GetName().GetBuffer()] = {s->GetString("File", "").GetBuffer(), s->GetFloat("Loop", 0),
                                                  s->GetFloat("MultiStatic", 0)};
            // The list holds plain pointers, and this loop is what frees the sections that LoadAll
            // put into it.
            delete s;
        }
        // By now the entries point to deleted objects, so they are dropped before the list itself
        // goes away.
        sections.RemoveAll();
    }

    // What |need| finds missing in the template, or an empty text.
    std::string Missing(MO* element, const Need& need)
    {
        // Resolved before the switch for any |at| of 0 or more, even where the number is a 3DO
        // index or a type code. Those cases ignore |at| the variable and read need.at themselves;
        // only cases about a child or a named point may use it.
        MO* at = need.at >= 0 ? element->GetChild(need.at) : element;
        const std::string where = need.at >= 0 ? "child " + std::to_string(need.at) : "the element";
        switch (need.what) {
            case Need::kChild:
                // Tested before the name because NAME is read through this pointer. A missing
                // child is reported by its index alone, a wrongly named one with both the wanted
                // and the found name.
                if (!at)
                    return "child " + std::to_string(need.at);
                // The whole name has to match, upper and lower case included. If child 0 of the
                // catapult were called "sling", the text would read: child 0 named
                // tmo_catapult_sling (it is sling).
                if (need.text && std::strcmp(at->NAME, need.text) != 0)
                    return "child " + std::to_string(need.at) + " named " + need.text + " (it is " + at->NAME + ")";
                return "";
            case Need::kChildBodied:
                // An absent child and a child without a body give the same message, since either
                // one leaves the rule without the body it needs.
                return at && HasBodiedPart(at) ? "" : "a bodied 3DO on " + where;
            case Need::kPoint:
                // FindPoint accepts a null MO, so a child that does not exist is reported as its
                // missing point and not dereferenced.
                return FindPoint(at, need.text) ? "" : std::string("point \"") + need.text + "\" on " + where;
            case Need::kTyped:
                // With TypedPoints(1, 2) a pipe that has one point of type 1 fails and one that
                // has three passes.
                return element->CountTagsOfType(need.at) >= need.count
                           ? ""
                           : std::to_string(need.count) + " points of type " + std::to_string(need.at);
            case Need::kFrames: {
                M3DObject* o = element->GetO(need.at);
                CModel* model = o ? o->GetModel() : nullptr;
                // The frame count is cast so that two signed numbers are compared. FramesOf(0, 2)
                // on the spring rejects a model of one frame, and a missing 3DO or model fails the
                // same way.
                return model && static_cast<int>(model->GetFrameCount()) >= need.count
                           ? ""
                           : "3DO " + std::to_string(need.at) + " with " + std::to_string(need.count) + " frames";
            }
            case Need::kOs:
                // Counts the element's own 3DOs; those of its children do not help. A child's 3DOs
                // are asked for with OsOf.
                return element->GetOCount() >= need.count ? "" : std::to_string(need.count) + " own 3DOs";
            case Need::kNameHas:
                return std::strstr(element->NAME, need.text) ? "" : std::string("a name containing ") + need.text;
            case Need::kChildOs:
                return at && at->GetOCount() >= need.count ? "" : std::to_string(need.count) + " 3DOs on " + where;
            case Need::kMovingTexture: {
                // The index is compared with the count before GetO is used. The boiler's
                // MovingTexture(2) needs at least three 3DOs, which its OwnOs(3) also demands, and
                // with fewer the null material falls through to the message.
                CShader* shader = need.at < element->GetOCount() ? element->GetO(need.at)->m_pShader : nullptr;
                const CShaderStage* stage = FirstStage(shader);
                // All the conditions have to hold: the stage changes its texture coordinates, and
                // neither the u nor the v shift is driven by the constant function. A texture that
                // moves along one axis alone is reported as missing.
                return stage && stage->m_bTcMod && stage->m_TranslateU.m_pFunction != &CShaderWave::Constant &&
                               stage->m_TranslateV.m_pFunction != &CShaderWave::Constant
                           ? ""
                           : "3DO " + std::to_string(need.at) + " whose first stage's texture moves in u and v";
            }
            case Need::kSecondPass: {
                // Looks at the child's first 3DO only. A second pass on another 3DO of that child
                // does not count.
                CShader* shader = at && at->GetOCount() > 0 ? at->GetO(0)->m_pShader : nullptr;
                return shader && shader->GetPasses().GetCount() >= 2 ? "" : "a material of two passes on " + where;
            }
            case Need::kHoist: {
                // |at| is already child 0 here, so |a| is its child 0, and the return line asks
                // for one level more. A break at any level gives the same message.
                MO* a = at ? at->GetChild(0) : nullptr;
                return a && a->GetChild(0) ? "" : "the hoist (child 0 of child 0 and its child 0)";
            }
            case Need::kSound: {
                auto it = m_Sounds.find(need.text);
                if (it == m_Sounds.end())
                    return std::string("sound ") + need.text;
                // A sound can be listed in the script and still have no file, so this is a second,
                // separate failure. A relative path is looked up from the current working
                // directory, so the check depends on where the process stands at that moment.
                if (!std::filesystem::exists(it->second.file))
                    return std::string("the file of sound ") + need.text + " (" + it->second.file + ")";
                return "";
            }
        }
        // The cases above all return by themselves. This line covers a value without a case, which
        // would then count as nothing missing, so a new kind of need without a case would pass
        // silently.
        return "";
    }

    // Model, material, collision shapes and no part number on every 3DO; unique child names; no point
    // name with two type words.
    void CheckParts(MO* mo, const std::string& element, std::set<std::string>& names)
    {
        // The walk covers this MO's 3DOs first and then goes down into its children. The
        // expectations are non-fatal, so one run reports all the faults of a template together.
        for (int i = 0; i < mo->GetOCount(); ++i) {
            M3DObject* o = mo->GetO(i);
            const std::string part = element + ": 3DO " + o->m_szName;
            CModel* model = o->GetModel();
            // Stands before the billboard branch on purpose of order: a billboard is excused from
            // having a model, but not from having a material.
            EXPECT_NE(o->m_pShader, nullptr) << part << " has no material";
            EXPECT_EQ(o->ID, -1) << part << " carries an ID line";
            if (o->m_bBillboard) {
                // A billboard is a lit sprite: no model, no body, never selected.
                EXPECT_GE(o->VALUE, 3.0f) << part << " is a billboard and takes no body";
                // Leaves out the model, the collision shapes and the point names for a billboard;
                // the walk goes on with the next 3DO.
                continue;
            }
            EXPECT_NE(model, nullptr) << part << " has no model";
            // The expectation above does not stop the function, so a null model has to be kept
            // away from the shape counts here.
            if (model) {
                // Spheres and boxes are added up, so one of either is enough. This applies to
                // parts without a body too; IsBodied changes the wording of the message, not the
                // demand.
                EXPECT_GT(model->GetSphereCount() + model->GetBoxCount(), 0u)
                    << part << (IsBodied(o) ? " gets a body but has" : " has") << " no collision shapes";
            }
            for (int t = 0; t < o->GetTagCount(); ++t) {
                int words = 0;
                // Each match adds 1, because the comparison with nullptr gives true or false. A
                // name without any type word scores 0 and passes.
                for (const char* w : kTypeWords)
                    words += std::strstr(o->GetTag(t)->name, w) != nullptr;
                EXPECT_LE(words, 1) << part << ": point " << o->GetTag(t)->name << " holds two type words";
            }
        }
        for (int c = 0; c < mo->GetChildCount(); ++c) {
            MO* child = mo->GetChild(c);
            // The insert reports false when the name is already in the set. The same set goes down
            // the whole recursion, so names must differ across all levels of the template and not
            // just among siblings. The name of the MO that the walk started from is never
            // inserted.
            EXPECT_TRUE(names.insert(child->NAME).second) << element << ": child name " << child->NAME << " repeats";
            CheckParts(child, element, names);
        }
    }

    // Both numbers stay floats as the script gives them, and 1 means set: the looping sounds' test
    // compares each with exactly 1.
    struct SoundEntry {
        std::string file;
        float loop;
        float multiStatic;
    };

    // The two world pointers below are obtained from this object's manager and are never deleted
    // by the fixture, so they are good only while it lives.
    GameTree m_Tree;
    M3DOMWorld* m_pTemplates = nullptr;
    M3DOMWorld* m_pScene = nullptr;
    std::map<std::string, SoundEntry> m_Sounds;
};

TEST_F(ContentCheckTest, TheScriptsLoadWithoutALoggedFault)
{
    const std::string log = m_Tree.LogText();
    EXPECT_EQ(log.find("ERROR"), std::string::npos) << log;
    EXPECT_EQ(log.find("FAILED"), std::string::npos) << log;
    // The two checks above would also pass on an empty log. This one proves that something was
    // logged, so that the absence of faults means something.
    EXPECT_NE(log.find("...ok."), std::string::npos) << "the shader script was read";
}

TEST_F(ContentCheckTest, EveryKindsTemplateHasWhatItsRuleLooksUp)
{
    for (const KindCheck& kind : Kinds()) {
        SCOPED_TRACE(kind.name);
        MO* element = m_pTemplates->FindMO(kind.name);
        // Fatal, because everything below reads through the pointer. A missing template therefore
        // ends the test, and the kinds after it in the table are not looked at until it is there.
        ASSERT_NE(element, nullptr) << kind.name << ": no template";
        EXPECT_EQ(element->ID, kind.id) << kind.name << ": ID";
        EXPECT_EQ(element->BKS, 1) << kind.name << ": BKS 1 on the element";
        // A new set for each kind: child names must be unique within one template but may come
        // back in another.
        std::set<std::string> names;
        CheckParts(element, kind.name, names);
        // The search for a body goes two levels deep, the element's own 3DOs and those of its
        // direct children. A body found only on a grandchild does not count.
        bool bodied = HasBodiedPart(element);
        for (int c = 0; c < element->GetChildCount(); ++c)
            bodied = bodied || HasBodiedPart(element->GetChild(c));
        // Ids 8 and 9 are tmo_zone and tmo_marker, the two kinds that may have no body at all.
        if (kind.id != 8 && kind.id != 9) {
            EXPECT_TRUE(bodied) << kind.name << ": no bodied part";
        }
        for (const Need& need : kind.needs) {
            const std::string missing = Missing(element, need);
            // Non-fatal, so all the missing pieces of a template are listed in one run.
            EXPECT_TRUE(missing.empty()) << kind.name << ": missing " << missing;
        }
    }
}

TEST_F(ContentCheckTest, TheGoalZoneIsTestedForOverlapAndHasNoBody)
{
    MO* zone = m_pTemplates->FindMO("tmo_zone");
    ASSERT_NE(zone, nullptr);
    ASSERT_GT(zone->GetOCount(), 0);
    // With the two checks below, a VALUE of 3 passes, 1 fails because it would give a body, and 4
    // fails because such a 3DO is left out of the overlap.
    const float value = zone->GetO(0)->VALUE;
    EXPECT_GE(value, 2.0f) << "no body";
    EXPECT_NE(value, 4.0f) << "overlap ignores VALUE 4";
}

TEST_F(ContentCheckTest, TheConnectorsDummiesAndSceneObjectsExist)
{
    // These templates get the check of their parts but not the one for ID and BKS, which belongs
    // to the kinds of the table. tmo_hammer is in both lists.
    for (const char* name : {"tmo_power_plug", "tmo_fuze", "tmo_fuze_dummy", "tmo_power_plug_dummy", "tmo_belt_dummy",
                             "tmo_rope_dummy", "tmo_arrow", "tmo_hammer"}) {
        MO* mo = m_pTemplates->FindMO(name);
        EXPECT_NE(mo, nullptr) << "template " << name;
        if (mo) {
            std::set<std::string> names;
            CheckParts(mo, name, names);
        }
    }
    MO* plugDummy = m_pTemplates->FindMO("tmo_power_plug_dummy");
    ASSERT_NE(plugDummy, nullptr);
    EXPECT_GE(plugDummy->GetChildCount(), 2) << "hidden and shown plug";
    EXPECT_NE(plugDummy->FindTagByName("Wire"), nullptr);
    EXPECT_GE(m_pTemplates->FindMO("tmo_fuze")->GetChildCount(), 2) << "the fuze's curve keys";
    EXPECT_NE(m_pTemplates->GetObjectList()->FindByName("to_level_bar_board"), nullptr);

    MO* game = m_pScene->FindMO("mo_game");
    ASSERT_NE(game, nullptr);
    for (const char* name : {"level", "level_elements", "level_bar", "mo_background", "element_bars",
                             "tmo_element_bars_pult", "tmo_element_bars_signal", "cursor", "selection"})
        EXPECT_NE(m_pScene->FindMO(name), nullptr) << name;
    MO* bars = m_pScene->FindMO("element_bars");
    ASSERT_NE(bars, nullptr);
    // The bars' direct children are searched for each dummy. The loops do not stop at the first
    // hit, so a dummy that stands in two bars has its COUNT checked in both.
    for (const char* dummy : {"tmo_fuze_dummy", "tmo_power_plug_dummy", "tmo_belt_dummy", "tmo_rope_dummy"}) {
        bool found = false;
        for (int b = 0; b < bars->GetChildCount(); ++b) {
            MO* bar = bars->GetChild(b);
            EXPECT_EQ(bar->BKS, 2) << bar->NAME << " carries the category";
            for (int e = 0; e < bar->GetChildCount(); ++e)
                if (std::strcmp(bar->GetChild(e)->NAME, dummy) == 0) {
                    found = true;
                    EXPECT_EQ(bar->GetChild(e)->COUNT, 1) << dummy;
                }
        }
        EXPECT_TRUE(found) << dummy << " in the bars";
    }
    // A bar is raised by the tab of its index: bars and tabs slide to their targets.
    MO* tabs = m_pScene->FindMO("element_bars_tabs");
    ASSERT_NE(tabs, nullptr);
    // Bar and tab are paired by index, so with five bars there have to be at least five tabs. More
    // tabs than bars are accepted.
    EXPECT_GE(tabs->GetChildCount(), bars->GetChildCount()) << "a tab for every bar";
    for (MO* slides : {bars, tabs})
        for (int i = 0; i < slides->GetChildCount(); ++i)
            EXPECT_GT(slides->GetChild(i)->VELOCITY, 0.0f) << slides->GetChild(i)->NAME << " slides";
    // Compares the objects and not their names: the selection has to be the cursor's first child,
    // and another child placed before it would break this.
    EXPECT_EQ(m_pScene->FindMO("cursor")->GetChild(0), m_pScene->FindMO("selection"));
    MO* pult = m_pScene->FindMO("tmo_element_bars_pult");
    ASSERT_GE(pult->GetOCount(), 1);
    EXPECT_GT(pult->GetO(0)->GetModel()->GetBoxCount(), 0u) << "the desk gets a static body";
    MO* signal = m_pScene->FindMO("tmo_element_bars_signal");
    // Three, because 3DOs 1 and 2 are read below: the base by index 1 and the lamp by index 2.
    ASSERT_GE(signal->GetOCount(), 3);
    EXPECT_NE(signal->GetChild(0), nullptr) << "the turning cap";
    EXPECT_GT(signal->GetO(1)->GetModel()->GetBoxCount(), 0u) << "the signal's base gets a static body";
    CShader* lamp = signal->GetO(2)->m_pShader;
    ASSERT_NE(lamp, nullptr);
    // Needed before the head of the pass list is read, since an empty list has no first pass.
    ASSERT_GT(lamp->GetPasses().GetCount(), 0);
    const CShaderPass& pass = lamp->GetPasses().GetAt(lamp->GetPasses().GetHeadPosition());
    // Looks at the first emissive component alone. A constant function there means a steady
    // colour, so it counts as not blinking.
    EXPECT_NE(pass.m_Emissive[0].m_pFunction, &CShaderWave::Constant) << "the lamp's first pass blinks";
    for (const char* name :
         {"mo_switch_start_stop", "mo_switch_editor_game", "mo_button_scroll_up", "mo_button_scroll_down",
          "mo_button_reset", "mo_button_exit_game", "mo_button_clear", "mo_button_save", "mo_tab_0"}) {
        MO* button = m_pScene->FindMO(name);
        ASSERT_NE(button, nullptr) << name;
        EXPECT_EQ(button->BKS, 5) << name << " is clickable";
        // Climbs from the button to the root. BKS 1 is the value that element templates carry, so
        // no ancestor may have it; the loop ends where an MO has no parent.
        for (MO* up = button->GetParent(); up; up = up->GetParent())
            EXPECT_NE(up->BKS, 1) << name << " lies below an element";
    }
    for (const char* name : {"mo_switch_start_stop", "mo_switch_editor_game"})
        EXPECT_NE(m_pScene->FindMO(name)->GetChild(0), nullptr) << name << ": the lever";
    MO* board = m_pScene->FindMO("tmo_pult_buttonboard");
    ASSERT_NE(board, nullptr);
    EXPECT_NE(board->FindByName("mo_buttons_mode_game", 0), nullptr);
    EXPECT_NE(board->FindByName("mo_buttons_mode_editor", 0), nullptr);
    // The board rests on its front face in the editor and turns its back face up in game mode.
    ASSERT_EQ(board->GetChildCount(), 2);
    EXPECT_STREQ(board->GetChild(0)->NAME, "mo_buttons_mode_editor");
    EXPECT_STREQ(board->GetChild(1)->NAME, "mo_buttons_mode_game");
    for (const char* name :
         {"mo_gui_menu_context", "mo_element_symbol", "element_bars_tabs", "tmo_element_bars_oscillator",
          "mo_element_bars_plank_bottom", "mo_level_bar_plank", "mo_dummy_borders", "mo_prof", "mo_certificate",
          "mo_highscore", "mo_score_level", "mo_score_level_bonus", "mo_score", "mo_element_count", "camera_look_at"})
        EXPECT_NE(m_pScene->FindMO(name), nullptr) << name;
    EXPECT_GE(m_pScene->FindMO("mo_element_symbol")->GetOCount(), 1);
    MO* context = m_pScene->FindMO("mo_gui_menu_context");
    for (const char* name : {"mo_button_context_delete", "mo_button_context_flip", "mo_button_context_lock",
                             "mo_button_context_turn_cc", "mo_button_context_turn_cw", "mo_button_context_goal",
                             "mo_button_context_target", "mo_button_context_on_off"}) {
        MO* button = context->FindByName(name, 0);
        ASSERT_NE(button, nullptr) << name;
        // Finding a button by name does not show at which level it hangs, so its parent is
        // compared too; one nested inside another button would fail.
        EXPECT_EQ(button->GetParent(), context) << name << " is a direct child of the menu";
        EXPECT_EQ(button->BKS, 5) << name << " is a button that a press of the board reaches";
        ASSERT_GE(button->GetOCount(), 1) << name;
        CShader* shader = button->GetO(0)->m_pShader;
        ASSERT_NE(shader, nullptr) << name;
        // Stricter than the test of the second pass further down, which is content with two passes
        // because it reads no further than index 1.
        EXPECT_GE(shader->GetPasses().GetCount(), 3) << name << ": the passes whose emissive the menu lights";
    }
    // Every part of the scene has its model and its material.
    for (int i = 0; i < m_pScene->GetObjectList()->GetCount(); ++i) {
        M3DObject* o = m_pScene->GetObjectList()->GetAt(i);
        // A billboard is excused from the model here as in CheckParts, while the material is
        // demanded of it as well.
        EXPECT_TRUE(o->GetModel() || o->m_bBillboard) << "scene 3DO " << o->m_szName << " has no model";
        EXPECT_NE(o->m_pShader, nullptr) << "scene 3DO " << o->m_szName << " has no material";
    }
    MO* hammer = m_pTemplates->FindMO("tmo_hammer");
    // A missing hammer template becomes a null arm, so the assertion below catches both a lost
    // template and a lost part.
    MO* arm = hammer ? hammer->FindByName("tmo_hammer_hammer", 0) : nullptr;
    ASSERT_NE(arm, nullptr);
    EXPECT_NE(arm->FindTagByName("Mechanic02"), nullptr);
    EXPECT_NE(arm->FindTagByName("Nail"), nullptr);
}

TEST_F(ContentCheckTest, TheMaterialsTheGameLooksUpExistAndTheirTexturesAreBuilt)
{
    for (const char* name : {"fuze",
                             "power_cable",
                             "drive_belt",
                             "rope",
                             "flag",
                             "robot_green",
                             "robot_red",
                             "power_gravity_earth",
                             "power_gravity_moon",
                             "power_gravity_non",
                             "power_gravity_tube_on",
                             "power_gravity_tube_off",
                             "selection_valid",
                             "selection_invalid",
                             "selected_element",
                             "target_line",
                             "symbol_goal",
                             "symbol_unlock",
                             "symbol_stretch_1",
                             "symbol_stretch_2",
                             "lightning",
                             "element_bars_gravity_earth",
                             "element_bars_gravity_moon",
                             "element_bars_gravity_non"})
        EXPECT_NE(m_Tree.Shaders().FindShader(name), nullptr) << "material " << name;
    // A stage's texture item stands first on its line.
    std::istringstream script(test_files::Read(GameTree::kShaderScript));
    std::string line;
    while (std::getline(script, line)) {
        std::istringstream words(line);
        std::string word, file;
        // For a line such as "texture wall.tga", |word| becomes "texture" and |file| becomes
        // "wall.tga". Blank lines, lines with another first word and a bare "texture" are passed
        // over. Reading stops at white space, so a path with a blank in it would be cut short and
        // reported as absent.
        if (words >> word && word == "texture" && words >> file) {
            EXPECT_TRUE(std::filesystem::exists(file)) << "texture " << file;
        }
    }
    for (const char* sprite : {"TEXTURE_SPARKLE", "TEXTURE_ROCKET_EFFECT", "TEXTURE_FUZE", "TEXTURE_STEAM_EFFECT",
                               "TEXTURE_FLAME2", "TEXTURE_EXPLOSION_EFFECT", "TEXTURE_WIND_EFFECT",
                               "TEXTURE_BALLOON_EXPLODE_EFFECT", "TEXTURE_BRICK_EXPL_EFFECT", "TEXTURE_CONTACT"}) {
        CGfxResource* r = m_Tree.Gfx().FindByName(sprite);
        // The entry and its texture are separate conditions: a name known to the graphics script
        // whose texture was not built fails too.
        EXPECT_TRUE(r && r->GetTexture()) << sprite;
    }
}

// The game colours a context button through the emissive of its material's first two passes: white in the
// second pass for a usable button, dark grey for one that is not. The second pass must scale what the first
// drew by that colour; a pass that added it would wash every usable button out to a blank white disc.
TEST_F(ContentCheckTest, TheContextButtonsSecondPassScalesTheirSymbol)
{
    MO* menu = m_pScene->FindMO("mo_gui_menu_context");
    ASSERT_NE(menu, nullptr);
    ASSERT_GT(menu->GetChildCount(), 0);
    // Goes through all children of the menu instead of a list of names, so a button added later
    // comes under the same rule.
    for (int i = 0; i < menu->GetChildCount(); ++i) {
        MO* button = menu->GetChild(i);
        M3DObject* o = button->GetO(0);
        CShader* shader = o ? o->m_pShader : nullptr;
        ASSERT_NE(shader, nullptr) << button->NAME;
        CShaderPassList& passes = shader->GetPasses();
        // Guards FindIndex(1) below, which asks for the second pass and finds none in a material
        // with one.
        ASSERT_GE(passes.GetCount(), 2) << button->NAME;
        const CShaderPass& second = passes.GetAt(passes.FindIndex(1));
        // The result is source times zero plus target times source, which is a plain product.
        // Where the first pass left 0.8, a white second pass of 1.0 keeps 0.8 and a grey of 0.25
        // darkens it to 0.2. Adding instead would give 0.8 + 1.0, clamped to white.
        EXPECT_TRUE(second.m_bAlphaBlend && second.m_nSrcBlend == D3DBLEND_ZERO &&
                    second.m_nDestBlend == D3DBLEND_SRCCOLOR)
            << button->NAME;
    }
}

TEST_F(ContentCheckTest, EveryBackgroundHasItsWall)
{
    // Index order of the backgrounds: the game names the template of an index.
    for (const char* name : {"bricks", "concrete", "paper", "wall_paper", "metal", "schist", "cork", "pool", "dungeon",
                             "ingrain", "marble", "moon", "space", "metal3"}) {
        // The list holds the part after the common prefix, so "moon" asks for tmo_background_moon.
        const std::string full = std::string("tmo_background_") + name;
        MO* background = m_pTemplates->FindMO(full.c_str());
        ASSERT_NE(background, nullptr) << full;
        ASSERT_GE(background->GetOCount(), 1) << full << ": its first 3DO is the wall";
        M3DObject* wall = background->GetO(0);
        EXPECT_NE(wall->GetModel(), nullptr) << full;
        // The same bound that CheckParts sets for billboards, and above the limit of 2 below which
        // a 3DO gets a body.
        EXPECT_GE(wall->VALUE, 3.0f) << full << " takes no body and is never selected";
        EXPECT_NE(background->BKS, 1) << full << " is no element";
        const CShaderStage* stage = FirstStage(wall->m_pShader);
        // FirstStage gives null for a missing material, pass or stage, so all of these fail here
        // together with a stage that has no texture.
        EXPECT_TRUE(stage && stage->m_pTexture) << full << ": the wall's texture";
    }
}

TEST_F(ContentCheckTest, TheMenuGraphicsLoad)
{
    CGfxHandler gui;
    // A handler of the test's own, apart from the one of the tree, but on the same renderer. It
    // has to be given the renderer before the script is loaded.
    gui.Init(&m_Tree.Renderer());
    ASSERT_EQ(gui.LoadScript("scripts/gfx/gui.vsc", nullptr), S_OK);
    // The name is looked up first and the font asked for second, so an unknown name fails the
    // expectation and is not dereferenced.
    EXPECT_TRUE(gui.FindByName("FONT_MENU_FONT") && gui.FindByName("FONT_MENU_FONT")->GetFont());
    EXPECT_TRUE(gui.FindByName("FONT_MENU_TEXTURE") && gui.FindByName("FONT_MENU_TEXTURE")->GetTexture());
    EXPECT_TRUE(gui.FindByName("MOUSE_POINTER_TEXTURE") && gui.FindByName("MOUSE_POINTER_TEXTURE")->GetTexture());
    // Emptied while the renderer still exists; the renderer belongs to the fixture, which outlives
    // this local handler.
    gui.Clear();
}

TEST_F(ContentCheckTest, LoopingSoundsKeepAVoiceAndEveryElementHasAHoverHint)
{
    for (const char* name : kLoopingSounds) {
        auto it = m_Sounds.find(name);
        ASSERT_NE(it, m_Sounds.end()) << name;
        EXPECT_EQ(it->second.loop, 1.0f) << name << " loops";
        // Needed besides the loop flag: a looping sound does not end by itself, so the element
        // needs a handle through which it can reach its voice.
        EXPECT_EQ(it->second.multiStatic, 1.0f) << name << " hands out a voice handle";
    }
    // The hover hint of an element is the first string entry whose name its template name contains.
    const std::vector<std::string> entries = GameTree::StringEntryNames();
    std::vector<std::string> names;
    for (const KindCheck& kind : Kinds())
        names.push_back(kind.name);
    // These have no row in the table of kinds, so their names are added by hand.
    for (const char* extra :
         {"tmo_fuze_dummy", "tmo_power_plug_dummy", "tmo_belt_dummy", "tmo_rope_dummy", "tmo_arrow"})
        names.push_back(extra);
    for (const std::string& name : names) {
        std::string found;
        // Entries are tried in script order and the first one contained in the name wins. Since
        // "tmo_candle" is contained in "tmo_candle_tilt", the longer entry has to stand before the
        // shorter one in the script.
        for (const std::string& entry : entries)
            if (name.find(entry) != std::string::npos) {
                found = entry;
                break;
            }
        // Demands the full name, not just some hit. If "tmo_candle" came first, |found| for
        // tmo_candle_tilt would be "tmo_candle" and the check would fail, as it would with no
        // entry at all.
        EXPECT_EQ(found, name) << "the hover hint of " << name;
    }
}

}  // namespace
