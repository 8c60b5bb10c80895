/*
 * Builds the view and projection matrices from the eye, orientation and lens fields and hands them
 * to the device. Setters store a value and set the dirty flag, and Apply then runs UpdateMatrices
 * once for however many changes came before. A new target becomes an orientation during that
 * rebuild, so it works with the latest eye position whichever setter ran first.
 */
#include "engine/render/Camera.h"

#include "engine/render/Nolt3D.h"

CCamera::CCamera()
    : m_vEye(0.0f, 0.0f, 0.0f), m_vTarget(0.0f, 0.0f, 1.0f), m_vUp(0.0f, 1.0f, 0.0f),
      m_qOrientation(0.0f, 0.0f, 0.0f, 1.0f), m_fNear(1.0f), m_fFar(100.0f), m_fDistance(1.0f), m_fFov(D3DX_PI / 4.0f),
      m_fAspect(4.0f / 3.0f), m_nProjectionMode(0), m_bDirty(0), m_bRebuilt(0), m_bLookAt(0)
{
    D3DXMatrixIdentity(&m_mProjection);
    D3DXMatrixIdentity(&m_mView);
}

CCamera::CCamera(float eyeX, float eyeY, float eyeZ, float qx, float qy, float qz, float qw, float nearPlane,
                 float farPlane, float distance, float fov, float aspect, int32_t projectionMode)
    : m_vEye(eyeX, eyeY, eyeZ), m_vTarget(0.0f, 0.0f, 1.0f), m_vUp(0.0f, 1.0f, 0.0f), m_qOrientation(qx, qy, qz, qw),
      m_fNear(nearPlane), m_fFar(farPlane), m_fDistance(distance), m_fFov(fov), m_fAspect(aspect),
      m_nProjectionMode(projectionMode), m_bDirty(0), m_bRebuilt(0), m_bLookAt(0)
{
    UpdateMatrices();
}

void CCamera::SetPosition(const D3DXVECTOR3& position)
{
    m_vEye = position;
    m_bDirty = 1;
}

void CCamera::SetTarget(const D3DXVECTOR3& target)
{
    m_vTarget = target;
    m_bLookAt = 1;
    m_bDirty = 1;
}

D3DXVECTOR3* CCamera::GetPosition(D3DXVECTOR3* out) const
{
    *out = m_vEye;
    return out;
}

void CCamera::UpdateMatrices()
{
    D3DXMatrixTranslation(&m_mView, -m_vEye.x, -m_vEye.y, -m_vEye.z);
    // This has to come before the rotation below, which reads the orientation. The target is used
    // once: later moves of the eye keep this orientation until SetTarget is called again.
    if (m_bLookAt) {
        UpdateOrientationFromTarget();
        m_bLookAt = 0;
    }
    D3DXMATRIX rotation;
    D3DXMatrixRotationQuaternion(&rotation, &m_qOrientation);
    // The translation applies first, so the world turns about the eye and not about its own
    // origin.
    m_mView *= rotation;

    if (m_nProjectionMode == 0) {
        D3DXMatrixPerspectiveFovLH(&m_mProjection, m_fFov, m_fAspect, m_fNear, m_fFar);
    } else {
        // The visible width is the height divided by the aspect (a smaller fov shows a larger area).
        float height = std::cos(m_fFov * 0.5f) / std::sin(m_fFov * 0.5f);
        D3DXMatrixOrthoLH(&m_mProjection, height / m_fAspect, height, m_fNear, m_fFar);
    }
    m_bDirty = 0;
    m_bRebuilt = 1;
}

void CCamera::UpdateOrientationFromTarget()
{
    D3DXMATRIX lookAt, translation;
    D3DXMatrixLookAtLH(&lookAt, &m_vEye, &m_vTarget, &m_vUp);
    D3DXMatrixTranslation(&translation, m_vEye.x, m_vEye.y, m_vEye.z);
    D3DXMATRIX rotation = lookAt * translation;
    // Only the 3x3 rotation part counts here, and multiplying by a translation leaves that part as
    // it was.
    D3DXQuaternionRotationMatrix(&m_qOrientation, &rotation);
    D3DXVECTOR3 toTarget = m_vTarget - m_vEye;
    m_fDistance = D3DXVec3Length(&toTarget);
}

void CCamera::Apply(Nolt3D* renderer)
{
    // Fields written directly take effect here only if m_bDirty is set as well.
    if (m_bDirty) {
        UpdateMatrices();
    }
    IDirect3DDevice8* device = renderer->GetDevice();
    device->SetTransform(D3DTS_VIEW, &m_mView);
    device->SetTransform(D3DTS_PROJECTION, &m_mProjection);
}
