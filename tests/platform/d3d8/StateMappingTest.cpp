// The pure translations of Direct3D state into GL values, checked without a GL context.
#include <gtest/gtest.h>

#include "d3d8/StateMapping.h"

using namespace d3d8;

// The table holds the eight D3DCMP values plus two that are none of them, 0 and 99. Both of those
// must give GL_ALWAYS, so an unset or unknown compare state lets fragments through instead of
// rejecting them.
TEST(StateMapping, CompareFunctionsKeepTheirOrder)
{
    const struct {
        DWORD d3d;
        GLenum gl;
    } cases[] = {{D3DCMP_NEVER, GL_NEVER},
                 {D3DCMP_LESS, GL_LESS},
                 {D3DCMP_EQUAL, GL_EQUAL},
                 {D3DCMP_LESSEQUAL, GL_LEQUAL},
                 {D3DCMP_GREATER, GL_GREATER},
                 {D3DCMP_NOTEQUAL, GL_NOTEQUAL},
                 {D3DCMP_GREATEREQUAL, GL_GEQUAL},
                 {D3DCMP_ALWAYS, GL_ALWAYS},
                 {0, GL_ALWAYS},
                 {99, GL_ALWAYS}};
    // EXPECT_EQ does not stop the loop, so one run reports each wrong row, told apart by the
    // Direct3D value streamed after it.
    for (const auto& c : cases)
        EXPECT_EQ(CompareFunc(c.d3d), c.gl) << c.d3d;
}

// The two APIs use the short names for opposite behaviour, so mapping by name would be wrong. With
// an 8-bit stencil value of 255, D3DSTENCILOP_INCR gives 0 as GL_INCR_WRAP does, while GL_INCR
// stays at 255 and therefore belongs to INCRSAT.
TEST(StateMapping, StencilIncrementAndDecrementWrapWhileTheSaturatingOnesClamp)
{
    // The GL macros are plain int constants while GLenum is unsigned; the cast gives both sides of
    // the comparison the same type.
    EXPECT_EQ(StencilOp(D3DSTENCILOP_INCR), static_cast<GLenum>(GL_INCR_WRAP));
    EXPECT_EQ(StencilOp(D3DSTENCILOP_DECR), static_cast<GLenum>(GL_DECR_WRAP));
    EXPECT_EQ(StencilOp(D3DSTENCILOP_INCRSAT), static_cast<GLenum>(GL_INCR));
    EXPECT_EQ(StencilOp(D3DSTENCILOP_DECRSAT), static_cast<GLenum>(GL_DECR));
    EXPECT_EQ(StencilOp(D3DSTENCILOP_KEEP), static_cast<GLenum>(GL_KEEP));
    EXPECT_EQ(StencilOp(D3DSTENCILOP_ZERO), static_cast<GLenum>(GL_ZERO));
    EXPECT_EQ(StencilOp(D3DSTENCILOP_REPLACE), static_cast<GLenum>(GL_REPLACE));
    EXPECT_EQ(StencilOp(D3DSTENCILOP_INVERT), static_cast<GLenum>(GL_INVERT));
}

// BlendFactors takes both factors in one call because the BOTH forms decide the destination as
// well. The last two rows pass D3DBLEND_ONE as destination and expect it to be ignored:
// BOTHSRCALPHA must give GL_SRC_ALPHA with GL_ONE_MINUS_SRC_ALPHA, and BOTHINVSRCALPHA the reverse
// pair.
TEST(StateMapping, BlendFactorsIncludingTheBothForms)
{
    const struct {
        DWORD src, dst;
        GLenum glSrc, glDst;
    } cases[] = {
        {D3DBLEND_ONE, D3DBLEND_ZERO, GL_ONE, GL_ZERO},
        {D3DBLEND_SRCALPHA, D3DBLEND_INVSRCALPHA, GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA},
        {D3DBLEND_ZERO, D3DBLEND_INVSRCCOLOR, GL_ZERO, GL_ONE_MINUS_SRC_COLOR},
        {D3DBLEND_DESTCOLOR, D3DBLEND_SRCCOLOR, GL_DST_COLOR, GL_SRC_COLOR},
        {D3DBLEND_INVDESTCOLOR, D3DBLEND_DESTALPHA, GL_ONE_MINUS_DST_COLOR, GL_DST_ALPHA},
        {D3DBLEND_SRCALPHASAT, D3DBLEND_INVDESTALPHA, GL_SRC_ALPHA_SATURATE, GL_ONE_MINUS_DST_ALPHA},
        {D3DBLEND_BOTHSRCALPHA, D3DBLEND_ONE, GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA},
        {D3DBLEND_BOTHINVSRCALPHA, D3DBLEND_ONE, GL_ONE_MINUS_SRC_ALPHA, GL_SRC_ALPHA},
    };
    for (const auto& c : cases) {
        GLenum src = 0, dst = 0;
        BlendFactors(c.src, c.dst, &src, &dst);
        // The message prints the pair, since a source value alone would not say which combination
        // failed.
        EXPECT_EQ(src, c.glSrc) << c.src << "/" << c.dst;
        EXPECT_EQ(dst, c.glDst) << c.src << "/" << c.dst;
    }
}

