// The random generator the game's content is tuned for: one shared state, RAND_MAX 32767,
// x = x * 214013 + 2531011 and a result of (x >> 16) & 0x7FFF. All game code draws from it;
// the C library's rand is never called.
#pragma once

#define CRT_RAND_MAX 32767

void crt_srand(unsigned int seed);
int crt_rand();
