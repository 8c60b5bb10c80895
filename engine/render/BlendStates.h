// Render-state helpers shared by the drawing code of the game and the application.
#pragma once

#include <d3d8.h>

// Ordinary alpha blending: source weighted by its alpha over the destination.
inline void SetAlphaBlendStates(IDirect3DDevice8* device)
{
    device->SetRenderState(D3DRS_ALPHABLENDENABLE, TRUE);
    device->SetRenderState(D3DRS_SRCBLEND, D3DBLEND_SRCALPHA);
    device->SetRenderState(D3DRS_DESTBLEND, D3DBLEND_INVSRCALPHA);
}