// GL_CLAMP limits the coordinate to 0..1, so linear filtering at the edge mixes in the border
// colour. GL_CLAMP_TO_EDGE stops half a texel inside and reads only the texture's own texels,
// which is why CLAMP must map to it; the border is wanted for BORDER alone.
TEST(StateMapping, AddressModesUseEdgeClampNotTheOldClamp)
{
    EXPECT_EQ(AddressMode(D3DTADDRESS_WRAP), static_cast<GLenum>(GL_REPEAT));
    EXPECT_EQ(AddressMode(D3DTADDRESS_MIRROR), static_cast<GLenum>(GL_MIRRORED_REPEAT));
    EXPECT_EQ(AddressMode(D3DTADDRESS_CLAMP), static_cast<GLenum>(GL_CLAMP_TO_EDGE));
    EXPECT_EQ(AddressMode(D3DTADDRESS_BORDER), static_cast<GLenum>(GL_CLAMP_TO_BORDER));
}

// Direct3D keeps the minification and mip filters in two states where GL has one value, so
// MinFilter merges them. In GL's names the first word is the filter inside a level and the last
// the one between levels: LINEAR with mip POINT gives GL_LINEAR_MIPMAP_NEAREST. The level count is
// a third input, because a texture with a single level must not get a mipmap filter even when the
// mip state asks for one.
TEST(StateMapping, FiltersCombineMinificationAndMipFilter)
{
    const struct {
        DWORD min, mip;
        UINT levels;
        GLenum gl;
    } cases[] = {
        {D3DTEXF_POINT, D3DTEXF_NONE, 5, GL_NEAREST},
        {D3DTEXF_LINEAR, D3DTEXF_NONE, 5, GL_LINEAR},
        {D3DTEXF_POINT, D3DTEXF_POINT, 5, GL_NEAREST_MIPMAP_NEAREST},
        {D3DTEXF_LINEAR, D3DTEXF_POINT, 5, GL_LINEAR_MIPMAP_NEAREST},
        {D3DTEXF_POINT, D3DTEXF_LINEAR, 5, GL_NEAREST_MIPMAP_LINEAR},
        {D3DTEXF_LINEAR, D3DTEXF_LINEAR, 5, GL_LINEAR_MIPMAP_LINEAR},
        {D3DTEXF_ANISOTROPIC, D3DTEXF_LINEAR, 5, GL_LINEAR_MIPMAP_LINEAR},
        {D3DTEXF_LINEAR, D3DTEXF_LINEAR, 1, GL_LINEAR},  // one level: a mipmap filter would leave it incomplete
    };
    for (const auto& c : cases)
        EXPECT_EQ(MinFilter(c.min, c.mip, c.levels), c.gl) << c.min << "/" << c.mip;
    // Magnification reads the top level only, so MagFilter needs neither the mip state nor the
    // level count.
    EXPECT_EQ(MagFilter(D3DTEXF_POINT), static_cast<GLenum>(GL_NEAREST));
    // GL has no anisotropic filter value; as in the minification table, the anisotropic setting
    // counts as linear.
    EXPECT_EQ(MagFilter(D3DTEXF_ANISOTROPIC), static_cast<GLenum>(GL_LINEAR));
}

