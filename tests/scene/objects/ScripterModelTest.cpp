// Scene scripts with models and shaders: MODEL loads the tags, SHADER finds its shader without regard to
// case, and POSREL CONNECT places an MO so that its tag meets another MO's tag.
#include <gtest/gtest.h>

#include <string>

#include "ModelBench.h"
#include "engine/render/ShaderScript.h"
#include "scene/objects/M3DOMScripter.h"
#include "scene/objects/M3DOMTagTypeList.h"
#include "scene/objects/M3DOMWorld.h"
#include "scene/objects/M3DOManager.h"
#include "scene/objects/M3DObject.h"
#include "scene/objects/MO.h"

namespace {

// Runs scene scripts against a manager that has a renderer, two models and a shader script, and
// checks what the keywords leave in the objects. The constructor registers the tag type Pipe,
// loads the shader glow and makes m_base and m_part, all of which must exist before a script names
// them. Parse then feeds a text in create mode to the manager's scripter, and the tests look up
// the resulting MOs in the scene world. The manager holds pointers to the members declared before
// it, so it has to stay the last member and be destroyed first.
class ScripterModelTest : public ::testing::Test {
protected:
    ScripterModelTest() : manager(bench.Gfx(), &shaders, bench.Renderer(), nullptr, &frameTime, &totalTime)
    {
        manager.GetTagTypes()->Add("Pipe", 1, 0);
        const std::string script = "glow\r\n{\r\n}\r\n";
        shaders.SetRenderer(bench.Renderer());
        shaders.Parse(script.c_str(), script.size(), [](const char*) { return nullptr; });
        bench.Model("m_base", {{"PipeOut", {0.5f, 0, 0}, {0, 0, 1}}});
        bench.Model("m_part", {{"PipeIn", {-0.25f, 0, 0}, {0, 0, -1}}});
    }

    int Parse(const std::string& text)
    {
        return manager.GetScripter()->Parse(nullptr, text.c_str(), static_cast<int>(text.size()),
                                            M3DOMScripter::kModeCreate);
    }

    ModelBench bench;
    CShaderScriptLoader shaders;
    double frameTime = 0.01;
    double totalTime = 0.0;
    M3DOManager manager;
};

TEST_F(ScripterModelTest, ModelShaderAndBillboardKeywordsSetUpTheObject)
{
    // The object names a known model, then the shader in capitals, then an unknown model. The
    // second MODEL line must not undo the first.
    ASSERT_GT(Parse("mo_a\n{\n\t3DO to_model\n\t{\n\t\tMODEL m_base\n\t\tSHADER GLOW\n\t\tMODEL no_such_model\n\t}\n"
                    "\t3DO to_board\n\t{\n\t\tMODEL BILLBOARD 0.3 0.2\n\t}\n}\n"),
              0);
    MO* mo = manager.GetSceneWorld()->FindMO("mo_a");
    ASSERT_NE(mo, nullptr);
    M3DObject* model = mo->GetO(0);
    ASSERT_NE(model->GetModel(), nullptr) << "an unknown model name leaves the model as it was";
    ASSERT_EQ(model->GetTagCount(), 1);
    EXPECT_STREQ(model->GetTag(0)->name, "PipeOut");
    // The tag is called PipeOut and the type Pipe: the type is found by its name being part of the
    // tag's name.
    EXPECT_EQ(model->GetTag(0)->type, manager.GetTagTypes()->FindInName("Pipe"));
    EXPECT_EQ(model->m_pShader, shaders.FindShader("glow"));
    EXPECT_NE(model->m_pShader, nullptr);
    M3DObject* board = mo->GetO(1);
    EXPECT_EQ(board->m_bBillboard, 1);
    EXPECT_FLOAT_EQ(board->m_fBillboardWidth, 0.3f);
    EXPECT_FLOAT_EQ(board->m_fBillboardHeight, 0.2f);
    // MODEL BILLBOARD sets a flag and the two sizes instead of loading a model, so there is no
    // model to take tags from.
    EXPECT_EQ(board->GetModel(), nullptr);
    EXPECT_EQ(board->GetTagCount(), 0);
}

TEST_F(ScripterModelTest, PosRelConnectPutsTheOwnTagOnTheOtherTag)
{
    // The order in the text matters: mo_base and the part's own model stand before the CONNECT
    // line, so both tags are there when it is read.
    ASSERT_GT(Parse("mo_scene\n{\n"
                    "\tmo_base\n\t{\n\t\tPOS 1 0 0\n\t\t3DO to_base\n\t\t{\n\t\t\tMODEL m_base\n\t\t}\n\t}\n"
                    "\tmo_part\n\t{\n\t\t3DO to_part\n\t\t{\n\t\t\tMODEL m_part\n\t\t}\n"
                    "\t\tPOSREL CONNECT PipeIn ../mo_base PipeOut\n\t}\n"
                    "\tmo_lost\n\t{\n\t\tPOSREL 0.5 0 0\n\t\tPOSREL CONNECT Nothing ../mo_nowhere PipeOut\n\t}\n}\n"),
              0);
    M3DOMWorld* scene = manager.GetSceneWorld();
    MO* root = scene->FindMO("mo_scene");
    MO* part = scene->FindMO("mo_part");
    ASSERT_NE(part, nullptr);
    EXPECT_EQ(part->m_bRelativePosition, 1);
    // The other tag lies at 1 + 0.5 = 1.5 and the own tag at -0.25 from its MO, so the MO has to
    // go to 1.5 - (-0.25) = 1.75.
    EXPECT_NEAR(part->POSREL.x, 1.75f, 1e-5);
    EXPECT_NEAR(part->m_vPosRelTarget.x, 1.75f, 1e-5);
    CTag* in = part->FindTagByName("PipeIn");
    // Check from the other side: 1.75 - 0.25 = 1.5, the place of PipeOut.
    EXPECT_NEAR(in->position.x, 1.5f, 1e-5);
    EXPECT_EQ(root->ConnectAllTags(root), 2) << "the placed tags snap";
    MO* lost = scene->FindMO("mo_lost");
    EXPECT_NEAR(lost->POSREL.x, 0.5f, 1e-6) << "a path that names no MO leaves POSREL";
}

}  // namespace
