// CQORGame: the lines of the level drawn over the scene (fuzes and connectors) and their stencil shadows,
// the held elements in the look of whether they may be put down, the target lines and the goal and
// unlock symbols.
#include "game/Game.h"

#include <cmath>
#include <cstring>

#include "app/QORApp.h"
#include "engine/core/Vec3Array.h"
#include "engine/render/Camera.h"
#include "engine/render/Nolt3D.h"
#include "engine/render/Shader.h"
#include "engine/render/ShadowVolume.h"
#include "engine/render/SplinePath.h"
#include "scene/level/Level.h"
#include "scene/objects/M3DOMWorld.h"
#include "scene/objects/M3DOManager.h"
#include "scene/objects/M3DObject.h"
#include "scene/objects/MO.h"
#include "scene/physics/ConnectorList.h"
#include "scene/physics/FuzeCurve.h"

namespace {

// Draws fuzes, connectors, the held selection, the target line and the element symbols through the
// Direct3D device. RenderFuzes also rebuilds each fuze's spline from its child objects, so drawing
// updates the geometry that the placement test and the symbols read. DecideSelectionMaterial
// stores its verdict in m_pMatSelection; RenderSelection draws with it at once, while
// RenderConnectors and RenderSubtreeWithMaterial read it to decide how the context element looks.
// The shadow method draws the same lines again, shifted and under stencil states, and has to put
// the device state back afterwards.
constexpr float kTangentFactor = 0.3f;
constexpr float kShadowX = 0.224f;
constexpr float kShadowY = -0.28f;
constexpr float kShadowZ = 0.56f;
constexpr float kConnectorWidth = 0.03f;
constexpr float kTargetLineWidth = 0.1f;
constexpr float kTargetLimitX = 5.0f;
constexpr float kTargetLimitY = 4.0f;
constexpr float kSymbolOffset = 0.12f;
constexpr float kOverlapExcluded = 3.0f;
constexpr D3DCOLOR kWhite = 0xFFFFFFFF;

struct DummyRow {
    const char* name;
    int32_t code;  // -1: the fuze
};
const DummyRow kDummies[] = {
    {"tmo_belt_dummy", CConnector::kBelt},
    {"tmo_power_plug_dummy", CConnector::kPowerCable},
    {"tmo_rope_dummy", CConnector::kRope},
    {"tmo_fuze_dummy", -1},
};

// Tests the curve as well as the name, so callers can use m_pFuzeCurve without a check of their
// own.
bool IsFuze(const MO* mo) { return std::strcmp(mo->NAME, "tmo_fuze") == 0 && mo->m_pFuzeCurve; }

// Draws the points as a camera-facing ribbon once per pass of the material.
void DrawRibbonWith(Nolt3D* renderer, CCamera* camera, CShader* material, const CVec3Array& points, float width,
                    double time)
{
    if (!material || !renderer || !renderer->GetDevice() || !camera)
        return;
    for (auto it = material->GetPassIterator(); it.IsValid(); it.Next()) {
        const CShaderPass& pass = it.GetValue();
        material->BeginPass(pass, &time);
        points.DrawRibbon(renderer, camera->m_vEye, width, kWhite);
        material->EndPass(pass);
    }
}

}  // namespace

bool CQORGame::CanDraw() const { return m_pApp && m_pApp->GetRenderer()->GetDevice() && m_pApp->m_pCamera; }

