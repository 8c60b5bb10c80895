/*
 * Sets up a Direct3D 8 device on an SDL window's OpenGL context and keeps its state. Creation runs
 * in a fixed order: make the context, query GL limits, apply the present parameters, then load the
 * default state, which depends on the back buffer size found just before; Reset repeats the last
 * two steps on the same context. State setters check their arguments and store the value in a
 * shadow copy without calling GL, raising dirty flags where the next draw has to resend something.
 * Clear, Present and Reset act at once, so they make the context current first. Bound textures and
 * buffers are held by reference until replaced, reset or destroyed.
 */
#include "d3d8/Device.h"

#include <SDL.h>

#include <algorithm>
#include <cstring>

#include "d3d8/Control.h"
#include "d3d8/Formats.h"

namespace d3d8 {

namespace {

// Render states are DWORDs, so float-valued ones are stored by bit pattern: 1.0f becomes
// 0x3F800000, not 1. Copying the bytes avoids the aliasing rules that a pointer cast would break.
DWORD FloatBits(float value)
{
    DWORD bits;
    std::memcpy(&bits, &value, sizeof bits);
    return bits;
}

D3DMATRIX Identity()
{
    D3DMATRIX m{};
    for (int i = 0; i < 4; ++i)
        m.m[i][i] = 1.0f;
    return m;
}

// Row-by-column product. With Direct3D's row vectors, a acts on a vertex before b does. The result
// has to start at zero because the inner loop adds into it.
D3DMATRIX Multiply(const D3DMATRIX& a, const D3DMATRIX& b)
{
    D3DMATRIX r{};
    for (int i = 0; i < 4; ++i)
        for (int j = 0; j < 4; ++j)
            for (int k = 0; k < 4; ++k)
                r.m[i][j] += a.m[i][k] * b.m[k][j];
    return r;
}

// Clear uses this to refuse a stencil clear when the requested depth format has no stencil bits,
// whatever the GL window really has.
bool HasStencil(D3DFORMAT format)
{
    return format == D3DFMT_D24S8 || format == D3DFMT_D15S1 || format == D3DFMT_D24X4S4;
}

// Makes a slot own one reference to its new value. The new object is referenced before the old one
// is released, so binding the object already in the slot cannot drop its last reference in
// between. Either side may be null.
template <class T>
void Rebind(T*& slot, T* value)
{
    if (value)
        value->AddRef();
    if (slot)
        slot->Release();
    slot = value;
}

}  // namespace

// The device keeps its parent alive with a reference, and registers itself in the holder through a
// plain pointer that the destructor has to clear.
Device::Device(IDirect3D8* parent, std::shared_ptr<ContextHolder> holder, DWORD behaviorFlags)
    : m_pParent(parent), m_pHolder(std::move(holder)), m_dwBehaviorFlags(behaviorFlags)
{
    m_pParent->AddRef();
    m_pHolder->device = this;
}

// Bindings go first, while the holder still points at this device. The holder is handed to
// textures and buffers as a shared pointer and may outlive the device, so its back pointer is
// cleared rather than left dangling.
Device::~Device()
{
    ReleaseBindings();
    m_pHolder->device = nullptr;
    m_pParent->Release();
}

// Returns null with *result set if the context or the present parameters fail. Until the device
// exists the local shared pointer alone owns the context holder, so an early return needs no
// explicit cleanup.
Device* Device::Create(IDirect3D8* parent, SDL_Window* window, DWORD behaviorFlags, D3DPRESENT_PARAMETERS* pp,
                       HRESULT* result)
{
    auto holder = std::make_shared<ContextHolder>();
    holder->window = window;
    holder->context = SDL_GL_CreateContext(window);
    if (!holder->context) {
        SDL_Log("Direct3D: no GL context on the window: %s", SDL_GetError());
        *result = D3DERR_NOTAVAILABLE;
        return nullptr;
    }
    // Both the stencil query below and the GL calls in InitGL act on the current context.
    holder->MakeCurrent();
    int stencilBits = 0;
    SDL_GL_GetAttribute(SDL_GL_STENCIL_SIZE, &stencilBits);
    // Only a warning: the device is still created, since a caller may never use stencil.
    if (stencilBits < 8)
        LogOnce("Direct3D: the window has no 8-bit stencil buffer; stencil tests will not work");
    Device* device = new Device(parent, holder, behaviorFlags);
    device->InitGL();
    *result = device->ApplyPresentParameters(pp);
    if (FAILED(*result)) {
        // Goes through the reference count, so the destructor also gives back the parent reference
        // and clears the holder's pointer.
        device->Release();
        return nullptr;
    }
    // Has to follow ApplyPresentParameters, because the depth default and the viewport are read
    // from the stored parameters.
    device->SetDefaultState();
    return device;
}

// One-time set-up that needs the context current. Reset does not repeat it, because the context
// and the settings made here survive a reset.
void Device::InitGL()
{
    GLint units = 0;
    glGetIntegerv(GL_MAX_TEXTURE_UNITS, &units);
    // Clamped to 1..kStages: a driver reporting 4 units gives 4, one reporting 16 gives 8, and a
    // failed query that leaves 0 gives 1.
    m_dwMaxUnits = std::min<DWORD>(kStages, static_cast<DWORD>(std::max(units, 1)));
    m_pHolder->features = DetectGLFeatures();
    FillCaps(&m_Caps, m_dwMaxUnits);
    // The override comes after FillCaps, which would otherwise overwrite it.
    if (Control().vertexShaderVersionSet)
        m_Caps.VertexShaderVersion = Control().vertexShaderVersion;
    if (!m_pHolder->features.anisotropy)
        m_Caps.MaxAnisotropy = 1;
    // Clockwise faces are front faces, as in Direct3D; the first vertex gives flat-shaded colour.
    glFrontFace(GL_CW);
    if (m_pHolder->features.provokingVertex)
        glProvokingVertex(GL_FIRST_VERTEX_CONVENTION);
    // Keeps the specular colour apart until after texturing, so that highlights are added to the
    // textured colour instead of being darkened by the texture.
    glLightModeli(GL_LIGHT_MODEL_COLOR_CONTROL, GL_SEPARATE_SPECULAR_COLOR);
    glHint(GL_PERSPECTIVE_CORRECTION_HINT, GL_NICEST);
    // Rows are tightly packed in both directions. With GL's default alignment of 4, a row of three
    // one-byte texels would be read as if padded to four bytes.
    glPixelStorei(GL_PACK_ALIGNMENT, 1);
    glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
    // Stages without a texture still run their operations in Direct3D: they sample opaque white.
    const unsigned char white[4] = {255, 255, 255, 255};
    glGenTextures(1, &m_pHolder->whiteTexture);
    glBindTexture(GL_TEXTURE_2D, m_pHolder->whiteTexture);
    // GL's default minifying filter expects mipmaps; this texture has one level and would be
    // incomplete, and so not sampled, without a plain filter.
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_NEAREST);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_NEAREST);
    glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA8, 1, 1, 0, GL_RGBA, GL_UNSIGNED_BYTE, white);
}

