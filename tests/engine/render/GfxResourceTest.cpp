// Graphics scripts, resources by name and file, on-demand loads, texture detail, font metrics files.
#include <gtest/gtest.h>

#include "DeviceFixture.h"
#include "ModelBytes.h"
#include "TestFiles.h"
#include "engine/render/BitmapFont.h"
#include "engine/render/GfxResource.h"
#include "engine/render/Model.h"
#include "engine/render/Nolt3D.h"
#include "engine/render/ShaderScript.h"
#include "engine/render/TextureHandle.h"
#include "testing/D3DTesting.h"

namespace {

// A 24-bit BMP of width x height grey pixels.
std::string Bitmap(int width, int height)
{
    // Rows in a BMP are padded to a multiple of four bytes: a width of 5 needs 15 bytes and takes
    // 16, while a width of 8 needs exactly 24.
    const int row = (width * 3 + 3) & ~3;
    // The 54 header bytes start out as 0x80 like the pixels, so every header field has to be
    // written below, even those that are zero.
    std::string b(54 + row * height, '\x80');
    // Stores the lowest n bytes of v with the least significant first, the byte order of BMP
    // headers.
    auto put = [&b](size_t at, uint32_t v, int n) {
        for (int i = 0; i < n; ++i)
            b[at + i] = static_cast<char>((v >> (8 * i)) & 0xFF);
    };
    b[0] = 'B';
    b[1] = 'M';
    put(2, static_cast<uint32_t>(b.size()), 4);
    put(6, 0, 4);
    put(10, 54, 4);
    put(14, 40, 4);
    put(18, width, 4);
    put(22, height, 4);
    put(26, 1, 2);
    put(28, 24, 2);
    put(30, 0, 4);
    put(34, row * height, 4);
    put(38, 2835, 4);
    put(42, 2835, 4);
    put(46, 0, 4);
    put(50, 0, 4);
    return b;
}

// The metrics are a two-byte height followed by a six-byte record for each character code, holding
// x, y and width as little-endian 16-bit values. Only the low byte of the height is written, so
// pass a value below 256.
std::string FontFile(uint16_t height)
{
    std::string f(CBitmapFont::kFileSize, '\0');
    f[0] = static_cast<char>(height);
    f[2 + 6 * 'A'] = 10;      // x
    f[4 + 6 * 'A'] = 20;      // y
    f[6 + 6 * 'A'] = 7;       // width
    // Sets the high byte of x, so the expected 256 comes out only if both bytes are read. A code
    // above 127 also checks that the index is not taken as negative.
    f[2 + 6 * 0xE4 + 1] = 1;  // x of a-umlaut is 256
    return f;
}

// Gives each test a real device on a hidden window, a handler bound to that renderer, and a
// temporary folder with one valid model, texture and font file to load.
class GfxTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // A fatal assertion, because the handler must not be set up on a renderer that has no
        // device.
        ASSERT_EQ(S_OK, m_Renderer.Create(m_Window, 64, 64, 32, FALSE, D3DMULTISAMPLE_NONE, FALSE, 16, 16, 16, nullptr,
                                          FALSE, FALSE));
        m_Handler.Init(&m_Renderer);
        WriteModelFile(m_Dir / "crate.ukv", ModelBytes());
        test_files::Write(m_Dir / "wood.bmp", Bitmap(8, 4));
        test_files::Write(m_Dir / "menu.fnt", FontFile(40));
    }
    void TearDown() override
    {
        // The handler lets go of its textures before the renderer gives up the device that they
        // were created on.
        m_Handler.Clear();
        m_Renderer.ReleaseDeviceObjects();
    }
    // A null type or an empty file leaves out that key altogether, which is how the tests produce
    // incomplete sections.
    std::string Section(const char* name, const char* type, const std::string& file)
    {
        std::string s = std::string("[") + name + "]\n";
        if (type)
            s += std::string("Type = \"") + type + "\"\n";
        if (!file.empty())
            s += "File = \"" + file + "\"\n";
        return s;
    }
    // Each call overwrites the same gfx.vsc but does not clear the handler, so a test that loads
    // several scripts has to call Clear itself to start empty.
    HRESULT Script(const std::string& sections, const char* prefix = nullptr)
    {
        test_files::Write(m_Dir / "gfx.vsc", "# NOLT Software Value Script\n" + sections);
        return m_Handler.LoadScript((m_Dir / "gfx.vsc").c_str(), prefix);
    }

    // Members are destroyed in reverse order, so the handler goes before the renderer it points
    // to, and the renderer before its window.
    test_files::TempDir m_Dir;
    HiddenWindow m_Window{64, 64};
    Nolt3D m_Renderer;
    CGfxHandler m_Handler;
};

