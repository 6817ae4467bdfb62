// SPDX-License-Identifier: GPL-3.0-or-later
// Drift-free frame deadlines: frame n is due at base + n * period of a monotonic clock.
#pragma once

#include <cstdint>

namespace vantorel {

// The arithmetic of the frame timer's schedule, free of any clock or timer so it can be
// checked by itself. Times are nanoseconds of a monotonic clock.
class FramePacer {
public:
    static constexpr int64_t kFramePeriodNs = 16'666'667;  // 60 frames per second
    // A wake-up that finds more frames due than this has stalled: it runs this many and starts
    // the grid afresh rather than racing to catch up. A batched wake-up may run its batch.
    static constexpr int kMaxCatchUp = 4;
    // A wake-up this close before its deadline counts as on time: the timer only has
    // millisecond steps, and re-arming for a few microseconds would only spin.
    static constexpr int64_t kEarlyToleranceNs = 500'000;
    // While the picture on screen stays the same, the timer may wake once for this many frames.
    static constexpr int kIdleBatch = 10;
    // ... after this many frames in a row changed nothing on screen.
    static constexpr int kQuietFramesBeforeBatch = 30;

    explicit FramePacer(int64_t periodNs = kFramePeriodNs, int maxCatchUp = kMaxCatchUp);

    // Starts a new schedule: the first frame is due one period after `nowNs`.
    void reset(int64_t nowNs);
    // Absolute time the next frame is due.
    int64_t deadline() const { return base_ + next_ * period_; }
    // Milliseconds to arm a millisecond timer with so that it wakes no earlier than the deadline
    // of the next frame, or of the frame `framesAhead` after it.
    int armMilliseconds(int64_t nowNs, int framesAhead = 0) const;
    // A wake-up at `nowNs`: returns how many frames to run now (0 when early) and moves the
    // schedule past them. When more than maxCatchUp frames are due (or more than `batch`, for a
    // wake-up armed that many frames ahead), only that many run and the schedule starts afresh
    // from `nowNs`; otherwise the deadlines stay on the original grid.
    int wake(int64_t nowNs, int batch = 1);
    // The next frame, run now ahead of its deadline: it is taken off the schedule and the grid
    // goes on from its own deadlines, so the frames a second stay as many. At most one frame
    // runs ahead of the grid: false, and nothing taken, while the frame taken last is still
    // ahead of its own deadline.
    bool takeNextNow(int64_t nowNs);

    int64_t period() const { return period_; }
    int64_t base() const { return base_; }
    int64_t nextIndex() const { return next_; }

private:
    int64_t period_;
    int maxCatchUp_;
    int64_t base_ = 0;
    int64_t next_ = 1;
};

}  // namespace vantorel
