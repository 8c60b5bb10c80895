// Writing and restoring the level stream of an experiment of 100 elements and 20 ropes, side by side.
// A restore runs at both ends of every run, so stopping a run waits for it.
#include <benchmark/benchmark.h>

#include <memory>
#include <string>

#include "engine/render/ShaderScript.h"
#include "engine/script/MemoryChunk.h"
#include "scene/level/Level.h"
#include "scene/level/LevelTestHost.h"
#include "scene/objects/M3DOMScripter.h"
#include "scene/objects/M3DOMTagTypeList.h"
#include "scene/objects/M3DOMWorld.h"
#include "scene/objects/M3DOManager.h"
#include "scene/objects/M3DObject.h"
#include "scene/objects/MO.h"
#include "scene/objects/ModelBench.h"
#include "scene/physics/ConnectorList.h"

namespace {

constexpr int kElements = 100;
// Each rope takes two elements, so twice this number must not exceed kElements.
constexpr int kRopes = 20;

// Two templates sharing one model, and the tree of named nodes that Board looks up after parsing;
// a node renamed here must be renamed there.
const char kScene[] =
    "TEMPLATES\n{\n\ttmo_hook\n\t{\n\t\tID 15\n\t\tBKS 1\n\t\t3DO body\n\t\t{\n\t\t\tMODEL m_hook\n"
    "\t\t}\n\t}\n\ttmo_block\n\t{\n\t\tID 14\n\t\tBKS 1\n\t\t3DO body\n\t\t{\n\t\t\tMODEL m_hook\n"
    "\t\t}\n\t}\n}\nmo_game\n{\n\tlevel\n\t{\n\t\tlevel_elements\n\t\t{\n\t\t}\n\t\tlevel_bar\n\t\t{\n"
    "\t\t}\n\t}\n\telement_bars\n\t{\n\t\ttmo_block\n\t\t{\n\t\t}\n\t}\n}\n";

// The board: 2 x 20 hooks joined in pairs by ropes and 60 blocks, with a short task text.
struct Board {
    // The manager is constructed before host, as the member order demands, and gets only the
    // addresses of host's times; their values do not exist yet at that point.
    Board()
        : manager(models.Gfx(), &shaders, models.Renderer(), nullptr, &host.stepTime, &host.totalTime),
          connectors(models.Renderer(), nullptr), host(&manager), level(&host)
    {
        manager.GetTagTypes()->Add("Rope", 253, 0);
        models.Model("m_hook", {{"RopeEnd", {0, 0.2f, 0}, {0, 0, 1}}});
        // The length leaves out the terminating NUL.
        manager.GetScripter()->Parse(nullptr, kScene, sizeof(kScene) - 1, M3DOMScripter::kModeCreate);
        M3DOMWorld* world = manager.GetSceneWorld();
        host.connectors = &connectors;
        host.level = &level;
        host.gameMO = world->FindMO("mo_game");
        host.elementBars = world->FindMO("element_bars");
        level.m_pLevelRoot = world->FindMO("level");
        level.m_pElementsRoot = world->FindMO("level_elements");
        level.m_pBarRoot = world->FindMO("level_bar");
        // Elements 0 to 39 are hooks and 40 to 99 are blocks, ten to a row. Element 57, for
        // instance, is a block in column 7 and row 5, at x = 1.9, y = 0.5.
        for (int i = 0; i < kElements; ++i) {
            MO* e =
                manager.CloneMO(manager.GetTemplateWorld()->FindMO(i < 2 * kRopes ? "tmo_hook" : "tmo_block"), world);
            level.m_pElementsRoot->AddChild(e);
            e->POS = D3DXVECTOR3(static_cast<float>(i % 10) * 0.7f - 3.0f, static_cast<float>(i / 10) * 0.5f - 2.0f, 0);
        }
        world->Refresh(nullptr);
        // Rope r joins hooks 2r and 2r + 1, the last one 38 and 39. Both ends are linked, each to
        // the other.
        for (int r = 0; r < kRopes; ++r) {
            CTag* a = level.m_pElementsRoot->GetChild(2 * r)->FindTagByName("RopeEnd");
            CTag* b = level.m_pElementsRoot->GetChild(2 * r + 1)->FindTagByName("RopeEnd");
            a->connected = b;
            b->connected = a;
        }
        level.m_TaskText = "Drop every ball into the basket";
        level.m_nTimeAllowance = 120;
        // The order matters: the tags are linked first, then the connectors are rebuilt from the
        // finished board, and the stream is saved last, to be the input of each Restore.
        level.RebuildConnectors();
        stream = std::make_unique<CMemoryChunk>(&host.scrambler);
        level.SaveToStream(stream.get());
    }
    // Clears the level while the manager, the connectors and the host it was set up with still
    // exist.
    ~Board() { level.Clear(); }

    // Members are constructed in this order and destroyed in reverse, so each one stands after
    // those its constructor uses; only the manager's pointers into host look ahead.
    ModelBench models;
    CShaderScriptLoader shaders;
    M3DOManager manager;
    CConnectorList connectors;
    LevelTestHost host;
    CQORLevel level;
    std::unique_ptr<CMemoryChunk> stream;
};

// Built at the first call and shared by both benchmarks. They call it before their timed loops, so
// the building is not measured, and either can run alone.
Board& TheBoard()
{
    static Board board;
    return board;
}

void SaveToStream(benchmark::State& state)
{
    Board& board = TheBoard();
    // A chunk of its own, reused by all iterations, so that the stream Restore reads stays as the
    // board saved it.
    CMemoryChunk chunk(&board.host.scrambler);
    for (auto _ : state)
        benchmark::DoNotOptimize(board.level.SaveToStream(&chunk));
    state.counters["bytes"] = static_cast<double>(chunk.GetLength());
}

void Restore(benchmark::State& state)
{
    Board& board = TheBoard();
    for (auto _ : state)
        benchmark::DoNotOptimize(board.level.Restore(board.stream.get()));
    // The connector count after the last restore, to compare with the number of ropes on the
    // board.
    state.counters["connectors"] = board.connectors.GetCount();
}

BENCHMARK(SaveToStream)->Unit(benchmark::kMillisecond);
BENCHMARK(Restore)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
