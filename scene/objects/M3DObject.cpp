/*
 * Turns a model resource and a pose into something that can be drawn, ray-tested, shadowed and
 * snapped to its neighbours. The owner's MO::UpdateOs fills in the position, rotation and
 * inherited scale, UpdateWorldMatrix folds them into m_mWorld, and tag transforms, drawing, ray
 * tests and shadow building read that matrix. The matrix therefore has to be rebuilt after a pose
 * change and before those calls. Tags link in pairs, each end pointing to the other, so both ends
 * are cleared together. Drawing code changes device render states and puts back fixed values
 * afterwards, so later draws start from the same states.
 */
#include "scene/objects/M3DObject.h"

#include "engine/core/VectorMath.h"

#include <strings.h>

#include <algorithm>
#include <cmath>
#include <cstring>

#include "engine/render/Frustum.h"
#include "engine/render/GfxResource.h"
#include "engine/render/Model.h"
#include "engine/render/Nolt3D.h"
#include "engine/render/Shader.h"
#include "engine/render/ShadowVolume.h"
#include "engine/script/ScriptFile.h"
#include "scene/objects/M3DOMTagTypeList.h"
#include "scene/objects/SceneText.h"

namespace {

// For unit directions this is the cosine of about 154 degrees, so two tags may deviate by about 26
// degrees from pointing exactly at each other.
const float kFacingDot = -0.9f;
// In world space and not of unit length (about 1.19), so its length also enters the vector that
// RebuildShadowVolume computes.
const D3DXVECTOR3 LIGHT_DIRECTION(0.4f, -0.5f, 1.0f);
const D3DCOLOR kDebugColour = 0xFFFFFF00;
const D3DCOLOR kBillboardColour = 0xFFFFFFFF;
const unsigned kDebugSphereSegments = 32;

}  // namespace

// The matrix is set here because a default-constructed D3DXMATRIX has undefined contents; most
// other fields have initialisers in the class.
M3DObject::M3DObject(Nolt3D* renderer, MO* owner) : m_pRenderer(renderer), m_pOwner(owner)
{
    D3DXMatrixIdentity(&m_mWorld);
}

// Tags still snapped to another 3DO are freed first, so the partner never keeps a pointer into a
// deleted tag array.
M3DObject::~M3DObject()
{
    FreeOwnShader();
    DisconnectTags();
    delete[] m_pTags;
    // m_pModel is not deleted: clones hold the same resource pointer, so the 3DO only borrows it.
    delete m_pShadowVolume;
}

// Deletes the shader only if it is the private copy. m_pShader itself keeps its old value, so a
// caller that goes on living must store a new pointer right after this call.
void M3DObject::FreeOwnShader()
{
    if (m_bOwnsShader)
        delete m_pShader;
    m_bOwnsShader = 0;
}

// Gives the 3DO a shader of its own that can be changed without affecting others that share the
// old one. Without a current shader the result is a new CShader with nothing copied into it. The
// 3DO keeps ownership of the returned pointer.
CShader* M3DObject::MakeOwnShader()
{
    auto* copy = new CShader(m_pRenderer);
    if (m_pShader)
        copy->CopyFrom(*m_pShader);
    // The old shader is freed only after the copy, since it may be the private one that was just
    // copied from.
    FreeOwnShader();
    m_pShader = copy;
    m_bOwnsShader = 1;
    return copy;
}

// Null is accepted and makes Render draw the model unlit. The argument must not be this 3DO's own
// private copy, which is deleted before the pointer is stored.
void M3DObject::SetShader(CShader* shader)
{
    FreeOwnShader();
    m_pShader = shader;
}

CTag* M3DObject::GetTag(int i) { return (i >= 0 && i < m_nTagCount) ? &m_pTags[i] : nullptr; }

CModel* M3DObject::GetModel() const { return m_pModel ? m_pModel->GetModel() : nullptr; }

