// SPDX-License-Identifier: GPL-3.0-or-later
// File faults at every step of loading and storing "Best.dat", and the failures of the history
// of games, through the game's own handlers.
#include "game/Ball.h"
#include "game/Banner.h"
#include "game/LetterTile.h"
#include "history/HistoryStore.h"
#include "history/HistoryWriter.h"
#include "pictures/PictureList.h"
#include "platform/Application.h"
#include "platform/Exception.h"
#include "platform/FileRoutines.h"
#include "platform/IntervalTimer.h"
#include "replay/FaultInjectingFileSystem.h"
#include "results/ResultsWindow.h"
#include "support/MainWindowFixture.h"
#include "surface/FrameTimer.h"
#include "ui/MainWindow.h"

#include <QAction>
#include <QDir>
#include <QFile>
#include <QLabel>
#include <QProcess>
#include <QSqlDatabase>
#include <QSqlQuery>
#include <QStringList>
#include <QTemporaryDir>
#include <cerrno>
#include <gtest/gtest.h>
#include <memory>
#include <sys/stat.h>

using namespace vantorel;

namespace {
QByteArray records(int32_t type, int32_t hit) { return testing_support::bestRecordBytes(type, hit); }

// The text the error report shows for an I/O code.
QString shown(int code) { return QStringLiteral("Vantorel|") + errorReportText(inOutMessage(code)); }

class BestRecordFaults : public testing_support::MainWindowFixture {
protected:
    void SetUp() override
    {
        MainWindowFixture::SetUp();
        ui.answer = true;  // every reset is confirmed
    }

    void put(const QByteArray& bytes) { putBestFile(bytes); }
    QByteArray onDisk() const { return bestFileOnDisk(); }
    // The folder's entries once the history has stored what it was handed, its own file left out
    // (the faults of the history are HistoryFaults' below).
    QStringList files() const
    {
        window->historyWriter().waitUntilWritten();
        QStringList names = QDir(dir.path()).entryList(QDir::AllEntries | QDir::NoDotAndDotDot);
        names.removeAll(QStringLiteral("History.sqlite"));
        return names;
    }
    // The pictures of the banners on the playfield.
    QStringList banners() const
    {
        QStringList names;
        for (const auto& sprite : window->rules().playfield().children())
            if (const auto* title = dynamic_cast<const Banner*>(sprite.get()); title && title->picture)
                names << title->picture->name;
        return names;
    }

    // The history's newest game: "count best_before new_best best_not_stored".
    std::string lastGame() const
    {
        window->historyWriter().waitUntilWritten();
        std::string row;
        {
            QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), QStringLiteral("last"));
            db.setDatabaseName(dir.filePath("History.sqlite"));
            if (db.open()) {
                QSqlQuery q(db);
                if (q.exec(
                        QStringLiteral("SELECT count || ' ' || best_before || ' ' || new_best || ' ' || best_not_stored"
                                       " FROM games ORDER BY id DESC LIMIT 1")) &&
                    q.next())
                    row = q.value(0).toString().toStdString();
            }
        }
        QSqlDatabase::removeDatabase(QStringLiteral("last"));
        return row;
    }
    // Whether the results window marks the newest game a record (★).
    bool lastGameStarred()
    {
        window->historyWriter().waitUntilWritten();
        window->menu().results->trigger();
        ResultsWindow* results = window->resultsWindow();
        if (!results) return false;
        results->waitUntilRead();
        const QStringList lines = results->tableLines();
        const bool starred = !lines.isEmpty() && lines.front().contains(QStringLiteral("★"));
        results->close();
        return starred;
    }

    // Arms the typing game, starts it and plays it up to its last tick, with `count` typed.
    void playTypingGameTo(int32_t count)
    {
        window->menu().armTypingGame->trigger();
        window->rules().judgeKey(32);
        window->rules().state().score = count;
        for (int i = 0; i < 60; ++i) window->countdown(GameKind::Typing)->trigger();
    }
};

