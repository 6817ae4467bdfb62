// SPDX-License-Identifier: GPL-3.0-or-later
// Opens the results window over a history and times it as the game's thread sees it.
//
//   bench_results_open FILE [STORES]
//
// A 60 Hz timer stands for the game's frames on the user-interface thread, as the window's
// owner runs them. The window is opened over FILE (a copy you can spare: STORES games are added
// to it), and then STORES games are stored with the window open, each through the game's
// writer. Prints, for the opening and for each store:
//   open   shown_ms N  frame_max_ms N  frames_late N
//   store  shown_ms N  frame_max_ms N  frames_late N
// shown_ms: from show() (or from the store's report) to the window showing the figures read;
// frame_max_ms: the longest interval between two ticks of the frame timer meanwhile (16.7 when
// nothing held the thread up); frames_late: ticks more than one period late. Ends with
//   peak_rss_mib N
// the process's peak resident size (VmHWM). Uses only what every version of the window has.
#include "history/HistoryWriter.h"
#include "platform/Fonts.h"
#include "results/ResultsWindow.h"
#include "support/SampleHistory.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QTimer>
#include <algorithm>
#include <cstdio>

using namespace vantorel;

namespace {

// The frame timer's ticks: the longest interval, and how many came more than a period late.
class Frames {
public:
    Frames()
    {
        timer_.setTimerType(Qt::PreciseTimer);
        timer_.setInterval(16);
        QObject::connect(&timer_, &QTimer::timeout, [this] {
            const double now = clock_.nsecsElapsed() / 1e6;
            const double interval = now - last_;
            last_ = now;
            worst_ = std::max(worst_, interval);
            if (interval > 2 * 16.7) ++late_;
        });
        clock_.start();
        timer_.start();
    }
    void reset()
    {
        last_ = clock_.nsecsElapsed() / 1e6;
        worst_ = 0;
        late_ = 0;
    }
    double worst() const { return worst_; }
    int late() const { return late_; }

private:
    QTimer timer_;
    QElapsedTimer clock_;
    double last_ = 0;
    double worst_ = 0;
    int late_ = 0;
};

double peakRssMib()
{
    QFile status(QStringLiteral("/proc/self/status"));
    if (!status.open(QIODevice::ReadOnly)) return 0;
    for (const QByteArray& line : status.readAll().split('\n'))
        if (line.startsWith("VmHWM:")) return line.mid(6).trimmed().split(' ').front().toDouble() / 1024.0;
    return 0;
}

// Counts the window's showings of what it read; waits for the next one, then lets the frame
// timer run 100 ms more, so that a tick held up by the showing is counted.
class Showings {
public:
    // `since` is running from the moment each showing is timed from.
    Showings(ResultsWindow& window, const QElapsedTimer& since)
    {
        QObject::connect(&window, &ResultsWindow::refreshed, &loop_, [this, &since] {
            ++shown_;
            shownMs_ = since.nsecsElapsed() / 1e6;
            loop_.quit();
        });
    }
    bool waitBeyond(int seen)
    {
        QTimer::singleShot(60000, &loop_, &QEventLoop::quit);
        if (shown_ <= seen) loop_.exec();
        QEventLoop after;
        QTimer::singleShot(100, &after, &QEventLoop::quit);
        after.exec();
        return shown_ > seen;
    }
    int count() const { return shown_; }
    double shownMs() const { return shownMs_; }

private:
    QEventLoop loop_;
    int shown_ = 0;
    double shownMs_ = 0;
};

}  // namespace

int main(int argc, char** argv)
{
    QApplication app(argc, argv);
    installJapaneseFontSubstitution();
    const QStringList args = app.arguments();
    if (args.size() < 2 || args.size() > 3) {
        std::fprintf(stderr, "usage: bench_results_open FILE [STORES]\n");
        return 2;
    }
    const QString path = args[1];
    const int stores = args.size() == 3 ? args[2].toInt() : 0;

    HistoryWriter writer(path);
    Frames frames;
    // Let the timer settle first.
    QEventLoop settle;
    QTimer::singleShot(500, &settle, &QEventLoop::quit);
    settle.exec();

    // Started at each store's report, before the window hears of it.
    QElapsedTimer since;
    QObject::connect(&writer, &HistoryWriter::written, &app, [&] {
        frames.reset();
        since.start();
    });
    ResultsWindow window(path, &writer);
    Showings showings(window, since);
    frames.reset();
    since.start();
    window.show();
    if (!showings.waitBeyond(0)) {
        std::fprintf(stderr, "bench_results_open: the window showed nothing within 60 s\n");
        return 1;
    }
    std::printf("open shown_ms %.1f frame_max_ms %.1f frames_late %d\n", showings.shownMs(), frames.worst(),
                frames.late());
    std::fflush(stdout);

    std::vector<GameRecord> games = sample::games(stores + 1);
    for (int i = 0; i < stores; ++i) {
        const int seen = showings.count();
        writer.submit(games[static_cast<size_t>(i) + 1]);
        if (!showings.waitBeyond(seen)) {
            std::fprintf(stderr, "bench_results_open: a store showed nothing within 60 s\n");
            return 1;
        }
        std::printf("store shown_ms %.1f frame_max_ms %.1f frames_late %d status %s\n", showings.shownMs(),
                    frames.worst(), frames.late(), qPrintable(window.statusText()));
        std::fflush(stdout);
    }
    std::printf("peak_rss_mib %.1f\n", peakRssMib());
    return 0;
}
