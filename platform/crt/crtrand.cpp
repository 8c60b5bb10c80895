/*
 * Advances one shared 32-bit state by multiply-and-add and returns bits 16 to 30.
 */
#include "crtrand.h"

#include <cstdint>

namespace {
uint32_t g_state = 1;
}

void crt_srand(unsigned int seed) { g_state = seed; }

int crt_rand()
{
    g_state = g_state * 214013u + 2531011u;
    return static_cast<int>((g_state >> 16) & 0x7FFF);
}
