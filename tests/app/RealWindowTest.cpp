// The program in a real X window: an X server of its own (Xvfb, so that no window opens on a developer's
// display), the program started on a copy of the game tree the build makes, real key presses and mouse
// clicks sent to its window through the X test extension, and what the window shows read back from the
// server's frame buffer.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <set>
#include <string>
#include <thread>
#include <vector>

#include "TestFiles.h"

extern char** environ;

namespace {

namespace fs = std::filesystem;

// How long the program may take to open its window or to end: generous bounds for a sanitizer build on a
// busy machine, reached only when something is wrong.
constexpr int kWindowWaitSeconds = 90;
constexpr int kExitWaitSeconds = 60;
// Times a click is given before the test gives up, and the seconds its effect may take to show.
constexpr int kClickAttempts = 4;
constexpr int kClickWaitSeconds = 15;
// Where the start screen's quit note hangs in the 1024 x 768 window.
constexpr int kQuitNoteX = 690, kQuitNoteY = 600;

bool OnPath(const char* tool)
{
    return std::system((std::string("command -v ") + tool + " >/dev/null 2>&1").c_str()) == 0;
}

pid_t Spawn(const std::vector<std::string>& words, const std::vector<std::string>& extraEnv, const fs::path& out,
            const fs::path& folder = fs::path())
{
    std::vector<std::string> env;
    for (char** e = environ; *e; ++e) {
        const std::string entry(*e);
        bool replaced = false;
        for (const std::string& extra : extraEnv)
            replaced = replaced || entry.compare(0, extra.find('=') + 1, extra, 0, extra.find('=') + 1) == 0;
        if (!replaced)
            env.push_back(entry);
    }
    env.insert(env.end(), extraEnv.begin(), extraEnv.end());
    std::vector<char*> argv, envp;
    for (const std::string& w : words)
        argv.push_back(const_cast<char*>(w.c_str()));
    argv.push_back(nullptr);
    for (const std::string& e : env)
        envp.push_back(const_cast<char*>(e.c_str()));
    envp.push_back(nullptr);
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, 1, out.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    posix_spawn_file_actions_adddup2(&actions, 1, 2);
    if (!folder.empty())
        posix_spawn_file_actions_addchdir_np(&actions, folder.c_str());
    pid_t pid = -1;
    if (posix_spawnp(&pid, argv[0], &actions, nullptr, argv.data(), envp.data()) != 0)
        pid = -1;
    posix_spawn_file_actions_destroy(&actions);
    return pid;
}

// The exit code of the child, or -1 when it has not ended within the bound (it is then killed).
int WaitFor(pid_t pid, int seconds)
{
    for (int i = 0; i < seconds * 10; ++i) {
        int status = 0;
        if (waitpid(pid, &status, WNOHANG) == pid)
            return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
        std::this_thread::sleep_for(std::chrono::milliseconds(100));
    }
    kill(pid, SIGKILL);
    waitpid(pid, nullptr, 0);
    return -1;
}

// Whether the child has ended; it is left to WaitFor to collect.
bool Exited(pid_t pid)
{
    siginfo_t info{};
    return waitid(P_PID, static_cast<id_t>(pid), &info, WEXITED | WNOHANG | WNOWAIT) == 0 && info.si_pid == pid;
}

std::string ReadAll(const fs::path& path)
{
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

uint32_t BigEndian32(const std::string& data, size_t offset)
{
    uint32_t v = 0;
    for (size_t i = 0; i < 4; ++i)
        v = (v << 8) | static_cast<unsigned char>(data[offset + i]);
    return v;
}

// The distinct colours in the top left width x height pixels of an X window dump of 32 bits a pixel (the
// frame buffer file Xvfb keeps with -fbdir); 0 when the dump is not of that form.
size_t DistinctColours(const std::string& dump, uint32_t width, uint32_t height)
{
    if (dump.size() < 100)
        return 0;
    const uint32_t headerSize = BigEndian32(dump, 0), bitsPerPixel = BigEndian32(dump, 44);
    const uint32_t bytesPerLine = BigEndian32(dump, 48), colours = BigEndian32(dump, 76);
    const uint64_t start = static_cast<uint64_t>(headerSize) + static_cast<uint64_t>(colours) * 12;
    if (bitsPerPixel != 32 || start + static_cast<uint64_t>(bytesPerLine) * height > dump.size())
        return 0;
    std::set<uint32_t> seen;
    for (uint32_t y = 0; y < height; y += 4)
        for (uint32_t x = 0; x < width && x * 4 < bytesPerLine; x += 4)
            seen.insert(BigEndian32(dump, start + y * bytesPerLine + x * 4) & 0xFFFFFFu);
    return seen.size();
}

// The colour (0xRRGGBB) of one pixel of such a dump; 0 when the dump is not of that form.
uint32_t PixelAt(const std::string& dump, uint32_t x, uint32_t y)
{
    if (dump.size() < 100)
        return 0;
    const uint32_t headerSize = BigEndian32(dump, 0), bitsPerPixel = BigEndian32(dump, 44);
    const uint32_t bytesPerLine = BigEndian32(dump, 48), colours = BigEndian32(dump, 76);
    const uint64_t at = static_cast<uint64_t>(headerSize) + static_cast<uint64_t>(colours) * 12 +
                        static_cast<uint64_t>(y) * bytesPerLine + x * 4;
    if (bitsPerPixel != 32 || at + 4 > dump.size())
        return 0;
    return BigEndian32(dump, at) & 0xFFFFFFu;
}

bool Light(uint32_t rgb) { return (rgb >> 16) > 200 && ((rgb >> 8) & 0xFF) > 200 && (rgb & 0xFF) > 180; }

class RealWindowTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(OnPath("xdotool")) << "xdotool is missing: run ./setup.sh";
        std::filesystem::copy(NOLT_GAME_TREE, m_Dir.Path() / "game", fs::copy_options::recursive);
        for (const char* left : {"scripts/config/config.vsc", "scripts/config/labs.vsc", "QOR.log"})
            fs::remove(m_Dir.Path() / "game" / left);
        ASSERT_TRUE(OnPath("Xvfb")) << "Xvfb is missing: run ./setup.sh";
        StartServer();
    }
    void TearDown() override
    {
        if (m_nProgram > 0)
            WaitFor(m_nProgram, 0);
        if (m_nServer > 0) {
            kill(m_nServer, SIGTERM);
            WaitFor(m_nServer, 10);
        }
    }