struct Fault {
    const char* name;
    FileStep step;
    int nth;    // which call of that step fails
    int error;  // errno (unused for a short write)
    int code;   // the I/O code the report shows
};

// Runs `action` with the file seam failing as `fault` says; true when the fault was reached.
template <typename Action> bool underFault(const Fault& fault, Action&& action)
{
    FaultInjectingFileSystem seam;
    ScopedFileSystem scope(seam);
    seam.arm(fault.step, fault.error, fault.nth);
    action();
    return seam.fired();
}
}  // namespace

// Arming reads "Best.dat": a failure at any step is reported with the code of that step, the
// arming stops there (nothing is armed, the caption stays) and the file is left as it was.
// Afterwards the program goes on: with the fault gone, the title screen and arming work.
TEST_F(BestRecordFaults, ArmingReadFailsAtEachStep)
{
    const Fault faults[] = {
        {"open refused", FileStep::Open, 1, EACCES, 5},
        {"too many open files", FileStep::Open, 1, EMFILE, 4},
        {"lock", FileStep::Lock, 1, ENOLCK, inOutCodeFromErrno(ENOLCK)},
        {"first read", FileStep::Read, 1, EIO, inOutCodeFromErrno(EIO)},
        {"second read", FileStep::Read, 2, EIO, inOutCodeFromErrno(EIO)},
        {"close", FileStep::Close, 1, EIO, inOutCodeFromErrno(EIO)},
    };
    for (QAction* item : {window->menu().armTypingGame, window->menu().armHittingGame}) {
        for (const Fault& f : faults) {
            SCOPED_TRACE(item->objectName().toStdString() + ": " + f.name);
            put(records(40, 30));
            window->menu().titleScreen->trigger();
            ui.errors.clear();
            EXPECT_TRUE(underFault(f, [&] { item->trigger(); }));
            EXPECT_EQ(ui.errors, QStringList{shown(f.code)});
            EXPECT_EQ(window->windowTitle(), QStringLiteral("Vantorel"));
            EXPECT_EQ(window->rules().state().typingArmed + window->rules().state().hittingArmed, 0);
            EXPECT_FALSE(window->menu().resetTypingRecord->isEnabled());
            EXPECT_EQ(onDisk(), records(40, 30));

            window->menu().titleScreen->trigger();
            item->trigger();
            EXPECT_EQ(ui.errors.size(), 1) << "arming works once the fault is gone";
            EXPECT_EQ(window->rules().state().typingArmed + window->rules().state().hittingArmed, 1);
        }
    }
}

// The practice game has no best: armed, played past the best count and ended with every file
// step of the game failing in turn, it reaches none of them, reports nothing, ends with "TIME UP"
// and leaves "Best.dat" as it was.
TEST_F(BestRecordFaults, PracticeGameNeverReachesTheBestFile)
{
    for (int step = 0; step <= static_cast<int>(kLastFileStep); ++step) {
        const Fault f{fileStepName(FileStep(step)), FileStep(step), 1, EIO, 0};
        SCOPED_TRACE(f.name);
        put(records(40, 30));
        window->menu().titleScreen->trigger();
        ui.errors.clear();
        EXPECT_FALSE(underFault(f, [&] {
            window->menu().armPracticeGame->trigger();
            window->waitForLetterWeights();
            window->rules().judgeKey(32);
            window->rules().state().score = 99;
            for (int i = 0; i < 61; ++i) window->countdown(GameKind::Typing)->trigger();
        }));
        EXPECT_EQ(ui.errors, QStringList());
        EXPECT_EQ(banners(), QStringList{QStringLiteral("End")});
        EXPECT_EQ(onDisk(), records(40, 30));
        EXPECT_EQ(lastGame(), "99 0 0 0");
    }
}

