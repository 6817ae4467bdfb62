// SPDX-License-Identifier: GPL-3.0-or-later
// Frame statistics for the measurement scripts, written to the file named by VANTOREL_FRAME_STATS.
#pragma once

#include <array>
#include <cstdint>
#include <memory>
#include <string>

namespace vantorel {

// Counts fired frames and real presents and keeps a histogram of frame-to-frame intervals.
// The text it writes (once a second and at exit):
//   frames <n>            frames fired since start
//   presents <n>          presents that changed the picture on screen
//   wakeups <n>           wake-ups of the frame timer (a wake-up may run several frames)
//   clock_s <t>           monotonic clock (seconds) when the text was written
//   last_frame_s <t>      monotonic clock (seconds) of the last fired frame
//   interval_p50_ms <ms>  median frame-to-frame interval
//   interval_p99_ms <ms>  99th percentile of the interval
// Intervals across a stop of the frame timer are not counted. While the timer batches frames
// on a still picture, frames of one wake-up follow each other at once (intervals near 0).
class FrameStats {
public:
    explicit FrameStats(std::string path);
    ~FrameStats();

    // The program's statistics, or nullptr when VANTOREL_FRAME_STATS is not set.
    static FrameStats* instance();

    void frameFired(int64_t nowNs);
    // Writes the file when a second has passed since the last write. The timer calls it after
    // all frames of a wake-up have run, so the count matches the time written.
    void writeIfDue(int64_t nowNs);
    void timerRestarted() { haveLast_ = false; }
    void presented() { ++presents_; }
    void wokeUp() { ++wakeups_; }

    uint64_t frames() const { return frames_; }
    uint64_t presents() const { return presents_; }
    // Interval percentile in milliseconds (0 when no interval was counted).
    double intervalPercentileMs(double fraction) const;

    std::string text(int64_t nowNs) const;
    void write(int64_t nowNs) const;

private:
    static constexpr int64_t kBinNs = 100'000;  // 0.1 ms bins
    static constexpr size_t kBins = 10'000;     // up to 1 s; longer intervals go to the last bin

    std::string path_;
    uint64_t frames_ = 0;
    uint64_t presents_ = 0;
    uint64_t wakeups_ = 0;
    uint64_t intervals_ = 0;
    bool haveLast_ = false;
    int64_t lastFrameNs_ = 0;
    int64_t lastWriteNs_ = 0;
    std::array<uint32_t, kBins> histogram_{};
};

int64_t monotonicNs();

}  // namespace vantorel