// D3DCULL names the winding to throw away, GL the side. With clockwise triangles as the front,
// counter-clockwise ones are the back, so CCW becomes GL_BACK. These faces hold only while
// glFrontFace is GL_CW; under GL's default of GL_CCW both would be swapped.
TEST(StateMapping, CullModesWithClockwiseFrontFaces)
{
    // Only enable is checked for NONE, as the face has no effect while culling is off.
    EXPECT_FALSE(CullMode(D3DCULL_NONE).enable);
    EXPECT_TRUE(CullMode(D3DCULL_CCW).enable);
    EXPECT_EQ(CullMode(D3DCULL_CCW).face, static_cast<GLenum>(GL_BACK));
    EXPECT_EQ(CullMode(D3DCULL_CW).face, static_cast<GLenum>(GL_FRONT));
}

// Lists need a fixed number of vertices per primitive, strips and fans a start-up cost: 4 strip
// lines take 4 + 1 = 5 vertices and 3 fan triangles 3 + 2 = 5. Zero primitives must give zero
// vertices, not that start-up cost alone. Unchecked 32-bit arithmetic would turn 0x55555556
// triangles into 2 vertices and a strip of 0xFFFFFFFF into 1, both looking like small valid draws.
// The limit itself is still allowed: kMaxPrimitiveCount lines pass and one point more gives 0.
TEST(StateMapping, PrimitiveVertexCounts)
{
    const struct {
        DWORD type;
        UINT primitives, vertices;
        GLenum mode;
    } cases[] = {{D3DPT_POINTLIST, 5, 5, GL_POINTS},
                 {D3DPT_LINELIST, 12, 24, GL_LINES},
                 {D3DPT_LINESTRIP, 4, 5, GL_LINE_STRIP},
                 {D3DPT_TRIANGLELIST, 2, 6, GL_TRIANGLES},
                 {D3DPT_TRIANGLESTRIP, 2, 4, GL_TRIANGLE_STRIP},
                 {D3DPT_TRIANGLEFAN, 3, 5, GL_TRIANGLE_FAN},
                 {D3DPT_LINESTRIP, 0, 0, GL_LINE_STRIP},
                 // More primitives than a draw allows, among them counts whose vertices wrap 32 bits.
                 {D3DPT_TRIANGLELIST, 0x55555556u, 0, GL_TRIANGLES},
                 {D3DPT_TRIANGLESTRIP, 0xFFFFFFFFu, 0, GL_TRIANGLE_STRIP},
                 {D3DPT_POINTLIST, kMaxPrimitiveCount + 1, 0, GL_POINTS},
                 {D3DPT_LINELIST, kMaxPrimitiveCount, 2 * kMaxPrimitiveCount, GL_LINES}};
    for (const auto& c : cases) {
        EXPECT_EQ(VertexCount(c.type, c.primitives), c.vertices) << c.type;
        // The mode is expected for refused counts too, so a vertex count of 0 is the sign that
        // nothing can be drawn, not the mode.
        EXPECT_EQ(PrimitiveMode(c.type), c.mode) << c.type;
    }
    // A type of 0 is no primitive type and gives no vertices, whatever the primitive count.
    EXPECT_EQ(VertexCount(0, 3), 0u);
}

// The packed value has alpha in its top byte, the float array has it last. 0x80FF4000 splits into
// alpha 0x80 = 128, red 0xFF, green 0x40 = 64 and blue 0, and each byte is divided by 255 so that
// 0xFF reaches exactly 1.
TEST(StateMapping, ColorsAreArgb)
{
    float c[4];
    ColorToFloats(0x80FF4000, c);
    EXPECT_FLOAT_EQ(c[0], 1.0f);
    EXPECT_FLOAT_EQ(c[1], 64.0f / 255.0f);
    EXPECT_FLOAT_EQ(c[2], 0.0f);
    EXPECT_FLOAT_EQ(c[3], 128.0f / 255.0f);
}

namespace {

// Row vector times matrix.
void Transform(const float in[4], const D3DMATRIX& m, float out[4])
{
    // Column j of the matrix gives output j, so a translation sits in the fourth row. The arrays
    // in and out must not overlap, because out[j] is cleared while later columns still need the
    // whole input.
    for (int j = 0; j < 4; ++j) {
        out[j] = 0;
        for (int k = 0; k < 4; ++k)
            out[j] += in[k] * m.m[k][j];
    }
}

// Numbers the cells from 1 to 16 row by row, so m[i][j] is 4 * i + j + 1. All cells differ, and a
// swapped row, column or transposition shows up as a wrong value.
D3DMATRIX Sample()
{
    D3DMATRIX m{};
    float value = 1.0f;
    for (auto& row : m.m)
        for (float& cell : row)
            cell = value++;
    return m;
}

}  // namespace

