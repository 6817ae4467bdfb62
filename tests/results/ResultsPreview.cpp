// SPDX-License-Identifier: GPL-3.0-or-later
// Shows the results window over sample games, for looking at it (and taking its screenshot).
//   results_preview [--games N] [--history FILE] [--ending-now yes] [--shot FILE.png | --store-only yes]
// --games: how many sample games to store first (default 30) in a fresh history, or in FILE
// when given (which is then kept); --ending-now: the games end a few minutes before now rather
// than on 2026-12-20; --shot: grabs the window once it is on screen and exits; --store-only:
// stores the games, prints "best TYPING HITTING" (the best counts after them) and exits
// (packaging/screenshots/take.sh seeds a game folder so).
#include "history/HistoryStore.h"
#include "platform/Fonts.h"
#include "platform/GameClock.h"
#include "results/ResultsWindow.h"
#include "support/SampleHistory.h"

#include <QApplication>
#include <QTemporaryDir>
#include <QTimer>
#include <cstdio>
#include <vector>

int main(int argc, char** argv)
{
    QApplication app(argc, argv);
    vantorel::installJapaneseFontSubstitution();
    int games = 30;
    QString history, shot;
    bool endingNow = false, storeOnly = false;
    const QStringList args = app.arguments();
    for (int i = 1; i + 1 < args.size(); i += 2) {
        if (args[i] == QLatin1String("--games"))
            games = args[i + 1].toInt();
        else if (args[i] == QLatin1String("--history"))
            history = args[i + 1];
        else if (args[i] == QLatin1String("--shot"))
            shot = args[i + 1];
        else if (args[i] == QLatin1String("--ending-now"))
            endingNow = args[i + 1] == QLatin1String("yes");
        else if (args[i] == QLatin1String("--store-only"))
            storeOnly = args[i + 1] == QLatin1String("yes");
    }
    QTemporaryDir scratch;
    if (history.isEmpty()) history = scratch.filePath(QStringLiteral("History.sqlite"));
    const vantorel::HistoryStore store(history);
    std::vector<vantorel::GameRecord> sample = vantorel::sample::games(games);
    if (endingNow && !sample.empty()) {
        const int64_t shift = vantorel::wallClockNow().utcMs - 5 * 60000 - sample.back().playedAt.utcMs;
        for (vantorel::GameRecord& game : sample) game.playedAt.utcMs += shift;
    }
    int status = 0;
    for (vantorel::GameRecord& game : sample) {
        const vantorel::HistoryStatus stored = store.append(game);
        if (!stored.ok) std::fprintf(stderr, "%s\n", qPrintable(stored.message));
        if (!stored.ok) status = 1;
    }
    if (storeOnly) {
        int32_t typingBest = 35, hittingBest = 25;  // the preset records
        for (const vantorel::GameRecord& game : sample)
            (game.game == vantorel::GameKind::Typing ? typingBest : hittingBest) = game.bestAfter();
        std::printf("best %d %d\n", typingBest, hittingBest);
        return status;
    }

    vantorel::ResultsWindow window(history, nullptr);
    window.show();
    window.waitUntilRead();
    if (!shot.isEmpty()) {
        QTimer::singleShot(500, &app, [&] {
            const bool saved = window.grab().save(shot, "PNG");
            app.exit(saved ? 0 : 1);
        });
    }
    return app.exec();
}
