/*
 * Answers hit and overlap questions with dot products along box axes, or with a quadratic for
 * spheres. The transformed ray tests first carry the shape through the matrix and then call the
 * plain test, and the ray-box test narrows one interval of t through up to six ClipRaySlab calls.
 * The functions share no state.
 */
#include "engine/render/Geometry.h"

#include <cfloat>
#include <cmath>

int32_t IntersectRaySphere(float radius, const D3DXVECTOR3& centre, const D3DXVECTOR3& origin,
                           const D3DXVECTOR3& direction, float* t)
{
    // Putting origin + t direction into the sphere equation gives a quadratic with the roots (-b ±
    // sqrt(b b - a k)) / a. For radius 1 around zero, a ray from (-3, 0, 0) along (1, 0, 0) has a
    // 1, b -3, k 8 and disc 1, so t is 2 and 4.
    const D3DXVECTOR3 m = origin - centre;
    const float a = D3DXVec3Dot(&direction, &direction);
    const float b = D3DXVec3Dot(&m, &direction);
    const float k = D3DXVec3Dot(&m, &m) - radius * radius;
    const float disc = b * b - a * k;
    // A zero direction makes a zero, and a divides both roots below.
    if (disc < 0.0f || a == 0.0f) {
        return 0;
    }
    const float root = std::sqrt(disc);
    const float t1 = (-b - root) / a;
    const float t2 = (root - b) / a;
    // A hit behind the origin would win over a real hit ahead of it in the callers' nearest-distance search.
    const float hit = t1 >= 0.0f ? t1 : t2;
    // With a positive, t2 is the larger root, so a negative value here means that both crossings
    // lie behind the origin.
    if (hit < 0.0f) {
        return 0;
    }
    *t = hit;
    return 1;
}

int32_t IntersectRaySphereTransformed(float radius, const D3DXVECTOR3& centre, const D3DXMATRIX& matrix,
                                      const D3DXVECTOR3& origin, const D3DXVECTOR3& direction, float* t)
{
    D3DXVECTOR3 placed, xAxis;
    const D3DXVECTOR3 unitX(1.0f, 0.0f, 0.0f);
    D3DXVec3TransformCoord(&placed, &centre, &matrix);
    D3DXVec3TransformNormal(&xAxis, &unitX, &matrix);
    return IntersectRaySphere(radius * D3DXVec3Length(&xAxis), placed, origin, direction, t);
}

int32_t IntersectSphereRect2D(const OrientedBox& box, float radius, const D3DXVECTOR3& centre)
{
    const D3DXVECTOR3& v = box.vAxis[1];
    // Rounding can carry the cosine of a unit axis a little past 1.
    const float turn = std::acos(std::fmax(-1.0f, std::fmin(1.0f, v.y / D3DXVec3Length(&v))));
    D3DXMATRIX r;
    // Turns axis 1 onto +Y. acos yields only 0 to 180 degrees, so the sign of x supplies the side:
    // an axis of (1, 0, 0) has cosine 0 and needs +90 degrees.
    D3DXMatrixRotationZ(&r, v.x > 0.0f ? turn : -turn);
    const D3DXVECTOR3 offset = centre - box.vCenter;
    D3DXVECTOR3 q;
    D3DXVec3TransformCoord(&q, &offset, &r);

    // Squared distance from the value to the interval -half to half, zero inside it. An offset of
    // (5, 1) against half extents 3 and 2 gives 4 + 0, so a circle of radius 2 just touches.
    auto axisDistanceSq = [](float value, float half) {
        if (value < -half) {
            return (value + half) * (value + half);
        }
        if (value > half) {
            return (value - half) * (value - half);
        }
        return 0.0f;
    };
    const float distanceSq = axisDistanceSq(q.x, box.fHalfX) + axisDistanceSq(q.y, box.fHalfY);
    return distanceSq <= radius * radius ? 1 : 0;
}

OrientedBox AxisAlignedBox(const D3DXVECTOR3& centre, float hx, float hy, float hz)
{
    OrientedBox box;
    box.vCenter = centre;
    box.fHalfX = hx;
    box.fHalfY = hy;
    box.fHalfZ = hz;
    box.vAxis[0] = D3DXVECTOR3(1, 0, 0);
    box.vAxis[1] = D3DXVECTOR3(0, 1, 0);
    box.vAxis[2] = D3DXVECTOR3(0, 0, 1);
    return box;
}

OrientedBox* TransformOrientedBox(OrientedBox* out, const OrientedBox& box, const D3DXMATRIX& matrix)
{
    D3DXVec3TransformCoord(&out->vCenter, &box.vCenter, &matrix);
    const float* halves[3] = {&box.fHalfX, &box.fHalfY, &box.fHalfZ};
    float* outHalves[3] = {&out->fHalfX, &out->fHalfY, &out->fHalfZ};
    for (int i = 0; i < 3; ++i) {
        D3DXVec3TransformNormal(&out->vAxis[i], &box.vAxis[i], &matrix);
        // The stretch moves from the axis into the extent: half 2 on a unit axis scaled by 3
        // becomes half 6. The matrix must not flatten an axis to zero, because the length divides
        // below.
        const float length = D3DXVec3Length(&out->vAxis[i]);
        *outHalves[i] = *halves[i] * length;
        out->vAxis[i] /= length;
    }
    return out;
}