void M3DObject::SetName(const char* name) { scenetext::CopyName(m_szName, sizeof(m_szName), name); }

// Rebuilds the tag array, and for a model also the shadow volume, and returns the number of tags.
// CTag pointers taken earlier become invalid, and existing connections are cut. A billboard or a
// 3DO without model ends with no tags.
int M3DObject::LoadTags(M3DOMTagTypeList* tagTypes)
{
    CModel* model = m_bBillboard ? nullptr : GetModel();
    if (model) {
        if (!m_pShadowVolume)
            m_pShadowVolume = new CShadowVolume();
        m_pShadowVolume->Create(m_pRenderer, model);
    }
    // UpdateTagTransforms below multiplies by this matrix, so it has to match the current pose
    // first.
    UpdateWorldMatrix();
    // Must come before the delete, or partners on other 3DOs would point into freed memory.
    DisconnectTags();
    delete[] m_pTags;
    m_pTags = nullptr;
    m_nTagCount = 0;
    int count = model ? static_cast<int>(model->GetTagCount()) : 0;
    if (count <= 0)
        return 0;
    // The braces zero each record, so slots, connection and marks start empty.
    m_pTags = new CTag[count]{};
    for (int i = 0; i < count; ++i) {
        CTag& tag = m_pTags[i];
        // Sorting moves the records, so each one remembers which model tag it came from.
        tag.modelTag = i;
        scenetext::CopyName(tag.name, sizeof(tag.name), model->GetTagName(static_cast<uint32_t>(i)));
        tag.owner = this;
        // A tag whose type stays null remains in the array, but TagDistance rejects it, so it
        // cannot snap.
        tag.type = tagTypes ? tagTypes->FindInName(tag.name) : nullptr;
    }
    // A stable sort keeps equally named tags in model order, so tag indices saved with a level find
    // the same tags again.
    std::stable_sort(m_pTags, m_pTags + count,
                     [](const CTag& a, const CTag& b) { return strcasecmp(a.name, b.name) < 0; });
    m_nTagCount = count;
    UpdateTagTransforms();
    return count;
}

// Brings the tags' world positions and directions in line with m_mWorld, so UpdateWorldMatrix must
// have run before. The position is the tag frame's origin and takes part in the translation; the
// direction is its z axis and does not. The direction is not normalised: a world scale of 2
// doubles its length.
void M3DObject::UpdateTagTransforms()
{
    CModel* model = GetModel();
    if (!model)
        return;
    const D3DXVECTOR3 origin(0, 0, 0), zAxis(0, 0, 1);
    for (int i = 0; i < m_nTagCount; ++i) {
        CTag& tag = m_pTags[i];
        D3DXMATRIX m;
        const D3DXMATRIX* tagMatrix = model->GetTagMatrix(static_cast<uint32_t>(tag.modelTag), 0);
        // A tag without matrix keeps its previous values.
        if (!tagMatrix)
            continue;
        D3DXMatrixMultiply(&m, tagMatrix, &m_mWorld);
        D3DXVec3TransformCoord(&tag.position, &origin, &m);
        D3DXVec3TransformNormal(&tag.direction, &zAxis, &m);
        tag.index = i;
    }
}

// Distance between two tags that may snap together, or kNoDistance if they may not. Both must be
// typed, free and of the very same type record; neither pointer may be null.
float M3DObject::TagDistance(const CTag* a, const CTag* b)
{
    if (!a->type || !b->type || a->connected || b->connected || a->type != b->type)
        return kNoDistance;
    // Types with value 0 must also face each other: opposite unit directions give -1 and pass,
    // perpendicular ones give 0 and are refused. Other values skip this test.
    if (a->type->value == 0 && D3DXVec3Dot(&a->direction, &b->direction) > kFacingDot)
        return kNoDistance;
    return vec3::Distance(a->position, b->position);
}

