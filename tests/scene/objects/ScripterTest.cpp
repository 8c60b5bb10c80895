// Scene scripts: building trees and templates from files, applying saved scenes, the writer's round
// trip, and refusing bad scene texts.
#include <gtest/gtest.h>

#include "TestFiles.h"

#include <cstdio>
#include <cstring>
#include <fstream>
#include <string>

#include "ScripterQuit.h"
#include "engine/frame/Proto.h"
#include "scene/objects/M3DOMScripter.h"
#include "scene/objects/M3DOMWorld.h"
#include "scene/objects/M3DOManager.h"
#include "scene/objects/M3DObject.h"
#include "scene/objects/M3DObjectList.h"
#include "scene/objects/MO.h"
#include "scene/objects/MOKeywords.h"

namespace {

// One log file per test: ctest runs the tests of this suite side by side in one folder.
std::string LogPath()
{
    // Needs a running test, because current_test_info() is null outside one. The fixture's
    // constructor counts as inside.
    return std::string("scripter_") + ::testing::UnitTest::GetInstance()->current_test_info()->name() + ".log";
}

void ExpectPos(const D3DXVECTOR3& v, float x, float y, float z)
{
    EXPECT_FLOAT_EQ(v.x, x);
    EXPECT_FLOAT_EQ(v.y, y);
    EXPECT_FLOAT_EQ(v.z, z);
}

// Holds a manager without renderer or resources, so scripts here build plain trees. The short
// names scripter, scene and templates are references into the manager, which must be declared
// before them, just as the log and the two times must come before the manager that gets their
// addresses.
class ScripterTest : public ::testing::Test {
protected:
    ScripterTest()
        : logPath(LogPath()), log(logPath.c_str(), nullptr),
          manager(nullptr, nullptr, nullptr, &log, &frameTime, &totalTime), scripter(*manager.GetScripter()),
          scene(*manager.GetSceneWorld()), templates(*manager.GetTemplateWorld())
    {
        // A quit message left in the thread's queue by an earlier test in the same process would
        // otherwise be taken for this test's own.
        scripterquit::Reset();
    }

    // Gives -1 for a refused text and otherwise 0 or more: a text of bare keywords gives 0, and
    // three blocks side by side give 3. With a null mo the text is parsed at the top level, else
    // below or onto mo.
    int Parse(MO* mo, const std::string& text, BYTE mode)
    {
        return scripter.Parse(mo, text.c_str(), static_cast<int>(text.size()), mode);
    }
    // A new MO below the scene root.
    MO* Scene(const char* name)
    {
        MO* mo = scene.CreateMO(name);
        scene.GetRoot()->AddChild(mo);
        return mo;
    }
    std::string Log() { return test_files::Read(logPath); }
    // Write hands back an array through its reference argument and the caller must free it with
    // delete[]. A null result becomes an empty string.
    static std::string Written(MO* mo)
    {
        char* text = nullptr;
        mo->Write(text, 0);
        std::string s = text ? text : "";
        delete[] text;
        return s;
    }
    static std::string Fixture(const char* name) { return std::string(NOLT_FIXTURES) + "/scene/" + name; }

