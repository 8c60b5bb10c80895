// The program in the game tree the build makes, under the offscreen driver: the time from the process's
// start until it has presented its first frame and quit, and the mean time of a start-screen frame, from
// a run of 1 frame and a run of 1 + N frames side by side.
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <string>

namespace {

const int kRepeats = 5;
const int kFrames = 300;

// Seconds of one run of the program with that frame count; negative when it failed.
double RunSeconds(int frames)
{
    const std::string command = std::string("cd \"") + NOLT_GAME_TREE + "\" && SDL_VIDEODRIVER=offscreen " +
                                "SDL_AUDIODRIVER=dummy \"" + NOLT_PROGRAM + "\" --frames " + std::to_string(frames) +
                                " >/dev/null 2>&1";
    const auto start = std::chrono::steady_clock::now();
    const int status = std::system(command.c_str());
    const std::chrono::duration<double> took = std::chrono::steady_clock::now() - start;
    return status == 0 ? took.count() : -1.0;
}

// The fastest of the repeats, the least disturbed by the rest of the machine.
double Fastest(int frames)
{
    double best = -1.0;
    for (int i = 0; i < kRepeats; ++i) {
        const double t = RunSeconds(frames);
        if (t < 0.0)
            return -1.0;
        if (best < 0.0 || t < best)
            best = t;
    }
    return best;
}

}  // namespace

int main()
{
    const double first = Fastest(1);
    const double many = Fastest(1 + kFrames);
    if (first < 0.0 || many < 0.0) {
        std::fprintf(stderr, "start_bench: the program did not run in %s\n", NOLT_GAME_TREE);
        return 1;
    }
    const double frame = (many - first) / kFrames;
    std::printf("start to first frame and quit: %.1f ms (aim: below 1000 ms)\n", first * 1000.0);
    std::printf("mean start-screen frame:       %.2f ms (aim: below 16 ms; vertical sync of 3dinit.vsc included)\n",
                frame * 1000.0);
    return 0;
}
