// SPDX-License-Identifier: GPL-3.0-or-later
// The history's SQLite connection and schema.
#include "history/HistoryConnection.h"

#include "history/HistoryLog.h"

#include <QAtomicInteger>
#include <QSqlDriver>
#include <QSqlError>
#include <algorithm>
#include <chrono>
#include <condition_variable>
#include <mutex>
#include <new>
#include <set>
#include <sqlite3.h>
#include <thread>
#include <utility>

namespace vantorel::history {
namespace {

const QString kDriver = QStringLiteral("QSQLITE");

// The games table of the present version, under the name `table`.
QString gamesTable(const char* table)
{
    return QStringLiteral("CREATE TABLE IF NOT EXISTS %1 ("
                          " id INTEGER PRIMARY KEY,"
                          " ended_utc TEXT NOT NULL,"
                          " utc_offset_minutes INTEGER NOT NULL,"
                          " game TEXT NOT NULL CHECK (game IN ('typing', 'hitting', 'practice')),"
                          " count INTEGER NOT NULL,"
                          " best_before INTEGER NOT NULL,"
                          " new_best INTEGER NOT NULL CHECK (new_best IN (0, 1)),"
                          " best_not_stored INTEGER NOT NULL DEFAULT 0 CHECK (best_not_stored IN (0, 1)))")
        .arg(QLatin1String(table));
}

// The schema of the present version (3): a row per game, a row per letter that stood in it, a
// row per wrong key. Version 1 had no best_not_stored, version 2 no practice games. Made inside
// the write transaction of the first game; IF NOT EXISTS for a copy of the game that made it
// first all the same. The games table comes first (gamesTable).
const char* const kCreateSchema[] = {
    "CREATE TABLE IF NOT EXISTS letters ("
    " game_id INTEGER NOT NULL REFERENCES games (id),"
    " letter TEXT NOT NULL CHECK (length(letter) = 1 AND letter BETWEEN 'A' AND 'Z'),"
    " stood INTEGER NOT NULL,"
    " typed INTEGER NOT NULL,"
    " dropped INTEGER NOT NULL,"
    " scored INTEGER NOT NULL,"
    " mean_ms REAL,"
    " PRIMARY KEY (game_id, letter)) WITHOUT ROWID",
    "CREATE TABLE IF NOT EXISTS wrong_keys ("
    " game_id INTEGER NOT NULL REFERENCES games (id),"
    " key_code INTEGER NOT NULL,"
    " times INTEGER NOT NULL,"
    " PRIMARY KEY (game_id, key_code)) WITHOUT ROWID",
};

// Version 1 to 2: whether a best the game set was stored in "Best.dat" (0 for every older game,
// whose best was counted as stored).
const char* const kAddBestNotStored =
    "ALTER TABLE games ADD COLUMN best_not_stored INTEGER NOT NULL DEFAULT 0 CHECK (best_not_stored IN (0, 1))";

// Version 2 to 3: the games table again with 'practice' among the games it takes (SQLite cannot
// change a CHECK in place), every game copied over with its number; the letters and wrong keys
// keep pointing at the games by number.
const char* const kAllowPractice[] = {
    "INSERT INTO games_v3 (id, ended_utc, utc_offset_minutes, game, count, best_before, new_best, best_not_stored)"
    " SELECT id, ended_utc, utc_offset_minutes, game, count, best_before, new_best, best_not_stored FROM games",
    "DROP TABLE games",
    "ALTER TABLE games_v3 RENAME TO games",
};

// The columns each table must have, in order, for the file to be this history, by version.
const QStringList kGamesV1 = {"id", "ended_utc", "utc_offset_minutes", "game", "count", "best_before", "new_best"};
const QStringList kLetters = {"game_id", "letter", "stood", "typed", "dropped", "scored", "mean_ms"};
const QStringList kWrongKeys = {"game_id", "key_code", "times"};

QStringList gamesColumns(int version)
{
    return version >= 2 ? kGamesV1 + QStringList{QStringLiteral("best_not_stored")} : kGamesV1;
}

// The files this process has checked whole and found sound (by device and inode): the full
// check reads every page, seconds at a million games, and is made once per file and run.
std::mutex healthyLock;
std::set<FileIdentity> healthy;

bool knownHealthy(const std::optional<FileIdentity>& file)
{
    if (!file) return false;
    std::lock_guard lock(healthyLock);
    return healthy.count(*file) > 0;
}

void markHealthy(const std::optional<FileIdentity>& file)
{
    if (!file) return;
    std::lock_guard lock(healthyLock);
    healthy.insert(*file);
}

// The checks of isOurs, in the caller's transaction.
bool checked(const Connection& c, bool wholeFile)
{
    const int version = schemaVersion(c);
    if (version > HistoryStore::kSchemaVersion) throw MustSetAside{Stranger::Newer};
    if (version < 0) throw MustSetAside{Stranger::Damaged};
    if (wholeFile && !knownHealthy(c.identity())) {
        // The program's end cuts the check short: the store goes on with the checks below (as
        // every later store of a run does), and the next run checks the whole file again.
        const std::optional<QStringList> result = c.columnUnlessEnding(QStringLiteral("PRAGMA quick_check(1)"));
        if (result && *result != QStringList{QStringLiteral("ok")}) throw MustSetAside{Stranger::Damaged};
        if (result) markHealthy(c.identity());
    }
    if (version == 0) {
        // A database of something else, which this program never made.
        if (c.value(QStringLiteral("SELECT count(*) FROM sqlite_master")).toInt() > 0)
            throw MustSetAside{Stranger::Damaged};
        return false;
    }
    const std::pair<const char*, QStringList> tables[] = {
        {"games", gamesColumns(version)}, {"letters", kLetters}, {"wrong_keys", kWrongKeys}};
    for (const auto& [table, columns] : tables)
        if (c.column(QStringLiteral("SELECT name FROM pragma_table_info('%1')").arg(QLatin1String(table))) != columns)
            throw MustSetAside{Stranger::Damaged};
    return true;
}

// How a connection waits while another copy of the game holds the file: in short steps, up to
// its timeout, and not at all once the program is ending.
}  // namespace

struct Connection::Waiting {
    std::chrono::milliseconds timeout;
    std::shared_ptr<const std::atomic<bool>> stop;
    std::chrono::steady_clock::time_point since;