// Applies the window mode and swap interval, then writes the size really obtained into the
// caller's structure. Only a null pointer makes it fail; a refused full-screen mode is logged and
// the device carries on with the window as it is.
HRESULT Device::ApplyPresentParameters(D3DPRESENT_PARAMETERS* pp)
{
    if (!pp)
        return D3DERR_INVALIDCALL;
    SDL_Window* window = m_pHolder->window;
    if (!pp->Windowed) {
        SDL_DisplayMode mode{};
        SDL_DisplayMode wanted{};
        wanted.w = static_cast<int>(pp->BackBufferWidth);
        wanted.h = static_cast<int>(pp->BackBufferHeight);
        // SDL returns a negative index on error, in which case the first display is used.
        const int display = std::max(0, SDL_GetWindowDisplayIndex(window));
        // A new size takes effect in a window; the mode then goes full screen.
        if (SDL_GetWindowFlags(window) & SDL_WINDOW_FULLSCREEN)
            SDL_SetWindowFullscreen(window, 0);
        SDL_SetWindowSize(window, wanted.w, wanted.h);
        // With no mode large enough SDL returns null, and the window keeps the display mode it
        // had.
        if (SDL_GetClosestDisplayMode(display, &wanted, &mode))
            SDL_SetWindowDisplayMode(window, &mode);
        if (SDL_SetWindowFullscreen(window, SDL_WINDOW_FULLSCREEN) != 0)
            SDL_Log("Direct3D: full screen refused: %s", SDL_GetError());
    } else if (SDL_GetWindowFlags(window) & SDL_WINDOW_FULLSCREEN) {
        SDL_SetWindowFullscreen(window, 0);
    }
    // Windowed devices never wait for the retrace. In full screen, the immediate and default
    // intervals do not wait either; any other interval, including one of two or more retraces,
    // becomes a swap interval of 1.
    const bool vsync = !pp->Windowed && pp->FullScreen_PresentationInterval != D3DPRESENT_INTERVAL_IMMEDIATE &&
                       pp->FullScreen_PresentationInterval != D3DPRESENT_INTERVAL_DEFAULT;
    SDL_GL_SetSwapInterval(vsync ? 1 : 0);
    // The back buffer is the window's drawable; its size is written back as Direct3D does for a
    // windowed device whose size was left 0.
    int width = 0, height = 0;
    // Measured in pixels, which on a high-density display can exceed the window size in screen
    // units.
    SDL_GL_GetDrawableSize(window, &width, &height);
    // A full-screen mode the display would not take leaves the window at another size: the back
    // buffer is what the window really has, and the caller learns it here.
    if (!pp->Windowed &&
        (pp->BackBufferWidth != static_cast<UINT>(width) || pp->BackBufferHeight != static_cast<UINT>(height)))
        LogOnce("Direct3D: the full-screen mode was not taken; the back buffer has the window's size");
    pp->BackBufferWidth = static_cast<UINT>(width);
    pp->BackBufferHeight = static_cast<UINT>(height);
    if (pp->BackBufferCount == 0)
        pp->BackBufferCount = 1;
    // Stored after the corrections, so viewport checks, clears and GetDisplayMode use the real
    // size. If 800x600 was asked for but the drawable is 1024x768, viewports up to 1024x768 are
    // accepted.
    m_Pp = *pp;
    return S_OK;
}