TEST(StateMapping, ClipProjectionMapsDirect3DDepthOntoGlDepth)
{
    // A perspective projection, near 1 and far 10: Direct3D puts the near plane at z/w = 0, GL at -1.
    D3DMATRIX p{};
    p._11 = p._22 = 1.0f;
    // This is far / (far - near), and _43 below is -near * far / (far - near); together they bring
    // depth 1 to 0 and depth 10 to w.
    p._33 = 10.0f / 9.0f;
    p._34 = 1.0f;
    p._43 = -10.0f / 9.0f;
    const D3DMATRIX gl = ClipProjection(p);
    for (float z : {1.0f, 4.0f, 10.0f}) {
        const float v[4] = {0, 0, z, 1};
        float d3d[4], out[4];
        Transform(v, p, d3d);
        Transform(v, gl, out);
        // Before the division this relation reads z' = 2 * z - w, which is linear and can
        // therefore be built into the matrix.
        EXPECT_NEAR(out[2] / out[3], 2.0f * d3d[2] / d3d[3] - 1.0f, 1e-5f) << z;
        // The fourth output must stay as it was: x and y are divided by it too, so changing it
        // would alter the perspective.
        EXPECT_FLOAT_EQ(out[3], d3d[3]);
    }
}

// A two-component coordinate meets the matrix as (u, v, 1) in Direct3D but as (s, t, 0, 1) in GL,
// where the third row is multiplied by 0. Without the move the translation would vanish. Here s
// becomes 0.1 + 0.25 = 0.35 and t becomes 0.2 + 0.5 = 0.7.
TEST(StateMapping, TextureMatrixMovesTwoComponentTranslationIntoTheFourthRow)
{
    D3DMATRIX m{};
    m._11 = m._22 = 1.0f;
    m._31 = 0.25f;  // Direct3D takes a 2-D translation from the third row
    m._32 = 0.5f;
    bool supported = false;
    const D3DMATRIX gl = TextureMatrix(m, D3DTTFF_COUNT2, 2, &supported);
    EXPECT_TRUE(supported);
    const float st[4] = {0.1f, 0.2f, 0.0f, 1.0f};  // GL's (s, t, 0, 1)
    float out[4];
    Transform(st, gl, out);
    EXPECT_FLOAT_EQ(out[0], 0.35f);
    EXPECT_FLOAT_EQ(out[1], 0.7f);
    EXPECT_FLOAT_EQ(out[3], 1.0f);  // no division unless PROJECTED
}

TEST(StateMapping, TextureMatrixCases)
{
    const D3DMATRIX m = Sample();
    // Starting from false makes the first EXPECT_TRUE prove that TextureMatrix writes the flag.
    // The later calls reuse the variable, so the refusal at the end must overwrite a true.
    bool supported = false;
    // Disabled: identity whatever the matrix.
    D3DMATRIX gl = TextureMatrix(m, D3DTTFF_DISABLE, 2, &supported);
    EXPECT_TRUE(supported);
    for (int i = 0; i < 4; ++i)
        for (int j = 0; j < 4; ++j)
            EXPECT_EQ(gl.m[i][j], i == j ? 1.0f : 0.0f);
    // Generated (three-component) coordinates keep the rows; PROJECTED COUNT3 divides by the third output.
    gl = TextureMatrix(m, D3DTTFF_COUNT3 | D3DTTFF_PROJECTED, 3, &supported);
    EXPECT_TRUE(supported);
    for (int i = 0; i < 4; ++i) {
        EXPECT_EQ(gl.m[i][0], m.m[i][0]);
        // GL divides by the fourth output, so the third column has to arrive in the fourth. Row 0
        // of the sample is 1, 2, 3, 4, and its last cell must become 3.
        EXPECT_EQ(gl.m[i][3], m.m[i][2]);
    }
    // With COUNT1 there is a single output and no further one to serve as divisor, so the
    // combination is reported as unsupported.
    gl = TextureMatrix(m, D3DTTFF_COUNT1 | D3DTTFF_PROJECTED, 2, &supported);
    EXPECT_FALSE(supported);
}

