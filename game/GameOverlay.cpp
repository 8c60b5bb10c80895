// CQORGame: the main overlay drawn over the scene each frame (held elements, cloths, the bar counts, the
// message line, the particles, the editor's target lines and symbols, lightning arcs, the captions, the
// rubber band, the stretch handles and the certificate), and NormalizeRect.
#include "game/Game.h"

#include <algorithm>
#include <cmath>
#include <cstring>

#include "app/QORApp.h"
#include "engine/core/Format.h"
#include "engine/core/Vec3Array.h"
#include "engine/core/VectorMath.h"
#include "engine/render/BitmapFont.h"
#include "engine/render/BlendStates.h"
#include "engine/render/Camera.h"
#include "engine/render/Nolt3D.h"
#include "engine/render/ParticleEmitter.h"
#include "engine/render/Shader.h"
#include "engine/render/TextureHandle.h"
#include "game/MessageList.h"
#include "scene/level/Level.h"
#include "scene/objects/M3DOMParticleList.h"
#include "scene/objects/M3DOManager.h"
#include "scene/objects/M3DObject.h"
#include "scene/objects/MO.h"
#include "scene/physics/ClothList.h"
#include "scene/physics/ConnectorList.h"
#include "scene/physics/Rope.h"

namespace {

constexpr float kHalfPi = 1.5707964f;
// The tens digit stands at x 3.43 and the units digit one step further, at 3.54.
constexpr float kDigitTensX = 3.43f;
constexpr float kDigitStep = 0.11f;
constexpr float kBarEntryStep = 0.9f;
constexpr float kDigitDrop = 0.28f;
constexpr float kDigitZ = 0.5f;
// Lowest and highest y at which a bar entry is shown, both included; the upper limit also bounds
// the effects beside the bar in DrawParticles.
constexpr float kBarWindowLow = -2.5f;
constexpr float kBarWindowHigh = 3.0f;
constexpr float kBarSideX = 3.15f;
constexpr float kBarEffectLow = -2.0f;
constexpr int32_t kLightningKind = 42;
constexpr int kPowerCode = 254;
constexpr float kLightningMaxPower = 10.0f;
constexpr float kLightningWidth = 0.1f;
constexpr int kCountMax = 99;
constexpr D3DCOLOR kWhite = 0xFFFFFFFF;
// The colour is ARGB: alpha 0x80 makes the red about half transparent.
constexpr D3DCOLOR kRubberBand = 0x80FF0000;

// Source and destination are summed at full weight, so the source alpha has no effect and
// overlapping particles only get brighter, whatever their order. DrawCaptions replaces the source
// factor afterwards.
void AdditiveBlending(IDirect3DDevice8* device)
{
    device->SetRenderState(D3DRS_ALPHABLENDENABLE, TRUE);
    device->SetRenderState(D3DRS_SRCBLEND, D3DBLEND_ONE);
    device->SetRenderState(D3DRS_DESTBLEND, D3DBLEND_ONE);
}

// A missing resource and a missing handle both end as null, which SetTexture takes as no texture.
IDirect3DTexture8* TextureOf(CGfxResource* resource)
{
    CTextureHandle* handle = resource ? resource->GetTexture() : nullptr;
    return handle ? handle->GetTexture() : nullptr;
}

}  // namespace

// Orders two opposite corners so that the smaller x and y come first: (300, 200, 100, 50) becomes
// (100, 50, 300, 200). out must not start inside in, since std::copy forbids that overlap.
void NormalizeRect(int32_t out[4], const int32_t in[4])
{
    std::copy(in, in + 4, out);
    if (out[0] > out[2])
        std::swap(out[0], out[2]);
    if (out[1] > out[3])
        std::swap(out[1], out[3]);
}

// Logs a missing object once per slot, because the callers run every frame. Each slot needs a
// number of its own: 2 is the symbol, 3 the digits and 4 the font. The result is true even when
// nothing is logged.
bool CQORGame::Missing(int slot, const char* what)
{
    // Slot 3 gives bit value 8. The slot must lie between 0 and 31, the width of the mask.
    const uint32_t bit = 1u << slot;
    if (!(m_nMissingLogged & bit)) {
        m_nMissingLogged |= bit;
        Log(3, "\tDrawing without %s: the scene lacks it", what);
    }
    return true;
}

