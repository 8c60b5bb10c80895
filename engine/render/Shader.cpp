/*
 * Turns a shader pass into Direct3D 8 render states, a material, texture stage states and texture
 * matrices, and later undoes them. BeginPass and EndPass test the same fields of the pass against
 * the same defaults, so the pass must stay unchanged between the two calls. Waves are evaluated in
 * BeginPass at the given time, which is what makes material and texture matrices move from call to
 * call. The short overloads fetch device, stage limit and default material from the renderer and
 * forward to the ones that do the work.
 */
#include "engine/render/Shader.h"

#include "engine/render/Geometry.h"
#include "engine/render/Nolt3D.h"

CShaderStage::CShaderStage(uint32_t index)
    : m_nColorOp(DefaultColorOp(index)), m_nColorArg1(D3DTA_TEXTURE), m_nColorArg2(D3DTA_CURRENT),
      m_nAlphaOp(DefaultAlphaOp(index)), m_nAlphaArg1(D3DTA_TEXTURE), m_nAlphaArg2(D3DTA_CURRENT)
{}

CShaderPass::CShaderPass() : m_Stages(1)
{
    // A fresh pass has an opaque mid grey as its diffuse colour: 0.5 in red, green and blue, with
    // alpha raised to 1 afterwards.
    for (CShaderWave& w : m_Diffuse)
        w = 0.5f;
    m_Diffuse[3] = 1.0f;
    for (CShaderWave* group : {m_Specular, m_Ambient, m_Emissive})
        for (int i = 0; i < 4; ++i)
            group[i] = 0.0f;
    m_Power = 0.0f;
}

// The members are copied by hand, so a new field has to be added here too, or a copied pass falls
// back to that field's default. Stage textures are copied as pointers and stay shared.
CShaderPass::CShaderPass(const CShaderPass& o)
    : m_Stages(1), m_bAlphaBlend(o.m_bAlphaBlend), m_nSrcBlend(o.m_nSrcBlend), m_nDestBlend(o.m_nDestBlend),
      m_nFillMode(o.m_nFillMode), m_nShadeMode(o.m_nShadeMode), m_bLighting(o.m_bLighting), m_Power(o.m_Power)
{
    for (int i = 0; i < 4; ++i) {
        m_Diffuse[i] = o.m_Diffuse[i];
        m_Specular[i] = o.m_Specular[i];
        m_Ambient[i] = o.m_Ambient[i];
        m_Emissive[i] = o.m_Emissive[i];
    }
    for (auto& item : o.m_Stages)
        m_Stages.AddTail(item);
}

CShaderStage& CShaderPass::AddStage()
{
    // The count is read before the stage is appended, so it is the new stage's index: the first
    // gets 0 and modulates, the second gets 1 and starts disabled until its operations are set.
    return m_Stages.GetAt(m_Stages.AddTail(CShaderStage(static_cast<uint32_t>(m_Stages.GetCount()))));
}

CShader::CShader(Nolt3D* renderer) : m_pRenderer(renderer)
{
    D3DXMatrixIdentity(&m_Identity);
    MatrixTexTranslation(&m_CentreMinus, -0.5f, -0.5f);
    MatrixTexTranslation(&m_CentrePlus, 0.5f, 0.5f);
}

CShader::~CShader() { ClearPasses(); }

void CShader::ClearPasses() { m_Passes.RemoveAll(); }

void CShader::CopyFrom(const CShader& source)
{
    // Without this test, copying a shader onto itself would clear the very passes it is about to
    // read.
    if (&source == this)
        return;
    ClearPasses();
    for (auto& item : source.m_Passes)
        m_Passes.InsertCopy(item);
    m_pRenderer = source.m_pRenderer;
    m_Identity = source.m_Identity;
    m_CentreMinus = source.m_CentreMinus;
    m_CentrePlus = source.m_CentrePlus;
}

