/*
 * Feeds short shader scripts to CShaderScriptLoader and checks the shaders, passes, stages and log
 * lines that result. In the fixture, text goes through Crlf and Parse, which attaches the log and
 * a lookup that records texture names; tests then fetch the results by shader name and index. No
 * device is needed, since the lookup returns a made-up address that is compared with null and not
 * used as a texture. A loader keeps its shaders from one Parse to the next, which the test of
 * replaced definitions relies on. The last test evaluates waves directly, without a script.
 */
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "TestFiles.h"
#include "engine/frame/Proto.h"
#include "engine/render/ShaderScript.h"

namespace {

// Scripts are written with LF here and turned into the CR LF line ends the format needs.
std::string Crlf(const std::string& text)
{
    std::string out;
    for (char c : text) {
        // The CR is added before each LF whatever precedes it, so the text passed in must have
        // plain LF ends.
        if (c == '\n')
            out += '\r';
        out += c;
    }
    return out;
}

class ShaderScriptTest : public ::testing::Test {
protected:
    // Opened before a test parses, so that messages have a file to go to; if that fails, the test
    // body does not run.
    void SetUp() override { ASSERT_EQ(1, log.Open((dir / "shader.log").c_str())); }

    // Can be called several times in a test: loader and files then add to what earlier calls left.
    void Parse(const std::string& text)
    {
        loader.SetLog(&log);
        loader.Parse(text.data(), text.size(), [this](const char* file) {
            // Stored as a std::string, so the name stays valid after the loader reuses or drops
            // its buffer.
            files.push_back(file);
            return reinterpret_cast<IDirect3DTexture8*>(&files);  // any non-null address stands for a texture
        });
    }
    // The index counts passes from 0 in script order. Shader and pass must exist; tests that check
    // for existence itself call FindShader first.
    CShaderPass& PassOf(const char* name, int index = 0)
    {
        CShader* shader = loader.FindShader(name);
        EXPECT_NE(nullptr, shader) << name;
        return shader->GetPasses().GetAt(shader->GetPasses().FindIndex(index));
    }
    static CShaderStage& StageOf(CShaderPass& pass, int index = 0)
    {
        return pass.m_Stages.GetAt(pass.m_Stages.FindIndex(index));
    }
    std::string LogText() { return test_files::Read(log.GetPath()); }

