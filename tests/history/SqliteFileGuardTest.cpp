// SPDX-License-Identifier: GPL-3.0-or-later
// The SQLite file guard: a connection opens the file at exactly the name it was given, and each
// guard reports what it refused on its own connection, not on another one.
#include "history/SqliteFileGuard.h"

#include "history/HistoryConnection.h"
#include "history/HistoryFailure.h"
#include "history/HistoryLog.h"

#include "support/LogCapture.h"

#include <QDir>
#include <QFile>
#include <QSqlDatabase>
#include <QSqlError>
#include <QSqlQuery>
#include <QTemporaryDir>
#include <gtest/gtest.h>
#include <sys/stat.h>

namespace vantorel::history {
namespace {

// Names a URI gives a meaning of its own (a query, a fragment, an escape), and a path that
// starts with "//" (a URI's host name): each must reach SQLite as the file's own name.
TEST(SqliteFileGuard, OpensTheFileAtItsExactName)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const struct {
        const char* what;
        QString name;
    } cases[] = {
        {"a question mark", QStringLiteral("a?vfs=unix.sqlite")},
        {"a hash", QStringLiteral("b#c.sqlite")},
        {"a percent sign before hex digits", QStringLiteral("d%41%3f.sqlite")},
        {"Japanese letters and a space", QStringLiteral("履歴 ファイル.sqlite")},
        {"a plain name", QStringLiteral("History.sqlite")},
    };
    int round = 0;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        const QString folder = dir.filePath(QStringLiteral("round%1").arg(++round));
        ASSERT_TRUE(QDir().mkpath(folder));
        for (const QString& path :
             {folder + QLatin1Char('/') + c.name, QLatin1Char('/') + folder + QLatin1Char('/') + c.name}) {
            {
                Connection connection;
                connection.open(path, HistoryStore::Options());
                connection.run(QStringLiteral("CREATE TABLE IF NOT EXISTS t (x)"));
                EXPECT_TRUE(connection.identity().has_value());
            }
            EXPECT_EQ(QDir(folder).entryList(QDir::Files | QDir::NoDotAndDotDot), QStringList{c.name})
                << qPrintable(path);
        }
    }
    // A relative name, from the working folder.
    const QString before = QDir::currentPath();
    ASSERT_TRUE(QDir::setCurrent(dir.path()));
    {
        Connection connection;
        connection.open(QStringLiteral("here?.sqlite"), HistoryStore::Options());
        connection.run(QStringLiteral("CREATE TABLE t (x)"));
    }
    EXPECT_TRUE(QFile::exists(dir.filePath(QStringLiteral("here?.sqlite"))));
    QDir::setCurrent(before);
}

// A FIFO beside the file: the guard refuses the open and says which name, in its own report; a
// second guard on the same thread reports nothing it did not see, and names the file it opened.
TEST(SqliteFileGuard, EachGuardReportsItsOwnRefusals)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const QString blocked = dir.filePath(QStringLiteral("blocked.sqlite"));
    const QString fine = dir.filePath(QStringLiteral("fine.sqlite"));
    ASSERT_EQ(::mkfifo(QFile::encodeName(blocked + QStringLiteral("-journal")).constData(), 0644), 0);

    SqliteFileGuard first;
    SqliteFileGuard second;
    {
        QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), QStringLiteral("first"));
        db.setConnectOptions(QStringLiteral("QSQLITE_OPEN_URI"));
        db.setDatabaseName(first.uriFor(blocked));
        EXPECT_FALSE(db.open());
        EXPECT_EQ(db.lastError().nativeErrorCode().toInt() & 0xff, 14);  // SQLITE_CANTOPEN
    }
    QSqlDatabase::removeDatabase(QStringLiteral("first"));
    EXPECT_EQ(first.report().refusedName, QStringLiteral("blocked.sqlite-journal"));
    EXPECT_FALSE(first.report().openedDatabase.has_value());
    {
        QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), QStringLiteral("second"));
        db.setConnectOptions(QStringLiteral("QSQLITE_OPEN_URI"));
        db.setDatabaseName(second.uriFor(fine));
        EXPECT_TRUE(db.open());
        db.close();
    }
    QSqlDatabase::removeDatabase(QStringLiteral("second"));
    EXPECT_TRUE(second.report().refusedName.isEmpty());
    EXPECT_EQ(second.report().openedDatabase, identityOf(fine));
    EXPECT_EQ(first.report().refusedName, QStringLiteral("blocked.sqlite-journal"));
    first.clearReport();
    EXPECT_TRUE(first.report().refusedName.isEmpty());

    // Through a connection, the refusal is the failure's reason.
    Connection connection;
    try {
        connection.open(blocked, HistoryStore::Options());
        ADD_FAILURE() << "opened beside a FIFO";
    } catch (const StoreFailure& failure) {
        EXPECT_EQ(failure.trouble, Trouble::SideNotAFile);
        EXPECT_EQ(failure.file, QStringLiteral("blocked.sqlite-journal"));
    }
}

// A refusal says in the vantorel.history log which name and what stands there, once that log is
// asked for; it is off by default.
TEST(SqliteFileGuard, ARefusalIsLoggedWithItsReason)
{
    EXPECT_FALSE(historyLog().isInfoEnabled());
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const QString blocked = dir.filePath(QStringLiteral("blocked.sqlite"));
    ASSERT_EQ(::mkfifo(QFile::encodeName(blocked + QStringLiteral("-shm")).constData(), 0644), 0);
    testing_support::LogCapture log("vantorel.history");
    Connection connection;
    EXPECT_THROW(connection.open(blocked, HistoryStore::Options()), StoreFailure);
    EXPECT_EQ(log.lines(), QStringList{QStringLiteral("file guard: refused blocked.sqlite-shm - a FIFO")});
}

// An open that names no guard (another connection of Qt SQL's) passes the same checks.
TEST(SqliteFileGuard, TheDefaultLayerRefusesToo)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const QString blocked = dir.filePath(QStringLiteral("blocked.sqlite"));
    ASSERT_EQ(::mkfifo(QFile::encodeName(blocked + QStringLiteral("-wal")).constData(), 0644), 0);
    guardSqliteOpens();
    {
        QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), QStringLiteral("plain"));
        db.setDatabaseName(blocked);
        EXPECT_FALSE(db.open());
    }
    QSqlDatabase::removeDatabase(QStringLiteral("plain"));
    EXPECT_FALSE(QFile::exists(blocked));
}

}  // namespace
}  // namespace vantorel::history
