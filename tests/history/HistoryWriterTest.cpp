// SPDX-License-Identifier: GPL-3.0-or-later
// The writer stores every game handed over, in order, on its own thread, and reports each store
// back on the thread the writer belongs to.
#include "history/HistoryWriter.h"

#include "platform/Application.h"
#include "support/HistoryPrinting.h"
#include "support/SampleHistory.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>
#include <QThread>
#include <atomic>
#include <chrono>
#include <csignal>
#include <gtest/gtest.h>
#include <thread>

namespace vantorel {
namespace {

struct Report {
    qint64 id;
    HistoryStatus status;
    bool onWritersThread;
};

class Writer : public testing::Test {
protected:
    void SetUp() override { ASSERT_TRUE(dir.isValid()); }
    QString path() const { return dir.filePath(QStringLiteral("History.sqlite")); }
    void listen(HistoryWriter& writer)
    {
        QObject::connect(&writer, &HistoryWriter::written, &writer, [this](qint64 id, const HistoryStatus& status) {
            reports.push_back({id, status, QThread::currentThread() == QCoreApplication::instance()->thread()});
        });
    }
    QTemporaryDir dir;
    std::vector<Report> reports;
};

// Handed over together, the games are stored in that order; waitUntilWritten returns once all
// of them are stored and reported.
TEST_F(Writer, StoresInOrderAndReportsOnTheCallersThread)
{
    std::vector<GameRecord> games = sample::games(5);
    HistoryWriter writer(path());
    listen(writer);
    for (const GameRecord& game : games) writer.submit(game);
    writer.waitUntilWritten();

    ASSERT_EQ(reports.size(), games.size());
    for (size_t i = 0; i < games.size(); ++i) {
        EXPECT_EQ(reports[i].id, qint64(i + 1));
        EXPECT_TRUE(reports[i].status.ok);
        EXPECT_TRUE(reports[i].onWritersThread);
        games[i].id = qint64(i + 1);
    }
    EXPECT_TRUE(writer.lastStatus().ok);
    EXPECT_EQ(HistoryStore(path()).read().games, games);
}

// A writer taken down right after a game was handed over (the window closed at the result)
// still stores it.
TEST_F(Writer, ClosingStoresWhatWasHandedOver)
{
    const std::vector<GameRecord> games = sample::games(3);
    {
        HistoryWriter writer(path());
        for (const GameRecord& game : games) writer.submit(game);
    }
    EXPECT_EQ(HistoryStore(path()).read().games.size(), games.size());
}

// A store that fails is reported with its reason, and the next game is tried afresh.
TEST_F(Writer, FailureIsReportedAndTheNextGameTried)
{
    ASSERT_TRUE(QDir(dir.path()).mkdir(QStringLiteral("History.sqlite")));
    HistoryWriter writer(path());
    listen(writer);
    writer.submit(sample::games(1).front());
    writer.waitUntilWritten();
    ASSERT_EQ(reports.size(), 1u);
    EXPECT_EQ(reports[0].id, 0);
    EXPECT_FALSE(reports[0].status.ok);
    EXPECT_EQ(writer.lastStatus().message,
              path() + QStringLiteral(" に成績を書き込めません: 同じ名前のﾌｫﾙﾀﾞがあります"));

    ASSERT_TRUE(QDir(dir.path()).rmdir(QStringLiteral("History.sqlite")));
    writer.submit(sample::games(1).front());
    writer.waitUntilWritten();
    ASSERT_EQ(reports.size(), 2u);
    EXPECT_EQ(reports[1].id, 1);
    EXPECT_TRUE(writer.lastStatus().ok);
    EXPECT_TRUE(writer.lastStatus().message.isEmpty());
}

// A damaged file set aside is news for the results window until a store fails: the games
// stored after it keep the notice.
TEST_F(Writer, ANoticeOutlastsTheGamesStoredAfterIt)
{
    QFile damaged(path());
    ASSERT_TRUE(damaged.open(QIODevice::WriteOnly));
    damaged.write(QByteArray("not a database").repeated(100));
    damaged.close();
    HistoryWriter writer(path());
    listen(writer);
    for (const GameRecord& game : sample::games(3)) writer.submit(game);
    writer.waitUntilWritten();
    ASSERT_EQ(reports.size(), 3u);
    EXPECT_TRUE(reports[0].status.message.contains(QStringLiteral("は壊れていたので")));
    EXPECT_TRUE(reports[2].status.message.isEmpty());
    EXPECT_TRUE(writer.lastStatus().ok);
    EXPECT_EQ(writer.lastStatus().message, reports[0].status.message);

    ASSERT_TRUE(QFile::remove(path()));
    ASSERT_TRUE(QDir(dir.path()).mkdir(QStringLiteral("History.sqlite")));
    writer.submit(sample::games(1).front());
    writer.waitUntilWritten();
    EXPECT_FALSE(writer.lastStatus().ok) << "a failure replaces the notice";
}

// A program that ends by a signal is not held by a store that cannot go on: with another copy
// holding the file and a wait far longer than any exit may take, the writer's end gives up the
// wait (the game handed over is not stored) instead of waiting it out.
TEST_F(Writer, EndingBySignalIsNotHeldByAStore)
{
    GameRecord first = sample::games(1).front();
    ASSERT_TRUE(HistoryStore(path()).append(first).ok);
    QProcess holder;
    holder.start(QStringLiteral(VANTOREL_OTHER_COPY), {QStringLiteral("lock"), path()});
    ASSERT_TRUE(holder.waitForReadyRead(10000));
    ASSERT_EQ(holder.readLine().trimmed(), QByteArray("locked"));

    HistoryStore::Options patient;
    patient.busyTimeoutMs = 600000;
    auto writer = std::make_unique<HistoryWriter>(path(), patient);
    writer->submit(sample::games(1).front());
    QThread::msleep(100);  // the store is waiting for the lock by now
    // Should the writer's end wait for the store, the holder is ended after a generous limit
    // so that the test fails instead of hanging.
    std::atomic<bool> ended = false, killed = false;
    const qint64 holderPid = holder.processId();
    std::thread watchdog([&] {
        for (int i = 0; i < 300 && !ended; ++i) std::this_thread::sleep_for(std::chrono::milliseconds(100));
        if (!ended) killed = ::kill(static_cast<pid_t>(holderPid), SIGKILL) == 0;
    });
    application().endingBySignal = true;
    writer.reset();
    ended = true;
    application().endingBySignal = false;
    watchdog.join();
    EXPECT_FALSE(killed) << "the writer's end waited for the other copy";

    holder.closeWriteChannel();
    ASSERT_TRUE(holder.waitForFinished(10000));
    EXPECT_EQ(HistoryStore(path()).read().games.size(), 1u);
}

}  // namespace
}  // namespace vantorel
