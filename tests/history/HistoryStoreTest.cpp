// SPDX-License-Identifier: GPL-3.0-or-later
// "History.sqlite": what is stored comes back, and no failure loses or overwrites anything.
#include "history/HistoryStore.h"

#include "history/HistoryFailure.h"

#include "Unprivileged.h"
#include "platform/GameClock.h"
#include "support/HistoryPrinting.h"

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QRegularExpression>
#include <QSqlDatabase>
#include <QSqlError>
#include <QSqlQuery>
#include <QTemporaryDir>
#include <QThread>
#include <QVariant>
#include <algorithm>
#include <chrono>
#include <fcntl.h>
#include <functional>
#include <future>
#include <gtest/gtest.h>
#include <memory>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <thread>
#include <unistd.h>

namespace vantorel {
namespace {

const QByteArray kBestRecords("\x23\x00\x00\x00\x19\x00\x00\x00", 8);

GameRecord typingRecord(int32_t count)
{
    GameRecord r;
    r.playedAt = {1'797'764'461'123, 540};
    r.game = GameKind::Typing;
    r.count = count;
    r.bestBefore = 35;
    r.newBest = count > 35;
    r.letter('A') = {3, 2, 0, 0, 412.5};
    r.letter('Q') = {2, 1, 0, 0, 1234.0};
    r.letter('Z') = {1, 0, 0, 0, std::nullopt};
    r.wrongKeys = {{16, 1}, {32, 2}};
    return r;
}

GameRecord hittingRecord(int32_t count)
{
    GameRecord r;
    r.playedAt = {1'797'764'600'000, -300};
    r.game = GameKind::Hitting;
    r.count = count;
    r.bestBefore = 25;
    r.newBest = count > 25;
    r.letter('B') = {4, 0, 3, 2, std::nullopt};
    r.letter('Y') = {1, 0, 1, 0, std::nullopt};
    return r;
}

QByteArray contents(const QString& path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

void put(const QString& path, const QByteArray& bytes)
{
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
    ASSERT_EQ(file.write(bytes), bytes.size());
}

// Runs statements on a connection of the test's own and gives the first value of the last one.
QVariant sql(const QString& path, const QStringList& statements)
{
    QVariant value;
    {
        QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), QStringLiteral("inspect"));
        db.setDatabaseName(path);
        EXPECT_TRUE(db.open());
        for (const QString& statement : statements) {
            QSqlQuery q(db);
            EXPECT_TRUE(q.exec(statement)) << statement.toStdString() << "\n" << q.lastError().text().toStdString();
            value = q.next() ? q.value(0) : QVariant();
        }
    }
    QSqlDatabase::removeDatabase(QStringLiteral("inspect"));
    return value;
}

class History : public testing::Test {
public:  // the case tables below make their files through it
    void SetUp() override
    {
        ASSERT_TRUE(dir.isValid());
        useFolder(dir.path());
    }
    // The game's folder: Best.dat with the preset records, and the history beside it.
    void useFolder(const QString& folder)
    {
        ASSERT_TRUE(QDir().mkpath(folder));
        root = folder;
        put(best(), kBestRecords);
    }
    QString file(const QString& name) const { return QDir(root).filePath(name); }
    QString path() const { return file(QStringLiteral("History.sqlite")); }
    QString best() const { return file(QStringLiteral("Best.dat")); }
    QStringList entries() const
    {
        return QDir(root).entryList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::System, QDir::Name);
    }
    QStringList setAside(const QString& kind = QStringLiteral("*")) const
    {
        return QDir(root).entryList({QStringLiteral("History.sqlite.") + kind}, QDir::Files | QDir::System, QDir::Name);
    }
    // A history holding `n` typing games with the counts 1 to n (stored once, then copied).
    void fill(int n)
    {
        const QString made = templates.filePath(QStringLiteral("filled-%1.sqlite").arg(n));
        if (!QFile::exists(made)) {
            const HistoryStore store(made);
            for (int i = 1; i <= n; ++i) {
                GameRecord r = typingRecord(i);
                ASSERT_TRUE(store.append(r).ok);
            }
        }
        ASSERT_TRUE(QFile::copy(made, path()));
    }
    void expectBestUntouched() const { EXPECT_EQ(contents(best()), kBestRecords) << "Best.dat changed"; }

    QTemporaryDir dir;
    QString root;
    QTemporaryDir templates;
};

// A stored game comes back field for field, numbered in the order of storing; the last N are
// the newest N, oldest first; a read may leave out the figures of all but the newest games.
TEST_F(History, GamesComeBackAsStored)
{
    const HistoryStore store(path());
    GameRecord empty;  // a game in which nothing stood and no key was wrong
    empty.game = GameKind::Typing;
    empty.count = 0;
    empty.bestBefore = -1;
    empty.newBest = true;
    std::vector<GameRecord> stored = {typingRecord(-3), hittingRecord(30), empty};
    for (GameRecord& r : stored) {
        const HistoryStatus status = store.append(r);
        ASSERT_TRUE(status.ok) << status.message.toStdString();
        EXPECT_TRUE(status.message.isEmpty());
    }
    EXPECT_EQ(stored[0].id, 1);
    EXPECT_EQ(stored[1].id, 2);
    EXPECT_EQ(stored[2].id, 3);

    const HistoryRead all = store.read();
    EXPECT_TRUE(all.status.ok);
    EXPECT_TRUE(all.status.message.isEmpty());
    EXPECT_EQ(all.games, stored);
    EXPECT_EQ(store.read(2).games, std::vector<GameRecord>(stored.begin() + 1, stored.end()));
    EXPECT_EQ(store.read(10).games, stored);

    // Figures of the newest game of each game only: the older typing game keeps its result.
    const std::vector<GameRecord> recent = store.read(0, 1).games;
    ASSERT_EQ(recent.size(), 3u);
    GameRecord resultOnly = stored[0];
    resultOnly.letters = {};
    resultOnly.wrongKeys.clear();
    EXPECT_EQ(recent[0], resultOnly);
    EXPECT_EQ(recent[1], stored[1]);
    EXPECT_EQ(recent[2], stored[2]);
    expectBestUntouched();
}

