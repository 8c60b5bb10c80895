// The renderer's bitmap-font text on a real device: capacities, empty texts, widths and the world matrix
// that camera-facing text leaves.
#include "engine/render/BitmapFont.h"
#include "engine/render/Camera.h"
#include "engine/render/Nolt3D.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <fstream>
#include <memory>
#include <string>

#include "DeviceFixture.h"
#include "TestFiles.h"
#include "testing/D3DTesting.h"

namespace {

// A metrics file of 10-texel cells: 'A' 8 wide, 'B' 6 wide, every other code 4 wide.
std::unique_ptr<CBitmapFont> TestFont()
{
    // The directory lasts only for this function, which is enough because the font is loaded
    // before it returns.
    const test_files::TempDir dir;
    const std::string path = dir / "font.fnt";
    std::string bytes(CBitmapFont::kFileSize, '\0');
    // Stores a 16-bit value with its low byte first.
    auto put = [&](size_t at, uint16_t value) {
        bytes[at] = static_cast<char>(value & 0xFF);
        bytes[at + 1] = static_cast<char>(value >> 8);
    };
    put(0, 10);
    // After the cell height come 256 records of three 16-bit values: x, y and width. 'A' is 65, so
    // its record starts at byte 392 with x = 4 * 1, y = 10 * 4 and width 8. Sixteen columns of 4
    // and sixteen rows of 10 give the 64 x 160 texture size the tests pass.
    for (int c = 0; c < 256; ++c) {
        put(2 + 6 * c, static_cast<uint16_t>(4 * (c % 16)));
        put(4 + 6 * c, static_cast<uint16_t>(10 * (c / 16)));
        put(6 + 6 * c, c == 'A' ? 8 : c == 'B' ? 6 : 4);
    }
    std::ofstream(path, std::ios::binary).write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
    auto font = std::make_unique<CBitmapFont>();
    // EXPECT and not ASSERT, since a fatal assertion can only be used in a function returning
    // void.
    EXPECT_EQ(S_OK, font->Load(path.c_str()));
    return font;
}

// The font is the same for every test, while the renderer is created inside the test because its
// buffer capacities are what varies.
class RendererText : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_NE(nullptr, static_cast<HWND>(m_Window));
        m_pFont = TestFont();
    }
    void TearDown() override { m_pRenderer.reset(); }
    void Create(uint32_t pct2, uint32_t prc2t1)
    {
        // Assigning the new object destroys the previous renderer, so its device is gone before
        // the next one is created on the same window.
        m_pRenderer = std::make_unique<Nolt3D>();
        ASSERT_EQ(S_OK, m_pRenderer->Create(m_Window, 64, 64, 32, FALSE, D3DMULTISAMPLE_NONE, FALSE, 16, pct2, prc2t1,
                                            nullptr, FALSE, FALSE));
        m_pRenderer->GetDevice()->SetRenderState(D3DRS_LIGHTING, FALSE);
    }

    HiddenWindow m_Window{64, 64};
    std::unique_ptr<CBitmapFont> m_pFont;
    std::unique_ptr<Nolt3D> m_pRenderer;
    CCamera m_Camera{0, 0, -5, 0, 0, 0, 1, 1.0f, 100.0f, 5.0f, D3DX_PI / 2, 1.0f, 0};
};