// Looks at direct children only. The spline is refilled from the points at every call, so moving a
// point object is enough to reshape the fuze.
void CQORGame::RenderFuzes(MO* parent, CShader* material)
{
    if (!parent)
        return;
    for (int i = 0; i < parent->GetChildCount(); ++i) {
        MO* element = parent->GetChild(i);
        if (!IsFuze(element))
            continue;
        CSplinePath* path = element->m_pFuzeCurve->GetPath();
        const uint32_t keys = path->GetKeyCount();
        // While a fuze is being laid, one key is kept back for the cursor. With 4 keys and 3
        // points, keys 0 to 2 take the points and key 3 the cursor; once laid, all 4 keys can take
        // points.
        const bool laid = element == m_pFuzeBeingLaid && m_pCursor;
        // Never more keys than the path holds, whatever the level data gave the fuze as points.
        const uint32_t pointKeys = laid && keys > 0 ? keys - 1 : keys;
        const uint32_t points = static_cast<uint32_t>(element->GetChildCount());
        const uint32_t set = points < pointKeys ? points : pointKeys;
        for (uint32_t k = 0; k < set; ++k)
            path->GetKey(k)->vPosition = element->GetChild(static_cast<int>(k))->POS;
        if (laid && set < keys)
            path->GetKey(set)->vPosition = m_pCursor->POS;
        // Each inner key gets a tangent along the line between its neighbours: neighbours at x 0
        // and 2 give 0.6. The end keys keep their tangents. Writing k + 1 < keys avoids the
        // unsigned wrap that keys - 1 would have for an empty path.
        for (uint32_t k = 1; k + 1 < keys; ++k) {
            const D3DXVECTOR3 t = (path->GetKey(k + 1)->vPosition - path->GetKey(k - 1)->vPosition) * kTangentFactor;
            path->SetTangentIn(k, t);
            path->SetTangentOut(k, t);
        }
        // Has to follow the key and tangent changes, so that the length DecideSelectionMaterial
        // tests belongs to the current shape.
        path->UpdateLengths();
        element->m_pFuzeCurve->SetShader(material);
        element->m_pFuzeCurve->Render();
    }
}

void CQORGame::RenderConnectors()
{
    if (!CanDraw())
        return;
    IDirect3DDevice8* device = m_pApp->GetRenderer()->GetDevice();
    MO* elements = m_pLevel ? m_pLevel->m_pElementsRoot : nullptr;
    // Fuzes pass the depth test wherever they lie, so elements in front do not hide them. The
    // normal comparison must be back before the connectors are drawn and before the early returns
    // below.
    device->SetRenderState(D3DRS_ZFUNC, D3DCMP_ALWAYS);
    RenderFuzes(elements, m_pMatFuze);
    RenderFuzes(m_pSelection, m_pMatFuze);
    // The held fuzes are drawn a second time, so the valid or invalid look lies over their own
    // material.
    RenderFuzes(m_pSelection, m_pMatSelection);
    MO* context = m_pContextElement;
    // The highlight gives way to the invalid look, and the fuze must still hang directly under the
    // level's elements or the selection.
    if (context && m_pMatSelection != m_pMatSelectionInvalid &&
        (context->GetParent() == elements || context->GetParent() == m_pSelection) && IsFuze(context)) {
        context->m_pFuzeCurve->SetShader(m_pMatSelectedElement);
        context->m_pFuzeCurve->Render();
    }
    device->SetRenderState(D3DRS_ZFUNC, D3DCMP_LESSEQUAL);
    if (m_pConnectorList)
        m_pConnectorList->Render();
    if (context || (m_pLevel && m_pLevel->m_bRunning))
        return;
    // The connector of the context menu takes precedence over the one being made.
    CConnector* highlighted = m_pContextConnector ? m_pContextConnector : m_pConnection;
    if (!highlighted)
        return;
    Nolt3D* renderer = m_pApp->GetRenderer();
    // The ribbon is drawn straight to the device, so the world matrix is set again rather than
    // relying on what the calls before left there.
    device->SetTransform(D3DTS_WORLD, renderer->GetMatrixStack()->GetTop());
    if (highlighted->m_bVisible)
        DrawRibbonWith(renderer, m_pApp->m_pCamera, m_pMatSelectedElement, highlighted->m_Points, kConnectorWidth, 0.0);
}

