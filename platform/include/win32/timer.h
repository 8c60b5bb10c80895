// The performance counter.
#pragma once

#include "win32/types.h"

// Gives a tick count and its rate; count difference divided by frequency is seconds.
BOOL WINAPI QueryPerformanceFrequency(LARGE_INTEGER* frequency);
BOOL WINAPI QueryPerformanceCounter(LARGE_INTEGER* count);