// Offsets follow the fixed order of the vertex: position, normal, diffuse, specular, texture
// coordinates, with -1 for a part that is absent. For 0x1C4 the position with rhw takes 16 bytes,
// the colours stand at 16 and 20, the pair at 24, and the stride is 32.
TEST(StateMapping, FlexibleVertexFormatLayouts)
{
    const struct {
        DWORD fvf;
        UINT stride;
        int normal, diffuse, specular;
        UINT texCount, firstTex;
        bool pretransformed;
    } cases[] = {
        {0x112, 32, 12, -1, -1, 1, 24, false},  // position, normal, one pair
        {0x242, 32, -1, 12, -1, 2, 16, false},  // position, colour, two pairs
        {0x1C4, 32, -1, 16, 20, 1, 24, true},   // screen position and rhw, two colours, one pair
        {0x042, 16, -1, 12, -1, 0, 0, false},   // position and colour
    };
    for (const auto& c : cases) {
        const FvfLayout l = DecodeFvf(c.fvf);
        // The other fields are compared only for a valid layout, so this check ends the test when
        // it fails.
        ASSERT_TRUE(l.valid) << std::hex << c.fvf;
        EXPECT_EQ(l.stride, c.stride) << std::hex << c.fvf;
        EXPECT_EQ(l.normal, c.normal) << std::hex << c.fvf;
        EXPECT_EQ(l.diffuse, c.diffuse) << std::hex << c.fvf;
        EXPECT_EQ(l.specular, c.specular) << std::hex << c.fvf;
        EXPECT_EQ(l.texCount, c.texCount) << std::hex << c.fvf;
        // Without texture coordinates there is no first offset; the 0 in the table is a filler and
        // is not compared.
        if (c.texCount) {
            EXPECT_EQ(static_cast<UINT>(l.texOffset[0]), c.firstTex) << std::hex << c.fvf;
        }
        EXPECT_EQ(l.pretransformed, c.pretransformed) << std::hex << c.fvf;
    }
    // Sets hold two floats unless the format gives a size, and each set has its own. Here that
    // makes 12 bytes of position, 12 for three floats and 4 for one, 28 in all.
    const FvfLayout sized = DecodeFvf(D3DFVF_XYZ | D3DFVF_TEX2 | D3DFVF_TEXCOORDSIZE3(0) | D3DFVF_TEXCOORDSIZE1(1));
    EXPECT_EQ(sized.texDims[0], 3u);
    EXPECT_EQ(sized.texDims[1], 1u);
    EXPECT_EQ(sized.stride, 28u);
    EXPECT_FALSE(DecodeFvf(D3DFVF_DIFFUSE).valid);  // no position
}

