// SPDX-License-Identifier: GPL-3.0-or-later
// Hardening helper: the game's end by a quit signal while the history stores a game.
// Usage: hardening_store_on_quit FILE
// Catches the quit signals as the game does, hands one finished game over to a history writer
// for FILE and prints "handed over"; a quit signal then ends the program as it ends the game (the
// writer's end while ending by a signal), with status 0. Prints "stored ID" or "not stored: WHY"
// when the store reports back before that.
#include "history/HistoryWriter.h"
#include "platform/Application.h"
#include "platform/QuitSignals.h"
#include "support/SampleHistory.h"

#include <QCoreApplication>
#include <QSocketNotifier>
#include <cstdio>

using namespace vantorel;

int main(int argc, char** argv)
{
    catchQuitSignals();
    if (argc != 2) {
        std::fprintf(stderr, "usage: %s FILE\n", argv[0]);
        return 2;
    }
    QCoreApplication app(argc, argv);
    QSocketNotifier quit(quitSignalSocket(), QSocketNotifier::Read);
    QObject::connect(&quit, &QSocketNotifier::activated, [&] {
        drainQuitSignalSocket();
        application().endingBySignal = true;
        app.quit();
    });
    {
        HistoryWriter writer(QString::fromLocal8Bit(argv[1]));
        QObject::connect(&writer, &HistoryWriter::written, [](qint64 id, const HistoryStatus& status) {
            if (status.ok)
                std::printf("stored %lld\n", static_cast<long long>(id));
            else
                std::printf("not stored: %s\n", status.message.toLocal8Bit().constData());
            std::fflush(stdout);
        });
        writer.submit(sample::games(1).front());
        std::printf("handed over\n");
        std::fflush(stdout);
        QCoreApplication::exec();
    }
    return 0;
}