// The file carries its schema version, stays in rollback-journal mode and, between games, is a
// single file beside Best.dat; only letters that stood take a row.
TEST_F(History, OneSmallVersionedFile)
{
    fill(2);
    EXPECT_EQ(sql(path(), {QStringLiteral("PRAGMA user_version")}).toInt(), HistoryStore::kSchemaVersion);
    EXPECT_EQ(sql(path(), {QStringLiteral("PRAGMA journal_mode")}).toString(), QStringLiteral("delete"));
    EXPECT_EQ(sql(path(), {QStringLiteral("SELECT count(*) FROM letters")}).toInt(), 6);
    EXPECT_EQ(entries(), (QStringList{QStringLiteral("Best.dat"), QStringLiteral("History.sqlite")}));

    // A copy that a tool switched to write-ahead logging goes back to one file at the next game.
    sql(path(), {QStringLiteral("PRAGMA journal_mode = WAL")});
    GameRecord r = typingRecord(3);
    ASSERT_TRUE(HistoryStore(path()).append(r).ok);
    EXPECT_EQ(sql(path(), {QStringLiteral("PRAGMA journal_mode")}).toString(), QStringLiteral("delete"));
    EXPECT_EQ(entries(), (QStringList{QStringLiteral("Best.dat"), QStringLiteral("History.sqlite")}));
}

// No file yet is an empty history, and reading it makes none; an empty file is a new history,
// not a damaged one.
TEST_F(History, MissingOrEmptyFileIsANewHistory)
{
    const HistoryRead none = HistoryStore(path()).read();
    EXPECT_TRUE(none.status.ok);
    EXPECT_TRUE(none.status.message.isEmpty());
    EXPECT_TRUE(none.games.empty());
    EXPECT_EQ(entries(), QStringList{QStringLiteral("Best.dat")});

    put(path(), QByteArray());
    EXPECT_TRUE(HistoryStore(path()).read().games.empty());
    GameRecord r = typingRecord(5);
    const HistoryStatus status = HistoryStore(path()).append(r);
    EXPECT_TRUE(status.ok);
    EXPECT_TRUE(status.message.isEmpty());
    EXPECT_TRUE(setAside().isEmpty());
    EXPECT_EQ(HistoryStore(path()).read().games.size(), 1u);
}

// A game is stored in one transaction: when the disk fills up in the middle of a game, none of
// it is stored, the games before it are whole, and the file stays sound for the next game.
TEST_F(History, FullDiskStoresNoPartOfAGame)
{
    fill(1);
    const int pages = sql(path(), {QStringLiteral("PRAGMA page_count")}).toInt();
    HistoryStore::Options cramped;
    cramped.maxPageCount = pages + 2;  // room for a few games, then "database or disk is full"
    const HistoryStore store(path(), cramped);

    std::vector<GameRecord> stored = HistoryStore(path()).read().games;
    HistoryStatus failure;
    GameRecord big = typingRecord(0);
    for (uint16_t code = 0; code < 400; ++code) big.wrongKeys[code] = 1;  // many rows per game
    for (int i = 0; i < 100 && failure.ok; ++i) {
        GameRecord r = big;
        r.count = 100 + i;
        failure = store.append(r);
        if (failure.ok)
            stored.push_back(r);
        else
            EXPECT_EQ(r.id, 0);
    }
    ASSERT_FALSE(failure.ok) << "the cap never filled up";
    EXPECT_EQ(failure.message, path() + QStringLiteral(" に成績を書き込めません: ﾃﾞｨｽｸがいっぱいです"));
    EXPECT_GT(stored.size(), 1u);

    EXPECT_EQ(HistoryStore(path()).read().games, stored);
    EXPECT_EQ(sql(path(), {QStringLiteral("SELECT count(*) FROM letters WHERE game_id NOT IN (SELECT id FROM games)")})
                  .toInt(),
              0);
    EXPECT_EQ(
        sql(path(), {QStringLiteral("SELECT count(*) FROM wrong_keys WHERE game_id NOT IN (SELECT id FROM games)")})
            .toInt(),
        0);
    EXPECT_EQ(sql(path(), {QStringLiteral("PRAGMA integrity_check")}).toString(), QStringLiteral("ok"));
    GameRecord next = typingRecord(7);
    EXPECT_TRUE(HistoryStore(path()).append(next).ok);
    EXPECT_EQ(next.id, stored.back().id + 1);
    EXPECT_TRUE(setAside().isEmpty());
    expectBestUntouched();
}