TEST_F(RendererText, SixVerticesPerByte)
{
    D3DXMATRIX turn;
    D3DXMatrixRotationZ(&turn, 0.5f);
    for (uint32_t capacity : {17u, 18u}) {
        Create(capacity, capacity);
        // Each text has three bytes, so it needs 3 * 6 = 18 vertices. The newline in "A\nB" counts
        // like any other byte, so 17 is refused and 18 is just enough.
        const HRESULT expected = capacity < 18 ? D3DERR_INVALIDCALL : S_OK;
        EXPECT_EQ(expected, m_pRenderer->DrawText2D(D3DXVECTOR3(4, 4, 0.5f), "A\nB", 3, m_pFont.get(), 64, 160,
                                                    0xFFFFFFFFu, 1, 1, 0));
        EXPECT_EQ(expected, m_pRenderer->DrawTextTransformed(D3DXVECTOR3(4, 4, 0.5f), turn, "ABA", 3, m_pFont.get(), 64,
                                                             160, 0xFFFFFFFFu, 1, 1, 0));
        EXPECT_EQ(expected, m_pRenderer->DrawText3D(D3DXVECTOR3(0, 0, 0), &m_Camera, "A\nB", 3, m_pFont.get(), 64, 160,
                                                    0xFFFFFFFFu, 0.1f, 0.1f, 0));
    }
    // An empty text succeeds without a buffer.
    Create(0, 0);
    EXPECT_EQ(S_OK, m_pRenderer->DrawText2D(D3DXVECTOR3(0, 0, 0), "", 0, m_pFont.get(), 64, 160, 0, 1, 1, 0));
    EXPECT_EQ(S_OK,
              m_pRenderer->DrawText3D(D3DXVECTOR3(0, 0, 0), &m_Camera, "", 0, m_pFont.get(), 64, 160, 0, 1, 1, 0));
    // With a capacity of 0 there is no buffer, so even one byte is refused.
    EXPECT_EQ(D3DERR_INVALIDCALL,
              m_pRenderer->DrawText2D(D3DXVECTOR3(0, 0, 0), "A", 1, m_pFont.get(), 64, 160, 0, 1, 1, 0));
    // A length whose six vertices a byte wrap 32 bits to 2 is refused before the text is read.
    Create(64, 64);
    // 0x2AAAAAAB * 6 is 0x100000002, which leaves 2 in 32 bits and would seem to fit the 64
    // vertices.
    const uint32_t wraps = 0x2AAAAAABu;
    EXPECT_EQ(D3DERR_INVALIDCALL,
              m_pRenderer->DrawText2D(D3DXVECTOR3(0, 0, 0), "A", wraps, m_pFont.get(), 64, 160, 0, 1, 1, 0));
    EXPECT_EQ(D3DERR_INVALIDCALL,
              m_pRenderer->DrawText3D(D3DXVECTOR3(0, 0, 0), &m_Camera, "A", wraps, m_pFont.get(), 64, 160, 0, 1, 1, 0));
}

TEST_F(RendererText, WidthAndWorldMatrix)
{
    Create(64, 64);
    // Widths 8 and 6 doubled make 28, and a further 4 makes 32. The next check shows that nothing
    // is added for a text of length 0.
    EXPECT_EQ(2 * (8 + 6) + 4.0f, m_pRenderer->GetTextWidth("AB", 2, m_pFont.get(), 2, 1));
    EXPECT_EQ(0.0f, m_pRenderer->GetTextWidth("AB", 0, m_pFont.get(), 2, 1));

    // Camera-facing text leaves its own world matrix: the frame anchored at the position.
    IDirect3DDevice8* device = m_pRenderer->GetDevice();
    D3DXMATRIX identity, world;
    // Starting from the identity, whose translation is 0, shows that the values read back below
    // come from DrawText3D.
    device->SetTransform(D3DTS_WORLD, D3DXMatrixIdentity(&identity));
    ASSERT_EQ(S_OK, m_pRenderer->DrawText3D(D3DXVECTOR3(1, 2, 3), &m_Camera, "AB", 2, m_pFont.get(), 64, 160,
                                            0xFFFFFFFFu, 0.1f, 0.1f, 0));
    device->GetTransform(D3DTS_WORLD, &world);
    // Direct3D keeps the translation in the fourth row. It equals the position exactly, so the 0.1
    // scales do not affect the anchor.
    EXPECT_EQ(1.0f, world._41);
    EXPECT_EQ(2.0f, world._42);
    EXPECT_EQ(3.0f, world._43);
}

}  // namespace