// Finds the tag of this 3DO closest to the other one. Because the comparison is strict, an equal
// distance keeps the earlier tag, and without a usable tag the result is kNoDistance with a null
// output.
float M3DObject::FindNearestTag(CTag** outTag, const CTag* other)
{
    float best = kNoDistance;
    if (outTag)
        *outTag = nullptr;
    for (int i = 0; i < m_nTagCount; ++i) {
        float d = TagDistance(&m_pTags[i], other);
        if (d < best) {
            best = d;
            if (outTag)
                *outTag = &m_pTags[i];
        }
    }
    return best;
}

void M3DObject::DisconnectTags()
{
    for (int i = 0; i < m_nTagCount; ++i) {
        CTag& tag = m_pTags[i];
        if (!tag.connected)
            continue;
        // The partner is reached through this tag's pointer, so its end has to be cleared first.
        tag.connected->connected = nullptr;
        tag.connected = nullptr;
    }
}

// Clone copies every field but the renderer and the owner (given to the constructor), the tags (loaded
// anew, with the shadow volume), the private shader (copied anew) and the moved flag (set). A field added
// to M3DObject changes the size and stops the build here: copy the field in Clone (or add it to the fields
// above), then put the new size in the assertion.
static_assert(sizeof(void*) != 8 || sizeof(M3DObject) == 352, "M3DObject changed: check M3DObject::Clone");

// Makes an unconnected copy for the given owner. The copy is in no list yet; MO::Clone adds it to
// the MO and to the world's list.
M3DObject* M3DObject::Clone(MO* owner, M3DOMTagTypeList* tagTypes)
{
    auto* c = new M3DObject(m_pRenderer, owner);
    c->m_bBillboard = m_bBillboard;
    c->m_bCastsShadow = m_bCastsShadow;
    c->DYN_SHADOW = DYN_SHADOW;
    c->HIT = HIT;
    c->VISIBLE = VISIBLE;
    c->ZENABLE = ZENABLE;
    c->m_fFrameBlend = m_fFrameBlend;
    c->m_nFrameA = m_nFrameA;
    c->m_nFrameB = m_nFrameB;
    c->m_dwRenderPass = m_dwRenderPass;
    c->SV_LEN = SV_LEN;
    c->VALUE = VALUE;
    c->m_fBillboardWidth = m_fBillboardWidth;
    c->m_fBillboardHeight = m_fBillboardHeight;
    c->m_mWorld = m_mWorld;
    c->ID = ID;
    c->m_pModel = m_pModel;
    // The pointer is only borrowed here, with the clone's ownership flag still 0, so MakeOwnShader
    // below can copy from it without deleting the original's private shader.
    c->m_pShader = m_pShader;
    std::memcpy(c->m_szName, m_szName, sizeof(m_szName));
    c->m_vWorldPos = m_vWorldPos;
    c->POSREL = POSREL;
    c->m_vWorldRot = m_vWorldRot;
    c->ROT = ROT;
    c->m_vInheritedScale = m_vInheritedScale;
    c->SCAL = SCAL;
    // Needs the model, the billboard flag and the pose, so it runs after they are copied.
    c->LoadTags(tagTypes);
    // The clone makes its own copy of a private shader, so that the two never share one.
    if (m_bOwnsShader)
        c->MakeOwnShader();
    // Makes the next shadow drawing build the clone's new shadow volume.
    c->m_bMoved = 1;
    return c;
}

void M3DObject::Write(char*& text, int indent)
{
    std::string block;
    Write(block, indent);
    CScriptFile::AppendText(text, block.c_str());
}

