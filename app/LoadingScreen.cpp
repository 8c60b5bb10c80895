// CQORApp: the loading screen of the start-up, a picture with three turning gears below it, and the
// Direct3D texture of a picture resource.
#include "app/QORApp.h"

#include <d3d8/screenshot.h>

#include "engine/render/TextureHandle.h"

namespace {

// Draws one complete loading frame for each call of LoadingProgress, outside the normal frame
// loop. The pictures are looked up on the first call and kept in the application object. The gear
// angles advance once a call, so the gears turn with the progress of loading and not with the
// clock.
const char* const kLoadingPictureNames[3] = {"TEXTURE_LOADING", "TEXTURE_GEAR_BIG", "TEXTURE_GEAR_SMALL"};
const float kBigGearStep = 0.017453f;
// About 1.83 times the big gear's step; it is subtracted, so the small gears turn the other way.
const float kSmallGearStep = 0.0319913f;
const D3DCOLOR kWhite = 0xFFFFFFFF;

}  // namespace

IDirect3DTexture8* CQORApp::TextureOf(CGfxResource* resource)
{
    CTextureHandle* handle = resource ? resource->GetTexture() : nullptr;
    return handle ? handle->GetTexture() : nullptr;
}

void CQORApp::LoadingProgress(void* app)
{
    // The cast is unchecked: the pointer must have been a CQORApp* when it became void*.
    if (app)
        static_cast<CQORApp*>(app)->DrawLoadingScreen();
}

// In design pixels times the GUI scale. A picture the loading script lacks is left out.
void CQORApp::DrawLoadingScreen()
{
    if (!m_bLoadingPicturesFound) {
        // Set whatever the lookup finds, so a lacking picture is not searched for on each call.
        // The first call must therefore come after m_GfxLoading is filled.
        m_bLoadingPicturesFound = true;
        for (int i = 0; i < 3; ++i)
            m_apLoadingPictures[i] = m_GfxLoading.FindByName(kLoadingPictureNames[i]);
    }
    Nolt3D* renderer = GetRenderer();
    IDirect3DDevice8* device = renderer->GetDevice();
    if (device) {
        CGUIScale scale;
        GetGUIScale(&scale);
        const float sx = scale.fScaleX;
        const float sy = scale.fScaleY;
        // Direct3D refuses a stencil clear on a depth format without stencil bits, so the flag
        // depends on the format.
        const bool stencil = renderer->GetPresentParams()->AutoDepthStencilFormat == D3DFMT_D24S8;
        device->BeginScene();
        device->Clear(0, nullptr, D3DCLEAR_TARGET | D3DCLEAR_ZBUFFER | (stencil ? D3DCLEAR_STENCIL : 0), 0, 1.0f, 0);
        if (IDirect3DTexture8* picture = TextureOf(m_apLoadingPictures[0])) {
            device->SetTexture(0, picture);
            // At a GUI scale of 1.25 this is a 640 pixel square at (320, 80).
            renderer->DrawQuad2D(D3DXVECTOR3(256.0f * sx, 64.0f * sy, 0.5f), 512.0f * sx, 512.0f * sy, kWhite, 0.0f,
                                 0.0f, 1.0f, 1.0f);
        }
        if (IDirect3DTexture8* big = TextureOf(m_apLoadingPictures[1])) {
            device->SetTexture(0, big);
            renderer->DrawRotatedQuad2D(D3DXVECTOR3(512.0f * sx, 660.0f * sy, 0.5f), 128.0f * sx, 128.0f * sy, kWhite,
                                        m_fBigGearAngle);
        }
        if (IDirect3DTexture8* small = TextureOf(m_apLoadingPictures[2])) {
            device->SetRenderState(D3DRS_ALPHABLENDENABLE, TRUE);
            // Additive blending: black texels leave what is already drawn unchanged.
            device->SetRenderState(D3DRS_SRCBLEND, D3DBLEND_ONE);
            device->SetRenderState(D3DRS_DESTBLEND, D3DBLEND_ONE);
            device->SetTexture(0, small);
            for (float x : {421.0f, 603.0f})
                renderer->DrawRotatedQuad2D(D3DXVECTOR3(x * sx, 660.0f * sy, 0.5f), 64.0f * sx, 64.0f * sy, kWhite,
                                            m_fSmallGearAngle);
            device->SetRenderState(D3DRS_ALPHABLENDENABLE, FALSE);
        }
        // The device holds a reference to a bound texture; unbinding releases it.
        device->SetTexture(0, nullptr);
        device->EndScene();
        // Taken before Present, after which the back buffer's contents need not survive.
        SaveLoadingShot();
        device->Present(nullptr, nullptr, nullptr, nullptr);
    }
    m_fBigGearAngle += kBigGearStep;
    m_fSmallGearAngle -= kSmallGearStep;
}

void CQORApp::SaveLoadingShot()
{
    if (m_LoadingShotPath.GetLength() == 0)
        return;
    if (D3D8SaveBackBuffer(GetRenderer()->GetDevice(), m_LoadingShotPath.GetBuffer()))
        Log(1, "Loading screenshot written to %s", m_LoadingShotPath.GetBuffer());
    else
        Log(3, "Loading screenshot %s could not be written", m_LoadingShotPath.GetBuffer());
    // Cleared after a failure as well, so one attempt is made and later frames write nothing.
    m_LoadingShotPath = "";
}