// Loads the defaults into the shadow copy only and marks the state for resending; no GL call is
// made here. Needs m_Pp to be up to date.
void Device::SetDefaultState()
{
    DWORD* rs = m_dwRenderStates;
    // States not named below default to zero, which also stands for FALSE and for 0.0f in the
    // float-valued ones.
    std::fill(rs, rs + kRenderStateCount, 0);
    // Depth testing starts enabled only when the device was asked for its own depth buffer.
    rs[D3DRS_ZENABLE] = m_Pp.EnableAutoDepthStencil ? D3DZB_TRUE : D3DZB_FALSE;
    rs[D3DRS_FILLMODE] = D3DFILL_SOLID;
    rs[D3DRS_SHADEMODE] = D3DSHADE_GOURAUD;
    rs[D3DRS_ZWRITEENABLE] = TRUE;
    rs[D3DRS_LASTPIXEL] = TRUE;
    rs[D3DRS_SRCBLEND] = D3DBLEND_ONE;
    rs[D3DRS_DESTBLEND] = D3DBLEND_ZERO;
    rs[D3DRS_CULLMODE] = D3DCULL_CCW;
    rs[D3DRS_ZFUNC] = D3DCMP_LESSEQUAL;
    rs[D3DRS_ALPHAFUNC] = D3DCMP_ALWAYS;
    rs[D3DRS_FOGSTART] = FloatBits(0.0f);
    rs[D3DRS_FOGEND] = FloatBits(1.0f);
    rs[D3DRS_FOGDENSITY] = FloatBits(1.0f);
    rs[D3DRS_STENCILFAIL] = rs[D3DRS_STENCILZFAIL] = rs[D3DRS_STENCILPASS] = D3DSTENCILOP_KEEP;
    rs[D3DRS_STENCILFUNC] = D3DCMP_ALWAYS;
    rs[D3DRS_STENCILMASK] = rs[D3DRS_STENCILWRITEMASK] = 0xFFFFFFFF;
    rs[D3DRS_TEXTUREFACTOR] = 0xFFFFFFFF;
    rs[D3DRS_CLIPPING] = TRUE;
    rs[D3DRS_LIGHTING] = TRUE;
    rs[D3DRS_COLORVERTEX] = TRUE;
    rs[D3DRS_LOCALVIEWER] = TRUE;
    rs[D3DRS_DIFFUSEMATERIALSOURCE] = D3DMCS_COLOR1;
    rs[D3DRS_SPECULARMATERIALSOURCE] = D3DMCS_COLOR2;
    rs[D3DRS_AMBIENTMATERIALSOURCE] = D3DMCS_MATERIAL;
    rs[D3DRS_EMISSIVEMATERIALSOURCE] = D3DMCS_MATERIAL;
    rs[D3DRS_SOFTWAREVERTEXPROCESSING] = (m_dwBehaviorFlags & D3DCREATE_SOFTWARE_VERTEXPROCESSING) ? TRUE : FALSE;
    rs[D3DRS_POINTSIZE] = FloatBits(1.0f);
    rs[D3DRS_POINTSCALE_A] = FloatBits(1.0f);
    rs[D3DRS_MULTISAMPLEANTIALIAS] = TRUE;
    rs[D3DRS_MULTISAMPLEMASK] = 0xFFFFFFFF;
    rs[D3DRS_PATCHSEGMENTS] = FloatBits(1.0f);
    rs[D3DRS_POINTSIZE_MAX] = FloatBits(64.0f);
    // One bit for each of red, green, blue and alpha: all four channels are written.
    rs[D3DRS_COLORWRITEENABLE] = 0xF;
    rs[D3DRS_BLENDOP] = D3DBLENDOP_ADD;

    for (DWORD stage = 0; stage < kStages; ++stage) {
        DWORD* ss = m_dwStageStates[stage];
        std::fill(ss, ss + kStageStateCount, 0);
        // Only stage 0 starts active, multiplying its texture by the current colour. The disabled
        // operation at stage 1 ends the cascade.
        ss[D3DTSS_COLOROP] = stage == 0 ? D3DTOP_MODULATE : D3DTOP_DISABLE;
        ss[D3DTSS_COLORARG1] = D3DTA_TEXTURE;
        ss[D3DTSS_COLORARG2] = D3DTA_CURRENT;
        ss[D3DTSS_ALPHAOP] = stage == 0 ? D3DTOP_SELECTARG1 : D3DTOP_DISABLE;
        ss[D3DTSS_ALPHAARG1] = D3DTA_TEXTURE;
        ss[D3DTSS_ALPHAARG2] = D3DTA_CURRENT;
        // Stage n starts with texture coordinate set n.
        ss[D3DTSS_TEXCOORDINDEX] = stage;
        ss[D3DTSS_ADDRESSU] = ss[D3DTSS_ADDRESSV] = ss[D3DTSS_ADDRESSW] = D3DTADDRESS_WRAP;
        ss[D3DTSS_MAGFILTER] = D3DTEXF_POINT;
        ss[D3DTSS_MINFILTER] = D3DTEXF_POINT;
        ss[D3DTSS_MIPFILTER] = D3DTEXF_NONE;
        ss[D3DTSS_MAXANISOTROPY] = 1;
        ss[D3DTSS_TEXTURETRANSFORMFLAGS] = D3DTTFF_DISABLE;
        ss[D3DTSS_COLORARG0] = ss[D3DTSS_ALPHAARG0] = ss[D3DTSS_RESULTARG] = D3DTA_CURRENT;
        m_TextureTransforms[stage] = Identity();
    }
    m_World = m_View = m_Projection = Identity();
    // Covers the whole back buffer with the full depth range; after a reset this is the new size.
    m_Viewport = {0, 0, m_Pp.BackBufferWidth, m_Pp.BackBufferHeight, 0.0f, 1.0f};
    // The material a new device starts with: white diffuse, mid-grey ambient, no specular or emission.
    m_Material = {};
    m_Material.Diffuse = {1.0f, 1.0f, 1.0f, 1.0f};
    m_Material.Ambient = {0.5f, 0.5f, 0.5f, 1.0f};
    m_Lights.clear();
    // A reset therefore also unbinds textures and buffers and gives up the device's references to
    // them.
    ReleaseBindings();
    m_dwFvf = 0;
    m_bRenderStatesDirty = m_bProjectionDirty = m_bModelViewDirty = m_bLightsDirty = m_bMaterialDirty = true;
    m_bViewportDirty = m_bStagesDirty = true;
    // -1 matches no real mode, so the next comparison with the wanted mode differs and the state
    // is sent again.
    m_nAppliedPretransformed = m_nAppliedLighting = -1;
    m_dwAppliedStageFvf = 0xFFFFFFFF;
    m_dwAppliedUnits = kStages;
}

