// SPDX-License-Identifier: GPL-3.0-or-later
// Another copy of the game, as far as the history can tell:
//   history_other_copy lock FILE    holds FILE locked (BEGIN EXCLUSIVE) from "locked" on standard
//                                   output until its standard input closes
//   history_other_copy write FILE   stores typing games one after another, the count of each its
//                                   number, until it is killed; "writing" once the first is stored
#include "history/HistoryStore.h"

#include <QCoreApplication>
#include <QSqlDatabase>
#include <QSqlQuery>
#include <cstdio>
#include <cstring>

namespace {

int holdLocked(const QString& path)
{
    int status = 0;
    {
        QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), QStringLiteral("holder"));
        db.setDatabaseName(path);
        QSqlQuery lock(db);
        if (!db.open() || !lock.exec(QStringLiteral("BEGIN EXCLUSIVE"))) {
            std::fprintf(stderr, "history_other_copy: cannot lock %s\n", qPrintable(path));
            status = 1;
        } else {
            std::puts("locked");
            std::fflush(stdout);
            while (std::getchar() != EOF) {}
            lock.exec(QStringLiteral("ROLLBACK"));
        }
    }
    QSqlDatabase::removeDatabase(QStringLiteral("holder"));
    return status;
}

int writeForever(const QString& path)
{
    const vantorel::HistoryStore store(path);
    for (int32_t count = 1;; ++count) {
        vantorel::GameRecord game;
        game.count = count;
        for (char letter = 'A'; letter <= 'Z'; ++letter) game.letter(letter) = {count, count, 0, 0, 250.0};
        game.wrongKeys = {{32, count}};
        const vantorel::HistoryStatus status = store.append(game);
        if (!status.ok) {
            std::fprintf(stderr, "history_other_copy: %s\n", qPrintable(status.message));
            return 1;
        }
        if (count == 1) {
            std::puts("writing");
            std::fflush(stdout);
        }
    }
}

}  // namespace

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    if (argc == 3 && std::strcmp(argv[1], "lock") == 0) return holdLocked(QString::fromLocal8Bit(argv[2]));
    if (argc == 3 && std::strcmp(argv[1], "write") == 0) return writeForever(QString::fromLocal8Bit(argv[2]));
    std::fprintf(stderr, "usage: history_other_copy lock|write FILE\n");
    return 2;
}
