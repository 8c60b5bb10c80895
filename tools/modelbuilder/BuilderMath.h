// The model builder's transforms: D3DX row vectors and matrices, left-handed, translation in the fourth row
// (the layout the model file stores).
#pragma once

#include <cmath>

#include <d3dx8math.h>

#include "engine/core/VectorMath.h"

// Points, directions and normals are the D3DX vector; the shared helpers do the arithmetic.
using Vec3 = D3DXVECTOR3;
using Mat4 = D3DXMATRIX;

namespace builder {

inline Mat4 Identity()
{
    Mat4 m;
    return *D3DXMatrixIdentity(&m);
}
inline Mat4 Translation(Vec3 t)
{
    Mat4 m;
    return *D3DXMatrixTranslation(&m, t.x, t.y, t.z);
}
inline Mat4 Scaling(Vec3 s)
{
    Mat4 m;
    return *D3DXMatrixScaling(&m, s.x, s.y, s.z);
}
// Rotation about X, then Y, then Z; angles in degrees.
inline Mat4 Rotation(Vec3 degrees)
{
    const float k = 3.14159265358979f / 180.0f;
    Mat4 x, y, z;
    D3DXMatrixRotationX(&x, degrees.x * k);
    D3DXMatrixRotationY(&y, degrees.y * k);
    D3DXMatrixRotationZ(&z, degrees.z * k);
    return x * y * z;
}
inline Vec3 Point(const Mat4& m, Vec3 p) { return vec3::TransformedCoord(p, m); }
inline Vec3 Direction(const Mat4& m, Vec3 d) { return vec3::TransformedNormal(d, m); }
// Normals go through the inverse transpose of the 3x3 part; its cofactor matrix has the same
// direction, which is all a normal needs.
inline Vec3 Normal(const Mat4& m, Vec3 n)
{
    const Vec3 r0{m.m[0][0], m.m[0][1], m.m[0][2]}, r1{m.m[1][0], m.m[1][1], m.m[1][2]},
        r2{m.m[2][0], m.m[2][1], m.m[2][2]};
    const Vec3 c0 = vec3::Cross(r1, r2), c1 = vec3::Cross(r2, r0), c2 = vec3::Cross(r0, r1);
    const float det = vec3::Dot(r0, c0);
    const Vec3 out = c0 * n.x + c1 * n.y + c2 * n.z;
    return vec3::Normalized(det < 0 ? out * -1.0f : out);
}

}  // namespace builder
