// Small geometry routines: rays against spheres and oriented boxes, circle and rectangle overlaps in the
// X-Y play plane, the transform of an oriented box, the slab clip and the two texture-matrix builders.
// Every test returns 1 for a hit or overlap and 0 otherwise, and writes its out-parameter only on a hit.
// Ray parameters are in units of the direction's length (the direction need not be of unit length).
#pragma once

#include "engine/render/Frustum.h"

#include <d3dx8math.h>

#include <cstdint>

// The nearest point of the sphere ahead of the origin: the entry, or the exit when the origin is inside.
// A sphere wholly behind the origin is not hit.
int32_t IntersectRaySphere(float radius, const D3DXVECTOR3& centre, const D3DXVECTOR3& origin,
                           const D3DXVECTOR3& direction, float* t);
// The sphere carried by the matrix: centre transformed, radius scaled by the matrix's X-axis scale.
int32_t IntersectRaySphereTransformed(float radius, const D3DXVECTOR3& centre, const D3DXMATRIX& matrix,
                                      const D3DXVECTOR3& origin, const D3DXVECTOR3& direction, float* t);
// The circle (radius, centre) against the box's rectangle (axes 0 and 1, hx and hy) in the X-Y plane;
// touching counts.
int32_t IntersectSphereRect2D(const OrientedBox& box, float radius, const D3DXVECTOR3& centre);
// The box with these half extents along the world axes around the centre.
OrientedBox AxisAlignedBox(const D3DXVECTOR3& centre, float hx, float hy, float hz);
// Centre as a point, axes by the 3x3 part; the axes come out of unit length and the extents carry the scale.
// out must not be the input box.
OrientedBox* TransformOrientedBox(OrientedBox* out, const OrientedBox& box, const D3DXMATRIX& matrix);
// One Liang-Barsky step on [tEnter, tExit] for the constraint denominator t >= numerator; 0 rejects.
int32_t ClipRaySlab(float denominator, float numerator, float* tEnter, float* tExit);
// Separating axes of the two rectangles (axes 0 and 1) in the X-Y plane; touching counts.
int32_t IntersectRect2D(const OrientedBox& a, const OrientedBox& b);
// The entry distance, or the exit distance when the origin lies inside. A zero direction never hits.
int32_t IntersectRayBox(const OrientedBox& box, const D3DXVECTOR3& origin, const D3DXVECTOR3& direction, float* t);
int32_t IntersectRayBoxTransformed(const OrientedBox& box, const D3DXMATRIX& matrix, const D3DXVECTOR3& origin,
                                   const D3DXVECTOR3& direction, float* t);

// Texture matrices for two-dimensional coordinates, whose third row carries the translation.
void MatrixTexRotation(D3DXMATRIX* out, float angle);
void MatrixTexTranslation(D3DXMATRIX* out, float u, float v);