bool CQORGame::LevelBusy() const { return m_pLevel && m_pLevel->m_bRunning; }

CBitmapFont* CQORGame::MenuFont() const
{
    return m_pApp && m_pApp->m_pMenuFont ? m_pApp->m_pMenuFont->GetFont() : nullptr;
}

// Both sizes are written in every case, 0 without a handle, so the pointers must be valid. A
// handle may still lack its texture, so callers test the returned pointer and not the sizes.
IDirect3DTexture8* CQORGame::MenuFontTexture(uint32_t* width, uint32_t* height) const
{
    CTextureHandle* handle = m_pApp && m_pApp->m_pMenuFontTexture ? m_pApp->m_pMenuFontTexture->GetTexture() : nullptr;
    *width = handle ? handle->GetWidth() : 0;
    *height = handle ? handle->GetHeight() : 0;
    return handle ? handle->GetTexture() : nullptr;
}

// Splits the count from the right, units into out[1] and tens into out[0]: 47 gives 4 and 7, with
// 3 and 6 as previous digits. Counts are clamped first, so 120 shows as 99, -3 as 00, and 7 as 07.
void CQORGame::BarCountDigits(int32_t count, BarDigit out[2])
{
    int32_t n = std::min(std::max(count, 0), kCountMax);
    for (int k = 0; k < 2; ++k) {
        BarDigit& d = out[1 - k];
        d.digit = n % 10;
        // Adding 9 steps back by one without going negative: the digit 0 gets 9.
        d.previous = (d.digit + 9) % 10;
        d.x = kDigitTensX + static_cast<float>(1 - k) * kDigitStep;
        n /= 10;
    }
}

// The position is counted from 1, so index 1 of five experiments gives "(2/5)". Without a current
// experiment a dash takes its place, and without a lab the caption ends in "(-/0)".
std::string CQORGame::ExperimentCaption() const
{
    const char* name = m_pLevel ? m_pLevel->m_szName : "";
    const int32_t count = m_pLab ? m_pLab->GetExperimentCount() : 0;
    CMemoryChunk* current = m_pLab ? m_pLab->GetCurrentExperiment() : nullptr;
    if (!current)
        return FormatString("%s (-/%d)", name, count);
    return FormatString("%s (%d/%d)", name, m_pLab->IndexOf(current) + 1, count);
}

// The steps share the device's render states and several leave them changed for the next, so their
// order matters beyond what covers what. The depth test in particular is switched by the steps and
// put back on before the certificate.
void CQORGame::RenderOverlay()
{
    // Everything below uses the application, renderer and device without testing them, so no
    // drawing may move above this line.
    if (!CanDraw())
        return;
    Nolt3D* renderer = m_pApp->GetRenderer();
    IDirect3DDevice8* device = renderer->GetDevice();
    MO* elements = m_pLevel ? m_pLevel->m_pElementsRoot : nullptr;
    if (!LevelBusy()) {
        RenderSelection();
        // This changes state and not just the picture: an open connection clears the context
        // element, which does not come back when the connection ends.
        if (m_pConnection)
            m_pContextElement = nullptr;
        else if (m_pContextElement && m_pMatSelection != m_pMatSelectionInvalid &&
                 (m_pContextElement->GetParent() == elements || m_pContextElement->GetParent() == m_pSelection))
            RenderSubtreeWithMaterial(m_pContextElement, m_pMatSelectedElement);
    }
    if (m_pClothList)
        m_pClothList->Render(renderer, m_pApp->m_dMainTime);
    DrawBarCounts();
    // The digits were rendered with world matrices of their own; the following steps start again
    // from the top of the matrix stack.
    device->SetTransform(D3DTS_WORLD, renderer->GetMatrixStack()->GetTop());
    if (m_pMessageList) {
        CGUIScale scale;
        m_pApp->GetGUIScale(&scale);
        m_pMessageList->Render(0.0f, 16.0f, 16.0f, &scale);
    }
    DrawParticles();
    if (!m_bGameMode)
        DrawTargetLines();
    DrawLightning();
    DrawCaptions();
    DrawRubberBand();
    DrawSymbols();
    DrawStretchHandle();
    // DrawCaptions and DrawParticles leave the depth test off, so it is turned on here for the
    // certificate and whatever is drawn next.
    device->SetRenderState(D3DRS_ZENABLE, TRUE);
    if (m_pCertificate && m_pCertificate->m_bVisible)
        RenderCertificate(m_szCertificateStatus);
}

