// The program entry over main: the command line of the arguments, quoted for the system's splitting rules.
#include <string>

#include <windows.h>

#include "win32/cp1252.h"

namespace {

bool NeedsQuotes(const std::string& arg) { return arg.empty() || arg.find_first_of(" \t\n\v\"") != std::string::npos; }

// Backslashes count literally except before a quote, where each pair stands for one backslash.
void AppendQuoted(std::string& line, const std::string& arg)
{
    if (!NeedsQuotes(arg)) {
        line += arg;
        return;
    }
    line += '"';
    size_t backslashes = 0;
    for (char c : arg) {
        if (c == '\\') {
            ++backslashes;
            continue;
        }
        line.append(c == '"' ? backslashes * 2 + 1 : backslashes, '\\');
        backslashes = 0;
        line += c;
    }
    line.append(backslashes * 2, '\\');
    line += '"';
}

}  // namespace

int RunWinMain(int argc, char** argv, WINMAINPROC entry)
{
    if (!entry)
        return -1;
    std::string line;
    for (int i = 1; i < argc && argv[i]; ++i) {
        if (i > 1)
            line += ' ';
        AppendQuoted(line, win32::Cp1252FromUtf8(argv[i]));
    }
    return entry(GetModuleHandleA(nullptr), nullptr, line.data(), SW_SHOWDEFAULT);
}