// Writes only values that differ from the field defaults (zero offset and rotation, scale 1, ID
// -1), so those defaults and the written format belong together.
void M3DObject::Write(std::string& text, int indent)
{
    using scenetext::Line;
    using scenetext::Vec;
    Line(text, indent, "3DO %s", m_szName);
    Line(text, indent, "{");
    if (!vec3::IsZero(POSREL))
        Line(text, indent + 1, "POSREL %s", Vec(POSREL).c_str());
    if (!vec3::IsZero(ROT))
        Line(text, indent + 1, "ROT xyz %s", Vec(ROT).c_str());
    if (!vec3::IsOne(SCAL))
        Line(text, indent + 1, "SCAL %s", Vec(SCAL).c_str());
    if (ID != -1)
        Line(text, indent + 1, "ID %d", ID);
    Line(text, indent, "}");
}

// Wraps the world rotation in place and rebuilds m_mWorld from it. The final scale is the product
// of both scales: inherited 2 and own 0.5 give 1.
void M3DObject::UpdateWorldMatrix()
{
    vec3::WrapAngles(m_vWorldRot);
    D3DXMATRIX s, rx, ry, rz, t;
    D3DXMatrixScaling(&s, m_vInheritedScale.x * SCAL.x, m_vInheritedScale.y * SCAL.y, m_vInheritedScale.z * SCAL.z);
    D3DXMatrixRotationX(&rx, m_vWorldRot.x);
    D3DXMatrixRotationZ(&rz, m_vWorldRot.z);
    D3DXMatrixRotationY(&ry, m_vWorldRot.y);
    D3DXMatrixTranslation(&t, m_vWorldPos.x, m_vWorldPos.y, m_vWorldPos.z);
    // Row vectors pass through the product from left to right: scale, then X, Z and Y rotation,
    // then translation. Changing the order would turn every placed model differently.
    m_mWorld = s * rx * rz * ry * t;
    // A dynamic caster gets a new shadow volume after each update; others keep theirs until
    // m_bMoved is set elsewhere, as by SetShadowDirty.
    if (DYN_SHADOW)
        m_bMoved = 1;
}

// With both frames equal, DrawModel and RebuildShadowVolume take the unblended way and do not use
// the blend value.
void M3DObject::SetFrame(int frame)
{
    m_nFrameA = frame;
    m_nFrameB = frame;
    m_fFrameBlend = static_cast<float>(frame);
}

// Answers only whether the ray hits; the hit distance is dropped, which is why M3DObjectList::Pick
// ranks by position.
int M3DObject::IntersectRay(const D3DXVECTOR3* origin, const D3DXVECTOR3* direction)
{
    CModel* model = m_bBillboard ? nullptr : GetModel();
    if (!model)
        return 0;
    float distance = 0;
    return model->IntersectRay(*origin, *direction, m_mWorld, &distance) ? 1 : 0;
}

int M3DObject::IsVisible(CFrustum* frustum)
{
    CModel* model = m_bBillboard ? nullptr : GetModel();
    return (model && frustum && model->IsVisible(m_mWorld, *frustum)) ? 1 : 0;
}

// Shifts the model's box by the world position; rotation and scale are not applied. Without a
// model the outputs stay untouched, so callers check GetModel first, as MO::GetCenter does.
void M3DObject::GetBoundingBox(D3DXVECTOR3* outMin, D3DXVECTOR3* outMax)
{
    CModel* model = GetModel();
    if (!model)
        return;
    model->GetBoundingBox(outMin, outMax, 0);
    *outMin += m_vWorldPos;
    *outMax += m_vWorldPos;
}

int M3DObject::IsMirrored() const { return m_vInheritedScale.x < 0 || SCAL.y < 0; }

// Draws the geometry with the current transform and shader states; the model must exist. Mirroring
// reverses the triangle winding, so the cull mode is swapped for the draw and then set back to
// counter-clockwise.
void M3DObject::DrawModel(int frameA, int frameB, float blend)
{
    CModel* model = GetModel();
    IDirect3DDevice8* device = m_pRenderer->GetDevice();
    int mirrored = IsMirrored();
    if (mirrored)
        device->SetRenderState(D3DRS_CULLMODE, D3DCULL_CW);
    if (frameA == frameB)
        model->Render(device, static_cast<uint32_t>(frameA));
    else
        model->RenderBlended(m_pRenderer, static_cast<uint32_t>(frameA), static_cast<uint32_t>(frameB), blend);
    if (mirrored)
        device->SetRenderState(D3DRS_CULLMODE, D3DCULL_CCW);
}