void CQORGame::RenderConnectorShadows()
{
    if (!CanDraw())
        return;
    Nolt3D* renderer = m_pApp->GetRenderer();
    IDirect3DDevice8* device = renderer->GetDevice();
    SetStencilCountStates(device);
    ID3DXMatrixStack* stack = renderer->GetMatrixStack();
    stack->Push();
    // The whole drawing is moved by one fixed offset, which makes the lines' shadow fall to the
    // side of them. The Push above and the Pop below must stay paired.
    stack->Translate(kShadowX, kShadowY, kShadowZ);
    device->SetTransform(D3DTS_WORLD, stack->GetTop());
    RenderFuzes(m_pLevel ? m_pLevel->m_pElementsRoot : nullptr, m_pMatFuze);
    RenderFuzes(m_pSelection, m_pMatFuze);
    if (m_pConnectorList)
        m_pConnectorList->Render();
    stack->Pop();
    // Popping the stack does not change the device, so the unshifted matrix has to be set again
    // for whatever is drawn next.
    device->SetTransform(D3DTS_WORLD, stack->GetTop());
    device->SetRenderState(D3DRS_SHADEMODE, D3DSHADE_GOURAUD);
    device->SetRenderState(D3DRS_ZWRITEENABLE, TRUE);
    device->SetRenderState(D3DRS_STENCILENABLE, FALSE);
    device->SetRenderState(D3DRS_ALPHABLENDENABLE, FALSE);
}

// An early return that sets no material leaves the last verdict in force. A lone dummy is judged
// by its fuze or the tag under it; anything else by overlap and fuze area first, then by the
// slower-paced desk test.
void CQORGame::DecideSelectionMaterial()
{
    MO* selection = m_pSelection;
    if (!selection || !m_pApp)
        return;
    const double now = m_pApp->m_dGameTime;
    MO* elements = m_pLevel ? m_pLevel->m_pElementsRoot : nullptr;
    const DummyRow* dummy = nullptr;
    if (selection->GetChildCount() == 1)
        for (const DummyRow& row : kDummies)
            if (std::strcmp(selection->GetChild(0)->NAME, row.name) == 0)
                dummy = &row;
    if (dummy) {
        // Starts from invalid, so each dummy case below has to earn the valid look.
        m_pMatSelection = m_pMatSelectionInvalid;
        if (dummy->code < 0) {
            bool valid = true;
            if (m_pFuzeBeingLaid && m_pFuzeBeingLaid->m_pFuzeCurve) {
                CSplinePath* path = m_pFuzeBeingLaid->m_pFuzeCurve->GetPath();
                const uint32_t keys = path->GetKeyCount();
                valid = path->GetLength() < kFuzeMaxLength;
                // The last segment must not be too short and the key count not too high. A path
                // with a single key has no segment and is judged by length alone; with no fuze
                // being laid, the dummy counts as valid.
                if (valid && keys > 1) {
                    const D3DXVECTOR3 last = path->GetKey(keys - 1)->vPosition - path->GetKey(keys - 2)->vPosition;
                    valid = D3DXVec3Length(&last) >= kFuzeMinSegment && keys <= kFuzeMaxKeys;
                }
            }
            if (valid)
                m_pMatSelection = m_pMatSelectionValid;
            return;
        }
        CTag* point = nullptr;
        if (m_pHoveredElement && elements && m_pHoveredElement->GetParent() == elements)
            point = FindConnectorTag(m_pHoveredElement, dummy->code, 0.0f, 0.0f);
        // A tag that is already an end of the current connection is refused, so a connector cannot
        // join a tag to itself.
        if (point && m_pConnection && (point == m_pConnection->m_pTagA || point == m_pConnection->m_pTagB))
            point = nullptr;
        if (point && !point->connected && point->lockedMark == 0)
            m_pMatSelection = m_pMatSelectionValid;
        return;
    }
    if (selection->GetChildCount() == 0)
        return;
    NoltMiniInput* input = m_pApp->GetInput();
    const bool pressed = input->GetMouseButton(0) || input->GetMouseButton(1);
    // With no button down and no drag from the bar, a good verdict is kept without testing; an
    // invalid one is tested again on each call.
    if (!m_pDragBarEntry && !pressed && m_pMatSelection != m_pMatSelectionInvalid)
        return;
    M3DOMWorld* world = Manager() ? Manager()->GetSceneWorld() : nullptr;
    if (!world)
        return;
    // These tests run without the time limit, so an overlap or a fuze outside the area shows at
    // once.
    if ((elements && world->SubtreesOverlap(selection, elements, kOverlapExcluded)) ||
        (m_pLevel && !m_pLevel->FuzesInsideArea(selection))) {
        m_pMatSelection = m_pMatSelectionInvalid;
        return;
    }
    // The desk test runs at most once per kPlacementRecheck. Until then the last look stays, even
    // an invalid one whose overlap has just ended.
    if (!(now - m_dLastActionTime > kPlacementRecheck))
        return;
    const bool blocked = SelectionTouchesDesk();
    m_pMatSelection = blocked ? m_pMatSelectionInvalid : m_pMatSelectionValid;
    m_dLastActionTime = now;
}