void CShader::StageMatrix(const CShaderStage& s, float t, D3DXMATRIX* out) const
{
    // Scaled, then rotated, then shifted, all about the texture centre.
    D3DXMATRIX scale, rotation, translation;
    D3DXMatrixScaling(&scale, s.m_ScaleU.Evaluate(t), s.m_ScaleV.Evaluate(t), 1.0f);
    MatrixTexRotation(&rotation, s.m_Rotation.Evaluate(t));
    MatrixTexTranslation(&translation, s.m_TranslateU.Evaluate(t), s.m_TranslateV.Evaluate(t));
    // Vectors multiply from the left, so the matrix written first acts first. With both scales 2,
    // no rotation and no shift, u = 1 goes to 0.5, then 1.0, and ends at 1.5, while the centre 0.5
    // stays put.
    D3DXMatrixMultiply(out, &m_CentreMinus, &scale);
    D3DXMatrixMultiply(out, out, &rotation);
    D3DXMatrixMultiply(out, out, &translation);
    D3DXMatrixMultiply(out, out, &m_CentrePlus);
}

HRESULT CShader::BeginPass(const CShaderPass& pass, const double* time)
{
    return BeginPass(m_pRenderer->GetDevice(), m_pRenderer->m_Caps.MaxTextureBlendStages, pass, time);
}

void CShader::EndPass(const CShaderPass& pass)
{
    EndPass(m_pRenderer->GetDevice(), m_pRenderer->m_Caps.MaxTextureBlendStages, m_pRenderer->GetDefaultMaterial(),
            pass);
}

namespace {

D3DCOLORVALUE Colour(const CShaderWave* w, float t)
{
    return {w[0].Evaluate(t), w[1].Evaluate(t), w[2].Evaluate(t), w[3].Evaluate(t)};
}

// The texture stage states a pass sets: BeginPass sets each that differs from the device's default and
// EndPass puts exactly those back. A new stage state is one row here.
struct StageState {
    D3DTEXTURESTAGESTATETYPE type;
    uint32_t CShaderStage::*value;
    uint32_t (*deviceDefault)(uint32_t stage);
};

// Wraps a constant in the function type that StageState expects, for states whose default does not
// depend on the stage.
template <uint32_t kValue>
uint32_t Always(uint32_t)
{
    return kValue;
}

const StageState kStageStates[] = {
    {D3DTSS_ADDRESSU, &CShaderStage::m_nAddressU, Always<D3DTADDRESS_WRAP>},
    {D3DTSS_ADDRESSV, &CShaderStage::m_nAddressV, Always<D3DTADDRESS_WRAP>},
    {D3DTSS_TEXCOORDINDEX, &CShaderStage::m_nTexCoordIndex, Always<0>},
    {D3DTSS_COLOROP, &CShaderStage::m_nColorOp, CShaderStage::DefaultColorOp},
    {D3DTSS_COLORARG1, &CShaderStage::m_nColorArg1, Always<D3DTA_TEXTURE>},
    {D3DTSS_COLORARG2, &CShaderStage::m_nColorArg2, Always<D3DTA_CURRENT>},
    {D3DTSS_ALPHAOP, &CShaderStage::m_nAlphaOp, CShaderStage::DefaultAlphaOp},
    {D3DTSS_ALPHAARG1, &CShaderStage::m_nAlphaArg1, Always<D3DTA_TEXTURE>},
    {D3DTSS_ALPHAARG2, &CShaderStage::m_nAlphaArg2, Always<D3DTA_CURRENT>},
};

// Sets the stage's states that differ from the defaults (restore: puts the defaults back instead).
void ApplyStageStates(IDirect3DDevice8* device, DWORD s, const CShaderStage& stage, bool restore)
{
    for (const StageState& state : kStageStates) {
        const uint32_t value = stage.*state.value;
        const uint32_t deviceDefault = state.deviceDefault(s);
        if (value != deviceDefault)
            device->SetTextureStageState(s, state.type, restore ? deviceDefault : value);
    }
}

}  // namespace

