// SPDX-License-Identifier: GPL-3.0-or-later
// The pseudo-random generator that picks the falling letters, and the clock it is reseeded from.
#pragma once

#include <cstdint>
#include <functional>

namespace vantorel {

// 32-bit linear congruential generator: each draw sets seed = seed * 134775813 + 1 (mod 2^32),
// and a draw below n is the upper 32 bits of seed * n.
class LetterRandom {
public:
    uint32_t seed = 0;

    // Reseeds from the UTC time of day in milliseconds (read through the clock seam).
    void randomize();
    int random(int n);
};

LetterRandom& letterRandom();

// Milliseconds since midnight UTC: ((h * 60 + m) * 60 + s) * 1000 + ms.
using TimeOfDaySource = std::function<uint32_t()>;
uint32_t timeOfDayMs();
// Replaces the clock (the driver and tests fix it); an empty source restores the system clock.
void setTimeOfDaySource(TimeOfDaySource source);

}  // namespace vantorel