// Hands over the shapes in model coordinates, so Render calls this while its WorldScope still
// holds the 3DO's matrix.
void M3DObject::DrawCollisionShapes()
{
    CModel* model = GetModel();
    IDirect3DDevice8* device = m_pRenderer->GetDevice();
    device->SetRenderState(D3DRS_LIGHTING, FALSE);
    device->SetTexture(0, nullptr);
    for (uint32_t i = 0; i < model->GetSphereCount(); ++i) {
        const CCollisionSphere* s = model->GetSphere(i);
        m_pRenderer->DrawWireSphere(D3DXVECTOR3(s->x, s->y, s->z), s->radius, kDebugColour, kDebugSphereSegments);
    }
    for (uint32_t i = 0; i < model->GetBoxCount(); ++i) {
        const OrientedBox* b = model->GetBox(i);
        m_pRenderer->DrawWireBox(b->vCenter, D3DXVECTOR3(b->fHalfX, b->fHalfY, b->fHalfZ), b->vAxis[0], b->vAxis[1],
                                 b->vAxis[2], kDebugColour);
    }
    device->SetRenderState(D3DRS_LIGHTING, TRUE);
}

namespace {

// Loads the 3DO's world matrix as the WORLD transform for the time of one drawing.
class WorldScope {
public:
    WorldScope(Nolt3D* renderer, const D3DXMATRIX& world) : m_pRenderer(renderer)
    {
        ID3DXMatrixStack* stack = renderer->GetMatrixStack();
        stack->Push();
        stack->LoadMatrix(&world);
        renderer->GetDevice()->SetTransform(D3DTS_WORLD, stack->GetTop());
    }
    // The device keeps its own copy of the matrix, so popping the stack is not enough; the
    // uncovered top must be set again. Being a destructor, this also runs on an early return.
    ~WorldScope()
    {
        ID3DXMatrixStack* stack = m_pRenderer->GetMatrixStack();
        stack->Pop();
        m_pRenderer->GetDevice()->SetTransform(D3DTS_WORLD, stack->GetTop());
    }

private:
    Nolt3D* m_pRenderer;
};

// Draws the geometry once per pass, with each BeginPass closed by its EndPass before the next
// begins.
template <class F>
void ForEachPass(CShader* shader, double time, F&& draw)
{
    for (auto it = shader->GetPassIterator(); it.IsValid(); it.Next()) {
        const CShaderPass& pass = it.GetValue();
        shader->BeginPass(pass, &time);
        draw();
        shader->EndPass(pass);
    }
}

}  // namespace

// Does not look at VISIBLE; M3DObjectList filters hidden 3DOs before calling. Billboards leave
// early because they are placed by m_vWorldPos instead of the world matrix.
int M3DObject::Render(int debugFlag, double time)
{
    if (m_bBillboard) {
        RenderBillboard(time);
        return 1;
    }
    if (!GetModel())
        return 1;
    IDirect3DDevice8* device = m_pRenderer->GetDevice();
    WorldScope scope(m_pRenderer, m_mWorld);
    if (!ZENABLE)
        device->SetRenderState(D3DRS_ZENABLE, FALSE);
    auto draw = [&] { DrawModel(m_nFrameA, m_nFrameB, m_fFrameBlend); };
    if (!m_pShader) {
        device->SetRenderState(D3DRS_LIGHTING, FALSE);
        draw();
        device->SetRenderState(D3DRS_LIGHTING, TRUE);
    } else {
        ForEachPass(m_pShader, time, draw);
    }
    // Depth testing is back on before the debug shapes, so they are tested even for a 3DO drawn
    // without it.
    if (!ZENABLE)
        device->SetRenderState(D3DRS_ZENABLE, TRUE);
    if (debugFlag == 1)
        DrawCollisionShapes();
    return 1;
}

