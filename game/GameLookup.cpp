// CQORGame: the named scene objects of the game, looked up once, checked once and prepared.
#include "game/Game.h"

#include "app/QORApp.h"
#include "scene/level/Level.h"
#include "scene/objects/M3DOMWorld.h"
#include "scene/objects/M3DOManager.h"
#include "scene/objects/M3DObject.h"
#include "scene/objects/M3DObjectList.h"
#include "scene/objects/MO.h"

namespace {

// One row ties a scene name to the field that receives the object, so that a single loop in
// FindNamedObjects does all these lookups. Only fields of type MO* fit; the 3D objects, such as
// m_pElementSymbol, are fetched separately.
struct NamedRow {
    const char* name;
    // A pointer to member, which needs an object to be applied to. The table can therefore be
    // constant and shared.
    MO* CQORGame::*field;
};

// Objects of the scene world found from its root.
const NamedRow kSceneObjects[] = {
    {"mo_game", &CQORGame::m_pGameRoot},
    {"mo_menu", &CQORGame::m_pMenuRoot},
    {"element_bars", &CQORGame::m_pElementBars},
    {"element_bars_tabs", &CQORGame::m_pBarsTabs},
    {"mo_gui_menu_context", &CQORGame::m_pContextMenu},
    {"cursor", &CQORGame::m_pCursor},
    {"selection", &CQORGame::m_pSelection},
    {"camera_look_at", &CQORGame::m_pCameraLookAt},
    {"tmo_pult_buttonboard", &CQORGame::m_pButtonBoard},
    {"tmo_element_bars_oscillator", &CQORGame::m_pBarsOscillator},
    {"tmo_element_bars_signal", &CQORGame::m_pBarsSignal},
    {"mo_element_bars_plank_bottom", &CQORGame::m_pBarsPlankBottom},
    {"mo_level_bar_plank", &CQORGame::m_pLevelBarPlank},
    {"mo_dummy_borders", &CQORGame::m_pDummyBorders},
    {"mo_switch_editor_game", &CQORGame::m_pSwitchEditorGame},
    {"mo_button_scroll_up", &CQORGame::m_pScrollUp},
    {"mo_button_scroll_down", &CQORGame::m_pScrollDown},
    {"mo_prof", &CQORGame::m_pProf},
    {"mo_certificate", &CQORGame::m_pCertificate},
    {"mo_highscore", &CQORGame::m_pHighscoreBoard},
    {"mo_score_level", &CQORGame::m_pScoreLevelBoard},
    {"mo_score_level_bonus", &CQORGame::m_pScoreBonusBoard},
    {"mo_score", &CQORGame::m_pScoreBoard},
    {"mo_element_count", &CQORGame::m_pElementCountBoard},
};

// The level's three roots.
const char* const kLevelRoots[] = {"level", "level_elements", "level_bar"};

// Remembers the MO's POSREL as its home position, from which the animations move it.
void RememberHome(MO* mo)
{
    // The null test lets FindNamedObjects pass the result of a failed lookup without checking it
    // first.
    if (mo)
        mo->m_vGameA = mo->POSREL;
}

}  // namespace

// Searches the scene world only. A missing object is logged and returned as null instead of
// stopping the game, so the users of the fields have to test them.
MO* CQORGame::Require(const char* name)
{
    MO* mo = Manager()->GetSceneWorld()->FindMO(name);
    if (!mo)
        Log(3, "\tScene object '%s' is missing", name);
    return mo;
}

// A null parent counts as a missing child, so one missing parent gives several log lines: without
// 'mo_game' the pult and the small number are reported too. parentName serves only the log text.
MO* CQORGame::RequireBelow(MO* parent, const char* name, const char* parentName)
{
    MO* mo = parent ? parent->FindByName(name, 0) : nullptr;
    if (!mo)
        Log(3, "\tScene object '%s' below '%s' is missing", name, parentName);
    return mo;
}