TEST_F(GfxTest, ScriptLoadsEveryKindBySectionAndFindsThemByNameAndFile)
{
    ASSERT_EQ(S_OK, Script(Section("MODEL_CRATE", "NOLT3D_GFX_MODEL", m_Dir / "crate.ukv") +
                           Section("TEXTURE_WOOD", "NOLT3D_GFX_TEXTURE", m_Dir / "wood.bmp") +
                           Section("FONT_MENU_FONT", "NOLT3D_GFX_FONT", m_Dir / "menu.fnt") +
                           Section("LATER", "SOMETHING_ELSE", m_Dir / "crate.ukv")));
    // The section of unknown type is counted too.
    EXPECT_EQ(4, m_Handler.GetCount());
    CGfxResource* model = m_Handler.FindByName("MODEL_CRATE");
    ASSERT_NE(nullptr, model);
    ASSERT_NE(nullptr, model->GetModel());
    EXPECT_TRUE(model->GetModel()->IsValid());
    // The getters for the other kinds return null, so callers can tell from the pointer what a
    // resource holds.
    EXPECT_EQ(nullptr, model->GetTexture());
    EXPECT_EQ(model, m_Handler.FindByFile((m_Dir / "crate.ukv").c_str()));

    CTextureHandle* texture = m_Handler.FindByName("TEXTURE_WOOD")->GetTexture();
    ASSERT_NE(nullptr, texture);
    EXPECT_EQ(8u, texture->GetWidth());
    EXPECT_EQ(4u, texture->GetHeight());

    CBitmapFont* font = m_Handler.FindByName("FONT_MENU_FONT")->GetFont();
    ASSERT_NE(nullptr, font);
    const CFontCell& a = font->GetCell('A');
    EXPECT_EQ(10, a.x);
    EXPECT_EQ(20, a.y);
    EXPECT_EQ(7, a.width);
    // The height comes from the single value at the start of the file and is the same for every
    // cell, unlike x, y and width.
    EXPECT_EQ(40, a.height);
    EXPECT_EQ(256, font->GetCell(0xE4).x);

    // An unknown type stays as an unloaded resource; names are case-sensitive.
    CGfxResource* later = m_Handler.FindByName("LATER");
    ASSERT_NE(nullptr, later);
    EXPECT_FALSE(later->IsLoaded());
    EXPECT_EQ(nullptr, later->GetModel());
    EXPECT_EQ(nullptr, m_Handler.FindByName("model_crate"));
}

TEST_F(GfxTest, FailingEntryStopsTheScriptAndKeepsWhatCameBefore)
{
    // Each section fails for a different reason. The short font case names gfx.vsc, the very
    // script that is being loaded, as its metrics file.
    const struct {
        const char* what;
        std::string section;
    } cases[] = {
        {"missing file", Section("BAD", "NOLT3D_GFX_TEXTURE", m_Dir / "none.bmp")},
        {"no File key", Section("BAD", "NOLT3D_GFX_TEXTURE", "")},
        {"no Type key", Section("BAD", nullptr, m_Dir / "wood.bmp")},
        {"broken model", Section("BAD", "NOLT3D_GFX_MODEL", m_Dir / "wood.bmp")},
        {"short font", Section("BAD", "NOLT3D_GFX_FONT", m_Dir / "gfx.vsc")},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        m_Handler.Clear();
        EXPECT_EQ(E_FAIL, Script(Section("FIRST", "NOLT3D_GFX_TEXTURE", m_Dir / "wood.bmp") + c.section +
                                 Section("AFTER", "NOLT3D_GFX_TEXTURE", m_Dir / "wood.bmp")));
        // Only FIRST is left: the failing entry is not kept, and AFTER is never reached although
        // it is valid.
        EXPECT_EQ(1, m_Handler.GetCount());
        EXPECT_NE(nullptr, m_Handler.FindByName("FIRST"));
        EXPECT_EQ(nullptr, m_Handler.FindByName("AFTER"));
    }
    m_Handler.Clear();
    // A script file that does not exist counts as success with nothing loaded, so the return value
    // alone does not show that a script was found.
    EXPECT_EQ(S_OK, m_Handler.LoadScript((m_Dir / "no_such.vsc").c_str(), nullptr));
    EXPECT_EQ(0, m_Handler.GetCount());
}

TEST_F(GfxTest, PrefixGoesInFrontOfEveryFile)
{
    ASSERT_EQ(S_OK, Script(Section("WOOD", "NOLT3D_GFX_TEXTURE", "wood.bmp"), (m_Dir / "").c_str()));
    // The resource keeps the joined path, not the bare name written in the script.
    EXPECT_STREQ((m_Dir / "wood.bmp").c_str(), m_Handler.FindByName("WOOD")->GetFile().GetBuffer());
    // Without a File the prefixed default is tried, and fails.
    EXPECT_EQ(E_FAIL, Script(Section("NONE", "NOLT3D_GFX_TEXTURE", ""), (m_Dir / "").c_str()));
}

