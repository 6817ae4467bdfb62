// SPDX-License-Identifier: GPL-3.0-or-later
// A quit signal while the history stores a finished game: the game is stored all the same and
// the program ends with status 0.
#include "history/HistoryWriter.h"

#include <QElapsedTimer>
#include <QFile>
#include <QProcess>
#include <QSqlDatabase>
#include <QSqlQuery>
#include <QTemporaryDir>
#include <csignal>
#include <gtest/gtest.h>
#include <thread>

namespace {
#ifdef VANTOREL_MAKE_HISTORY
// Games in the history made for the test: enough that the first store of a run, which checks
// the whole file, takes a good part of a second (about 200 MB).
constexpr int kGames = 300000;

qint64 gamesIn(const QString& path)
{
    qint64 games = -1;
    {
        QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), QStringLiteral("count"));
        db.setDatabaseName(path);
        if (db.open()) {
            QSqlQuery q(db);
            if (q.exec(QStringLiteral("SELECT count(*) FROM games")) && q.next()) games = q.value(0).toLongLong();
        }
    }
    QSqlDatabase::removeDatabase(QStringLiteral("count"));
    return games;
}

// One run of the helper, which hands a game over to the history writer: SIGTERM `delayMs` after
// the hand-over (never, with a negative delay: it then ends once the store has reported back).
// The time from the signal to the end, in ms.
struct HelperRun {
    int status = -1;
    qint64 storeMs = -1;  // from the hand-over to the store's report, unsignalled
    qint64 signalToEndMs = -1;
};

HelperRun runHelper(const QString& history, int delayMs)
{
    HelperRun run;
    QProcess helper;
    helper.start(QStringLiteral(VANTOREL_STORE_ON_QUIT), {history});
    if (!helper.waitForReadyRead(30000) || helper.readLine().trimmed() != "handed over") return run;
    QElapsedTimer since;
    since.start();
    if (delayMs < 0) {
        while (!helper.canReadLine() && helper.waitForReadyRead(30000)) {}
        run.storeMs = since.elapsed();
        ::kill(static_cast<pid_t>(helper.processId()), SIGTERM);
    } else {
        std::this_thread::sleep_for(std::chrono::milliseconds(delayMs));
        since.restart();
        ::kill(static_cast<pid_t>(helper.processId()), SIGTERM);
    }
    QElapsedTimer ending;
    ending.start();
    if (!helper.waitForFinished(30000)) {
        helper.kill();
        helper.waitForFinished();
        return run;
    }
    run.signalToEndMs = ending.elapsed();
    run.status = helper.exitStatus() == QProcess::NormalExit ? helper.exitCode() : 128;
    return run;
}
#endif
}  // namespace

// A history whose first store of a run takes a good part of a second (its check of the whole
// file), and SIGTERM at several moments of that store: the game is in the file every time (the
// check is cut short, never the store), and the program ends with status 0.
TEST(StoreOnQuit, TheGameHandedOverIsStored)
{
#ifndef VANTOREL_MAKE_HISTORY
    GTEST_SKIP() << "built without the benchmarks' bench_make_history";
#else
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const QString history = dir.filePath(QStringLiteral("History.sqlite"));
    QProcess make;
    make.start(QStringLiteral(VANTOREL_MAKE_HISTORY), {history, QString::number(kGames)});
    ASSERT_TRUE(make.waitForFinished(600000));
    ASSERT_EQ(make.exitCode(), 0) << make.readAllStandardError().toStdString();
    qint64 games = gamesIn(history);
    ASSERT_EQ(games, kGames);

    const HelperRun unsignalled = runHelper(history, -1);
    ASSERT_EQ(unsignalled.status, 0);
    ASSERT_EQ(gamesIn(history), ++games);
    std::printf("a store with the whole file's check: %lld ms\n", static_cast<long long>(unsignalled.storeMs));

    for (const double share : {0.0, 0.1, 0.3, 0.6, 0.9}) {
        const int delayMs = static_cast<int>(share * double(unsignalled.storeMs));
        SCOPED_TRACE("SIGTERM " + std::to_string(delayMs) + " ms after the game was handed over");
        const HelperRun run = runHelper(history, delayMs);
        EXPECT_EQ(run.status, 0);
        EXPECT_EQ(gamesIn(history), ++games) << "the game handed over was not stored";
        // Not a speed goal but the writer's bound: a store still running after it is left behind.
        EXPECT_LT(run.signalToEndMs, vantorel::HistoryWriter::kEndingBySignalWaitMs)
            << "the store was not cut short in time";
        games = gamesIn(history);
        std::printf("SIGTERM after %d ms: ended %lld ms later\n", delayMs, static_cast<long long>(run.signalToEndMs));
    }
#endif
}
