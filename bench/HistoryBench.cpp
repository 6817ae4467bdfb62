// SPDX-License-Identifier: GPL-3.0-or-later
// The cost of recording games to the caller: the collector's events (called from frames), the
// hand-over of a finished game to the writer (called at the result), against what storing it on
// the caller's thread would cost; and the results window's read of a long history.
#include "history/HistoryWriter.h"
#include "support/SampleHistory.h"

#include <QCoreApplication>
#include <QTemporaryDir>
#include <algorithm>
#include <benchmark/benchmark.h>
#include <chrono>
#include <condition_variable>
#include <mutex>
#include <thread>
#include <vector>

using namespace vantorel;

namespace {

const GameRecord& sampleGame()
{
    static const GameRecord game = sample::games(40).back();
    return game;
}

// Each hand-over's time, with its median and worst beside the mean the benchmark reports.
class HandOverTimes {
public:
    explicit HandOverTimes(benchmark::State& state) : state_(state) {}
    ~HandOverTimes()
    {
        if (seconds_.empty()) return;
        std::sort(seconds_.begin(), seconds_.end());
        state_.counters["median_us"] = seconds_[seconds_.size() / 2] * 1e6;
        state_.counters["max_us"] = seconds_.back() * 1e6;
    }
    void add(std::chrono::steady_clock::duration took)
    {
        const double seconds = std::chrono::duration<double>(took).count();
        state_.SetIterationTime(seconds);
        seconds_.push_back(seconds);
    }

private:
    benchmark::State& state_;
    std::vector<double> seconds_;
};

// One frame's worth of what a frame can report: a column takes a letter, a key, a score.
void BM_RecorderEvents(benchmark::State& state)
{
    GameRecorder recorder(GameKind::Hitting);
    int64_t now = 0;
    for (auto _ : state) {
        const int column = static_cast<int>(now % 9) + 1;
        recorder.letterStood(column, static_cast<uint8_t>('A' + now % 26), now);
        recorder.letterKeyed(column, now + 300);
        recorder.letterScored(column);
        now += 16;
    }
    benchmark::DoNotOptimize(recorder.finish(0, 0, false, WallTime{}));
}
BENCHMARK(BM_RecorderEvents);

// submit() timed on the caller's thread, `waitEvery` games handed over between the waits for
// the writer: 1 finds the writer's thread asleep at each hand-over, as a game a minute does; 20
// hands games over while that thread is busy storing the ones before.
void BM_HandOver(benchmark::State& state)
{
    const int waitEvery = static_cast<int>(state.range(0));
    QTemporaryDir dir;
    HistoryWriter writer(dir.filePath(QStringLiteral("History.sqlite")));
    HandOverTimes times(state);
    int queued = 0;
    for (auto _ : state) {
        GameRecord game = sampleGame();
        const auto start = std::chrono::steady_clock::now();
        writer.submit(std::move(game));
        times.add(std::chrono::steady_clock::now() - start);
        if (++queued == waitEvery) {
            writer.waitUntilWritten();
            // The writer's thread goes back to sleep, as it does long before the next game ends.
            std::this_thread::sleep_for(std::chrono::milliseconds(2));
            queued = 0;
        }
    }
    writer.waitUntilWritten();
}
// A fixed count of games: the time measured is tiny beside the store each one waits for.
BENCHMARK(BM_HandOver)->Arg(1)->Arg(20)->UseManualTime()->Iterations(300)->Unit(benchmark::kMicrosecond);

// For scale: waking a sleeping thread through a bare mutex and condition variable, the floor
// of any hand-over to another thread, timed the same way.
void BM_WakeASleepingThread(benchmark::State& state)
{
    std::mutex mutex;
    std::condition_variable wake;
    int pending = 0;
    bool stop = false;
    std::thread sleeper([&] {
        std::unique_lock lock(mutex);
        for (;;) {
            wake.wait(lock, [&] { return stop || pending > 0; });
            if (stop) return;
            --pending;
        }
    });
    HandOverTimes times(state);
    for (auto _ : state) {
        const auto start = std::chrono::steady_clock::now();
        {
            std::lock_guard lock(mutex);
            ++pending;
        }
        wake.notify_one();
        times.add(std::chrono::steady_clock::now() - start);
        std::this_thread::sleep_for(std::chrono::milliseconds(2));
    }
    {
        std::lock_guard lock(mutex);
        stop = true;
    }
    wake.notify_one();
    sleeper.join();
}
BENCHMARK(BM_WakeASleepingThread)->UseManualTime()->Iterations(300)->Unit(benchmark::kMicrosecond);

// What storing a game would cost the caller's thread if it were done there: open, check the
// file, one transaction, close. `range(0)` games are in the file already.
void BM_StoreOnCallersThread(benchmark::State& state)
{
    QTemporaryDir dir;
    const HistoryStore store(dir.filePath(QStringLiteral("History.sqlite")));
    for (GameRecord& game : sample::games(static_cast<int>(state.range(0)))) store.append(game);
    for (auto _ : state) {
        GameRecord game = sampleGame();
        benchmark::DoNotOptimize(store.append(game));
    }
}
BENCHMARK(BM_StoreOnCallersThread)->Arg(10)->Arg(2000)->Unit(benchmark::kMillisecond);

// Reading a history of `range(0)` games: all figures (the driver), and as the results window
// reads it (every result, the figures of the last 20 games of each game), on its thread.
void BM_ReadHistory(benchmark::State& state)
{
    QTemporaryDir dir;
    const HistoryStore store(dir.filePath(QStringLiteral("History.sqlite")));
    for (GameRecord& game : sample::games(static_cast<int>(state.range(0)))) store.append(game);
    for (auto _ : state) benchmark::DoNotOptimize(store.read(0, static_cast<int>(state.range(1))));
}
BENCHMARK(BM_ReadHistory)
    ->Args({100, 0})
    ->Args({2000, 0})
    ->Args({100, 20})
    ->Args({2000, 20})
    ->Unit(benchmark::kMillisecond);

}  // namespace

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
