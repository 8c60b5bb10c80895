// The draw path of the device: the shadow state goes to GL only where it changed, then the vertices are
// drawn from memory through client arrays.
#include <SDL.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <string>

#include "d3d8/Control.h"
#include "d3d8/Device.h"

namespace d3d8 {

namespace {

// How far pre-transformed vertices are lifted so that edges through pixel centres break ties as in
// Direct3D (see ApplyTransforms).
constexpr float kTieLift = 1.0f / 128.0f;

void Enable(GLenum capability, bool on)
{
    if (on)
        glEnable(capability);
    else
        glDisable(capability);
}

void ColorValue(const D3DCOLORVALUE& c, float out[4])
{
    out[0] = c.r;
    out[1] = c.g;
    out[2] = c.b;
    out[3] = c.a;
}

// Writes one half of a unit's combiner, colour or alpha, for the active texture unit. The three
// sources and operands are reached by adding i to the first enum, which works because GL numbers
// SRC0 to SRC2 and OPERAND0 to OPERAND2 consecutively in both families.
void SetCombiner(const Combiner& c, GLenum combine, GLenum source0, GLenum operand0, GLenum scale)
{
    glTexEnvi(GL_TEXTURE_ENV, combine, static_cast<GLint>(c.combine));
    for (GLenum i = 0; i < 3; ++i) {
        glTexEnvi(GL_TEXTURE_ENV, source0 + i, static_cast<GLint>(c.source[i]));
        glTexEnvi(GL_TEXTURE_ENV, operand0 + i, static_cast<GLint>(c.operand[i]));
    }
    glTexEnvf(GL_TEXTURE_ENV, scale, c.scale);
}

// Index i of a 16- or 32-bit index array.
UINT ReadIndex(const BYTE* indices, UINT size, UINT i)
{
    // The copy through memcpy lets the array start at an odd address. A size other than 2 is read
    // as 32-bit, so callers pass 2 or 4.
    if (size == 2) {
        WORD value;
        std::memcpy(&value, indices + 2 * static_cast<size_t>(i), 2);
        return value;
    }
    UINT value;
    std::memcpy(&value, indices + 4 * static_cast<size_t>(i), 4);
    return value;
}

}  // namespace

// Tests the request against the bound stream, then hands Draw a pointer already moved to
// startVertex, so that Draw counts from vertex 0.
HRESULT Device::DrawPrimitive(D3DPRIMITIVETYPE type, UINT startVertex, UINT primitiveCount)
{
    const UINT count = VertexCount(type, primitiveCount);
    // Zero primitives succeed before the stream is looked at, so an empty draw needs nothing
    // bound. Past this point a count of 0 can only mean that VertexCount gave no vertices for the
    // type, which is an error.
    if (primitiveCount == 0)
        return S_OK;
    if (count == 0 || !m_pStream || m_nStreamStride == 0)
        return D3DERR_INVALIDCALL;
    // The start is tested first and then subtracted, because startVertex + count could wrap. A
    // stream of 3200 bytes with stride 32 holds 100 vertices: start 90 leaves 10, so a triangle
    // list of 4 primitives (12 vertices) is refused.
    const UINT available = m_pStream->Size() / m_nStreamStride;
    if (startVertex > available || count > available - startVertex)
        return D3DERR_INVALIDCALL;
    return Draw(type, primitiveCount, m_pStream->Data() + static_cast<size_t>(startVertex) * m_nStreamStride, count,
                m_nStreamStride, nullptr, 0);
}

// The caller's minimum index and vertex count are ignored. The index array itself is scanned to
// learn how far into the stream the draw reaches.
HRESULT Device::DrawIndexedPrimitive(D3DPRIMITIVETYPE type, UINT, UINT, UINT startIndex, UINT primitiveCount)
{
    const UINT count = VertexCount(type, primitiveCount);
    if (primitiveCount == 0)
        return S_OK;
    if (count == 0 || !m_pStream || m_nStreamStride == 0 || !m_pIndices)
        return D3DERR_INVALIDCALL;
    const UINT size = m_pIndices->IndexSize();
    const UINT available = m_pIndices->Size() / size;
    // Counted in indices, not bytes, and without a sum that could wrap, as in DrawPrimitive.
    if (startIndex > available || count > available - startIndex)
        return D3DERR_INVALIDCALL;
    const BYTE* indexData = m_pIndices->Data() + static_cast<size_t>(startIndex) * size;
    // Every index, moved by the base vertex, must name a vertex of the stream.
    UINT highest = 0;
    for (UINT i = 0; i < count; ++i)
        highest = std::max(highest, ReadIndex(indexData, size, i));
    // With 100 vertices and a base of 60, indices up to 39 pass. The base is compared first so
    // that the subtraction cannot go below zero; a base of exactly 100 leaves 0 and refuses every
    // index.
    const UINT vertices = m_pStream->Size() / m_nStreamStride;
    if (m_nBaseVertex > vertices || highest >= vertices - m_nBaseVertex)
        return D3DERR_INVALIDCALL;
    // The base vertex is applied by moving the vertex pointer, so the indices go to GL unchanged.
    // The vertex count is highest + 1 because SetupArrays may have to walk the vertices the
    // indices can reach.
    return Draw(type, primitiveCount, m_pStream->Data() + static_cast<size_t>(m_nBaseVertex) * m_nStreamStride,
                highest + 1, m_nStreamStride, indexData, size);
}

// Draws straight from the caller's memory without a copy. GL reads it during the draw call, so it
// has to stay valid only until this method returns.
HRESULT Device::DrawPrimitiveUP(D3DPRIMITIVETYPE type, UINT primitiveCount, const void* data, UINT stride)
{
    const UINT count = VertexCount(type, primitiveCount);
    if (primitiveCount == 0)
        return S_OK;
    if (count == 0 || !data || stride == 0)
        return D3DERR_INVALIDCALL;
    // As in Direct3D, drawing from user memory unbinds stream 0.
    SetStreamSource(0, nullptr, 0);
    return Draw(type, primitiveCount, static_cast<const BYTE*>(data), count, stride, nullptr, 0);
}

HRESULT Device::DrawIndexedPrimitiveUP(D3DPRIMITIVETYPE type, UINT minVertexIndex, UINT numVertexIndices,
                                       UINT primitiveCount, const void* indexData, D3DFORMAT indexFormat,
                                       const void* vertexData, UINT stride)
{
    const UINT count = VertexCount(type, primitiveCount);
    if (primitiveCount == 0)
        return S_OK;
    if (count == 0 || !indexData || !vertexData || stride == 0 ||
        (indexFormat != D3DFMT_INDEX16 && indexFormat != D3DFMT_INDEX32))
        return D3DERR_INVALIDCALL;
    const UINT size = indexFormat == D3DFMT_INDEX16 ? 2 : 4;
    const BYTE* bytes = static_cast<const BYTE*>(indexData);
    const UINT limit = minVertexIndex + numVertexIndices;
    // Indices count from the start of vertexData, not from minVertexIndex. With a minimum of 4 and
    // 6 vertices the limit is 10: index 9 passes and 10 is refused.
    for (UINT i = 0; i < count; ++i) {
        if (ReadIndex(bytes, size, i) >= limit)
            return D3DERR_INVALIDCALL;
    }
    // Comes after the argument tests, so a call they refuse leaves stream 0 bound.
    SetStreamSource(0, nullptr, 0);
    return Draw(type, primitiveCount, static_cast<const BYTE*>(vertexData), limit, stride, indexData, size);
}

// The common end of the four draw calls: brings GL up to date with the shadow state, then draws.
// Callers have already checked the counts and ranges; only the vertex format is tested here,
// before GL is touched.
HRESULT Device::Draw(DWORD type, UINT primitiveCount, const BYTE* vertices, UINT vertexCount, UINT stride,
                     const void* indices, UINT indexSize)
{
    const FvfLayout layout = DecodeFvf(m_dwFvf);
    // The stride may be larger than the format needs, which skips extra bytes in each vertex, but
    // not smaller, or attributes would be read from the next vertex.
    if (!layout.valid || stride < layout.stride)
        return D3DERR_INVALIDCALL;
    MakeCurrent();
    if (m_bRenderStatesDirty)
        ApplyRenderStates();
    if (m_bViewportDirty) {
        // Direct3D measures Y from the top and GL from the bottom. In a back buffer 480 high, a
        // viewport with Y 100 and height 200 starts at 480 - 300 = 180.
        const GLint y =
            static_cast<GLint>(m_Pp.BackBufferHeight) - static_cast<GLint>(m_Viewport.Y + m_Viewport.Height);
        glViewport(static_cast<GLint>(m_Viewport.X), y, static_cast<GLsizei>(m_Viewport.Width),
                   static_cast<GLsizei>(m_Viewport.Height));
        glDepthRange(m_Viewport.MinZ, m_Viewport.MaxZ);
        m_bViewportDirty = false;
        // The pixel projection is built from the viewport, so it must be made again. -1 matches
        // neither 0 nor 1 and forces ApplyTransforms to reload for either kind of vertex.
        m_nAppliedPretransformed = -1;
    }
    // The order matters. ApplyLighting may load the view alone into the modelview, which
    // ApplyTransforms then repairs, and SetupArrays reads the lighting key and unit count that
    // ApplyLighting and ApplyStages leave behind.
    ApplyLighting(layout);
    ApplyTransforms(layout.pretransformed);
    ApplyStages(layout);
    SetupArrays(layout, vertices, vertexCount, stride);
    const GLenum mode = PrimitiveMode(type);
    const GLsizei count = static_cast<GLsizei>(VertexCount(type, primitiveCount));
    // No buffer object is used for the indices: the last argument is an address in memory, already
    // moved to the first index wanted.
    if (indices)
        glDrawElements(mode, count, indexSize == 2 ? GL_UNSIGNED_SHORT : GL_UNSIGNED_INT, indices);
    else
        glDrawArrays(mode, 0, count);
    return S_OK;
}

// Sends the whole block of render states whenever one flag says something changed; there is no
// comparison per state. Needs the context current, which Draw sees to.
void Device::ApplyRenderStates()
{
    const DWORD* rs = m_dwRenderStates;
    Enable(GL_DEPTH_TEST, rs[D3DRS_ZENABLE] != D3DZB_FALSE);
    glDepthFunc(CompareFunc(rs[D3DRS_ZFUNC]));
    glDepthMask(rs[D3DRS_ZWRITEENABLE] ? GL_TRUE : GL_FALSE);
    glPolygonMode(GL_FRONT_AND_BACK, PolygonMode(rs[D3DRS_FILLMODE]));
    glShadeModel(ShadeModel(rs[D3DRS_SHADEMODE]));

    Enable(GL_ALPHA_TEST, rs[D3DRS_ALPHATESTENABLE] != FALSE);
    // Direct3D keeps the reference as a byte and GL as a fraction: 0x80 becomes 128 / 255, about
    // 0.502.
    glAlphaFunc(CompareFunc(rs[D3DRS_ALPHAFUNC]), static_cast<float>(rs[D3DRS_ALPHAREF] & 0xFF) / 255.0f);

    Enable(GL_BLEND, rs[D3DRS_ALPHABLENDENABLE] != FALSE);
    GLenum source, dest;
    BlendFactors(rs[D3DRS_SRCBLEND], rs[D3DRS_DESTBLEND], &source, &dest);
    glBlendFunc(source, dest);
    glBlendEquation(BlendEquation(rs[D3DRS_BLENDOP]));

    const CullSetup cull = CullMode(rs[D3DRS_CULLMODE]);
    Enable(GL_CULL_FACE, cull.enable);
    glCullFace(cull.face);

    // GL has one fog mode where Direct3D has two. Table fog wins if both are set; with the table
    // mode at NONE, a vertex mode of LINEAR gives linear fog.
    const DWORD fogMode = rs[D3DRS_FOGTABLEMODE] != D3DFOG_NONE ? rs[D3DRS_FOGTABLEMODE] : rs[D3DRS_FOGVERTEXMODE];
    const bool fog = rs[D3DRS_FOGENABLE] && fogMode != D3DFOG_NONE;
    if (rs[D3DRS_FOGENABLE] && fogMode == D3DFOG_NONE)
        LogOnce("Direct3D: fog from the specular alpha is not supported; fog stays off");
    Enable(GL_FOG, fog);
    if (fog) {
        float color[4];
        ColorToFloats(rs[D3DRS_FOGCOLOR], color);
        glFogfv(GL_FOG_COLOR, color);
        glFogi(GL_FOG_MODE, static_cast<GLint>(FogMode(fogMode)));
        // These three states hold the bits of a float in a DWORD, so they are reinterpreted and
        // not converted as numbers.
        glFogf(GL_FOG_START, DwordToFloat(rs[D3DRS_FOGSTART]));
        glFogf(GL_FOG_END, DwordToFloat(rs[D3DRS_FOGEND]));
        glFogf(GL_FOG_DENSITY, DwordToFloat(rs[D3DRS_FOGDENSITY]));
        if (m_pHolder->features.fogDistance)
            glFogi(GL_FOG_DISTANCE_MODE_NV, rs[D3DRS_RANGEFOGENABLE] ? GL_EYE_RADIAL_NV : GL_EYE_PLANE_ABSOLUTE_NV);
        // Table fog is per pixel and vertex fog per vertex. GL offers that choice only as a hint,
        // which a driver may ignore.
        glHint(GL_FOG_HINT, rs[D3DRS_FOGTABLEMODE] != D3DFOG_NONE ? GL_NICEST : GL_FASTEST);
    }

    Enable(GL_STENCIL_TEST, rs[D3DRS_STENCILENABLE] != FALSE);
    glStencilFunc(CompareFunc(rs[D3DRS_STENCILFUNC]), static_cast<GLint>(rs[D3DRS_STENCILREF] & 0xFF),
                  rs[D3DRS_STENCILMASK]);
    glStencilOp(StencilOp(rs[D3DRS_STENCILFAIL]), StencilOp(rs[D3DRS_STENCILZFAIL]), StencilOp(rs[D3DRS_STENCILPASS]));
    // The stencil, colour and depth write masks limit glClear as well as drawing, so whatever is
    // set here stays in force for a later clear.
    glStencilMask(rs[D3DRS_STENCILWRITEMASK]);

    const DWORD mask = rs[D3DRS_COLORWRITEENABLE];
    glColorMask((mask & D3DCOLORWRITEENABLE_RED) != 0, (mask & D3DCOLORWRITEENABLE_GREEN) != 0,
                (mask & D3DCOLORWRITEENABLE_BLUE) != 0, (mask & D3DCOLORWRITEENABLE_ALPHA) != 0);

    // A higher depth bias draws nearer; one step is one GL depth unit.
    const bool bias = rs[D3DRS_ZBIAS] != 0;
    Enable(GL_POLYGON_OFFSET_FILL, bias);
    Enable(GL_POLYGON_OFFSET_LINE, bias);
    Enable(GL_POLYGON_OFFSET_POINT, bias);
    // Negative units pull a surface towards the viewer: a bias of 5 gives -5. Values above 16
    // count as 16, and a bias of 0 leaves the offset disabled.
    glPolygonOffset(0.0f, -static_cast<float>(std::min<DWORD>(rs[D3DRS_ZBIAS], 16)));

    Enable(GL_DITHER, rs[D3DRS_DITHERENABLE] != FALSE);
    float ambient[4];
    ColorToFloats(rs[D3DRS_AMBIENT], ambient);
    glLightModelfv(GL_LIGHT_MODEL_AMBIENT, ambient);
    glLightModeli(GL_LIGHT_MODEL_LOCAL_VIEWER, rs[D3DRS_LOCALVIEWER] ? GL_TRUE : GL_FALSE);
    Enable(GL_NORMALIZE, rs[D3DRS_NORMALIZENORMALS] != FALSE);
    // GL rejects a point size of zero or less, so anything below one pixel is raised to 1.
    glPointSize(std::max(1.0f, DwordToFloat(rs[D3DRS_POINTSIZE])));

    if (rs[D3DRS_CLIPPLANEENABLE])
        LogOnce("Direct3D: user clip planes are not supported");
    if (rs[D3DRS_POINTSPRITEENABLE] || rs[D3DRS_POINTSCALEENABLE])
        LogOnce("Direct3D: point sprites and point scaling are not supported");
    if (rs[D3DRS_VERTEXBLEND])
        LogOnce("Direct3D: vertex blending is not supported");
    for (DWORD wrap = D3DRS_WRAP0; wrap <= D3DRS_WRAP7; ++wrap)
        if (rs[wrap])
            LogOnce("Direct3D: texture wrapping (D3DRS_WRAPn) is not supported");
    m_bRenderStatesDirty = false;
    m_nAppliedLighting = -1;  // colour sum depends on SPECULARENABLE
}

// Loads the matrices for one of two kinds of vertex. m_nAppliedPretransformed records what GL
// holds: 1 for the pixel projection, 0 for the application's matrices, -1 for neither being
// certain.
void Device::ApplyTransforms(bool pretransformed)
{
    if (pretransformed) {
        if (m_nAppliedPretransformed == 1)
            return;
        // Screen pixels over the viewport, z in [0, 1] to depth [0, 1]. Direct3D samples pixel centres at
        // integer coordinates and GL at half-integer ones, hence the half-pixel shift. GL breaks ties on
        // edges through pixel centres in its own rows, counted bottom up, so a top edge on a centre would
        // lose its row and a bottom edge keep one; lifting y by a fraction of a pixel, well above the
        // rasteriser's sub-pixel step, gives the top-left rule of Direct3D in y as well.
        glMatrixMode(GL_PROJECTION);
        glLoadIdentity();
        const double x = m_Viewport.X, y = m_Viewport.Y;
        // Top and bottom are exchanged so that y grows downwards. Near 0 and far -1 give a clip z
        // of 2z - 1: z 0 becomes -1, the front of the depth range, and z 1 becomes 1, the back.
        glOrtho(x, x + m_Viewport.Width, y + m_Viewport.Height, y, 0.0, -1.0);
        glTranslatef(0.5f, 0.5f - kTieLift, 0.0f);
        glMatrixMode(GL_MODELVIEW);
        glLoadIdentity();
        m_nAppliedPretransformed = 1;
        // The identity and the pixel projection have replaced both matrices, so the next draw with
        // untransformed vertices has to load its own again.
        m_bProjectionDirty = m_bModelViewDirty = true;
        return;
    }
    if (m_nAppliedPretransformed != 0)
        m_bProjectionDirty = m_bModelViewDirty = true;
    m_nAppliedPretransformed = 0;
    if (m_bProjectionDirty) {
        // The conversion works on a copy; m_Projection keeps the application's own matrix.
        const D3DMATRIX clip = ClipProjection(m_Projection);
        glMatrixMode(GL_PROJECTION);
        glLoadMatrixf(&clip.m[0][0]);
        // Modelview is the resting matrix mode. The load below relies on it and sets no mode
        // itself, so code that selects another matrix has to switch back.
        glMatrixMode(GL_MODELVIEW);
        m_bProjectionDirty = false;
    }
    if (m_bModelViewDirty) {
        // Row vectors times world times view read in GL's column order as view^T world^T.
        glLoadMatrixf(&m_View.m[0][0]);
        glMultMatrixf(&m_World.m[0][0]);
        m_bModelViewDirty = false;
    }
}

// Chooses between lit and unlit drawing, packs the choice into one number to skip repeated GL
// calls, and passes on lights and material only when they are used. SetupArrays later reads the
// same number.
void Device::ApplyLighting(const FvfLayout& layout)
{
    const DWORD* rs = m_dwRenderStates;
    // Pre-transformed vertices are never lit, whatever the render state says; their colours are
    // used as given.
    const bool lit = rs[D3DRS_LIGHTING] && !layout.pretransformed;
    GLenum colorMaterial = 0;
    if (lit && rs[D3DRS_COLORVERTEX] && layout.diffuse >= 0) {
        const bool diffuse = rs[D3DRS_DIFFUSEMATERIALSOURCE] == D3DMCS_COLOR1;
        const bool ambient = rs[D3DRS_AMBIENTMATERIALSOURCE] == D3DMCS_COLOR1;
        const bool emissive = rs[D3DRS_EMISSIVEMATERIALSOURCE] == D3DMCS_COLOR1;
        // GL can track one material parameter, or ambient and diffuse together. If diffuse and
        // emissive both name the first vertex colour, diffuse is chosen.
        colorMaterial = diffuse && ambient ? GL_AMBIENT_AND_DIFFUSE
                        : diffuse          ? GL_DIFFUSE
                        : ambient          ? GL_AMBIENT
                        : emissive         ? GL_EMISSION
                                           : 0;
    }
    // Unlit gives 0 and lit an odd number, so after the next doubling lit keys are 2 or more and
    // even, while unlit ones are 0, or 1 with the colour sum. Lit without colour tracking, for
    // instance, is key 1 and full key 2.
    const int key = lit ? 1 + static_cast<int>(colorMaterial) * 2 : 0;
    // Only unlit drawing adds the vertex's second colour this way; when lit, the specular term
    // comes from GL's own lighting.
    const bool colorSum = !lit && rs[D3DRS_SPECULARENABLE] && layout.specular >= 0;
    const int fullKey = key * 2 + (colorSum ? 1 : 0);
    if (fullKey != m_nAppliedLighting) {
        Enable(GL_LIGHTING, lit);
        Enable(GL_COLOR_SUM, colorSum);
        if (colorMaterial != m_nAppliedColorMaterial) {
            // GL overwrites the tracked material colour; the material goes back when tracking ends.
            if (colorMaterial) {
                glColorMaterial(GL_FRONT_AND_BACK, colorMaterial);
                glEnable(GL_COLOR_MATERIAL);
            } else {
                glDisable(GL_COLOR_MATERIAL);
            }
            m_bMaterialDirty = true;
            m_nAppliedColorMaterial = colorMaterial;
        }
        m_nAppliedLighting = fullKey;
    }
    // Dirty lights and materials keep their flags through unlit draws and are sent at the next lit
    // one.
    if (!lit)
        return;
    if (m_bLightsDirty)
        ApplyLights();
    if (m_bMaterialDirty)
        ApplyMaterial();
    // Direct3D lights a vertex without a normal with a zero normal: only ambient and emissive remain.
    if (layout.normal < 0)
        glNormal3f(0.0f, 0.0f, 0.0f);
}

// Packs the enabled lights into GL's eight units in the order of m_Lights. If only lights 3 and 12
// are enabled, they become GL_LIGHT0 and GL_LIGHT1, so a light's unit can change when another is
// switched.
void Device::ApplyLights()
{
    // GL transforms light positions by the modelview at the time they are given: the view alone puts
    // Direct3D's world-space lights where they belong.
    glMatrixMode(GL_MODELVIEW);
    glLoadMatrixf(&m_View.m[0][0]);
    GLenum unit = 0;
    for (const auto& entry : m_Lights) {
        if (!entry.second.enabled)
            continue;
        if (unit >= 8) {
            LogOnce("Direct3D: more than 8 lights enabled; the rest are ignored");
            break;
        }
        const D3DLIGHT8& l = entry.second.light;
        const GLenum light = GL_LIGHT0 + unit++;
        float c[4];
        ColorValue(l.Diffuse, c);
        glLightfv(light, GL_DIFFUSE, c);
        ColorValue(l.Specular, c);
        glLightfv(light, GL_SPECULAR, c);
        ColorValue(l.Ambient, c);
        glLightfv(light, GL_AMBIENT, c);
        if (l.Type == D3DLIGHT_DIRECTIONAL) {
            // Direct3D gives the direction the light travels; GL the direction towards the light.
            const float position[4] = {-l.Direction.x, -l.Direction.y, -l.Direction.z, 0.0f};
            glLightfv(light, GL_POSITION, position);
            // A unit may have held a spot or an attenuated light before, so the cone and
            // attenuation are reset as well. 180 is GL's value for no cone.
            glLightf(light, GL_SPOT_CUTOFF, 180.0f);
            glLightf(light, GL_CONSTANT_ATTENUATION, 1.0f);
            glLightf(light, GL_LINEAR_ATTENUATION, 0.0f);
            glLightf(light, GL_QUADRATIC_ATTENUATION, 0.0f);
        } else {
            const float position[4] = {l.Position.x, l.Position.y, l.Position.z, 1.0f};
            glLightfv(light, GL_POSITION, position);
            // GL divides by the attenuation sum, which would be zero here; a constant of 1 gives
            // full strength at every distance.
            const bool none = l.Attenuation0 == 0.0f && l.Attenuation1 == 0.0f && l.Attenuation2 == 0.0f;
            glLightf(light, GL_CONSTANT_ATTENUATION, none ? 1.0f : l.Attenuation0);
            glLightf(light, GL_LINEAR_ATTENUATION, l.Attenuation1);
            glLightf(light, GL_QUADRATIC_ATTENUATION, l.Attenuation2);
            if (l.Type == D3DLIGHT_SPOT) {
                // GL has one cone: the outer angle, with the falloff as its exponent.
                const float direction[3] = {l.Direction.x, l.Direction.y, l.Direction.z};
                glLightfv(light, GL_SPOT_DIRECTION, direction);
                // Phi is the full cone in radians, while GL wants the half angle in degrees: a Phi
                // of 1.0 gives about 28.6. GL accepts only 0 to 90 besides the special 180, hence
                // the clamp.
                glLightf(light, GL_SPOT_CUTOFF, std::clamp(l.Phi * 0.5f * 57.29578f, 0.0f, 90.0f));
                glLightf(light, GL_SPOT_EXPONENT, std::clamp(l.Falloff, 0.0f, 128.0f));
            } else {
                glLightf(light, GL_SPOT_CUTOFF, 180.0f);
            }
            if (l.Range > 0.0f && l.Range < 1e6f)
                LogOnce("Direct3D: light range is not applied");
        }
        glEnable(light);
    }
    // Units past the last one filled may still be on from an earlier set of lights.
    for (; unit < 8; ++unit)
        glDisable(GL_LIGHT0 + unit);
    // The modelview now holds the view without the world matrix, so ApplyTransforms has to load
    // the product again before anything is drawn.
    m_bModelViewDirty = true;
    m_bLightsDirty = false;
}

void Device::ApplyMaterial()
{
    float c[4];
    ColorValue(m_Material.Ambient, c);
    glMaterialfv(GL_FRONT_AND_BACK, GL_AMBIENT, c);
    ColorValue(m_Material.Diffuse, c);
    glMaterialfv(GL_FRONT_AND_BACK, GL_DIFFUSE, c);
    // With SPECULARENABLE off Direct3D adds no specular light at all.
    const float black[4] = {0.0f, 0.0f, 0.0f, 1.0f};
    ColorValue(m_Material.Specular, c);
    // Specular depends on a render state as well as the material, so a change of SPECULARENABLE
    // reaches GL only when this method runs again.
    glMaterialfv(GL_FRONT_AND_BACK, GL_SPECULAR, m_dwRenderStates[D3DRS_SPECULARENABLE] ? c : black);
    ColorValue(m_Material.Emissive, c);
    glMaterialfv(GL_FRONT_AND_BACK, GL_EMISSION, c);
    // GL rejects a shininess outside 0 to 128 and would keep the previous one.
    glMaterialf(GL_FRONT_AND_BACK, GL_SHININESS, std::clamp(m_Material.Power, 0.0f, 128.0f));
    m_bMaterialDirty = false;
}

// Does a full setup when stage states or the vertex format changed, a cheap rebind when only
// textures did, and nothing otherwise.
void Device::ApplyStages(const FvfLayout& layout)
{
    // The vertex format counts because ApplyStage builds the texture matrix from the number of
    // coordinates in the set, which can differ between formats with equal stage states.
    const bool full = m_bStagesDirty || m_dwAppliedStageFvf != m_dwFvf;
    if (!full && !m_bTexturesDirty && !m_pHolder->stagesDirty)
        return;
    if (!full) {
        // Only textures changed (bound, filled or given another level of detail): rebind them.
        for (DWORD unit = 0; unit < m_dwAppliedUnits; ++unit) {
            // Unit 0 is the resting active unit, since a full setup also ends by selecting it;
            // with a single unit there is nothing to switch.
            if (m_dwAppliedUnits > 1)
                glActiveTexture(GL_TEXTURE0 + unit);
            BindStageTexture(unit);
        }
        if (m_dwAppliedUnits > 1)
            glActiveTexture(GL_TEXTURE0);
        m_bTexturesDirty = m_pHolder->stagesDirty = false;
        return;
    }
    DWORD units = 0;
    // The first stage with a disabled colour operation ends the chain. MODULATE, DISABLE, MODULATE
    // uses one unit, and the third stage has no effect.
    while (units < m_dwMaxUnits && m_dwStageStates[units][D3DTSS_COLOROP] != D3DTOP_DISABLE)
        ++units;
    for (DWORD unit = 0; unit < units; ++unit)
        ApplyStage(unit, layout);
    // Going from three units to one switches off units 1 and 2. Coordinate generation goes off
    // too, so that it is not left running on an unused unit.
    for (DWORD unit = units; unit < m_dwAppliedUnits; ++unit) {
        glActiveTexture(GL_TEXTURE0 + unit);
        glDisable(GL_TEXTURE_2D);
        glDisable(GL_TEXTURE_GEN_S);
        glDisable(GL_TEXTURE_GEN_T);
        glDisable(GL_TEXTURE_GEN_R);
    }
    glActiveTexture(GL_TEXTURE0);
    m_dwAppliedUnits = units;
    m_dwAppliedStageFvf = m_dwFvf;
    m_bStagesDirty = m_bTexturesDirty = false;
    m_pHolder->stagesDirty = false;
}

// Works on the active unit, so the caller selects it first. Filters and addressing belong to the
// stage in Direct3D, so they are handed over with every bind.
void Device::BindStageTexture(DWORD unit)
{
    const DWORD* ss = m_dwStageStates[unit];
    // GL_TEXTURE_2D stays enabled on a stage without a texture, and GL skips the unit's combiner
    // if the bound texture is incomplete. Binding the holder's own texture gives the stage
    // something to sample.
    if (!m_pTextures[unit]) {
        glBindTexture(GL_TEXTURE_2D, m_pHolder->whiteTexture);
        return;
    }
    const bool anisotropic = ss[D3DTSS_MINFILTER] == D3DTEXF_ANISOTROPIC || ss[D3DTSS_MAGFILTER] == D3DTEXF_ANISOTROPIC;
    const Texture::Sampler sampler = {
        MinFilter(ss[D3DTSS_MINFILTER], ss[D3DTSS_MIPFILTER], 2),
        MagFilter(ss[D3DTSS_MAGFILTER]),
        AddressMode(ss[D3DTSS_ADDRESSU]),
        AddressMode(ss[D3DTSS_ADDRESSV]),
        ss[D3DTSS_BORDERCOLOR],
        ss[D3DTSS_MAXMIPLEVEL],
        anisotropic ? static_cast<float>(std::clamp<DWORD>(ss[D3DTSS_MAXANISOTROPY], 1, 16)) : 1.0f};
    m_pTextures[unit]->Bind(sampler);
}

// Sets up one unit completely: texture, combiners, coordinate generation and texture matrix. It
// leaves this unit active, and ApplyStages goes back to unit 0 after the last.
void Device::ApplyStage(DWORD unit, const FvfLayout& layout)
{
    const DWORD* ss = m_dwStageStates[unit];
    glActiveTexture(GL_TEXTURE0 + unit);
    glEnable(GL_TEXTURE_2D);
    BindStageTexture(unit);
    const bool modulateAdd = m_pHolder->features.modulateAdd;
    const Combiner color = MapTextureOp(ss[D3DTSS_COLOROP], ss[D3DTSS_COLORARG0], ss[D3DTSS_COLORARG1],
                                        ss[D3DTSS_COLORARG2], false, modulateAdd);
    const Combiner alpha = MapTextureOp(ss[D3DTSS_ALPHAOP], ss[D3DTSS_ALPHAARG0], ss[D3DTSS_ALPHAARG1],
                                        ss[D3DTSS_ALPHAARG2], true, modulateAdd);
    if (!color.exact || !alpha.exact) {
        const std::string message = "Direct3D: texture operation " + std::to_string(ss[D3DTSS_COLOROP]) + "/" +
                                    std::to_string(ss[D3DTSS_ALPHAOP]) +
                                    " (or its arguments) has no GL form; a fallback is used";
        LogOnce(message.c_str());
    }
    if (ss[D3DTSS_RESULTARG] == D3DTA_TEMP)
        LogOnce("Direct3D: the TEMP result register is not supported");
    glTexEnvi(GL_TEXTURE_ENV, GL_TEXTURE_ENV_MODE, GL_COMBINE);
    SetCombiner(color, GL_COMBINE_RGB, GL_SRC0_RGB, GL_OPERAND0_RGB, GL_RGB_SCALE);
    SetCombiner(alpha, GL_COMBINE_ALPHA, GL_SRC0_ALPHA, GL_OPERAND0_ALPHA, GL_ALPHA_SCALE);
    float factor[4];
    ColorToFloats(m_dwRenderStates[D3DRS_TEXTUREFACTOR], factor);
    glTexEnvfv(GL_TEXTURE_ENV, GL_TEXTURE_ENV_COLOR, factor);
    // This bias belongs to the texture unit, not the texture object, so one texture bound to two
    // stages can have a different bias in each.
    glTexEnvf(GL_TEXTURE_FILTER_CONTROL, GL_TEXTURE_LOD_BIAS, DwordToFloat(ss[D3DTSS_MIPMAPLODBIAS]));

    // The state holds two values: the upper 16 bits choose generated coordinates and the lower 16
    // a set in the vertex. 0x00020001 means camera-space position with set number 1.
    const DWORD generation = ss[D3DTSS_TEXCOORDINDEX] & 0xFFFF0000;
    const GLenum coords[3] = {GL_S, GL_T, GL_R};
    const GLenum enables[3] = {GL_TEXTURE_GEN_S, GL_TEXTURE_GEN_T, GL_TEXTURE_GEN_R};
    GLint mode = 0;
    if (generation == D3DTSS_TCI_CAMERASPACENORMAL)
        mode = GL_NORMAL_MAP;
    else if (generation == D3DTSS_TCI_CAMERASPACEREFLECTIONVECTOR)
        mode = GL_REFLECTION_MAP;
    else if (generation == D3DTSS_TCI_CAMERASPACEPOSITION)
        mode = GL_EYE_LINEAR;
    if (mode == GL_EYE_LINEAR) {
        // Eye planes are taken through the modelview at the time they are given: identity planes in eye
        // space give the camera-space position.
        glMatrixMode(GL_MODELVIEW);
        // The real modelview is only set aside, because ApplyTransforms has already loaded it for
        // this draw.
        glPushMatrix();
        glLoadIdentity();
        const float planes[3][4] = {{1, 0, 0, 0}, {0, 1, 0, 0}, {0, 0, 1, 0}};
        for (int i = 0; i < 3; ++i)
            glTexGenfv(coords[i], GL_EYE_PLANE, planes[i]);
        glPopMatrix();
    }
    for (int i = 0; i < 3; ++i) {
        if (mode)
            glTexGeni(coords[i], GL_TEXTURE_GEN_MODE, mode);
        Enable(enables[i], mode != 0);
    }
    const DWORD set = ss[D3DTSS_TEXCOORDINDEX] & 0xFFFF;
    // Generated coordinates have three components. Otherwise the set's own size counts, and a set
    // the format lacks is treated as having two.
    const UINT dims = generation ? 3 : set < layout.texCount ? layout.texDims[set] : 2;
    bool supported = true;
    const D3DMATRIX matrix =
        TextureMatrix(m_TextureTransforms[unit], ss[D3DTSS_TEXTURETRANSFORMFLAGS], dims, &supported);
    if (!supported)
        LogOnce("Direct3D: texture transform flags with no GL form; the matrix is used as it is");
    glMatrixMode(GL_TEXTURE);
    glLoadMatrixf(&matrix.m[0][0]);
    glMatrixMode(GL_MODELVIEW);
}

// Skips the GL call when the array is already in the wanted state. *current must mirror GL
// exactly, and for texture coordinates glClientActiveTexture has to select the matching unit
// first.
void Device::SetClientState(GLenum array, bool enable, bool* current)
{
    if (*current == enable)
        return;
    if (enable)
        glEnableClientState(array);
    else
        glDisableClientState(array);
    *current = enable;
}

// Points GL's client arrays at the vertices. It must run after ApplyLighting and ApplyStages,
// whose results decide which arrays are on.
void Device::SetupArrays(const FvfLayout& layout, const BYTE* vertices, UINT vertexCount, UINT stride)
{
    // The same vertices in the same layout as the last draw need no new pointers.
    ArrayKey key{vertices, stride, m_dwFvf, m_nAppliedLighting, m_dwAppliedUnits, {}};
    // Each stage picks its coordinate set through this state, so the same vertices can need other
    // pointers when it changes.
    for (DWORD unit = 0; unit < kStages; ++unit)
        key.texIndex[unit] = m_dwStageStates[unit][D3DTSS_TEXCOORDINDEX];
    // Ordinary vertices are read at the draw call, so new contents at the same address need no new
    // pointers. Pre-transformed ones are excluded because their positions may be a converted copy,
    // which would be out of date.
    if (!layout.pretransformed && std::memcmp(&key, &m_AppliedArrays, sizeof key) == 0) {
        if (layout.diffuse < 0)
            glColor4f(1.0f, 1.0f, 1.0f, 1.0f);
        return;
    }
    m_AppliedArrays = key;
    const GLsizei step = static_cast<GLsizei>(stride);
    SetClientState(GL_VERTEX_ARRAY, true, &m_bArrays[0]);
    bool folded = false;
    if (layout.pretransformed) {
        // Direct3D interpolates pre-transformed vertices perspective-correctly by rhw: submit
        // (x, y, z, 1) / rhw whenever rhw is not 1.
        for (UINT i = 0; i < vertexCount && !folded; ++i) {
            float rhw;
            // The position is x, y, z, rhw, four floats from the start of the vertex, so rhw lies
            // at byte 12. The scan stops at the first value other than 1.
            std::memcpy(&rhw, vertices + static_cast<size_t>(i) * stride + 12, 4);
            folded = rhw != 1.0f;
        }
        if (folded) {
            // The copy lives in a member because GL reads it in the draw call, after this method
            // has returned.
            m_Positions.resize(static_cast<size_t>(vertexCount) * 4);
            for (UINT i = 0; i < vertexCount; ++i) {
                float v[4];
                std::memcpy(v, vertices + static_cast<size_t>(i) * stride, 16);
                // With x 100 and rhw 0.5, w is 2 and x is submitted as 200; GL's division by w
                // brings back 100. An rhw of zero, infinity or NaN counts as 1.
                const float w = (v[3] != 0.0f && std::isfinite(v[3])) ? 1.0f / v[3] : 1.0f;
                float* out = &m_Positions[static_cast<size_t>(i) * 4];
                out[0] = v[0] * w;
                out[1] = v[1] * w;
                out[2] = v[2] * w;
                out[3] = w;
            }
            glVertexPointer(4, GL_FLOAT, 0, m_Positions.data());
        }
    }
    // With every rhw equal to 1, three floats are enough: GL supplies w as 1 and the caller's
    // memory is used directly.
    if (!folded)
        glVertexPointer(3, GL_FLOAT, step, vertices);

    // Reads the packed key from ApplyLighting: 0 and 1 are unlit, 2 and above lit, and the lowest
    // bit is the colour sum.
    const bool lit = m_nAppliedLighting > 1;
    SetClientState(GL_NORMAL_ARRAY, lit && layout.normal >= 0, &m_bArrays[1]);
    if (lit && layout.normal >= 0)
        glNormalPointer(GL_FLOAT, step, vertices + layout.normal);
    SetClientState(GL_COLOR_ARRAY, layout.diffuse >= 0, &m_bArrays[2]);
    if (layout.diffuse >= 0)
        glColorPointer(GL_BGRA, GL_UNSIGNED_BYTE, step, vertices + layout.diffuse);
    else
        glColor4f(1.0f, 1.0f, 1.0f, 1.0f);  // no diffuse colour: opaque white
    const bool secondary = (m_nAppliedLighting & 1) != 0;
    SetClientState(GL_SECONDARY_COLOR_ARRAY, secondary, &m_bArrays[3]);
    if (secondary)
        glSecondaryColorPointer(GL_BGRA, GL_UNSIGNED_BYTE, step, vertices + layout.specular);

    for (DWORD unit = 0; unit < kStages; ++unit) {
        const DWORD index = m_dwStageStates[unit][D3DTSS_TEXCOORDINDEX];
        const DWORD set = index & 0xFFFF;
        // Generated coordinates need no array, and neither does a set the format lacks.
        const bool wanted = unit < m_dwAppliedUnits && (index & 0xFFFF0000) == 0 && set < layout.texCount;
        // Skips a unit that is both unused and already off. An unused unit whose array is still on
        // goes through once to be switched off.
        if (!wanted && !m_bTexArrays[unit] && unit >= m_dwAppliedUnits)
            continue;
        glClientActiveTexture(GL_TEXTURE0 + unit);
        SetClientState(GL_TEXTURE_COORD_ARRAY, wanted, &m_bTexArrays[unit]);
        if (wanted) {
            glTexCoordPointer(static_cast<GLint>(layout.texDims[set]), GL_FLOAT, step,
                              vertices + layout.texOffset[set]);
        } else if (unit < m_dwAppliedUnits) {
            // A set the format lacks reads as (0, 0).
            glMultiTexCoord4f(GL_TEXTURE0 + unit, 0.0f, 0.0f, 0.0f, 1.0f);
        }
    }
    glClientActiveTexture(GL_TEXTURE0);
}

}  // namespace d3d8
