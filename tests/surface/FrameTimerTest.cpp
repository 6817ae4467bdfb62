// SPDX-License-Identifier: GPL-3.0-or-later
// The frame timer: its deadline schedule, the stepped mode and the frame statistics.
#include "surface/FrameTimer.h"
#include "platform/Application.h"
#include "replay/HeadlessSession.h"
#include "surface/FramePacer.h"
#include "surface/FrameStats.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QKeyEvent>
#include <QStringList>
#include <algorithm>
#include <chrono>
#include <gtest/gtest.h>
#include <stdexcept>
#include <vector>

using namespace vantorel;

namespace {

constexpr int64_t P = FramePacer::kFramePeriodNs;
constexpr int64_t ms = 1'000'000;

int64_t steadyNs()
{
    return std::chrono::duration_cast<std::chrono::nanoseconds>(std::chrono::steady_clock::now().time_since_epoch())
        .count();
}

// Runs the event loop until `done` or the time limit (a safety net, not a measurement).
template <typename F> void runEventsUntil(F done, int limitMs = 3000)
{
    QElapsedTimer clock;
    clock.start();
    while (!done() && clock.elapsed() < limitMs) QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents, 10);
}

}  // namespace

// Frame n is due at base + n * period. A wake-up runs the frames whose deadlines have come
// (a few at most) and keeps to the original grid; a longer stall starts the grid afresh.
TEST(FramePacer, WakeUpsTable)
{
    struct Row {
        const char* name;
        int64_t wakeAt;
        int frames;
        int64_t nextDeadline;
    };
    const int64_t base = 1'000 * ms;
    const Row rows[] = {
        {"on time", base + P, 1, base + 2 * P},
        {"slightly late keeps the grid", base + P + 3 * ms, 1, base + 2 * P},
        {"within the early tolerance", base + P - 400'000, 1, base + 2 * P},
        {"too early", base + P - 2 * ms, 0, base + P},
        {"two and a half periods late", base + 2 * P + P / 2, 2, base + 3 * P},
        {"four periods due", base + 4 * P, 4, base + 5 * P},
        {"stall: a few frames, then afresh", base + 100 * P + 5 * ms, FramePacer::kMaxCatchUp,
         base + 100 * P + 5 * ms + P},
    };
    for (const Row& row : rows) {
        FramePacer pacer;
        pacer.reset(base);
        EXPECT_EQ(pacer.wake(row.wakeAt), row.frames) << row.name;
        EXPECT_EQ(pacer.deadline(), row.nextDeadline) << row.name;
    }
}

TEST(FramePacer, ArmsWholeMillisecondsNeverEarly)
{
    struct Row {
        const char* name;
        int64_t untilDeadline;
        int armed;
    };
    const Row rows[] = {
        {"a full period rounds up", P, 17},
        {"whole milliseconds stay", 16 * ms, 16},
        {"a little left", 1, 1},
        {"due now", 0, 0},
        {"overdue", -5 * ms, 0},
    };
    for (const Row& row : rows) {
        FramePacer pacer;
        pacer.reset(0);
        EXPECT_EQ(pacer.armMilliseconds(P - row.untilDeadline), row.armed) << row.name;
    }
}

// A batched wait arms for a later deadline of the same grid; the wake-up then runs the
// frames due up to it (more than a stall's catch-up), and the grid goes on unchanged.
TEST(FramePacer, BatchStaysOnTheGrid)
{
    static_assert(FramePacer::kIdleBatch > FramePacer::kMaxCatchUp);
    FramePacer pacer;
    pacer.reset(0);
    const int ahead = FramePacer::kIdleBatch - 1;
    EXPECT_EQ(pacer.armMilliseconds(0, ahead), (FramePacer::kIdleBatch * P + ms - 1) / ms);
    EXPECT_EQ(pacer.wake(pacer.armMilliseconds(0, ahead) * ms, FramePacer::kIdleBatch), FramePacer::kIdleBatch);
    EXPECT_EQ(pacer.deadline(), (FramePacer::kIdleBatch + 1) * P);
    EXPECT_EQ(pacer.base(), 0);
    // Ten seconds of batched wake-ups, each up to 2 ms late: 600 frames.
    pacer.reset(0);
    long frames = 0;
    int64_t now = 0;
    for (int wakeUp = 0; wakeUp < 600 / FramePacer::kIdleBatch; ++wakeUp) {
        now += pacer.armMilliseconds(now, ahead) * ms + (wakeUp % 3) * ms;
        frames += pacer.wake(now, FramePacer::kIdleBatch);
    }
    EXPECT_EQ(frames, 600);
    EXPECT_EQ(pacer.deadline(), 601 * P);
    EXPECT_EQ(pacer.base(), 0);
}

// Late wake-ups do not add up: with jittery and now and then very late wake-ups (as a
// millisecond timer on a busy machine gives them) 60 s still hold 3600 frames.
TEST(FramePacer, NoDriftOverAMinute)
{
    FramePacer pacer;
    const int64_t start = 5 * ms;
    pacer.reset(start);
    uint32_t seed = 12345;
    int64_t now = start;
    long frames = 0;
    while (true) {
        // The timer wakes at the armed whole millisecond plus 0..2 ms, sometimes 40 ms late.
        seed = seed * 1664525u + 1013904223u;
        int64_t late = static_cast<int64_t>(seed >> 8) % (2 * ms);
        if (seed % 97 == 0) late += 40 * ms;
        now += pacer.armMilliseconds(now) * ms + late;
        if (now > start + 60'000 * ms) break;
        frames += pacer.wake(now);
    }
    EXPECT_NEAR(frames, 3600, 2);
}

// A scripted run of the frame timer on the pacer's arithmetic: the timer wakes at the armed
// whole millisecond plus 0..2 ms, and a key at each of `keys` (in order) asks for the next frame
// at once. Returns when each frame ran and counts the keys that ran one.
struct ScriptedRun {
    std::vector<int64_t> frameTimes;
    int keysRunAtOnce = 0;
    // Frames run before `t`.
    long framesBefore(int64_t t) const
    {
        return std::count_if(frameTimes.begin(), frameTimes.end(), [t](int64_t at) { return at < t; });
    }
};

ScriptedRun runScripted(int64_t untilNs, const std::vector<int64_t>& keys)
{
    ScriptedRun run;
    FramePacer pacer;
    pacer.reset(0);
    uint32_t seed = 777;
    auto armedFrom = [&](int64_t now) {
        seed = seed * 1664525u + 1013904223u;
        return now + pacer.armMilliseconds(now) * ms + static_cast<int64_t>(seed >> 8) % (2 * ms);
    };
    int64_t timerAt = armedFrom(0);
    size_t nextKey = 0;
    while (true) {
        const int64_t keyAt = nextKey < keys.size() ? keys[nextKey] : untilNs + 1;
        if (std::min(keyAt, timerAt) > untilNs) break;
        if (keyAt < timerAt) {
            ++nextKey;
            if (!pacer.takeNextNow(keyAt)) continue;
            run.frameTimes.push_back(keyAt);
            ++run.keysRunAtOnce;
            timerAt = armedFrom(keyAt);  // the timer is armed again after the frame
            continue;
        }
        for (int due = pacer.wake(timerAt); due > 0; --due) run.frameTimes.push_back(timerAt);
        timerAt = armedFrom(timerAt);
    }
    return run;
}

// A key that changes the picture runs the next frame at once, and the grid keeps its own
// deadlines: every second of a run with keys typed still holds exactly 60 frames. Only one
// frame runs ahead of the grid: a second key before the early frame's deadline runs none.
TEST(FramePacer, KeysTypedKeepSixtyFramesASecond)
{
    std::vector<int64_t> keys;
    for (int i = 0; i < 12; ++i) keys.push_back((250 * i + 40 + (i * 37) % 16) * ms);  // 4 a second, any phase
    keys.push_back(1508 * ms);
    keys.push_back(1514 * ms);        // before the frame just run early is due: waits
    keys.push_back(60 * P - 5 * ms);  // takes the last frame of the first second early
    std::sort(keys.begin(), keys.end());
    const ScriptedRun run = runScripted(3 * 60 * P + P / 2, keys);
    EXPECT_EQ(run.keysRunAtOnce, static_cast<int>(keys.size()) - 1);
    // Each second ends at the deadline of its 60th frame; the timer wakes up to 3 ms late.
    for (int second = 1; second <= 3; ++second)
        EXPECT_EQ(run.framesBefore(second * 60 * P + P / 2), 60L * second) << "second " << second;
    // No frame runs before its deadline by more than one period.
    for (size_t i = 0; i < run.frameTimes.size(); ++i)
        EXPECT_GT(run.frameTimes[i], static_cast<int64_t>(i) * P) << "frame " << i + 1;
}

// In stepped mode the timer never fires by itself; trigger() runs one frame while enabled.
TEST(FrameTimer, SteppedByHand)
{
    HeadlessSession session;
    FrameTimer timer;
    int frames = 0;
    timer.onFrame = [&] { ++frames; };
    timer.trigger();
    EXPECT_EQ(frames, 0) << "not enabled";

    timer.setEnabled(true);
    int spins = 0;
    runEventsUntil([&] { return ++spins > 8; });  // a few passes of the event loop
    EXPECT_EQ(frames, 0) << "fired by itself";

    timer.trigger();
    timer.trigger();
    EXPECT_EQ(frames, 2);
    timer.setEnabled(false);
    timer.trigger();
    EXPECT_EQ(frames, 2);
}

// An error escaping a frame goes to the default error report; the next frame runs again.
TEST(FrameTimer, FrameErrorGoesToTheErrorReport)
{
    HeadlessSession session;
    RecordingModalUi& ui = session.boxes;
    application().title = "Vantorel";
    FrameTimer timer;
    int frames = 0;
    timer.onFrame = [&] {
        if (++frames == 1) throw std::runtime_error("frame failed");
    };
    timer.setEnabled(true);
    timer.trigger();
    timer.trigger();
    EXPECT_EQ(frames, 2);
    EXPECT_EQ(ui.errors, QStringList{"Vantorel|frame failed."});
}

// Left to run, the timer fires frames from the event loop; disabling it in a frame stops at once.
TEST(FrameTimer, RunsFromTheEventLoopAndStopsAtOnce)
{
    FrameTimer timer;
    int frames = 0;
    timer.onFrame = [&] {
        if (++frames == 3) timer.setEnabled(false);
    };
    timer.setEnabled(true);
    runEventsUntil([&] { return frames >= 3; });
    ASSERT_EQ(frames, 3);
    int spins = 0;
    runEventsUntil([&] { return ++spins > 5; });
    EXPECT_EQ(frames, 3);
    EXPECT_FALSE(timer.isEnabled());
}

// Frames that change nothing on screen let the timer batch its wake-ups; input ends that, and
// the frames of the batch due by then run at once without starting the grid afresh.
TEST(FrameTimer, IdleBatchingEndsOnInput)
{
    FrameTimer timer;
    int frames = 0;
    timer.onFrame = [&] { ++frames; };
    timer.setEnabled(true);
    runEventsUntil([&] { return timer.isBatching(); }, 5000);
    ASSERT_TRUE(timer.isBatching());
    EXPECT_GE(frames, FramePacer::kQuietFramesBeforeBatch);
    // Input well into the batch: the frames due by then run, on the same grid (not a stall).
    const int64_t base = timer.pacer().base();
    const int64_t batchedUntil = timer.pacer().deadline() + (FramePacer::kIdleBatch - 1) * P;
    runEventsUntil([&] { return steadyNs() >= batchedUntil - 4 * P; }, 1000);
    QObject target;
    QKeyEvent key(QEvent::KeyRelease, Qt::Key_A, Qt::NoModifier);
    QCoreApplication::sendEvent(&target, &key);
    EXPECT_FALSE(timer.isBatching());
    const int64_t due = timer.pacer().nextIndex();
    runEventsUntil([&] { return timer.pacer().nextIndex() > due; });
    EXPECT_EQ(timer.pacer().base(), base);

    timer.idleBatching = false;
    const int before = frames;
    runEventsUntil([&] { return frames >= before + 40 || timer.isBatching(); }, 5000);
    EXPECT_FALSE(timer.isBatching());
}

// The statistics text: counts, and interval percentiles from 0.1 ms bins; intervals across
// a restart of the timer are not counted.
TEST(FrameStats, CountsAndPercentiles)
{
    FrameStats stats("");
    int64_t t = 0;
    for (int i = 0; i < 99; ++i) stats.frameFired(t += 16'650'000);  // 99 frames, 98 intervals of 16.65 ms
    stats.frameFired(t += 40 * ms);                                  // one slow one
    stats.timerRestarted();
    stats.frameFired(t += 5'000 * ms);  // not an interval
    stats.presented();
    EXPECT_EQ(stats.frames(), 101u);
    EXPECT_EQ(stats.presents(), 1u);
    EXPECT_DOUBLE_EQ(stats.intervalPercentileMs(0.5), 16.65);
    EXPECT_DOUBLE_EQ(stats.intervalPercentileMs(1.0), 40.05);
    const std::string text = stats.text(t);
    EXPECT_NE(text.find("frames 101\npresents 1\nwakeups 0\n"), std::string::npos) << text;
    EXPECT_NE(text.find("interval_p50_ms 16.65\n"), std::string::npos) << text;
}
