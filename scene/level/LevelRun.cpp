// CQORLevel: run start and stop: the snapshots, the preparation of a run (goals, flames, wind cones,
// start values, physics; the kinds' preparation rules of the kind table), the emitters reset at both
// ends, and locking the board for the player.
#include "scene/level/Level.h"

#include <cmath>

#include "engine/script/MemoryChunk.h"
#include "scene/level/LevelHost.h"
#include "scene/level/LevelInternal.h"
#include "scene/level/WindCone.h"
#include "scene/physics/ConnectorList.h"
#include "scene/physics/EffectCone.h"

using namespace levelinternal;

namespace {

// Toggles the level between editing and running by writing the board to a stream and rebuilding it
// from that stream, so a run works on fresh elements and stopping brings back the earlier state.
// On a start, the rebuilt elements are counted for goals and given their start values before the
// physics world is built. The wind, lamp, lens, spinner and valve functions at the end are
// per-kind steps that set up a single element. Two further methods work on the board outside the
// toggle: one takes in the player's selection, the other locks placed elements.
constexpr float kWindStrength = 0.1f;
constexpr float kBlowerStrength = 0.3f;

void Aim(CEffectCone* cone, const CTag* point, float directionSign)
{
    if (!cone || !point)
        return;
    cone->SetDirection(point->direction * directionSign);
    cone->SetOrigin(point->position);
}

bool Emits(const MO* mo) { return mo && TruncateValue(mo->VALF) != 0; }

}  // namespace

void CQORLevel::StartStop()
{
    if (!m_bRunning) {
        // Written before the emitters are reset or markers hidden, so the snapshot holds the board
        // as edited.
        SaveToStream(m_pRunSnapshot);
        if (!m_bSolvedBefore)
            SaveToStream(m_pSolutionSnapshot);
        ResetEmitters();
        // Restore replaces the whole level tree, so element pointers taken before this call must
        // not be used after it.
        if (Restore(m_pRunSnapshot) <= 0) {
            // The board stays as it was and no run starts.
            NoltLog(SceneLog(SceneWorld(m_pHost)), LogLevel::kError,
                    "CQORLevel::StartStop: the run snapshot does not restore");
            return;
        }
        // Restore has just set the count to the number of link records, so these corrections must
        // follow it: 6 records, 2 ends dropped and 4 made give 8.
        m_nConnectionEnds -= m_pElementsRoot->DisconnectBks3Tags();
        m_nConnectionEnds += m_pElementsRoot->ConnectAllTags(m_pElementsRoot);
        PrepareRun();
        HidePulsingMarkers();
    } else {
        ResetEmitters();
        Restore(m_pRunSnapshot);
    }
    // Needed after a stop as well as a start, because both rebuild the elements.
    if (m_pHost->IsGameMode())
        HideGoalZones();
    m_bRunning = m_bRunning ? 0 : 1;
}

void CQORLevel::PrepareRun()
{
    m_nGoalsRequired = ResetGoals();
    for (MO* element : Children(m_pElementsRoot))
        PrepareElement(element);
    m_nGoalsReached = 0;
    // Comes last, after the loop has given the elements their start values.
    m_pHost->BuildPhysicsWorld();
}

// The start values of one element for a run, by its kind.
void CQORLevel::PrepareElement(MO* e)
{
    e->m_nVoiceHandle = 0;
    if (elementrules::IsFlameCarrier(e)) {
        CTag* heat = e->FindTagInSubtree(kCodeHeat, 0);
        if (CParticleSystem* flame = heat ? EntrySystem(heat->firstSlot) : nullptr)
            flame->SetEmitting(Emits(e) ? 1 : 0);
    } else if (IsNamed(e, kFuzeName)) {
        e->m_nVoiceHandle = -1;
    }
    RunRule(*this, e, elementrules::kSlotPrepareRun);
    // Taken after the kind's rule has run, so a VALF changed by that rule counts as the start
    // value.
    e->m_fStartVALF = e->VALF;
}

int32_t CQORLevel::ResetGoals()
{
    int32_t goals = 0;
    for (MO* element : Children(m_pElementsRoot)) {
        element->m_bEventGoalReached = 0;
        element->m_bTargetGoalReached = 0;
        // An element with both a GOAL and a linked target counts twice: one with GOAL only, one
        // with a link only and one with both give 4. The links must already be resolved, which
        // Restore does.
        goals += element->GOAL != 0 ? 1 : 0;
        goals += element->m_pLinkedMO ? 1 : 0;
    }
    return goals;
}

void CQORLevel::ResetEmitters()
{
    for (MO* element : Children(m_pElementsRoot)) {
        if (!elementrules::IsFlameCarrier(element)) {
            element->RemoveParticleSystems();
            continue;
        }
        CTag* heat = element->FindTagInSubtree(kCodeHeat, 0);
        // Flame carriers keep their particle system; the VALF of the heat point's owner decides
        // whether it emits.
        if (CParticleSystem* flame = heat ? EntrySystem(heat->firstSlot) : nullptr)
            flame->SetEmitting(Emits(OwnerMO(heat)) ? 1 : 0);
    }
}

