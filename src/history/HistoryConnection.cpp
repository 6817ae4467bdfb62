// SPDX-License-Identifier: GPL-3.0-or-later
// The history's SQLite connection and schema.
#include "history/HistoryConnection.h"

#include <QAtomicInteger>
#include <QSqlError>
#include <utility>

namespace vantorel::history {
namespace {

const QString kDriver = QStringLiteral("QSQLITE");

// The schema of version 1: a row per game, a row per letter that stood in it, a row per wrong key.
const char* const kCreateSchema[] = {
    "CREATE TABLE games ("
    " id INTEGER PRIMARY KEY,"
    " ended_utc TEXT NOT NULL,"
    " utc_offset_minutes INTEGER NOT NULL,"
    " game TEXT NOT NULL CHECK (game IN ('typing', 'hitting')),"
    " count INTEGER NOT NULL,"
    " best_before INTEGER NOT NULL,"
    " new_best INTEGER NOT NULL CHECK (new_best IN (0, 1)))",
    "CREATE TABLE letters ("
    " game_id INTEGER NOT NULL REFERENCES games (id),"
    " letter TEXT NOT NULL CHECK (length(letter) = 1 AND letter BETWEEN 'A' AND 'Z'),"
    " stood INTEGER NOT NULL,"
    " typed INTEGER NOT NULL,"
    " dropped INTEGER NOT NULL,"
    " scored INTEGER NOT NULL,"
    " mean_ms REAL,"
    " PRIMARY KEY (game_id, letter)) WITHOUT ROWID",
    "CREATE TABLE wrong_keys ("
    " game_id INTEGER NOT NULL REFERENCES games (id),"
    " key_code INTEGER NOT NULL,"
    " times INTEGER NOT NULL,"
    " PRIMARY KEY (game_id, key_code)) WITHOUT ROWID",
};

// The columns each table must have, in order, for the file to be this history.
const std::pair<const char*, QStringList> kTables[] = {
    {"games", {"id", "ended_utc", "utc_offset_minutes", "game", "count", "best_before", "new_best"}},
    {"letters", {"game_id", "letter", "stood", "typed", "dropped", "scored", "mean_ms"}},
    {"wrong_keys", {"game_id", "key_code", "times"}},
};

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
    db_ = QSqlDatabase::addDatabase(kDriver, name_);
    db_.setDatabaseName(path);
    db_.setConnectOptions(QStringLiteral("QSQLITE_BUSY_TIMEOUT=%1").arg(options.busyTimeoutMs));
    if (!db_.open()) raise(db_.lastError());
    if (options.maxPageCount > 0) run(QStringLiteral("PRAGMA max_page_count = %1").arg(options.maxPageCount));
}

QSqlQuery Connection::query() const
{
    QSqlQuery q(db_);
    q.setForwardOnly(true);
    return q;
}

void Connection::run(const QString& statement) const
{
    QSqlQuery q = query();
    if (!q.exec(statement)) raise(q.lastError());
}

QVariant Connection::value(const QString& statement) const
{
    QSqlQuery q = query();
    if (!q.exec(statement)) raise(q.lastError());
    if (q.next()) return q.value(0);
    if (q.lastError().isValid()) raise(q.lastError());
    return QVariant();
}

QStringList Connection::column(const QString& statement) const
{
    QSqlQuery q = query();
    if (!q.exec(statement)) raise(q.lastError());
    QStringList values;
    while (q.next()) values << q.value(0).toString();
    if (q.lastError().isValid()) raise(q.lastError());
    return values;
}

void exec(QSqlQuery& q)
{
    if (!q.exec()) raise(q.lastError());
}

bool isOurs(const Connection& c, bool wholeFile)
{
    const int version = c.value(QStringLiteral("PRAGMA user_version")).toInt();
    if (version > HistoryStore::kSchemaVersion) throw MustSetAside{Stranger::Newer};
    if (version < 0) throw MustSetAside{Stranger::Damaged};
    if (wholeFile && c.column(QStringLiteral("PRAGMA quick_check(1)")) != QStringList{QStringLiteral("ok")})
        throw MustSetAside{Stranger::Damaged};
    if (version == 0) {
        // A database of something else, which this program never made.
        if (c.value(QStringLiteral("SELECT count(*) FROM sqlite_master")).toInt() > 0)
            throw MustSetAside{Stranger::Damaged};
        return false;
    }
    for (const auto& [table, columns] : kTables)
        if (c.column(QStringLiteral("SELECT name FROM pragma_table_info('%1')").arg(QLatin1String(table))) != columns)
            throw MustSetAside{Stranger::Damaged};
    // A copy of the file that a tool switched to write-ahead logging goes back to one file.
    const QString mode = c.value(QStringLiteral("PRAGMA journal_mode")).toString();
    if (mode.compare(QLatin1String("delete"), Qt::CaseInsensitive) != 0)
        c.run(QStringLiteral("PRAGMA journal_mode = DELETE"));
    return true;
}

void createSchema(const Connection& c)
{
    for (const char* statement : kCreateSchema) c.run(QString::fromLatin1(statement));
    c.run(QStringLiteral("PRAGMA user_version = %1").arg(HistoryStore::kSchemaVersion));
}

}  // namespace vantorel::history
