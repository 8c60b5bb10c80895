// labbuilder <game tree> <lab name> <source>...: builds the lab data/labs/<lab name>.kvl of the game tree
// from experiment sources (README.md). Exit code 1 with "file:line: reason" on the first fault.
#include <cstdio>
#include <filesystem>
#include <string>
#include <vector>

#include "LabBuilder.h"
#include "LabSession.h"
#include "NoltKeys.h"

int main(int argc, char** argv)
{
    if (argc < 4) {
        std::fprintf(stderr, "usage: labbuilder <game tree> <lab name> <source>...\n");
        return 2;
    }
    std::vector<std::string> sources;
    for (int i = 3; i < argc; ++i)
        sources.push_back(std::filesystem::absolute(argv[i]).string());
    const std::string log = std::filesystem::absolute(std::string("labbuilder_") + argv[2] + ".log").string();
    labkit::CLabSession session;
    std::string error;
    if (!session.Open(argv[1], log, NOLT_LOADER_KEY, error) || !labkit::BuildLab(session, argv[2], sources, error)) {
        std::fprintf(stderr, "%s\n", error.c_str());
        return 1;
    }
    std::printf("lab '%s': %zu experiments\n", argv[2], sources.size());
    return 0;
}
