// The eye of the 3D scene: position, orientation and projection, with the view and projection matrices
// built from them. Setters only mark the camera dirty; the matrices are rebuilt on Apply.
#pragma once

#include "engine/render/Frustum.h"

#include <d3dx8math.h>

#include <cstdint>

class Nolt3D;

class CCamera {
public:
    // Identity matrices, not dirty; the owner sets the other fields before the first rebuild.
    CCamera();
    // Stores the values, target (0, 0, 1), up (0, 1, 0), no look-at, and builds the matrices at once.
    CCamera(float eyeX, float eyeY, float eyeZ, float qx, float qy, float qz, float qw, float nearPlane, float farPlane,
            float distance, float fov, float aspect, int32_t projectionMode);
    virtual ~CCamera() = default;

    // Moves the eye without turning the view.
    void SetPosition(const D3DXVECTOR3& position);
    // The view turns to the target at the next rebuild.
    void SetTarget(const D3DXVECTOR3& target);
    D3DXVECTOR3* GetPosition(D3DXVECTOR3* out) const;

    // View = translation by -eye, then the orientation; projection by the projection mode.
    void UpdateMatrices();
    // Orientation and distance from eye, target and up (the left-handed look-at rotation).
    void UpdateOrientationFromTarget();
    // Rebuilds when dirty; then always sends the view and projection matrices to the renderer's device.
    void Apply(Nolt3D* renderer);

    // Read directly by picking, selection and camera-facing drawing.
    D3DXVECTOR3 m_vEye;
    D3DXVECTOR3 m_vTarget;
    D3DXVECTOR3 m_vUp;
    D3DXQUATERNION m_qOrientation;  // world to camera
    float m_fNear;
    float m_fFar;
    float m_fDistance;
    float m_fFov;               // vertical, radians
    float m_fAspect;            // width / height
    int32_t m_nProjectionMode;  // 0 perspective, else orthographic
    int32_t m_bDirty;
    int32_t m_bRebuilt;
    int32_t m_bLookAt;
    D3DXMATRIX m_mProjection;
    D3DXMATRIX m_mView;
    CFrustum m_Frustum;
};