HRESULT CShader::BeginPass(IDirect3DDevice8* device, uint32_t blendStages, const CShaderPass& pass,
                           const double* time) const
{
    // Comes first so that a refusal leaves no half-set state: three stages on a device that blends
    // two return here.
    if (static_cast<uint32_t>(pass.m_Stages.GetCount()) > blendStages)
        return D3DERR_INVALIDCALL;
    const float t = static_cast<float>(*time);
    if (pass.m_bAlphaBlend) {
        device->SetRenderState(D3DRS_ALPHABLENDENABLE, TRUE);
        device->SetRenderState(D3DRS_SRCBLEND, pass.m_nSrcBlend);
        device->SetRenderState(D3DRS_DESTBLEND, pass.m_nDestBlend);
    }
    if (pass.m_nFillMode != D3DFILL_SOLID)
        device->SetRenderState(D3DRS_FILLMODE, pass.m_nFillMode);
    if (pass.m_nShadeMode != D3DSHADE_GOURAUD)
        device->SetRenderState(D3DRS_SHADEMODE, pass.m_nShadeMode);
    // An unlit pass skips the material, which Direct3D reads only while lighting is on; EndPass
    // makes the same choice.
    if (!pass.m_bLighting) {
        device->SetRenderState(D3DRS_LIGHTING, FALSE);
    } else {
        D3DMATERIAL8 material;
        material.Diffuse = Colour(pass.m_Diffuse, t);
        material.Ambient = Colour(pass.m_Ambient, t);
        material.Specular = Colour(pass.m_Specular, t);
        material.Emissive = Colour(pass.m_Emissive, t);
        material.Power = pass.m_Power.Evaluate(t);
        device->SetMaterial(&material);
    }
    DWORD s = 0;
    for (const CShaderStage& stage : pass.m_Stages) {
        // A stage without a texture leaves the slot as it is; EndPass likewise clears only slots
        // filled here.
        if (stage.m_pTexture)
            device->SetTexture(s, stage.m_pTexture);
        ApplyStageStates(device, s, stage, false);
        if (stage.m_bTcMod) {
            D3DXMATRIX m;
            StageMatrix(stage, t, &m);
            // COUNT2 passes two transformed coordinates on to the sampler. The texture transforms
            // are numbered consecutively, so stage 2 uses D3DTS_TEXTURE0 + 2.
            device->SetTextureStageState(s, D3DTSS_TEXTURETRANSFORMFLAGS, D3DTTFF_COUNT2);
            device->SetTransform(static_cast<D3DTRANSFORMSTATETYPE>(D3DTS_TEXTURE0 + s), &m);
        }
        ++s;
    }
    return S_OK;
}

void CShader::EndPass(IDirect3DDevice8* device, uint32_t blendStages, const D3DMATERIAL8& defaultMaterial,
                      const CShaderPass& pass) const
{
    // The blend factors stay as they were set: they have no effect while blending is off, and
    // BeginPass writes both each time it turns blending on.
    if (pass.m_bAlphaBlend)
        device->SetRenderState(D3DRS_ALPHABLENDENABLE, FALSE);
    if (pass.m_nFillMode != D3DFILL_SOLID)
        device->SetRenderState(D3DRS_FILLMODE, D3DFILL_SOLID);
    if (pass.m_nShadeMode != D3DSHADE_GOURAUD)
        device->SetRenderState(D3DRS_SHADEMODE, D3DSHADE_GOURAUD);
    if (!pass.m_bLighting)
        device->SetRenderState(D3DRS_LIGHTING, TRUE);
    else
        device->SetMaterial(&defaultMaterial);
    // Stages the device cannot blend were never set (the pass was refused); they are left alone.
    DWORD s = 0;
    for (const CShaderStage& stage : pass.m_Stages) {
        if (s >= blendStages)
            break;
        if (stage.m_pTexture)
            device->SetTexture(s, nullptr);
        ApplyStageStates(device, s, stage, true);
        if (stage.m_bTcMod) {
            device->SetTextureStageState(s, D3DTSS_TEXTURETRANSFORMFLAGS, D3DTTFF_DISABLE);
            device->SetTransform(static_cast<D3DTRANSFORMSTATETYPE>(D3DTS_TEXTURE0 + s), &m_Identity);
        }
        ++s;
    }
}
