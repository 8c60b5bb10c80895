/*
 * Translates Direct3D render states, vertex formats, matrices and texture stage operations into
 * their GL counterparts. The functions make no GL calls and keep no state; the caller applies what
 * they return. The simple mappings give a usable GL value even for unknown input, while vertex
 * formats, texture transforms and combiners report through a flag when they cannot be represented.
 * MapTextureOp is the largest path: it picks a combine mode, wraps its arguments in Arg, and Make
 * resolves them to GL sources and operands.
 */
#include "d3d8/StateMapping.h"

#include <cstring>
#include <initializer_list>

namespace d3d8 {

GLenum CompareFunc(DWORD d3dCompare)
{
    // D3DCMP_NEVER..ALWAYS (1..8) run in the same order as GL_NEVER..GL_ALWAYS.
    if (d3dCompare < D3DCMP_NEVER || d3dCompare > D3DCMP_ALWAYS)
        return GL_ALWAYS;
    return GL_NEVER + (d3dCompare - D3DCMP_NEVER);
}

// Covers a single factor. The two BOTH values set source and destination together, so they are
// handled in BlendFactors and would end up as GL_ONE here.
GLenum BlendFactor(DWORD d3dBlend)
{
    switch (d3dBlend) {
        case D3DBLEND_ZERO:
            return GL_ZERO;
        case D3DBLEND_ONE:
            return GL_ONE;
        case D3DBLEND_SRCCOLOR:
            return GL_SRC_COLOR;
        case D3DBLEND_INVSRCCOLOR:
            return GL_ONE_MINUS_SRC_COLOR;
        case D3DBLEND_SRCALPHA:
            return GL_SRC_ALPHA;
        case D3DBLEND_INVSRCALPHA:
            return GL_ONE_MINUS_SRC_ALPHA;
        case D3DBLEND_DESTALPHA:
            return GL_DST_ALPHA;
        case D3DBLEND_INVDESTALPHA:
            return GL_ONE_MINUS_DST_ALPHA;
        case D3DBLEND_DESTCOLOR:
            return GL_DST_COLOR;
        case D3DBLEND_INVDESTCOLOR:
            return GL_ONE_MINUS_DST_COLOR;
        case D3DBLEND_SRCALPHASAT:
            return GL_SRC_ALPHA_SATURATE;
        default:
            return GL_ONE;
    }
}

void BlendFactors(DWORD d3dSource, DWORD d3dDest, GLenum* source, GLenum* dest)
{
    // These values given as the source override whatever the destination state says.
    if (d3dSource == D3DBLEND_BOTHSRCALPHA) {
        *source = GL_SRC_ALPHA;
        *dest = GL_ONE_MINUS_SRC_ALPHA;
    } else if (d3dSource == D3DBLEND_BOTHINVSRCALPHA) {
        *source = GL_ONE_MINUS_SRC_ALPHA;
        *dest = GL_SRC_ALPHA;
    } else {
        *source = BlendFactor(d3dSource);
        *dest = BlendFactor(d3dDest);
    }
}

GLenum BlendEquation(DWORD d3dBlendOp)
{
    switch (d3dBlendOp) {
        case D3DBLENDOP_SUBTRACT:
            return GL_FUNC_SUBTRACT;
        case D3DBLENDOP_REVSUBTRACT:
            return GL_FUNC_REVERSE_SUBTRACT;
        case D3DBLENDOP_MIN:
            return GL_MIN;
        case D3DBLENDOP_MAX:
            return GL_MAX;
        default:
            return GL_FUNC_ADD;
    }
}

GLenum StencilOp(DWORD d3dStencilOp)
{
    // Direct3D's INCR/DECR wrap and its INCRSAT/DECRSAT clamp: GL names them the other way round.
    switch (d3dStencilOp) {
        case D3DSTENCILOP_ZERO:
            return GL_ZERO;
        case D3DSTENCILOP_REPLACE:
            return GL_REPLACE;
        case D3DSTENCILOP_INCRSAT:
            return GL_INCR;
        case D3DSTENCILOP_DECRSAT:
            return GL_DECR;
        case D3DSTENCILOP_INVERT:
            return GL_INVERT;
        case D3DSTENCILOP_INCR:
            return GL_INCR_WRAP;
        case D3DSTENCILOP_DECR:
            return GL_DECR_WRAP;
        default:
            return GL_KEEP;
    }
}

GLenum AddressMode(DWORD d3dAddress)
{
    switch (d3dAddress) {
        case D3DTADDRESS_MIRROR:
            return GL_MIRRORED_REPEAT;
        case D3DTADDRESS_CLAMP:
            // Clamps to the edge texel's centre; plain GL_CLAMP would let linear filtering mix in
            // the border colour.
            return GL_CLAMP_TO_EDGE;
        case D3DTADDRESS_BORDER:
            return GL_CLAMP_TO_BORDER;
        case D3DTADDRESS_MIRRORONCE:
            return GL_MIRROR_CLAMP_TO_EDGE;
        default:
            return GL_REPEAT;
    }
}

// Filters other than point and none, anisotropic included, become linear; the degree of anisotropy
// is a separate GL parameter.
GLenum MagFilter(DWORD d3dMag) { return d3dMag == D3DTEXF_POINT || d3dMag == D3DTEXF_NONE ? GL_NEAREST : GL_LINEAR; }

// GL packs both Direct3D filters into one value: the first word is the filter within a level, the
// second the choice between levels. Linear min with point mip gives GL_LINEAR_MIPMAP_NEAREST.
GLenum MinFilter(DWORD d3dMin, DWORD d3dMip, UINT levels)
{
    const bool nearest = d3dMin == D3DTEXF_POINT || d3dMin == D3DTEXF_NONE;
    // Without mipmaps or with mip filtering off, only the plain filters apply and the base level
    // alone is sampled.
    if (levels <= 1 || d3dMip == D3DTEXF_NONE)
        return nearest ? GL_NEAREST : GL_LINEAR;
    if (d3dMip == D3DTEXF_POINT)
        return nearest ? GL_NEAREST_MIPMAP_NEAREST : GL_LINEAR_MIPMAP_NEAREST;
    return nearest ? GL_NEAREST_MIPMAP_LINEAR : GL_LINEAR_MIPMAP_LINEAR;
}

GLenum PolygonMode(DWORD d3dFill)
{
    switch (d3dFill) {
        case D3DFILL_POINT:
            return GL_POINT;
        case D3DFILL_WIREFRAME:
            return GL_LINE;
        default:
            return GL_FILL;
    }
}

GLenum ShadeModel(DWORD d3dShade) { return d3dShade == D3DSHADE_FLAT ? GL_FLAT : GL_SMOOTH; }

GLenum FogMode(DWORD d3dFog)
{
    switch (d3dFog) {
        case D3DFOG_EXP:
            return GL_EXP;
        case D3DFOG_EXP2:
            return GL_EXP2;
        // D3DFOG_NONE ends here too, so this result does not tell whether fog is enabled.
        default:
            return GL_LINEAR;
    }
}

GLenum PrimitiveMode(DWORD d3dPrimitive)
{
    switch (d3dPrimitive) {
        case D3DPT_POINTLIST:
            return GL_POINTS;
        case D3DPT_LINELIST:
            return GL_LINES;
        case D3DPT_LINESTRIP:
            return GL_LINE_STRIP;
        case D3DPT_TRIANGLESTRIP:
            return GL_TRIANGLE_STRIP;
        case D3DPT_TRIANGLEFAN:
            return GL_TRIANGLE_FAN;
        // Unknown types also become triangles, but VertexCount returns 0 for them.
        default:
            return GL_TRIANGLES;
    }
}

// Strips and fans share vertices between neighbours: 4 triangles take 12 vertices as a list but 6
// as a strip.
UINT VertexCount(DWORD d3dPrimitive, UINT primitiveCount)
{
    // Testing the limit before the arithmetic keeps the products below within three times
    // kMaxPrimitiveCount. A result of 0 stands for both nothing to draw and a count that was
    // refused.
    if (primitiveCount == 0 || primitiveCount > kMaxPrimitiveCount)
        return 0;
    switch (d3dPrimitive) {
        case D3DPT_POINTLIST:
            return primitiveCount;
        case D3DPT_LINELIST:
            return primitiveCount * 2;
        case D3DPT_LINESTRIP:
            return primitiveCount + 1;
        case D3DPT_TRIANGLELIST:
            return primitiveCount * 3;
        case D3DPT_TRIANGLESTRIP:
        case D3DPT_TRIANGLEFAN:
            return primitiveCount + 2;
        default:
            return 0;
    }
}

// Names the GL face to discard. Which winding is the front one is decided by glFrontFace, so that
// setting and this mapping have to change together.
CullSetup CullMode(DWORD d3dCull)
{
    switch (d3dCull) {
        case D3DCULL_NONE:
            return {false, GL_BACK};
        case D3DCULL_CW:
            return {true, GL_FRONT};
        default:
            return {true, GL_BACK};
    }
}

// D3DCOLOR keeps alpha in the top byte, GL wants it last: 0x80FF0000 becomes 1, 0, 0 and about
// 0.502.
void ColorToFloats(D3DCOLOR color, float out[4])
{
    out[0] = static_cast<float>((color >> 16) & 0xFF) / 255.0f;
    out[1] = static_cast<float>((color >> 8) & 0xFF) / 255.0f;
    out[2] = static_cast<float>(color & 0xFF) / 255.0f;
    out[3] = static_cast<float>((color >> 24) & 0xFF) / 255.0f;
}

// Direct3D passes float states as their bit pattern in a DWORD. The bits are copied, not
// converted: 0x3F800000 becomes 1.0. A pointer cast would break the aliasing rules.
float DwordToFloat(DWORD value)
{
    float result;
    std::memcpy(&result, &value, sizeof result);
    return result;
}

D3DMATRIX ClipProjection(const D3DMATRIX& projection)
{
    D3DMATRIX result = projection;
    // Direct3D clips depth to 0..w and GL to -w..w, so the depth column becomes 2z - w. With w =
    // 1, depth 0 goes to -1, 0.25 to -0.5 and 1 to 1. Vectors are rows here, so column 2 yields z
    // and column 3 yields w.
    for (int row = 0; row < 4; ++row)
        result.m[row][2] = 2.0f * projection.m[row][2] - projection.m[row][3];
    return result;
}

// Rebuilds a stage's texture transform so that GL's fixed division by q gives the Direct3D result.
// When supported comes back false, the matrix is the unchanged input.
D3DMATRIX TextureMatrix(const D3DMATRIX& transform, DWORD transformFlags, UINT inputDims, bool* supported)
{
    // The low byte holds the number of output coordinates and the projected flag lies above it.
    // Projection needs at least two, one to be divided and one to divide by.
    const DWORD count = transformFlags & 0xFF;
    const bool projected = (transformFlags & D3DTTFF_PROJECTED) != 0;
    D3DMATRIX result = transform;
    *supported = count <= D3DTTFF_COUNT4 && !(projected && count < D3DTTFF_COUNT2);
    if (!*supported)
        return result;
    // A disabled transform ignores the matrix that was set and passes the coordinates through.
    if (count == D3DTTFF_DISABLE) {
        std::memset(&result, 0, sizeof result);
        for (int i = 0; i < 4; ++i)
            result.m[i][i] = 1.0f;
        return result;
    }
    if (inputDims <= 2) {
        // (u, v, 1, 0) in Direct3D, (s, t, 0, 1) in GL: the third and fourth rows change places.
        for (int col = 0; col < 4; ++col) {
            // A 2D translation sits in the third Direct3D row, where the input is 1. In GL that
            // input is q, so an offset of 0.5 in m[2][0] has to move to m[3][0].
            result.m[2][col] = transform.m[3][col];
            result.m[3][col] = transform.m[2][col];
        }
    }
    const D3DMATRIX rows = result;
    for (int row = 0; row < 4; ++row) {
        // Direct3D divides by the last coordinate counted, GL by the fourth. For a projected count
        // of 3, column 2 is therefore copied into column 3. Without projection the column becomes
        // 0, 0, 0, 1, which leaves q as it came in.
        if (projected) {
            result.m[row][3] = rows.m[row][count - 1];
        } else {
            result.m[row][3] = row == 3 ? 1.0f : 0.0f;
        }
    }
    return result;
}

// Walks the vertex in its fixed order of position, normal, point size, colours and texture
// coordinates, adding up byte offsets. The order of the tests is the memory order and must not
// change. A diffuse, pretransformed vertex with one 2D set has its colour at 16, coordinates at 20
// and a stride of 28.
FvfLayout DecodeFvf(DWORD fvf)
{
    FvfLayout layout{};
    // -1 marks an absent element, since 0 could be taken for an offset.
    layout.normal = layout.pointSize = layout.diffuse = layout.specular = -1;
    UINT offset = 0;
    const DWORD position = fvf & D3DFVF_POSITION_MASK;
    if (position == D3DFVF_XYZ) {
        layout.positionCount = 3;
        offset = 12;
    } else if (position == D3DFVF_XYZRHW) {
        layout.positionCount = 4;
        layout.pretransformed = true;
        offset = 16;
    } else if (position >= D3DFVF_XYZB1) {
        layout.positionCount = 3;
        // Blend weights follow the three position floats, and each step of 2 in the position code
        // adds one: XYZB1 is 6, giving 12 + 4 = 16 bytes.
        offset = 12 + 4 * ((position - 4) / 2);
    } else {
        // No known position: valid is still false from the initialisation, and callers must test
        // it before using the offsets.
        return layout;
    }
    if (fvf & D3DFVF_NORMAL) {
        layout.normal = static_cast<int>(offset);
        offset += 12;
    }
    if (fvf & D3DFVF_PSIZE) {
        layout.pointSize = static_cast<int>(offset);
        offset += 4;
    }
    if (fvf & D3DFVF_DIFFUSE) {
        layout.diffuse = static_cast<int>(offset);
        offset += 4;
    }
    if (fvf & D3DFVF_SPECULAR) {
        layout.specular = static_cast<int>(offset);
        offset += 4;
    }
    layout.texCount = (fvf & D3DFVF_TEXCOUNT_MASK) >> D3DFVF_TEXCOUNT_SHIFT;
    // The count field can hold up to 15, but the format bits have room for eight sets; a ninth
    // would shift by 32.
    if (layout.texCount > 8)
        return layout;
    // The 2-bit size codes are not in numeric order: 0 means two floats and 3 means one.
    static const UINT kDims[4] = {2, 3, 4, 1};
    for (UINT set = 0; set < layout.texCount; ++set) {
        layout.texDims[set] = kDims[(fvf >> (16 + 2 * set)) & 3];
        layout.texOffset[set] = static_cast<int>(offset);
        offset += 4 * layout.texDims[set];
    }
    layout.stride = offset;
    layout.valid = true;
    return layout;
}

namespace {

// Picks the GL source for an argument's register. It only ever lowers the exact flag, so one
// inexact argument marks the whole combiner.
GLenum ArgSource(DWORD arg, bool* exact)
{
    switch (arg & D3DTA_SELECTMASK) {
        case D3DTA_DIFFUSE:
            return GL_PRIMARY_COLOR;
        case D3DTA_CURRENT:
            return GL_PREVIOUS;
        case D3DTA_TEXTURE:
            return GL_TEXTURE;
        case D3DTA_TFACTOR:
            return GL_CONSTANT;
        case D3DTA_SPECULAR:
            *exact = false;  // no combiner source: the specular colour is added after the stages
            return GL_PRIMARY_COLOR;
        default:
            *exact = false;  // TEMP has no combiner register
            return GL_PREVIOUS;
    }
}

GLenum ArgOperand(DWORD arg, bool alpha, bool useAlpha, bool complement)
{
    // The argument's own complement bit and the one the operation asks for cancel out, because 1 -
    // (1 - x) is x.
    const bool inverted = ((arg & D3DTA_COMPLEMENT) != 0) != complement;
    // GL's alpha combiner accepts only alpha operands, so alpha stages take this branch whatever
    // the argument says.
    if (alpha || useAlpha || (arg & D3DTA_ALPHAREPLICATE))
        return inverted ? GL_ONE_MINUS_SRC_ALPHA : GL_SRC_ALPHA;
    return inverted ? GL_ONE_MINUS_SRC_COLOR : GL_SRC_COLOR;
}

// A Direct3D argument plus what the operation itself demands of it: reading its alpha, inverting
// it, or both. The flags are kept apart from the argument's own modifier bits and merged in
// ArgOperand.
struct Arg {
    DWORD value;
    bool useAlpha;
    bool complement;
};

Arg Plain(DWORD value) { return {value, false, false}; }
Arg AlphaOf(DWORD value) { return {value, true, false}; }
Arg Inverse(DWORD value) { return {value, false, true}; }
Arg InverseAlphaOf(DWORD value) { return {value, true, true}; }

// Builds a combiner from at most three arguments, in the order GL numbers them. Slots without an
// argument get a valid source and an operand that suits the colour or alpha half.
Combiner Make(GLenum combine, std::initializer_list<Arg> args, bool alpha, float scale = 1.0f, bool exact = true)
{
    Combiner c{};
    c.exact = exact;
    c.combine = combine;
    c.scale = scale;
    for (int i = 0; i < 3; ++i) {
        c.source[i] = GL_PREVIOUS;
        c.operand[i] = alpha ? GL_SRC_ALPHA : GL_SRC_COLOR;
    }
    int i = 0;
    for (const Arg& arg : args) {
        // The flag's address is passed on so that an argument can turn an exact operation into an
        // approximate one.
        c.source[i] = ArgSource(arg.value, &c.exact);
        c.operand[i] = ArgOperand(arg.value, alpha, arg.useAlpha, arg.complement);
        ++i;
    }
    return c;
}

// Without GL_MODULATE_ADD_ATI, the operations that multiply and add keep their larger term: a sum for
// those that add a scaled second argument to the first, a product for those that add a lone alpha or ARG0.
bool ModulateAddFallback(DWORD op, DWORD arg1, DWORD arg2, bool alpha, Combiner* out)
{
    const Arg a1 = Plain(arg1), a2 = Plain(arg2);
    switch (op) {
        case D3DTOP_ADDSMOOTH:
        case D3DTOP_BLENDTEXTUREALPHAPM:
            *out = Make(GL_ADD, {a1, a2}, alpha, 1.0f, false);
            return true;
        case D3DTOP_MODULATEALPHA_ADDCOLOR:
        case D3DTOP_MODULATEINVALPHA_ADDCOLOR:
            // These operations exist for colour only. Returning false sends the alpha case on to
            // MapTextureOp, which ends in its plain product.
            if (alpha)
                return false;
            *out = Make(GL_ADD, {a1, a2}, alpha, 1.0f, false);
            return true;
        case D3DTOP_MODULATECOLOR_ADDALPHA:
        case D3DTOP_MODULATEINVCOLOR_ADDALPHA:
            if (alpha)
                return false;
            *out =
                Make(GL_MODULATE, {op == D3DTOP_MODULATECOLOR_ADDALPHA ? a1 : Inverse(arg1), a2}, alpha, 1.0f, false);
            return true;
        case D3DTOP_MULTIPLYADD:
            *out = Make(GL_MODULATE, {a1, a2}, alpha, 1.0f, false);
            return true;
        default:
            return false;
    }
}

}  // namespace

Combiner MapTextureOp(DWORD op, DWORD arg0, DWORD arg1, DWORD arg2, bool alpha, bool modulateAdd)
{
    Combiner fallback;
    // This has to come before the switch, which would otherwise choose GL_MODULATE_ADD_ATI for a
    // driver that lacks it. The fallback is filled in only when the call returns true.
    if (!modulateAdd && ModulateAddFallback(op, arg1, arg2, alpha, &fallback))
        return fallback;
    const Arg a0 = Plain(arg0), a1 = Plain(arg1), a2 = Plain(arg2);
    switch (op) {
        case D3DTOP_DISABLE: {
            // Only the colour half flags the stage as disabled; a disabled alpha operation just
            // passes the current alpha on while the colour may still be combined.
            if (!alpha) {
                Combiner c = Make(GL_REPLACE, {Plain(D3DTA_CURRENT)}, alpha);
                c.disabled = true;
                return c;
            }
            return Make(GL_REPLACE, {Plain(D3DTA_CURRENT)}, alpha);
        }
        case D3DTOP_SELECTARG1:
            return Make(GL_REPLACE, {a1}, alpha);
        case D3DTOP_SELECTARG2:
            return Make(GL_REPLACE, {a2}, alpha);
        case D3DTOP_MODULATE:
            return Make(GL_MODULATE, {a1, a2}, alpha);
        case D3DTOP_MODULATE2X:
            return Make(GL_MODULATE, {a1, a2}, alpha, 2.0f);
        case D3DTOP_MODULATE4X:
            return Make(GL_MODULATE, {a1, a2}, alpha, 4.0f);
        case D3DTOP_ADD:
            return Make(GL_ADD, {a1, a2}, alpha);
        case D3DTOP_ADDSIGNED:
            return Make(GL_ADD_SIGNED, {a1, a2}, alpha);
        case D3DTOP_ADDSIGNED2X:
            return Make(GL_ADD_SIGNED, {a1, a2}, alpha, 2.0f);
        case D3DTOP_SUBTRACT:
            return Make(GL_SUBTRACT, {a1, a2}, alpha);
        // GL_MODULATE_ADD_ATI computes arg0 * arg2 + arg1; GL_INTERPOLATE arg0 * arg2 + arg1 * (1 - arg2).
        case D3DTOP_ADDSMOOTH:
            // Gives arg2 * (1 - arg1) + arg1, the smooth sum: 0.5 and 0.5 make 0.75 and cannot
            // pass 1.
            return Make(GL_MODULATE_ADD_ATI, {a2, a1, Inverse(arg1)}, alpha);
        case D3DTOP_BLENDDIFFUSEALPHA:
            // The four blends differ only in where the weight comes from. At an alpha of 0.25 the
            // result is a quarter of arg1 and three quarters of arg2.
            return Make(GL_INTERPOLATE, {a1, a2, AlphaOf(D3DTA_DIFFUSE)}, alpha);
        case D3DTOP_BLENDTEXTUREALPHA:
            return Make(GL_INTERPOLATE, {a1, a2, AlphaOf(D3DTA_TEXTURE)}, alpha);
        case D3DTOP_BLENDFACTORALPHA:
            return Make(GL_INTERPOLATE, {a1, a2, AlphaOf(D3DTA_TFACTOR)}, alpha);
        case D3DTOP_BLENDCURRENTALPHA:
            return Make(GL_INTERPOLATE, {a1, a2, AlphaOf(D3DTA_CURRENT)}, alpha);
        case D3DTOP_BLENDTEXTUREALPHAPM:
            // The first argument already includes its alpha, so only the second is scaled, by one
            // minus the texture's alpha.
            return Make(GL_MODULATE_ADD_ATI, {a2, a1, InverseAlphaOf(D3DTA_TEXTURE)}, alpha);
        case D3DTOP_MODULATEALPHA_ADDCOLOR:
            if (alpha)
                break;
            return Make(GL_MODULATE_ADD_ATI, {AlphaOf(arg1), a1, a2}, alpha);
        case D3DTOP_MODULATECOLOR_ADDALPHA:
            if (alpha)
                break;
            return Make(GL_MODULATE_ADD_ATI, {a1, AlphaOf(arg1), a2}, alpha);
        case D3DTOP_MODULATEINVALPHA_ADDCOLOR:
            if (alpha)
                break;
            return Make(GL_MODULATE_ADD_ATI, {InverseAlphaOf(arg1), a1, a2}, alpha);
        case D3DTOP_MODULATEINVCOLOR_ADDALPHA:
            if (alpha)
                break;
            return Make(GL_MODULATE_ADD_ATI, {Inverse(arg1), AlphaOf(arg1), a2}, alpha);
        case D3DTOP_DOTPRODUCT3:
            // DOT3_RGBA writes the alpha too; GL ignores the alpha combiner then.
            return alpha ? Make(GL_REPLACE, {a1}, alpha) : Make(GL_DOT3_RGBA, {a1, a2}, alpha);
        case D3DTOP_MULTIPLYADD:
            // The added term goes in the middle slot, so this is arg1 * arg2 + arg0.
            return Make(GL_MODULATE_ADD_ATI, {a1, a0, a2}, alpha);
        case D3DTOP_LERP:
            // ARG0 is the weight and belongs in the last slot: arg1 * arg0 + arg2 * (1 - arg0).
            return Make(GL_INTERPOLATE, {a1, a2, a0}, alpha);
        case D3DTOP_BUMPENVMAP:
        case D3DTOP_BUMPENVMAPLUMINANCE:
            // No fixed-function form: the stage passes the current colour on.
            return Make(GL_REPLACE, {Plain(D3DTA_CURRENT)}, alpha, 1.0f, false);
        default:
            break;
    }
    // PREMODULATE, colour-only operations used on alpha and unknown values fall back to MODULATE.
    return Make(GL_MODULATE, {a1, a2}, alpha, 1.0f, false);
}

}  // namespace d3d8