// Draws all counts with one pair of digit models, moved from entry to entry. It also decides which
// bar entries are visible, so skipping it leaves their visibility as it was.
void CQORGame::DrawBarCounts()
{
    M3DObject* d0 = m_pNumberSmall ? m_pNumberSmall->GetO(0) : nullptr;
    M3DObject* d1 = m_pNumberSmall ? m_pNumberSmall->GetO(1) : nullptr;
    MO* bar = m_pLevel ? m_pLevel->m_pBarRoot : nullptr;
    if (!d0 || !d1 || !m_pLevelBarPlank) {
        Missing(3, "the digits of the bar counts");
        return;
    }
    // No level simply means no bar, so unlike the missing models this is not logged.
    if (!bar)
        return;
    // The models are visible only during the loop. An early return added before the last line
    // would leave them standing in the scene.
    d0->VISIBLE = d1->VISIBLE = 1;
    const double time = m_pApp->m_dGameTime;
    for (int i = 0; i < bar->GetChildCount(); ++i) {
        MO* entry = bar->GetChild(i);
        const bool inWindow = entry->POS.y >= kBarWindowLow && entry->POS.y <= kBarWindowHigh;
        // A plank whose y rotation is exactly 0 hides all entries. Otherwise the entry's own y
        // decides: 3.0 is shown, 3.1 is not.
        if (!inWindow || m_pLevelBarPlank->ROT.y == 0.0f) {
            if (entry->m_bVisible)
                entry->SetVisible(0);
            continue;
        }
        if (!entry->m_bVisible)
            entry->SetVisible(1);
        BarDigit digits[2];
        BarCountDigits(entry->COUNT, digits);
        // The height comes from the index, not from the entry's position: with the bar at y 2,
        // entry 1 gets 2 - 0.9 - 0.28 = 0.82.
        const float y = bar->POS.y - static_cast<float>(i) * kBarEntryStep - kDigitDrop;
        for (const BarDigit& d : digits) {
            // Both models go to the same spot, one with the frame of the digit, the other with
            // that of its predecessor: for a 7, frames 7 and 6.
            d0->m_vWorldPos = d1->m_vWorldPos = D3DXVECTOR3(d.x, y, kDigitZ);
            d0->UpdateWorldMatrix();
            d1->UpdateWorldMatrix();
            d0->SetFrame(d.digit);
            d1->SetFrame(d.previous);
            d0->Render(0, time);
            d1->Render(0, time);
        }
    }
    d0->VISIBLE = d1->VISIBLE = 0;
}