// A file that is not this history, or is a newer version's, is renamed with the time and kept
// byte for byte, and a new history starts; reading it does the same (and makes no new file).
// Best.dat is never touched.
TEST_F(History, StrangeFileIsSetAsideAndANewOneStarted)
{
    struct Case {
        const char* name;
        std::function<void(History&)> make;
        const char* kind;  // "damaged" or "newer"
    };
    const Case cases[] = {
        {"garbage bytes", [](History& t) { put(t.path(), QByteArray("this is not a database\n").repeated(200)); },
         "damaged"},
        {"truncated database",
         [](History& t) {
             t.fill(40);
             QFile file(t.path());
             ASSERT_TRUE(file.resize(file.size() / 2));
         },
         "damaged"},
        {"a page scribbled over",
         [](History& t) {
             // An early page, holding games long past that a new game's rows never reach.
             t.fill(300);
             const int pageSize = sql(t.path(), {QStringLiteral("PRAGMA page_size")}).toInt();
             QFile file(t.path());
             ASSERT_TRUE(file.open(QIODevice::ReadWrite));
             ASSERT_TRUE(file.seek(3 * pageSize));
             file.write(QByteArray(pageSize, '\x55'));
         },
         "damaged"},
        {"newer schema version",
         [](History& t) {
             t.fill(1);
             sql(t.path(), {QStringLiteral("PRAGMA user_version = %1").arg(HistoryStore::kSchemaVersion + 1)});
         },
         "newer"},
        {"another program's database",
         [](History& t) {
             sql(t.path(), {QStringLiteral("CREATE TABLE notes (text TEXT)"),
                            QStringLiteral("INSERT INTO notes VALUES ('mine')")});
         },
         "damaged"},
        {"other tables under our version",
         [](History& t) {
             sql(t.path(), {QStringLiteral("CREATE TABLE games (id INTEGER PRIMARY KEY, score INTEGER)"),
                            QStringLiteral("PRAGMA user_version = 1")});
         },
         "damaged"},
    };
    int round = 0;
    for (const Case& c : cases) {
        for (const bool reading : {false, true}) {
            SCOPED_TRACE(std::string(c.name) + (reading ? ", read" : ", write"));
            useFolder(dir.filePath(QStringLiteral("round%1").arg(++round)));
            c.make(*this);
            const QByteArray before = contents(path());

            HistoryStatus status;
            GameRecord r = hittingRecord(9);
            if (reading) {
                const HistoryRead read = HistoryStore(path()).read();
                status = read.status;
                EXPECT_TRUE(read.games.empty());
            } else {
                status = HistoryStore(path()).append(r);
            }

            EXPECT_TRUE(status.ok);
            const QStringList aside = setAside(QLatin1String(c.kind) + QStringLiteral("-*"));
            ASSERT_EQ(aside.size(), 1) << aside.join(u' ').toStdString();
            const QString kept = aside.front();
            EXPECT_TRUE(QRegularExpression(QStringLiteral(R"(^History\.sqlite\.(damaged|newer)-\d{8}-\d{6}$)"))
                            .match(kept)
                            .hasMatch())
                << kept.toStdString();
            EXPECT_EQ(contents(file(kept)), before) << "the set-aside file is not the old one";
            const QString expected =
                std::string(c.kind) == "newer"
                    ? QStringLiteral("%1 は新しい版の Vantorel のものなので %2 として残し、新しく始めました")
                          .arg(path(), kept)
                    : QStringLiteral("%1 は壊れていたので %2 として残し、新しく始めました").arg(path(), kept);
            EXPECT_EQ(status.message, expected);
            if (reading) {
                EXPECT_FALSE(QFile::exists(path())) << "reading made a file";
            } else {
                r.id = 1;
                EXPECT_EQ(HistoryStore(path()).read().games, std::vector<GameRecord>{r});
            }
            expectBestUntouched();
        }
    }

    // A write stamps the file it sets aside with the local time its game ended (the hitting
    // game's 2026-12-20 11:03:20 UTC, at UTC-5); a name already taken (a file set aside earlier
    // in the same second) is never replaced: the next free one is "-2", then "-3".
    useFolder(dir.filePath(QStringLiteral("taken")));
    put(path(), QByteArray("scribbled over"));
    const QString stamp = QStringLiteral("History.sqlite.damaged-20261220-060320");
    put(file(stamp), QByteArray("set aside before"));
    put(file(stamp + QStringLiteral("-2")), QByteArray("set aside before"));
    GameRecord r = hittingRecord(9);
    ASSERT_TRUE(HistoryStore(path()).append(r).ok);
    EXPECT_EQ(setAside(), (QStringList{stamp, stamp + QStringLiteral("-2"), stamp + QStringLiteral("-3")}));
    EXPECT_EQ(contents(file(stamp)), QByteArray("set aside before"));
    EXPECT_EQ(contents(file(stamp + QStringLiteral("-2"))), QByteArray("set aside before"));
    EXPECT_EQ(contents(file(stamp + QStringLiteral("-3"))), QByteArray("scribbled over"));

    // A read stamps it with the wall clock as it reads.
    put(path(), QByteArray("scribbled over again"));
    setWallClockSource([] { return WallTime{946'684'800'000, 540}; });  // 2000-01-01 09:00 in Japan
    const HistoryStatus read = HistoryStore(path()).read().status;
    setWallClockSource({});
    EXPECT_TRUE(read.ok);
    EXPECT_TRUE(read.message.contains(QStringLiteral(" History.sqlite.damaged-20000101-090000 ")))
        << read.message.toStdString();
    EXPECT_EQ(contents(file(QStringLiteral("History.sqlite.damaged-20000101-090000"))),
              QByteArray("scribbled over again"));
}

// Another copy of the game holding the file locked is waited for only briefly: the write and
// the read say why they failed, nothing is changed, and the next game is stored once it lets go.
TEST_F(History, LockedByAnotherCopy)
{
    fill(1);
    const QByteArray before = contents(path());
    QProcess holder;
    holder.start(QStringLiteral(VANTOREL_OTHER_COPY), {QStringLiteral("lock"), path()});
    ASSERT_TRUE(holder.waitForStarted());
    ASSERT_TRUE(holder.waitForReadyRead(10000));
    ASSERT_EQ(holder.readLine().trimmed(), QByteArray("locked"));

    HistoryStore::Options brief;
    brief.busyTimeoutMs = 50;
    const HistoryStore store(path(), brief);
    GameRecord r = typingRecord(8);
    const HistoryStatus write = store.append(r);
    EXPECT_FALSE(write.ok);
    EXPECT_EQ(write.message, path() + QStringLiteral(" に成績を書き込めません: ほかの Vantorel が使用中です"));
    const HistoryRead read = store.read();
    EXPECT_FALSE(read.status.ok);
    EXPECT_EQ(read.status.message, path() + QStringLiteral(" から成績を読み込めません: ほかの Vantorel が使用中です"));
    EXPECT_TRUE(read.games.empty());

    holder.closeWriteChannel();
    ASSERT_TRUE(holder.waitForFinished(10000));
    EXPECT_EQ(holder.exitCode(), 0);
    EXPECT_EQ(contents(path()), before);
    EXPECT_TRUE(setAside().isEmpty());
    EXPECT_TRUE(store.append(r).ok);
    EXPECT_EQ(store.read().games.size(), 2u);
    expectBestUntouched();
}

// A copy of the game killed at any moment of a store leaves a sound file: every game in it is
// whole, and the next store goes on from there without setting anything aside.
TEST_F(History, KilledWhileStoringLosesNoStoredGame)
{
    for (int round = 0; round < 15; ++round) {
        SCOPED_TRACE(round);
        QProcess copy;
        copy.start(QStringLiteral(VANTOREL_OTHER_COPY), {QStringLiteral("write"), path()});
        ASSERT_TRUE(copy.waitForStarted());
        ASSERT_TRUE(copy.waitForReadyRead(10000));
        QThread::usleep(static_cast<unsigned long>(1000 + round * 1700));  // somewhere in a store
        copy.kill();
        ASSERT_TRUE(copy.waitForFinished(10000));

        const HistoryRead read = HistoryStore(path()).read();
        ASSERT_TRUE(read.status.ok) << read.status.message.toStdString();
        ASSERT_TRUE(read.status.message.isEmpty()) << read.status.message.toStdString();
        for (const GameRecord& game : read.games) {
            if (game.count == 0) continue;  // stored by the test itself below
            for (const LetterFigures& f : game.letters)
                ASSERT_EQ(f, (LetterFigures{game.count, game.count, 0, 0, 250.0}));
            ASSERT_EQ(game.wrongKeys, (std::map<uint16_t, int32_t>{{32, game.count}}));
        }
        GameRecord mine = hittingRecord(0);
        mine.count = 0;
        ASSERT_TRUE(HistoryStore(path()).append(mine).ok);
    }
    EXPECT_EQ(sql(path(), {QStringLiteral("PRAGMA integrity_check")}).toString(), QStringLiteral("ok"));
    EXPECT_TRUE(setAside().isEmpty());
    expectBestUntouched();
}

// A place where the history cannot be: each refused with its reason, at once (a FIFO is never
// opened), and nothing made or changed anywhere.
TEST_F(History, UnopenablePlaces)
{
    struct Case {
        const char* name;
        QString file;
        std::function<void(History&)> make;
        const char* reason;
    };
    const QString inFolder = QStringLiteral("History.sqlite");
    const Case cases[] = {
        {"a folder in its place", inFolder,
         [](History& t) { ASSERT_TRUE(QDir(t.root).mkdir(QStringLiteral("History.sqlite"))); },
         "同じ名前のﾌｫﾙﾀﾞがあります"},
        {"a FIFO in its place", inFolder,
         [](History& t) { ASSERT_EQ(::mkfifo(QFile::encodeName(t.path()).constData(), 0644), 0); },
         "通常のﾌｧｲﾙではありません"},
        {"a link to nowhere", inFolder,
         [](History& t) { ASSERT_TRUE(QFile::link(t.file(QStringLiteral("gone/History.sqlite")), t.path())); },
         "ﾌｧｲﾙが見つかりません"},
        {"a missing folder", QStringLiteral("gone/History.sqlite"), [](History&) {}, "ﾌｫﾙﾀﾞが見つかりません"},
        {"a file in place of the folder", QStringLiteral("Best.dat/History.sqlite"), [](History&) {},
         "ﾌｫﾙﾀﾞが見つかりません"},
    };
    int round = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        useFolder(dir.filePath(QStringLiteral("round%1").arg(++round)));
        c.make(*this);
        const QStringList before = entries();
        const QString file = this->file(c.file);
        const HistoryStore store(file);
        GameRecord r = typingRecord(3);
        const HistoryStatus write = store.append(r);
        EXPECT_FALSE(write.ok);
        EXPECT_EQ(write.message, file + QStringLiteral(" に成績を書き込めません: ") + QString::fromUtf8(c.reason));
        const HistoryRead read = store.read();
        EXPECT_FALSE(read.status.ok);
        EXPECT_EQ(read.status.message,
                  file + QStringLiteral(" から成績を読み込めません: ") + QString::fromUtf8(c.reason));
        EXPECT_EQ(entries(), before);
        EXPECT_FALSE(QDir(this->file(QStringLiteral("gone"))).exists());
        expectBestUntouched();
    }
}

// Where file permissions forbid writing, the write says so and changes nothing; reading what is
// there still works. A damaged file that cannot be renamed is left exactly as it is.
TEST_F(History, PermissionsRefuseWriting)
{
    fill(1);
    const QByteArray stored = contents(path());
    const QByteArray dirName = QFile::encodeName(dir.path());
    const QString denied = path() + QStringLiteral(" に成績を書き込めません: ﾌｧｲﾙへのｱｸｾｽが拒否されました");
    Unprivileged asAPlayer;
    {
        // Does the kernel hold this thread to the permissions? Not where capabilities cannot drop.
        ASSERT_EQ(::chmod(dirName.constData(), 0555), 0);
        QFile probe(file(QStringLiteral("probe")));
        const bool bound = !probe.open(QIODevice::WriteOnly);
        ASSERT_EQ(::chmod(dirName.constData(), 0755), 0);
        if (!bound) {
            probe.remove();
            GTEST_SKIP() << "file permissions do not bind this process";
        }
    }

    // A read-only file.
    ASSERT_EQ(::chmod(QFile::encodeName(path()).constData(), 0444), 0);
    GameRecord r = typingRecord(4);
    EXPECT_EQ(HistoryStore(path()).append(r).message, denied);
    EXPECT_EQ(HistoryStore(path()).read().games.size(), 1u);
    ASSERT_EQ(::chmod(QFile::encodeName(path()).constData(), 0644), 0);

    // A read-only folder: there is no room for SQLite's journal, nor for a new file.
    ASSERT_EQ(::chmod(dirName.constData(), 0555), 0);
    EXPECT_EQ(HistoryStore(path()).append(r).message, denied);
    EXPECT_EQ(HistoryStore(path()).read().games.size(), 1u);
    const QString other = file(QStringLiteral("Other.sqlite"));
    EXPECT_EQ(HistoryStore(other).append(r).message,
              other + QStringLiteral(" に成績を書き込めません: ﾌｧｲﾙへのｱｸｾｽが拒否されました"));
    EXPECT_EQ(contents(path()), stored);

    // A damaged file in it.
    ASSERT_EQ(::chmod(dirName.constData(), 0755), 0);
    put(path(), QByteArray("scribbled over"));
    ASSERT_EQ(::chmod(dirName.constData(), 0555), 0);
    const HistoryStatus stuck = HistoryStore(path()).append(r);
    EXPECT_FALSE(stuck.ok);
    EXPECT_EQ(stuck.message,
              path() + QStringLiteral(" は壊れていますが、別の名前にできません: ﾌｧｲﾙへのｱｸｾｽが拒否されました"));
    EXPECT_EQ(contents(path()), QByteArray("scribbled over"));
    ASSERT_EQ(::chmod(dirName.constData(), 0755), 0);
    EXPECT_EQ(entries(), (QStringList{QStringLiteral("Best.dat"), QStringLiteral("History.sqlite")}));
    expectBestUntouched();
}

// Copies of the game starting together where there is no history yet all store into the one
// history the first of them creates: nothing is set aside, and every game is kept, once.
TEST_F(History, CopiesStartingANewHistoryAtOnce)
{
    constexpr int kCopies = 3, kGames = 2, kRounds = 30;
    for (int round = 0; round < kRounds; ++round) {
        SCOPED_TRACE(round);
        useFolder(dir.filePath(QStringLiteral("round%1").arg(round)));
        std::vector<std::unique_ptr<QProcess>> copies;
        std::vector<int32_t> expected;
        for (int i = 0; i < kCopies; ++i) {
            const int32_t first = 100 * (i + 1);
            for (int g = 0; g < kGames; ++g) expected.push_back(first + g);
            auto& copy = copies.emplace_back(std::make_unique<QProcess>());
            copy->start(QStringLiteral(VANTOREL_OTHER_COPY),
                        {QStringLiteral("store"), path(), QString::number(kGames), QString::number(first)});
        }
        for (auto& copy : copies) {
            ASSERT_TRUE(copy->waitForReadyRead(10000));
            ASSERT_EQ(copy->readLine().trimmed(), QByteArray("ready"));
        }
        for (auto& copy : copies) copy->write("go\n");
        for (auto& copy : copies) copy->waitForBytesWritten(10000);
        for (auto& copy : copies) {
            ASSERT_TRUE(copy->waitForFinished(30000));
            EXPECT_EQ(copy->exitCode(), 0) << copy->readAllStandardOutput().toStdString();
        }
        EXPECT_TRUE(setAside().isEmpty()) << setAside().join(u' ').toStdString();
        std::vector<int32_t> kept;
        for (const GameRecord& game : HistoryStore(path()).read().games) kept.push_back(game.count);
        std::sort(kept.begin(), kept.end());
        ASSERT_EQ(kept, expected);
    }
}

// Runs `work` on a thread of its own and gives its result; while it has not finished after a
// generous limit, it counts as stuck (a failure) and `release` is called every second to let it
// go, so that a store waiting on a FIFO fails the test instead of holding the run.
template <typename Work, typename Release> auto unlessStuck(Work work, Release release)
{
    using Result = decltype(work());
    auto promise = std::make_shared<std::promise<Result>>();
    std::future<Result> done = promise->get_future();
    std::thread([promise, work] { promise->set_value(work()); }).detach();
    if (done.wait_for(std::chrono::seconds(20)) != std::future_status::ready) {
        ADD_FAILURE() << "stuck";
        for (int i = 0; i < 30 && done.wait_for(std::chrono::seconds(1)) != std::future_status::ready; ++i) release();
    }
    return done.get();
}

// Opens a FIFO's writing end without waiting and feeds it a block of zeros: whoever waits on its
// reading end goes on.
void releaseFifo(const QString& path)
{
    const int fd = ::open(QFile::encodeName(path).constData(), O_WRONLY | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0) return;
    const QByteArray zeros(65536, '\0');
    [[maybe_unused]] const auto written = ::write(fd, zeros.constData(), size_t(zeros.size()));
    ::close(fd);
}

// Nothing but a regular file, or none, may stand at a name SQLite opens beside the history (its
// rollback journal, a write-ahead log and that log's index): a FIFO, a socket or a device there is
// refused with its name, at once, never opened or waited on, and left as it is; the history
// itself is not changed.
TEST_F(History, SpecialFilesBesideTheHistory)
{
    struct Kind {
        const char* name;
        std::function<void(const QString&)> make;
        mode_t type;
    };
    const Kind kinds[] = {
        {"a FIFO", [](const QString& at) { ASSERT_EQ(::mkfifo(QFile::encodeName(at).constData(), 0644), 0); }, S_IFIFO},
        {"a socket",
         [](const QString& at) {
             const int fd = ::socket(AF_UNIX, SOCK_STREAM, 0);
             ASSERT_GE(fd, 0);
             sockaddr_un address{};
             address.sun_family = AF_UNIX;
             const QByteArray name = QFile::encodeName(at);
             ASSERT_LT(size_t(name.size()), sizeof address.sun_path);
             std::memcpy(address.sun_path, name.constData(), size_t(name.size()));
             EXPECT_EQ(::bind(fd, reinterpret_cast<const sockaddr*>(&address), sizeof address), 0);
             ::close(fd);
         },
         S_IFSOCK},
        {"a link to a device", [](const QString& at) { ASSERT_TRUE(QFile::link(QStringLiteral("/dev/null"), at)); },
         S_IFLNK},
    };
    int round = 0;
    for (const char* suffix : {"-journal", "-wal", "-shm"}) {
        for (const Kind& kind : kinds) {
            SCOPED_TRACE(std::string(kind.name) + " at " + suffix);
            useFolder(dir.filePath(QStringLiteral("round%1").arg(++round)));
            fill(1);
            const QString special = path() + QLatin1String(suffix);
            kind.make(special);
            const QByteArray before = contents(path());
            const QString reason =
                QStringLiteral("History.sqlite%1 が通常のﾌｧｲﾙではありません").arg(QLatin1String(suffix));

            const HistoryStatus write = unlessStuck(
                [file = path()] {
                    GameRecord r = typingRecord(3);
                    return HistoryStore(file).append(r);
                },
                [special] { releaseFifo(special); });
            EXPECT_FALSE(write.ok);
            EXPECT_EQ(write.message, path() + QStringLiteral(" に成績を書き込めません: ") + reason);
            const HistoryRead read =
                unlessStuck([file = path()] { return HistoryStore(file).read(); }, [special] { releaseFifo(special); });
            EXPECT_FALSE(read.status.ok);
            EXPECT_EQ(read.status.message, path() + QStringLiteral(" から成績を読み込めません: ") + reason);
            for (const GameRecord& g : read.games) std::cerr << "read game " << g.count << "\n";

            struct stat st;
            ASSERT_EQ(::lstat(QFile::encodeName(special).constData(), &st), 0) << "the special file is gone";
            EXPECT_EQ(st.st_mode & S_IFMT, kind.type);
            EXPECT_EQ(contents(path()), before);
            EXPECT_TRUE(setAside().isEmpty());
        }
    }
}

// Runs the statements of an SQL file (each ending with ";" at a line's end, or before the line's
// comment) into a new database.
void runScript(const QString& path, const QString& script)
{
    QFile file(script);
    ASSERT_TRUE(file.open(QIODevice::ReadOnly | QIODevice::Text)) << script.toStdString();
    QStringList statements;
    for (const QString& statement :
         QString::fromUtf8(file.readAll()).split(QRegularExpression(QStringLiteral(";[ \t]*(--[^\n]*)?\n"))))
        if (!statement.trimmed().isEmpty()) statements << statement;
    sql(path, statements);
}

// A file of version 1 (before a game could record a best that was not stored) is upgraded in
// place by the next store, in the same transaction as its game: every game in it stays as it
// was, none of them a best left unstored, and the new game says whether its best was stored.
// Reading a version-1 file changes nothing.
TEST_F(History, AVersionOneFileIsUpgradedInPlace)
{
    runScript(path(), QStringLiteral(VANTOREL_HISTORY_FIXTURES "/history-v1.sql"));
    ASSERT_EQ(sql(path(), {QStringLiteral("PRAGMA user_version")}).toInt(), 1);
    const HistoryRead before = HistoryStore(path()).read();
    ASSERT_TRUE(before.status.ok) << before.status.message.toStdString();
    ASSERT_EQ(before.games.size(), 3u);
    EXPECT_EQ(sql(path(), {QStringLiteral("PRAGMA user_version")}).toInt(), 1) << "a read upgraded the file";

    GameRecord lost = typingRecord(50);  // a best that Best.dat could not take
    lost.newBest = false;
    lost.bestNotStored = true;
    const HistoryStatus status = HistoryStore(path()).append(lost);
    ASSERT_TRUE(status.ok) << status.message.toStdString();
    EXPECT_TRUE(status.message.isEmpty());
    EXPECT_EQ(lost.id, 4);
    EXPECT_TRUE(setAside().isEmpty());
    EXPECT_EQ(sql(path(), {QStringLiteral("PRAGMA user_version")}).toInt(), HistoryStore::kSchemaVersion);
    EXPECT_EQ(sql(path(), {QStringLiteral("PRAGMA integrity_check")}).toString(), QStringLiteral("ok"));

    std::vector<GameRecord> after = HistoryStore(path()).read().games;
    ASSERT_EQ(after.size(), 4u);
    EXPECT_EQ(std::vector<GameRecord>(after.begin(), after.begin() + 3), before.games);
    EXPECT_EQ(sql(path(), {QStringLiteral("SELECT group_concat(id || ':' || new_best || best_not_stored, ' ')"
                                          " FROM (SELECT * FROM games ORDER BY id)")})
                  .toString(),
              QStringLiteral("1:00 2:10 3:00 4:01"));
    GameRecord stored = typingRecord(51);
    ASSERT_TRUE(HistoryStore(path()).append(stored).ok);
    EXPECT_EQ(sql(path(), {QStringLiteral("SELECT new_best || best_not_stored FROM games WHERE id = 5")}).toString(),
              QStringLiteral("10"));
}

// A file of version 2 (before practice games) is upgraded in place by the next store, which may be
// a practice game's: the games table is made again with 'practice' among its games, every game
// keeps its number, figures and wrong keys, the indexes and the other tables stay sound, and the
// upgrade happens once. Reading a version-2 file changes nothing.
TEST_F(History, AVersionTwoFileTakesPracticeGames)
{
    runScript(path(), QStringLiteral(VANTOREL_HISTORY_FIXTURES "/history-v2.sql"));
    const HistoryRead before = HistoryStore(path()).read();
    ASSERT_TRUE(before.status.ok) << before.status.message.toStdString();
    ASSERT_EQ(before.games.size(), 4u);
    EXPECT_EQ(sql(path(), {QStringLiteral("PRAGMA user_version")}).toInt(), 2) << "a read upgraded the file";

    GameRecord practice = typingRecord(12);
    practice.game = GameKind::Practice;
    practice.bestBefore = 0;
    practice.newBest = false;
    const HistoryStatus status = HistoryStore(path()).append(practice);
    ASSERT_TRUE(status.ok) << status.message.toStdString();
    EXPECT_TRUE(status.message.isEmpty());
    EXPECT_EQ(practice.id, 6);
    EXPECT_TRUE(setAside().isEmpty());
    EXPECT_EQ(sql(path(), {QStringLiteral("PRAGMA user_version")}).toInt(), HistoryStore::kSchemaVersion);
    EXPECT_EQ(sql(path(), {QStringLiteral("PRAGMA integrity_check")}).toString(), QStringLiteral("ok"));
    EXPECT_EQ(sql(path(), {QStringLiteral("SELECT group_concat(name, ' ') FROM (SELECT name FROM sqlite_master"
                                          " WHERE type = 'table' ORDER BY name)")})
                  .toString(),
              QStringLiteral("games letters wrong_keys"));

    const std::vector<GameRecord> after = HistoryStore(path()).read().games;
    ASSERT_EQ(after.size(), 5u);
    EXPECT_EQ(std::vector<GameRecord>(after.begin(), after.begin() + 4), before.games);
    EXPECT_EQ(after.back().game, GameKind::Practice);
    EXPECT_EQ(after.back().letters, practice.letters);
    EXPECT_EQ(sql(path(), {QStringLiteral("SELECT group_concat(id || ':' || game || new_best || best_not_stored, ' ')"
                                          " FROM (SELECT * FROM games ORDER BY id)")})
                  .toString(),
              QStringLiteral("1:typing00 2:typing10 3:hitting00 5:typing01 6:practice00"));
    GameRecord typing = typingRecord(13);
    ASSERT_TRUE(HistoryStore(path()).append(typing).ok);
    EXPECT_EQ(typing.id, 7);
    // The kinds of game are still checked, now with the practice among them.
    EXPECT_TRUE(sql(path(), {QStringLiteral("SELECT sql FROM sqlite_master WHERE name = 'games'")})
                    .toString()
                    .contains(QStringLiteral("CHECK (game IN ('typing', 'hitting', 'practice'))")));
}

// Every SQLite failure, whatever its extended code and whatever the system said, reaches the
// player as words: no reason carries a bare number.
TEST(HistoryReasons, NoCodeIsShownBare)
{
    const int errors[] = {0, EIO, EACCES, EPERM, EROFS, ENOSPC, EDQUOT, EMFILE, ENFILE, ENOLCK, ENOENT, EISDIR, EAGAIN};
    for (int primary = 1; primary <= 28; ++primary) {
        for (int extended = 0; extended < 40; ++extended) {
            for (const int error : errors) {
                const int code = primary | (extended << 8);
                SCOPED_TRACE(testing::Message() << "code " << code << ", errno " << error);
                try {
                    history::raise(code, error);
                } catch (const history::StoreFailure& failure) {
                    const QString reason = history::why(failure);
                    EXPECT_FALSE(reason.isEmpty());
                    EXPECT_FALSE(reason.contains(QRegularExpression(QStringLiteral("[0-9]")))) << reason.toStdString();
                } catch (const history::MustSetAside&) {
                    EXPECT_TRUE(primary == 11 || primary == 26) << "only a corrupt file or no database is set aside";
                }
            }
        }
    }
}

// A history with a hot journal (a copy killed in the middle of a store) in a folder the player
// cannot write: SQLite cannot remove the journal of the unfinished store, so a store fails and
// says so in words (a read still shows the stored games); once the folder is writable again,
// the next store rolls the unfinished one back and goes on.
TEST_F(History, HotJournalInAReadOnlyFolder)
{
    fill(2);
    QProcess copy;
    copy.start(QStringLiteral(VANTOREL_OTHER_COPY), {QStringLiteral("dirty"), path()});
    ASSERT_TRUE(copy.waitForReadyRead(10000));
    ASSERT_EQ(copy.readLine().trimmed(), QByteArray("dirty"));
    copy.kill();
    ASSERT_TRUE(copy.waitForFinished(10000));
    ASSERT_TRUE(QFile::exists(path() + QStringLiteral("-journal")));

    const QByteArray dirName = QFile::encodeName(dir.path());
    const QString reason = QStringLiteral("中断された書き込みを元に戻せません: ﾌｫﾙﾀﾞに書き込めません");
    {
        Unprivileged asAPlayer;
        ASSERT_EQ(::chmod(dirName.constData(), 0555), 0);
        QFile probe(file(QStringLiteral("probe")));
        if (probe.open(QIODevice::WriteOnly)) {
            probe.remove();
            ASSERT_EQ(::chmod(dirName.constData(), 0755), 0);
            GTEST_SKIP() << "file permissions do not bind this process";
        }
        const HistoryRead read = HistoryStore(path()).read();
        GameRecord r = typingRecord(9);
        const HistoryStatus write = HistoryStore(path()).append(r);
        ASSERT_EQ(::chmod(dirName.constData(), 0755), 0);
        EXPECT_TRUE(read.status.ok) << read.status.message.toStdString();
        EXPECT_EQ(read.games.size(), 2u) << "a read still shows the stored games";
        EXPECT_EQ(write.message, path() + QStringLiteral(" に成績を書き込めません: ") + reason);
    }
    GameRecord r = typingRecord(9);
    ASSERT_TRUE(HistoryStore(path()).append(r).ok);
    std::vector<int32_t> counts;
    for (const GameRecord& game : HistoryStore(path()).read().games) counts.push_back(game.count);
    EXPECT_EQ(counts, (std::vector<int32_t>{1, 2, 9})) << "the unfinished change was not rolled back";
    EXPECT_FALSE(QFile::exists(path() + QStringLiteral("-journal")));
    EXPECT_TRUE(setAside().isEmpty());
}

// The schema docs/formats.md shows is the one the game makes: the same tables, each with the
// same columns (name, type, NOT NULL, default, key) in the same order.
TEST(HistorySchema, DocumentedIsMade)
{
    QFile doc(QStringLiteral(VANTOREL_DOCS "/formats.md"));
    ASSERT_TRUE(doc.open(QIODevice::ReadOnly | QIODevice::Text));
    const QString text = QString::fromUtf8(doc.readAll());
    const qsizetype section = text.indexOf(QStringLiteral("\n## History.sqlite"));
    ASSERT_GE(section, 0);
    const qsizetype begin = text.indexOf(QStringLiteral("```sql\n"), section);
    const qsizetype end = text.indexOf(QStringLiteral("```"), begin + 7);
    ASSERT_GT(begin, section);
    ASSERT_GT(end, begin);
    const QString documented = text.mid(begin + 7, end - begin - 7);

    QTemporaryDir dir;
    const QString fromDoc = dir.filePath(QStringLiteral("documented.sqlite"));
    const QString made = dir.filePath(QStringLiteral("History.sqlite"));
    QStringList statements;
    for (const QString& statement : documented.split(QRegularExpression(QStringLiteral(";[ \t]*(--[^\n]*)?\n"))))
        if (!statement.trimmed().isEmpty()) statements << statement;
    sql(fromDoc, statements);
    GameRecord r = typingRecord(1);
    ASSERT_TRUE(HistoryStore(made).append(r).ok);

    const auto shape = [](const QString& file) {
        const QString tables =
            sql(file, {QStringLiteral("SELECT group_concat(name, ' ') FROM"
                                      " (SELECT name FROM sqlite_master WHERE type = 'table' ORDER BY name)")})
                .toString();
        QString all = tables;
        for (const QString& table : tables.split(u' '))
            all +=
                QStringLiteral("\n") + table + QStringLiteral(": ") +
                sql(file, {QStringLiteral("SELECT group_concat(name || ' ' || type || ' ' || \"notnull\" || ' ' ||"
                                          " coalesce(dflt_value, '-') || ' ' || pk, ', ') FROM pragma_table_info('%1')")
                               .arg(table)})
                    .toString();
        return all.toStdString();
    };
    EXPECT_EQ(shape(fromDoc), shape(made));
}

}  // namespace
}  // namespace vantorel