int32_t ClipRaySlab(float denominator, float numerator, float* tEnter, float* tExit)
{
    // A positive denominator makes this a lower bound on t, which can only raise tEnter. The
    // comparisons are multiplied out, so a division happens only when the bound moves.
    if (denominator > 0.0f) {
        if (numerator > denominator * *tExit) {
            return 0;
        }
        if (numerator > denominator * *tEnter) {
            *tEnter = numerator / denominator;
        }
        return 1;
    }
    // Dividing by a negative number turns the inequality round, so this is an upper bound and can
    // only lower tExit.
    if (denominator < 0.0f) {
        if (numerator > denominator * *tEnter) {
            return 0;
        }
        if (numerator > denominator * *tExit) {
            *tExit = numerator / denominator;
        }
        return 1;
    }
    // The ray runs parallel to the face and t drops out: the origin is on the inner side or the
    // ray misses.
    return numerator <= 0.0f ? 1 : 0;
}

int32_t IntersectRect2D(const OrientedBox& a, const OrientedBox& b)
{
    const D3DXVECTOR3 t = b.vCenter - a.vCenter;
    const float r00 = std::fabs(D3DXVec3Dot(&a.vAxis[0], &b.vAxis[0]));
    const float r01 = std::fabs(D3DXVec3Dot(&a.vAxis[0], &b.vAxis[1]));
    const float r10 = std::fabs(D3DXVec3Dot(&a.vAxis[1], &b.vAxis[0]));
    const float r11 = std::fabs(D3DXVec3Dot(&a.vAxis[1], &b.vAxis[1]));
    // Along an axis of a, b reaches as far as its half extents weighted by the absolute cosines. A
    // centre distance beyond both reaches leaves a gap.
    if (a.fHalfX + r00 * b.fHalfX + r01 * b.fHalfY < std::fabs(D3DXVec3Dot(&t, &a.vAxis[0]))) {
        return 0;
    }
    if (a.fHalfY + r10 * b.fHalfX + r11 * b.fHalfY < std::fabs(D3DXVec3Dot(&t, &a.vAxis[1]))) {
        return 0;
    }
    if (b.fHalfX + r00 * a.fHalfX + r10 * a.fHalfY < std::fabs(D3DXVec3Dot(&t, &b.vAxis[0]))) {
        return 0;
    }
    if (b.fHalfY + r01 * a.fHalfX + r11 * a.fHalfY < std::fabs(D3DXVec3Dot(&t, &b.vAxis[1]))) {
        return 0;
    }
    return 1;
}

int32_t IntersectRayBox(const OrientedBox& box, const D3DXVECTOR3& origin, const D3DXVECTOR3& direction, float* t)
{
    float tEnter = 0.0f;
    float tExit = FLT_MAX;
    const D3DXVECTOR3 d = origin - box.vCenter;
    const float halves[3] = {box.fHalfX, box.fHalfY, box.fHalfZ};
    for (int i = 0; i < 3; ++i) {
        const float e = D3DXVec3Dot(&d, &box.vAxis[i]);
        const float f = D3DXVec3Dot(&direction, &box.vAxis[i]);
        // The slab -h <= e + t f <= h splits into two constraints. With e -5, f 1 and h 1 they
        // raise tEnter to 4 and lower tExit to 6.
        if (!ClipRaySlab(f, -e - halves[i], &tEnter, &tExit) || !ClipRaySlab(-f, e - halves[i], &tEnter, &tExit)) {
            return 0;
        }
    }
    // No slab narrowed the interval, as with a zero direction inside the box, so there is no
    // crossing to report.
    if (tEnter == 0.0f && tExit == FLT_MAX) {
        return 0;
    }
    *t = tEnter > 0.0f ? tEnter : tExit;
    return 1;
}

int32_t IntersectRayBoxTransformed(const OrientedBox& box, const D3DXMATRIX& matrix, const D3DXVECTOR3& origin,
                                   const D3DXVECTOR3& direction, float* t)
{
    OrientedBox placed;
    TransformOrientedBox(&placed, box, matrix);
    return IntersectRayBox(placed, origin, direction, t);
}

void MatrixTexRotation(D3DXMATRIX* out, float angle)
{
    const float c = std::cos(angle);
    const float s = std::sin(angle);
    D3DXMatrixIdentity(out);
    // For row vectors, (1, 0) maps to (c, s). The angle is in radians and the turn is about
    // texture coordinate (0, 0), not the centre of the texture.
    out->_11 = c;
    out->_12 = s;
    out->_21 = -s;
    out->_22 = c;
}

void MatrixTexTranslation(D3DXMATRIX* out, float u, float v)
{
    D3DXMatrixIdentity(out);
    out->_31 = u;
    out->_32 = v;
}
