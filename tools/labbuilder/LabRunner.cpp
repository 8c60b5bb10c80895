// CLabRunner: experiments of a lab played headless.
#include "LabRunner.h"

#include <algorithm>
#include <cstdio>
#include <filesystem>

#include "LabSession.h"
#include "app/QORApp.h"
#include "engine/script/Lab.h"
#include "engine/script/MemoryChunk.h"
#include "game/Game.h"
#include "scene/level/Level.h"
#include "scene/objects/M3DOMWorld.h"
#include "scene/objects/M3DObject.h"
#include "scene/objects/MO.h"

namespace labkit {

// The name reaches the game through a fixed buffer of the application, so a longer one is cut to
// fit. Success is judged by the experiment count alone: a lab that fails to load and a lab without
// experiments give the same error.
bool CLabRunner::LoadLab(const std::string& labName, std::string& error)
{
    CQORApp* app = m_Session.App();
    std::snprintf(app->LabNameGame, sizeof app->LabNameGame, "%s", labName.c_str());
    m_Session.Game()->LoadLab();
    if (m_Session.Game()->m_pLab->GetExperimentCount() == 0) {
        error = "the lab '" + labName + "' does not load or holds no experiment";
        return false;
    }
    return true;
}

int CLabRunner::ExperimentCount() const { return m_Session.Game()->m_pLab->GetExperimentCount(); }

// An index for which the lab returns no chunk gives an empty name.
std::string CLabRunner::ExperimentName(int index) const
{
    CMemoryChunk* chunk = m_Session.Game()->m_pLab->GetExperiment(index);
    return chunk ? chunk->GetName() : "";
}

// A run still going is stopped first, and the intro is switched off before the game starts the
// level. The board object is shared by all experiments of this runner, so it is reset before the
// new scene is bound to it.
bool CLabRunner::Load(int index, const labsource::Experiment& source, std::string& error)
{
    CQORGame* game = m_Session.Game();
    if (m_Session.Level()->m_bRunning)
        Stop();
    game->m_bSkipLevelIntro = 1;
    game->StartGameAtLevel(index);
    // Played as one experiment, not the lab in order: a solved run does not save over the lab.
    game->m_bLabGame = 0;
    m_Board.Reset();
    return m_Board.BindScene(source, error);
}

// Stops at the first action the board refuses and leaves the earlier ones in place; nothing is
// rolled back.
bool CLabRunner::PlaceSolution(const labsource::Experiment& source, std::string& error)
{
    for (const labsource::Action& a : source.solution)
        if (!m_Board.Apply(source, a, error))
            return false;
    return true;
}

// Expects a stopped level with the solution laid. StartStopSimulation is a toggle, so calling this
// during a run would end that run and report an error.
bool CLabRunner::Start(std::string& error)
{
    CQORGame* game = m_Session.Game();
    M3DOMWorld* world = m_Session.World();
    // The world matrices as a drawn frame leaves them: the game's static bodies are built from them.
    world->Update();
    // Either desk may be null; the walk over a desk ends at the first empty index.
    for (MO* desk : {game->m_pBarsPult, game->m_pBarsSignal})
        for (int i = 0; desk && desk->GetO(i); ++i)
            desk->GetO(i)->UpdateWorldMatrix();
    game->StartStopSimulation();
    // The running flag is the only sign used here that the toggle took effect.
    if (!m_Session.Level()->m_bRunning) {
        error = "the run does not start";
        return false;
    }
    return true;
}

RunResult CLabRunner::Run(double seconds, const std::function<void(double)>& watcher)
{
    CQORApp* app = m_Session.App();
    CQORLevel* level = m_Session.Level();
    RunResult result;
    // Adding a half rounds to the nearest step, so a quotient just under a whole number loses
    // none: 2 seconds give 200.5, cut to 200 steps.
    const int steps = static_cast<int>(seconds / CLabSession::kStep + 0.5);
    int step = 0;
    while (step < steps && level->m_bRunning && !level->m_bSolved) {
        app->StepFrame(CLabSession::kStep);
        ++step;
        if (watcher)
            watcher(step * CLabSession::kStep);
    }
    // Time is the step count times the step, not a running sum, so rounding errors do not pile up.
    result.seconds = step * CLabSession::kStep;
    result.goalsRequired = level->m_nGoalsRequired;
    result.goalsReached = level->m_nGoalsReached;
    result.solved = level->m_bSolved != 0;
    // Solved is tested before the running flag, so a run that is solved and also stops in the same
    // step still counts as solved. The time left loses its fraction: 12.9 left with a bonus of 50
    // scores 62. Unsolved runs keep score 0.
    if (result.solved) {
        result.score = static_cast<int>(level->m_dTimeLeft) + level->m_nBonus;
        result.stopped = "all goals reached";
    } else if (!level->m_bRunning) {
        result.stopped = "the run stopped";
    } else {
        result.stopped = "the time is up";
    }
    return result;
}

// The guard matters because the game call is a toggle: without it, stopping an idle level would
// start it.
void CLabRunner::Stop()
{
    if (m_Session.Level()->m_bRunning)
        m_Session.Game()->StartStopSimulation();
}

bool LoadSources(const std::string& folder, std::vector<labsource::Experiment>& out, std::string& error)
{
    std::vector<std::string> paths;
    std::error_code failed;
    for (const auto& entry : std::filesystem::directory_iterator(folder, failed))
        if (entry.path().extension() == ".txt")
            paths.push_back(entry.path().string());
    if (failed) {
        error = folder + ": cannot be read";
        return false;
    }
    // Directory order is unspecified, so sorting by path gives the same order on each run.
    std::sort(paths.begin(), paths.end());
    // Sources are appended to out; those read before a faulty one stay there.
    for (const std::string& path : paths) {
        labsource::Experiment e;
        if (!labsource::LoadExperiment(path, e, error))
            return false;
        out.push_back(e);
    }
    return true;
}

}  // namespace labkit