// Runs from the general lookup to the details: the table comes first because later steps search
// below m_pGameRoot and m_pElementBars and prepare objects it has found. Nothing here is fatal.
void CQORGame::FindNamedObjects()
{
    // The field is assigned even when the lookup fails, so a repeated call replaces an old pointer
    // with null.
    for (const NamedRow& row : kSceneObjects)
        this->*row.field = Require(row.name);
    // The indices follow kLevelRoots: 0 is the level, 1 its elements, 2 its bar. Reordering that
    // table would swap the roots.
    MO* roots[3];
    for (int i = 0; i < 3; ++i)
        roots[i] = Require(kLevelRoots[i]);
    // Without a level the roots are still searched and logged but then dropped, so the level has
    // to exist before this call to receive them.
    if (m_pLevel) {
        m_pLevel->m_pLevelRoot = roots[0];
        m_pLevel->m_pElementsRoot = roots[1];
        m_pLevel->m_pBarRoot = roots[2];
    }
    m_pBarsPult = RequireBelow(m_pGameRoot, "tmo_element_bars_pult", "mo_game");
    m_pNumberSmall = RequireBelow(m_pGameRoot, "mo_number_small", "mo_game");
    // DrawBarCounts needs both models, one for the digit and one for the digit before it, and
    // draws no counts if either is absent.
    if (m_pNumberSmall && (!m_pNumberSmall->GetO(0) || !m_pNumberSmall->GetO(1)))
        Log(3, "\tScene object 'mo_number_small' lacks its two digit models");
    for (int i = 0; m_pNumberSmall && i < m_pNumberSmall->GetOCount(); ++i)
        m_pNumberSmall->GetO(i)->VISIBLE = 0;  // drawn by the overlay only
    m_pBeltFlag = RequireBelow(m_pElementBars, "tmo_belt_flag", "element_bars");
    // Templates live in a world of their own, which Require does not search, hence the direct
    // lookups and separate log lines.
    M3DOMWorld* templates = Manager()->GetTemplateWorld();
    m_pPowerPlugTemplate = templates->FindMO("tmo_power_plug");
    if (!m_pPowerPlugTemplate)
        Log(3, "\tTemplate 'tmo_power_plug' is missing");
    m_pLevelBarBoard = templates->GetObjectList()->FindByName("to_level_bar_board");
    if (!m_pLevelBarBoard)
        Log(3, "\t3D object 'to_level_bar_board' of the templates is missing");
    MO* symbol = Require("mo_element_symbol");
    m_pElementSymbol = symbol ? symbol->GetO(0) : nullptr;
    if (symbol && !m_pElementSymbol)
        Log(3, "\tScene object 'mo_element_symbol' has no 3D object");
    // Hidden until DrawSymbols sets VISIBLE again; the overlay then places the symbol through its
    // world position and renders it directly.
    if (m_pElementSymbol) {
        m_pElementSymbol->VISIBLE = 0;
        m_pElementSymbol->HIT = 0;
    }
    // Object indices start at 0, so GetO(2) is the third. The check only logs: the signal stays
    // set, even when incomplete.
    if (m_pBarsSignal && (!m_pBarsSignal->GetChild(0) || !m_pBarsSignal->GetO(2)))
        Log(3, "\tScene object 'tmo_element_bars_signal' lacks its child or its third 3D object");
    if (m_pBarsPult && !m_pBarsPult->GetO(0))
        Log(3, "\tScene object 'tmo_element_bars_pult' has no 3D object");
    if (m_pGameRoot)
        m_pGameRoot->SetVisible(0);
    // The homes have to be taken before an animation moves these objects; running this later would
    // record a displaced position as home.
    RememberHome(m_pElementBars);
    RememberHome(m_pProf);
    RememberHome(m_pScrollUp);
    RememberHome(m_pScrollDown);
    LayOutContextMenu(m_pContextMenu);
    if (m_pSwitchEditorGame)
        m_pSwitchEditorGame->SetVisible(0);
    // RenderOverlay draws the certificate only while it is visible, so it stays away until
    // something shows it.
    if (m_pCertificate)
        m_pCertificate->SetVisible(0);
}
