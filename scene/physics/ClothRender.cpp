// Drawing of the cloths: the node grid as a lit two-sided mesh through each record's shader passes.
#include "scene/physics/Cloth.h"
#include "scene/physics/ClothList.h"

#include "engine/render/Nolt3D.h"
#include "engine/render/Shader.h"

#include <cstddef>

void CCloth::Render(Nolt3D* renderer)
{
    // The emptiness test has to come before the address of the first node is taken, since an empty
    // grid has no element 0.
    if (m_Nodes.empty() || !renderer || !renderer->GetDevice()) {
        return;
    }
    // The nodes serve directly as vertex data: the pointer aims at the position in the first node
    // and the stride is a whole node, so no copy is made.
    const void* points = &m_Nodes[0].vPosition;
    const uint32_t stride = sizeof(CClothNode);
    const uint32_t nx = static_cast<uint32_t>(m_nx), ny = static_cast<uint32_t>(m_ny);
    renderer->DrawGridMesh(points, stride, nx, ny, 1, 0);
    renderer->DrawGridMesh(points, stride, nx, ny, 1, 1);
}

void CClothList::Render(Nolt3D* renderer, double time)
{
    if (!renderer || !renderer->GetDevice()) {
        return;
    }
    for (CClothRecord* record : m_Records) {
        if (!record->pShader || !record->bVisible) {
            continue;
        }
        // Every pass redraws the whole cloth, so a shader with two passes costs four grid draws.
        for (auto it = record->pShader->GetPassIterator(); it.IsValid(); it.Next()) {
            const CShaderPass& pass = it.GetValue();
            record->pShader->BeginPass(pass, &time);
            record->pCloth->Render(renderer);
            record->pShader->EndPass(pass);
        }
    }
}
