// CQORApp: the frame's drawing in its fixed order, the application's device states, and the end of a frame
// that the run options watch.
#include <d3d8/screenshot.h>

#include <cstring>

#include "app/QORApp.h"
#include "engine/render/BitmapFont.h"
#include "engine/render/BlendStates.h"
#include "engine/render/Camera.h"
#include "engine/render/TextureHandle.h"
#include "game/Game.h"
#include "scene/objects/M3DOMWorld.h"
#include "scene/objects/M3DOManager.h"
#include "scene/objects/M3DObjectList.h"

namespace {

// Draws one frame: the scene, stencil shadows, overlay and late objects, the GUI, then the pause
// text and the pointer on top. The helpers that switch blending on switch it off before they
// return, so the next step starts without it. Light, material and filters are not set per frame
// but by RestoreRenderStates. EndFrame counts the drawn frame and can save it and quit.
const D3DCOLOR kWhite = 0xFFFFFFFF;
const D3DCOLOR kShadowColour = 0x80000000;
const DWORD kLateRenderPass = 10;
const char* const kPauseText = "Pause";
const float kPauseDesignY = 380.0f;
const float kCursorOffset = 4.0f;
const float kCursorSize = 48.0f;
const DWORD kTextureStages = 8;
const DWORD kMaxAnisotropy = 4;

D3DCOLORVALUE Colour(float r, float g, float b, float a) { return D3DCOLORVALUE{r, g, b, a}; }

}  // namespace

// The colour buffer is not cleared: the scene covers the whole screen.
HRESULT CQORApp::Render()
{
    Nolt3D* renderer = GetRenderer();
    IDirect3DDevice8* device = renderer->GetDevice();
    if (!device)
        return 0;
    M3DObjectList* objects = m_pM3DOManager->GetSceneWorld()->GetObjectList();
    // D24S8 is the one depth format taken as having stencil bits. The flag also guards the clear,
    // because asking Direct3D to clear a stencil buffer that does not exist makes the whole call
    // fail, depth included.
    const bool stencil = renderer->GetPresentParams()->AutoDepthStencilFormat == D3DFMT_D24S8;
    device->BeginScene();
    device->Clear(0, nullptr, D3DCLEAR_ZBUFFER | (stencil ? D3DCLEAR_STENCIL : 0), 0, 1.0f, 0);
    m_pGame->PreRender();
    objects->Render(m_dGameTime, 0);
    m_pGame->RenderConnectors();
    // The volumes must mark the stencil buffer before the darkening quad reads it. The overlay,
    // the late objects and the GUI follow, so the quad cannot dim them.
    if (Shadows != 0 && stencil) {
        objects->RenderShadowVolumes();
        m_pGame->RenderConnectorShadows();
        DrawShadowDarkening(device);
    }
    m_pGame->RenderOverlay();
    objects->Render(m_dMainTime, kLateRenderPass);
    m_pGame->RenderHoverHint();
    CNolt3DGame::Render();
    if (m_bPaused)
        DrawPauseBanner(device);
    if (SoftwareCursor != 0)
        DrawSoftwareCursor(device);
    device->EndScene();
    // Must come before Present: a screenshot reads the back buffer, whose content is not
    // guaranteed to survive the swap.
    EndFrame();
    device->Present(nullptr, nullptr, nullptr, nullptr);
    return 0;
}

