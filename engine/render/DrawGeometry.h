// The vertices of the renderer's immediate drawing operations, written into a caller's array (the locked
// shared buffer). Each builder returns the number of vertices it wrote.
#pragma once

#include "engine/render/FontCell.h"
#include "engine/render/Vertices.h"

#include <d3dx8math.h>

#include <cstdint>

class CCamera;
class CParticleSystem;
class CVec3Array;

// How a bitmap font lays out text: the 256 cells, the texture size they are measured in, the scales that
// turn texels into output units, and the spacing (in unscaled units) after each character.
struct TextLayout {
    const CFontCell* cells;
    uint32_t textureWidth;
    uint32_t textureHeight;
    float scaleX;
    float scaleY;
    float spacing;
};

// ---- Screen space (pre-transformed, rhw 1, specular 0) ----

// Corners top-left, top-right, bottom-left, bottom-right, for a triangle strip.
uint32_t BuildQuad2D(VertexPRC2T1* out, const D3DXVECTOR3& position, float width, float height, D3DCOLOR colour,
                     float uLeft, float vTop, float uRight, float vBottom);
// The quad turned about its centre; a positive angle turns it clockwise on the screen (y down).
uint32_t BuildRotatedQuad2D(VertexPRC2T1* out, const D3DXVECTOR3& centre, float width, float height, D3DCOLOR colour,
                            float angle);
// Six vertices (two clockwise triangles) per character, for a triangle list; a line feed starts the next
// line one cell height lower and writes nothing. With a matrix every position is transformed by it.
uint32_t BuildText2D(VertexPRC2T1* out, const D3DXVECTOR3& position, const char* text, uint32_t length,
                     const TextLayout& layout, D3DCOLOR colour, const D3DXMATRIX* transform);
// The sum over all bytes of (cell width x scale + spacing x scale).
float MeasureText(const char* text, uint32_t length, const CFontCell* cells, float scale, float spacing);

// ---- World space ----

// The world matrix whose local x and y are the camera's right and up, anchored at the position.
D3DXMATRIX* CameraFacingMatrix(D3DXMATRIX* out, const CCamera& camera, const D3DXVECTOR3& anchor);
// A quad in the camera-facing frame, for a triangle strip.
uint32_t BuildBillboard(VertexPCT2* out, float halfWidth, float halfHeight, D3DCOLOR colour);
// One cell per byte (line feeds included) from the frame's origin to the right, bottom at y = 0.
uint32_t BuildText3D(VertexPCT2* out, const char* text, uint32_t length, const TextLayout& layout, D3DCOLOR colour);
// Twelve edges for a line list: two face loops, then the four edges between them.
uint32_t BuildWireBox(VertexPCT2* out, const D3DXVECTOR3& centre, const D3DXVECTOR3& halfExtents,
                      const D3DXVECTOR3 axes[3], D3DCOLOR colour);
// Three closed circles of n segments (about Y, Z and X) for three line strips: 3n + 3 vertices.
uint32_t BuildWireSphere(VertexPCT2* out, const D3DXVECTOR3& centre, float radius, D3DCOLOR colour, uint32_t n);
// Two triangles per grid cell for a triangle list. Points are records of stride bytes starting with a
// position, nx per row, ny rows. Smooth normals are area-weighted sums of the front triangles around each
// point, negated on the back side; without them every normal is zero.
uint32_t BuildGridMesh(VertexPNT1* out, const void* points, uint32_t stride, uint32_t nx, uint32_t ny,
                       int32_t smoothNormals, int32_t backSide);
// Six vertices per live particle: squares of w x h times the particle's size facing the camera.
uint32_t BuildParticleQuads(VertexPCT2* out, const CParticleSystem& system, float w, float h, const CCamera& camera);
// Two vertices per point (and two more closing a closed array) for a triangle strip facing the eye.
uint32_t BuildRibbon(VertexPCT2* out, const CVec3Array& points, const D3DXVECTOR3& eye, float width, D3DCOLOR colour);
