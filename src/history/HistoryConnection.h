// SPDX-License-Identifier: GPL-3.0-or-later
// One SQLite connection to the history, its transactions, and the history's schema.
#pragma once

#include "history/HistoryFailure.h"
#include "history/HistoryStore.h"

#include <QSqlDatabase>
#include <QSqlQuery>
#include <QString>
#include <QStringList>
#include <QVariant>

namespace vantorel::history {

// One SQLite connection of the calling thread (Qt SQL's QSQLITE driver), removed again when it
// goes. Every statement that fails raises its failure (HistoryFailure.h).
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

private:
    QString name_;
    QSqlDatabase db_;
};

// Runs one prepared query, raising its failure.
void exec(QSqlQuery& query);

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

// Whether the opened file is this history (true), or a new, empty database (false); raises
// MustSetAside when it is neither. `wholeFile` checks every page, as before a write, so that no
// game is added to a file already damaged; a read finds damage in the pages it reads.
bool isOurs(const Connection& c, bool wholeFile);

// Creates the tables of an empty file and stamps it with the schema's version.
void createSchema(const Connection& c);

}  // namespace vantorel::history
