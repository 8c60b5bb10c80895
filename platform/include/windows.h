// Our own Win32 interface for the game, over SDL2 and the C++ standard library. It declares only what the
// game calls, with the documented values of constants and layouts of records. Each family of calls lives
// in its own header under win32/.
#pragma once

#include "win32/entry.h"
#include "win32/file.h"
#include "win32/filemap.h"
#include "win32/keyboard.h"
#include "win32/messagebox.h"
#include "win32/module.h"
#include "win32/thread.h"
#include "win32/timer.h"
#include "win32/types.h"
#include "win32/window.h"
