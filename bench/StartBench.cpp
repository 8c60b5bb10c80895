// The program in a copy of the game tree the build makes, under the offscreen driver at 1024 x 768: the time
// from the process's start until it has presented its first frame and quit, and the mean time of a
// start-screen frame with shadows off and on, each from a run of 1 frame and a run of 1 + N frames side by
// side.
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>

namespace {

const int kRepeats = 5;
const int kFrames = 300;

namespace fs = std::filesystem;

// The copy the runs happen in, so that the settings they write leave the build's tree as it is.
fs::path g_Tree;

// The settings the next runs start with: the shadows on or off.
void WriteSettings(bool shadows)
{
    std::ofstream out(g_Tree / "scripts/config/config.vsc", std::ios::binary | std::ios::trunc);
    out << "# NOLT Software Value Script\r\n\r\n[Config]\r\nShadows = " << (shadows ? 1 : 0) << ".000000\r\n";
}

// Seconds of one run of the program with that frame count; negative when it failed.
double RunSeconds(int frames)
{
    const std::string command = std::string("cd \"") + g_Tree.string() + "\" && SDL_VIDEODRIVER=offscreen " +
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
    g_Tree = fs::temp_directory_path() / "nolt-start-bench";
    std::error_code ignored;
    fs::remove_all(g_Tree, ignored);
    fs::copy(NOLT_GAME_TREE, g_Tree, fs::copy_options::recursive);
    double first[2] = {0.0, 0.0}, frame[2] = {0.0, 0.0};
    for (int shadows = 0; shadows < 2; ++shadows) {
        WriteSettings(shadows != 0);
        first[shadows] = Fastest(1);
        const double many = Fastest(1 + kFrames);
        if (first[shadows] < 0.0 || many < 0.0) {
            std::fprintf(stderr, "start_bench: the program did not run in %s\n", g_Tree.string().c_str());
            return 1;
        }
        frame[shadows] = (many - first[shadows]) / kFrames;
    }
    fs::remove_all(g_Tree, ignored);
    std::printf("start to first frame and quit: %.1f ms (aim: below 1000 ms)\n", first[0] * 1000.0);
    for (int shadows = 0; shadows < 2; ++shadows)
        std::printf("start screen, shadows %-3s:     %.2f ms a frame, %.0f frames a second (aim: 60 without shadows)\n",
                    shadows ? "on" : "off", frame[shadows] * 1000.0, 1.0 / frame[shadows]);
    std::printf("shadows on / off frame time:   %.2f\n", frame[1] / frame[0]);
    return 0;
}