    bool stopped() const { return stop && stop->load(); }
};

namespace {

int waitWhileBusy(void* context, int tries)
{
    auto& waiting = *static_cast<Connection::Waiting*>(context);
    const auto now = std::chrono::steady_clock::now();
    if (tries == 0) waiting.since = now;
    if (waiting.stopped()) return 0;
    const auto left = waiting.timeout - std::chrono::duration_cast<std::chrono::milliseconds>(now - waiting.since);
    if (left <= std::chrono::milliseconds(0)) return 0;
    std::this_thread::sleep_for(std::min(left, std::chrono::milliseconds(tries < 10 ? 1 : 5)));
    return 1;
}

}  // namespace

Connection::Connection()
{
    static QAtomicInteger<quint64> serial;
    name_ = QStringLiteral("vantorel-history-%1").arg(serial.fetchAndAddRelaxed(1));
}

Connection::~Connection()
{
    if (!db_.isValid()) return;
    db_.close();
    db_ = QSqlDatabase();
    QSqlDatabase::removeDatabase(name_);
}

void Connection::open(const QString& path, const HistoryStore::Options& options)
{
    if (!QSqlDatabase::isDriverAvailable(kDriver)) throw StoreFailure{Trouble::NoDriver};
    guardSqliteOpens();
    guard_.clearReport();
    db_ = QSqlDatabase::addDatabase(kDriver, name_);
    db_.setDatabaseName(guard_.uriFor(path));
    db_.setConnectOptions(QStringLiteral("QSQLITE_BUSY_TIMEOUT=%1;QSQLITE_OPEN_URI").arg(options.busyTimeoutMs));
    if (!db_.open()) raise(db_.lastError(), guard_.report().refusedName);
    identity_ = guard_.report().openedDatabase;
    const QVariant handle = db_.driver()->handle();
    if (handle.isValid() && qstrcmp(handle.typeName(), "sqlite3*") == 0)
        handle_ = *static_cast<sqlite3* const*>(handle.constData());
    if (handle_) {
        waiting_ =
            std::make_unique<Waiting>(Waiting{std::chrono::milliseconds(options.busyTimeoutMs), options.stop, {}});
        sqlite3_busy_handler(handle_, waitWhileBusy, waiting_.get());
    }
    if (options.maxPageCount > 0) run(QStringLiteral("PRAGMA max_page_count = %1").arg(options.maxPageCount));
}

QSqlQuery Connection::query() const
{
    QSqlQuery q(db_);
    q.setForwardOnly(true);
    return q;
}

void Connection::fail(const QSqlError& error) const
{
    bool numeric = false;
    const int code = error.nativeErrorCode().toInt(&numeric);
    if (!numeric) throw StoreFailure{Trouble::Other, 0};
    raise(code, handle_ ? sqlite3_system_errno(handle_) : 0, guard_.report().refusedName);
}

void Connection::failAsReported(const QSqlError& error) const { raise(error, guard_.report().refusedName); }

void Connection::exec(QSqlQuery& q) const
{
    if (!q.exec()) fail(q.lastError());
}

void Connection::run(const QString& statement) const
{
    QSqlQuery q = query();
    if (!q.exec(statement)) fail(q.lastError());
}

QVariant Connection::value(const QString& statement) const
{
    QSqlQuery q = query();
    if (!q.exec(statement)) fail(q.lastError());
    if (q.next()) return q.value(0);
    if (q.lastError().isValid()) fail(q.lastError());
    return QVariant();
}

QStringList Connection::column(const QString& statement) const
{
    QSqlQuery q = query();
    if (!q.exec(statement)) fail(q.lastError());
    QStringList values;
    while (q.next()) values << q.value(0).toString();
    if (q.lastError().isValid()) fail(q.lastError());
    return values;
}

std::optional<QStringList> Connection::columnUnlessEnding(const QString& statement) const
{
    if (!waiting_ || !handle_) return column(statement);
    if (waiting_->stopped()) return std::nullopt;
    // A check of the whole file runs in one step of SQLite's, which no progress handler sees:
    // a watcher interrupts it once the stop flag is set (only while it runs: SQLite forgets an
    // interrupt that comes with no statement running by the next statement's start).
    std::mutex watching;
    std::condition_variable finished;
    bool done = false, interrupted = false;
    std::thread watcher([&] {
        std::unique_lock lock(watching);
        while (!done) {
            if (waiting_->stopped()) {
                sqlite3_interrupt(handle_);
                interrupted = true;
                return;
            }
            finished.wait_for(lock, std::chrono::milliseconds(10));
        }
    });
    const auto stopWatching = [&] {
        {
            std::lock_guard lock(watching);
            done = true;
        }
        finished.notify_all();
        watcher.join();
    };
    try {
        QStringList values = column(statement);
        stopWatching();
        // A check cut short may say "ok", or name pages it never reached: no answer either way.
        if (interrupted) return std::nullopt;
        return values;
    } catch (const StoreFailure& failure) {
        stopWatching();
        if (interrupted || failure.trouble == Trouble::Stopped) return std::nullopt;
        throw;
    } catch (...) {
        stopWatching();
        throw;
    }
}

bool Connection::autocommit() const { return !handle_ || sqlite3_get_autocommit(handle_) != 0; }

int schemaVersion(const Connection& c) { return c.value(QStringLiteral("PRAGMA user_version")).toInt(); }

bool isOurs(const Connection& c, bool wholeFile)
{
    if (!c.autocommit()) return checked(c, wholeFile);
    bool ours = false;
    try {
        inTransaction(c, QStringLiteral("BEGIN"), [&] { ours = checked(c, wholeFile); });
    } catch (const MustSetAside& first) {
        // Once more holding the write lock: no copy of the game is writing now.
        qCInfo(historyLog) << "check: the file looked" << (first.what == Stranger::Newer ? "newer" : "damaged")
                           << "- checked again under the write lock";
        try {
            inTransaction(c, QStringLiteral("BEGIN IMMEDIATE"), [&] { ours = checked(c, wholeFile); });
        } catch (const StoreFailure& failure) {
            if (failure.trouble == Trouble::Busy || failure.trouble == Trouble::Stopped) throw;
            // No write lock to be had (a read-only file): the consistent read stands.
            qCInfo(historyLog) << "check: no write lock to be had - the first check stands";
            throw first;
        }
    }
    // A copy of the file that a tool switched to write-ahead logging goes back to one file.
    const QString mode = c.value(QStringLiteral("PRAGMA journal_mode")).toString();
    if (mode.compare(QLatin1String("delete"), Qt::CaseInsensitive) != 0) {
        qCInfo(historyLog).noquote() << "check: journal mode" << mode << "- back to one file (delete)";
        c.run(QStringLiteral("PRAGMA journal_mode = DELETE"));
    }
    return ours;
}

void createSchema(const Connection& c)
{
    c.run(gamesTable("games"));
    for (const char* statement : kCreateSchema) c.run(QString::fromLatin1(statement));
    c.run(QStringLiteral("PRAGMA user_version = %1").arg(HistoryStore::kSchemaVersion));
}

void upgradeSchema(const Connection& c, int from)
{
    if (from < 2) c.run(QString::fromLatin1(kAddBestNotStored));
    if (from < 3) {
        c.run(gamesTable("games_v3"));
        for (const char* statement : kAllowPractice) c.run(QString::fromLatin1(statement));
    }
    c.run(QStringLiteral("PRAGMA user_version = %1").arg(HistoryStore::kSchemaVersion));
}

HistoryStatus readHistory(const QString& path, const HistoryStore::Options& options,
                          const std::function<WallTime()>& now, const std::function<void(const Connection&)>& work)
{
    // The file the check found strange: only that very file is set aside, not one another copy
    // has put in its place meanwhile.
    std::optional<FileIdentity> file;
    try {
        try {
            if (!checkPlace(path)) return {};
            Connection c;
            c.open(path, options);
            file = c.identity();
            if (!isOurs(c, false)) return {};
            inTransaction(c, QStringLiteral("BEGIN"), [&] { work(c); });
            return {};
        } catch (const MustSetAside& stranger) {
            // Empty when another copy has already put a new file in its place.
            const QString aside = setAside(path, stranger.what, now(), file);
            HistoryStatus status;
            if (!aside.isEmpty()) status.message = setAsideNotice(path, stranger.what, aside);
            return status;
        }
    } catch (const StoreFailure& failure) {
        return readFailed(path, why(failure));
    } catch (const SetAsideFailed& stuck) {
        return setAsideFailed(path, why(stuck.failure));
    } catch (const std::bad_alloc&) {
        return readFailed(path, why(StoreFailure{Trouble::NoMemory}));
    } catch (...) {
        return readFailed(path, why(StoreFailure{Trouble::Other}));
    }
}

}  // namespace vantorel::history
