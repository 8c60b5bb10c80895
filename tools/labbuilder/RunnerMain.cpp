// labrunner <game tree> <lab name> <sources folder> [experiment name]: plays every experiment of the lab
// (or the one named) with the solution of its source and prints one line for each. Exit code 1 when one
// is not solved within its time allowance.
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "LabRunner.h"
#include "LabSession.h"
#include "NoltKeys.h"
#include "scene/level/Level.h"
#include "scene/objects/MO.h"

namespace {

// With duplicate names the first source wins. The pointer leads into the vector, so the vector
// must not change while it is in use; null when no name matches.
const labsource::Experiment* SourceNamed(const std::vector<labsource::Experiment>& sources, const std::string& name)
{
    for (const labsource::Experiment& e : sources)
        if (e.name == name)
            return &e;
    return nullptr;
}

// With LABRUNNER_TRACE set: each half second, the goals and the elements that moved since the last line.
std::function<void(double)> Tracer(labkit::CLabSession& session)
{
    // std::function copies its callable, so the map is held by a shared pointer: every copy of the
    // tracer then updates the same positions.
    auto last = std::make_shared<std::map<MO*, D3DXVECTOR3>>();
    return [&session, last](double t) {
        // Turns the time back into a step number, at 100 steps a second, and rounds it so that
        // floating-point error cannot miss a mark: 0.5 gives step 50 and prints, 0.51 gives 51 and
        // returns.
        const int step = static_cast<int>(t * 100.0 + 0.5);
        if (step % 50 != 0)
            return;
        CQORLevel* level = session.Level();
        std::printf("  t %5.2f goals %d/%d:", t, level->m_nGoalsReached, level->m_nGoalsRequired);
        int n = 0;
        // The number n counts every child, printed or not, so it tells an element's place in the
        // list.
        for (MO* e : level->m_pElementsRoot->GetChildren()) {
            ++n;
            auto found = last->find(e);
            // An element not seen before gets a far-off old position, which makes it count as
            // moved and puts it on its first trace line.
            const D3DXVECTOR3 was = found == last->end() ? D3DXVECTOR3(1e9f, 0, 0) : found->second;
            const D3DXVECTOR3 d = e->POS - was;
            (*last)[e] = e->POS;
            // Only x and y decide whether an element is printed; a pure turn is not shown.
            // Positions are stored on each trace line, so the 0.01 applies to one half second of
            // movement.
            if (std::fabs(d.x) + std::fabs(d.y) > 0.01f)
                std::printf(" %d:%s(%.2f %.2f r%.2f)", n, e->NAME + (std::strncmp(e->NAME, "tmo_", 4) ? 0 : 4),
                            e->POS.x, e->POS.y, e->ROT.z);
        }
        std::printf("\n");
    };
}

}  // namespace

// labrunner <game tree> --points <template>...: the connection points of each template.
int ListPoints(int argc, char** argv)
{
    labkit::CLabSession session;
    std::string error;
    if (!session.Open(argv[1], std::filesystem::absolute("labrunner.log").string(), NOLT_LOADER_KEY, error)) {
        std::fprintf(stderr, "%s\n", error.c_str());
        return 1;
    }
    // The board works here on the open session alone, with no lab loaded.
    labkit::CLabBoard board(session);
    int missing = 0;
    for (int i = 3; i < argc; ++i) {
        const std::string text = board.DescribePoints(argv[i]);
        std::printf("%s\n%s", argv[i], text.empty() ? "  (no such template)\n" : text.c_str());
        // An unknown template does not end the listing; it only turns the exit code to 1.
        missing += text.empty() ? 1 : 0;
    }
    return missing == 0 ? 0 : 1;
}

// Returns 2 for wrong usage and 1 when the setup or an experiment fails.
int main(int argc, char** argv)
{
    // Tested before the argument count, because the template list may be longer than the five
    // arguments a normal run allows.
    if (argc >= 3 && std::strcmp(argv[2], "--points") == 0)
        return ListPoints(argc, argv);
    if (argc < 4 || argc > 5) {
        std::fprintf(stderr, "usage: labrunner <game tree> <lab name> <sources folder> [experiment name]\n"
                             "       labrunner <game tree> --points <template>...\n");
        return 2;
    }
    std::vector<labsource::Experiment> sources;
    std::string error;
    labkit::CLabSession session;
    const std::string log = std::filesystem::absolute("labrunner.log").string();
    // The sources come first: their folder is resolved against the starting folder, which Open
    // leaves, and a faulty source is reported without starting the application.
    if (!labkit::LoadSources(std::filesystem::absolute(argv[3]).string(), sources, error) ||
        !session.Open(argv[1], log, NOLT_LOADER_KEY, error)) {
        std::fprintf(stderr, "%s\n", error.c_str());
        return 1;
    }
    labkit::CLabRunner runner(session);
    if (!runner.LoadLab(argv[2], error)) {
        std::fprintf(stderr, "%s\n", error.c_str());
        return 1;
    }
    const bool trace = std::getenv("LABRUNNER_TRACE") != nullptr;
    int failures = 0;
    for (int i = 0; i < runner.ExperimentCount(); ++i) {
        const std::string name = runner.ExperimentName(i);
        if (argc == 5 && name != argv[4])
            continue;
        const labsource::Experiment* source = SourceNamed(sources, name);
        labkit::RunResult result;
        // Load, PlaceSolution and Start run in that order, and the first failure skips the rest
        // and leaves its message in error.
        if (!source) {
            error = "no source of that name";
        } else if (runner.Load(i, *source, error) && runner.PlaceSolution(*source, error) && runner.Start(error)) {
            result = runner.Run(source->timeAllowance, trace ? Tracer(session) : nullptr);
            // The string is shared by all turns of the loop, so a message left by an earlier
            // experiment has to go, or this one would be reported as failed.
            error.clear();
        }
        // Called after failures too, as it does nothing on a stopped level. The figures were
        // already copied into result, so resetting the board does not touch them.
        runner.Stop();
        if (!error.empty()) {
            std::printf("%2d. %-32s FAILED: %s\n", i + 1, name.c_str(), error.c_str());
            ++failures;
            continue;
        }
        // A run that ends unsolved counts as a failure, though it is printed with its goals and
        // time and not as FAILED.
        failures += result.solved ? 0 : 1;
        std::printf("%2d. %-32s %s: goals %d/%d after %.2f s, score %d\n", i + 1, name.c_str(), result.stopped.c_str(),
                    result.goalsReached, result.goalsRequired, result.seconds, result.score);
    }
    return failures == 0 ? 0 : 1;
}
