// The program entry: WinMain runs the one application object with the keys of the build and returns its
// exit code, which main hands to the system (a Linux process keeps its low 8 bits).
//
// The application object lives in WinMain rather than as a static: it is then destroyed before the static
// state of the platform layer that its window and device belong to.
#include <windows.h>

#include "NoltKeys.h"
#include "app/QORApp.h"

int WINAPI WinMain(HINSTANCE instance, HINSTANCE, LPSTR commandLine, int)
{
    CQORApp app;
    app.SetLoaderKey(NOLT_LOADER_KEY);
    return app.Run(instance, NOLT_SCRIPT_KEY, commandLine);
}

int main(int argc, char** argv) { return RunWinMain(argc, argv, WinMain); }
