#include "crtrand.h"

#include <gtest/gtest.h>

// The first values after seeding with 1 and with 42 are those of the generator the content was tuned for.
TEST(CrtRand, SequenceAfterSeed)
{
    crt_srand(1);
    EXPECT_EQ(crt_rand(), 41);
    EXPECT_EQ(crt_rand(), 18467);
    EXPECT_EQ(crt_rand(), 6334);
    crt_srand(42);
    EXPECT_EQ(crt_rand(), 175);
    crt_srand(1);
    EXPECT_EQ(crt_rand(), 41);
}

TEST(CrtRand, StaysInRange)
{
    crt_srand(12345);
    for (int i = 0; i < 100000; ++i) {
        int v = crt_rand();
        ASSERT_GE(v, 0);
        ASSERT_LE(v, CRT_RAND_MAX);
    }
}