// Every pixel that a shadow volume left marked in the stencil buffer is darkened by half.
void CQORApp::DrawShadowDarkening(IDirect3DDevice8* device)
{
    const D3DPRESENT_PARAMETERS* pp = GetRenderer()->GetPresentParams();
    device->SetRenderState(D3DRS_ZENABLE, FALSE);
    device->SetRenderState(D3DRS_STENCILENABLE, TRUE);
    // Direct3D compares the reference with the stored value, so the test is 1 <= stencil. A pixel
    // marked 1 or 3 passes and is darkened once; a pixel left at 0 stays as it is.
    device->SetRenderState(D3DRS_STENCILREF, 1);
    device->SetRenderState(D3DRS_STENCILFUNC, D3DCMP_LESSEQUAL);
    device->SetRenderState(D3DRS_STENCILPASS, D3DSTENCILOP_KEEP);
    SetAlphaBlendStates(device);
    device->SetTextureStageState(0, D3DTSS_ALPHAARG1, D3DTA_TEXTURE);
    device->SetTextureStageState(0, D3DTSS_ALPHAARG2, D3DTA_DIFFUSE);
    device->SetTextureStageState(0, D3DTSS_ALPHAOP, D3DTOP_MODULATE);
    GetRenderer()->DrawQuad2D(D3DXVECTOR3(0.0f, 0.0f, 0.5f), static_cast<float>(pp->BackBufferWidth),
                              static_cast<float>(pp->BackBufferHeight), kShadowColour, 0.0f, 0.0f, 1.0f, 1.0f);
    device->SetTextureStageState(0, D3DTSS_ALPHAOP, D3DTOP_SELECTARG1);
    device->SetRenderState(D3DRS_ZENABLE, TRUE);
    // Left on, the stencil test would confine the overlay and the GUI to the shadowed pixels.
    device->SetRenderState(D3DRS_STENCILENABLE, FALSE);
    device->SetRenderState(D3DRS_ALPHABLENDENABLE, FALSE);
}

// Centred on the design width at design height 380; left out without the menu font.
void CQORApp::DrawPauseBanner(IDirect3DDevice8* device)
{
    CBitmapFont* font = m_pMenuFont ? m_pMenuFont->GetFont() : nullptr;
    CTextureHandle* texture = m_pMenuFontTexture ? m_pMenuFontTexture->GetTexture() : nullptr;
    if (!font || !texture)
        return;
    CGUIScale scale;
    GetGUIScale(&scale);
    device->SetTexture(0, texture->GetTexture());
    SetAlphaBlendStates(device);
    const uint32_t length = static_cast<uint32_t>(std::strlen(kPauseText));
    // Measured at scale 1, so the width is in design units and the horizontal scale is applied
    // once, to the result. With a design width of 800, a text 100 wide and a scale of 1.28, x is
    // (800 - 100) * 0.5 * 1.28 = 448.
    const float width = GetRenderer()->GetTextWidth(kPauseText, length, font, 1.0f, 0.0f);
    const D3DXVECTOR3 position((scale.fResBaseX - width) * 0.5f * scale.fScaleX, kPauseDesignY * scale.fScaleY, 0.5f);
    GetRenderer()->DrawText2D(position, kPauseText, length, font, texture->GetWidth(), texture->GetHeight(), kWhite,
                              scale.fScaleX, scale.fScaleY, 0.0f);
    device->SetRenderState(D3DRS_ALPHABLENDENABLE, FALSE);
    device->SetTexture(0, nullptr);
}

// Square in the horizontal scale, its hot spot 4 design pixels inside the picture; left out without the
// pointer's picture.
void CQORApp::DrawSoftwareCursor(IDirect3DDevice8* device)
{
    IDirect3DTexture8* picture = TextureOf(m_pMousePointer);
    if (!picture)
        return;
    CGUIScale scale;
    GetGUIScale(&scale);
    const float s = scale.fScaleX;
    SetAlphaBlendStates(device);
    device->SetTexture(0, picture);
    // The position is the one the last StepFrame stored, in screen pixels, so only offset and size
    // are scaled. At a scale of 1.28 the picture is 61.44 pixels wide and starts 5.12 pixels left
    // of and above the pointer.
    GetRenderer()->DrawQuad2D(D3DXVECTOR3(static_cast<float>(m_nCursorX) - kCursorOffset * s,
                                          static_cast<float>(m_nCursorY) - kCursorOffset * s, 0.4f),
                              kCursorSize * s, kCursorSize * s, kWhite, 0.0f, 0.0f, 1.0f, 1.0f);
    device->SetTexture(0, nullptr);
    device->SetRenderState(D3DRS_ALPHABLENDENABLE, FALSE);
}

