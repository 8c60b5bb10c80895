// Experiments run headless with all their rules and the physics, in the bench build's game tree: the
// largest shipped experiment (the most elements once its solution is placed) and a generated experiment
// of 100 elements (rows of girders carrying dominoes, balls and candles, each row started by a falling
// ball). For each it prints the simulated seconds per wall second of the game's own step, and, from a
// second run whose step is taken apart into its phases, the share of the step spent in the physics world
// (ODE with its contact callback), in the element rules (before and after physics) and in the rest
// (scene matrices, particles, connectors, cloth). Last, the largest experiment's run drawn as the program
// draws it, at 1024 x 768 with shadows off and on: frames a second of the whole frame (two fixed steps,
// the game's update and the drawing), the two settings measured in turns from the same start of the run.
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <string>
#include <vector>

#include "LabBuilder.h"
#include "LabRunner.h"
#include "LabSession.h"
#include "NoltKeys.h"
#include "app/QORApp.h"
#include "engine/script/Lab.h"
#include "engine/script/MemoryChunk.h"
#include "game/Game.h"
#include "scene/level/Level.h"
#include "scene/objects/M3DOMParticleList.h"
#include "scene/objects/M3DOMWorld.h"
#include "scene/objects/M3DOManager.h"
#include "scene/objects/MO.h"
#include "scene/physics/ClothList.h"
#include "scene/physics/ConnectorList.h"
#include "scene/physics/PhysicsWorld.h"

namespace {

using Clock = std::chrono::steady_clock;
using labsource::Action;
using labsource::Experiment;

constexpr double kSeconds = 10.0;
constexpr int kRows = 5;
constexpr int kGirdersPerRow = 4;
constexpr int kPartsPerRow = 16;
constexpr int kScreenWidth = 1024;
constexpr int kScreenHeight = 768;
// Frames of one measured stretch of the drawn run (three seconds of the run), and the turns of each setting.
constexpr int kDrawnFrames = 150;
constexpr int kDrawnTurns = 3;
constexpr double kFrameTime = 0.02;

double Since(Clock::time_point start) { return std::chrono::duration<double>(Clock::now() - start).count(); }

Action Element(const std::string& label, const char* name, float x, float y)
{
    Action a;
    a.kind = Action::kElement;
    a.label = label;
    a.templateName = name;
    a.x = x;
    a.y = y;
    return a;
}

// 20 girders in five rows and 80 parts on them: a steel ball above the first domino of each row, then
// dominoes with balls and candles between them.
Experiment Generated()
{
    Experiment e;
    e.file = "generated";
    e.name = "Hundred parts";
    e.task = "A bench of one hundred parts.";
    e.timeAllowance = static_cast<int>(kSeconds) + 1;
    const char* const kinds[] = {"tmo_domino", "tmo_domino", "tmo_ball_tennis", "tmo_domino", "tmo_candle"};
    for (int row = 0; row < kRows; ++row) {
        const float y = 2.0f - 0.7f * row;
        for (int g = 0; g < kGirdersPerRow; ++g)
            e.scene.push_back(
                Element("g" + std::to_string(row) + "_" + std::to_string(g), "tmo_girder", -1.53f + 1.02f * g, y));
        for (int k = 0; k < kPartsPerRow; ++k) {
            const char* kind = k == 0 ? "tmo_ball_steel" : kinds[k % 5];
            const float x = -1.9f + 0.25f * k;
            const float lift = k == 0 ? 0.5f : kind[4] == 'd' ? 0.255f : kind[4] == 'c' ? 0.18f : 0.16f;
            e.scene.push_back(Element("p" + std::to_string(row) + "_" + std::to_string(k), kind, x, y + lift));
        }
    }
    return e;
}

struct Shares {
    double physics = 0, rules = 0, rest = 0;
};

// The game's step as the application makes it, for the seconds; simulated seconds per wall second.
double RealTimeFactor(labkit::CLabSession& session, double seconds)
{
    const int steps = static_cast<int>(seconds / labkit::CLabSession::kStep);
    const Clock::time_point start = Clock::now();
    for (int i = 0; i < steps; ++i)
        session.App()->StepFrame(labkit::CLabSession::kStep);
    return seconds / Since(start);
}

// The same step taken apart into its phases, each timed.
Shares StepPhases(labkit::CLabSession& session, double seconds)
{
    CQORApp* app = session.App();
    CQORGame* game = session.Game();
    CQORLevel* level = session.Level();
    const double dt = labkit::CLabSession::kStep;
    Shares s;
    for (int i = 0; i < static_cast<int>(seconds / dt); ++i) {
        Clock::time_point t = Clock::now();
        app->m_dStepTime = dt;
        app->m_dMainTime += dt;
        app->m_dGameTime += dt;
        session.World()->Update();
        session.Manager()->GetParticleList()->Update(dt);
        s.rest += Since(t);
        t = Clock::now();
        level->UpdateElements();
        s.rules += Since(t);
        t = Clock::now();
        if (game->m_pConnectorList)
            game->m_pConnectorList->Step(dt, level->m_bRunning);
        game->m_pClothList->Step(dt);
        s.rest += Since(t);
        t = Clock::now();
        game->m_pPhysicsWorld->Step(dt * 0.5);
        game->m_pPhysicsWorld->Step(dt * 0.5);
        s.physics += Since(t);
        t = Clock::now();
        level->UpdateElementsAfterPhysics();
        s.rules += Since(t);
    }
    return s;
}

bool Report(labkit::CLabSession& session, labkit::CLabRunner& runner, int index, const Experiment& source)
{
    std::string error;
    double factor = 0.0;
    Shares s;
    int elements = 0;
    for (int pass = 0; pass < 2; ++pass) {
        if (!runner.Load(index, source, error) || !runner.PlaceSolution(source, error) || !runner.Start(error)) {
            std::fprintf(stderr, "%s: %s\n", source.name.c_str(), error.c_str());
            return false;
        }
        elements = session.Level()->m_pElementsRoot->GetChildCount();
        if (pass == 0)
            factor = RealTimeFactor(session, kSeconds);
        else
            s = StepPhases(session, kSeconds);
        runner.Stop();
    }
    const double total = s.physics + s.rules + s.rest;
    std::printf("%-20s %3d elements: %6.1f simulated s per wall s (%.3f ms a step); physics %4.1f %%, rules %4.1f %%, "
                "rest %4.1f %%\n",
                source.name.c_str(), elements, factor, 1000.0 * labkit::CLabSession::kStep / factor,
                100.0 * s.physics / total, 100.0 * s.rules / total, 100.0 * s.rest / total);
    return true;
}

// Seconds of the frames of the run from its start, drawn with the shadows set so.
double DrawnRun(labkit::CLabSession& session, labkit::CLabRunner& runner, bool shadows, std::string& error)
{
    CQORApp* app = session.App();
    app->Shadows = shadows ? 1 : 0;
    if (!runner.Start(error))
        return -1.0;
    const Clock::time_point start = Clock::now();
    for (int i = 0; i < kDrawnFrames; ++i) {
        app->StepFrame(labkit::CLabSession::kStep);
        app->StepFrame(labkit::CLabSession::kStep);
        session.Game()->Update(kFrameTime);
        app->Render();
    }
    const double took = Since(start);
    runner.Stop();
    return took;
}

// The largest experiment's run drawn at the screen size; the last frame of a run with shadows is written
// as the picture, to see what was measured.
bool ReportDrawn(int index, const Experiment& source, const std::string& picture)
{
    labkit::CLabSession session;
    std::string error;
    if (!session.Open(NOLT_GAME_TREE, "lab_bench_drawn.log", NOLT_LOADER_KEY, error, kScreenWidth, kScreenHeight)) {
        std::fprintf(stderr, "%s\n", error.c_str());
        return false;
    }
    labkit::CLabRunner runner(session);
    if (!runner.LoadLab("nolt", error) || !runner.Load(index, source, error) || !runner.PlaceSolution(source, error)) {
        std::fprintf(stderr, "%s: %s\n", source.name.c_str(), error.c_str());
        return false;
    }
    double best[2] = {-1.0, -1.0};
    for (int turn = 0; turn < kDrawnTurns; ++turn) {
        for (int shadows = 0; shadows < 2; ++shadows) {
            const double t = DrawnRun(session, runner, shadows != 0, error);
            if (t < 0.0) {
                std::fprintf(stderr, "%s: %s\n", source.name.c_str(), error.c_str());
                return false;
            }
            if (best[shadows] < 0.0 || t < best[shadows])
                best[shadows] = t;
        }
    }
    session.App()->SetScreenshotPath(picture.c_str());
    session.App()->SetQuitAfterFrames(session.App()->GetFrameCount() + kDrawnFrames);
    DrawnRun(session, runner, true, error);
    for (int shadows = 0; shadows < 2; ++shadows)
        std::printf("%-20s drawn run at %d x %d, shadows %-3s: %.2f ms a frame, %.0f frames a second (aim: 60 "
                    "without shadows)\n",
                    source.name.c_str(), kScreenWidth, kScreenHeight, shadows ? "on" : "off",
                    1000.0 * best[shadows] / kDrawnFrames, kDrawnFrames / best[shadows]);
    std::printf("%-20s drawn run, shadows on / off frame time: %.2f\n", source.name.c_str(), best[1] / best[0]);
    return true;
}

}  // namespace

