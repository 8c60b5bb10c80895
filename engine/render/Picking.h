// Screen positions turned into world geometry through a viewport (y down, depth 0 at the near plane) and a
// view and projection: the pick ray under a screen point and the selection volume of a dragged rectangle.
// The renderer hands in what its device holds.
#pragma once

#include "engine/render/Camera.h"
#include "engine/render/Frustum.h"

#include <d3dx8math.h>

struct PickTransforms {
    D3DVIEWPORT8 viewport;
    D3DXMATRIX projection;
    D3DXMATRIX view;
};

// Perspective camera: the ray from the eye through the screen point at depth 0.5 (direction not normalised).
// Orthographic camera: the origin is the screen point on the near plane and the direction is not written.
void ComputePickRay(const PickTransforms& transforms, const CCamera& camera, int x, int y, D3DXVECTOR3* origin,
                    D3DXVECTOR3* direction);
// Replaces the frustum's planes by near, far, top, bottom, left and right of the rectangle (left <= right,
// top <= bottom), normals of unit length pointing inside; the far plane lies far - near behind the near one.
void ComputeRectFrustum(const PickTransforms& transforms, const CCamera& camera, int left, int top, int right,
                        int bottom, CFrustum* frustum);
