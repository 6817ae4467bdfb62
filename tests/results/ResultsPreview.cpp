// Shows the results window over sample games, for looking at it (and taking its screenshot).
//   results_preview [--games N] [--history FILE] [--shot FILE.png]
// --games: how many sample games to store first (default 30) in a fresh history, or in FILE
// when given (which is then kept); --shot: grabs the window once it is on screen and exits.
#include "history/HistoryStore.h"
#include "platform/Fonts.h"
#include "results/ResultsWindow.h"
#include "support/SampleHistory.h"

#include <QApplication>
#include <QTemporaryDir>
#include <QTimer>
#include <cstdio>

int main(int argc, char** argv)
{
    QApplication app(argc, argv);
    vantorel::installJapaneseFontSubstitution();
    int games = 30;
    QString history, shot;
    const QStringList args = app.arguments();
    for (int i = 1; i + 1 < args.size(); i += 2) {
        if (args[i] == QLatin1String("--games"))
            games = args[i + 1].toInt();
        else if (args[i] == QLatin1String("--history"))
            history = args[i + 1];
        else if (args[i] == QLatin1String("--shot"))
            shot = args[i + 1];
    }
    QTemporaryDir scratch;
    if (history.isEmpty()) history = scratch.filePath(QStringLiteral("History.sqlite"));
    const vantorel::HistoryStore store(history);
    for (vantorel::GameRecord& game : vantorel::sample::games(games)) {
        const vantorel::HistoryStatus status = store.append(game);
        if (!status.ok) std::fprintf(stderr, "%s\n", qPrintable(status.message));
    }

    vantorel::ResultsWindow window(history, nullptr);
    window.show();
    if (!shot.isEmpty()) {
        QTimer::singleShot(500, &app, [&] {
            const bool saved = window.grab().save(shot, "PNG");
            app.exit(saved ? 0 : 1);
        });
    }
    return app.exec();
}
