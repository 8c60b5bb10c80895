// CEffectCone: a cone-shaped field of influence (a fan's air stream, the rising air above a flame). For a
// point it answers whether the point is inside, how strong the field is there and which way it pushes.
// The outline is drawn in PhysicsRender.cpp.
#pragma once

#include <d3dx8math.h>

#include <cstdint>

class Nolt3D;

class CEffectCone {
public:
    CEffectCone();
    ~CEffectCone() = default;

    // Moves the anchor to the point and the apex with it.
    void SetOrigin(const D3DXVECTOR3& point);
    void SetDirection(const D3DXVECTOR3& direction);
    void SetRotation(float r);
    void SetHalfAngle(float degrees);
    // The half-width of the cone at the anchor.
    void SetLength(float length);
    // The field ends range beyond its near end.
    void SetRange(float range);
    void SetStrength(float strength) { m_fStrength = strength; }
    // Places the apex where the half-width equals the length and keeps the range.
    void Rebuild();
    // Nonzero when the point is inside; the intensity in [0, 1] and the unit push away from the apex.
    int32_t GetIntensity3D(const D3DXVECTOR3& point, float* intensity, D3DXVECTOR3* direction) const;
    // The same in the X-Y plane (z of the point and the apex taken as 0).
    int32_t GetIntensity2D(const D3DXVECTOR3& point, float* intensity, D3DXVECTOR3* direction) const;
    // Drawing; nothing without a device.
    void RenderOutline(Nolt3D* renderer);

    const D3DXVECTOR3& GetApex() const { return m_vApex; }
    const D3DXVECTOR3& GetAnchor() const { return m_vAnchor; }
    const D3DXVECTOR3& GetDirection() const { return m_vDirection; }
    float GetRotation() const { return m_fRotation; }
    float GetLength() const { return m_fLength; }
    float GetNearDistance() const { return m_fNear; }
    float GetFarDistance() const { return m_fFar; }
    float GetHalfAngle() const { return m_fHalfAngle; }
    float GetStrength() const { return m_fStrength; }
    // The factor the physics world's force fields apply; written by the element rules.
    float GetPower() const { return m_fPower; }
    void SetPower(float power) { m_fPower = power; }

private:
    int32_t Intensity(const D3DXVECTOR3& v, float* intensity, D3DXVECTOR3* direction) const;

    D3DXVECTOR3 m_vApex;
    D3DXVECTOR3 m_vAnchor;
    D3DXVECTOR3 m_vDirection;
    float m_fRotation;
    float m_fLength;
    float m_fNear;
    float m_fFar;
    float m_fNearSq;
    float m_fFarSq;
    float m_fFalloff;
    float m_fHalfAngle;
    float m_fInvHalfAngle;
    float m_fStrength;
    float m_fPower;
};
