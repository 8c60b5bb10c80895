// What a shader pass sets on the device and what its end puts back, read from the device's own state.
#include <map>
#include <set>
#include <string>
#include <tuple>

#include "DeviceFixture.h"
#include "engine/render/ShaderScript.h"

namespace {

// The states a pass may touch, by name, with their values.
typedef std::map<std::string, std::string> Snapshot;

// Works by comparison: a test takes a snapshot of the device, runs BeginPass or EndPass, takes
// another and compares the names of the values that differ with the expected set. An unexpected
// change thus fails a test just as a missing one does.
class ShaderPass : public DeviceTest {
protected:
    void SetUp() override
    {
        // The base set-up and CreateDevice must come first, because the stage count and the
        // material below are read from m_pDevice.
        DeviceTest::SetUp();
        CreateDevice();
        D3DCAPS8 caps;
        m_pDevice->GetDeviceCaps(&caps);
        m_dwStages = caps.MaxTextureBlendStages;
        // Read before a pass has run, so EndPass gets the material the device started with as the
        // one to put back.
        m_pDevice->GetMaterial(&m_DefaultMaterial);
    }

    // Stage values get the stage number appended to their key, so the colour operation of stage 1
    // is "colorop1". Values are kept as text, which lets one map hold numbers, float arrays and
    // pointers.
    Snapshot Take()
    {
        Snapshot s;
        const std::pair<const char*, D3DRENDERSTATETYPE> renderStates[] = {
            {"blend", D3DRS_ALPHABLENDENABLE}, {"src", D3DRS_SRCBLEND},    {"dst", D3DRS_DESTBLEND},
            {"fill", D3DRS_FILLMODE},          {"shade", D3DRS_SHADEMODE}, {"lighting", D3DRS_LIGHTING}};
        for (const auto& r : renderStates) {
            DWORD v = 0;
            m_pDevice->GetRenderState(r.second, &v);
            s[r.first] = std::to_string(v);
        }
        D3DMATERIAL8 m;
        m_pDevice->GetMaterial(&m);
        // D3DMATERIAL8 is four colours of four floats followed by the power: 4 * 4 + 1 = 17 floats
        // from Diffuse.r on.
        s["material"] = Floats(&m.Diffuse.r, 17);
        const std::pair<const char*, D3DTEXTURESTAGESTATETYPE> stageStates[] = {
            {"addressu", D3DTSS_ADDRESSU},         {"addressv", D3DTSS_ADDRESSV}, {"tci", D3DTSS_TEXCOORDINDEX},
            {"ttf", D3DTSS_TEXTURETRANSFORMFLAGS}, {"colorop", D3DTSS_COLOROP},   {"colorarg1", D3DTSS_COLORARG1},
            {"colorarg2", D3DTSS_COLORARG2},       {"alphaop", D3DTSS_ALPHAOP},   {"alphaarg1", D3DTSS_ALPHAARG1},
            {"alphaarg2", D3DTSS_ALPHAARG2}};
        // Reads as many stages as the device blends, not just those a script uses, so a write to a
        // wrong stage shows up.
        for (DWORD stage = 0; stage < m_dwStages; ++stage) {
            const std::string n = std::to_string(stage);
            for (const auto& t : stageStates) {
                DWORD v = 0;
                m_pDevice->GetTextureStageState(stage, t.second, &v);
                s[t.first + n] = std::to_string(v);
            }
            IDirect3DBaseTexture8* texture = nullptr;
            m_pDevice->GetTexture(stage, &texture);
            s["texture" + n] = std::to_string(reinterpret_cast<uintptr_t>(texture));
            // GetTexture adds a reference. The key holds just the address as a number, so the
            // reference can be given back at once; keeping it would leak one per snapshot.
            if (texture)
                texture->Release();
            D3DMATRIX m;
            m_pDevice->GetTransform(static_cast<D3DTRANSFORMSTATETYPE>(D3DTS_TEXTURE0 + stage), &m);
            s["transform" + n] = Floats(&m._11, 16);
        }
        return s;
    }
    // std::to_string writes six decimals, so two floats that differ by less can count as equal.
    static std::string Floats(const float* f, int n)
    {
        std::string out;
        for (int i = 0; i < n; ++i)
            out += std::to_string(f[i]) + " ";
        return out;
    }
    // Both snapshots must come from Take() with the same stage count: at() throws when b lacks a
    // key of a, and a key found only in b would not be reported.
    static std::set<std::string> Changed(const Snapshot& a, const Snapshot& b)
    {
        std::set<std::string> out;
        for (const auto& [key, value] : a)
            if (b.at(key) != value)
                out.insert(key);
        return out;
    }

    // The script must name its shader "s", which m_Shader() looks up. The lookup ignores the file
    // name and hands out m_pTexture, so a test with a texture sets that member before calling
    // this. The result refers to the first pass inside m_Loader.
    CShaderPass& Pass(const std::string& script)
    {
        m_Loader.Parse(script.data(), script.size(), [this](const char*) { return m_pTexture; });
        return m_Shader().GetPasses().GetAt(m_Shader().GetPasses().GetHeadPosition());
    }
    CShader& m_Shader() { return *m_Loader.FindShader("s"); }