void CQORGame::RenderSelection()
{
    DecideSelectionMaterial();
    RenderSubtreeWithMaterial(m_pSelection, m_pMatSelection);
}

void CQORGame::RenderSubtreeWithMaterial(MO* mo, CShader* material)
{
    if (!mo || !m_pApp)
        return;
    const double time = m_pApp->m_dGameTime;
    for (int i = 0; i < mo->GetOCount(); ++i)
        mo->GetO(i)->RenderWithShader(material, time);
    for (int i = 0; i < mo->GetChildCount(); ++i) {
        MO* child = mo->GetChild(i);
        // Skips the context element with its whole subtree, unless the selection is invalid, when
        // it takes the invalid look like the rest.
        if (child == m_pContextElement && m_pMatSelection != m_pMatSelectionInvalid)
            continue;
        RenderSubtreeWithMaterial(child, material);
    }
}

void CQORGame::RenderTargetLine(MO* a, MO* b)
{
    if (!a || !b || !m_pTargetLine || m_pTargetLine->GetCount() < 2 || !CanDraw())
        return;
    // One end outside the limits drops the whole line instead of clipping it: x 5.2 hides it,
    // while exactly 5.0 still draws.
    for (const MO* end : {a, b})
        if (std::fabs(end->POS.x) > kTargetLimitX || std::fabs(end->POS.y) > kTargetLimitY)
            return;
    m_pTargetLine->GetAt(0) = a->POS;
    m_pTargetLine->GetAt(1) = b->POS;
    DrawRibbonWith(m_pApp->GetRenderer(), m_pApp->m_pCamera, m_pMatTargetLine, *m_pTargetLine, kTargetLineWidth,
                   m_pApp->m_dGameTime);
}

void CQORGame::RenderElementSymbols(MO* parent)
{
    if (!parent || !m_pApp)
        return;
    if (!m_pElementSymbol) {
        Missing(2, "the element symbol");
        return;
    }
    const double time = m_pApp->m_dGameTime;
    for (int i = 0; i < parent->GetChildCount(); ++i) {
        MO* element = parent->GetChild(i);
        D3DXVECTOR3 p = element->POS;
        // A fuze's symbol sits at parameter 0.5 of its curve instead of at its POS; a path with
        // fewer than two keys falls back to POS.
        if (IsFuze(element) && element->m_pFuzeCurve->GetPath()->GetKeyCount() > 1)
            element->m_pFuzeCurve->GetPath()->GetPointAt(&p, 0.5f);
        CShader* material = nullptr;
        // The goal wins when both marks are set. For an element at x 1.0 the goal symbol is drawn
        // at 0.88 and the unlock symbol at 1.12.
        if (element->GOAL) {
            p.x -= kSymbolOffset;
            material = m_pMatSymbolGoal;
        } else if (element->UNLOCKED) {
            p.x += kSymbolOffset;
            material = m_pMatSymbolUnlock;
        } else {
            continue;
        }
        // One symbol object serves all elements, so its matrix must be updated after each move and
        // before the draw, or the symbol would appear at the previous element.
        m_pElementSymbol->m_vWorldPos = p;
        m_pElementSymbol->UpdateWorldMatrix();
        m_pElementSymbol->RenderWithShader(material, time);
    }
}