// Files that cannot give two records: each reports its own code, never the clean-up close's.
TEST_F(BestRecordFaults, ArmingWithUnreadableFiles)
{
    struct Case {
        const char* name;
        std::function<void()> make;
        int code;
    };
    const Case cases[] = {
        {"missing", [&] { QFile::remove(dir.filePath("Best.dat")); }, 2},
        {"empty", [&] { put(QByteArray()); }, 100},
        {"five bytes", [&] { put(QByteArray("\x05\0\0\0\x01", 5)); }, 100},
        {"a folder",
         [&] {
             QFile::remove(dir.filePath("Best.dat"));
             QDir(dir.path()).mkdir("Best.dat");
         },
         5},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        c.make();
        const QStringList before = files();
        ui.errors.clear();
        window->menu().titleScreen->trigger();
        window->menu().armTypingGame->trigger();
        EXPECT_EQ(ui.errors, QStringList{shown(c.code)});
        EXPECT_EQ(window->rules().state().typingArmed, 0);
        EXPECT_EQ(files(), before);
        QDir(dir.path()).rmdir("Best.dat");
    }
}

// A store at any step can fail: at the end of a game, in a reset of either record. Each
// failure is reported with the code its step gives (a full disk or quota: 101), the old eight
// bytes stay exactly as they were and no other file is left; the game still ends. A close that
// fails once the new pair is flushed loses nothing: the store stands and nothing is reported.
// After each case "Best.dat" is read back, and what the history and the results window say
// about the game's best agrees with it (a new best with its ★ exactly when the file holds it).
// With the fault gone the next store writes the new eight bytes.
TEST_F(BestRecordFaults, StoreFailsAtEachStep)
{
    // The calls of one store: the open of the file itself, its lock, the read of the stored pair
    // (8 bytes, then the end), one write of the new pair, the flush and the close.
    struct StoreFault {
        Fault fault;  // code 0: nothing is reported
        bool stored;  // "Best.dat" holds the new pair afterwards
    };
    const StoreFault storeFaults[] = {
        {{"open refused", FileStep::Open, 1, EACCES, 5}, false},
        {{"open on a read-only disk", FileStep::Open, 1, EROFS, 5}, false},
        {{"too many open files", FileStep::Open, 1, EMFILE, 4}, false},
        {{"lock", FileStep::Lock, 1, ENOLCK, inOutCodeFromErrno(ENOLCK)}, false},
        {{"read of the stored pair", FileStep::Read, 1, EIO, inOutCodeFromErrno(EIO)}, false},
        {{"write refused", FileStep::Write, 1, EIO, inOutCodeFromErrno(EIO)}, false},
        {{"write, disk full", FileStep::Write, 1, ENOSPC, 101}, false},
        {{"write, over quota", FileStep::Write, 1, EDQUOT, 101}, false},
        {{"write short", FileStep::ShortWrite, 1, 0, 101}, false},
        {{"flush", FileStep::Fsync, 1, EIO, inOutCodeFromErrno(EIO)}, false},
        {{"flush, disk full", FileStep::Fsync, 1, ENOSPC, 101}, false},
        {{"close after the flushed store", FileStep::Close, 1, EIO, 0}, true},
    };

    for (const auto& [fault, durable] : storeFaults) {
        SCOPED_TRACE(fault.name);
        // `prepare` runs without the fault, `store` with it.
        struct Store {
            const char* name;
            std::function<void()> prepare, store;
            QByteArray stored;
        };
        const Store stores[] = {
            {"game end", [&] { playTypingGameTo(50); }, [&] { window->countdown(GameKind::Typing)->trigger(); },
             records(50, 30)},
            {"reset I1", [&] { window->menu().titleScreen->trigger(); },
             [&] { window->menu().resetTypingRecord->trigger(); }, records(35, 30)},
            {"reset I2", [&] { window->menu().titleScreen->trigger(); },
             [&] { window->menu().resetHittingRecord->trigger(); }, records(40, 25)},
        };
        for (const Store& s : stores) {
            SCOPED_TRACE(s.name);
            put(records(40, 30));
            s.prepare();
            ui.errors.clear();
            EXPECT_TRUE(underFault(fault, [&] { s.store(); }));
            EXPECT_EQ(ui.errors, fault.code ? QStringList{shown(fault.code)} : QStringList{});
            EXPECT_EQ(onDisk(), durable ? s.stored : records(40, 30));
            EXPECT_EQ(files(), QStringList{"Best.dat"});
            // The game ended all the same: countdown stopped, the "New" banner up, counters reset,
            // the best field keeping the count that could not be stored.
            if (std::string(s.name) == "game end") {
                EXPECT_EQ(banners(), QStringList{"New"});
                EXPECT_EQ(window->rules().state().typingBest, 50);
                // The history and the results window agree with the file read back.
                EXPECT_EQ(lastGame(), durable ? "50 40 1 0" : "50 40 0 1");
                EXPECT_EQ(lastGameStarred(), durable);
            }
            EXPECT_FALSE(window->countdown(GameKind::Typing)->isEnabled());
            EXPECT_EQ(window->rules().state().typingArmed, 0);
            EXPECT_EQ(window->rules().state().typingSecondsLeft, 60);
            EXPECT_EQ(window->rules().state().score, 0);

            ui.errors.clear();
            put(records(40, 30));
            s.prepare();
            s.store();
            EXPECT_TRUE(ui.errors.isEmpty()) << ui.errors.join(" | ").toStdString();
            EXPECT_EQ(onDisk(), s.stored);
            EXPECT_EQ(files(), QStringList{"Best.dat"});
        }
    }
}

