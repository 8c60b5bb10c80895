#include "scene/physics/EffectCone.h"

CEffectCone::CEffectCone()
    : m_vApex(0, 0, 0), m_vAnchor(0, 0, 0), m_vDirection(1, 0, 0), m_fRotation(0), m_fLength(0.5f), m_fNear(0),
      m_fFar(1.0f), m_fNearSq(0), m_fFarSq(1.0f), m_fFalloff(1.0f), m_fHalfAngle(0), m_fInvHalfAngle(0),
      m_fStrength(1.0f), m_fPower(1.0f)
{}
void CEffectCone::SetOrigin(const D3DXVECTOR3&) {}
void CEffectCone::SetDirection(const D3DXVECTOR3&) {}
void CEffectCone::SetRotation(float) {}
void CEffectCone::SetHalfAngle(float) {}
void CEffectCone::SetLength(float) {}
void CEffectCone::SetRange(float) {}
void CEffectCone::Rebuild() {}
int32_t CEffectCone::GetIntensity3D(const D3DXVECTOR3&, float*, D3DXVECTOR3*) const { return 0; }
int32_t CEffectCone::GetIntensity2D(const D3DXVECTOR3&, float*, D3DXVECTOR3*) const { return 0; }
void CEffectCone::RenderOutline(Nolt3D*) {}
int32_t CEffectCone::Intensity(const D3DXVECTOR3&, float*, D3DXVECTOR3*) const { return 0; }
