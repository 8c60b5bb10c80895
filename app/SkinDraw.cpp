// CSkinDraw: binding, scaled quads, blend and addressing states, texts and the shared control pieces.
#include "app/SkinDraw.h"

#include <cstring>

#include "app/QORApp.h"
#include "engine/render/BlendStates.h"
#include "engine/render/GfxResource.h"
#include "engine/render/Nolt3D.h"
#include "engine/render/TextureHandle.h"
#include "game/Game.h"

namespace {

// Starts at 1 while a new CSkinBinding holds 0, so a binding that was never filled cannot pass for
// a current one.
uint32_t s_nGeneration = 1;

}  // namespace

// Each binding records the generation it was made under, so one increment outdates them all
// without a list of drawers.
void CSkinDraw::ForgetApplication() { ++s_nGeneration; }

// The cast and the lookup of the renderer run only when the owner or the generation has changed;
// later frames pay for two comparisons. The binding belongs to the calling class and is shared by
// its instances.
bool CSkinDraw::Bind(CNoltGame* owner, CSkinBinding* binding, bool* fresh)
{
    *fresh = false;
    if (!owner)
        return false;
    if (binding->pApp != owner || binding->nGeneration != s_nGeneration) {
        CQORApp* app = dynamic_cast<CQORApp*>(owner);
        // A failed cast returns before anything is written, so the binding keeps its earlier
        // contents.
        if (!app)
            return false;
        binding->pApp = app;
        binding->pRenderer = app->GetRenderer();
        binding->nGeneration = s_nGeneration;
        *fresh = true;
    }
    // Asked on every call, not just when binding, because the constructor dereferences the
    // renderer and the drawing methods use the device unchecked.
    return binding->pRenderer && binding->pRenderer->GetDevice();
}

CGfxResource* CSkinDraw::Gui(CQORApp* app, const char* name) { return app->GetGuiGfx()->FindByName(name); }

CGfxResource* CSkinDraw::Game(CQORApp* app, const char* name) { return app->GetGameGfx()->FindByName(name); }

// Needs a binding for which Bind has just returned true. Device and scale are read once here, so a
// drawer should last for one Render and not be kept across frames.
CSkinDraw::CSkinDraw(const CSkinBinding& binding)
    : m_pApp(binding.pApp), m_pRenderer(binding.pRenderer), m_pDevice(binding.pRenderer->GetDevice()), m_Scale{}
{
    m_pApp->GetGUIScale(&m_Scale);
}

CBitmapFont* CSkinDraw::MenuFont() const { return m_pApp->GetMenuFont() ? m_pApp->GetMenuFont()->GetFont() : nullptr; }

CGfxResource* CSkinDraw::MenuFontTexture() const { return m_pApp->GetMenuFontTexture(); }

// Position and size are both multiplied by the GUI scale, the texture coordinates are not: at a
// scale of 0.5, x 100 and width 16 become 50 and 8 with the same part of the texture.
void CSkinDraw::Quad(float x, float y, float width, float height, D3DCOLOR colour, float u0, float v0, float u1,
                     float v1) const
{
    const D3DXVECTOR3 position(x * m_Scale.fScaleX, y * m_Scale.fScaleY, kDepth);
    m_pRenderer->DrawQuad2D(position, width * m_Scale.fScaleX, height * m_Scale.fScaleY, colour, u0, v0, u1, v1);
}

// A missing texture unbinds the stage, so the quad does not pick up whatever was drawn before it.
void CSkinDraw::Texture(const CGfxResource* resource) const
{
    CTextureHandle* handle = resource ? resource->GetTexture() : nullptr;
    m_pDevice->SetTexture(0, handle ? handle->GetTexture() : nullptr);
}

void CSkinDraw::BlendAlpha() const
{
    SetAlphaBlendStates(m_pDevice);
    // Undoes the alpha replication that BlendDarken may have left on this stage.
    m_pDevice->SetTextureStageState(0, D3DTSS_COLORARG1, D3DTA_TEXTURE);
}

// The menu font holds its glyphs in the texture's alpha (its colour is white), so text that darkens what
// lies beneath takes the texture's alpha as its colour.
void CSkinDraw::BlendDarken() const
{
    m_pDevice->SetRenderState(D3DRS_ALPHABLENDENABLE, TRUE);
    // The result is destination * (1 - source): a source of 0.75 leaves a quarter of what lies
    // beneath, a source of 0 leaves it unchanged.
    m_pDevice->SetRenderState(D3DRS_SRCBLEND, D3DBLEND_ZERO);
    m_pDevice->SetRenderState(D3DRS_DESTBLEND, D3DBLEND_INVSRCCOLOR);
    m_pDevice->SetTextureStageState(0, D3DTSS_COLORARG1, D3DTA_TEXTURE | D3DTA_ALPHAREPLICATE);
}

void CSkinDraw::Address(DWORD u, DWORD v) const
{
    m_pDevice->SetTextureStageState(0, D3DTSS_ADDRESSU, u);
    m_pDevice->SetTextureStageState(0, D3DTSS_ADDRESSV, v);
}