    // Members are destroyed in reverse order, so the directory outlives the log that writes a file
    // in it, and the log outlives the loader that holds its address.
    test_files::TempDir dir;
    CProto log;
    CShaderScriptLoader loader;
    std::vector<std::string> files;
};

TEST_F(ShaderScriptTest, ReadsEveryItemOfAPassAndItsStages)
{
    // Parentheses and commas only separate, so sin(1, 2, 0, 0) reads like sin 1 2 0 0. A wave is a
    // function name with amplitude, period, phase and base; a plain number in its place is a
    // constant.
    Parse(Crlf("// every item once\n"
               "Metal {\n"
               "  pass {\n"
               "    blend srcalpha invsrcalpha\n"
               "    fill wireframe  shade flat  lighting off\n"
               "    diffuse sin(1, 2, 0, 0) 0 0 1\n"
               "    specular 0.25 0.5 0.75 1\n"
               "    ambient 0.1 0.2 0.3 0.4\n"
               "    emissive triangle 2 4 0.5 1 0 0 0\n"
               "    power 16\n"
               "    stage {\n"
               "      texture data/textures/metal.png\n"
               "      address clamp mirror\n"
               "      tcgen reflection\n"
               "      tcmod 2 3 sawtooth(6.2831855, 1, 0, 0) 0.5 invsawtooth 1 2 0 0\n"
               "      colorop modulate2x texture diffuse\n"
               "      alphaop selectarg2 tfactor current\n"
               "    }\n"
               "    stage { tcgen 1 address border wrap }\n"
               "    stage { tcgen 0 colorop add temp specular }\n"
               "  }\n"
               "  unknown_token pass { }\n"
               "}\n"));
    CShader* shader = loader.FindShader("metal");
    ASSERT_NE(nullptr, shader);
    // The unknown token between the passes is skipped by itself, and the pass behind it still
    // counts.
    ASSERT_EQ(2, shader->GetPasses().GetCount());
    CShaderPass& pass = PassOf("Metal");
    EXPECT_EQ(1u, pass.m_bAlphaBlend);
    // The expected numbers here and below are the Direct3D 8 enumeration values: srcalpha is 5,
    // invsrcalpha 6, wireframe 2 and flat 1.
    EXPECT_EQ(5u, pass.m_nSrcBlend);
    EXPECT_EQ(6u, pass.m_nDestBlend);
    EXPECT_EQ(2u, pass.m_nFillMode);
    EXPECT_EQ(1u, pass.m_nShadeMode);
    EXPECT_EQ(0u, pass.m_bLighting);
    // Red rises from 0 to 1 and back every 2 seconds.
    EXPECT_NEAR(0.0f, pass.m_Diffuse[0].Evaluate(0.0f), 1e-6);
    EXPECT_NEAR(1.0f, pass.m_Diffuse[0].Evaluate(1.0f), 1e-6);
    EXPECT_FLOAT_EQ(0.0f, pass.m_Diffuse[1].Evaluate(1.0f));
    // The fourth diffuse value is the plain 1 of the script, so the time passed in makes no
    // difference.
    EXPECT_FLOAT_EQ(1.0f, pass.m_Diffuse[3].Evaluate(7.0f));
    EXPECT_FLOAT_EQ(0.75f, pass.m_Specular[2].Evaluate(0));
    EXPECT_FLOAT_EQ(0.4f, pass.m_Ambient[3].Evaluate(0));
    EXPECT_FLOAT_EQ(3.0f, pass.m_Emissive[0].Evaluate(0));  // triangle at f = 0.5: peak 2 + base 1
    EXPECT_FLOAT_EQ(16.0f, pass.m_Power.Evaluate(0));

    ASSERT_EQ(3, pass.m_Stages.GetCount());
    CShaderStage& s0 = StageOf(pass, 0);
    // The lookup gets the name as it stands in the script, and once, although the pass has three
    // stages.
    EXPECT_EQ(std::vector<std::string>{"data/textures/metal.png"}, files);
    EXPECT_NE(nullptr, s0.m_pTexture);
    EXPECT_EQ(3u, s0.m_nAddressU);
    EXPECT_EQ(2u, s0.m_nAddressV);
    EXPECT_EQ(static_cast<uint32_t>(D3DTSS_TCI_CAMERASPACEREFLECTIONVECTOR), s0.m_nTexCoordIndex);
    EXPECT_EQ(1u, s0.m_bTcMod);
    // tcmod takes five waves in the order scale u, scale v, rotation, shift u, shift v. Each may
    // be a number or a function, so the words must be split correctly for the later ones to come
    // out right.
    EXPECT_FLOAT_EQ(3.0f, s0.m_ScaleV.Evaluate(0));
    // Half of the period of 1 gives half of the amplitude: 6.2831855 * 0.5 = 3.14159.
    EXPECT_NEAR(3.14159f, s0.m_Rotation.Evaluate(0.5f), 1e-4);
    EXPECT_FLOAT_EQ(0.5f, s0.m_TranslateU.Evaluate(0));
    // A falling sawtooth of period 2 at time 1 is at 1 - 1/2 = 0.5.
    EXPECT_FLOAT_EQ(0.5f, s0.m_TranslateV.Evaluate(1.0f));
    EXPECT_EQ(5u, s0.m_nColorOp);
    EXPECT_EQ(2u, s0.m_nColorArg1);
    EXPECT_EQ(0u, s0.m_nColorArg2);
    EXPECT_EQ(3u, s0.m_nAlphaOp);
    EXPECT_EQ(3u, s0.m_nAlphaArg1);
    EXPECT_EQ(1u, s0.m_nAlphaArg2);
    CShaderStage& s1 = StageOf(pass, 1);
    EXPECT_EQ(1u, s1.m_nTexCoordIndex);
    EXPECT_EQ(4u, s1.m_nAddressU);
    EXPECT_EQ(1u, s1.m_nAddressV);
    EXPECT_EQ(static_cast<uint32_t>(D3DTOP_DISABLE), s1.m_nColorOp);  // later stages start disabled
    CShaderStage& s2 = StageOf(pass, 2);
    EXPECT_EQ(0u, s2.m_nTexCoordIndex);
    EXPECT_EQ(7u, s2.m_nColorOp);
    EXPECT_EQ(5u, s2.m_nColorArg1);
    EXPECT_EQ(4u, s2.m_nColorArg2);

    // The second pass has an empty body and shows the defaults; nothing of the first pass carries
    // over.
    CShaderPass& empty = PassOf("Metal", 1);
    EXPECT_EQ(0u, empty.m_bAlphaBlend);
    EXPECT_FLOAT_EQ(0.5f, empty.m_Diffuse[0].Evaluate(0));
    EXPECT_EQ(0, empty.m_Stages.GetCount());
}

TEST_F(ShaderScriptTest, EveryWordOfTheTablesHasItsValue)
{
    // The order is part of the test: the word at index i must have the value i + 1, from
    // D3DTOP_DISABLE = 1 to D3DTOP_LERP = 26. A word inserted or moved here shifts the expectation
    // for those behind it.
    const char* ops[] = {"disable",
                         "selectarg1",
                         "selectarg2",
                         "modulate",
                         "modulate2x",
                         "modulate4x",
                         "add",
                         "addsigned",
                         "addsigned2x",
                         "subtract",
                         "addsmooth",
                         "blenddiffusealpha",
                         "blendtexturealpha",
                         "blendfactoralpha",
                         "blendtexturealphapm",
                         "blendcurrentalpha",
                         "premodulate",
                         "modulatealphaaddcolor",
                         "modulatecoloraddalpha",
                         "modulateinvalphaaddcolor",
                         "modulateinvcoloraddalpha",
                         "bumpenvmap",
                         "bumpenvmapluminance",
                         "dotproduct3",
                         "multiplyadd",
                         "lerp"};
    // Here too the value is the index plus 1, from D3DBLEND_ZERO = 1 to D3DBLEND_SRCALPHASAT = 11.
    const char* blends[] = {"zero",     "one",         "srccolor", "invsrccolor", "srcalpha",   "invsrcalpha",
                            "dstalpha", "invdstalpha", "dstcolor", "invdstcolor", "srcalphasat"};
    // The arguments start at 0, so the index is the value itself: diffuse is 0 and temp is 5.
    const char* args[] = {"diffuse", "current", "texture", "tfactor", "specular", "temp"};
    std::string text;
    // The second argument is the next word of the list, wrapping round, so each word is tried in
    // both places. For i = 5 the line reads "alphaop modulate4x temp diffuse" and must give 6, 5
    // and 0.
    for (size_t i = 0; i < std::size(ops); ++i)
        text += "op" + std::to_string(i) + " { pass { stage { alphaop " + ops[i] + " " + args[i % 6] + " " +
                args[(i + 1) % 6] + " } } }\n";
    for (size_t i = 0; i < std::size(blends); ++i)
        text += "blend" + std::to_string(i) + " { pass { blend " + blends[i] + " " + blends[i] + " } }\n";
    Parse(Crlf(text));
    for (size_t i = 0; i < std::size(ops); ++i) {
        // The scripts write "op" and the search asks for "OP", so this also relies on names
        // matching in any case.
        CShaderStage& s = StageOf(PassOf(("OP" + std::to_string(i)).c_str()));
        EXPECT_EQ(i + 1, s.m_nAlphaOp) << ops[i];
        EXPECT_EQ(i % 6, s.m_nAlphaArg1) << ops[i];
        EXPECT_EQ((i + 1) % 6, s.m_nAlphaArg2) << ops[i];
    }
    for (size_t i = 0; i < std::size(blends); ++i) {
        CShaderPass& p = PassOf(("blend" + std::to_string(i)).c_str());
        EXPECT_EQ(i + 1, p.m_nSrcBlend) << blends[i];
        EXPECT_EQ(i + 1, p.m_nDestBlend) << blends[i];
    }
}

TEST_F(ShaderScriptTest, UnknownWordsKeepDefaultsAndAreConsumed)
{
    // Each unknown word must use up the place of the argument it stands for. Were "bar" or "x"
    // left unread, the words behind it would land in the wrong place.
    Parse(Crlf("a { pass { blend foo bar fill solid shade smooth lighting maybe stage { address x clamp "
               "colorop nothing nowhere diffuse tcgen sideways } } }\n"));
    CShaderPass& p = PassOf("a");
    EXPECT_EQ(1u, p.m_bAlphaBlend);  // on, with the defaults one and zero
    EXPECT_EQ(2u, p.m_nSrcBlend);
    EXPECT_EQ(1u, p.m_nDestBlend);
    EXPECT_EQ(2u, p.m_nShadeMode);
    EXPECT_EQ(1u, p.m_bLighting);
    CShaderStage& s = StageOf(p);
    // "x" leaves u at wrap (1), while the clamp (3) behind it still reaches v.
    EXPECT_EQ(1u, s.m_nAddressU);
    EXPECT_EQ(3u, s.m_nAddressV);
    // The operation and first argument keep modulate and texture, the defaults of the first stage;
    // "diffuse" is read as the second argument.
    EXPECT_EQ(4u, s.m_nColorOp);
    EXPECT_EQ(2u, s.m_nColorArg1);
    EXPECT_EQ(0u, s.m_nColorArg2);
    EXPECT_EQ(0u, s.m_nTexCoordIndex);
}

TEST(ShaderScript, LexicalRules)
{
    struct Case {
        const char* text;
        const char* name;
        int passes;  // -1: no such shader
    };
    // Tabs, commas and parentheses separate tokens as spaces do, so the last case reads as f {
    // pass { } }.
    const Case cases[] = {
        // A lone LF ends a line as CR LF does: a and b are two shaders of one pass each.
        {"a {\r\n pass {\r\n } }\nb { pass { } }\r\n", "b", 1},
        {"a {\r\n pass {\r\n } }\nb { pass { } }\r\n", "a", 1},
        {"g {\n pass {\n } }\n", "g", 1},
        // A lone CR is no separator.
        {"h {\r pass { } }\r\n", "h", 0},
        // The brace against the name makes one token; the token after it is skipped: no passes.
        {"c{ pass { } }\r\n", "c{", 0},
        // Comments begin only where a token would; "x//y" is a token of its own.
        {"d { // pass {\r\n x//y pass { } }\r\n", "d", 1},
        // The last token needs a separator behind it: only the final brace is lost.
        {"e { pass { } }", "e", 1},
        {"f\t(\t{,pass,{,},})\r\n", "f", 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        // A fresh loader for each case, because names such as "a" and "b" come up again and
        // shaders stay in a loader between parses.
        CShaderScriptLoader loader;
        // The empty lookup is enough here because none of the cases names a texture.
        loader.Parse(c.text, std::strlen(c.text), nullptr);
        CShader* shader = loader.FindShader(c.name);
        if (c.passes < 0) {
            EXPECT_EQ(nullptr, shader);
            continue;
        }
        ASSERT_NE(nullptr, shader);
        EXPECT_EQ(c.passes, shader->GetPasses().GetCount());
    }
}

TEST_F(ShaderScriptTest, MissingNumberBeforeABraceIsLoggedAndKeepsTheNextShader)
{
    // Where a value is due and a brace comes, the brace must still close its block. If it were
    // swallowed as the value, the nesting would be off by one and the next shader would be read as
    // part of this one.
    Parse(Crlf("glass {\n pass {\n  diffuse 1 1 1 }\n }\n"
               "wood {\n pass {\n  blend }\n pass {\n  diffuse sin 1 }\n }\n"
               "stone {\n pass { lighting off }\n}\n"));
    CShaderPass& glass = PassOf("glass");
    EXPECT_FLOAT_EQ(1.0f, glass.m_Diffuse[3].Evaluate(0));  // alpha keeps its default
    EXPECT_EQ(1, loader.FindShader("glass")->GetPasses().GetCount());
    ASSERT_NE(nullptr, loader.FindShader("wood"));
    // Both passes of this shader break off early, one after "blend" and one inside a wave, and
    // both still count.
    EXPECT_EQ(2, loader.FindShader("wood")->GetPasses().GetCount());
    ASSERT_NE(nullptr, loader.FindShader("stone"));
    EXPECT_EQ(0u, PassOf("stone").m_bLighting);
    const std::string text = LogText();
    // The message names the shader, the item and the token found instead, which is what a script's
    // writer needs to find the place.
    EXPECT_NE(std::string::npos, text.find("shader glass: \"diffuse\" is missing a value before \"}\""));
    EXPECT_NE(std::string::npos, text.find("shader wood: \"blend\" is missing a value before \"}\""));
}

TEST_F(ShaderScriptTest, LaterDefinitionReplacesEarlierWithoutMovingIt)
{
    Parse(Crlf("Rope { pass { } pass { } }\n"));
    CShader* first = loader.FindShader("rope");
    Parse(Crlf("ROPE { pass { lighting off } }\nother { }\n"));
    // The same address shows that the shader was refilled in place, so a pointer obtained before
    // the second parse still reaches the new content.
    EXPECT_EQ(first, loader.FindShader("Rope"));
    // "rope" and "other": the second spelling made no further entry.
    EXPECT_EQ(2, loader.GetShaderCount());
    // One pass and not three: the old passes are dropped before the new one is added.
    ASSERT_EQ(1, first->GetPasses().GetCount());
    EXPECT_EQ(0u, PassOf("rope").m_bLighting);
}

TEST_F(ShaderScriptTest, OverlongNamesAreCutAndOpenEndsFinish)
{
    const std::string longName(100, 'n');
    // An argument of 40 characters is cut to 31: as a number it still reads as 0.25 (its first digits).
    Parse(Crlf("short { pass { power 0.25" + std::string(35, '0') + " } }\n"));
    EXPECT_FLOAT_EQ(0.25f, PassOf("short").m_Power.m_fAmplitude);
    // The log quotes the part that was kept: the 4 characters of 0.25 and 27 zeros make 31.
    EXPECT_NE(std::string::npos, LogText().find("shader short: \"power\" argument 0.25" + std::string(27, '0') +
                                                "... cut to 31 characters"));
    // None of the three open braces is closed, and the text just ends. The final line end is
    // needed, as a last token without a separator behind it is lost.
    Parse(Crlf(longName + " { pass { stage { texture " + std::string(300, 't') + "\n"));
    // The shader is stored under its cut name, so the search uses 63 characters and not 100.
    ASSERT_NE(nullptr, loader.FindShader(std::string(63, 'n').c_str()));
    // The texture is looked up even though its stage, pass and shader are never closed.
    ASSERT_EQ(1u, files.size());
    EXPECT_EQ(259u, files[0].size());
    EXPECT_NE(std::string::npos, LogText().find("cut to 63 characters"));
    EXPECT_NE(std::string::npos, LogText().find("texture file name cut to 259 characters"));
}

TEST_F(ShaderScriptTest, LoadLogsAndFailsOnlyForAMissingFile)
{
    loader.SetLog(&log);
    EXPECT_EQ(E_FAIL, loader.Load((dir / "none.shd").c_str(), CShaderScriptLoader::TextureLookup()));
    test_files::Write(dir / "s.shd", Crlf("x { pass { } }\n"));
    // The same loader is used again, so a failed load does not keep it from reading the next file.
    EXPECT_EQ(S_OK, loader.Load((dir / "s.shd").c_str(), CShaderScriptLoader::TextureLookup()));
    EXPECT_NE(nullptr, loader.FindShader("X"));
    const std::string text = LogText();
    EXPECT_NE(std::string::npos, text.find("Loading shader script " + (dir / "none.shd") + "..."));
    EXPECT_NE(std::string::npos, text.find("...failed."));
    EXPECT_NE(std::string::npos, text.find("...ok."));
}

TEST(ShaderWave, FunctionsOfTime)
{
    struct Case {
        CShaderWave::Function function;
        float amplitude, period, phase, base, t, value;
    };
    // With f the fractional part of t / period + phase, the periodic functions give base +
    // amplitude * shape(f). Sawtooth 2, 4, 0, 1 at t = 1 has f = 0.25 and gives 1 + 2 * 0.25 =
    // 1.5; the inverse gives 1 + 2 * 0.75 = 2.5. Rectangle is still low at exactly f = 0.5.
    // Constant ignores the base.
    const Case cases[] = {
        {CShaderWave::Constant, 0.3f, 1, 0, 9, 5, 0.3f},
        {CShaderWave::Sin, 1, 2, 0, 0, 0, 0},
        {CShaderWave::Sin, 1, 2, 0, 0, 0.5f, 0.5f},
        {CShaderWave::Sin, 1, 2, 0, 0, 1, 1},
        {CShaderWave::Sin, 2, 1, 0.5f, 1, 0, 3},
        {CShaderWave::Sawtooth, 2, 4, 0, 1, 1, 1.5f},
        {CShaderWave::InvSawtooth, 2, 4, 0, 1, 1, 2.5f},
        {CShaderWave::Rectangle, 1, 1, 0, 0.5f, 0.5f, 0.5f},
        {CShaderWave::Rectangle, 1, 1, 0, 0.5f, 0.5001f, 1.5f},
        {CShaderWave::Triangle, 1, 1, 0, 0, 0.5f, 1},
        {CShaderWave::Triangle, 1, 1, 0, 0, 0.75f, 0.5f},
        {CShaderWave::Sawtooth, 1, 0, 0.25f, 0, 10, 0.25f},  // period 0 holds the phase
    };
    for (const Case& c : cases) {
        CShaderWave w;
        w.m_pFunction = c.function;
        w.m_fAmplitude = c.amplitude;
        w.m_fPeriod = c.period;
        w.m_fPhase = c.phase;
        w.m_fBase = c.base;
        EXPECT_NEAR(c.value, w.Evaluate(c.t), 1e-5) << c.t;
    }
    CShaderWave w;
    // A new wave is the constant 1 until something is assigned.
    EXPECT_FLOAT_EQ(1.0f, w.Evaluate(3));
    // Assigning a float turns the wave into a constant of that value.
    w = 0.25f;
    EXPECT_FLOAT_EQ(0.25f, w.Evaluate(3));
}

}  // namespace