// Draws the model with a shader from outside in place of its own. Unlike Render it checks VISIBLE
// itself, and it returns 0 when nothing was drawn.
int M3DObject::RenderWithShader(CShader* shader, double time)
{
    if (!VISIBLE || m_bBillboard || !GetModel() || !shader)
        return 0;
    IDirect3DDevice8* device = m_pRenderer->GetDevice();
    WorldScope scope(m_pRenderer, m_mWorld);
    if (!ZENABLE)
        device->SetRenderState(D3DRS_ZENABLE, FALSE);
    ForEachPass(shader, time, [&] {
        if (m_fFrameBlend == 0)
            DrawModel(0, 0, 0);
        else
            DrawModel(m_nFrameA, m_nFrameB, m_fFrameBlend);
    });
    if (!ZENABLE)
        device->SetRenderState(D3DRS_ZENABLE, TRUE);
    return 1;
}

// Draws a camera-facing quad, depth-tested whatever ZENABLE says. Depth writes are off meanwhile,
// so the quad cannot hide what is drawn later. Without a shader nothing appears.
void M3DObject::RenderBillboard(double time)
{
    if (!m_pShader)
        return;
    IDirect3DDevice8* device = m_pRenderer->GetDevice();
    device->SetRenderState(D3DRS_ZWRITEENABLE, FALSE);
    device->SetRenderState(D3DRS_ZENABLE, TRUE);
    // A negative width mirrors the quad and reverses its winding, so culling has to be swapped as
    // in DrawModel.
    bool flipped = m_fBillboardWidth < 0;
    if (flipped)
        device->SetRenderState(D3DRS_CULLMODE, D3DCULL_CW);
    ForEachPass(m_pShader, time, [&] {
        m_pRenderer->DrawBillboard(m_vWorldPos, m_fBillboardWidth, m_fBillboardHeight, kBillboardColour,
                                   m_pRenderer->GetCamera());
    });
    if (flipped)
        device->SetRenderState(D3DRS_CULLMODE, D3DCULL_CCW);
    device->SetRenderState(D3DRS_ZWRITEENABLE, TRUE);
}

// Carries the light into model space with the inverse world matrix, because the volume is drawn
// under that same world matrix.
void M3DObject::RebuildShadowVolume()
{
    if (m_pShadowVolume && !m_bBillboard && GetModel()) {
        D3DXMATRIX inverse;
        // A matrix without inverse, such as one with a zero scale, gives null; the volume then
        // keeps its former shape.
        if (D3DXMatrixInverse(&inverse, nullptr, &m_mWorld)) {
            D3DXVECTOR3 light;
            D3DXVec3TransformNormal(&light, &LIGHT_DIRECTION, &inverse);
            // With an identity matrix and the default SV_LEN of 0.075 the vector becomes (-0.03,
            // 0.0375, -0.075).
            light *= -SV_LEN;
            if (m_nFrameA == m_nFrameB)
                m_pShadowVolume->Build(light);
            else
                m_pShadowVolume->BuildBlended(light, static_cast<uint32_t>(m_nFrameA), static_cast<uint32_t>(m_nFrameB),
                                              m_fFrameBlend);
        }
    }
    // Cleared even if nothing was built, so the attempt is not repeated until something marks the
    // 3DO again.
    m_bMoved = 0;
}

// The caller sets the world transform, stencil operation and cull mode; RenderShadowVolumes calls
// this twice per 3DO with different faces culled.
void M3DObject::RenderShadowVolume()
{
    if (m_pShadowVolume && GetModel())
        m_pShadowVolume->Render(m_pRenderer->GetDevice());
}