// With no "Best.dat" a store creates it whole under a name of its own and links it into place;
// a step of that which fails is reported with its own code and leaves no file at all (never an
// empty "Best.dat"), at the end of a game and in a reset alike.
TEST_F(BestRecordFaults, CreateFails)
{
    const Fault faults[] = {
        {"create refused", FileStep::Create, 1, EACCES, 5},
        {"create, disk full", FileStep::Create, 1, ENOSPC, 101},
        {"create, over quota", FileStep::Create, 1, EDQUOT, 101},
        {"write of the new file, disk full", FileStep::Write, 1, ENOSPC, 101},
        {"write of the new file short", FileStep::ShortWrite, 1, 0, 101},
        {"flush of the new file", FileStep::Fsync, 1, EIO, inOutCodeFromErrno(EIO)},
        {"link fails", FileStep::Link, 1, EIO, inOutCodeFromErrno(EIO)},
    };
    for (const Fault& f : faults) {
        SCOPED_TRACE(f.name);
        put(records(40, 30));
        playTypingGameTo(50);
        QFile::remove(dir.filePath("Best.dat"));
        ui.errors.clear();
        EXPECT_TRUE(underFault(f, [&] { window->countdown(GameKind::Typing)->trigger(); }));
        EXPECT_EQ(banners(), QStringList{"New"});
        EXPECT_FALSE(window->countdown(GameKind::Typing)->isEnabled());

        window->menu().titleScreen->trigger();
        EXPECT_TRUE(underFault(f, [&] { window->menu().resetHittingRecord->trigger(); }));
        EXPECT_EQ(ui.errors, QStringList(2, shown(f.code)));
        EXPECT_EQ(files(), QStringList{});
    }
}

