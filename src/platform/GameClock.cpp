// SPDX-License-Identifier: GPL-3.0-or-later
// The steady game clock and the wall clock, each behind its seam.
#include "platform/GameClock.h"

#include <chrono>
#include <ctime>

namespace vantorel {
namespace {
GameClockSource& gameSource()
{
    // Starts as an empty function, which callers test as "use the real clock"; being local, it is
    // built on first use.
    static GameClockSource s;
    return s;
}

WallClockSource& wallSource()
{
    static WallClockSource s;
    return s;
}

WallTime systemWallTime()
{
    using namespace std::chrono;
    const auto utc = system_clock::now();
    WallTime at;
    at.utcMs = duration_cast<milliseconds>(utc.time_since_epoch()).count();
    // Taken from the same reading as utcMs, so the offset belongs to that very moment, even around
    // a daylight saving change.
    const std::time_t seconds = system_clock::to_time_t(utc);
    std::tm local{};
    // tm_gmtoff is in seconds east of UTC: 32400 / 60 gives 540. If the conversion fails, the
    // offset stays 0.
    if (::localtime_r(&seconds, &local)) at.utcOffsetMinutes = static_cast<int32_t>(local.tm_gmtoff / 60);
    return at;
}
}  // namespace

int64_t gameClockMs()
{
    if (gameSource()) return gameSource()();
    using namespace std::chrono;
    return duration_cast<milliseconds>(steady_clock::now().time_since_epoch()).count();
}

void setGameClockSource(GameClockSource source) { gameSource() = std::move(source); }

WallTime wallClockNow() { return wallSource() ? wallSource()() : systemWallTime(); }

void setWallClockSource(WallClockSource source) { wallSource() = std::move(source); }

}  // namespace vantorel
