// SPDX-License-Identifier: GPL-3.0-or-later
// Arms the practice game over a history and times it as the game's thread sees it.
//
//   bench_practice_arm FOLDER [ARMINGS]
//
// Starts the program (the main window, offscreen or on any display) in FOLDER, whose
// History.sqlite is the history (a one-line Readme.txt is put there when it has none), and arms the practice game
// ARMINGS times (default 5), as 苦手練習 does. A 60 Hz timer stands for the game's frames on the user-interface thread.
// Prints for each arming:
//   arm  arm_ms N  ready_ms N  frame_max_ms N  frames_late N  space_before_ready N  source NAME
// arm_ms: the arming itself on that thread; ready_ms: from the arming to the weights in the
// rules (the prompt's "…" gone); frame_max_ms: the longest interval between two ticks of the
// frame timer from the arming until 100 ms after the weights came (16.7 when nothing held the
// thread up); frames_late: ticks more than one period late; space_before_ready: 1 when a Space
// right after the arming started the game (it must not); source: what the weights came from.
#include "game/GameRules.h"
#include "ui/MainWindow.h"
#include "ui/Program.h"

#include <QAction>
#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QTimer>
#include <algorithm>
#include <cstdio>

using namespace vantorel;

namespace {

const char* sourceName(WeightsSource source)
{
    switch (source) {
    case WeightsSource::Reading: return "reading";
    case WeightsSource::History: return "history";
    case WeightsSource::NoHistory: return "no-history";
    case WeightsSource::Unreadable: return "unreadable";
    }
    return "?";
}

}  // namespace

int main(int argc, char** argv)
{
    QApplication app(argc, argv);
    const QStringList args = app.arguments();
    if (args.size() < 2 || args.size() > 3 || !QDir::setCurrent(args[1])) {
        std::fprintf(stderr, "usage: bench_practice_arm FOLDER [ARMINGS]\n");
        return 2;
    }
    const int armings = args.size() == 3 ? args[2].toInt() : 5;
    // The start-up reads "Readme.txt", and a missing one would stop it at an error box.
    QFile readme(QStringLiteral("Readme.txt"));
    if (!readme.exists() && readme.open(QIODevice::WriteOnly)) readme.write("Vantorel\r\n");
    readme.close();
    prepareApplication();
    ProgramSession program;
    MainWindow& window = program.window();
    window.show();

    QElapsedTimer clock;
    clock.start();
    double last = 0, worst = 0;
    int late = 0;
    QTimer frames;
    frames.setTimerType(Qt::PreciseTimer);
    frames.setInterval(16);
    QObject::connect(&frames, &QTimer::timeout, [&] {
        const double now = clock.nsecsElapsed() / 1e6;
        worst = std::max(worst, now - last);
        if (now - last > 2 * 16.7) ++late;
        last = now;
    });
    frames.start();
    QEventLoop settle;
    QTimer::singleShot(300, &settle, &QEventLoop::quit);
    settle.exec();

    for (int i = 0; i < armings; ++i) {
        last = clock.nsecsElapsed() / 1e6;
        worst = 0;
        late = 0;
        const double start = last;
        window.menu().armPracticeGame->trigger();
        const double armed = clock.nsecsElapsed() / 1e6;
        const bool started = window.rules().judgeKey(32);
        double ready = -1;
        QEventLoop wait;
        QTimer poll;
        poll.setInterval(1);
        QObject::connect(&poll, &QTimer::timeout, [&] {
            if (ready < 0 && window.rules().letterWeights()) {
                ready = clock.nsecsElapsed() / 1e6;
                QTimer::singleShot(100, &wait, &QEventLoop::quit);
            }
        });
        poll.start();
        QTimer::singleShot(60000, &wait, &QEventLoop::quit);
        wait.exec();
        const auto& weights = window.rules().letterWeights();
        std::printf(
            "arm  arm_ms %.2f  ready_ms %.1f  frame_max_ms %.1f  frames_late %d  space_before_ready %d  source %s\n",
            armed - start, ready < 0 ? -1.0 : ready - start, worst, late, started ? 1 : 0,
            weights ? sourceName(weights->source) : "none");
        std::fflush(stdout);
        window.menu().titleScreen->trigger();
    }
    return 0;
}