TEST(StateMapping, TextureOperationsAsCombiners)
{
    // Each operation as GL_COMBINE computes it: mode, the three sources, the scale.
    const struct {
        // Sources left out of a row are zero, which ends the comparison of sources in the loop
        // below.
        DWORD op;
        GLenum combine;
        GLenum source[3];
        float scale;
    } cases[] = {
        {D3DTOP_SELECTARG1, GL_REPLACE, {GL_TEXTURE}, 1},
        {D3DTOP_SELECTARG2, GL_REPLACE, {GL_PRIMARY_COLOR}, 1},
        {D3DTOP_MODULATE, GL_MODULATE, {GL_TEXTURE, GL_PRIMARY_COLOR}, 1},
        {D3DTOP_MODULATE2X, GL_MODULATE, {GL_TEXTURE, GL_PRIMARY_COLOR}, 2},
        {D3DTOP_MODULATE4X, GL_MODULATE, {GL_TEXTURE, GL_PRIMARY_COLOR}, 4},
        {D3DTOP_ADD, GL_ADD, {GL_TEXTURE, GL_PRIMARY_COLOR}, 1},
        {D3DTOP_ADDSIGNED2X, GL_ADD_SIGNED, {GL_TEXTURE, GL_PRIMARY_COLOR}, 2},
        {D3DTOP_SUBTRACT, GL_SUBTRACT, {GL_TEXTURE, GL_PRIMARY_COLOR}, 1},
        // BLEND*ALPHA: arg1 * alpha + arg2 * (1 - alpha) with the alpha as GL's third source.
        {D3DTOP_BLENDDIFFUSEALPHA, GL_INTERPOLATE, {GL_TEXTURE, GL_PRIMARY_COLOR, GL_PRIMARY_COLOR}, 1},
        {D3DTOP_BLENDTEXTUREALPHA, GL_INTERPOLATE, {GL_TEXTURE, GL_PRIMARY_COLOR, GL_TEXTURE}, 1},
        {D3DTOP_BLENDFACTORALPHA, GL_INTERPOLATE, {GL_TEXTURE, GL_PRIMARY_COLOR, GL_CONSTANT}, 1},
        {D3DTOP_BLENDCURRENTALPHA, GL_INTERPOLATE, {GL_TEXTURE, GL_PRIMARY_COLOR, GL_PREVIOUS}, 1},
        // ADDSMOOTH: arg1 + arg2 * (1 - arg1).
        {D3DTOP_ADDSMOOTH, GL_MODULATE_ADD_ATI, {GL_PRIMARY_COLOR, GL_TEXTURE, GL_TEXTURE}, 1},
        // MULTIPLYADD: arg0 + arg1 * arg2 (arg0 is CURRENT); LERP: arg0 * arg1 + (1 - arg0) * arg2.
        {D3DTOP_MULTIPLYADD, GL_MODULATE_ADD_ATI, {GL_TEXTURE, GL_PREVIOUS, GL_PRIMARY_COLOR}, 1},
        {D3DTOP_LERP, GL_INTERPOLATE, {GL_TEXTURE, GL_PRIMARY_COLOR, GL_PREVIOUS}, 1},
        {D3DTOP_DOTPRODUCT3, GL_DOT3_RGBA, {GL_TEXTURE, GL_PRIMARY_COLOR}, 1},
    };
    for (const auto& c : cases) {
        // The arguments after the operation are arg0, arg1 and arg2. Each gets a different input,
        // so the expected GL_PREVIOUS, GL_TEXTURE and GL_PRIMARY_COLOR show where each one ended
        // up. The order matters: GL_INTERPOLATE computes s0 * s2 + s1 * (1 - s2) and
        // GL_MODULATE_ADD_ATI s0 * s2 + s1, so LERP puts arg0 last and MULTIPLYADD puts it in the
        // middle.
        const Combiner r = MapTextureOp(c.op, D3DTA_CURRENT, D3DTA_TEXTURE, D3DTA_DIFFUSE, false);
        EXPECT_TRUE(r.exact) << c.op;
        EXPECT_FALSE(r.disabled) << c.op;
        EXPECT_EQ(r.combine, c.combine) << c.op;
        // Stops at the first empty source of the row; what the combiner holds in sources the mode
        // does not read is left open.
        for (int i = 0; i < 3 && c.source[i]; ++i)
            EXPECT_EQ(r.source[i], c.source[i]) << c.op << " source " << i;
        EXPECT_EQ(r.scale, c.scale) << c.op;
    }
}

TEST(StateMapping, TextureArgumentsModifiersAndFallbacks)
{
    // COMPLEMENT and ALPHAREPLICATE become the operands; the alpha combiner only reads alpha.
    Combiner c =
        MapTextureOp(D3DTOP_MODULATE, 0, D3DTA_TEXTURE | D3DTA_COMPLEMENT, D3DTA_TFACTOR | D3DTA_ALPHAREPLICATE, false);
    // The same complemented argument gives GL_ONE_MINUS_SRC_COLOR here and GL_ONE_MINUS_SRC_ALPHA
    // further down, because GL accepts only the alpha operands in the alpha combiner.
    EXPECT_EQ(c.operand[0], static_cast<GLenum>(GL_ONE_MINUS_SRC_COLOR));
    EXPECT_EQ(c.source[1], static_cast<GLenum>(GL_CONSTANT));
    EXPECT_EQ(c.operand[1], static_cast<GLenum>(GL_SRC_ALPHA));
    c = MapTextureOp(D3DTOP_MODULATE, 0, D3DTA_TEXTURE | D3DTA_COMPLEMENT, D3DTA_DIFFUSE, true);
    EXPECT_EQ(c.operand[0], static_cast<GLenum>(GL_ONE_MINUS_SRC_ALPHA));
    EXPECT_EQ(c.operand[1], static_cast<GLenum>(GL_SRC_ALPHA));
    // ADDSMOOTH needs 1 - arg1 as its third operand.
    c = MapTextureOp(D3DTOP_ADDSMOOTH, 0, D3DTA_TEXTURE, D3DTA_DIFFUSE, false);
    EXPECT_EQ(c.operand[2], static_cast<GLenum>(GL_ONE_MINUS_SRC_COLOR));

    // The final false marks a colour operation, and disabling that one disables the whole stage.
    EXPECT_TRUE(MapTextureOp(D3DTOP_DISABLE, 0, D3DTA_TEXTURE, D3DTA_CURRENT, false).disabled);
    // A disabled alpha operation under an enabled colour one passes the current alpha on.
    c = MapTextureOp(D3DTOP_DISABLE, 0, D3DTA_TEXTURE, D3DTA_CURRENT, true);
    EXPECT_FALSE(c.disabled);
    EXPECT_EQ(c.source[0], static_cast<GLenum>(GL_PREVIOUS));
    // Operations and arguments without a GL form are reported inexact and fall back.
    EXPECT_FALSE(MapTextureOp(D3DTOP_BUMPENVMAP, 0, D3DTA_TEXTURE, D3DTA_CURRENT, false).exact);
    EXPECT_FALSE(MapTextureOp(D3DTOP_PREMODULATE, 0, D3DTA_TEXTURE, D3DTA_CURRENT, false).exact);
    // MODULATE is exact with other arguments; here the specular argument alone makes it inexact,
    // as GL_COMBINE has no source for the secondary colour.
    EXPECT_FALSE(MapTextureOp(D3DTOP_MODULATE, 0, D3DTA_SPECULAR, D3DTA_CURRENT, false).exact);
    // The operation mixes alpha and colour of the same argument, which has a meaning only for the
    // colour channels. Hence it is inexact as an alpha operation and exact as a colour one.
    EXPECT_FALSE(MapTextureOp(D3DTOP_MODULATEALPHA_ADDCOLOR, 0, D3DTA_TEXTURE, D3DTA_CURRENT, true).exact);
    EXPECT_TRUE(MapTextureOp(D3DTOP_MODULATEALPHA_ADDCOLOR, 0, D3DTA_TEXTURE, D3DTA_CURRENT, false).exact);
}

