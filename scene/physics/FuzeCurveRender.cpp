// Drawing of the fuze wick: its unburnt pieces as ribbons through the fuze shader's passes. The pieces
// are counted (and sampled) with or without a device; only the ribbons need one.
#include "scene/physics/FuzeCurve.h"

#include "engine/render/Camera.h"
#include "engine/render/Nolt3D.h"
#include "engine/render/Shader.h"
#include "scene/physics/FuzeHost.h"

bool CFuzeCurve::HasDrawablePath()
{
    const uint32_t keys = m_Path.GetKeyCount();
    if (keys < 2) {
        return false;
    }
    // Two keys at the same place span no wick; with more keys the path length below decides.
    if (keys == 2 && m_Path.GetKey(0)->vPosition == m_Path.GetKey(1)->vPosition) {
        return false;
    }
    return m_Path.GetLength() > 0.0f;
}

int32_t CFuzeCurve::DrawPiece(float from, const CFuzeSegment* excluded)
{
    const float to = NextBurntStart(from, excluded);
    // When the fraction lies inside another burnt segment, the next start is at or below it, and
    // there is no piece to draw.
    if (!(to > from)) {
        return 0;
    }
    m_Path.SampleRange(&m_Points, kPieceSamples, from, to);
    // Counted before the device checks, so the count also holds where nothing can be drawn.
    ++m_nDrawCount;
    Nolt3D* renderer = m_pHost ? m_pHost->GetRenderer() : nullptr;
    CCamera* camera = m_pHost ? m_pHost->GetCamera() : nullptr;
    if (!renderer || !renderer->GetDevice() || !camera || !m_pShader) {
        return 1;
    }
    const double* hostTime = m_pHost->GetTotalTime();
    const double time = hostTime ? *hostTime : 0.0;
    for (auto it = m_pShader->GetPassIterator(); it.IsValid(); it.Next()) {
        const CShaderPass& pass = it.GetValue();
        m_pShader->BeginPass(pass, &time);
        m_Points.DrawRibbon(renderer, camera->m_vEye, kRibbonWidth, 0xFFFFFFFFu);
        m_pShader->EndPass(pass);
    }
    return 1;
}

void CFuzeCurve::Render()
{
    m_nDrawCount = 0;
    if (!HasDrawablePath()) {
        return;
    }
    // The piece from the beginning up to the first burnt part; a segment starting at 0 makes it
    // empty.
    DrawPiece(0.0f, nullptr);
    for (const CFuzeSegment& segment : m_aSegments) {
        // Each remaining piece begins at the upper bound of a burnt segment. With one segment from
        // 0.2 to 0.4 the pieces are 0 to 0.2 and 0.4 to 1, so the draw count is 2.
        if (segment.bActive && !FindOverlapping(&segment)) {
            DrawPiece(segment.Upper(), &segment);
        }
    }
}