// Walks the list twice, once per flag. Entries with flag 0 are added to the picture without
// writing depth; those with flag 1 are alpha blended afterwards with the depth test off, so the
// scene does not hide them.
void CQORGame::DrawParticles()
{
    M3DOMParticleList* list = Manager() ? Manager()->GetParticleList() : nullptr;
    Nolt3D* renderer = m_pApp->GetRenderer();
    IDirect3DDevice8* device = renderer->GetDevice();
    CCamera* camera = m_pApp->m_pCamera;
    for (BYTE flag : {BYTE(0), BYTE(1)}) {
        if (flag == 0) {
            device->SetRenderState(D3DRS_ZWRITEENABLE, FALSE);
            AdditiveBlending(device);
        } else {
            device->SetRenderState(D3DRS_ZENABLE, FALSE);
            SetAlphaBlendStates(device);
        }
        device->SetRenderState(D3DRS_LIGHTING, FALSE);
        // Has to restart at null in each pass: the first pass ends by unbinding the texture, and a
        // remembered one would not be bound again.
        CGfxResource* last = nullptr;
        for (int i = 0; list && i < list->GetCount(); ++i) {
            M3DOMParticleEntry* entry = list->GetAt(i);
            if (entry->flag != flag)
                continue;
            if (entry->texture != last) {
                last = entry->texture;
                device->SetTexture(0, TextureOf(last));
            }
            CParticleSystem* system = entry->cone;
            if (flag == 0) {
                const D3DXVECTOR3& p = system ? system->GetPosition() : D3DXVECTOR3(0, 0, 0);
                // Left of x 3.15 any height is drawn; beyond it, beside the bar, only y from -2 to
                // 3. So (3.5, 0) is drawn and (3.5, -2.4) is skipped.
                if (system && !(p.x <= kBarSideX || (p.y >= kBarEffectLow && p.y <= kBarWindowHigh)))
                    system = nullptr;
            } else if (!system) {
                // Only the second pass falls back to the box; a flag 0 entry without a cone draws
                // nothing.
                system = entry->box;
            }
            if (system)
                system->Render(renderer, 1.0f, 1.0f, camera);
        }
        if (flag == 0) {
            device->SetTexture(0, nullptr);
            device->SetRenderState(D3DRS_LIGHTING, TRUE);
            device->SetRenderState(D3DRS_ALPHABLENDENABLE, FALSE);
            device->SetRenderState(D3DRS_ZENABLE, TRUE);
            device->SetRenderState(D3DRS_ZWRITEENABLE, TRUE);
            // Sets the stage alpha to texture times diffuse before the second pass begins.
            device->SetTextureStageState(0, D3DTSS_ALPHAOP, D3DTOP_MODULATE);
            device->SetTextureStageState(0, D3DTSS_ALPHAARG1, D3DTA_TEXTURE);
            device->SetTextureStageState(0, D3DTSS_ALPHAARG2, D3DTA_DIFFUSE);
        } else {
            device->SetRenderState(D3DRS_ALPHABLENDENABLE, FALSE);
            device->SetRenderState(D3DRS_ZENABLE, TRUE);
            device->SetRenderState(D3DRS_LIGHTING, TRUE);
            // Back to the texture's alpha alone, the setting DrawRubberBand has to work around.
            device->SetTextureStageState(0, D3DTSS_ALPHAOP, D3DTOP_SELECTARG1);
            // Left off on purpose of the order in RenderOverlay: the steps after the particles
            // draw over the scene until one of them turns it on again.
            device->SetRenderState(D3DRS_ZENABLE, FALSE);
        }
    }
}

void CQORGame::DrawTargetLines()
{
    IDirect3DDevice8* device = m_pApp->GetRenderer()->GetDevice();
    device->SetRenderState(D3DRS_ZENABLE, FALSE);
    // While a target is being chosen, each selected element gets a line to the cursor in addition
    // to the lines of finished links below.
    if (m_nLinkMode && m_pSelection)
        for (int i = 0; i < m_pSelection->GetChildCount(); ++i)
            RenderTargetLine(m_pSelection->GetChild(i), m_pCursor);
    // Selected elements hang below m_pSelection instead of the level's root, so both are walked; a
    // null root is skipped by the loop condition.
    for (MO* root : {m_pLevel ? m_pLevel->m_pElementsRoot : nullptr, m_pSelection}) {
        for (int i = 0; root && i < root->GetChildCount(); ++i) {
            MO* element = root->GetChild(i);
            if (element->m_pLinkedMO)
                RenderTargetLine(element, element->m_pLinkedMO);
        }
    }
    // Because of this the lightning and captions start with the depth test on in the editor, while
    // in game mode it is still off from the particles.
    device->SetRenderState(D3DRS_ZENABLE, TRUE);
}

void CQORGame::DrawLightning()
{
    MO* elements = m_pLevel ? m_pLevel->m_pElementsRoot : nullptr;
    if (!elements || !m_pLightningPoints)
        return;
    Nolt3D* renderer = m_pApp->GetRenderer();
    const double time = m_pApp->m_dMainTime;
    for (int i = 0; i < elements->GetChildCount(); ++i) {
        MO* element = elements->GetChild(i);
        CTag* power = element->ID == kLightningKind ? element->FindTagInSubtree(kPowerCode, 0) : nullptr;
        // Written as a negated comparison, so a value that is not a number is rejected along with
        // those up to 0.5.
        if (!power || !(power->connectorValue > 0.5f))
            continue;
        // The power is capped at 10 and scaled to 0..1, then multiplied by the fraction of the
        // current second, so the arc grows and starts anew each second. Power 5 at time 12.4 gives
        // 0.5 * 0.4 = 0.2.
        float v = std::min(power->connectorValue, kLightningMaxPower) / kLightningMaxPower;
        v *= static_cast<float>(std::fmod(time, 1.0));
        // All elements share one array, so each arc must be drawn before the next one is built.
        BuildLightningArc(v, element->POS, m_pLightningPoints);
        if (!m_pMatLightning)
            continue;
        for (auto it = m_pMatLightning->GetPassIterator(); it.IsValid(); it.Next()) {
            const CShaderPass& pass = it.GetValue();
            m_pMatLightning->BeginPass(pass, &time);
            m_pLightningPoints->DrawRibbon(renderer, m_pApp->m_pCamera->m_vEye, kLightningWidth, kWhite);
            m_pMatLightning->EndPass(pass);
        }
    }
}