// The last argument tells MapTextureOp whether GL_MODULATE_ADD_ATI may be used. The tests above
// leave it out and still get that mode, so it is on by default and a caller on a GL without it
// must pass false.
TEST(StateMapping, WithoutModulateAddTheOperationsThatNeedItFallBack)
{
    const DWORD ops[] = {D3DTOP_ADDSMOOTH,
                         D3DTOP_BLENDTEXTUREALPHAPM,
                         D3DTOP_MODULATEALPHA_ADDCOLOR,
                         D3DTOP_MODULATECOLOR_ADDALPHA,
                         D3DTOP_MODULATEINVALPHA_ADDCOLOR,
                         D3DTOP_MODULATEINVCOLOR_ADDALPHA,
                         D3DTOP_MULTIPLYADD};
    for (DWORD op : ops) {
        for (bool alpha : {false, true}) {
            const Combiner with = MapTextureOp(op, D3DTA_CURRENT, D3DTA_TEXTURE, D3DTA_DIFFUSE, alpha, true);
            const Combiner without = MapTextureOp(op, D3DTA_CURRENT, D3DTA_TEXTURE, D3DTA_DIFFUSE, alpha, false);
            EXPECT_NE(without.combine, static_cast<GLenum>(GL_MODULATE_ADD_ATI)) << op << " alpha " << alpha;
            // Expected for both channels, also where the mode stays the same: those forms were
            // approximations to begin with.
            EXPECT_FALSE(without.exact) << op << " alpha " << alpha;
            if (with.combine != static_cast<GLenum>(GL_MODULATE_ADD_ATI)) {
                EXPECT_EQ(without.combine, with.combine) << op << " alpha " << alpha;  // had another form already
            }
        }
    }
    // The sum keeps the first argument whole: ADDSMOOTH of texture and diffuse becomes their plain sum.
    const Combiner smooth = MapTextureOp(D3DTOP_ADDSMOOTH, 0, D3DTA_TEXTURE, D3DTA_DIFFUSE, false, false);
    // The sum is only an approximation: with texture and diffuse both 0.5, ADDSMOOTH gives 0.5 +
    // 0.5 * 0.5 = 0.75 and the sum 1.0.
    EXPECT_EQ(smooth.combine, static_cast<GLenum>(GL_ADD));
    EXPECT_EQ(smooth.source[0], static_cast<GLenum>(GL_TEXTURE));
    EXPECT_EQ(smooth.source[1], static_cast<GLenum>(GL_PRIMARY_COLOR));
    // Operations without GL_MODULATE_ADD_ATI map as before.
    EXPECT_TRUE(MapTextureOp(D3DTOP_MODULATE, 0, D3DTA_TEXTURE, D3DTA_DIFFUSE, false, false).exact);
}
