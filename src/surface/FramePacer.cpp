// SPDX-License-Identifier: GPL-3.0-or-later
// Drift-free frame deadlines for the frame timer.
#include "surface/FramePacer.h"

#include <algorithm>

namespace vantorel {

FramePacer::FramePacer(int64_t periodNs, int maxCatchUp)
    : period_(std::max<int64_t>(periodNs, 1)), maxCatchUp_(std::max(maxCatchUp, 1))
{
}

void FramePacer::reset(int64_t nowNs)
{
    base_ = nowNs;
    next_ = 1;
}

int FramePacer::armMilliseconds(int64_t nowNs, int framesAhead) const
{
    const int64_t remaining = deadline() + std::max(framesAhead, 0) * period_ - nowNs;
    if (remaining <= 0) return 0;
    // Round up: waking a little late is harmless on an absolute grid, waking early costs a re-arm.
    return static_cast<int>(std::min<int64_t>((remaining + 999'999) / 1'000'000, 1'000'000));
}

int FramePacer::wake(int64_t nowNs, int batch)
{
    if (nowNs < deadline() - kEarlyToleranceNs) return 0;
    // Deadlines up to now (and the tolerated early one) are due.
    const int64_t reached = std::max<int64_t>((nowNs + kEarlyToleranceNs - base_) / period_, next_);
    const int64_t due = reached - next_ + 1;
    const int limit = std::max(maxCatchUp_, batch);
    if (due > limit) {
        // Too far behind (a stall, a suspended machine): do not race to catch up.
        reset(nowNs);
        return limit;
    }
    next_ += due;
    return static_cast<int>(due);
}

bool FramePacer::takeNextNow(int64_t nowNs)
{
    const int64_t lastTakenDeadline = deadline() - period_;
    if (nowNs < lastTakenDeadline) return false;
    ++next_;
    return true;
}

}  // namespace vantorel