    DWORD m_dwStages = 0;
    D3DMATERIAL8 m_DefaultMaterial{};
    CShaderScriptLoader m_Loader;
    IDirect3DTexture8* m_pTexture = nullptr;
};

TEST_F(ShaderPass, DefaultPassChangesOnlyTheMaterial)
{
    CShaderPass& pass = Pass("s { pass { } }\r\n");
    const Snapshot before = Take();
    const double time = 0;
    ASSERT_EQ(S_OK, m_Shader().BeginPass(m_pDevice, m_dwStages, pass, &time));
    const Snapshot during = Take();
    // A state that is set again to the value it already had does not count as changed, so this
    // holds for the values on the device, not for the calls made.
    EXPECT_EQ(std::set<std::string>{"material"}, Changed(before, during));
    D3DMATERIAL8 m;
    m_pDevice->GetMaterial(&m);
    EXPECT_FLOAT_EQ(0.5f, m.Diffuse.r);
    EXPECT_FLOAT_EQ(0.5f, m.Diffuse.b);
    EXPECT_FLOAT_EQ(1.0f, m.Diffuse.a);
    EXPECT_FLOAT_EQ(0.0f, m.Emissive.g);
    m_Shader().EndPass(m_pDevice, m_dwStages, m_DefaultMaterial, pass);
    EXPECT_EQ(std::set<std::string>{}, Changed(before, Take()));
}

TEST_F(ShaderPass, FullPassSetsItsStatesAndEndPassRestoresAllButTheBlendFactors)
{
    // The script below has two stages, and BeginPass refuses a pass with more stages than the
    // device blends.
    ASSERT_GE(m_dwStages, 2u);
    m_pTexture = Texture(1, 1, {0xFFFFFFFF});
    CShaderPass& pass = Pass("s { pass { blend srcalpha invsrcalpha fill wireframe shade flat lighting off\r\n"
                             " stage { texture t.png address clamp mirror tcgen 1 tcmod 2 1 0 0.25 0\r\n"
                             "  colorop add diffuse texture alphaop modulate texture current }\r\n"
                             " stage { colorop modulate texture current } } }\r\n");
    const Snapshot before = Take();
    const double time = 3;
    ASSERT_EQ(S_OK, m_Shader().BeginPass(m_pDevice, m_dwStages, pass, &time));
    // alphaarg10 and alphaarg20 are not in the set because texture and current are what the stage
    // starts with; the same goes for the arguments of stage 1. The material is absent too: with
    // lighting off the device keeps the one it had.
    const std::set<std::string> expected{"blend",    "src",        "dst",        "fill",     "shade",   "lighting",
                                         "texture0", "addressu0",  "addressv0",  "tci0",     "ttf0",    "transform0",
                                         "colorop0", "colorarg10", "colorarg20", "alphaop0", "colorop1"};
    EXPECT_EQ(expected, Changed(before, Take()));
    // Scaled by 2 in u about the centre, then shifted by 0.25: row 3 carries the translation.
    D3DMATRIX m;
    m_pDevice->GetTransform(D3DTS_TEXTURE0, &m);
    EXPECT_FLOAT_EQ(2.0f, m._11);
    EXPECT_FLOAT_EQ(1.0f, m._22);
    // u' = 2 * (u - 0.5) + 0.5 + 0.25 = 2u - 0.25. For v the scale is 1 and the shift 0, so its
    // offset is 0.
    EXPECT_FLOAT_EQ(-0.25f, m._31);
    EXPECT_FLOAT_EQ(0.0f, m._32);
    m_Shader().EndPass(m_pDevice, m_dwStages, m_DefaultMaterial, pass);
    // The blend factors stay behind, but blending itself is off again, so they have no effect on
    // what is drawn next.
    EXPECT_EQ((std::set<std::string>{"src", "dst"}), Changed(before, Take()));
}

TEST_F(ShaderPass, MaterialWavesFollowTheTime)
{
    CShaderPass& pass = Pass("s { pass { diffuse sin 1 2 0 0 0 0 1 emissive 0 0 0 sawtooth 1 4 0 0 } }\r\n");
    // Red has period 2 and peaks halfway, at time 1. Emissive alpha is a sawtooth of period 4, so
    // time 1 gives 1/4 and time 2 gives 2/4.
    for (const auto& [time, red, alpha] : {std::tuple{0.0, 0.0f, 0.0f}, {1.0, 1.0f, 0.25f}, {2.0, 0.0f, 0.5f}}) {
        ASSERT_EQ(S_OK, m_Shader().BeginPass(m_pDevice, m_dwStages, pass, &time));
        D3DMATERIAL8 m;
        m_pDevice->GetMaterial(&m);
        EXPECT_NEAR(red, m.Diffuse.r, 1e-5) << time;
        EXPECT_NEAR(alpha, m.Emissive.a, 1e-5) << time;
        m_Shader().EndPass(m_pDevice, m_dwStages, m_DefaultMaterial, pass);
    }
}

TEST_F(ShaderPass, PassWithMoreStagesThanTheDeviceBlendsIsRefusedUntouched)
{
    std::string script = "s { pass { blend one one ";
    // The <= makes one stage too many: a device that blends 8 gets 9.
    for (DWORD i = 0; i <= m_dwStages; ++i)
        script += "stage { address clamp clamp } ";
    CShaderPass& pass = Pass(script + "} }\r\n");
    const Snapshot before = Take();
    const double time = 0;
    EXPECT_EQ(D3DERR_INVALIDCALL, m_Shader().BeginPass(m_pDevice, m_dwStages, pass, &time));
    // The blend and address words differ from the device's defaults, so a BeginPass that sent
    // states before checking the stage count would show here.
    EXPECT_EQ(std::set<std::string>{}, Changed(before, Take()));
    // Its end only sends defaults, and none to stages the device does not have.
    m_Shader().EndPass(m_pDevice, m_dwStages, m_DefaultMaterial, pass);
    EXPECT_EQ(std::set<std::string>{}, Changed(before, Take()));
}

}  // namespace
