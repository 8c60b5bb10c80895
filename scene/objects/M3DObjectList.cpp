/*
 * Keeps the 3DOs of one world in a single list that deletes them and whose order decides the
 * drawing order within a pass. MOs hold further pointers to the same 3DOs, so a removal has to
 * clear the MO's side as well, as MO::RemoveO does. In a frame, UpdateWorldMatrices runs after the
 * MOs have passed down their poses and before drawing, shadows, picking or overlap tests, which
 * use its matrices.
 */
#include "scene/objects/M3DObjectList.h"

#include <cstring>

#include "engine/render/GfxResource.h"
#include "engine/render/Model.h"
#include "engine/render/Nolt3D.h"
#include "engine/render/ShadowVolume.h"
#include "scene/objects/M3DObject.h"
#include "scene/objects/MO.h"

namespace {

// Passes from 10 up are drawn only when Render is asked for them by number.
const DWORD kFirstLateGroup = 10;
// A 3DO with exactly this VALUE takes part in no overlap.
const float kNeverOverlaps = 4.0f;
// Starting bound of Pick: a hit 3DO at or beyond this world z is ignored.
const float kPickFarZ = 9999.0f;

}  // namespace

int StrEqual(const char* a, const char* b) { return std::strcmp(a, b) == 0 ? 1 : 0; }

M3DObjectList::M3DObjectList(CGfxHandler* gfx, CShaderScriptLoader* shaders, Nolt3D* renderer,
                             M3DOMTagTypeList* tagTypes)
    : m_Objects(100), m_pGfx(gfx), m_pShaders(shaders), m_pRenderer(renderer), m_pTagTypes(tagTypes)
{}

M3DObjectList::~M3DObjectList() { DeleteAll(); }

// The model name "Billboard" is reserved and needs no resource; another unknown name returns null
// and creates nothing. The new 3DO has no tags, shader or shadow volume until LoadTags and
// SetShader are called.
M3DObject* M3DObjectList::Add(const char* name, const char* modelName, D3DXVECTOR3 posRel, MO* owner)
{
    bool billboard = StrEqual(modelName, "Billboard");
    CGfxResource* model = nullptr;
    if (!billboard) {
        model = m_pGfx ? m_pGfx->FindByName(modelName) : nullptr;
        if (!model)
            return nullptr;
    }
    auto* o = new M3DObject(m_pRenderer, owner);
    o->SetName(name);
    o->m_bBillboard = billboard ? 1 : 0;
    o->m_pModel = model;
    o->POSREL = posRel;
    Append(o);
    return o;
}

// Takes ownership. At the tail, the 3DO is drawn last within its pass.
void M3DObjectList::Append(M3DObject* o) { m_Objects.AddTail(o); }

// Deletes the 3DO too, but leaves the owner MO's list alone. A 3DO that is not in this list is
// ignored.
void M3DObjectList::Remove(M3DObject* o)
{
    auto pos = m_Objects.Find(o);
    if (!pos)
        return;
    m_Objects.RemoveAt(pos);
    delete o;
}

void M3DObjectList::DeleteAll()
{
    for (M3DObject* o : m_Objects)
        delete o;
    m_Objects.RemoveAll();
}

// At the head the 3DO is drawn first in its pass and found first by the searches.
void M3DObjectList::MoveToFront(M3DObject* o)
{
    m_Objects.RemoveValue(o);
    m_Objects.AddHead(o);
}

// Returns the first match. Since -1 marks a 3DO without ID, searching for -1 gives the first
// unnumbered one.
M3DObject* M3DObjectList::FindById(int id)
{
    for (M3DObject* o : m_Objects)
        if (o->ID == id)
            return o;
    return nullptr;
}

void M3DObjectList::ClearIds()
{
    for (M3DObject* o : m_Objects)
        o->ID = -1;
}

M3DObject* M3DObjectList::FindByName(const char* name)
{
    for (M3DObject* o : m_Objects)
        if (StrEqual(o->m_szName, name))
            return o;
    return nullptr;
}

// Hidden 3DOs are skipped, so their matrices and tag positions stay old until an update after they
// are shown again. The matrix comes before the tags, which are computed from it.
void M3DObjectList::UpdateWorldMatrices()
{
    for (M3DObject* o : m_Objects) {
        if (!o->VISIBLE)
            continue;
        o->UpdateWorldMatrix();
        o->UpdateTagTransforms();
    }
}

void M3DObjectList::SetShadowDirty(int value)
{
    for (M3DObject* o : m_Objects)
        o->m_bMoved = value;
}

void M3DObjectList::DrawGroup(double time, DWORD pass)
{
    for (M3DObject* o : m_Objects) {
        if (!o->VISIBLE || o->m_dwRenderPass != pass)
            continue;
        o->Render(m_nDebugDraw, time);
        ++m_nDrawnCount;
    }
}

