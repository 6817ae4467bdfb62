// SPDX-License-Identifier: GPL-3.0-or-later
// The clocks a game's figures are taken with: a steady one for the times within a game, and the
// wall clock for when it ended. Each sits behind a seam the driver and the tests fix.
#pragma once

#include <cstdint>
#include <functional>

namespace vantorel {

// Milliseconds of a steady clock that never goes back: only differences mean anything.
using GameClockSource = std::function<int64_t()>;
int64_t gameClockMs();
// Replaces the clock (the headless session steps it by hand); an empty source restores it.
void setGameClockSource(GameClockSource source);

// A moment of the wall clock: UTC, and the local time's offset from it at that moment.
struct WallTime {
    int64_t utcMs = 0;             // milliseconds since 1970-01-01T00:00:00Z
    int32_t utcOffsetMinutes = 0;  // local time = UTC + this (540 in Japan)

    bool operator==(const WallTime&) const = default;
};

using WallClockSource = std::function<WallTime()>;
// The system clock now, with the offset the local time zone gives at that moment.
WallTime wallClockNow();
// Replaces the wall clock; an empty source restores it. Read on the user-interface thread only.
void setWallClockSource(WallClockSource source);

}  // namespace vantorel
