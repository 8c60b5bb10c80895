// Pure translations of Direct3D 8 state values into their OpenGL forms. No GL context is needed; the
// device applies the results at draw time.
#pragma once

#include <d3d8.h>

#include "d3d8/GL.h"

namespace d3d8 {

GLenum CompareFunc(DWORD d3dCompare);
GLenum BlendFactor(DWORD d3dBlend);
// Source and destination factors together, since the BOTH* values set both.
void BlendFactors(DWORD d3dSource, DWORD d3dDest, GLenum* source, GLenum* dest);
GLenum BlendEquation(DWORD d3dBlendOp);
GLenum StencilOp(DWORD d3dStencilOp);
GLenum AddressMode(DWORD d3dAddress);
GLenum MagFilter(DWORD d3dMag);
// The GL minification filter for a texture with the given number of mip levels.
GLenum MinFilter(DWORD d3dMin, DWORD d3dMip, UINT levels);
GLenum PolygonMode(DWORD d3dFill);
GLenum ShadeModel(DWORD d3dShade);
GLenum FogMode(DWORD d3dFog);
GLenum PrimitiveMode(DWORD d3dPrimitive);
// The most primitives one draw may ask for, as the device's caps report it.
constexpr UINT kMaxPrimitiveCount = 0xFFFFFF;
// Vertices (or indices) a draw of primitiveCount primitives reads; 0 for an unknown type or for more
// primitives than a draw allows (the count would otherwise wrap around to a small one).
UINT VertexCount(DWORD d3dPrimitive, UINT primitiveCount);

struct CullSetup {
    bool enable;
    GLenum face;  // with glFrontFace(GL_CW): clockwise faces are GL's front faces
};
CullSetup CullMode(DWORD d3dCull);

// A D3DCOLOR (0xAARRGGBB) as r, g, b, a floats.
void ColorToFloats(D3DCOLOR color, float out[4]);
float DwordToFloat(DWORD value);

// Direct3D projections map z to [0, w]; GL clips z to [-w, w]. The result is projection x C with z' = 2z - w.
D3DMATRIX ClipProjection(const D3DMATRIX& projection);

// The GL texture matrix for a stage's transform. Direct3D multiplies two-component coordinates as
// (u, v, 1, 0) so their translation sits in the third row; GL multiplies (s, t, 0, 1). With PROJECTED,
// Direct3D divides by the last counted component, GL always by q. inputDims is the number of components
// the stage's coordinates have (generated coordinates have 3). supported is false for combinations the
// GL form cannot express; the matrix is then the plain one.
D3DMATRIX TextureMatrix(const D3DMATRIX& transform, DWORD transformFlags, UINT inputDims, bool* supported);

// The byte layout of a flexible vertex format.
struct FvfLayout {
    bool valid;
    bool pretransformed;  // XYZRHW
    UINT stride;
    UINT positionCount;  // 3, or 4 with rhw
    int normal;          // byte offsets, -1 when absent
    int pointSize;
    int diffuse;
    int specular;
    UINT texCount;
    int texOffset[8];
    UINT texDims[8];
};
FvfLayout DecodeFvf(DWORD fvf);

// One colour or alpha combiner of a texture stage, in GL_COMBINE terms.
struct Combiner {
    bool disabled;  // the stage (and every later one) does nothing
    bool exact;     // false when the operation has no GL form and a fallback is used
    GLenum combine;
    GLenum source[3];
    GLenum operand[3];
    float scale;
};
// arg0, arg1 and arg2 are D3DTA values (ARG0 only matters for MULTIPLYADD and LERP). modulateAdd: whether
// GL_MODULATE_ADD_ATI may be used; without it the operations that need it get inexact fallbacks.
Combiner MapTextureOp(DWORD op, DWORD arg0, DWORD arg1, DWORD arg2, bool alpha, bool modulateAdd = true);

}  // namespace d3d8
