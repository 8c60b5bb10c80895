// CQORGame: the boards and panels of the lab console: the gravity indicator on the level bar's flap, the
// half-turns of the button board and the raised element bar with its tab.
#include "game/Game.h"

#include <d3dx8math.h>

#include "app/QORApp.h"
#include "engine/core/VectorMath.h"
#include "scene/level/Level.h"
#include "scene/objects/M3DOMWorld.h"
#include "scene/objects/M3DOManager.h"
#include "scene/objects/M3DObject.h"
#include "scene/objects/MO.h"

namespace {

constexpr float kPi = 3.1415927f;
// Both pairs are target heights, y values for m_vPosRelTarget: the selected bar and its tab get
// the raised ones, the rest the lowered ones.
constexpr float kRaisedBar = -0.4f;
constexpr float kLoweredBar = -2.0f;
constexpr float kRaisedTab = 0.0f;
constexpr float kLoweredTab = -0.05f;
const char* const kGravityMaterials[CQORLevel::kGravityTypes] = {
    "element_bars_gravity_earth", "element_bars_gravity_moon", "element_bars_gravity_non"};

// The point turned by the matrix: translation by the offset, then the rotation.
D3DXVECTOR3 Turned(const D3DXVECTOR3& offset, const D3DXMATRIX& rotation)
{
    // Direct3D matrices act on row vectors, so translation times rotation leaves the rotated
    // offset in the fourth row. An offset of (0, 1, 0) with a half-turn about x gives (0, -1, 0).
    D3DXMATRIX translation, m;
    D3DXMatrixTranslation(&translation, offset.x, offset.y, offset.z);
    D3DXMatrixMultiply(&m, &translation, &rotation);
    return D3DXVECTOR3(m._41, m._42, m._43);
}

}  // namespace

void CQORGame::PreRender()
{
    UpdateGravityIndicator();
    if (m_pElementSymbol)
        m_pElementSymbol->VISIBLE = 0;
}

void CQORGame::UpdateGravityIndicator()
{
    MO* indicator = m_pBarsOscillator;
    if (!indicator || !m_pLevelBarPlank) {
        Missing(0, "the gravity indicator or the level bar's flap");
        return;
    }
    if (!indicator->m_bVisible)
        return;
    indicator->ROT.y = m_pLevelBarPlank->ROT.y;
    D3DXMATRIX rotation;
    D3DXMatrixRotationY(&rotation, m_pLevelBarPlank->ROT.y);
    // POSREL is the offset from the flap's pivot. It is only read here, so each call starts from
    // the same offset and no error builds up.
    indicator->POS = Turned(indicator->POSREL, rotation) + m_pLevelBarPlank->POS;
    if (M3DOManager* manager = Manager())
        manager->GetSceneWorld()->Refresh(m_pLevelBarPlank);
    indicator->m_bRelativePosition = 0;
    // VALN holds the gravity type last applied, so the material lookup below runs only when the
    // level's type changes.
    if (!m_pLevel || indicator->VALN == m_pLevel->m_nGravityType)
        return;
    const int32_t type = m_pLevel->m_nGravityType;
    CShader* material = nullptr;
    // A type outside the table leaves the material null, and that null is what SetShader receives.
    if (m_pApp && type >= 0 && type < CQORLevel::kGravityTypes)
        material = m_pApp->m_ShaderLoader.FindShader(kGravityMaterials[type]);
    if (M3DObject* o = indicator->GetO(0))
        o->SetShader(material);
    indicator->VALN = type;
}

// The sign of the angular velocity tells which half-turn is running. On reaching pi or 0 the board
// is stopped, clamped to the exact angle and the button group for that end is hidden. With omega
// above 0 and an angle of 3.2, the angle becomes kPi and omega 0, so later calls skip both
// branches until the board is set turning again.
void CQORGame::UpdateButtonBoard()
{
    MO* board = m_pButtonBoard;
    if (!board)
        return;
    // These are references, so the assignments below change the board itself.
    float& omega = board->m_vAngularVelocity.x;
    float& angle = board->ROT.x;
    if (omega > 0.0f && angle >= kPi) {
        omega = 0.0f;
        angle = kPi;
        if (MO* editor = board->FindByName("mo_buttons_mode_editor", 0))
            editor->SetVisible(0);
    } else if (omega < 0.0f && angle <= 0.0f) {
        omega = 0.0f;
        angle = 0.0f;
        if (MO* game = board->FindByName("mo_buttons_mode_game", 0))
            game->SetVisible(0);
    }
    D3DXMATRIX rotation;
    D3DXMatrixRotationX(&rotation, angle);
    for (int g = 0; g < board->GetChildCount(); ++g) {
        MO* group = board->GetChild(g);
        for (int b = 0; b < group->GetChildCount(); ++b) {
            MO* button = group->GetChild(b);
            // Group 1 is mounted half a turn from the others: at a board angle of kPi its buttons
            // have rotation 0, at 0 they have -kPi.
            button->ROT.x = g == 1 ? angle - kPi : angle;
            button->POS = Turned(button->POSREL, rotation) + board->POS;
            button->m_bRelativePosition = 0;
        }
    }
}

// A bar without a tab at its index moves alone.
void CQORGame::SelectElementBar(int32_t index)
{
    if (!m_pElementBars)
        return;
    if (m_pBarsTabs && m_pBarsTabs->GetChildCount() < m_pElementBars->GetChildCount())
        Missing(1, "a tab for every element bar");
    // Every bar gets a target on each call, so the previously raised one is lowered without being
    // remembered. An index matching no bar, such as -1, lowers them all.
    for (int i = 0; i < m_pElementBars->GetChildCount(); ++i) {
        MO* bar = m_pElementBars->GetChild(i);
        MO* tab = m_pBarsTabs ? m_pBarsTabs->GetChild(i) : nullptr;
        if (i == index) {
            bar->m_vPosRelTarget.y = kRaisedBar;
            if (!bar->m_bVisible)
                bar->SetVisible(1);
            bar->m_bArrived = 0;
            if (tab)
                tab->m_vPosRelTarget.y = kRaisedTab;
        } else {
            bar->m_vPosRelTarget.y = kLoweredBar;
            if (tab)
                tab->m_vPosRelTarget.y = kLoweredTab;
        }
    }
}