// Used by both the destructor and the reset to defaults. The template argument is spelled out
// because T cannot be deduced from nullptr.
void Device::ReleaseBindings()
{
    for (Texture*& texture : m_pTextures)
        Rebind<Texture>(texture, nullptr);
    Rebind<VertexBuffer>(m_pStream, nullptr);
    Rebind<IndexBuffer>(m_pIndices, nullptr);
}

// The answer comes from the adapter control, the same value that Present and Reset consult, so a
// lost device behaves consistently across the three.
HRESULT Device::TestCooperativeLevel() { return Control().cooperativeLevel; }

HRESULT Device::GetDeviceCaps(D3DCAPS8* caps)
{
    if (!caps)
        return D3DERR_INVALIDCALL;
    *caps = m_Caps;
    return S_OK;
}

// Describes the back buffer rather than asking the display, and gives the refresh rate as 0.
HRESULT Device::GetDisplayMode(D3DDISPLAYMODE* mode)
{
    if (!mode)
        return D3DERR_INVALIDCALL;
    *mode = {m_Pp.BackBufferWidth, m_Pp.BackBufferHeight, 0, m_Pp.BackBufferFormat};
    return S_OK;
}

// Fails while the device is lost, and on injected failures, without touching the window or the
// state. On success the state returns to its defaults, so a caller has to set its own states and
// bindings again.
HRESULT Device::Reset(D3DPRESENT_PARAMETERS* pp)
{
    if (!pp)
        return D3DERR_INVALIDCALL;
    AdapterControl& control = Control();
    // Tested before the injected failures, so calls made while the device is lost do not use them
    // up. With failReset at 2 and the device not lost, two calls fail and the third goes through.
    if (control.cooperativeLevel == D3DERR_DEVICELOST)
        return D3DERR_DEVICELOST;
    if (control.failReset > 0) {
        --control.failReset;
        return D3DERR_INVALIDCALL;
    }
    MakeCurrent();
    const HRESULT result = ApplyPresentParameters(pp);
    if (FAILED(result))
        return result;
    // Only a successful reset ends the not-reset condition.
    if (control.cooperativeLevel == D3DERR_DEVICENOTRESET)
        control.cooperativeLevel = S_OK;
    // A scene left open before the reset does not block the next BeginScene.
    m_bInScene = false;
    SetDefaultState();
    return S_OK;
}

