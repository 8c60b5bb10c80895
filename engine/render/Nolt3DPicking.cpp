// The renderer's picking: what the device holds turned into pick rays and selection volumes.
#include "engine/render/Nolt3D.h"

#include "engine/render/Picking.h"

namespace {

PickTransforms DeviceTransforms(IDirect3DDevice8* device)
{
    // Defined values go in first, so a device query that fails without writing leaves an identity
    // matrix or an empty viewport instead of garbage.
    PickTransforms transforms{};
    D3DXMatrixIdentity(&transforms.projection);
    D3DXMatrixIdentity(&transforms.view);
    device->GetViewport(&transforms.viewport);
    device->GetTransform(D3DTS_PROJECTION, &transforms.projection);
    device->GetTransform(D3DTS_VIEW, &transforms.view);
    return transforms;
}

}  // namespace

void Nolt3D::GetPickRay(CCamera* camera, int x, int y, D3DXVECTOR3* origin, D3DXVECTOR3* direction)
{
    // The matrices are read at the moment of the call, so the device must already hold the view
    // and projection that belong to this camera.
    ComputePickRay(DeviceTransforms(m_pDevice), *camera, x, y, origin, direction);
}

void Nolt3D::BuildFrustumFromRect(CCamera* camera, int left, int top, int right, int bottom, CFrustum* frustum)
{
    ComputeRectFrustum(DeviceTransforms(m_pDevice), *camera, left, top, right, bottom, frustum);
}
