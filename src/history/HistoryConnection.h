// SPDX-License-Identifier: GPL-3.0-or-later
// One SQLite connection to the history, its transactions, and the history's schema.
#pragma once

#include "history/HistoryFailure.h"
#include "history/HistoryFilePlace.h"
#include "history/HistoryStore.h"
#include "history/SqliteFileGuard.h"

#include <QSqlDatabase>
#include <QSqlQuery>
#include <QString>
#include <QStringList>
#include <QVariant>
#include <functional>
#include <memory>
#include <optional>

struct sqlite3;

namespace vantorel::history {

// One SQLite connection of the calling thread (Qt SQL's QSQLITE driver), removed again when it
// goes. Every file it opens passes its own file guard (SqliteFileGuard), whose report names what
// the guard refused. Every statement that fails raises its failure (HistoryFailure.h), with the
// system's error behind it.
//
// While another copy of the game holds the file, a statement waits up to the options' busy
// timeout, in steps of a few milliseconds, and gives up at once (Trouble::Stopped) when the
// options' stop flag is set. A statement that is not waiting runs to its end, except one run by
// columnUnlessEnding (the whole file's check, seconds at a million games).
class Connection {
public:
    Connection();
    ~Connection();
    Connection(const Connection&) = delete;
    Connection& operator=(const Connection&) = delete;

    void open(const QString& path, const HistoryStore::Options& options);

    QSqlQuery query() const;
    void run(const QString& statement) const;
    // The first column of the first row, or a null value when there is none.
    QVariant value(const QString& statement) const;
    // The first column of every row.
    QStringList column(const QString& statement) const;
    // column(), cut short as soon as the options' stop flag is set: nothing then (the program
    // is ending and the caller goes on without the answer).
    std::optional<QStringList> columnUnlessEnding(const QString& statement) const;
    // Runs one prepared query of this connection.
    void exec(QSqlQuery& query) const;
    // Raises a failure of this connection's, with the system's error SQLite kept for it.
    [[noreturn]] void fail(const QSqlError& error) const;
    // Raises a failure of this connection's as Qt reports it, without the system's error.
    [[noreturn]] void failAsReported(const QSqlError& error) const;

    // Whether no transaction is open.
    bool autocommit() const;
    // The database file SQLite opened (its device and inode), when it could tell.
    const std::optional<FileIdentity>& identity() const { return identity_; }

private:
    SqliteFileGuard guard_;  // outlives db_: the connection is closed in the destructor's body
    QString name_;
    QSqlDatabase db_;
    sqlite3* handle_ = nullptr;
    std::optional<FileIdentity> identity_;

public:
    struct Waiting;  // how SQLite's handle waits (HistoryConnection.cpp)

private:
    std::unique_ptr<Waiting> waiting_;
};

// Runs a transaction's statements; anything that escapes rolls it back (SQLite may have done so
// already, after a full disk, so a failing rollback is no news).
template <typename Work> void inTransaction(const Connection& c, const QString& begin, Work&& work)
{
    c.run(begin);
    try {
        work();
        c.run(QStringLiteral("COMMIT"));
    } catch (...) {
        QSqlQuery rollback = c.query();
        rollback.exec(QStringLiteral("ROLLBACK"));
        throw;
    }
}

// Whether the opened file is this history, of this version or an older one (true), or a new,
// empty database (false); raises MustSetAside when it is neither. The checks read the file in
// one transaction (the caller's, or a read transaction of their own), so a copy of the game
// creating the history meanwhile is seen before or after, never half; a check that fails in a
// read transaction of its own is made once more while holding the file's write lock (no copy
// of the game writing) before it counts. `wholeFile` checks every page as well (PRAGMA
// quick_check), once per process and file: a store adds no game to a file already damaged; a
// read finds damage in the pages it reads. Outside a transaction, a file a tool switched to
// write-ahead logging goes back to one file.
bool isOurs(const Connection& c, bool wholeFile);

// The schema version in the file (PRAGMA user_version).
int schemaVersion(const Connection& c);

// Creates the tables of an empty file, at the present version; to be run in a write
// transaction (BEGIN IMMEDIATE) with the game it is made for, so that two copies making it at
// once both end with one history.
void createSchema(const Connection& c);

// Brings a file of an older version (`from`) to the present one, in place and in the caller's
// write transaction: every game in it stays.
void upgradeSchema(const Connection& c, int from);

// One read of the history at `path`, as every reader of it makes it: no file, or a new empty
// one, is an empty history (`work` is not called); otherwise `work` runs in one read
// transaction. A file that is not this history is set aside (only that very file, stamped with
// `now()`), and the status says so in its message; every failure comes back as the status.
// Whenever the status is not ok or carries a message, what `work` gathered is to be dropped.
HistoryStatus readHistory(const QString& path, const HistoryStore::Options& options,
                          const std::function<WallTime()>& now, const std::function<void(const Connection&)>& work);

}  // namespace vantorel::history