TEST_F(GfxTest, OnDemandLoadsOncePerFileAndType)
{
    const std::string file = m_Dir / "wood.bmp";
    CGfxResource* first = m_Handler.GetOrLoad(file.c_str(), CGfxResource::kTexture);
    ASSERT_NE(nullptr, first);
    // A resource loaded on demand has no section name, so it takes its file path as its name.
    EXPECT_STREQ(file.c_str(), first->GetName().GetBuffer());
    EXPECT_EQ(first, m_Handler.GetOrLoad(file.c_str(), CGfxResource::kTexture));
    EXPECT_EQ(1, m_Handler.GetCount());
    // The texture already held for this file must not be returned for another type. The handler
    // has to try it as a model, and that fails.
    EXPECT_EQ(nullptr, m_Handler.GetOrLoad(file.c_str(), CGfxResource::kModel));  // not a model
    EXPECT_EQ(nullptr, m_Handler.GetOrLoad((m_Dir / "none.bmp").c_str(), CGfxResource::kTexture));
    EXPECT_EQ(nullptr, m_Handler.GetOrLoad(file.c_str(), 7));
    // None of the three failed requests leaves an entry behind.
    EXPECT_EQ(1, m_Handler.GetCount());
}

TEST_F(GfxTest, TextureDetailLevelReachesEveryTexture)
{
    ASSERT_EQ(S_OK, Script(Section("A", "NOLT3D_GFX_TEXTURE", m_Dir / "wood.bmp") +
                           Section("M", "NOLT3D_GFX_MODEL", m_Dir / "crate.ukv")));
    CGfxResource* extra = m_Handler.GetOrLoad((m_Dir / "wood.bmp").c_str(), CGfxResource::kTexture);
    // The list also holds a model, whose GetTexture() is null, so the handler has to skip such
    // entries. A full mip chain for 8 x 4 has levels 0 to 3, which keeps 2 in range.
    m_Handler.SetTextureLOD(2);
    EXPECT_EQ(2u, m_Handler.FindByName("A")->GetTexture()->GetTexture()->GetLOD());
    EXPECT_EQ(2u, extra->GetTexture()->GetTexture()->GetLOD());
}

TEST_F(GfxTest, ShaderScriptTakesItsStageTexturesFromTheHandler)
{
    ASSERT_EQ(S_OK, Script(Section("TEXTURE_WOOD", "NOLT3D_GFX_TEXTURE", m_Dir / "wood.bmp")));
    test_files::Write(m_Dir / "shaders.shd", "wood {\r\n pass {\r\n  stage { texture " + (m_Dir / "wood.bmp") +
                                                 " }\r\n  stage { texture " + (m_Dir / "none.bmp") +
                                                 " }\r\n }\r\n}\r\n");
    CShaderScriptLoader loader;
    loader.SetRenderer(&m_Renderer);
    ASSERT_EQ(S_OK, loader.Load((m_Dir / "shaders.shd").c_str(), &m_Handler));
    // The script spells the name in lower case, so this lookup ignores case, unlike the handler's
    // FindByName.
    CShader* shader = loader.FindShader("WOOD");
    ASSERT_NE(nullptr, shader);
    const CShaderPass& pass = shader->GetPasses().GetAt(shader->GetPasses().GetHeadPosition());
    const CShaderStage& first = pass.m_Stages.GetAt(pass.m_Stages.GetHeadPosition());
    const CShaderStage& second = pass.m_Stages.GetAt(pass.m_Stages.GetTailPosition());
    // The file of the gfx script's resource is found again; a file that cannot load leaves no texture.
    EXPECT_EQ(m_Handler.FindByName("TEXTURE_WOOD")->GetTexture()->GetTexture(), first.m_pTexture);
    EXPECT_EQ(nullptr, second.m_pTexture);
    // Still one: the first stage shared the existing resource, and the missing file added nothing.
    EXPECT_EQ(1, m_Handler.GetCount());

    // The pass goes to the renderer's device with its blend stages and default material.
    const double time = 0;
    ASSERT_EQ(S_OK, shader->BeginPass(pass, &time));
    IDirect3DBaseTexture8* bound = nullptr;
    // Direct3D 8 adds a reference to the texture it hands out, so a non-null result has to be
    // released once it has been compared.
    m_Renderer.GetDevice()->GetTexture(0, &bound);
    EXPECT_EQ(static_cast<IDirect3DBaseTexture8*>(first.m_pTexture), bound);
    if (bound)
        bound->Release();
    shader->EndPass(pass);
    m_Renderer.GetDevice()->GetTexture(0, &bound);
    // EndPass has to unbind the stage, or the device would go on holding a reference to the
    // texture after the pass.
    EXPECT_EQ(nullptr, bound);
}

TEST(BitmapFont, ShortOrMissingMetricsFileLeavesNoCells)
{
    test_files::TempDir dir;
    // One byte less than the height and 256 records need, 2 + 6 * 256 = 1538.
    test_files::Write(dir / "short.fnt", FontFile(40).substr(0, 1537));
    CBitmapFont font;
    EXPECT_EQ(E_FAIL, font.Load((dir / "short.fnt").c_str()));
    // The record of 'A' starts at byte 392, well within the short file, so a zero width shows that
    // a failed load keeps nothing of what it could have read.
    EXPECT_EQ(0, font.GetCell('A').width);
    EXPECT_EQ(0, font.GetCell('A').height);
    EXPECT_EQ(E_FAIL, font.Load((dir / "none.fnt").c_str()));
}

}  // namespace
