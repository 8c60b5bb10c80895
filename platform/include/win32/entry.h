// The program entry: a Windows-style entry run from main.
#pragma once

#include "win32/types.h"

#define SW_SHOWDEFAULT 10

typedef int(WINAPI* WINMAINPROC)(HINSTANCE instance, HINSTANCE previous, LPSTR commandLine, int showCommand);

// Runs entry with the program's instance handle (GetModuleHandleA(nullptr)), no previous instance, the
// command line of argv[1] onwards and SW_SHOWDEFAULT, and returns entry's result for main to return. The
// command line is in Windows-1252 (what has no form there becomes '?'); arguments are joined by spaces and
// quoted where the system's splitting of a command line needs it, so that it reads them back unchanged.
int RunWinMain(int argc, char** argv, WINMAINPROC entry);
