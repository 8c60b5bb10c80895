// Run-time loading of modules (LoadLibrary, GetProcAddress).
#pragma once

#include "win32/types.h"