// The source and destination rectangles and the window override are ignored: the whole back buffer
// goes to the device's own window. A device waiting for a reset is reported as lost too, and
// nothing is swapped.
HRESULT Device::Present(const RECT*, const RECT*, HWND, const void*)
{
    if (Control().cooperativeLevel == D3DERR_DEVICELOST || Control().cooperativeLevel == D3DERR_DEVICENOTRESET)
        return D3DERR_DEVICELOST;
    MakeCurrent();
    SDL_GL_SwapWindow(m_pHolder->window);
    return S_OK;
}

// The output is cleared before the other checks, so a failed call leaves null there. A level count
// of 0 asks for the full mip chain, and a larger count than the chain has is cut down to it.
HRESULT Device::CreateTexture(UINT width, UINT height, UINT levels, DWORD usage, D3DFORMAT format, D3DPOOL pool,
                              IDirect3DTexture8** texture)
{
    if (!texture)
        return D3DERR_INVALIDCALL;
    *texture = nullptr;
    if (width == 0 || height == 0 || width > m_Caps.MaxTextureWidth || height > m_Caps.MaxTextureHeight ||
        !DescribeFormat(format).supported)
        return D3DERR_INVALIDCALL;
    const UINT full = FullMipCount(width, height);
    *texture = new Texture(m_pHolder, width, height, levels == 0 ? full : std::min(levels, full), usage, format, pool);
    return S_OK;
}

HRESULT Device::CreateVertexBuffer(UINT length, DWORD usage, DWORD fvf, D3DPOOL pool,
                                   IDirect3DVertexBuffer8** vertexBuffer)
{
    if (!vertexBuffer)
        return D3DERR_INVALIDCALL;
    *vertexBuffer = nullptr;
    if (length == 0)
        return D3DERR_INVALIDCALL;
    // Allocation failure is turned into a result code, so callers see no exception from this
    // interface.
    try {
        *vertexBuffer = new VertexBuffer(m_pHolder, length, usage, fvf, pool);
    } catch (const std::bad_alloc&) {
        return E_OUTOFMEMORY;
    }
    return S_OK;
}

HRESULT Device::CreateIndexBuffer(UINT length, DWORD usage, D3DFORMAT format, D3DPOOL pool,
                                  IDirect3DIndexBuffer8** indexBuffer)
{
    if (!indexBuffer)
        return D3DERR_INVALIDCALL;
    *indexBuffer = nullptr;
    // Only 16-bit and 32-bit indices are accepted, and an empty buffer is refused.
    if (length == 0 || (format != D3DFMT_INDEX16 && format != D3DFMT_INDEX32))
        return D3DERR_INVALIDCALL;
    try {
        *indexBuffer = new IndexBuffer(m_pHolder, length, usage, format, pool);
    } catch (const std::bad_alloc&) {
        return E_OUTOFMEMORY;
    }
    return S_OK;
}

// Scenes do not nest: a second call before EndScene fails and leaves the first scene open.
HRESULT Device::BeginScene()
{
    if (m_bInScene)
        return D3DERR_INVALIDCALL;
    m_bInScene = true;
    return S_OK;
}

HRESULT Device::EndScene()
{
    if (!m_bInScene)
        return D3DERR_INVALIDCALL;
    m_bInScene = false;
    return S_OK;
}

