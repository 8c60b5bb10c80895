// CQORGame: the level flow as far as the dialogs need it: back to the start screen, on to the next
// experiment, and the answer to a pending question. The start screen's scene, the experiment start and
// the pending actions that load, save or clear levels are carried out by the level flow proper.
#include "game/Game.h"

#include "engine/script/Lab.h"

namespace {

const int32_t kPendingNone = 0;

}  // namespace

void CQORGame::ShowStartScreen()
{
    m_bStartScreen = 1;
    m_bLabGame = 0;
    m_nPendingAction = kPendingNone;
    m_nInputMode = 0;
}

void CQORGame::NextLevel()
{
    m_bSkipLevelIntro = 0;
    ++m_nLevelID;
    if (!m_pLab || m_nLevelID >= m_pLab->GetExperimentCount())
        ShowStartScreen();
}

// A yes to a question that started no action of its own only ends the wait.
void CQORGame::OnQuestionAnswer(int32_t yes)
{
    if (m_bLabGame)
        return;
    if (yes)
        m_nPendingAction = kPendingNone;
}
