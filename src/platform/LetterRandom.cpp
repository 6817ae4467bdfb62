// SPDX-License-Identifier: GPL-3.0-or-later
// The letters' generator and the UTC time-of-day clock behind a seam.
#include "platform/LetterRandom.h"

#include <chrono>

namespace vantorel {
namespace {
// Draws letters from a seed that randomize() takes from the time of day. The clock is read through
// source(): an empty function there means the system clock.
TimeOfDaySource& source()
{
    static TimeOfDaySource s;
    return s;
}

uint32_t systemTimeOfDayMs()
{
    using namespace std::chrono;
    const auto now = duration_cast<milliseconds>(system_clock::now().time_since_epoch()).count();
    return static_cast<uint32_t>(now % (24LL * 60 * 60 * 1000));
}
}  // namespace

void LetterRandom::randomize() { seed = timeOfDayMs(); }

int LetterRandom::random(int n)
{
    seed = seed * 134775813u + 1u;
    // Scales the seed to 0..n-1, in 64 bits so the product keeps its upper half: seed 2^31 with n
    // = 26 gives 13.
    return static_cast<int>((static_cast<uint64_t>(seed) * static_cast<uint32_t>(n)) >> 32);
}

LetterRandom& letterRandom()
{
    static LetterRandom generator;
    return generator;
}

uint32_t timeOfDayMs() { return source() ? source()() : systemTimeOfDayMs(); }

void setTimeOfDaySource(TimeOfDaySource s) { source() = std::move(s); }

}  // namespace vantorel