// Does nothing without a device; a missing camera is skipped and the rest is still set.
// TextureQuality and TextureFilter are read here, so the settings must be loaded first.
void CQORApp::RestoreRenderStates()
{
    Nolt3D* renderer = GetRenderer();
    IDirect3DDevice8* device = renderer->GetDevice();
    if (!device)
        return;
    if (m_pCamera)
        m_pCamera->Apply(renderer);
    D3DLIGHT8 light = {};
    light.Type = D3DLIGHT_DIRECTIONAL;
    light.Diffuse = light.Specular = light.Ambient = Colour(1.0f, 1.0f, 1.0f, 1.0f);
    D3DXVECTOR3 direction(0.4f, -0.5f, 1.0f);
    D3DXVec3Normalize(&direction, &direction);
    light.Direction = direction;
    device->SetLight(0, &light);
    device->LightEnable(0, TRUE);
    D3DMATERIAL8 material = {};
    material.Diffuse = Colour(1.0f, 1.0f, 1.0f, 1.0f);
    material.Ambient = Colour(128.0f / 255.0f, 128.0f / 255.0f, 128.0f / 255.0f, 1.0f);
    material.Specular = Colour(1.0f, 1.0f, 1.0f, 1.0f);
    material.Emissive = Colour(0.0f, 0.0f, 0.0f, 1.0f);
    material.Power = 32.0f;
    device->SetMaterial(&material);
    // Off by default in Direct3D; without it the material's specular colour and power would have
    // no effect.
    device->SetRenderState(D3DRS_SPECULARENABLE, TRUE);
    m_GfxGame.SetTextureLOD(TextureQuality);
    ApplyTextureFilters();
}

// A filter setting outside 0 to 2 leaves the stages' filters as they are.
void CQORApp::ApplyTextureFilters()
{
    IDirect3DDevice8* device = GetRenderer()->GetDevice();
    if (!device)
        return;
    for (DWORD stage = 0; stage < kTextureStages; ++stage) {
        if (TextureFilter <= 2) {
            // 0 gives linear filtering with the nearest mip level, 1 adds blending between mip
            // levels, and 2 makes minifying and magnifying anisotropic.
            const D3DTEXTUREFILTERTYPE minMag = TextureFilter == 2 ? D3DTEXF_ANISOTROPIC : D3DTEXF_LINEAR;
            device->SetTextureStageState(stage, D3DTSS_MINFILTER, minMag);
            device->SetTextureStageState(stage, D3DTSS_MAGFILTER, minMag);
            device->SetTextureStageState(stage, D3DTSS_MIPFILTER, TextureFilter == 0 ? D3DTEXF_POINT : D3DTEXF_LINEAR);
            device->SetTextureStageState(stage, D3DTSS_TEXCOORDINDEX, 0);
        }
        device->SetTextureStageState(stage, D3DTSS_MAXANISOTROPY, kMaxAnisotropy);
    }
}

// With a limit of 3 the third call saves the screenshot, if a path is set, and asks to quit;
// Render still presents that frame. A limit of 0 or less never ends the run. The test is for
// equality, so a later frame does not save or quit again.
void CQORApp::EndFrame()
{
    ++m_nFrameCount;
    if (m_nQuitAfterFrames <= 0 || m_nFrameCount != m_nQuitAfterFrames)
        return;
    if (m_ScreenshotPath.GetLength() > 0) {
        if (D3D8SaveBackBuffer(GetRenderer()->GetDevice(), m_ScreenshotPath.GetBuffer()))
            Log(1, "Screenshot written to %s", m_ScreenshotPath.GetBuffer());
        else
            Log(3, "Screenshot %s could not be written", m_ScreenshotPath.GetBuffer());
    }
    Quit(0);
}