// Where the folder's file system has no hard links (link refused with EPERM on FAT, EOPNOTSUPP
// on FUSE mounts) a missing "Best.dat" is made all the same, at the end of a game and in a
// reset, with nothing reported and nothing left beside it; the history records the new best.
TEST_F(BestRecordFaults, CreateWhereLinksAreRefused)
{
    for (const int error : {EPERM, EOPNOTSUPP}) {
        SCOPED_TRACE(strerror(error));
        const Fault noLink{"link refused", FileStep::Link, 1, error, 0};
        put(records(40, 30));
        playTypingGameTo(50);
        QFile::remove(dir.filePath("Best.dat"));
        ui.errors.clear();
        EXPECT_TRUE(underFault(noLink, [&] { window->countdown(GameKind::Typing)->trigger(); }));
        EXPECT_TRUE(ui.errors.isEmpty()) << ui.errors.join(" | ").toStdString();
        EXPECT_EQ(banners(), QStringList{"New"});
        EXPECT_EQ(onDisk(), records(50, 30));
        EXPECT_EQ(lastGame(), "50 40 1 0");
        EXPECT_EQ(files(), QStringList{"Best.dat"});

        window->menu().titleScreen->trigger();
        QFile::remove(dir.filePath("Best.dat"));
        EXPECT_TRUE(underFault(noLink, [&] { window->menu().resetHittingRecord->trigger(); }));
        EXPECT_TRUE(ui.errors.isEmpty()) << ui.errors.join(" | ").toStdString();
        EXPECT_EQ(onDisk(), records(50, 25));
        EXPECT_EQ(files(), QStringList{"Best.dat"});
    }
}

// A reset must leave the other game's stored record as it is. When the file is there but
// cannot be read just then, the reset reports the read's error and leaves the file alone
// rather than store a guessed value for that record.
TEST_F(BestRecordFaults, ResetKeepsTheOtherRecordWhenItsReadFails)
{
    const Fault faults[] = {
        {"open, too many files", FileStep::Open, 1, EMFILE, 4},
        {"first read", FileStep::Read, 1, EIO, inOutCodeFromErrno(EIO)},
        {"second read", FileStep::Read, 2, EIO, inOutCodeFromErrno(EIO)},
    };
    for (const Fault& f : faults) {
        SCOPED_TRACE(f.name);
        put(records(40, 30));
        window->menu().titleScreen->trigger();
        ui.errors.clear();
        underFault(f, [&] { window->menu().resetTypingRecord->trigger(); });
        EXPECT_EQ(ui.errors, QStringList{shown(f.code)});
        EXPECT_EQ(onDisk(), records(40, 30)) << "the hitting record was replaced";
        EXPECT_EQ(files(), QStringList{"Best.dat"});
    }
}

