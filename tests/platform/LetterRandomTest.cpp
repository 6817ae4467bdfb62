// SPDX-License-Identifier: GPL-3.0-or-later
// The letters' generator, pinned against values worked out by hand from its formula.
#include "platform/LetterRandom.h"

#include <gtest/gtest.h>

using namespace vantorel;

// seed' = seed * 134775813 + 1 mod 2^32; a draw below n is (seed' * n) >> 32.
TEST(LetterRandom, DrawsFollowTheFormula)
{
    LetterRandom r;
    r.seed = 0;
    EXPECT_EQ(r.random(26), 0);  // seed 1: 26 >> 32 = 0
    EXPECT_EQ(r.seed, 1u);
    EXPECT_EQ(r.random(26), 0);  // seed 134775814: 3504171164 >> 32 = 0
    EXPECT_EQ(r.seed, 134775814u);
    EXPECT_EQ(r.random(26), 22);  // seed 3698175007: 96152550182 >> 32 = 22
    EXPECT_EQ(r.seed, 3698175007u);

    r.seed = 0xFFFFFFFFu;         // wraps: -134775813 + 1 mod 2^32 = 4160191484
    EXPECT_EQ(r.random(26), 25);  // 4160191484 * 26 >> 32 = 25
    EXPECT_EQ(r.seed, 4160191484u);
}

TEST(LetterRandom, RandomizeReadsTheClockSeam)
{
    setTimeOfDaySource([] { return uint32_t(((1 * 60 + 2) * 60 + 3) * 1000 + 4); });
    LetterRandom r;
    r.randomize();
    setTimeOfDaySource({});
    EXPECT_EQ(r.seed, 3723004u);
}
