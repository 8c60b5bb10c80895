// CQORLevel: goals and score: each goal counted once per run, and the end of a solved experiment
// (result time, score, result voice, best score, the next experiment unlocked, the lab saved).
#include "scene/level/Level.h"

#include "engine/core/Format.h"

#include <crtrand.h>

#include <cstdio>

#include "engine/script/Lab.h"
#include "engine/script/MemoryChunk.h"
#include "scene/level/LevelHost.h"
#include "scene/level/LevelInternal.h"
#include "scene/objects/MO.h"

using namespace levelinternal;

namespace {
constexpr int kLevelDoneTexts = 3;
constexpr int64_t kVoiceSteps = 5;
constexpr int64_t kLastVoice = 4;
}  // namespace

uint32_t CQORLevel::OnGoalReached(MO* element, int32_t which)
{
    if (m_bSolved || !element)
        return 0;
    if (which == 0 && element->GOAL != 0 && element->m_bEventGoalReached == 0) {
        element->m_bEventGoalReached = 1;
    } else if (which == 1 && element->m_pLinkedMO && element->m_bTargetGoalReached == 0) {
        element->m_bTargetGoalReached = 1;
    } else {
        return 0;
    }
    ++m_nGoalsReached;
    if (m_nGoalsReached != m_nGoalsRequired)
        return 1;
    const BYTE inGame = m_pHost->IsGameInProgress();
    if (!inGame)
        m_pHost->AddMessage(Text(m_pHost, "task_solved"), 0);
    m_bSolved = 1;
    m_nBonus = BarBonus(CountInList(m_pBarRoot, nullptr, 0));
    if (inGame)
        FinishExperiment();
    return 1;
}

// The end of an experiment solved while the lab is played in order.
void CQORLevel::FinishExperiment()
{
    if (!m_bSolvedBefore)
        m_bStoredView = 0;
    const std::string doneKey = FormatString("level_done_%d", crt_rand() % kLevelDoneTexts);
    m_pHost->ShowLevelDone(Text(m_pHost, m_bStoredView ? "Own_solution" : "Spoiler"), Text(m_pHost, doneKey.c_str()));
    m_nTimeAllowance = static_cast<int32_t>(m_dTimeLeft);
    if (!m_bSolvedBefore) {
        const int32_t resultTime = m_nTimeAllowance;
        m_pHost->SetRunningScore(m_pHost->GetRunningScore() +
                                 static_cast<uint32_t>(static_cast<int64_t>(resultTime) + m_nBonus));
        // The clip index in signed arithmetic: a run that used no time at all gives -1 and no clip.
        if (m_nReferenceTime > 0) {
            const int64_t clip = kLastVoice - (static_cast<int64_t>(resultTime) * kVoiceSteps) / m_nReferenceTime;
            if (clip >= 0 && clip <= kLastVoice)
                m_pHost->PlayResultVoice(static_cast<int32_t>(clip));
        }
        if (CLab* lab = m_pHost->GetLab()) {
            if (m_pHost->GetRunningScore() > lab->GetBestScore())
                lab->SetBestScore(m_pHost->GetRunningScore());
            CMemoryChunk* current = lab->GetCurrentExperiment();
            const int32_t next = current ? lab->IndexOf(current) + 1 : -1;
            if (next > 0 && next < lab->GetExperimentCount())
                lab->GetExperiment(next)->SetFlag(1);
        }
        if (m_pHost->SaveGameLab() == 0)
            m_pHost->AddMessage(Text(m_pHost, "lab_not_saved"), 0);
        m_bStoredView = 0;
    }
    m_bSolvedBefore = 1;
}
