// The program entry: runs the one application object with the keys of the build and hands its exit code
// to the system (a Linux process keeps its low 8 bits).
//
// The application object lives in main rather than as a static: it is then destroyed before the static
// state of the platform layer that its window and device belong to.
#include <string>

#include "NoltKeys.h"
#include "app/QORApp.h"

int main(int argc, char** argv)
{
    std::string commandLine;
    for (int i = 1; i < argc; ++i) {
        if (i > 1)
            commandLine += ' ';
        commandLine += argv[i];
    }
    CQORApp app;
    app.SetLoaderKey(NOLT_LOADER_KEY);
    return app.Run(nullptr, NOLT_SCRIPT_KEY, commandLine.c_str());
}