// "History.sqlite" that cannot be opened (a folder in its place, a FIFO where SQLite would open
// its journal), is held locked by another copy of the game, is damaged, or lies on a full disk (a file capped at one
// page): its store happens on the writer's thread and never reaches the game. Two games play to their result with no
// box, "Best.dat" holds what they stored, and the results window says in one line why the history could not be read or
// written; a damaged file is set aside, stamped with the end of the game, and a new history holds both games.
TEST_F(BestRecordFaults, HistoryFailuresNeverReachTheGame)
{
    struct Row {
        const char* name;
        std::function<void()> make;
        QString line;   // the results window's status line
        size_t stored;  // games in the history once nothing holds it
    };
    std::unique_ptr<QProcess> otherCopy;
    const QString history = dir.filePath("History.sqlite");
    const Row rows[] = {
        {"a folder in its place", [&] { ASSERT_TRUE(QDir(dir.path()).mkdir("History.sqlite")); },
         "History.sqlite に成績を書き込めません: 同じ名前のﾌｫﾙﾀﾞがあります", 0},
        {"locked by another copy",
         [&] {
             otherCopy = std::make_unique<QProcess>();
             otherCopy->start(QStringLiteral(VANTOREL_OTHER_COPY), {"lock", history});
             ASSERT_TRUE(otherCopy->waitForReadyRead(10000));
             ASSERT_EQ(otherCopy->readLine().trimmed(), QByteArray("locked"));
             HistoryStore::Options brief;  // the same failure as after the usual 2 s, sooner
             brief.busyTimeoutMs = 100;
             window->historyWriter().setStoreOptions(brief);
         },
         "History.sqlite に成績を書き込めません: ほかの Vantorel が使用中です", 0},
        {"a FIFO at its journal's name",
         [&] { ASSERT_EQ(::mkfifo(QFile::encodeName(history + "-journal").constData(), 0644), 0); },
         "History.sqlite に成績を書き込めません: History.sqlite-journal が通常のﾌｧｲﾙではありません", 0},
        {"damaged",
         [&] {
             QFile file(history);
             ASSERT_TRUE(file.open(QIODevice::WriteOnly));
             file.write(QByteArray("scribbled over ").repeated(300));
         },
         "History.sqlite は壊れていたので History.sqlite.damaged-20000101-090000 として残し、新しく始めました", 2},
        {"full disk",
         [&] {
             HistoryStore::Options full;
             full.maxPageCount = 1;
             window->historyWriter().setStoreOptions(full);
         },
         "History.sqlite に成績を書き込めません: ﾃﾞｨｽｸがいっぱいです", 0},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        window = std::make_unique<MainWindow>();  // a fresh writer and results window
        for (const QString& name : QDir(dir.path()).entryList({"History.sqlite*"}, QDir::AllEntries | QDir::System))
            ASSERT_TRUE(QFile::remove(dir.filePath(name)) || QDir(dir.path()).rmdir(name));
        put(records(40, 30));
        row.make();

        playTypingGameTo(50);
        window->countdown(GameKind::Typing)->trigger();
        EXPECT_EQ(banners(), QStringList{"New"});
        playTypingGameTo(60);
        window->countdown(GameKind::Typing)->trigger();
        EXPECT_EQ(banners(), QStringList{"New"});
        window->historyWriter().waitUntilWritten();
        EXPECT_TRUE(ui.errors.isEmpty()) << ui.errors.join(" | ").toStdString();
        EXPECT_EQ(onDisk(), records(60, 30));
        EXPECT_EQ(window->rules().state().typingBest, 60);

        window->menu().results->trigger();
        ASSERT_NE(window->resultsWindow(), nullptr);
        window->resultsWindow()->waitUntilRead();
        EXPECT_EQ(window->resultsWindow()->statusText(), row.line);
        EXPECT_TRUE(ui.errors.isEmpty()) << ui.errors.join(" | ").toStdString();

        if (otherCopy) {
            otherCopy->closeWriteChannel();
            ASSERT_TRUE(otherCopy->waitForFinished(10000));
            otherCopy.reset();
        }
        EXPECT_EQ(HistoryStore(history).read().games.size(), row.stored);
        EXPECT_EQ(onDisk(), records(60, 30));
    }
}

// A best that "Best.dat" could not store at the end of a game is no new best in the history (the
// results window marks no record that the file does not hold) and is recorded as a best not
// stored; the next game (armed with the best the file holds) stores its best, a new best again.
TEST_F(BestRecordFaults, ABestNotStoredIsNoNewBestInTheHistory)
{
    put(records(40, 30));
    playTypingGameTo(50);
    const Fault refused{"write refused", FileStep::Write, 1, EIO, inOutCodeFromErrno(EIO)};
    ui.errors.clear();
    EXPECT_TRUE(underFault(refused, [&] { window->countdown(GameKind::Typing)->trigger(); }));
    EXPECT_EQ(ui.errors, QStringList{shown(refused.code)});
    EXPECT_EQ(onDisk(), records(40, 30));
    playTypingGameTo(60);
    window->countdown(GameKind::Typing)->trigger();
    window->historyWriter().waitUntilWritten();
    EXPECT_EQ(onDisk(), records(60, 30));

    QString rows;
    {
        QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), QStringLiteral("inspect"));
        db.setDatabaseName(dir.filePath("History.sqlite"));
        ASSERT_TRUE(db.open());
        QSqlQuery q(db);
        ASSERT_TRUE(q.exec(QStringLiteral("SELECT group_concat(count || ' ' || best_before || ' ' || new_best || ' ' ||"
                                          " best_not_stored, ', ') FROM (SELECT * FROM games ORDER BY id)")));
        ASSERT_TRUE(q.next());
        rows = q.value(0).toString();
    }
    QSqlDatabase::removeDatabase(QStringLiteral("inspect"));
    // count, best before, new best, best not stored
    EXPECT_EQ(rows, QStringLiteral("50 40 0 1, 60 40 1 0"));
}
