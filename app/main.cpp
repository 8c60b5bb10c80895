// The program entry: runs the one application object with the keys of the build and hands its exit code
// to the system (a Linux process keeps its low 8 bits).
#include <string>

#include "NoltKeys.h"
#include "app/QORApp.h"

namespace {

CQORApp theApp;

}  // namespace

int main(int argc, char** argv)
{
    std::string commandLine;
    for (int i = 1; i < argc; ++i) {
        if (i > 1)
            commandLine += ' ';
        commandLine += argv[i];
    }
    theApp.SetLoaderKey(NOLT_LOADER_KEY);
    return theApp.Run(nullptr, NOLT_SCRIPT_KEY, commandLine.c_str());
}