void CQORLevel::AddAffectorToCandles(CAffectorAttract* affector)
{
    for (MO* element : Children(m_pElementsRoot)) {
        // Matches any name containing this text. It runs once per wind cone, so a candle collects
        // one affector from each.
        if (!NameContains(element, "tmo_candle"))
            continue;
        CTag* heat = element->FindTagInSubtree(kCodeHeat, 0);
        if (CParticleSystem* flame = heat ? EntrySystem(heat->firstSlot) : nullptr)
            flame->AddAffector(affector);
    }
}

void CQORLevel::HideGoalZones()
{
    for (MO* element : Children(m_pElementsRoot))
        if (element->ID == kKindGoalZone)
            element->SetVisible(0);
}

void CQORLevel::HidePulsingMarkers()
{
    for (MO* element : Children(m_pElementsRoot))
        if (element->ID == kKindPulsingMarker)
            element->SetVisible(0);
}

void CQORLevel::AddSelectionToLevel()
{
    M3DOMWorld* world = SceneWorld(m_pHost);
    MO* selection = m_pHost->GetSelection();
    if (!m_pElementsRoot || !world)
        return;
    // Without a separate selection nothing is moved, but the points are still connected below.
    if (selection && selection != m_pElementsRoot)
        world->MoveChildren(m_pElementsRoot, selection);
    m_nConnectionEnds += m_pElementsRoot->ConnectAllTags(m_pElementsRoot);
}

void CQORLevel::LockPlacedElements()
{
    for (MO* element : Children(m_pElementsRoot)) {
        if (element->UNLOCKED)
            continue;
        element->FIXED = 1;
        for (int code : {kCodePower, kCodeBelt, kCodeRope})
            element->SetTagValues(code, 1);
    }
    CConnectorList* list = m_pHost->GetConnectorList();
    for (int32_t i = 0; list && i < list->GetCount(); ++i) {
        // Connectors the player took from the bar get the mark cleared at both ends; a missing end
        // is skipped.
        CConnector* c = list->GetAt(i);
        if (!c->m_bTakenFromBar)
            continue;
        if (c->m_pTagA)
            c->m_pTagA->lockedMark = 0;
        if (c->m_pTagB)
            c->m_pTagB->lockedMark = 0;
    }
}

namespace elementrules {

void PrepareWindMaker(CQORLevel& level, MO* e)
{
    // Kind 61 has two wind points, each with strength 0.3; other kinds have one with 0.1. A point
    // without a cone is skipped and the next is still tried.
    for (int n = 0; n < (e->ID == 61 ? 2 : 1); ++n) {
        CTag* wind = e->FindTagInSubtree(kCodeWind, n);
        auto* windCone = wind ? static_cast<CWindCone*>(wind->secondSlot) : nullptr;
        if (!windCone)
            continue;
        Aim(windCone->m_pCone, wind, 1.0f);
        windCone->m_pCone->SetStrength(e->ID == 61 ? kBlowerStrength : kWindStrength);
        windCone->m_pAttract->SetCone(windCone->m_pCone);
        level.AddAffectorToCandles(windCone->m_pAttract);
    }
}

// The spinner's glow changes per element.
void PrepareSpinner(CQORLevel&, MO* e)
{
    if (MO* spinner = e->GetChild(1))
        if (M3DObject* o = spinner->GetO(0))
            o->MakeOwnShader();
}

void PreparePocketLamp(CQORLevel&, MO* e)
{
    if (CTag* light = e->FindTagInSubtree(kCodeLight, 0))
        Aim(static_cast<CEffectCone*>(light->secondSlot), light, 1.0f);
}

void PrepareLens(CQORLevel&, MO* e)
{
    if (CTag* light = e->FindTagInSubtree(kCodeLight, 0)) {
        // The two cones share the light point's position but face opposite ways: direction (1, 0,
        // 0) gives (-1, 0, 0) here and (1, 0, 0) for the second.
        Aim(static_cast<CEffectCone*>(light->firstSlot), light, -1.0f);
        Aim(static_cast<CEffectCone*>(light->secondSlot), light, 1.0f);
    }
}

// A valve is open at the start when its handle is turned against the body.
void PrepareValve(CQORLevel&, MO* e)
{
    // The angles are compared exactly, without wrapping: 0 and 0 give 0, while 0 and 90, or 0 and
    // 360, give 1. The result is kept on the handle, not the body.
    if (MO* handle = e->GetChild(0))
        handle->VALN = e->ROTREL.z == handle->ROTREL.z ? 0 : 1;
}

}  // namespace elementrules
