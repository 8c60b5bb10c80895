// Threads, events, waits and critical sections.
#pragma once

#include "win32/types.h"
