// Classes: CShader, CShaderPass (CShaderPassList), CShaderStage.
// Shaders: lists of passes, each a set of fixed-function render states with an animated material and a
// list of texture stages. A pass only sends what departs from the device defaults, and EndPass puts
// exactly that back, so every pass must be closed by EndPass.
#pragma once

#include <d3d8.h>
#include <d3dx8math.h>

#include <cstdint>

#include "engine/core/PointerList.h"
#include "engine/render/ShaderWave.h"

class Nolt3D;

struct CShaderStage {
    explicit CShaderStage(uint32_t index);

    IDirect3DTexture8* m_pTexture = nullptr;  // owned by the gfx handler
    uint32_t m_nAddressU = D3DTADDRESS_WRAP;
    uint32_t m_nAddressV = D3DTADDRESS_WRAP;
    uint32_t m_nTexCoordIndex = 0;  // 0 leaves the device's value
    uint32_t m_bTcMod = 0;
    CShaderWave m_ScaleU, m_ScaleV, m_Rotation, m_TranslateU, m_TranslateV;
    uint32_t m_nColorOp, m_nColorArg1, m_nColorArg2;
    uint32_t m_nAlphaOp, m_nAlphaArg1, m_nAlphaArg2;

    // The device's own operations of stage |index|: stage 0 modulates and selects the texture alpha,
    // every later stage is disabled.
    static uint32_t DefaultColorOp(uint32_t index) { return index == 0 ? D3DTOP_MODULATE : D3DTOP_DISABLE; }
    static uint32_t DefaultAlphaOp(uint32_t index) { return index == 0 ? D3DTOP_SELECTARG1 : D3DTOP_DISABLE; }
};

typedef CPointerListT<CShaderStage> CShaderStageList;

struct CShaderPass {
    CShaderPass();
    CShaderPass(const CShaderPass& other);  // deep copy, stages included
    CShaderPass& operator=(const CShaderPass&) = delete;

    CShaderStageList m_Stages;
    uint32_t m_bAlphaBlend = 0;
    uint32_t m_nSrcBlend = D3DBLEND_ONE;
    uint32_t m_nDestBlend = D3DBLEND_ZERO;
    uint32_t m_nFillMode = D3DFILL_SOLID;
    uint32_t m_nShadeMode = D3DSHADE_GOURAUD;
    uint32_t m_bLighting = 1;
    CShaderWave m_Diffuse[4];  // red, green, blue, alpha
    CShaderWave m_Specular[4];
    CShaderWave m_Ambient[4];
    CShaderWave m_Emissive[4];
    CShaderWave m_Power;

    // Appends a stage with the defaults of the next stage number.
    CShaderStage& AddStage();
};

class CShaderPassList : public CPointerListT<CShaderPass> {
public:
    CShaderPassList() : CPointerListT<CShaderPass>(1) {}
    CShaderPass& InsertCopy(const CShaderPass& pass) { return GetAt(AddTail(pass)); }
};

class CShader {
public:
    explicit CShader(Nolt3D* renderer = nullptr);
    ~CShader();
    CShader(const CShader&) = delete;
    CShader& operator=(const CShader&) = delete;

    void ClearPasses();
    // Deep copies of the source's passes (stage textures shared), its renderer and its matrices.
    void CopyFrom(const CShader& source);
    CPointerListIteratorT<CShaderPass> GetPassIterator() { return m_Passes.Begin(); }
    CShaderPassList& GetPasses() { return m_Passes; }
    const CShaderPassList& GetPasses() const { return m_Passes; }
    Nolt3D* GetRenderer() const { return m_pRenderer; }

    // Sets what |pass| departs from the device defaults, with its waves at |time| seconds; a pass with
    // more stages than the renderer's device can blend is refused (D3DERR_INVALIDCALL) untouched.
    HRESULT BeginPass(const CShaderPass& pass, const double* time);
    // Puts back the defaults of what BeginPass sets for |pass|.
    void EndPass(const CShaderPass& pass);

    // The same on a given device, with its blend-stage count and default material.
    HRESULT BeginPass(IDirect3DDevice8* device, uint32_t blendStages, const CShaderPass& pass,
                      const double* time) const;
    void EndPass(IDirect3DDevice8* device, uint32_t blendStages, const D3DMATERIAL8& defaultMaterial,
                 const CShaderPass& pass) const;

private:
    void StageMatrix(const CShaderStage& stage, float t, D3DXMATRIX* out) const;

    CShaderPassList m_Passes;
    Nolt3D* m_pRenderer;
    D3DXMATRIX m_Identity;
    D3DXMATRIX m_CentreMinus;  // texture translation by (-0.5, -0.5)
    D3DXMATRIX m_CentrePlus;   // texture translation by (+0.5, +0.5)
};