// Clears the requested buffers at once, inside the viewport. The checks come before any GL call,
// so a refused clear changes nothing.
HRESULT Device::Clear(DWORD count, const D3DRECT* rects, DWORD flags, D3DCOLOR color, float z, DWORD stencil)
{
    if ((flags & (D3DCLEAR_ZBUFFER | D3DCLEAR_STENCIL)) && !m_Pp.EnableAutoDepthStencil)
        return D3DERR_INVALIDCALL;
    if ((flags & D3DCLEAR_STENCIL) && !HasStencil(m_Pp.AutoDepthStencilFormat))
        return D3DERR_INVALIDCALL;
    if (count > 0 && !rects)
        return D3DERR_INVALIDCALL;
    MakeCurrent();
    GLbitfield bits = 0;
    if (flags & D3DCLEAR_TARGET) {
        float c[4];
        ColorToFloats(color, c);
        glClearColor(c[0], c[1], c[2], c[3]);
        // glClear obeys the write masks, so a mask left by an earlier draw would keep parts of the
        // buffer from being cleared. The depth and stencil masks are opened below for the same
        // reason.
        glColorMask(GL_TRUE, GL_TRUE, GL_TRUE, GL_TRUE);
        bits |= GL_COLOR_BUFFER_BIT;
    }
    if (flags & D3DCLEAR_ZBUFFER) {
        glClearDepth(std::clamp(z, 0.0f, 1.0f));
        glDepthMask(GL_TRUE);
        bits |= GL_DEPTH_BUFFER_BIT;
    }
    if (flags & D3DCLEAR_STENCIL) {
        // The stencil buffer is treated as 8 bits deep, so higher bits are dropped: 0x1FF clears
        // to 0xFF.
        glClearStencil(static_cast<GLint>(stencil & 0xFF));
        glStencilMask(0xFF);
        bits |= GL_STENCIL_BUFFER_BIT;
    }
    // GL clears through the scissor box only; Direct3D clears the viewport or the rectangles within it.
    const LONG height = static_cast<LONG>(m_Pp.BackBufferHeight);
    const LONG vx1 = static_cast<LONG>(m_Viewport.X), vy1 = static_cast<LONG>(m_Viewport.Y);
    const LONG vx2 = vx1 + static_cast<LONG>(m_Viewport.Width), vy2 = vy1 + static_cast<LONG>(m_Viewport.Height);
    glEnable(GL_SCISSOR_TEST);
    const D3DRECT whole = {vx1, vy1, vx2, vy2};
    // With no rectangles the loop still runs once, over the whole viewport.
    for (DWORD i = 0; i < std::max<DWORD>(count, 1); ++i) {
        const D3DRECT& r = count ? rects[i] : whole;
        // A rectangle is cut to the viewport: with a viewport spanning x 100 to 300, one spanning
        // 50 to 150 clears 100 to 150.
        const LONG x1 = std::max(r.x1, vx1), y1 = std::max(r.y1, vy1);
        const LONG x2 = std::min(r.x2, vx2), y2 = std::min(r.y2, vy2);
        // Nothing is left after cutting. Skipping it matters, because glScissor rejects a negative
        // size.
        if (x2 <= x1 || y2 <= y1)
            continue;
        // GL counts rows from the bottom. In a 600-row back buffer, rows 100 to 150 from the top
        // become a box starting at 450 with height 50.
        glScissor(x1, height - y2, x2 - x1, y2 - y1);
        glClear(bits);
    }
    glDisable(GL_SCISSOR_TEST);
    m_bRenderStatesDirty = true;  // the write masks are put back at the next draw
    return S_OK;
}

// Stores the matrix and marks what depends on it. Unknown states fail.
HRESULT Device::SetTransform(D3DTRANSFORMSTATETYPE state, const D3DMATRIX* matrix)
{
    if (!matrix)
        return D3DERR_INVALIDCALL;
    if (state == D3DTS_WORLD) {
        m_World = *matrix;
        m_bModelViewDirty = true;
    } else if (state == D3DTS_VIEW) {
        m_View = *matrix;
        // GL converts light positions and directions to eye space when they are set, so a new view
        // matrix means sending the lights again. A new world matrix does not.
        m_bModelViewDirty = m_bLightsDirty = true;
    } else if (state == D3DTS_PROJECTION) {
        m_Projection = *matrix;
        m_bProjectionDirty = true;
    } else if (state >= D3DTS_TEXTURE0 && state <= D3DTS_TEXTURE7) {
        m_TextureTransforms[state - D3DTS_TEXTURE0] = *matrix;
        m_bStagesDirty = true;
    } else if (state > D3DTS_WORLD && state <= D3DTS_WORLDMATRIX(255)) {
        // The call still reports success although the matrix is not stored.
        LogOnce("Direct3D: vertex blending matrices are not supported; WORLDMATRIX(n > 0) is ignored");
    } else {
        return D3DERR_INVALIDCALL;
    }
    return S_OK;
}

HRESULT Device::GetTransform(D3DTRANSFORMSTATETYPE state, D3DMATRIX* matrix)
{
    if (!matrix)
        return D3DERR_INVALIDCALL;
    if (state == D3DTS_WORLD)
        *matrix = m_World;
    else if (state == D3DTS_VIEW)
        *matrix = m_View;
    else if (state == D3DTS_PROJECTION)
        *matrix = m_Projection;
    else if (state >= D3DTS_TEXTURE0 && state <= D3DTS_TEXTURE7)
        *matrix = m_TextureTransforms[state - D3DTS_TEXTURE0];
    else
        return D3DERR_INVALIDCALL;
    return S_OK;
}

