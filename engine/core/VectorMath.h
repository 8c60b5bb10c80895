// Small value-returning vector helpers over the D3DX types, for code that reads better with values than
// with the out-pointer functions. Normalising the zero vector gives the zero vector.
#pragma once

#include <d3dx8math.h>

#include <cmath>

// One whole turn in radians.
constexpr float kTwoPi = 6.2831855f;

namespace vec3 {

inline float Dot(const D3DXVECTOR3& a, const D3DXVECTOR3& b) { return D3DXVec3Dot(&a, &b); }
inline D3DXVECTOR3 Cross(const D3DXVECTOR3& a, const D3DXVECTOR3& b)
{
    D3DXVECTOR3 out;
    return *D3DXVec3Cross(&out, &a, &b);
}
inline float Length(const D3DXVECTOR3& v) { return D3DXVec3Length(&v); }
inline float LengthSq(const D3DXVECTOR3& v) { return D3DXVec3LengthSq(&v); }
inline float Distance(const D3DXVECTOR3& a, const D3DXVECTOR3& b) { return Length(a - b); }
inline D3DXVECTOR3 Normalized(const D3DXVECTOR3& v)
{
    D3DXVECTOR3 out;
    return *D3DXVec3Normalize(&out, &v);
}
// The product of each component with the matching one of s.
inline D3DXVECTOR3 Scaled(const D3DXVECTOR3& v, const D3DXVECTOR3& s)
{
    return D3DXVECTOR3(v.x * s.x, v.y * s.y, v.z * s.z);
}
inline D3DXVECTOR3 Lerp(const D3DXVECTOR3& a, const D3DXVECTOR3& b, float t) { return a + (b - a) * t; }
inline bool IsZero(const D3DXVECTOR3& v) { return v.x == 0 && v.y == 0 && v.z == 0; }
inline bool IsOne(const D3DXVECTOR3& v) { return v.x == 1 && v.y == 1 && v.z == 1; }
// Each angle's remainder after whole turns (the sign of the angle is kept).
inline void WrapAngles(D3DXVECTOR3& angles)
{
    angles.x = std::fmod(angles.x, kTwoPi);
    angles.y = std::fmod(angles.y, kTwoPi);
    angles.z = std::fmod(angles.z, kTwoPi);
}
// The point transformed by the matrix, divided by w.
inline D3DXVECTOR3 TransformedCoord(const D3DXVECTOR3& v, const D3DXMATRIX& m)
{
    D3DXVECTOR3 out;
    return *D3DXVec3TransformCoord(&out, &v, &m);
}
// The direction transformed by the matrix without its translation.
inline D3DXVECTOR3 TransformedNormal(const D3DXVECTOR3& v, const D3DXMATRIX& m)
{
    D3DXVECTOR3 out;
    return *D3DXVec3TransformNormal(&out, &v, &m);
}
// The vector turned by the rotation of the quaternion.
inline D3DXVECTOR3 Rotated(const D3DXVECTOR3& v, const D3DXQUATERNION& q)
{
    D3DXMATRIX m;
    D3DXMatrixRotationQuaternion(&m, &q);
    return TransformedCoord(v, m);
}

}  // namespace vec3
