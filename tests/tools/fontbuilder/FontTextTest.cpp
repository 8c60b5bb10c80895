// A text drawn with a font this tool built, through the renderer's 2D text, against a reference image.
#include <gtest/gtest.h>

#define STB_IMAGE_WRITE_STATIC
#define STB_IMAGE_WRITE_IMPLEMENTATION
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wunused-function"
#pragma GCC diagnostic ignored "-Wmissing-field-initializers"
#include <stb_image_write.h>
#pragma GCC diagnostic pop

#include <cstring>

#include "DeviceFixture.h"
#include "FontAtlas.h"
#include "TestFiles.h"
#include "engine/render/BitmapFont.h"
#include "engine/render/GfxResource.h"
#include "engine/render/Nolt3D.h"
#include "engine/render/TextureHandle.h"

namespace {

// The window, the device and the picture read back share this size.
constexpr int kWidth = 128, kHeight = 32;

// Takes the font through files, as the engine loads it: the metrics and the PNG go to a scratch
// folder, the resource handler reads both back, and the renderer draws with them.
TEST(FontText, BuiltFontDrawsItsText)
{
    test_files::TempDir dir;
    FontAtlas atlas;
    std::string error;
    ASSERT_TRUE(atlas.Render(NOLT_TEST_FONT, 16, error)) << error;
    const std::vector<uint8_t> metrics = atlas.Metrics();
    test_files::Write(dir / "menu.fnt", std::string(metrics.begin(), metrics.end()));
    // The last argument is the row stride: four bytes a pixel with no padding between rows.
    ASSERT_TRUE(
        stbi_write_png((dir / "menu.png").c_str(), atlas.width, atlas.height, 4, atlas.rgba.data(), atlas.width * 4));

    HiddenWindow window(kWidth, kHeight);
    Nolt3D renderer;
    ASSERT_EQ(S_OK, renderer.Create(window, kWidth, kHeight, 32, FALSE, D3DMULTISAMPLE_NONE, FALSE, 16, 16, 1024,
                                    nullptr, FALSE, FALSE));
    {
        // The handler lives in an inner block, so it is gone before the renderer releases its
        // device objects below.
        CGfxHandler gfx;
        gfx.Init(&renderer);
        CGfxResource* font = gfx.GetOrLoad((dir / "menu.fnt").c_str(), CGfxResource::kFont);
        CGfxResource* texture = gfx.GetOrLoad((dir / "menu.png").c_str(), CGfxResource::kTexture);
        ASSERT_TRUE(font && font->GetFont());
        ASSERT_TRUE(texture && texture->GetTexture());
        CTextureHandle* handle = texture->GetTexture();
        // The metrics give cell positions in atlas pixels, so the loaded texture must keep the
        // atlas's width.
        EXPECT_EQ(static_cast<uint32_t>(atlas.width), handle->GetWidth());

        IDirect3DDevice8* d = renderer.GetDevice();
        // A black background lets the count below take any non-zero colour as ink.
        d->Clear(0, nullptr, D3DCLEAR_TARGET | D3DCLEAR_ZBUFFER, 0xFF000000, 1.0f, 0);
        d->BeginScene();
        d->SetRenderState(D3DRS_LIGHTING, FALSE);
        d->SetRenderState(D3DRS_ALPHABLENDENABLE, TRUE);
        // Glyph coverage sits in the texture's alpha, so it has to weigh the text colour against
        // the background.
        d->SetRenderState(D3DRS_SRCBLEND, D3DBLEND_SRCALPHA);
        d->SetRenderState(D3DRS_DESTBLEND, D3DBLEND_INVSRCALPHA);
        d->SetTexture(0, handle->GetTexture());
        // The literal is split because a hex escape takes every hex digit after it: joined up, the
        // e would become part of \xDF.
        const char* text = "Gr\xFC\xDF"
                           "e 1-2-3 \x80!";  // Windows-1252: u umlaut, sharp s, euro
        ASSERT_EQ(S_OK, renderer.DrawText2D(D3DXVECTOR3(4, 6, 0.5f), text, static_cast<uint32_t>(std::strlen(text)),
                                            font->GetFont(), handle->GetWidth(), handle->GetHeight(), 0xFFFFFF80, 1.0f,
                                            1.0f, 0.0f));
        d->EndScene();
        const float width =
            renderer.GetTextWidth(text, static_cast<uint32_t>(std::strlen(text)), font->GetFont(), 1.0f, 0.0f);
        int w = 0, h = 0;
        const std::vector<uint32_t> pixels = platform::testing::ReadBackBuffer(d, &w, &h);
        ASSERT_EQ(kWidth, w);
        ExpectMatchesReference(pixels, w, h, "text_built_font", 8);
        // Ink inside the measured width, none beyond it.
        int inside = 0, beyond = 0;
        for (int y = 0; y < h; ++y)
            for (int x = 0; x < w; ++x)
                if (Rgb(pixels[y * w + x]) != 0)
                    ++(x < 4 + width ? inside : beyond);
        // Without this lower limit an empty picture would pass the check for ink beyond the text.
        EXPECT_GT(inside, 100);
        EXPECT_EQ(0, beyond);
        // The device holds a reference to a bound texture, so it is unbound before the handler
        // goes.
        d->SetTexture(0, nullptr);
    }
    renderer.ReleaseDeviceObjects();
}

}  // namespace
