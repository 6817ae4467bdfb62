// SPDX-License-Identifier: GPL-3.0-or-later
// Frame statistics for the measurement scripts.
#include "surface/FrameStats.h"

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>

namespace vantorel {

// Counts frames, presents and timer wake-ups, sorts the gaps between frames into a fixed histogram
// and writes the results as text to one file. Callers reach the shared object through instance(),
// which gives null unless the environment names a path. frameFired() feeds the histogram,
// writeIfDue() rewrites the file at most once a second, and the destructor writes it a last time.
// Callers pass the time in; it has to come from the steady clock read here, because the
// destructor's write uses that one.
int64_t monotonicNs()
{
    return std::chrono::duration_cast<std::chrono::nanoseconds>(std::chrono::steady_clock::now().time_since_epoch())
        .count();
}

FrameStats::FrameStats(std::string path) : path_(std::move(path)) {}

FrameStats::~FrameStats()
{
    if (!path_.empty()) write(monotonicNs());
}

FrameStats* FrameStats::instance()
{
    // Made on first use and written once more when the program exits.
    static const std::unique_ptr<FrameStats> stats = []() -> std::unique_ptr<FrameStats> {
        const char* path = std::getenv("VANTOREL_FRAME_STATS");
        if (!path || !*path) return nullptr;
        return std::make_unique<FrameStats>(path);
    }();
    return stats.get();
}

void FrameStats::frameFired(int64_t nowNs)
{
    ++frames_;
    // The first frame after a start or timerRestarted() has no predecessor, so it counts as a
    // frame but adds no interval.
    if (haveLast_) {
        // A gap of 16,666,667 ns lands in bin 166; one of 1.2 s would be bin 12,000 and is clamped
        // to 9,999.
        const int64_t bin = (nowNs - lastFrameNs_) / kBinNs;
        ++histogram_[static_cast<size_t>(std::clamp<int64_t>(bin, 0, kBins - 1))];
        ++intervals_;
    }
    haveLast_ = true;
    lastFrameNs_ = nowNs;
}

void FrameStats::writeIfDue(int64_t nowNs)
{
    if (!path_.empty() && nowNs - lastWriteNs_ >= 1'000'000'000) {
        lastWriteNs_ = nowNs;
        write(nowNs);
    }
}

double FrameStats::intervalPercentileMs(double fraction) const
{
    if (intervals_ == 0) return 0.0;
    // Zero-based rank in sorted order: with 101 intervals and fraction 0.5 it is 50, and the first
    // bin whose running count exceeds 50 holds the median.
    const auto rank = static_cast<uint64_t>(fraction * static_cast<double>(intervals_ - 1));
    uint64_t seen = 0;
    for (size_t bin = 0; bin < kBins; ++bin) {
        seen += histogram_[bin];
        if (seen > rank)  // the bin's midpoint
            return (static_cast<double>(bin) + 0.5) * static_cast<double>(kBinNs) / 1e6;
    }
    return static_cast<double>(kBins) * static_cast<double>(kBinNs) / 1e6;
}

std::string FrameStats::text(int64_t nowNs) const
{
    char buffer[512];
    std::snprintf(buffer, sizeof buffer,
                  "frames %llu\npresents %llu\nwakeups %llu\nclock_s %.6f\nlast_frame_s %.6f\n"
                  "interval_p50_ms %.2f\ninterval_p99_ms %.2f\n",
                  static_cast<unsigned long long>(frames_), static_cast<unsigned long long>(presents_),
                  static_cast<unsigned long long>(wakeups_), static_cast<double>(nowNs) / 1e9,
                  static_cast<double>(lastFrameNs_) / 1e9, intervalPercentileMs(0.50), intervalPercentileMs(0.99));
    return buffer;
}

void FrameStats::write(int64_t nowNs) const
{
    // Write beside the target and rename, so a reader never sees half a file.
    const std::string temporary = path_ + ".tmp";
    FILE* file = std::fopen(temporary.c_str(), "w");
    if (!file) return;
    const std::string content = text(nowNs);
    const bool written = std::fwrite(content.data(), 1, content.size(), file) == content.size();
    // The file is closed even after a short write; only a complete one replaces the old file.
    if (std::fclose(file) == 0 && written) std::rename(temporary.c_str(), path_.c_str());
}

}  // namespace vantorel