// x is the left edge unless a flag shifts it by the measured width: text 0.8 wide, right aligned
// at 1.6, starts at 0.8. If both flags are set, centring wins. No texture is bound here; the
// caller does that and makes sure the font exists.
void CQORGame::DrawText3D(const char* text, float x, float y, float z, float scale, D3DCOLOR colour, bool centred,
                          bool rightAligned)
{
    uint32_t width = 0, height = 0;
    MenuFontTexture(&width, &height);
    CBitmapFont* font = MenuFont();
    Nolt3D* renderer = m_pApp->GetRenderer();
    const uint32_t length = static_cast<uint32_t>(std::strlen(text));
    const float w = renderer->GetTextWidth(text, length, font, scale, 0);
    if (centred)
        x -= w / 2;
    else if (rightAligned)
        x -= w;
    renderer->DrawText3D(D3DXVECTOR3(x, y, z), m_pApp->m_pCamera, text, length, font, width, height, colour, scale,
                         scale, 0);
}

void CQORGame::DrawCaptions()
{
    uint32_t width = 0, height = 0;
    IDirect3DTexture8* texture = MenuFontTexture(&width, &height);
    // Tested before any state is changed, so this early return leaves the device as the previous
    // step did.
    if (!MenuFont() || !texture) {
        Missing(4, "the menu font");
        return;
    }
    IDirect3DDevice8* device = m_pApp->GetRenderer()->GetDevice();
    device->SetTexture(0, texture);
    device->SetRenderState(D3DRS_LIGHTING, FALSE);
    if (m_bStartScreen) {
        // Added to what is behind it, weighted by the glyph's alpha: the font texture carries its glyphs in
        // alpha over white, so a plain sum would light up every cell.
        AdditiveBlending(device);
        device->SetRenderState(D3DRS_SRCBLEND, D3DBLEND_SRCALPHA);
        DrawText3D(GameLabName(), 1.6f, 0.85f, 0.0f, 0.004f, 0xFFA0A0A0, false, true);
        SetAlphaBlendStates(device);
        DrawText3D(kProgramVersion, 1.8f, 1.7f, 0.0f, 0.0025f, 0xA0FFFFFF, false, true);
    } else {
        SetAlphaBlendStates(device);
        // The temporary string lives until the call returns, so its text must not be kept by
        // DrawText3D.
        DrawText3D(ExperimentCaption().c_str(), -0.85f, 3.25f, 0.01f, 0.005f, 0xA0FFFFFF, true, false);
    }
    // The depth test stays off for the rubber band, symbols and stretch handle that follow.
    device->SetRenderState(D3DRS_ZENABLE, FALSE);
    device->SetRenderState(D3DRS_LIGHTING, TRUE);
    device->SetRenderState(D3DRS_ALPHABLENDENABLE, FALSE);
    device->SetTexture(0, nullptr);
}

void CQORGame::DrawRubberBand()
{
    if (!m_bRectSelect)
        return;
    // The drag may run in any direction, and unordered corners would give a negative size. From
    // (300, 200) to (100, 50) the quad starts at (100, 50) and measures 200 by 150.
    const int32_t in[4] = {m_nReleaseX, m_nReleaseY, m_nRectStartX, m_nRectStartY};
    int32_t r[4];
    NormalizeRect(r, in);
    Nolt3D* renderer = m_pApp->GetRenderer();
    IDirect3DDevice8* device = renderer->GetDevice();
    SetAlphaBlendStates(device);
    device->SetTexture(0, nullptr);
    // The stage takes its alpha from the texture here; without one the quad keeps its own half alpha.
    device->SetTextureStageState(0, D3DTSS_ALPHAOP, D3DTOP_SELECTARG2);
    renderer->DrawQuad2D(D3DXVECTOR3(static_cast<float>(r[0]), static_cast<float>(r[1]), 0.5f),
                         static_cast<float>(r[2] - r[0]), static_cast<float>(r[3] - r[1]), kRubberBand, 0, 0, 1, 1);
    // Returns to the texture alpha that DrawParticles had set.
    device->SetTextureStageState(0, D3DTSS_ALPHAOP, D3DTOP_SELECTARG1);
    device->SetRenderState(D3DRS_ALPHABLENDENABLE, FALSE);
}