void CSkinDraw::End() const
{
    // Only the colour argument, the blend switch and the texture are reset. Blend factors and
    // addressing modes stay as last set, so a caller that used Address must put its modes back
    // itself.
    m_pDevice->SetTextureStageState(0, D3DTSS_COLORARG1, D3DTA_TEXTURE);
    m_pDevice->SetRenderState(D3DRS_ALPHABLENDENABLE, FALSE);
    m_pDevice->SetTexture(0, nullptr);
}

const char* CSkinDraw::Translate(const char* text) const
{
    const CQORGame* game = m_pApp->m_pGame;
    const char* entry = game && text ? game->m_StringTable.Lookup(text) : nullptr;
    // The result is not null: a null text gives an empty string, and without a game the text
    // itself is returned.
    return entry ? entry : (text ? text : "");
}

// The GUI scale is not applied, so the width is in design units, whereas Text multiplies its scale
// by the GUI scale when drawing.
float CSkinDraw::TextWidth(const char* text, float scale) const
{
    CBitmapFont* font = MenuFont();
    if (!font || !text)
        return 0.0f;
    return m_pRenderer->GetTextWidth(text, static_cast<uint32_t>(std::strlen(text)), font, scale, 0.0f);
}

void CSkinDraw::Text(const char* text, float x, float y, D3DCOLOR colour, float scaleX, float scaleY) const
{
    CBitmapFont* font = MenuFont();
    CGfxResource* texture = MenuFontTexture();
    // The handle serves only for the texture's size here; nothing is bound, and without font,
    // texture or text the call draws nothing.
    CTextureHandle* handle = texture ? texture->GetTexture() : nullptr;
    if (!font || !handle || !text)
        return;
    const D3DXVECTOR3 position(x * m_Scale.fScaleX, y * m_Scale.fScaleY, kDepth);
    m_pRenderer->DrawText2D(position, text, static_cast<uint32_t>(std::strlen(text)), font, handle->GetWidth(),
                            handle->GetHeight(), colour, scaleX * m_Scale.fScaleX, scaleY * m_Scale.fScaleY, 0.0f);
}

void CSkinDraw::ControlBacking(const RECT& rect) const
{
    const float width = static_cast<float>(rect.right - rect.left);
    // With no texture bound, the alpha must come from the vertex colour, whose 0x80 makes the
    // black half transparent.
    m_pDevice->SetTextureStageState(0, D3DTSS_ALPHAARG1, D3DTA_DIFFUSE);
    m_pDevice->SetTexture(0, nullptr);
    Quad(static_cast<float>(rect.left + 3), static_cast<float>(rect.top + 3), width - 6.0f, 20.0f, kBackingColour, 0.0f,
         0.0f, 1.0f, 1.0f);
    // Back to texture alpha, which the border drawn next relies on for its transparent parts.
    m_pDevice->SetTextureStageState(0, D3DTSS_ALPHAARG1, D3DTA_TEXTURE);
}

void CSkinDraw::ControlBorder(const RECT& rect, CGfxResource* border, CGfxResource* middle) const
{
    const float left = static_cast<float>(rect.left);
    const float top = static_cast<float>(rect.top);
    const float width = static_cast<float>(rect.right - rect.left);
    Texture(middle);
    // The strip leaves 16 units at each end for the caps. A control 232 wide gets a strip of 200
    // and a right coordinate of (232 - 20) / 32 = 6.625; the picture repeats only under wrap
    // addressing, which is not set here.
    Quad(left + 16.0f, top, width - 32.0f, 25.0f, kWhite, 0.0f, 0.0f, (width - 20.0f) / 32.0f, 0.796875f);
    Texture(border);
    // Both caps come from one texture, the left half for the left end and the right half for the
    // right end.
    Quad(left, top, 16.0f, 25.0f, kWhite, 0.0f, 0.0f, 0.5f, 0.796875f);
    Quad(static_cast<float>(rect.right) - 16.0f, top, 16.0f, 25.0f, kWhite, 0.5f, 0.0f, 1.0f, 0.796875f);
}

void CSkinDraw::FocusGlow(const RECT& rect, float height, CGfxResource* glow) const
{
    // Adds the glow to the picture beneath. Only the factors are set, so the caller must have
    // blending enabled.
    m_pDevice->SetRenderState(D3DRS_SRCBLEND, D3DBLEND_ONE);
    m_pDevice->SetRenderState(D3DRS_DESTBLEND, D3DBLEND_ONE);
    Texture(glow);
    // The glow starts 16 units outside the control and is 32 wider; a height of the control's own
    // plus 32 makes it even on all sides.
    Quad(static_cast<float>(rect.left - 16), static_cast<float>(rect.top - 16),
         static_cast<float>(rect.right - rect.left + 32), height, kGlowColour, 0.0f, 0.0f, 1.0f, 1.0f);
    // Restores the usual alpha factors, so that alpha drawing after the glow does not turn
    // additive.
    m_pDevice->SetRenderState(D3DRS_SRCBLEND, D3DBLEND_SRCALPHA);
    m_pDevice->SetRenderState(D3DRS_DESTBLEND, D3DBLEND_INVSRCALPHA);
}
