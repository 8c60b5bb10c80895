// The program entry over main: the instance handle, the command line built from the arguments and the
// show command that reach a WinMain-style entry, and its result as main's.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include <windows.h>

namespace {

struct Seen {
    HINSTANCE instance;
    HINSTANCE previous;
    std::string commandLine;
    int show;
};
Seen g_seen;

int WINAPI RecordingEntry(HINSTANCE instance, HINSTANCE previous, LPSTR commandLine, int show)
{
    g_seen = {instance, previous, commandLine ? commandLine : "<null>", show};
    return 42;
}

int RunWith(std::vector<std::string> args)
{
    std::vector<char*> argv;
    for (std::string& arg : args)
        argv.push_back(arg.data());
    argv.push_back(nullptr);
    return RunWinMain(static_cast<int>(args.size()), argv.data(), RecordingEntry);
}

TEST(ProgramEntry, HandsTheInstanceAndTheArgumentsAfterTheProgramNameToTheEntry)
{
    EXPECT_EQ(RunWith({"/opt/game/run"}), 42);
    EXPECT_EQ(g_seen.instance, GetModuleHandleA(nullptr));
    EXPECT_NE(g_seen.instance, nullptr);
    EXPECT_EQ(g_seen.previous, nullptr);
    EXPECT_EQ(g_seen.commandLine, "");
    EXPECT_EQ(g_seen.show, SW_SHOWDEFAULT);

    // Arguments are quoted as the system's own splitting of a command line reads them back.
    const struct {
        std::vector<std::string> args;
        const char* commandLine;
    } cases[] = {
        {{"run", "-window", "2"}, "-window 2"},
        {{"run", "my labs", ""}, "\"my labs\" \"\""},
        {{"run", "say \"hi\""}, "\"say \\\"hi\\\"\""},
        {{"run", "C:\\a b\\"}, "\"C:\\a b\\\\\""},
        {{"run", "Gr\xC3\xBC\xC3\x9F", "\xE2\x82\xAC"}, "Gr\xFC\xDF \x80"},  // UTF-8 to Windows-1252
        {{"run", "\xE4\xB8\xAD"}, "?"},                                      // no Windows-1252 form
    };
    for (const auto& c : cases) {
        RunWith(c.args);
        EXPECT_EQ(g_seen.commandLine, c.commandLine) << c.args[1];
    }
}

}  // namespace