// The given matrix goes on the left, so it acts on vertices before the current one. Storing
// through SetTransform raises the right dirty flags.
HRESULT Device::MultiplyTransform(D3DTRANSFORMSTATETYPE state, const D3DMATRIX* matrix)
{
    D3DMATRIX current;
    if (!matrix || FAILED(GetTransform(state, &current)))
        return D3DERR_INVALIDCALL;
    const D3DMATRIX product = Multiply(*matrix, current);
    return SetTransform(state, &product);
}

// The viewport has to lie wholly inside the back buffer. For a width of 640 and a viewport 400
// wide, X may be at most 240; testing the width first keeps that subtraction from wrapping. The
// depth test is written as a negated condition so that NaN fails it.
HRESULT Device::SetViewport(const D3DVIEWPORT8* viewport)
{
    // Compared without adding, so that no sum of two 32-bit fields can wrap.
    if (!viewport || viewport->Width == 0 || viewport->Height == 0 || viewport->Width > m_Pp.BackBufferWidth ||
        viewport->X > m_Pp.BackBufferWidth - viewport->Width || viewport->Height > m_Pp.BackBufferHeight ||
        viewport->Y > m_Pp.BackBufferHeight - viewport->Height ||
        !(viewport->MinZ >= 0.0f && viewport->MaxZ <= 1.0f && viewport->MinZ <= viewport->MaxZ))
        return D3DERR_INVALIDCALL;
    m_Viewport = *viewport;
    m_bViewportDirty = true;
    return S_OK;
}

HRESULT Device::GetViewport(D3DVIEWPORT8* viewport)
{
    if (!viewport)
        return D3DERR_INVALIDCALL;
    *viewport = m_Viewport;
    return S_OK;
}

HRESULT Device::SetMaterial(const D3DMATERIAL8* material)
{
    if (!material)
        return D3DERR_INVALIDCALL;
    m_Material = *material;
    m_bMaterialDirty = true;
    return S_OK;
}

HRESULT Device::GetMaterial(D3DMATERIAL8* material)
{
    if (!material)
        return D3DERR_INVALIDCALL;
    *material = m_Material;
    return S_OK;
}

// A new light starts disabled, while replacing an existing one keeps its enabled state.
HRESULT Device::SetLight(DWORD index, const D3DLIGHT8* light)
{
    if (!light || light->Type < D3DLIGHT_POINT || light->Type > D3DLIGHT_DIRECTIONAL)
        return D3DERR_INVALIDCALL;
    auto found = m_Lights.find(index);
    if (found == m_Lights.end())
        m_Lights[index] = {*light, false};
    else
        found->second.light = *light;
    m_bLightsDirty = true;
    return S_OK;
}

HRESULT Device::GetLight(DWORD index, D3DLIGHT8* light)
{
    auto found = m_Lights.find(index);
    if (!light || found == m_Lights.end())
        return D3DERR_INVALIDCALL;
    *light = found->second.light;
    return S_OK;
}

// Creates the slot even when asked to disable, so GetLight and GetLightEnable succeed for that
// index afterwards.
HRESULT Device::LightEnable(DWORD index, BOOL enable)
{
    auto found = m_Lights.find(index);
    if (found == m_Lights.end()) {
        // Enabling a light never set gives Direct3D's default light: white, directional along +z.
        D3DLIGHT8 light{};
        light.Type = D3DLIGHT_DIRECTIONAL;
        light.Diffuse = {1.0f, 1.0f, 1.0f, 0.0f};
        light.Direction = {0.0f, 0.0f, 1.0f};
        found = m_Lights.emplace(index, LightSlot{light, false}).first;
    }
    found->second.enabled = enable != FALSE;
    m_bLightsDirty = true;
    return S_OK;
}

HRESULT Device::GetLightEnable(DWORD index, BOOL* enable)
{
    auto found = m_Lights.find(index);
    if (!enable || found == m_Lights.end())
        return D3DERR_INVALIDCALL;
    *enable = found->second.enabled ? TRUE : FALSE;
    return S_OK;
}

// Setting the value already held returns early, so redundant calls cause no resending. Otherwise
// only the group that depends on the state is marked.
HRESULT Device::SetRenderState(D3DRENDERSTATETYPE state, DWORD value)
{
    if (state >= kRenderStateCount)
        return D3DERR_INVALIDCALL;
    if (m_dwRenderStates[state] == value)
        return S_OK;
    m_dwRenderStates[state] = value;
    switch (state) {
        case D3DRS_LIGHTING:
        case D3DRS_COLORVERTEX:
        case D3DRS_DIFFUSEMATERIALSOURCE:
        case D3DRS_AMBIENTMATERIALSOURCE:
        case D3DRS_EMISSIVEMATERIALSOURCE:
        case D3DRS_SPECULARMATERIALSOURCE:
            // These decide whether lighting runs and where material colours come from. Forgetting
            // the applied mode makes the next draw work it out again.
            m_nAppliedLighting = -1;
            break;
        case D3DRS_SPECULARENABLE:
            m_bMaterialDirty = true;
            m_bRenderStatesDirty = true;
            break;
        case D3DRS_TEXTUREFACTOR:
            // GL keeps the constant colour in each unit's texture environment, so it is sent with
            // the stages.
            m_bStagesDirty = true;
            break;
        default:
            m_bRenderStatesDirty = true;
            break;
    }
    return S_OK;
}