// With visible 3DOs in passes 0, 3, 7 and 12, group 0 draws pass 0 and then walks passes 1 to 7;
// pass 12 waits for a call with group 12.
void M3DObjectList::Render(double time, DWORD group)
{
    if (group != 0) {
        DrawGroup(time, group);
        return;
    }
    // Group 0 stands for all passes below 10: pass 0 in the same walk that finds the highest pass.
    DWORD highest = 0;
    for (M3DObject* o : m_Objects) {
        if (!o->VISIBLE)
            continue;
        if (o->m_dwRenderPass == 0) {
            o->Render(m_nDebugDraw, time);
            ++m_nDrawnCount;
        } else if (o->m_dwRenderPass < kFirstLateGroup && o->m_dwRenderPass > highest) {
            highest = o->m_dwRenderPass;
        }
    }
    for (DWORD g = 1; g <= highest; ++g)
        DrawGroup(time, g);
}

// Counts volume faces in the stencil buffer, so it does nothing unless the depth format is D24S8.
// It leaves only the stencil counts; darkening the picture is a separate step.
void M3DObjectList::RenderShadowVolumes()
{
    m_nVolumesRebuilt = 0;
    if (!m_pRenderer || m_pRenderer->GetPresentParams()->AutoDepthStencilFormat != D3DFMT_D24S8)
        return;
    IDirect3DDevice8* device = m_pRenderer->GetDevice();
    ID3DXMatrixStack* stack = m_pRenderer->GetMatrixStack();
    SetStencilCountStates(device);
    for (M3DObject* o : m_Objects) {
        if (!o->VISIBLE || !o->m_bCastsShadow || o->m_bBillboard)
            continue;
        stack->Push();
        stack->LoadMatrix(&o->m_mWorld);
        device->SetTransform(D3DTS_WORLD, stack->GetTop());
        // Volumes are rebuilt only here, for visible casters that are marked; RebuildShadowVolume
        // clears the mark.
        if (o->m_bMoved) {
            o->RebuildShadowVolume();
            ++m_nVolumesRebuilt;
        }
        // Front faces add, back faces subtract; a mirrored 3DO turns its faces the other way.
        bool mirrored = o->IsMirrored() != 0;
        device->SetRenderState(D3DRS_STENCILPASS, D3DSTENCILOP_INCR);
        if (mirrored)
            device->SetRenderState(D3DRS_CULLMODE, D3DCULL_CW);
        o->RenderShadowVolume();
        device->SetRenderState(D3DRS_STENCILPASS, D3DSTENCILOP_DECR);
        // The second drawing must cull the faces the first one showed, so this is the opposite of
        // the mode used above.
        device->SetRenderState(D3DRS_CULLMODE, mirrored ? D3DCULL_CCW : D3DCULL_CW);
        o->RenderShadowVolume();
        device->SetRenderState(D3DRS_CULLMODE, D3DCULL_CCW);
        stack->Pop();
    }
    // Each Push has been matched by a Pop, so the top is again the matrix from before the loop.
    device->SetTransform(D3DTS_WORLD, stack->GetTop());
    device->SetRenderState(D3DRS_SHADEMODE, D3DSHADE_GOURAUD);
    device->SetRenderState(D3DRS_ZWRITEENABLE, TRUE);
    device->SetRenderState(D3DRS_STENCILENABLE, FALSE);
    device->SetRenderState(D3DRS_ALPHABLENDENABLE, FALSE);
}

// Among the 3DOs hit by the ray, the one whose own position has the smallest z wins, not the one
// with the nearest hit point: hits at z 5 and z 2 give the second. On equal z the earlier one in
// the list stays.
M3DObject* M3DObjectList::Pick(const D3DXVECTOR3* origin, const D3DXVECTOR3* direction)
{
    M3DObject* best = nullptr;
    float bestZ = kPickFarZ;
    for (M3DObject* o : m_Objects) {
        if (!o->VISIBLE || o->m_bBillboard || !o->HIT)
            continue;
        if (!o->IntersectRay(origin, direction))
            continue;
        if (o->m_vWorldPos.z < bestZ) {
            bestZ = o->m_vWorldPos.z;
            best = o;
        }
    }
    return best;
}

// The VALUE tests are exact float comparisons and come before the costlier model test. Both world
// matrices must be current.
int M3DObjectList::TestOverlap(M3DObject* a, M3DObject* b, float excludedValue)
{
    CModel* ma = a->GetModel();
    CModel* mb = b->GetModel();
    if (!ma || !mb)
        return 0;
    if (a->VALUE == excludedValue || b->VALUE == excludedValue)
        return 0;
    if (a->VALUE == kNeverOverlaps || b->VALUE == kNeverOverlaps)
        return 0;
    return ma->Intersects(a->m_mWorld, *mb, b->m_mWorld) ? 1 : 0;
}

int M3DObjectList::GetCount() const { return m_Objects.GetCount(); }

M3DObject* M3DObjectList::GetAt(int index) { return m_Objects.ValueAt(index); }