    double frameTime = 0.01;
    double totalTime = 0.0;
    std::string logPath;
    CProto log;
    M3DOManager manager;
    M3DOMScripter& scripter;
    M3DOMWorld& scene;
    M3DOMWorld& templates;
};

// Loads a start-up script with a TEMPLATES part and a scene part, then checks that a scene block
// bearing a template's name becomes a copy of that template, changed by the block's own keywords.
TEST_F(ScripterTest, CreateModeBuildsTemplatesAndClonesThemByName)
{
    ASSERT_GT(scripter.LoadFile(nullptr, Fixture("templates.fsc").c_str(), nullptr, 0), 0u);

    MO* lever = templates.FindMO("tmo_lever");
    ASSERT_NE(lever, nullptr);
    EXPECT_EQ(lever->GetParent(), nullptr) << "top-level blocks hang below the root without parent";
    EXPECT_EQ(templates.GetRoot()->GetChildCount(), 2);
    ASSERT_EQ(lever->GetOCount(), 1);
    EXPECT_EQ(templates.GetObjectList()->GetCount(), 1);

    MO* sceneRoot = scene.FindMO("mo_scene");
    ASSERT_NE(sceneRoot, nullptr);
    ExpectPos(sceneRoot->POS, 1, 2, 3);
    // POS in a script sets the target as well as the position, so both hold the same value right
    // after loading.
    ExpectPos(sceneRoot->m_vPosTarget, 1, 2, 3);
    ASSERT_EQ(sceneRoot->GetChildCount(), 2);
    MO* copy = sceneRoot->GetChild(0);
    EXPECT_NE(copy, lever);
    EXPECT_STREQ(copy->NAME, "tmo_lever");
    EXPECT_EQ(copy->GetParent(), sceneRoot);
    EXPECT_EQ(copy->ID, 7);
    EXPECT_FLOAT_EQ(copy->VALF, 0.5f);
    EXPECT_EQ(copy->VALN, 9) << "the block's keywords change the copy";
    // The template keeps its 0, so the copy has fields of its own.
    EXPECT_EQ(lever->VALN, 0);
    ASSERT_EQ(copy->GetChildCount(), 1) << "the template's children come along";
    EXPECT_STREQ(copy->GetChild(0)->NAME, "mo_handle");
    ASSERT_EQ(copy->GetOCount(), 2);
    M3DObject* cloned = copy->GetO(0);
    EXPECT_STREQ(cloned->m_szName, "to_lever");
    EXPECT_FLOAT_EQ(cloned->POSREL.y, 0.5f);
    EXPECT_FLOAT_EQ(cloned->VALUE, 3.0f);
    EXPECT_EQ(cloned->m_dwRenderPass, 2u);
    EXPECT_EQ(copy->GetO(1)->HIT, 0);
    // One object cloned from the template and one added by the block itself. The template's object
    // is listed in the template world and does not count here.
    EXPECT_EQ(scene.GetObjectList()->GetCount(), 2);
    EXPECT_STREQ(sceneRoot->GetChild(1)->NAME, "mo_empty");
    EXPECT_EQ(scripterquit::Code(), 0);
}

// One keyword line inside a block, the field it should leave and the log line it should write.
struct KeywordCase {
    const char* body;
    // Reads the field as an int, so that one table can cover bytes, ints, floats and the length of
    // a name. Floats come times 100 and cut off: 1.5 reads as 150.
    int (*field)(MO*);
    int expected;
    const char* logged;
};

int Valb(MO* mo) { return mo->VALB; }
int Id(MO* mo) { return mo->ID; }
int RotZ(MO* mo) { return static_cast<int>(mo->ROT.z * 100); }
int PosRelX(MO* mo) { return static_cast<int>(mo->POSREL.x * 100); }
int PosRelTargetX(MO* mo) { return static_cast<int>(mo->m_vPosRelTarget.x * 100); }
int Relative(MO* mo) { return mo->m_bRelativePosition; }
int NameLength(MO* mo) { return static_cast<int>(std::strlen(mo->NAME)); }

// Puts each keyword line into a new block mo_case and reads one field back. Bad values are not a
// reason to refuse the text: the parse still has to return 0 or more, and the log tells of the
// problem where the case names a message.
TEST_F(ScripterTest, MOKeywordsSetTheirFieldsAndLogBadValues)
{
    // BITS has its highest bit first: 10000001 is 128 + 1 = 129. Seven digits leave the field at
    // 0, while a digit that is no bit adds nothing and keeps the 128. VALB holds the low byte, 300
    // - 256 = 44, and an ID too large for an int stops at 2147483647. Vectors with inf, nan or
    // 1e999 leave 0. POSREL ADD adds to the value before it, 1 + 0.5 = 1.5, and a CONNECT to an
    // unknown MO keeps POSREL at 2.
    const KeywordCase cases[] = {
        {"BITS 10000001", Valb, 129, nullptr},
        {"BITS 1000000", Valb, 0, "while getting a 8 bit field"},
        {"BITS 10000002", Valb, 128, "2 is not a bit"},
        {"VALB 300", Valb, 44, nullptr},
        {"ID 12", Id, 12, nullptr},
        {"ID 99999999999", Id, 2147483647, nullptr},
        {"ROT xyz 0, 0, 1.5", RotZ, 150, nullptr},
        {"ROT zyx 0 0 1.5", RotZ, 150, nullptr},
        {"POSREL 1 2 3", PosRelX, 100, nullptr},
        {"POSREL inf 2 3", PosRelX, 0, nullptr},
        {"ROT xyz 0 0 nan", RotZ, 0, nullptr},
        {"ROT xyz 0 0 1e999", RotZ, 0, nullptr},
        {"POSREL 1 2 3 POSREL ADD 0.5 0 0", PosRelX, 150, nullptr},
        {"POSREL 1 2 3 POS 0 0 0 POSREL", PosRelTargetX, 100, nullptr},
        {"POSREL 2 0 0 POSREL CONNECT NULL ../nowhere Pipe", PosRelX, 200, nullptr},
        {"POS 1 2 3 POSREL CONNECT NULL ../nowhere Pipe", Relative, 1, nullptr},
        {"NAME renamed_mo", NameLength, 10, nullptr},
        {"FROBNICATE 3", Id, 0, "unknown keyword \"FROBNICATE\" passed over"},
    };
    for (const KeywordCase& c : cases) {
        SCOPED_TRACE(c.body);
        ASSERT_GE(Parse(nullptr, std::string("mo_case\n{\n\t") + c.body + "\n}\n", M3DOMScripter::kModeCreate), 0);
        // The blocks all bear the same name and stay in the scene, so the newest one is taken as
        // the root's last child.
        MO* mo = scene.GetRoot()->GetChild(scene.GetRoot()->GetChildCount() - 1);
        EXPECT_EQ(c.field(mo), c.expected);
        if (c.logged) {
            EXPECT_NE(Log().find(c.logged), std::string::npos) << Log();
        }
    }
}

// Applies bare keywords straight to an existing MO, where the text ends before the values do. The
// parse still returns 0, as the gap is logged and not refused.
TEST_F(ScripterTest, AMissingValueAtTheEndOfTheTextIsLoggedAndLeavesTheField)
{
    MO* mo = Scene("mo_target");
    mo->ID = 4;
    mo->POS = D3DXVECTOR3(9, 9, 9);
    EXPECT_EQ(Parse(mo, "ID\n", M3DOMScripter::kModeUpdate), 0);
    EXPECT_EQ(mo->ID, 4);
    EXPECT_EQ(Parse(mo, "POS 1 2\n", M3DOMScripter::kModeUpdate), 0);
    // The components read before the end are already stored, so x and y change to 1 and 2 while z
    // keeps its 9.
    ExpectPos(mo->POS, 1, 2, 9);
    // The target is set after a complete vector, so here it still has its starting value.
    ExpectPos(mo->m_vPosTarget, 0, 0, 0);
    std::string logged = Log();
    EXPECT_NE(logged.find("M3DOMScripter::AddScriptMOs - ERROR: while getting ID!"), std::string::npos);
    EXPECT_NE(logged.find("M3DOMScripter::AddScriptMOs - ERROR: while getting 3D Value!"), std::string::npos);
}

// FRAME takes a blend and two frame numbers without checking whether the next token is a keyword.
// After 0.5 it uses up "VISIBLE" and "0", both of which give 0, and reading goes on correctly at
// ZENABLE.
TEST_F(ScripterTest, FrameAlwaysTakesThreeTokens)
{
    ASSERT_GE(Parse(nullptr, "mo_f\n{\n\t3DO to_f\n\t{\n\t\tFRAME 0.5\n\t\tVISIBLE 0\n\t\tZENABLE 0\n\t}\n}\n",
                    M3DOMScripter::kModeCreate),
              0);
    M3DObject* o = scene.FindMO("mo_f")->GetO(0);
    ASSERT_NE(o, nullptr);
    EXPECT_FLOAT_EQ(o->m_fFrameBlend, 0.5f);
    EXPECT_EQ(o->m_nFrameA, 0) << "\"VISIBLE\" was read as frame A";
    EXPECT_EQ(o->m_nFrameB, 0);
    EXPECT_EQ(o->VISIBLE, 1) << "the VISIBLE setting is lost";
    EXPECT_EQ(o->ZENABLE, 0);
}

// Inside a 3DO body a brace is passed over without a log line, so HIT 0 within the inner pair
// still reaches the object, although the keyword before it is unknown.
TEST_F(ScripterTest, UnknownObjectKeywordsAreLoggedAndNestedBracesPassedOver)
{
    ASSERT_GE(Parse(nullptr, "mo_o\n{\n\t3DO to_o\n\t{\n\t\tWOBBLE 2\n\t\t{\n\t\t\tHIT 0\n\t\t}\n\t}\n}\n",
                    M3DOMScripter::kModeCreate),
              0);
    M3DObject* o = scene.FindMO("mo_o")->GetO(0);
    EXPECT_EQ(o->HIT, 0) << "braces inside a 3DO body are no structure";
    EXPECT_NE(Log().find("M3DOMScripter::AddScriptOs - ERROR: unknown keyword \"WOBBLE\" passed over"),
              std::string::npos);
    EXPECT_EQ(Log().find("unknown keyword \"{\""), std::string::npos);
}

// LoadFile without an MO is the start-up case, in which a stray token posts a quit message with
// its own exit code. What was built before the token stays in the scene.
TEST_F(ScripterTest, AStrayTokenEndsAStartUpScriptWithItsExitCode)
{
    scripter.LoadFile(nullptr, Fixture("stray_token.fsc").c_str(), nullptr, 0);
    // Code() takes the message off the queue, so it can be asked for once.
    EXPECT_EQ(scripterquit::Code(), M3DOMScripter::kExitStrayToken);
    EXPECT_NE(Log().find("M3DOMScripter::AddScriptMOs - ERROR: \"ID\" in block expected!"), std::string::npos);
    EXPECT_NE(scene.FindMO("mo_first"), nullptr);
    EXPECT_EQ(scene.FindMO("mo_second"), nullptr) << "the parse stops at the stray token";
}

// A scene text handed to Parse may be bad without ending the program: each case has to return -1,
// log its reason and post no quit message. The last part loads one such text through LoadFile,
// where the same stray 3DO does end the program.
TEST_F(ScripterTest, BadSceneTextsAreRefusedWithoutEndingTheProgram)
{
    // 200 blocks, each inside the one before and all properly closed, so the depth is the sole
    // reason to refuse them.
    std::string deep;
    for (int i = 0; i < 200; ++i)
        deep += "mo_n {\n";
    for (int i = 0; i < 200; ++i)
        deep += "}\n";
    // Each text is parsed at the top level (no MO) and below a level MO.
    const BYTE update = M3DOMScripter::kModeUpdate, create = M3DOMScripter::kModeCreate;
    const struct {
        const char* what;
        std::string text;
        // True parses below a new level MO, false at the top level with a null MO. The second is
        // where a keyword or 3DO has no block to belong to.
        bool belowLevel;
        BYTE mode;
        const char* logged;
    } cases[] = {
        {"a keyword at the top level", "mo_a\n{\n}\nVALF 2\n", false, update, "\"VALF\" in block expected!"},
        {"a 3DO at the top level of an update", "3DO to_orphan\n{\n\tID 3\n}\n", false, update,
         "\"3DO\" item outside any block!"},
        {"a 3DO at the top level of a create", "3DO to_orphan\n{\n\tID 3\n}\n", false, create,
         "\"3DO\" item outside any block!"},
        {"a 3DO directly in the templates", "TEMPLATES\n{\n\t3DO to_orphan\n}\n", false, create,
         "\"3DO\" item outside any block!"},
        {"a TEMPLATES block in a scene text", "TEMPLATES\n{\n\ttmo_evil\n\t{\n\t}\n}\n", true, update,
         "\"TEMPLATES\" block in a scene text!"},
        {"unbounded nesting", deep, true, update, "blocks nested too deeply!"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        MO* level = c.belowLevel ? Scene("mo_level") : nullptr;
        EXPECT_EQ(Parse(level, c.text, c.mode), -1);
        EXPECT_NE(Log().find(c.logged), std::string::npos);
    }
    // Checked once after all the cases, since a quit message from any of them would still be in
    // the queue.
    EXPECT_EQ(scripterquit::Code(), 0);
    // The TEMPLATES block was refused before its content was made, so a scene text cannot add to
    // the templates.
    EXPECT_EQ(templates.FindMO("tmo_evil"), nullptr);
    EXPECT_EQ(scene.GetObjectList()->GetCount(), 0) << "no 3DO without an owner MO";
    EXPECT_EQ(templates.GetObjectList()->GetCount(), 0);

    // In a start-up script the stray 3DO ends the program like any stray token.
    test_files::TempDir dir;
    const std::string path = dir / "orphan.fsc";
    test_files::Write(path, "3DO to_orphan\n{\n}\n");
    scripter.LoadFile(nullptr, path.c_str(), nullptr, 0);
    // The same exit code as for a stray keyword.
    EXPECT_EQ(scripterquit::Code(), M3DOMScripter::kExitStrayToken);
}

// What one parse may make is bounded far above real scenes: blocks that clone a template into itself
// double it at every step, and a template deeper than the clone depth is not copied.
TEST_F(ScripterTest, ATextThatWouldMakeTooManyOrTooDeepObjectsIsRefused)
{
    // The loop runs to kMaxObjects inclusive, which gives 100001 blocks, one more than allowed.
    // The first 100000 are made and stay, and the last one is refused.
    std::string many;
    for (int i = 0; i <= M3DOMScripter::kMaxObjects; ++i)
        many += "m\n{\n}\n";
    EXPECT_EQ(Parse(nullptr, many, M3DOMScripter::kModeCreate), -1);
    EXPECT_EQ(scene.GetRoot()->GetChildCount(), M3DOMScripter::kMaxObjects);
    EXPECT_NE(Log().find("\"m\" would make more than 100000 objects in one text!"), std::string::npos);
    // Empties the scene so that the counts of the next text start from 0.
    scene.Clear();
    // The MO and its 3DOs share one limit. The block m takes the first place, which leaves 99999
    // for the 100000 objects in the text.
    std::string objects = "m\n{\n";
    for (int i = 0; i < M3DOMScripter::kMaxObjects; ++i)
        objects += "3DO o\n";
    EXPECT_EQ(Parse(nullptr, objects + "}\n", M3DOMScripter::kModeCreate), -1);
    EXPECT_EQ(scene.GetObjectList()->GetCount(), M3DOMScripter::kMaxObjects - 1);
    scene.Clear();

    // Each inner block copies the template as it stands, copies made before included.
    std::string bomb = "TEMPLATES\n{\na\n{\n";
    // The template a starts as 1 MO and doubles with each block: 16 copies make 65536, and the
    // 17th would make 131072, above the limit of 100000.
    for (int i = 0; i < 17; ++i)
        bomb += "a\n{\n}\n";
    EXPECT_EQ(Parse(nullptr, bomb + "}\n}\n", M3DOMScripter::kModeCreate), -1);
    EXPECT_LE(templates.GetRoot()->CountDescendants(), M3DOMScripter::kMaxObjects);
    templates.Clear();

    // Templates of 32 and 33 levels: the first is copied, the second refused.
    std::string deep = "TEMPLATES\n{\n";
    for (const char* prefix : {"ok", "deep"}) {
        // Picks the depth by the first letter: "ok" gets 32 levels and "deep" gets 33. The level
        // number is part of the name, so ok0 and deep0 are the outermost blocks and the ones to
        // clone.
        const int levels = prefix[0] == 'o' ? M3DOMScripter::kMaxCloneDepth : M3DOMScripter::kMaxCloneDepth + 1;
        for (int i = 0; i < levels; ++i)
            deep += std::string(prefix) + std::to_string(i) + "\n{\n";
        for (int i = 0; i < levels; ++i)
            deep += "}\n";
    }
    // Writing out 33 levels is accepted, as the clone depth limits copies and not the nesting of
    // the text itself.
    ASSERT_GT(Parse(nullptr, deep + "}\n", M3DOMScripter::kModeCreate), 0);
    EXPECT_EQ(Parse(nullptr, "ok0\n{\n}\n", M3DOMScripter::kModeCreate), 1);
    EXPECT_EQ(Parse(nullptr, "deep0\n{\n}\n", M3DOMScripter::kModeCreate), -1);
    EXPECT_NE(Log().find("\"deep0\" would be a copy deeper than 32 levels"), std::string::npos);
    // The 32 levels of ok0 and nothing else: the refused copy leaves no part of itself in the
    // scene.
    EXPECT_EQ(scene.GetRoot()->CountDescendants(), M3DOMScripter::kMaxCloneDepth);
    EXPECT_EQ(scripterquit::Code(), 0);
}

// Changes a loaded scene, writes it out, spoils the fields and applies the text again. Update mode
// has to find the same MOs and objects and bring the values back, without building anything.
TEST_F(ScripterTest, UpdateModeAppliesASavedSceneOntoTheSameTree)
{
    ASSERT_GT(scripter.LoadFile(nullptr, Fixture("templates.fsc").c_str(), nullptr, 0), 0u);
    MO* sceneRoot = scene.FindMO("mo_scene");
    MO* lever = sceneRoot->GetChild(0);
    lever->POS = D3DXVECTOR3(0.5f, -1, 2);
    lever->ROT = D3DXVECTOR3(0, 0, 1.25f);
    lever->SCAL = D3DXVECTOR3(-1, 1, 1);
    lever->GOAL = 2;
    lever->VALB = 0x90;
    lever->GetO(0)->ROT = D3DXVECTOR3(0, 0, 0.5f);
    lever->GetO(1)->ID = 5;
    MO* handle = lever->GetChild(0);
    handle->POSREL = D3DXVECTOR3(0.25f, 0, 0);
    handle->m_bRelativeRotation = 1;
    handle->ROTREL = D3DXVECTOR3(0, 0, 0.5f);
    handle->CONNECTED_TO = 3;
    handle->VALF = -1.5f;
    // Taken before the fields are spoiled. It is both the text to apply and the measure for the
    // result.
    const std::string saved = Written(sceneRoot);
    int objects = scene.GetObjectList()->GetCount();
    int mos = scene.GetRoot()->CountDescendants();

    // Change what the text holds, then apply it again.
    lever->POS = D3DXVECTOR3(7, 7, 7);
    lever->GOAL = 0;
    lever->GetO(1)->ID = -1;
    handle->POSREL = D3DXVECTOR3(3, 3, 3);
    handle->m_bRelativeRotation = 0;
    handle->ROTREL = D3DXVECTOR3(0, 0, 0);
    handle->CONNECTED_TO = -1;
    handle->VALF = 0;
    // Parsed onto the scene root, because the outermost block of the text is mo_scene and is
    // looked up among the children of the MO given.
    ASSERT_GT(Parse(scene.GetRoot(), saved, M3DOMScripter::kModeUpdate), 0);
    EXPECT_EQ(scene.GetRoot()->CountDescendants(), mos) << "nothing is made twice";
    EXPECT_EQ(scene.GetObjectList()->GetCount(), objects);
    EXPECT_EQ(sceneRoot->GetChild(0), lever);
    // Writing the tree again compares the written fields in one go, beyond the few that were
    // spoiled.
    EXPECT_EQ(Written(sceneRoot), saved);
    // The targets follow the loaded positions too, not just POS and POSREL themselves.
    ExpectPos(lever->m_vPosTarget, 0.5f, -1, 2);
    ExpectPos(handle->m_vPosRelTarget, 0.25f, 0, 0);

    // In create mode the same text makes a second copy of every block.
    ASSERT_GT(Parse(nullptr, saved, M3DOMScripter::kModeCreate), 0);
    ASSERT_EQ(scene.GetRoot()->GetChildCount(), 2);
    MO* second = scene.GetRoot()->GetChild(1);
    EXPECT_STREQ(second->NAME, "mo_scene");
    EXPECT_FLOAT_EQ(second->GetChild(0)->POS.x, 0.5f);
}

// Starts from an empty level, so each block has to make its MO from the template of that name
// before its keywords apply. Blocks are matched in order: after child 0 and child 1 are taken, the
// second tmo_plank does not fall back on child 0 but makes child 2.
TEST_F(ScripterTest, UpdateModeRemakesMissingElementsFromTheirTemplates)
{
    ASSERT_GT(scripter.LoadFile(nullptr, Fixture("templates.fsc").c_str(), nullptr, 0), 0u);
    MO* level = Scene("mo_level");
    const std::string text =
        "tmo_plank\n{\n\tPOS 1 0 0\n}\n"
        "tmo_lever\n{\n\tPOS 2 0 0\n\t3DO to_lever\n\t{\n\t\tID 4\n\t}\n\t3DO to_missing\n\t{\n\t\tID 9\n\t}\n}\n"
        "tmo_plank\n{\n\tPOS 3 0 0\n}\n";
    EXPECT_EQ(Parse(level, text, M3DOMScripter::kModeUpdate), 3);
    ASSERT_EQ(level->GetChildCount(), 3);
    EXPECT_FLOAT_EQ(level->GetChild(0)->POS.x, 1);
    // The text says nothing of BKS, so the 2 has come from the template.
    EXPECT_EQ(level->GetChild(0)->BKS, 2);
    MO* lever = level->GetChild(1);
    EXPECT_FLOAT_EQ(lever->POS.x, 2);
    // The one object is the template's to_lever, which takes ID 4. The block for to_missing finds
    // no match and leaves no object behind.
    ASSERT_EQ(lever->GetOCount(), 1) << "update mode never makes 3DOs";
    EXPECT_EQ(lever->GetO(0)->ID, 4);
    EXPECT_FLOAT_EQ(level->GetChild(2)->POS.x, 3) << "the third block searches from child 2 and makes its own";

    // Applied again, the blocks find the elements by position.
    EXPECT_EQ(Parse(level, "tmo_plank\n{\n\tPOS 5 0 0\n}\ntmo_lever\n{\n}\ntmo_plank\n{\n\tPOS 6 0 0\n}\n",
                    M3DOMScripter::kModeUpdate),
              3);
    EXPECT_EQ(level->GetChildCount(), 3);
    EXPECT_FLOAT_EQ(level->GetChild(0)->POS.x, 5);
    EXPECT_FLOAT_EQ(level->GetChild(2)->POS.x, 6);
}

// Saves one MO and loads the text below another. No template bears its name, so update mode has to
// make a plain MO and fill it from the text alone.
TEST_F(ScripterTest, SaveWritesATextThatLoadsBack)
{
    MO* mo = Scene("mo_saved");
    mo->m_bRelativePosition = 1;
    mo->POSREL = D3DXVECTOR3(1.5f, 0, -3);
    mo->VALF = 0.125f;
    mo->UNLOCKED = 1;
    // Built from the log name, which holds the test's name, so tests running side by side in one
    // folder do not share the file.
    const std::string path = logPath + ".fsc";
    ASSERT_GT(scripter.Save(mo, path.c_str()), 0u);
    const std::string text = test_files::Read(path);
    // Save and Write have to give the same text, so the other round trips may use Write without a
    // file.
    EXPECT_EQ(text, Written(mo));
    MO* other = Scene("mo_other");
    ASSERT_GT(Parse(other, text, M3DOMScripter::kModeUpdate), 0);
    MO* back = other->GetChild(0);
    ASSERT_NE(back, nullptr);
    EXPECT_EQ(back->m_bRelativePosition, 1);
    ExpectPos(back->POSREL, 1.5f, 0, -3);
    EXPECT_FLOAT_EQ(back->VALF, 0.125f);
    EXPECT_EQ(back->UNLOCKED, 1);
}

// An element switched off (VALF 0) whose template is on comes back off: its restore starts from the
// template, so the element's top writes its value even when it is 0; parts below it write only what is set.
TEST_F(ScripterTest, AnElementSwitchedOffComesBackOffThoughItsTemplateIsOn)
{
    ASSERT_GT(scripter.LoadFile(nullptr, Fixture("templates.fsc").c_str(), nullptr, 0), 0u);
    MO* level = Scene("mo_level");
    MO* lever = templates.FindMO("tmo_lever")->Clone(&scene, level);
    level->AddChild(lever);
    lever->BKS = 1;
    lever->VALF = 0.0f;
    const std::string text = Written(lever);
    EXPECT_NE(text.find("VALF 0.000000"), std::string::npos) << text;
    EXPECT_EQ(Written(lever->GetChild(0)).find("VALF"), std::string::npos) << "a part with VALF 0 writes none";
    MO* other = Scene("mo_other");
    // In create mode the block first clones tmo_lever with its VALF of 0.5, and then the written
    // VALF line sets it to 0. Without that line the 0.5 would stay.
    ASSERT_GT(Parse(other, text, M3DOMScripter::kModeCreate), 0);
    ASSERT_NE(other->GetChild(0), nullptr);
    EXPECT_EQ(other->GetChild(0)->VALF, 0.0f) << "the template's 0.5 does not come back";
}

// Every integer keyword the writer writes comes back through the reader into the same field.
TEST_F(ScripterTest, EveryIntegerKeywordLoadsBackIntoItsField)
{
    MO* mo = Scene("mo_ints");
    // The fields get 7, 8, 9 and so on. As no two are alike, a keyword that wrote into its
    // neighbour's field would show up.
    int value = 7;
    for (const MOIntKeyword& k : kMOIntKeywords)
        mo->*k.field = value++;
    MO* other = Scene("mo_other");
    ASSERT_GT(Parse(other, Written(mo), M3DOMScripter::kModeUpdate), 0);
    MO* back = other->GetChild(0);
    ASSERT_NE(back, nullptr);
    // Walks the same table as the loop above, so a keyword added to it is tested without a change
    // here.
    for (const MOIntKeyword& k : kMOIntKeywords)
        EXPECT_EQ(back->*k.field, mo->*k.field) << k.keyword;
}

// Stands outside the fixture because the callback is a plain function, and CountProgress ignores
// the context it is given. The test must set it to 0 first.
int progressCalls = 0;
void CountProgress(void*) { ++progressCalls; }

// The block counter decides when the callback runs: it has to be a multiple of 5, and both the
// function and the context pointer must be set.
TEST_F(ScripterTest, ProgressRunsAtEveryFifthBlockWhenCallbackAndContextAreSet)
{
    progressCalls = 0;
    const std::string blocks = "a\n{\n}\nb\n{\n}\nc\n{\n}\nd\n{\n}\ne\n{\n}\nf\n{\n}\n";
    int context = 0;
    scripter.SetProgressCallback(CountProgress, &context);
    Parse(nullptr, blocks, M3DOMScripter::kModeCreate);
    // One for the text and six for the blocks a to f make 7. The counter thus passes through 0 to
    // 6, where 0 and 5 are the multiples of 5.
    EXPECT_EQ(scripter.GetBlockCounter(), 7u) << "one call for the text and one per block";
    EXPECT_EQ(progressCalls, 2) << "at the counter values 0 and 5";
    scripter.SetProgressCallback(CountProgress, nullptr);
    Parse(nullptr, blocks, M3DOMScripter::kModeCreate);
    EXPECT_EQ(progressCalls, 2) << "no context, no call";
}

}  // namespace