HRESULT Device::GetRenderState(D3DRENDERSTATETYPE state, DWORD* value)
{
    if (!value || state >= kRenderStateCount)
        return D3DERR_INVALIDCALL;
    *value = m_dwRenderStates[state];
    return S_OK;
}

// The caller receives its own reference and has to release it. An empty stage gives null with
// success.
HRESULT Device::GetTexture(DWORD stage, IDirect3DBaseTexture8** texture)
{
    if (!texture || stage >= kStages)
        return D3DERR_INVALIDCALL;
    *texture = m_pTextures[stage];
    if (*texture)
        (*texture)->AddRef();
    return S_OK;
}

HRESULT Device::SetTexture(DWORD stage, IDirect3DBaseTexture8* texture)
{
    if (stage >= kStages)
        return D3DERR_INVALIDCALL;
    // The cast is unchecked, so the texture has to be one made by this layer. Null unbinds the
    // stage.
    Texture* ours = static_cast<Texture*>(texture);
    if (m_pTextures[stage] != ours) {
        Rebind(m_pTextures[stage], ours);
        m_bTexturesDirty = true;
    }
    return S_OK;
}

HRESULT Device::GetTextureStageState(DWORD stage, D3DTEXTURESTAGESTATETYPE type, DWORD* value)
{
    if (!value || stage >= kStages || type >= kStageStateCount)
        return D3DERR_INVALIDCALL;
    *value = m_dwStageStates[stage][type];
    return S_OK;
}

// All kStages stages accept values, even those beyond the units the GL driver offers.
HRESULT Device::SetTextureStageState(DWORD stage, D3DTEXTURESTAGESTATETYPE type, DWORD value)
{
    if (stage >= kStages || type >= kStageStateCount)
        return D3DERR_INVALIDCALL;
    if (m_dwStageStates[stage][type] != value) {
        m_dwStageStates[stage][type] = value;
        m_bStagesDirty = true;
    }
    return S_OK;
}

// An invalid code is refused and the previous vertex format stays in force.
HRESULT Device::SetVertexShader(DWORD handle)
{
    // Only fixed-function vertex formats exist here: the handle is the FVF code.
    if (!DecodeFvf(handle).valid)
        return D3DERR_INVALIDCALL;
    m_dwFvf = handle;
    return S_OK;
}

HRESULT Device::GetVertexShader(DWORD* handle)
{
    if (!handle)
        return D3DERR_INVALIDCALL;
    *handle = m_dwFvf;
    return S_OK;
}

// Only stream 0 exists. Null unbinds the buffer, and the stride is stored unchecked.
HRESULT Device::SetStreamSource(UINT streamNumber, IDirect3DVertexBuffer8* streamData, UINT stride)
{
    if (streamNumber != 0)
        return D3DERR_INVALIDCALL;
    Rebind(m_pStream, static_cast<VertexBuffer*>(streamData));
    m_nStreamStride = stride;
    return S_OK;
}

HRESULT Device::GetStreamSource(UINT streamNumber, IDirect3DVertexBuffer8** streamData, UINT* stride)
{
    if (streamNumber != 0 || !streamData || !stride)
        return D3DERR_INVALIDCALL;
    *streamData = m_pStream;
    if (m_pStream)
        m_pStream->AddRef();
    *stride = m_nStreamStride;
    return S_OK;
}

// The base vertex belongs to the index binding, so both are replaced together.
HRESULT Device::SetIndices(IDirect3DIndexBuffer8* indexData, UINT baseVertexIndex)
{
    Rebind(m_pIndices, static_cast<IndexBuffer*>(indexData));
    m_nBaseVertex = baseVertexIndex;
    return S_OK;
}

HRESULT Device::GetIndices(IDirect3DIndexBuffer8** indexData, UINT* baseVertexIndex)
{
    if (!indexData || !baseVertexIndex)
        return D3DERR_INVALIDCALL;
    *indexData = m_pIndices;
    if (m_pIndices)
        m_pIndices->AddRef();
    *baseVertexIndex = m_nBaseVertex;
    return S_OK;
}

}  // namespace d3d8
