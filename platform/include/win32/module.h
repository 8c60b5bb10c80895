// Run-time loading of modules (LoadLibrary, GetProcAddress).
//
// No file is loaded: the layer knows the modules the game asks for by name ("dinput8.dll") and hands out
// its own functions for their exports.
#pragma once

#include "win32/types.h"

typedef INT_PTR(WINAPI* FARPROC)();

HMODULE WINAPI LoadLibraryA(LPCSTR fileName);
FARPROC WINAPI GetProcAddress(HMODULE module, LPCSTR procName);
BOOL WINAPI FreeLibrary(HMODULE module);
// Null: the program's own instance handle. A name: the module when it is loaded, else null.
HMODULE WINAPI GetModuleHandleA(LPCSTR moduleName);

#define LoadLibrary LoadLibraryA
#define GetModuleHandle GetModuleHandleA