void CQORGame::DrawSymbols()
{
    if (!m_pElementSymbol) {
        Missing(2, "the element symbol");
        return;
    }
    // Comes before the game mode test because DrawStretchHandle renders the same object next, in
    // either mode, without setting VISIBLE itself.
    m_pElementSymbol->VISIBLE = 1;
    if (m_bGameMode)
        return;
    RenderElementSymbols(m_pLevel ? m_pLevel->m_pElementsRoot : nullptr);
    RenderElementSymbols(m_pSelection);
    for (int i = 0; m_pConnectorList && i < m_pConnectorList->GetCount(); ++i) {
        CConnector* c = m_pConnectorList->GetAt(i);
        if (!c->m_bTakenFromBar)
            continue;
        D3DXVECTOR3 p;
        // A power cable is marked halfway along its course; one without its cable object is
        // treated like the other connectors, by the line between its ends.
        if (c->Code() == CConnector::kPowerCable && c->m_pCable) {
            c->m_pCable->GetPointAt(&p, 0.5f);
        } else {
            D3DXVECTOR3 d = c->m_vLastB - c->m_vLastA;
            // The middle is taken in x and y only and keeps the depth of end A: (0, 0, 1) and (2,
            // 4, 3) give (1, 2, 1).
            d.z = 0.0f;
            p = c->m_vLastA + d * 0.5f;
        }
        m_pElementSymbol->m_vWorldPos = p;
        m_pElementSymbol->UpdateWorldMatrix();
        m_pElementSymbol->RenderWithShader(m_pMatSymbolUnlock, m_pApp->m_dGameTime);
    }
}

// Draws the stretch symbol at the cursor when it is over a zone's handle or the end of a wall that
// is not fixed. The element must belong to the level or the selection, and the level may be
// neither running nor solved.
void CQORGame::DrawStretchHandle()
{
    MO* hovered = m_pHoveredElement;
    MO* elements = m_pLevel ? m_pLevel->m_pElementsRoot : nullptr;
    if (!hovered || !m_pElementSymbol || !m_pCursor || m_bStartScreen || LevelBusy() ||
        (m_pLevel && m_pLevel->m_bSolved) || (hovered->GetParent() != elements && hovered->GetParent() != m_pSelection))
        return;
    float angle = 0.0f;
    if (std::strcmp(hovered->NAME, "tmo_zone") == 0) {
        const int32_t h = HitZoneHandle(hovered, m_pCursor->POS.x, m_pCursor->POS.y, m_pCursor->POS.z);
        if (h == 0)
            return;
        // Each handle number adds an eighth of a turn, and odd ones a further quarter: handle 1
        // gives 45 + 90 = 135 degrees, handle 2 gives 90.
        angle = static_cast<float>(h) * kTwoPi / 8.0f + ((h & 1) ? kHalfPi : 0.0f);
    } else if (std::strcmp(hovered->NAME, "tmo_wall") == 0 && hovered->FIXED == 0) {
        if (HitWallEnd(hovered, m_pHoveredMO) == 0)
            return;
        angle = hovered->VALN ? kHalfPi : 0.0f;
    } else {
        return;
    }
    const double time = m_pApp->m_dGameTime;
    m_pElementSymbol->m_vWorldRot.z = angle;
    m_pElementSymbol->m_vWorldPos = m_pCursor->POS;
    m_pElementSymbol->UpdateWorldMatrix();
    // Alternates the two symbols every 0.2 seconds: at time 0.1 the remainder is 0.5 and picks the
    // first, at 0.3 it is 1.5 and picks the second.
    const bool first = std::fmod(time * 5.0, 2.0) <= 1.0;
    m_pElementSymbol->RenderWithShader(first ? m_pMatSymbolStretch1 : m_pMatSymbolStretch2, time);
    // The symbol object is shared, and DrawSymbols sets only its position for the connectors; a
    // rotation left here would tilt them in the next frame.
    m_pElementSymbol->m_vWorldRot.z = 0.0f;
}