    // A display number no server holds yet, a screen of the game's size and a frame buffer file to read.
    void StartServer()
    {
        int number = 90 + static_cast<int>(getpid() % 100);
        while (fs::exists("/tmp/.X11-unix/X" + std::to_string(number)) ||
               fs::exists("/tmp/.X" + std::to_string(number) + "-lock"))
            ++number;
        m_Display = ":" + std::to_string(number);
        m_nServer = Spawn(
            {"Xvfb", m_Display, "-screen", "0", "1024x768x24", "-nolisten", "tcp", "-fbdir", m_Dir.Path().string()}, {},
            m_Dir.Path() / "xvfb.out");
        ASSERT_GT(m_nServer, 0);
        for (int i = 0; i < 100 && !fs::exists("/tmp/.X11-unix/X" + std::to_string(number)); ++i)
            std::this_thread::sleep_for(std::chrono::milliseconds(100));
        ASSERT_TRUE(fs::exists("/tmp/.X11-unix/X" + std::to_string(number))) << ReadAll(m_Dir.Path() / "xvfb.out");
    }

    int Xdotool(const std::string& words)
    {
        const std::string command = "DISPLAY=" + m_Display + " xdotool " + words + " >>\"" +
                                    (m_Dir.Path() / "xdotool.out").string() + "\" 2>&1";
        return std::system(command.c_str());
    }

    void StartProgram()
    {
        m_nProgram = Spawn({NOLT_PROGRAM}, {"DISPLAY=" + m_Display, "SDL_VIDEODRIVER=x11", "SDL_AUDIODRIVER=dummy"},
                           m_Dir.Path() / "program.out", m_Dir.Path() / "game");
        ASSERT_GT(m_nProgram, 0);
    }

    test_files::TempDir m_Dir;
    std::string m_Display;
    pid_t m_nServer = -1;
    pid_t m_nProgram = -1;
};

// The program opens its window on the X server, draws the start screen into it, takes a key press and a
// mouse click from the server, and ends with code 0. F9 turns the shadows on (they are off in a new game
// tree), which the settings saved at exit show.
TEST_F(RealWindowTest, TheStartScreenDrawsInARealWindowTakesAKeyAndAClickAndQuits)
{
    StartProgram();
    ASSERT_EQ(Xdotool("search --sync --onlyvisible --name '^QOR$' windowfocus --sync"), 0)
        << ReadAll(m_Dir.Path() / "xdotool.out") << ReadAll(m_Dir.Path() / "program.out");
    // The start screen is up once the paper of its quit note shows where the note hangs on the cork board.
    const fs::path screen = m_Dir.Path() / "Xvfb_screen0";
    bool shown = false;
    for (int i = 0; i < kWindowWaitSeconds * 10 && !shown; ++i) {
        std::this_thread::sleep_for(std::chrono::milliseconds(100));
        shown = Light(PixelAt(ReadAll(screen), kQuitNoteX, kQuitNoteY));
    }
    ASSERT_TRUE(shown) << "the window shows no start screen";
    EXPECT_GE(DistinctColours(ReadAll(screen), 1024, 768), 64u);
    // Keys and buttons are held as a player holds them: the game reads their state once a frame, and a
    // machine busy with other work may draw a frame only every few tenths of a second, so they are held for
    // a second, and a click that opened nothing is given again.
    Xdotool("keydown F9 sleep 1 keyup F9");
    bool credits = false;
    for (int attempt = 0; attempt < kClickAttempts && !credits; ++attempt) {
        Xdotool("mousemove --sync " + std::to_string(kQuitNoteX) + " " + std::to_string(kQuitNoteY) +
                " sleep 0.3 mousedown 1 sleep 1 mouseup 1");
        // The credits open on the way out, covering the note.
        for (int i = 0; i < kClickWaitSeconds * 10 && !credits; ++i) {
            std::this_thread::sleep_for(std::chrono::milliseconds(100));
            credits = !Light(PixelAt(ReadAll(screen), kQuitNoteX, kQuitNoteY));
        }
    }
    ASSERT_TRUE(credits) << "the quit note opened nothing";
    // The credits' quit button ends the program.
    for (int attempt = 0; attempt < kClickAttempts && !Exited(m_nProgram); ++attempt)
        Xdotool("mousemove --sync 372 630 sleep 0.3 mousedown 1 sleep 1 mouseup 1 sleep " +
                std::to_string(kClickWaitSeconds));
    const int code = WaitFor(m_nProgram, kExitWaitSeconds);
    m_nProgram = -1;
    EXPECT_EQ(code, 0) << ReadAll(m_Dir.Path() / "program.out");
    const std::string config = ReadAll(m_Dir.Path() / "game/scripts/config/config.vsc");
    EXPECT_NE(config.find("Shadows = 1"), std::string::npos) << config;
}

}  // namespace
