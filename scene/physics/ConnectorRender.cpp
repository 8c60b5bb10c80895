// Drawing of the connector lines: camera-facing ribbons through each connector's shader passes.
#include "scene/physics/ConnectorList.h"

#include "engine/render/Camera.h"
#include "engine/render/Nolt3D.h"
#include "engine/render/Shader.h"

void CConnectorList::Render()
{
    if (!m_pRenderer || !m_pRenderer->GetDevice() || !m_pCamera) {
        return;
    }
    IDirect3DDevice8* device = m_pRenderer->GetDevice();
    // The ribbon points go through whatever world matrix is on top of the stack; without a stack
    // the device keeps its current one.
    if (ID3DXMatrixStack* stack = m_pRenderer->GetMatrixStack()) {
        device->SetTransform(D3DTS_WORLD, stack->GetTop());
    }
    // All passes get time 0, so a time-driven shader effect stands still on connectors.
    const double time = 0.0;
    const float* eye = m_pCamera->m_vEye;
    for (CConnector* c : m_Connectors) {
        if (!c->m_bVisible || !c->m_pShader) {
            continue;
        }
        for (auto it = c->m_pShader->GetPassIterator(); it.IsValid(); it.Next()) {
            const CShaderPass& pass = it.GetValue();
            c->m_pShader->BeginPass(pass, &time);
            // Only the stored points are read here, so they must be brought up to date by Rebuild
            // or Step before drawing.
            c->m_Points.DrawRibbon(m_pRenderer, eye, kRibbonWidth, 0xFFFFFFFFu);
            c->m_pShader->EndPass(pass);
        }
    }
}
