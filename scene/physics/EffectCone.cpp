// CEffectCone: shape and placement, and the intensity of the field at a point.
#include "scene/physics/EffectCone.h"

#include <cmath>

namespace {

constexpr float kDegreesToRadians = 0.017453292f;
constexpr double kHalfPi = 1.5707963267948966;

}  // namespace

CEffectCone::CEffectCone()
    : m_vApex(0, 0, 0), m_vAnchor(0, 0, 0), m_vDirection(1, 0, 0), m_fRotation(0), m_fLength(0.5f), m_fNear(0),
      m_fFar(1.0f), m_fNearSq(0), m_fFarSq(1.0f), m_fFalloff(1.0f), m_fHalfAngle(0), m_fInvHalfAngle(0),
      m_fStrength(1.0f), m_fPower(1.0f)
{}

void CEffectCone::SetOrigin(const D3DXVECTOR3& point)
{
    m_vApex += point - m_vAnchor;
    m_vAnchor = point;
}

void CEffectCone::SetDirection(const D3DXVECTOR3& direction)
{
    const float length = D3DXVec3Length(&direction);
    if (!(length > 0.0f))
        return;
    float c = direction.x / length;
    c = c > 1.0f ? 1.0f : (c < -1.0f ? -1.0f : c);
    const float r = std::acos(c);
    SetRotation(direction.y < 0.0f ? -r : r);
}

void CEffectCone::SetRotation(float r)
{
    m_fRotation = r;
    m_vDirection = D3DXVECTOR3(std::cos(r), std::sin(r), 0.0f);
    Rebuild();
}

void CEffectCone::SetHalfAngle(float degrees)
{
    m_fHalfAngle = degrees * kDegreesToRadians;
    m_fInvHalfAngle = m_fHalfAngle != 0.0f ? 1.0f / m_fHalfAngle : 0.0f;
    Rebuild();
}

void CEffectCone::SetLength(float length)
{
    m_fLength = length;
    Rebuild();
}

void CEffectCone::SetRange(float range)
{
    m_fFar = range + m_fNear;
    m_fFarSq = m_fFar * m_fFar;
    const float span = m_fFarSq - m_fNearSq;
    m_fFalloff = span > 0.0f ? 1.0f / span : 0.0f;
}

void CEffectCone::Rebuild()
{
    // The apex lies behind the anchor where the cone's half-width equals its length: tan(pi/2 + half
    // angle) is -cot(half angle). A cone without an angle is empty and keeps its apex at the anchor.
    const float w = m_fHalfAngle > 0.0f ? static_cast<float>(std::tan(kHalfPi + m_fHalfAngle) * m_fLength) : 0.0f;
    m_vApex = m_vAnchor + D3DXVECTOR3(w * std::cos(m_fRotation), w * std::sin(m_fRotation), 0.0f);
    const float range = m_fFar - m_fNear;
    m_fNear = std::fabs(w);
    m_fNearSq = std::fabs(w * w);
    SetRange(range);
}

int32_t CEffectCone::GetIntensity3D(const D3DXVECTOR3& point, float* intensity, D3DXVECTOR3* direction) const
{
    return Intensity(point - m_vApex, intensity, direction);
}

int32_t CEffectCone::GetIntensity2D(const D3DXVECTOR3& point, float* intensity, D3DXVECTOR3* direction) const
{
    return Intensity(D3DXVECTOR3(point.x - m_vApex.x, point.y - m_vApex.y, 0.0f), intensity, direction);
}

int32_t CEffectCone::Intensity(const D3DXVECTOR3& v, float* intensity, D3DXVECTOR3* direction) const
{
    *intensity = 0.0f;
    *direction = m_vDirection;
    const float d2 = D3DXVec3LengthSq(&v);
    // No angle or no depth: the field is empty. The apex itself has no direction and is outside.
    if (!(m_fHalfAngle > 0.0f) || !(m_fFalloff > 0.0f) || d2 == 0.0f)
        return 0;
    if (d2 < m_fNearSq || d2 > m_fFarSq)
        return 0;
    const float length = std::sqrt(d2);
    float c = D3DXVec3Dot(&v, &m_vDirection) / (D3DXVec3Length(&m_vDirection) * length);
    c = c > 1.0f ? 1.0f : (c < -1.0f ? -1.0f : c);
    const float a = std::acos(c);
    if (a > m_fHalfAngle)
        return 0;
    const float radial = a * m_fInvHalfAngle;
    float value = (1.0f - radial * radial) * (1.0f - (d2 - m_fNearSq) * m_fFalloff);
    *intensity = value < 0.0f ? 0.0f : (value > 1.0f ? 1.0f : value);
    *direction = v / length;
    return 1;
}