int main()
{
    const std::filesystem::path here = std::filesystem::current_path();
    labkit::CLabSession session;
    std::string error;
    if (!session.Open(NOLT_GAME_TREE, "lab_bench.log", NOLT_LOADER_KEY, error)) {
        std::fprintf(stderr, "%s\n", error.c_str());
        return 1;
    }
    labkit::CLabRunner runner(session);
    // The largest shipped experiment of the game lab.
    std::vector<Experiment> sources;
    if (!labkit::LoadSources(std::string(NOLT_LAB_SOURCES) + "/nolt", sources, error) ||
        !runner.LoadLab("nolt", error)) {
        std::fprintf(stderr, "%s\n", error.c_str());
        return 1;
    }
    int largest = -1;
    size_t most = 0;
    for (size_t i = 0; i < sources.size(); ++i) {
        const size_t parts = sources[i].scene.size() + sources[i].solution.size();
        if (parts > most) {
            most = parts;
            largest = static_cast<int>(i);
        }
    }
    if (largest < 0 || !Report(session, runner, largest, sources[static_cast<size_t>(largest)]))
        return 1;
    // The generated experiment, built into the loaded lab as its last entry.
    const Experiment generated = Generated();
    CLab* lab = session.Game()->m_pLab;
    CMemoryChunk* chunk = lab->AddExperiment(generated.name.c_str());
    if (!labkit::BuildExperiment(session, generated, chunk, error)) {
        std::fprintf(stderr, "%s\n", error.c_str());
        return 1;
    }
    if (!Report(session, runner, lab->GetExperimentCount() - 1, generated))
        return 1;
    session.Close();
    std::filesystem::current_path(here);
    return ReportDrawn(largest, sources[static_cast<size_t>(largest)], (here / "drawn_run.png").string()) ? 0 : 1;
}
